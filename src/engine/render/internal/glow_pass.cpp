#include "engine/render/internal/glow_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/render/internal/gl_program.h"

namespace eng {
namespace {

// How far a glow reaches beyond its surface: a base and a share of the surface's size, so that a
// flame's halo is about three times its own radius and a window's spills a hand's width round it.
constexpr float REACH_BASE = 0.3f, REACH_OF_SIZE = 0.6f, REACH_MOST = 1.2f;
// Nor wider than this share of its distance from the eye: close by, a thin glowing thing (a ray
// passing the camera) keeps a rim of glow instead of swelling into a wide haze.
constexpr float REACH_OF_DISTANCE = 0.08f, REACH_LEAST = 0.01f;
// The halo's screen colour at its brightest: the emission's hue graded at this brightness...
constexpr float HUE_LEVEL = 0.8f;
// ...times a strength that grows with the emission's energy and levels off, so that the
// brightest flame's halo stays well short of white.
constexpr float STRENGTH = 0.42f, STRENGTH_RATE = 0.7f;
// Emission this faint (linear, brightest channel) throws no halo.
constexpr float FAINTEST = 0.05f;
// A box or disc whose thinnest side is under this share of its middle one is flat.
constexpr float FLAT = 0.35f;

// Whether a sphere lies at least partly inside the view volume of `m`.
bool in_view(const glm::mat4& m, const glm::vec3& c, float r) {
  auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const glm::vec4 planes[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                               row(3) - row(1), row(3) + row(2), row(3) - row(2)};
  for (const glm::vec4& p : planes) {
    const float len = glm::length(glm::vec3(p));
    if (len > 0.0f && (glm::dot(glm::vec3(p), c) + p.w) / len < -r) return false;
  }
  return true;
}

// Vertex: the quad's corner from gl_VertexID (a strip of four), spread over the halo's shape and
// its reach. The record: centre and kind (w 1 flat); axis and half length; across (flat) and
// half width or radius; colour and reach.
const char* const GLOW_VS = R"(
out vec2 v_local;        // metres from the centre, along the axis and across
flat out vec3 v_shape;   // the bright part's half extents along and across, and its rounding
flat out vec4 v_color;   // rgb added at full strength, a 1 / reach

void main() {
  vec4 r0 = instance_texel(4, 0), r1 = instance_texel(4, 1);
  vec4 r2 = instance_texel(4, 2), r3 = instance_texel(4, 3);
  vec2 q = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  vec3 c = r0.xyz, a = r1.xyz, s;
  vec2 half_size;
  float reach = r3.w;
  if (r0.w > 0.5) {
    s = r2.xyz;
    v_shape = vec3(r1.w, r2.w, 0.0);
    half_size = vec2(r1.w, r2.w) + reach;
  } else {
    // Turned about its axis to face the camera; seen along the axis, it faces it outright.
    vec3 to_cam = normalize(u_camera.xyz - c);
    s = cross(a, to_cam);
    if (dot(s, s) < 1e-6) {
      a = normalize(cross(to_cam, abs(to_cam.y) < 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0)));
      s = cross(a, to_cam);
    }
    s = normalize(s);
    // Set back by half its radius, so that the surface's rim stands wholly in front of it.
    c -= to_cam * (0.5 * r2.w);
    v_shape = vec3(r1.w, 0.0, r2.w);
    half_size = vec2(r1.w + r2.w, r2.w) + reach;
  }
  v_local = q * half_size;
  v_color = vec4(r3.rgb, 1.0 / max(reach, 1e-4));
  gl_Position = u_view_proj * vec4(c + a * v_local.x + s * v_local.y, 1.0);
}
)";

// The distance from the bright part (a rounded rectangle: a capsule when it has no width) sets
// the falloff, full inside it and fading smoothly to nothing at the reach.
const char* const GLOW_FS = R"(
in vec2 v_local;
flat in vec3 v_shape;
flat in vec4 v_color;
layout(location = 0) out vec4 o_color;

void main() {
  float d = length(max(abs(v_local) - v_shape.xy, 0.0)) - v_shape.z;
  float f = 1.0 - clamp(d * v_color.a, 0.0, 1.0);
  o_color = vec4(v_color.rgb * (f * f * f), 1.0);
}
)";

}  // namespace

