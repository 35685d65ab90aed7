/*
 * Flattens the node tree into the lists of a FrameScene, once per collect(). walk() goes depth
 * first, carrying the parent's world matrix and a hidden flag, and hands visible spatial nodes to
 * collect_node(), which files them by Kind. Mesh nodes pass through mesh_ref() and material_id(),
 * whose ids are indices into meshes_ and materials_. Those tables only grow until reset(), so ids
 * hold from frame to frame, but a FrameScene collected before a reset() no longer matches them.
 */
#include "engine/render/internal/scene_collector.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/internal/color_grade.h"
#include "engine/render/internal/mesh_gen.h"
#include "engine/scene/node.h"

namespace eng {
namespace {

// A sphere around the mesh once the matrix has placed it: the smaller of the stretched box's
// half diagonal and the mesh's own sphere grown by the longest axis.
float world_radius(const glm::mat4& m, const RegisteredMesh& rm) {
  const glm::mat3 a(m);
  float corner = 0.0f;
  // Four corners are enough: the other four are their mirror images through the centre, and a
  // linear map keeps each pair equally long.
  for (const glm::vec3 s :
       {glm::vec3(1, 1, 1), glm::vec3(-1, 1, 1), glm::vec3(1, -1, 1), glm::vec3(1, 1, -1)})
    corner = std::max(corner, glm::length(a * (s * rm.half)));
  const float longest =
      std::sqrt(std::max({glm::dot(a[0], a[0]), glm::dot(a[1], a[1]), glm::dot(a[2], a[2])}));
  // With half extents and radius all 0.5 and a uniform scale of 2, the corner gives about 1.73 and
  // the sphere 1.0, so 1.0 is kept.
  return std::min(corner, rm.radius * longest);
}

glm::vec3 forward(const glm::mat4& world) {
  const glm::vec3 z(world[2]);
  const float len = glm::length(z);
  // The axis may carry the node's scale, so it is normalised; one scaled to nothing falls back to
  // -z instead of dividing by zero.
  return len > 0.0f ? -z / len : glm::vec3(0, 0, -1);
}

}  // namespace

void FrameScene::clear() {
  draws.clear();
  lights.clear();
  labels.clear();
  shelters.clear();
  // The found flags return to false here, which is how walk() and collect_node() recognise the
  // frame's first camera and sun.
  camera = {};
  sun = {};
  environment = {};
  has_environment = false;
}

void SceneCollector::collect(Node& root, FrameScene& out) {
  // Advanced before the walk, so that material_id() stamps this frame's number.
  ++frame_;
  out.clear();
  walk(root, glm::mat4(1.0f), false, out);
}

void SceneCollector::reset() {
  // These six go together, because the maps hold indices into the vectors. kinds_ stays, as it
  // depends on types and not on the scene.
  mesh_refs_.clear();
  unit_ids_.clear();
  meshes_.clear();
  material_ids_.clear();
  materials_.clear();
  material_last_used_.clear();
}

std::size_t SceneCollector::unused_materials(std::uint64_t frames) const {
  // With frames = 60 and frame_ = 100, a material last used at 39 counts and one at 40 does not.
  // Adding on the left avoids an unsigned wrap while frame_ is still below frames.
  return std::size_t(std::count_if(material_last_used_.begin(), material_last_used_.end(),
                                   [&](std::uint64_t f) { return f + frames < frame_; }));
}

SceneCollector::Kind SceneCollector::kind_of(Node& node) {
  // The kind follows from the dynamic type alone, so it is worked out once per type.
  const std::type_index type(typeid(node));
  if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
  Kind k = Kind::Plain;
  // The first match wins, so Node3D is tried after the more specific spatial types; earlier, it
  // would turn those derived from it into Spatial.
  if (dynamic_cast<MeshInstance3D*>(&node))
    k = Kind::Mesh;
  else if (dynamic_cast<Label3D*>(&node))
    k = Kind::Label;
  else if (dynamic_cast<OmniLight3D*>(&node))
    k = Kind::Omni;
  else if (dynamic_cast<SpotLight3D*>(&node))
    k = Kind::Spot;
  else if (dynamic_cast<DirectionalLight3D*>(&node))
    k = Kind::Sun;
  else if (dynamic_cast<Camera3D*>(&node))
    k = Kind::Camera;
  else if (dynamic_cast<SkyShelter3D*>(&node))
    k = Kind::Shelter;
  else if (dynamic_cast<Node3D*>(&node))
    k = Kind::Spatial;
  else if (dynamic_cast<WorldEnvironment*>(&node))
    k = Kind::World;
  kinds_.emplace(type, k);
  return k;
}

SceneCollector::MeshRef SceneCollector::mesh_ref(const PrimitiveMesh& m) {
  if (auto it = mesh_refs_.find(m); it != mesh_refs_.end()) return it->second;
  // Descriptions that reduce to the same unit mesh share one id and differ only in the scale
  // returned with it.
  const UnitMesh unit = unit_mesh(m);
  std::uint32_t id = 0;
  if (auto it = unit_ids_.find(unit.mesh); it != unit_ids_.end()) {
    id = it->second;
  } else {
    // The vertices serve only to measure the bounds and are dropped at the end of this block.
    const MeshData data = generate_mesh(unit.mesh);
    RegisteredMesh rm;
    rm.mesh = unit.mesh;
    rm.centre = 0.5f * (data.min + data.max);
    rm.half = 0.5f * (data.max - data.min);
    for (const MeshVertex& v : data.vertices)
      rm.radius = std::max(rm.radius, glm::length(v.position - rm.centre));
    // The size before the push is the index the new entry gets.
    id = std::uint32_t(meshes_.size());
    meshes_.push_back(rm);
    unit_ids_.emplace(unit.mesh, id);
  }
  const MeshRef ref{id, unit.scale};
  mesh_refs_.emplace(m, ref);
  return ref;
}

std::uint32_t SceneCollector::material_id(const Material& m) {
  std::uint32_t id = 0;
  // Looked up by value: a material changed in place gets a new id, and its old entry stays until
  // reset().
  if (auto it = material_ids_.find(m); it != material_ids_.end()) {
    id = it->second;
  } else {
    id = std::uint32_t(materials_.size());
    materials_.push_back(m);
    material_last_used_.push_back(frame_);
    material_ids_.emplace(m, id);
  }
  material_last_used_[id] = frame_;
  return id;
}

void SceneCollector::walk(Node& node, const glm::mat4& parent_world, bool hidden, FrameScene& out) {
  const Kind kind = kind_of(node);
  if (kind == Kind::Plain || kind == Kind::World) {
    if (kind == Kind::World) {
      // Taken even under a hidden parent; a later one in the walk overwrites it.
      out.environment = static_cast<WorldEnvironment&>(node).environment;
      out.has_environment = true;
    }
    // Not placed in space: its children keep the parent's frame.
    for (const auto& c : node.children()) walk(*c, parent_world, hidden, out);
    return;
  }
  auto& spatial = static_cast<Node3D&>(node);
  const glm::mat4 world = parent_world * spatial.transform();

  if (kind == Kind::Camera) {
    // The last current camera wins; without any, the first camera met.
    auto& cam = static_cast<Camera3D&>(node);
    // With cameras A, B (current) and C in walk order, A is taken first, B replaces it and C is
    // passed over.
    if (cam.current || !out.camera.found) {
      out.camera.found = true;
      out.camera.world = world;
      out.camera.fov_deg = cam.fov_deg;
      out.camera.near_plane = cam.near_plane;
      out.camera.far_plane = cam.far_plane;
      out.camera.h_offset = cam.h_offset;
      out.camera.v_offset = cam.v_offset;
      out.camera.focus_distance = cam.focus_distance;
    }
  }
  // Hidden things are neither drawn nor lit, but a camera or environment below still counts.
  hidden = hidden || !spatial.visible();
  // The flag only ever turns true on the way down, so a visible child of a hidden node stays
  // hidden. The walk still goes on below.
  if (!hidden) collect_node(node, kind, world, out);
  for (const auto& c : node.children()) walk(*c, world, hidden, out);
}

void SceneCollector::collect_node(Node& node, Kind kind, const glm::mat4& world, FrameScene& out) {
  switch (kind) {
    case Kind::Mesh: {
      auto& mi = static_cast<MeshInstance3D&>(node);
      const MeshRef ref = mesh_ref(mi.mesh);
      const Material& mat = mi.material ? *mi.material : default_material_;
      DrawItem d;
      d.model = world;
      // Scaling the first three columns equals multiplying by a scale matrix on the right: the
      // mesh is stretched along its own axes and the translation is untouched. The centre and
      // radius below rely on this being done.
      d.model[0] *= ref.scale.x;
      d.model[1] *= ref.scale.y;
      d.model[2] *= ref.scale.z;
      // Taken after mesh_ref(), which may grow meshes_ and move its elements; material_id() does
      // not touch that vector.
      const RegisteredMesh& rm = meshes_[ref.id];
      d.centre = glm::vec3(d.model * glm::vec4(rm.centre, 1.0f));
      d.radius = world_radius(d.model, rm);
      d.mesh = ref.id;
      d.material = material_id(mat);
      d.cast_shadow = mi.cast_shadow && !mat.transparent;
      d.transparent = mat.transparent;
      d.fade = mi.fade();
      out.draws.push_back(d);
      break;
    }
    case Kind::Label: {
      auto& label = static_cast<Label3D&>(node);
      // Only a pointer is kept, so the node must outlive the use of this FrameScene.
      if (!label.text().empty()) out.labels.push_back({&label, world});
      break;
    }
    case Kind::Omni:
    case Kind::Spot: {
      auto& light = static_cast<Light3D&>(node);
      LightItem l;
      l.position = glm::vec3(world[3]);
      // Energy multiplies the linear colour, since scaling the curved sRGB value would not scale
      // the light in proportion.
      l.color = linear_from_srgb(light.color) * light.energy;
      if (kind == Kind::Omni) {
        l.range = static_cast<OmniLight3D&>(node).range;
      } else {
        auto& spot = static_cast<SpotLight3D&>(node);
        l.range = spot.range;
        l.spot = true;
        l.direction = forward(world);
        // The clamp keeps the cosine above 0, clear of the -1 that marks a point light: 60 degrees
        // gives 0.5, and 90 or more about 0.0017.
        l.cos_cone = std::cos(glm::radians(std::clamp(spot.angle_deg, 0.1f, 89.9f)));
      }
      if (l.range > 0.0f && light.energy > 0.0f) out.lights.push_back(l);
      break;
    }
    case Kind::Shelter:
      out.shelters.push_back({world, &static_cast<SkyShelter3D&>(node)});
      break;
    case Kind::Sun: {
      auto& sun = static_cast<DirectionalLight3D&>(node);
      // Hidden nodes never reach this switch, so the first visible sun wins and later ones are
      // ignored, however bright.
      if (!out.sun.found) {
        out.sun.found = true;
        out.sun.direction = forward(world);
        out.sun.color = linear_from_srgb(sun.color) * sun.energy;
        out.sun.shadow = sun.shadow;
        out.sun.shadow_max_distance = sun.shadow_max_distance;
      }
      break;
    }
    // Camera and Spatial nodes end here: walk() has already read the camera, and a plain spatial
    // node only passes its transform on.
    default:
      break;
  }
}

}  // namespace eng
