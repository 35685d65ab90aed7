// The renderer's GLSL, in this order: the precisions and the shared helpers (the sky, the fog);
// the fragment stages' grade to screen colours; the vertex stages' instance records; the lit
// surfaces; the shadow map's depth; the sky and its screen colours; the signs; the closing copy.
#include "engine/render/internal/shader_sources.h"

namespace eng::shaders {

// Holds the renderer's GLSL as text pieces that must be joined before they compile: the stages
// call helpers they don't define, such as surface_model from VERTEX_COMMON, apply_fog from COMMON
// and to_screen from FRAGMENT_COMMON, so those go first. Vertex stages fetch each instance's
// record from one shared texture and pass on world positions. The lit surfaces sum linear light
// from sun, lamps and sky, then add emission, fog and the grade in the same pass, so the closing
// copy changes no colour. The sky is graded once into a table, which its own pixels look up. The
// precisions stand first because GLSL ES gives integer and shadow samplers no default.
const char* const PRECISION = R"(
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp sampler2DShadow;
precision highp usampler2D;
)";

// In light_color the high byte, moved up by 23 bits, is a whole float: 127 gives a scale of 1, 120
// gives 1/128, so a colour byte of 255 there means about 1.99, and 0 gives black. In sky_at the
// disc is mixed in after the glow so that it covers it, and the lower bounds of 0.001 keep the
// division and the power's exponent finite. fog_kept squares k five times and once more on return,
// which makes the 64th power: for density times distance of 1 it gives 0.371 where e^-1 is 0.368.
// Changing the number of squarings means changing the 1/64 too.
const char* const COMMON = R"(
const float PI = 3.14159265;
const float SUN_DISC = 0.0087;    // the sun's own half width, radians

// The uniform blocks (frame_uniforms.h) are declared between PRECISION and this.
// A light's colour times its energy in x of u_light_color: red, green, blue in the low bytes, the
// exponent of their scale as a float's exponent bits in the high one.
vec3 light_color(int id) {
  uint p = u_light_color[id].x;
  return vec3(uvec3(p, p >> 8, p >> 16) & 255u) * uintBitsToFloat((p >> 24) << 23);
}

uniform sampler2D u_sky_lut;  // the sky's gradient by the height of the view direction, linear

// The sky seen along the unit direction d, without the sun: from the horizon up to the zenith
// bent by the sky curve, the ground colours below the horizon (made on the CPU, sky_model.cpp).
vec3 sky_gradient(vec3 d) {
  return texture(u_sky_lut, vec2(clamp(d.y, -1.0, 1.0) * 0.5 + 0.5, 0.5)).rgb;
}

// With the sun's disc and its glow, which fades out at the glow's largest angle.
// By the view direction's height y and its angle a from the sun.
vec3 sky_at(float y, float a) {
  vec3 c = texture(u_sky_lut, vec2(clamp(y, -1.0, 1.0) * 0.5 + 0.5, 0.5)).rgb;
  if (u_sun_direction.w > 0.5) {
    float reach = max(u_ground_bottom.w, 0.001);
    float glow = max(1.0 - a / reach, 0.0);
    c = mix(c, u_sun_color.rgb, pow(glow, 1.0 / max(u_sky_horizon.w, 0.001)));
    c = mix(c, u_sun_color.rgb * 8.0, 1.0 - smoothstep(0.7 * SUN_DISC, SUN_DISC, a));
  }
  return c;
}

// The angle between two unit directions from the chord between them (no arc cosine): within a
// ten-thousandth of a radian over the glow's reach.
float angle_of_chord(float l) { return l + l * l * l * (1.0 / 24.0); }

float pow5(float x) {
  float x2 = x * x;
  return x2 * x2 * x;
}

// What the fog lets through over a distance, e^-(density distance), as (1 + x / 64)^-64: within
// 0.005 of it, and far cheaper than the power. Without fog (a density of 0) all of it.
float fog_kept(float dist) {
  float k = 1.0 / (1.0 + u_fog.w * (1.0 / 64.0) * dist);
  k *= k;
  k *= k;
  k *= k;
  k *= k;
  k *= k;
  return k * k;
}