void GlowFrame::gather(const FrameScene& scene, const std::vector<RegisteredMesh>& meshes,
                       const std::vector<Material>& materials, const glm::mat4& view_proj,
                       const glm::vec3& eye, const ColorGrade& cg, float fog_density) {
  halos.clear();
  for (const DrawItem& d : scene.draws) {
    if (d.fade <= 0.0f || d.material >= materials.size() || d.mesh >= meshes.size()) continue;
    const Material& m = materials[d.material];
    if (!m.emission_enabled || !(m.emission_energy > 0.0f)) continue;
    const glm::vec3 e = linear_from_srgb(m.emission) * m.emission_energy;
    const float peak = std::max({e.r, e.g, e.b});
    if (!(peak >= FAINTEST) || !std::isfinite(peak)) continue;

    // The surface's box in the world: its centre and three half axes, longest first.
    const RegisteredMesh& rm = meshes[d.mesh];
    const glm::vec3 centre(d.model * glm::vec4(rm.centre, 1.0f));
    std::array<std::pair<float, glm::vec3>, 3> axes;
    for (int i = 0; i < 3; ++i) {
      const glm::vec3 a = glm::vec3(d.model[i]) * rm.half[i];
      const float len = glm::length(a);
      axes[std::size_t(i)] = {len, len > 1e-6f ? a / len : glm::vec3(0.0f)};
    }
    std::sort(axes.begin(), axes.end(),
              [](const auto& x, const auto& y) { return x.first > y.first; });
    const auto& [hi, hi_dir] = axes[0];
    const auto& [mid, mid_dir] = axes[1];
    const float lo = axes[2].first;
    if (!(mid > 1e-4f)) continue;  // a line or a point: nothing to glow around

    GlowHalo h;
    h.centre = centre;
    h.reach = std::min(REACH_BASE + REACH_OF_SIZE * mid, REACH_MOST);
    if (lo < FLAT * mid) {
      h.flat = true;
      h.axis = hi_dir;
      h.along = hi;
      h.across = mid_dir;
      h.width = mid;
    } else {
      // A ball has no long axis: any will do, the quad faces the camera.
      h.axis = hi - mid > 1e-4f ? hi_dir : glm::vec3(0.0f, 1.0f, 0.0f);
      h.along = hi - mid;
      h.width = mid;
    }
    if (!in_view(view_proj, centre, std::max(d.radius, hi) + h.reach)) continue;

    // The eye's distance to the bright part's nearest point: to the segment along its axis, less
    // its width (a flat part's across direction counted as width too).
    const glm::vec3 rel = eye - centre;
    const float t = std::clamp(glm::dot(rel, h.axis), -h.along, h.along);
    const float near = glm::length(rel - t * h.axis) - h.width;
    h.reach = std::min(h.reach, std::max(REACH_OF_DISTANCE * near, REACH_LEAST));

    const float dist = glm::length(centre - eye);
    const float fog = fog_density > 0.0f ? std::exp(-fog_density * dist) : 1.0f;
    const float strength = STRENGTH * (1.0f - std::exp(-STRENGTH_RATE * peak));
    h.color = grade(cg, e / peak * HUE_LEVEL) * (strength * fog * std::min(d.fade, 1.0f));
    halos.push_back(h);
  }
}

namespace gl {

void GlowPass::queue(ProgramQueue& programs) { programs.add(prog_, GLOW_VS, GLOW_FS); }

void GlowPass::set_up(GLint instance_unit) {
  glUseProgram(prog_.get());
  u_first_ = glGetUniformLocation(prog_.get(), "u_first");
  glUniform1i(glGetUniformLocation(prog_.get(), "u_instances"), instance_unit);
  glUseProgram(0);
}

void GlowPass::put(const std::vector<GlowHalo>& halos, std::vector<glm::vec4>& texels) {
  first_ = GLint(texels.size());
  count_ = GLsizei(halos.size());
  for (const GlowHalo& h : halos) {
    texels.push_back(glm::vec4(h.centre, h.flat ? 1.0f : 0.0f));
    texels.push_back(glm::vec4(h.axis, h.along));
    texels.push_back(glm::vec4(h.across, h.width));
    texels.push_back(glm::vec4(h.color, h.reach));
  }
}

int GlowPass::draw(GLuint empty_vao) {
  if (count_ == 0 || !prog_) return 0;
  glUseProgram(prog_.get());
  glUniform1i(u_first_, first_);
  glBindVertexArray(empty_vao);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count_);
  return 1;
}

}  // namespace gl
}  // namespace eng
