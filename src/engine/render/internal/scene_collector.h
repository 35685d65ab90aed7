#pragma once
// One walk of the scene tree per frame: what is to be drawn, lit and seen from where, in world
// terms. Meshes are registered by their unit description and materials by value, so equal ones
// made separately get one id. No GL here: this part runs headless.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/render/internal/unit_mesh.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/nodes.h"

namespace eng {

class Node;

struct DrawItem {
  glm::mat4 model{1.0f};   // the node's global transform with the unit mesh's scale folded in
  glm::vec3 centre{0.0f};  // bounding sphere in world terms
  float radius = 0.0f;
  std::uint32_t mesh = 0;      // id in SceneCollector::meshes()
  std::uint32_t material = 0;  // id in SceneCollector::materials()
  bool cast_shadow = true;
  bool transparent = false;
  float fade = 1.0f;  // 1 drawn whole; below, a dither of its pixels left out
};

struct LightItem {
  glm::vec3 position{0.0f};
  float range = 0.0f;
  glm::vec3 color{0.0f};                   // linear colour times energy
  glm::vec3 direction{0.0f, 0.0f, -1.0f};  // spot lights: where the cone points
  float cos_cone = -1.0f;  // spot lights: cosine of the cone's half angle; -1 for a point light
  bool spot = false;
};

struct LabelItem {
  Label3D* label = nullptr;
  glm::mat4 world{1.0f};
};

struct CameraItem {
  bool found = false;
  glm::mat4 world{1.0f};
  float fov_deg = 75.0f;
  float near_plane = 0.05f;
  float far_plane = 4000.0f;
  float h_offset = 0.0f;
  float v_offset = 0.0f;
  float focus_distance = 0.0f;
};

struct SunItem {
  bool found = false;
  glm::vec3 direction{0.0f, -1.0f, 0.0f};  // where the light travels, unit length
  glm::vec3 color{0.0f};                   // linear colour times energy
  bool shadow = false;
  float shadow_max_distance = 90.0f;
};

struct ShelterItem {
  glm::mat4 world{1.0f};
  const SkyShelter3D* shelter = nullptr;  // its box and openings, in the frame of `world`
};

struct FrameScene {
  std::vector<DrawItem> draws;
  std::vector<LightItem> lights;  // point and spot lights with a range and some energy
  std::vector<LabelItem> labels;
  std::vector<ShelterItem> shelters;
  CameraItem camera;
  SunItem sun;              // the first visible directional light
  Environment environment;  // of the last WorldEnvironment; defaults without one
  bool has_environment = false;

  void clear();
};

struct RegisteredMesh {
  PrimitiveMesh mesh;      // the unit description that is generated and drawn
  glm::vec3 centre{0.0f};  // of its bounds
  glm::vec3 half{0.0f};    // half the extents of its bounding box
  float radius = 0.0f;     // of the sphere around the vertices, from the centre
};

class SceneCollector {
 public:
  // Fills `out` (reusing its storage) from the visible part of the tree under `root`.
  void collect(Node& root, FrameScene& out);

  const std::vector<RegisteredMesh>& meshes() const { return meshes_; }
  const std::vector<Material>& materials() const { return materials_; }

  // Forgets every mesh and material id (after a scene change, so that dropped materials free
  // their textures); the next collect registers what is there again.
  void reset();
  // Ids handed out that no draw of the last `frames` collects used.
  std::size_t unused_materials(std::uint64_t frames) const;

 private:
  enum class Kind : std::uint8_t {
    Plain,
    Spatial,
    Mesh,
    Label,
    Omni,
    Spot,
    Sun,
    Camera,
    World,
    Shelter
  };
  struct MeshRef {
    std::uint32_t id;
    glm::vec3 scale;
  };

  void walk(Node& node, const glm::mat4& parent_world, bool hidden, FrameScene& out);
  void collect_node(Node& node, Kind kind, const glm::mat4& world, FrameScene& out);
  Kind kind_of(Node& node);
  MeshRef mesh_ref(const PrimitiveMesh& m);
  std::uint32_t material_id(const Material& m);

  std::unordered_map<std::type_index, Kind> kinds_;
  std::unordered_map<PrimitiveMesh, MeshRef, PrimitiveMeshHash> mesh_refs_;
  std::unordered_map<PrimitiveMesh, std::uint32_t, PrimitiveMeshHash> unit_ids_;
  std::vector<RegisteredMesh> meshes_;
  std::unordered_map<Material, std::uint32_t, MaterialHash> material_ids_;
  std::vector<Material> materials_;
  std::vector<std::uint64_t> material_last_used_;
  std::uint64_t frame_ = 0;
  const Material default_material_{};
};

}  // namespace eng