vec3 apply_fog(vec3 c, float dist) { return mix(u_fog.rgb, c, fog_kept(dist)); }
)";

// The order inside graded matters. Negative light is cut to 0 first because to_srgb takes square
// roots, and values are capped at 1 before it because its fit holds for 0..1 only; its three
// factors add up to 1, so white stays white. Contrast comes last and may leave that range: with
// saturation 1 and contrast 1.2, a grey of 0.5 stays 0.5 but 1 becomes 1.1, hence the clamp in
// to_screen. The noise, at most half an 8-bit step either way, is kept out of graded so that the
// sky table is stored without it and SKY_FS adds it once per screen pixel.
const char* const FRAGMENT_COMMON = R"(
// A filmic curve: a toe that deepens shadows and a shoulder that rolls highlights off to white.
// For x of 0 and more it is 0 and more; past 7.2 it goes on above 1 (toward 1.033), for the
// caller to clamp.
vec3 filmic(vec3 x) { return (x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14); }

// Linear to sRGB within half a step of 8 bits, from three square roots instead of a power.
vec3 to_srgb(vec3 c) {
  vec3 s1 = sqrt(c), s2 = sqrt(s1), s3 = sqrt(s2);
  return 0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3;  // c in 0..1: within 0..1
}

// sRGB texels to linear, after filtering (close to the exact curve; far cheaper per texel).
vec3 from_srgb(vec3 c) {
  return c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
}

// Linear scene light to the 8-bit screen: exposure, tone mapping, sRGB, saturation and contrast,
// and a little noise that breaks the sky's gradient bands. The whole grade, in the pass that
// draws the surface, so that no full-screen pass reads the frame again.
vec3 graded(vec3 linear) {
  vec3 c = max(linear * u_grade.x, 0.0);
  if (u_grade.w > 0.5) {
    // Channel by channel the curve bleaches a bright colour to white; past full brightness
    // (flames, lit windows, the beam) the colour keeps its hue instead: the brightest channel's
    // curve on all three, brought to the brightness the channels' curves give (so more light
    // never shows darker).
    // (The brightest channel's own curve cancels out of that: the colour scaled to the luma
    // of the channels' curves.)
    vec3 f = filmic(c);
    float m = max(max(c.r, c.g), c.b);
    const vec3 LUMA = vec3(0.2126, 0.7152, 0.0722);
    vec3 kept = c * (dot(f, LUMA) / max(dot(c, LUMA), 1e-4));
    c = min(mix(f, kept, smoothstep(1.0, 3.0, m)), 1.0);  // both 0 and more
  } else {
    c = min(c, 1.0);
  }
  c = to_srgb(c);
  // Saturation (y) about the luma, then contrast (z) about the middle, as one scale and offset:
  // (mix(luma, c, y) - 0.5) z + 0.5.
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  float sz = u_grade.y * u_grade.z;
  return c * sz + (luma * (u_grade.z - sz) + 0.5 * (1.0 - u_grade.z));
}

float screen_noise() {
  float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  return (noise - 0.5) / 255.0;
}

vec3 to_screen(vec3 linear) { return clamp(graded(linear) + screen_noise(), 0.0, 1.0); }
)";

// Every draw of instances finds its records from texel u_first of the instance texture on, 1024
// texels a row (instance_texture.h), `stride` texels to each gl_InstanceID.
const char* const VERTEX_COMMON = R"(
uniform sampler2D u_instances;
uniform int u_first;

vec4 instance_texel(int stride, int i) {
  int t = u_first + gl_InstanceID * stride + i;
  return texelFetch(u_instances, ivec2(t & 1023, t >> 10), 0);
}

// A record that starts with its model matrix.
mat4 instance_model(int stride) {
  return mat4(instance_texel(stride, 0), instance_texel(stride, 1), instance_texel(stride, 2),
              instance_texel(stride, 3));
}

// A surface's record: its model matrix (affine), with the instance's fade where the first
// column's w would hold 0.
mat4 surface_model(out float fade) {
  vec4 c0 = instance_texel(4, 0);
  fade = c0.w;
  c0.w = 0.0;
  return mat4(c0, instance_texel(4, 1), instance_texel(4, 2), instance_texel(4, 3));
}
)";

