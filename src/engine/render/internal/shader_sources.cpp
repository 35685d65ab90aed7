#include "engine/render/internal/shader_sources.h"

namespace eng::shaders {

const char* const COMMON = R"(
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp sampler2DShadow;
precision highp usampler2D;

const float PI = 3.14159265;
const float SUN_DISC = 0.0087;    // the sun's own half width, radians

layout(std140) uniform Frame {
  mat4 u_view_proj;
  mat4 u_to_shadow;
  mat4 u_sky_inverse;
  vec4 u_camera;
  vec4 u_sky_top;
  vec4 u_sky_horizon;
  vec4 u_ground_bottom;
  vec4 u_ground_horizon;
  vec4 u_fog;
  vec4 u_ambient_up;
  vec4 u_ambient_side;
  vec4 u_ambient_down;
  vec4 u_sun_direction;
  vec4 u_sun_color;
  vec4 u_shadow;
  vec4 u_grid;
  vec4 u_grid_size;
};

uniform sampler2D u_sky_lut;  // the sky's gradient by the height of the view direction, linear

// The sky seen along the unit direction d, without the sun: from the horizon up to the zenith
// bent by the sky curve, the ground colours below the horizon (made on the CPU, sky_model.cpp).
vec3 sky_gradient(vec3 d) {
  return texture(u_sky_lut, vec2(clamp(d.y, -1.0, 1.0) * 0.5 + 0.5, 0.5)).rgb;
}

// With the sun's disc and its glow, which fades out at the glow's largest angle.
vec3 sky_color(vec3 d) {
  vec3 c = sky_gradient(d);
  float reach = max(u_ground_bottom.w, 0.001);
  float cos_a = dot(d, u_sun_direction.xyz);
  if (u_sun_direction.w > 0.5 && cos_a > cos(reach)) {
    float a = acos(clamp(cos_a, -1.0, 1.0));
    c = mix(c, u_sun_color.rgb, pow(1.0 - a / reach, 1.0 / max(u_sky_horizon.w, 0.001)));
    c = mix(c, u_sun_color.rgb * 8.0, 1.0 - smoothstep(0.7 * SUN_DISC, SUN_DISC, a));
  }
  return c;
}

float pow5(float x) {
  float x2 = x * x;
  return x2 * x2 * x;
}

vec3 apply_fog(vec3 c, float dist) {
  if (u_fog.w <= 0.0) return c;
  return mix(c, u_fog.rgb, 1.0 - exp(-u_fog.w * dist));
}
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

// A record that starts with its model matrix. The first column's w, always 0 in an affine
// matrix, carries the share of a faded surface that is left out (instance_cut); it is put back.
mat4 instance_model(int stride) {
  return mat4(vec4(instance_texel(stride, 0).xyz, 0.0), instance_texel(stride, 1),
              instance_texel(stride, 2), instance_texel(stride, 3));
}

float instance_cut(int stride) { return instance_texel(stride, 0).w; }
)";

const char* const MESH_VS = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;

uniform vec2 u_uv_scale;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
flat out float v_cut;

void main() {
  mat4 model = instance_model(4);  // the record is the model matrix
  v_cut = instance_cut(4);
  vec4 world = model * vec4(a_position, 1.0);
  mat3 m = mat3(model);
  // The cofactor matrix: the inverse transpose up to a factor that normalising removes.
  mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
  float flip = dot(m[0], cross(m[1], m[2])) < 0.0 ? -1.0 : 1.0;
  v_normal = flip * (cof * a_normal);
  v_world = world.xyz;
  v_uv = a_uv * u_uv_scale;
  gl_Position = u_view_proj * world;
}
)";

const char* const MESH_FS = R"(
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
flat in float v_cut;

uniform vec4 u_albedo;
uniform vec3 u_emission;  // colour times energy
uniform vec2 u_surface;   // roughness, metallic
uniform sampler2D u_albedo_map;
uniform sampler2DShadow u_shadow_map;
uniform usampler2D u_light_grid;

layout(std140) uniform Lights {
  vec4 u_light_position[128];
  vec4 u_light_color[128];
  vec4 u_light_spot[128];
};

layout(location = 0) out vec4 o_color;

// 1 in sunlight, 0 in shadow; soft at the edges, fading out toward the shadows' reach.
float sun_shadow(vec3 p, vec3 n, float dist) {
  if (u_sun_color.w < 0.5 || dist >= u_shadow.z) return 1.0;
  vec4 s = u_to_shadow * vec4(p + n * u_shadow.w, 1.0);
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float t = u_shadow.x;
  float lit = texture(u_shadow_map, vec3(s.xy + vec2(-t, -t), s.z))
            + texture(u_shadow_map, vec3(s.xy + vec2(t, -t), s.z))
            + texture(u_shadow_map, vec3(s.xy + vec2(-t, t), s.z))
            + texture(u_shadow_map, vec3(s.xy + vec2(t, t), s.z));
  float fade = clamp((dist - u_shadow.y) / max(u_shadow.z - u_shadow.y, 0.001), 0.0, 1.0);
  return mix(0.25 * lit, 1.0, fade);
}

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

