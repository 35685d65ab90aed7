#pragma once
// The first draw of each program, into a few offscreen pixels behind the menu, with the state
// the frame draws it with: what is to be drawn (every program, in each state the collected
// scene draws it) and the few objects the draws use. The draws themselves are the renderer's
// (renderer_impl.h), made through the passes' own state and binding functions.
#include <memory>
#include <vector>

#include "engine/render/internal/gpu_mesh.h"
#include "engine/render/internal/render_targets.h"
#include "engine/render/internal/scene_collector.h"

namespace eng::gl {

struct WarmDraw {
  // Besides the programs, the first uploads that make the driver build code of its own (an
  // image's mip levels are drawn by a program of the driver's): the scene's textures and its
  // signs, each in a frame to itself.
  enum Kind { Image, SignMips, Signs, Prepass, Surface, Depth, SkyScreen, Sky, Glow, Label, Post };
  Kind kind = Surface;
  int variant = 0;
  bool blend = false;                          // a transparent surface's
  bool backdrop = false;                       // the ground's texture, filtered along the slant
  std::shared_ptr<const eng::Texture> albedo;  // a textured surface's, of the scene's own
  // An upload that builds the driver's own code: drawn in a frame alone.
  bool alone() const { return kind == Image || kind == SignMips || kind == Signs; }
};

struct WarmPlanFor {
  bool shadows = false;  // the sun casts shadows
  bool glow = false;
  bool post = false;        // the closing copy is a draw (onto a multisampled target)
  float anisotropy = 0.0f;  // the driver's largest; the backdrop's texture is filtered so
  int msaa_samples = 0;
};

class ProgramWarmup {
 public:
  // Whether the programs are to be drawn once before the scene; forgets any plan.
  void reset(bool wanted);
  bool wanted() const { return wanted_; }
  bool planned() const { return planned_; }
  // Plans the draws for the scene and makes the target, triangle and sign image they use.
  void plan(const FrameScene& scene, const std::vector<Material>& materials,
            const WarmPlanFor& how);
  bool done() const { return next_ >= draws_.size(); }
  bool empty() const { return draws_.empty(); }
  bool at_start() const { return next_ == 0; }
  const WarmDraw& next() const { return draws_[next_]; }
  void advance() { ++next_; }
  int left() const { return int(draws_.size() - next_); }
  // Lets the target, triangle and image go.
  void release();

  SceneTarget target;  // a few pixels of the scene's own formats
  GpuMesh mesh;        // one triangle over them
  Texture sign_image;  // an image like the signs' own, with mip levels

 private:
  void add(const WarmDraw& w);
  bool wanted_ = false, planned_ = false;
  std::vector<WarmDraw> draws_;
  std::size_t next_ = 0;
};

}  // namespace eng::gl