// Normals go through the cofactors so that unequal scales keep them upright on the surface: under
// a scale of (2, 1, 1) the normal (1, 1, 0) becomes (1, 2, 0), still square to the edge (1, -1,
// 0), now (2, -1, 0). A mirroring matrix has a negative determinant and would turn them inward,
// which flip undoes. v_shadow is used without a division by w, so u_to_shadow must be affine. Keep
// the position as two steps, model then u_view_proj: multiplying the matrices together first would
// round differently from PREPASS_VS, and surfaces could fail an equal-depth test in patches.
const char* const MESH_VS = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;

uniform vec2 u_uv_scale;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_shadow;  // where the point lies in the sun's shadow map, pushed off along its normal
out vec3 v_sky;     // where it lies in the sky field (x-z) and between its heights, half a texel out
flat out float v_fade;

// The depth pre-pass works out the same position from the same inputs (PREPASS_VS): invariant,
// so that both give the same depth bit for bit.
invariant gl_Position;

void main() {
  mat4 model = surface_model(v_fade);
  vec4 world = model * vec4(a_position, 1.0);
  mat3 m = mat3(model);
  // The cofactor matrix: the inverse transpose up to a factor that normalising removes.
  mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float flip = dot(m[0], cross(m[1], m[2])) < 0.0 ? -1.0 : 1.0;
  v_normal = flip * (cof * a_normal);
  v_world = world.xyz;
  // Affine in the world position, so worked out at the corners and interpolated exactly.
  vec3 nn = normalize(v_normal);
  v_shadow = (u_to_shadow * vec4(world.xyz + nn * u_shadow.w, 1.0)).xyz;
  vec3 q = world.xyz + nn * 0.5;
  v_sky = vec3((q.xz - u_sky_place.xy) * u_sky_place.zw, (q.y - u_sky_levels.y) * u_sky_levels.x);
  v_uv = a_uv * u_uv_scale;
  gl_Position = u_view_proj * world;
}
)";

// The surface program comes in variants, so that each material pays only for what it uses:
// TEXTURED samples the albedo map; GLOSSY (smooth or metal surfaces) adds the microfacet
// highlight and the mirrored sky, while rough surfaces take the diffuse path alone; FADE (with
// both of those) draws instances that are fading out, through an ordered dither; DETAIL (a rough
// textured surface whose material asks for it) samples its texture a second time, turned and
// larger, so that a wide surface shows no tiles. Then by what lights the batch: SPOT where the
// spot light can reach it, SHADOW where the sun's shadow can fall on it (both chosen on the CPU:
// a branch would cost both sides).
const char* const MESH_FS = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_shadow;
in vec3 v_sky;
flat in float v_fade;

uniform vec4 u_albedo;
uniform vec3 u_emission;  // colour times energy
uniform vec2 u_surface;   // roughness, metallic
#ifdef DETAIL
uniform float u_detail;  // the second look's scale: 1 / the material's detail
#endif
uniform sampler2D u_albedo_map;
uniform sampler2DShadow u_shadow_map;
uniform usampler2D u_light_grid;
uniform sampler2D u_sky_field;  // the share of the sky seen, four heights a texel

layout(location = 0) out vec4 o_color;

// How much of the sky's light reaches the point: one filtered lookup of the baked field, half a
// texel off the surface (so that a wall's face reads the open side), between its heights.
float sky_seen() {
  vec4 shares = texture(u_sky_field, v_sky.xy);
  float h = clamp(v_sky.z, 0.0, 3.0);
  float seen = dot(shares, max(1.0 - abs(vec4(h) - vec4(0.0, 1.0, 2.0, 3.0)), 0.0));
  return mix(u_sky_levels.z, 1.0, seen);
}

