#pragma once
// Renderer: draws the 3D nodes of a scene tree with OpenGL ES 3. It needs a current GL context
// (see gl_window.h); headless runs have none and make no renderer.
//
// Each frame it walks the tree, groups the surfaces by mesh and material value into instanced
// draws, renders the sun's shadow map (kept while neither its fit nor a caster moves), lights
// the surfaces (sun with shadow, the point and spot lights of each place, ambient light from the
// sky) and grades them to screen colours in the same pass into an 8-bit target at the render
// scale, adds the sky, a soft glow round glowing surfaces, the transparent surfaces back to front
// and the text signs, then stretches that over the target.
//
// Driving it from a window:
//   GlWindow window;  window.open("title", {});   // or your own SDL context
//   Renderer renderer;  renderer.init();
//   each frame:  window.drawable_size(w, h);  renderer.render(tree.root(), w, h);  window.swap();
// A resized window simply passes its new size; the targets follow.
#include <cstdint>
#include <memory>

namespace eng {

class Node;

struct RenderStats {
  int draw_calls = 0;          // every draw of the frame, the shadow pass included
  int shadow_draw_calls = 0;   // of those, in the shadow pass: none when the map was kept
  int prepass_draw_calls = 0;  // of those, the opaque surfaces' depth before their shading
  // The shadow map drawn before served again: its fit and its casters had not moved.
  bool shadow_kept = false;
  // Texels of the shadow map drawn: all of it, the square around casters that moved, or none.
  std::int64_t shadow_texels = 0;
  // The shadow map drawn whole, in all the frames this renderer has drawn (not this frame's
  // alone): a view that turns or walks should add few.
  std::int64_t shadow_full_redraws = 0;
  int material_switches = 0;   // materials set in the main pass
  int program_switches = 0;    // surface program variants switched to in the main pass
  int batches = 0;             // instanced draws of surfaces in the main pass
  int instances = 0;           // surfaces drawn in the main pass, after culling
  std::int64_t triangles = 0;  // in all passes
  int lights = 0;              // point and spot lights in the frame
  int labels = 0;              // text signs drawn
  int glows = 0;               // halos drawn round glowing surfaces
  // Pixels of the scene the sky was drawn over (those a surface covers included): all of them
  // but where the scene's shelters hide the sky, none where they hide it all.
  std::int64_t sky_pixels = 0;
  int meshes = 0;        // distinct meshes made so far
  int materials = 0;     // distinct material values met so far
  int msaa_samples = 0;  // samples per pixel the frame was drawn with (0: one)
  // Vertex attributes pointed in the frame: a mesh's once, when it first goes up; a draw points
  // none, it finds its instances in the frame's instance texture.
  int attribute_specs = 0;
  // Buffer and texture stores written: meshes, textures, signs, and per-frame data only where it
  // changed (instances, camera, the lights' flicker).
  int uploads = 0;
  int scene_width = 0, scene_height = 0;  // pixels the 3D part was drawn at (the render scale)
  // Time of the calling thread on the CPU (waits for the GPU not counted): walking the tree,
  // grouping, and issuing the GL calls (on a software rasterizer that includes its vertex work).
  double cpu_ms = 0.0;
  double walk_ms = 0.0;  // of that, walking the tree and grouping (no GL)
  double wall_ms = 0.0;  // the whole of render() by the clock, waits included
  // The sky's reach baked in this frame (the world built, or its solid boxes come to rest after
  // moving), and how long that took; 0 in a frame that kept the last one. A bake in the
  // background counts in the frame that puts it in, from its start to its end.
  double sky_bake_ms = 0.0;
  bool sky_bake_pending = false;  // a bake in the background is under way
  // The anisotropic filtering of the backdrop's textures (the ground), 0 where the driver has
  // none or rasterizes on the CPU (where it costs much and shows little).
  float ground_anisotropy = 0.0f;
  // Programs not linked yet: the frame drew no scene, it only cleared the target. And the
  // programs that were linked in this frame.
  int programs_waiting = 0;
  int programs_linked = 0;
  // Once they are linked, a renderer that did not wait for them draws each program once into a
  // few offscreen pixels, with the targets, tests, blending and textures it will draw the scene
  // with, a program or two a frame, so that a driver that compiles its code for that state on
  // the first draw does it in these frames and not in the first that shows the scene. The frame
  // still shows no scene. The first uploads that have the driver build code of its own (an
  // image's mip levels) go the same way, each in a frame to itself: the scene's textures and
  // signs. The programs drawn so in this frame, and the draws and uploads still to make.
  int programs_warmed = 0;
  int programs_warming = 0;
};

struct RenderSettings {
  bool shadows = true;         // the sun's shadow, when the light asks for one
  int shadow_map_size = 2048;  // texels per side
  // Samples per pixel against jagged edges: cheap on a GPU, dear on a software rasterizer,
  // so off unless asked for. Where the driver cannot, there is none.
  int msaa_samples = 0;
  // The 3D part is drawn at this fraction of the target's size and stretched over it: fewer
  // pixels to shade on a slow device. Clamped to 0.25 .. 2.
  float render_scale = 1.0f;
  // A soft glow round glowing surfaces (flames, lit windows, lamps); a few pixels each.
  bool glow = true;
  // The sky's share of each place is baked when the world is new and again once its large
  // boxes have moved and rest. Off: in the frame that needs it, which waits for it. On: on a
  // thread of its own (a few rows a frame where there is none), the frames meanwhile drawn with
  // the field there was (open sky before the first), which it replaces once done.
  bool sky_bake_in_background = false;
  // The opaque surfaces' depth is drawn first, so that each pixel is shaded once: off, they are
  // shaded near to far and a pixel may be shaded again by what stands in front.
  bool depth_prepass = true;
  // A debug view for measuring overdraw: the opaque surfaces, counted instead of shaded, each
  // fragment shaded adding one to the red channel of black (no sky, glow, transparent surfaces
  // or signs).
  bool count_overdraw = false;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Makes the programs and GL objects in the current context, waiting for every program to
  // build. False when one does not; render() then draws nothing.
  [[nodiscard]] bool init();
  // Makes the GL objects and starts the programs building without waiting for them: the frames
  // that follow build them (see RenderStats::programs_waiting) and draw the scene once every
  // one is linked. Where the driver compiles on threads of its own and says when it is done,
  // each frame hands it a few and no frame waits for one; elsewhere, or when `driver_threads`
  // is false, each frame builds a few of them. Then the frames draw each program once offscreen
  // (see RenderStats::programs_warmed) before the first that draws the scene. False when the GL
  // objects cannot be made.
  [[nodiscard]] bool start(bool driver_threads = true);
  // Every program linked (and, after start(), drawn once offscreen): frames draw the scene.
  bool programs_ready() const;
  // A program failed to build (error() says why): no frame will draw the scene.
  bool failed() const;
  // Whether the programs are being built on the driver's threads (after the first frame).
  bool compiles_in_background() const;
  // The driver's words when init() failed or a program did not build.
  const char* error() const;

  // Draws the frame seen by the scene's current camera into `framebuffer` (0: the window's),
  // which is width x height pixels. Afterwards that framebuffer is bound with the viewport over
  // it, depth testing on, blending and face culling off, and no program or vertex array bound,
  // ready for the 2D overlay to draw on top.
  void render(Node& root, int width, int height, unsigned framebuffer = 0);

  const RenderStats& stats() const;

  RenderSettings settings;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
