#pragma once
// OccluderFade: keeps the hero in sight. Every frame it looks along the lines from the camera to a
// few points on the player (feet, chest, head, and the ground beside him) and fades out every mesh
// of the watched scene whose box stands across one of them: the well's roof, an awning, a statue,
// a hedge the camera has slid into. A faded mesh eases back once the line is clear. Only what
// stands between the camera and the player fades: nothing beyond him, nothing of his own.
//
// The meshes are found by a walk of the watched branch, repeated now and then for what is added
// later. Each keeps its place from its last look (a bounding sphere, and the inverse of its
// transform for the exact test); a few are placed anew every frame in turn, so that moving parts
// (doors, the statue's turn, the push block) never keep a stale place for more than a quarter of
// a second, and every frame costs the same few lookups whatever the scene.
//
// What belongs to a faded mesh fades with it: the signs carved on it and the glowing parts set on
// it (a stele's words, a torch's flame and so its halo), so nothing floats where it stood. They
// are the text signs and glowing meshes of its own group that stand on or within ATTACH_REACH of
// its box.
//
// The hero himself fades when the camera comes closer to his body than HERO_NEAR (a tight corner,
// a wall at his back), so the picture is never filled with the inside of his head.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/render/nodes.h"
#include "engine/scene/node.h"
#include "engine/scene/node3d.h"

namespace game {

class OccluderFade : public eng::Node {
 public:
  static constexpr float FADED = 0.15f;        // what is left of a mesh that stands in the way
  static constexpr float EASE_SECONDS = 0.2f;  // from whole to faded, and back
  static constexpr double RESCAN_SECONDS = 2.0;
  static constexpr std::size_t REFRESH_PER_FRAME = 32;  // cached places renewed each frame
  // Heights above the soles of the points looked at, and how far beside the feet the ground
  // points lie, across the view.
  static constexpr float FEET = 0.15f, CHEST = 0.95f, HEAD = 1.6f, SIDE = 0.5f;
  // From the camera to the surface of the hero's body (his axis from FEET to HEAD, his radius
  // round it): whole at HERO_NEAR and beyond, faded at HERO_GONE and nearer.
  static constexpr float HERO_RADIUS = 0.34f, HERO_NEAR = 0.6f, HERO_GONE = 0.3f;
  static constexpr float ATTACH_REACH = 0.3f;

  explicit OccluderFade(std::string name = "OccluderFade");

  // Fades the meshes under `scene` that hide `player` from `camera`; none of the three: rests.
  void watch(eng::Node* scene, eng::Node3D* player, eng::Node3D* camera);

  // Looks again at once (the frame update does this every frame).
  void update(float dt);

  // The meshes the last update found in the way.
  const std::vector<eng::MeshInstance3D*>& in_the_way() const { return in_the_way_; }
  std::size_t tracked() const { return meshes_.size(); }
  // How much of the hero is drawn now.
  float hero_fade() const { return hero_fade_; }

 protected:
  void process(double dt) override { update(float(dt)); }

 private:
  struct Tracked {
    eng::Handle<eng::MeshInstance3D> mesh;
    glm::vec3 centre{0.0f};  // of its box, in its own frame
    glm::vec3 half{0.0f};
    glm::vec3 world_centre{0.0f};  // its bounding sphere at the last look
    float world_radius = 0.0f;
    glm::mat4 to_local{1.0f};        // world to its own frame, at the last look
    bool shown = true;               // visible in the tree at the last look
    bool fading = false;             // below 1, or on its way there
    std::vector<std::size_t> glows;  // the glowing meshes set on it, by index in meshes_
    std::vector<std::size_t> signs;  // the signs carved on it, by index in signs_
  };
  struct Sign {
    eng::Handle<eng::Label3D> label;
    float fill = 1.0f, outline = 1.0f;  // its own alphas
    float fade = 1.0f;                  // as now drawn
  };

  void rescan();
  void scan(eng::Node& node);
  void fade_hero(const glm::vec3& eye, const glm::vec3& soles, float step);
  // Which signs and glowing meshes belong to each mesh.
  void attach();
  // Takes the fades of the meshes to what belongs to them.
  void fade_attached();
  // Where the mesh is now. Meshes of one parent come one after the other in the walk's order, so
  // the parent's frame is worked out once for the lot of them.
  void place(Tracked& t, eng::MeshInstance3D& mesh);

  eng::Handle<eng::Node> scene_;
  eng::Handle<eng::Node3D> player_;
  eng::Handle<eng::Node3D> camera_;
  std::vector<Tracked> meshes_;
  std::vector<Sign> signs_;
  std::vector<float> sign_goal_;  // kept, so a frame allocates nothing
  std::unordered_set<const eng::Node*> known_;
  std::vector<eng::MeshInstance3D*> in_the_way_;
  std::vector<eng::Handle<eng::MeshInstance3D>> hero_;  // the meshes of his figure
  float hero_fade_ = 1.0f;
  std::size_t refresh_next_ = 0;
  const eng::Node* frame_of_ = nullptr;  // the parent whose frame below is cached, this frame
  glm::mat4 frame_{1.0f};
  bool frame_shown_ = true;
  double since_scan_ = 0.0;
  bool scanned_ = false;
};

}  // namespace game