// 1 in sunlight, 0 in shadow, fading out toward the shadows' reach. One lookup: the comparison
// sampler filters between the four nearest texels.
// Worked straight through, branches as selections: on a software rasterizer a branch that
// differs between neighbouring pixels costs more than the work it would skip.
float sun_shadow(float dist) {
  vec3 s = v_shadow;
#ifdef QUAD_AVERAGE
  // The four pixels of a 2 x 2 quad look most of a texel apart, and each takes the average of
  // the quad's four filtered lookups through the derivatives (the row's pair, then the two
  // rows): the edge blends over about three texels for one lookup, alike on the quad's pixels,
  // so that no pixel-by-pixel pattern shows. Only where the derivatives are worked out row by
  // row and column by column: where a quad shares one, the average would leave the pattern.
  vec2 j = vec2(ivec2(gl_FragCoord.xy) & 1) - 0.5;
  s.xy += vec2(j.x - j.y, j.x + j.y) * (0.75 * u_grid.w);
  float lit = texture(u_shadow_map, vec3(s.xy, min(s.z, 1.0)));
  float pair = lit - j.x * dFdx(lit);
  lit = clamp(pair - j.y * dFdy(pair), 0.0, 1.0);
#else
  float lit = texture(u_shadow_map, vec3(s.xy, min(s.z, 1.0)));
#endif
  // Only drawn with the sun's shadow on, and the fade is whole at the shadows' reach: what is
  // left is a point beyond the map's depth.
  float fade = s.z >= 1.0 ? 1.0 : clamp((dist - u_shadow.y) * u_shadow.x, 0.0, 1.0);
  return lit + fade * (1.0 - lit);
}

#ifdef GLOSSY
// Light arriving from l: diffuse and a microfacet highlight, times the cosine.
vec3 brdf(vec3 n, vec3 v, vec3 l, vec3 diffuse, vec3 f0, float a) {
  float ndl = dot(n, l);
  if (ndl <= 0.0) return vec3(0.0);
  vec3 h = normalize(l + v);
  float ndh = max(dot(n, h), 0.0);
  float ndv = max(dot(n, v), 1e-3);
  float a2 = a * a;
  float d = ndh * ndh * (a2 - 1.0) + 1.0;
  float k = 0.5 * a;
  float vis = 0.25 / ((ndl * (1.0 - k) + k) * (ndv * (1.0 - k) + k));
  vec3 f = f0 + (1.0 - f0) * pow5(1.0 - max(dot(v, h), 0.0));
  return (diffuse * (1.0 - f) + f * (a2 * vis / (d * d))) * ndl;
}
#endif

// A lamp's light falls off from the lamp, the more so the farther (as the square of the distance
// near its reach), brought smoothly to nothing at the reach: by the distance squared over the
// reach squared.
float pool(float q) {
  float fall = max(1.0 - q, 0.0);
  return fall * fall / (1.0 + 2.0 * q);
}

// The light that arrives from a lamp toward to_l (inv: 1 / its length), times att.
vec3 lamp(vec3 to_l, float inv, float att, vec3 color, vec3 n, vec3 v, vec3 diffuse, vec3 f0,
          float a) {
#ifdef GLOSSY
  return brdf(n, v, to_l * inv, diffuse, f0, a) * color * att;
#else
  return (max(dot(n, to_l), 0.0) * inv * att) * color;
#endif
}

#ifdef FADE
// The 8 x 8 ordered dither a fading instance discards by: more of its pixels go as it fades.
// The threshold of pixel (x, y) is the bit-reversed interleave of x ^ y and y. The record holds
// the fade plus twice the frame's shift of the pattern (0..63), so that from frame to frame other
// pixels are kept and the eye sees a veil rather than a fixed grid of dots.
bool faded_out(float record) {
  float shift = floor(record * 0.5);
  float fade = record - 2.0 * shift;
  int k = int(shift);
  ivec2 p = (ivec2(gl_FragCoord.xy) + ivec2(k, k >> 3) * ivec2(3, 5)) & 7;
  int a = p.x ^ p.y;
  int t = ((a & 1) << 5) | ((p.y & 1) << 4) | ((a & 2) << 2) | ((p.y & 2) << 1) |
          ((a & 4) >> 1) | ((p.y & 4) >> 2);
  return fade * 64.0 <= float(t) + 0.5;
}
#endif