#ifdef FADED
// The 4 x 4 ordered dither: a faded surface leaves out the pixels whose rank is below its cut.
// Only the program for faded instances has it (renderer.cpp).
const float BAYER[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                  3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
#endif

void main() {
#ifdef FADED
  ivec2 q = ivec2(gl_FragCoord.xy) & 3;
  if ((BAYER[q.y * 4 + q.x] + 0.5) * (1.0 / 16.0) < v_cut) discard;
#endif
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  vec4 base = u_albedo * texture(u_albedo_map, v_uv);
  float rough = clamp(u_surface.x, 0.0, 1.0);
  float metal = clamp(u_surface.y, 0.0, 1.0);
  vec3 to_cam = u_camera.xyz - v_world;
  float dist = length(to_cam);
  vec3 v = to_cam / max(dist, 1e-4);
  vec3 f0 = mix(vec3(0.04), base.rgb, metal);
  vec3 diffuse = base.rgb * (1.0 - metal);
  float a = max(rough * rough, 0.04);  // no pin-point highlights that flicker

  vec3 c = vec3(0.0);
  if (u_sun_direction.w > 0.5) {
    vec3 lit = brdf(n, v, u_sun_direction.xyz, diffuse, f0, a);
    if (lit != vec3(0.0)) c += lit * u_sun_color.rgb * sun_shadow(v_world, n, dist);
  }

  ivec2 cell = ivec2(floor((v_world.xz - u_grid.xy) * u_grid.z));
  if (cell.x >= 0 && cell.y >= 0 && cell.x < int(u_grid_size.x) && cell.y < int(u_grid_size.y)) {
    uvec4 s0 = texelFetch(u_light_grid, ivec2(2 * cell.x, cell.y), 0);
    uvec4 s1 = s0.w == 255u ? uvec4(255u)  // the second half is read only when the first is full
                            : texelFetch(u_light_grid, ivec2(2 * cell.x + 1, cell.y), 0);
    uint ids[8] = uint[8](s0.x, s0.y, s0.z, s0.w, s1.x, s1.y, s1.z, s1.w);
    for (int i = 0; i < 8; ++i) {
      if (ids[i] == 255u) break;
      int id = int(ids[i]);
      vec4 pr = u_light_position[id];
      vec3 to_l = pr.xyz - v_world;
      float d2 = dot(to_l, to_l);
      float r2 = pr.w * pr.w;
      if (d2 >= r2) continue;
      vec3 l = to_l * inversesqrt(max(d2, 1e-8));
      float fall = 1.0 - d2 / r2;
      float att = fall * fall;
      vec4 sp = u_light_spot[id];
      if (sp.w > -1.5) att *= smoothstep(sp.w, mix(sp.w, 1.0, 0.25), dot(-l, sp.xyz));
      c += brdf(n, v, l, diffuse, f0, a) * u_light_color[id].rgb * att;
    }
  }

  // Light from the whole sky: what the surface faces, and the sky mirrored in smooth ones.
  vec3 amb = n.y >= 0.0 ? mix(u_ambient_side.rgb, u_ambient_up.rgb, n.y)
                        : mix(u_ambient_side.rgb, u_ambient_down.rgb, -n.y);
  float ndv = max(dot(n, v), 0.0);
  vec3 fr = f0 + (max(vec3(1.0 - rough), f0) - f0) * pow5(1.0 - ndv);
  float smooth_ = (1.0 - rough) * (1.0 - rough);
  vec3 mirrored = amb;
  if (smooth_ > 0.02) mirrored = mix(amb, sky_gradient(reflect(-v, n)) * u_ambient_up.w, smooth_);
  c += diffuse * amb * (1.0 - fr) + fr * mirrored;

  c += u_emission;
  c = apply_fog(c, dist);
  o_color = vec4(c * u_camera.w, base.a);
}
)";

const char* const DEPTH_VS = R"(
layout(location = 0) in vec3 a_position;

uniform mat4 u_light_view_proj;

void main() {
  gl_Position = u_light_view_proj * (instance_model(4) * vec4(a_position, 1.0));
}
)";

const char* const DEPTH_FS = R"(
void main() {}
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

const char* const SKY_FS = R"(
in vec2 v_clip;
layout(location = 0) out vec4 o_color;
void main() {
  vec4 d = u_sky_inverse * vec4(v_clip, 1.0, 1.0);
  vec3 c = sky_color(normalize(d.xyz / d.w));
  if (u_fog.w > 0.0) c = mix(c, u_fog.rgb, u_ground_horizon.w);
  o_color = vec4(c * u_camera.w, 1.0);
}
)";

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
  vec3 c = v_fill.rgb * af + v_outline.rgb * ao;  // premultiplied
  if (u_fog.w > 0.0)
    c = mix(c, u_fog.rgb * alpha, 1.0 - exp(-u_fog.w * length(u_camera.xyz - v_world)));
  o_color = vec4(c * u_camera.w, alpha);
}
)";

const char* const POST_VS = SKY_VS;

const char* const POST_FS = R"(
uniform sampler2D u_hdr;
uniform vec4 u_grade;     // exposure, saturation, contrast, 1 for filmic tone mapping
uniform float u_unscale;  // undoes the factor the HDR target stored colour at

layout(location = 0) out vec4 o_color;

// A filmic curve: a toe that deepens shadows and a shoulder that rolls highlights off to white.
vec3 filmic(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

vec3 to_srgb(vec3 c) {
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

void main() {
  vec3 c = texelFetch(u_hdr, ivec2(gl_FragCoord.xy), 0).rgb * u_unscale * u_grade.x;
  c = u_grade.w > 0.5 ? filmic(c) : clamp(c, 0.0, 1.0);
  c = to_srgb(c);
  float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(luma), c, u_grade.y);
  c = (c - 0.5) * u_grade.z + 0.5;
  // A little noise breaks the sky's gradient bands.
  float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  o_color = vec4(clamp(c + (noise - 0.5) / 255.0, 0.0, 1.0), 1.0);
}
)";

}  // namespace eng::shaders