void main() {
#ifdef FADE
  if (faded_out(v_fade)) discard;
#endif
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
#ifdef TEXTURED
  vec4 tex = texture(u_albedo_map, v_uv);
#ifdef DETAIL
  // The same image again, turned and larger, over the first: the two repeat at lengths and
  // angles that never line up, so the surface shows no tiles.
  vec2 big = mat2(0.8, 0.6, -0.6, 0.8) * v_uv * u_detail;
  tex.rgb = mix(tex.rgb, texture(u_albedo_map, big).rgb, 0.5);
#endif
  vec4 base = u_albedo * vec4(from_srgb(tex.rgb), tex.a);
#else
  vec4 base = u_albedo;
#endif
  vec3 to_cam = u_camera.xyz - v_world;
  float dist = length(to_cam);
  vec3 v = to_cam / max(dist, 1e-4);
#ifdef GLOSSY
  float rough = clamp(u_surface.x, 0.0, 1.0);
  float metal = clamp(u_surface.y, 0.0, 1.0);
  vec3 f0 = mix(vec3(0.04), base.rgb, metal);
  vec3 diffuse = base.rgb * (1.0 - metal);
  float a = max(rough * rough, 0.04);  // no pin-point highlights that flicker
#else
  vec3 diffuse = base.rgb, f0 = vec3(0.04);
  float a = 1.0;
#endif

  // Sun and lamps: on the diffuse path, the light that reaches the surface (times the cosine),
  // which the albedo multiplies once at the end.
  vec3 c = vec3(0.0);
  if (u_sun_direction.w > 0.5) {
#ifdef GLOSSY
    vec3 lit = brdf(n, v, u_sun_direction.xyz, diffuse, f0, a);
#else
    vec3 lit = vec3(max(dot(n, u_sun_direction.xyz), 0.0));
#endif
#ifdef SHADOW
    lit *= sun_shadow(dist);
#endif
    c += lit * u_sun_color.rgb;
  }

  // The lamps of this place: the grid cell's point lights, strongest first.
  ivec2 cell = ivec2(floor((v_world.xz - u_grid.xy) * u_grid.z));
  ivec2 last = ivec2(u_grid_size.xy) - 1;
  bool inside = all(greaterThanEqual(cell, ivec2(0))) && all(lessThanEqual(cell, last));
  {
    // The cell's three strongest lights, one texel: what a pixel weighs, and no more. Straight
    // through: an empty slot (255), or a pixel outside the grid, weighs nothing.
    uvec4 slots = inside ? texelFetch(u_light_grid, clamp(cell, ivec2(0), last), 0) : uvec4(255u);
    for (int i = 0; i < 3; ++i) {
      uint slot = slots[i];
      int id = int(min(slot, 127u));
      vec4 pr = u_light_position[id];
      vec3 to_l = pr.xyz - v_world;
      float d2 = max(dot(to_l, to_l), 1e-8);
      float att = slot == 255u ? 0.0 : pool(d2 * pr.w);
      c += lamp(to_l, inversesqrt(d2), att, light_color(id), n, v, diffuse, f0, a);
    }
  }
#ifdef SPOT
  // The spot lights, few, in slots of their own: every pixel weighs each of them alike, which
  // costs far less than finding them by cell (a light found by the pixel is read lane by lane).
  for (int s = 0; s < 1; ++s) {
    vec4 pr = u_spot_position[s];
    vec4 sp = u_spot_cone[s];
    vec3 to_l = pr.xyz - v_world;
    float d2 = max(dot(to_l, to_l), 1e-8);
    float inv = inversesqrt(d2);
    // The cone's edge fades in over the outer quarter of the way to its axis: a ramp from
    // the CPU.
    float cone = clamp(sp.w - dot(to_l, sp.xyz) * inv, 0.0, 1.0);
    float att = pool(d2 * pr.w) * cone * cone * (3.0 - 2.0 * cone);
    c += lamp(to_l, inv, att, u_spot_color[s].rgb, n, v, diffuse, f0, a);
  }
#endif

  // Light from the whole sky: what the surface faces, and the sky mirrored in smooth ones.
  // Where the sky is hidden (a cave, under a roof, the foot of a hedge) less of it arrives.
  float seen = sky_seen();
  vec3 amb = (n.y >= 0.0 ? mix(u_ambient_side.rgb, u_ambient_up.rgb, n.y)
                         : mix(u_ambient_side.rgb, u_ambient_down.rgb, -n.y)) * seen;
#ifdef GLOSSY
  float ndv = max(dot(n, v), 0.0);
  vec3 fr = f0 + (max(vec3(1.0 - rough), f0) - f0) * pow5(1.0 - ndv);
  float smooth_ = (1.0 - rough) * (1.0 - rough);
  vec3 mirrored = amb;
  if (smooth_ > 0.02)
    mirrored = mix(amb, sky_gradient(reflect(-v, n)) * (u_ambient_up.w * seen), smooth_);
  c += diffuse * amb * (1.0 - fr) + fr * mirrored;
#else
  // A rough dielectric reflects about 4 % of what reaches it without its colour.
  c = base.rgb * (0.96 * (c + amb)) + 0.04 * amb;
#endif

  c += u_emission;
  c = apply_fog(c, dist);
  o_color = vec4(to_screen(c), base.a);
}
)";

// Puts a surface's corners into the light's view, where sun_shadow later looks them up through
// u_to_shadow, so both matrices must describe the same view of the light. The fade is fetched only
// because surface_model hands it back; the call matters for clearing the first column's w. Left
// in, a fade of 1 would give a corner at x = 2 a w of 3 instead of 1 and shrink its position to a
// third. As the fade goes no further, a fading instance drawn here still casts a whole shadow. The
// position stays at location 0, as in MESH_VS, so the same vertex layout serves both.
const char* const DEPTH_VS = R"(
layout(location = 0) in vec3 a_position;

uniform mat4 u_light_view_proj;

void main() {
  float fade;
  gl_Position = u_light_view_proj * (surface_model(fade) * vec4(a_position, 1.0));
}
)";

// Empty on purpose: the rasterizer writes the depth from gl_Position by itself, but OpenGL ES
// links a program only when it has a fragment stage. Nothing is discarded, so neither a texture's
// alpha nor an instance's fade cuts holes in what is drawn with it. That also leaves the hardware
// free to test depth before running the stage, which adding a discard would hinder. There is no
// colour output either, so with a colour buffer bound the colour writes have to be masked off, or
// its contents become undefined.
const char* const DEPTH_FS = R"(
void main() {}
)";

// The view's depth, worked out as MESH_VS works it out.
const char* const PREPASS_VS = R"(
layout(location = 0) in vec3 a_position;

invariant gl_Position;

void main() {
  float fade;
  mat4 model = surface_model(fade);
  vec4 world = model * vec4(a_position, 1.0);
  gl_Position = u_view_proj * world;
}
)";

// Writes exactly one step of an 8-bit channel. Where blending adds the fragments up, the red of a
// pixel read back as a byte is the number of fragments that landed on it: five layers give 5/255,
// read as 5, and the count stops at 255. Without additive blending it only marks the pixels that
// were touched. The value must not pass through to_screen, whose grade and noise would change the
// number, nor go to an sRGB target, which would encode it. It declares no inputs, so it links with
// vertex stages whatever outputs they have.
const char* const COUNT_FS = R"(
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(1.0 / 255.0, 0.0, 0.0, 1.0); }
)";

// One triangle that covers the screen; the sky sits on the far plane, behind everything drawn.
const char* const SKY_VS = R"(
out vec2 v_clip;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_clip = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky's triangle with the view direction at its corners: unprojected there, it is linear
// across the screen, so that a pixel only normalises it.
const char* const SKY_DIR_VS = R"(
out vec4 v_dir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_dir = u_sky_inverse * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky as the screen shows it, by the view direction's height (rows) and its chord to the sun
// (columns, out to the glow's reach): worked out once whenever the sky, the sun or the grade
// change, so that a sky pixel is one lookup.
const char* const SKY_SCREEN_FS = R"(
uniform vec3 u_table;  // columns, rows, the chord of the glow's reach
layout(location = 0) out vec4 o_color;
void main() {
  vec2 t = gl_FragCoord.xy / u_table.xy;
  vec3 c = sky_at(t.y * 2.0 - 1.0, angle_of_chord(t.x * u_table.z));
  if (u_fog.w > 0.0) c = mix(c, u_fog.rgb, u_ground_horizon.w);
  o_color = vec4(graded(c), 1.0);
}
)";

// Over the table's colours, what moves or is too fine for it: the clouds, a sheet of value noise
// high above, drifting with the sky's clock, thinning toward the horizon and lit on the sun's
// side; and the stars, one in a few hundred cells of a grid over the directions, coming out
// toward the zenith where no cloud hides them.
const char* const SKY_FS = R"(
in vec4 v_dir;
uniform sampler2D u_sky_screen;
uniform float u_chord_inverse;  // 1 / the chord of the glow's reach
layout(location = 0) out vec4 o_color;

uint sky_hash(uvec3 q) {
  uint h = q.x * 1597334677u ^ q.y * 3812015801u ^ q.z * 2798796415u;
  h ^= h >> 15;
  return h * 2246822519u;
}
float cell_value(vec2 cell) {
  return float(sky_hash(uvec3(ivec2(cell) + 65536, 7)) >> 8) * (1.0 / 16777216.0);
}
float value_noise(vec2 p) {
  vec2 i = floor(p), f = p - i;
  f = f * f * (3.0 - 2.0 * f);
  float a = cell_value(i), b = cell_value(i + vec2(1.0, 0.0));
  float c = cell_value(i + vec2(0.0, 1.0)), d = cell_value(i + vec2(1.0, 1.0));
  return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

void main() {
  vec3 dir = normalize(v_dir.xyz) * sign(v_dir.w);
  float u = clamp(length(dir - u_sun_direction.xyz) * u_chord_inverse, 0.0, 1.0);
  vec3 c = texture(u_sky_screen, vec2(u, dir.y * 0.5 + 0.5)).rgb;
  float cover = u_sky_detail.y, hidden = 0.0;
  if (cover > 0.0 && dir.y > 0.015) {
    // Where the view meets the sheet, in its own units; the wind blows it east by north.
    vec2 q = dir.xz * (1.6 / (dir.y + 0.08)) + u_sky_detail.x * vec2(0.011, 0.004);
    float n = 0.55 * value_noise(q) + 0.3 * value_noise(q * 2.3 + 5.2) +
              0.15 * value_noise(q * 5.1 + 1.7);
    float density = smoothstep(1.0 - cover, 1.15 - 0.6 * cover, n);
    hidden = density * smoothstep(0.015, 0.2, dir.y);
    // Thick parts in their own shade; those toward the sun take its light.
    vec3 lit = mix(u_cloud_color.rgb * vec3(0.74, 0.7, 0.8), u_cloud_color.rgb,
                   0.5 + 0.5 * (1.0 - u) - 0.35 * density);
    c = mix(c, lit, 0.85 * hidden);
  }
  if (u_sky_detail.z > 0.0 && dir.y > 0.3) {
    vec3 s = dir * 70.0, cell = floor(s);
    uint h = sky_hash(uvec3(ivec3(cell) + 4096));
    if ((h & 1023u) < 3u) {
      vec3 at = cell + 0.5 + 0.3 * (vec3(uvec3(h >> 10, h >> 16, h >> 22) & 63u) / 63.0 - 0.5);
      float shine = 1.0 - smoothstep(0.03, 0.14, length(s - at));
      c += shine * u_sky_detail.z * smoothstep(0.3, 0.75, dir.y) * (1.0 - hidden) *
           vec3(0.85, 0.88, 1.0);
    }
  }
  o_color = vec4(clamp(c + screen_noise(), 0.0, 1.0), 1.0);
}
)";

// RECORD is the stride, four texels of matrix and three of sign data, and must change together
// with the indices 4 to 6 and whatever fills the texture. With u_first at 100, instance 2 finds
// its atlas place at texel 100 + 2 * 7 + 4 = 118. A record may run over the end of a row, since
// each texel works out its own row: 1030 is column 6 of row 1. The quad is one unit wide about the
// model's origin, corner (1, 0) landing at (0.5, -0.5), so the matrix alone sets its size.
// instance_model keeps the first column's w, which must therefore be 0 here.
const char* const LABEL_VS = R"(
// A sign's record: its model matrix, its place in the atlas (u, v, width, height), the letters'
// colour and the outline's colour.
const int RECORD = 7;
layout(location = 0) in vec2 a_corner;  // 0..1 across the sign, y up

out vec2 v_local;
out vec3 v_world;
flat out vec4 v_rect;
flat out vec4 v_fill;
flat out vec4 v_outline;

void main() {
  vec4 world = instance_model(RECORD) * vec4(a_corner - 0.5, 0.0, 1.0);
  v_local = a_corner;
  v_world = world.xyz;
  v_rect = instance_texel(RECORD, 4);
  v_fill = instance_texel(RECORD, 5);
  v_outline = instance_texel(RECORD, 6);
  gl_Position = u_view_proj * world;
}
)";

// Letters lie over their outline: with a coverage of 0.5 and 1 and both colours opaque, af is 0.5,
// ao is 1 * (1 - 0.5) = 0.5 and the pixel is an even mix at alpha 1. Dividing by alpha gives the
// plain colour back, because fog and the curved grade would come out wrong on a colour already
// scaled by coverage; only then is it multiplied again. The discard below about one 8-bit step
// also keeps that division away from 0. Blending must take the source as it is (one, one minus
// source alpha), or soft edges turn dark. The height is turned over because v_local runs upward
// and the atlas rows downward.
const char* const LABEL_FS = R"(
in vec2 v_local;
in vec3 v_world;
flat in vec4 v_rect;
flat in vec4 v_fill;
flat in vec4 v_outline;

uniform sampler2D u_atlas;  // r: letter coverage, g: outline coverage

layout(location = 0) out vec4 o_color;

void main() {
  // Seen from behind, the sign is read the right way round too.
  vec2 t = vec2(gl_FrontFacing ? v_local.x : 1.0 - v_local.x, 1.0 - v_local.y);
  vec2 cov = texture(u_atlas, v_rect.xy + t * v_rect.zw).rg;
  float af = cov.r * v_fill.a;
  float ao = cov.g * v_outline.a * (1.0 - af);
  float alpha = af + ao;
  if (alpha < 0.004) discard;
  vec3 c = (v_fill.rgb * af + v_outline.rgb * ao) / alpha;
  if (u_fog.w > 0.0)
    c = mix(c, u_fog.rgb, 1.0 - exp(-u_fog.w * length(u_camera.xyz - v_world)));
  o_color = vec4(to_screen(c) * alpha, alpha);  // premultiplied
}
)";

// Shares the sky's triangle, so an edit to SKY_VS, even to the name v_clip that POST_FS reads,
// changes the closing copy as well. It has to stay below SKY_VS, whose pointer it copies when it
// is initialised. Vertices 0, 1 and 2 come out at (-1, -1), (3, -1) and (-1, 3), which covers the
// whole screen without a vertex buffer or a diagonal seam. The depth is 1 everywhere, so the copy
// needs the depth test off or one that lets equal depths pass: a strict less-than test fails even
// against a cleared buffer.
const char* const POST_VS = SKY_VS;

// Stretches the scene over the target by normalised coordinates, so the two sizes need not match:
// from a scene 960 wide to a target of 1920, the first pixel's centre reads at texel 0.25, and the
// texture's filter decides how neighbours blend. Grading or adding noise here would apply it a
// second time, as the surface, sky and sign stages have already done both. Alpha is set to 1
// rather than copied, because surfaces write their own alpha into the frame and a window that uses
// alpha would otherwise show through there.
const char* const POST_FS = R"(
uniform sampler2D u_scene;  // the frame drawn at the render scale, graded already

layout(location = 0) out vec4 o_color;
in vec2 v_clip;

void main() {
  o_color = vec4(texture(u_scene, v_clip * 0.5 + 0.5).rgb, 1.0);
}
)";

}  // namespace eng::shaders
