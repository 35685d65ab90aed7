#pragma once
// SceneTree: the root of the running scene. advance(frame_dt) runs the fixed 60 Hz steps that
// fall due (each: every node's physics_process in tree order, then the post-step hooks such as the
// physics world's trigger reports), then the frame update in tree order, then tweens, then the
// nodes queued for freeing, then a requested scene change.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/random.h"
#include "engine/scene/node.h"

namespace eng {

class SceneTree {
 public:
  static constexpr double PHYSICS_DT = 1.0 / 60.0;
  static constexpr int MAX_STEPS_PER_FRAME = 8;  // a long stall does not snowball

  SceneTree();
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  Node& root() { return *root_; }

  // The current scene: a child of the root. set_scene replaces it at once (not during
  // advance); change_scene discards it and builds a new one at the end of the frame.
  Node* scene() const { return scene_; }
  Node* set_scene(std::unique_ptr<Node> scene);
  void change_scene(std::function<std::unique_ptr<Node>()> build);

  void advance(double frame_dt);
  // Runs exactly one fixed step (tests), without a frame update.
  void step_physics();

  // Every node in the tree that carries `tag`, in scene order (depth-first, parent before
  // children, siblings in the order added). Valid until the tree or the tags change.
  const std::vector<Node*>& tagged(std::string_view tag);

  // Milliseconds since program start; with a manual clock, the time advanced so far instead.
  std::uint64_t ticks_msec() const;
  void use_manual_clock(bool manual) { manual_clock_ = manual; }

  Random& random() { return random_; }

  // Services that nodes of this tree find by type (the physics world, for one). Not owned.
  template <class T>
  void set_service(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Hooks run after every fixed step's node pass, in the order added.
  void add_post_physics_hook(std::function<void()> hook) {
    post_physics_.push_back(std::move(hook));
  }

  std::uint64_t frames() const { return frames_; }
  std::uint64_t physics_steps() const { return physics_steps_; }

 private:
  friend class Node;
  void queue_free(Node* node);
  void changed() { ++version_; }
  void flush_free_queue();

  std::unique_ptr<Node> root_;
  Node* scene_ = nullptr;
  std::function<std::unique_ptr<Node>()> pending_scene_;
  std::vector<Handle<Node>> free_queue_;
  std::vector<std::function<void()>> post_physics_;
  Random random_;
  std::unordered_map<std::type_index, void*> services_;
  double accumulator_ = 0.0;
  double manual_ms_ = 0.0;
  bool manual_clock_ = false;
  std::uint64_t frames_ = 0;
  std::uint64_t physics_steps_ = 0;
  std::uint64_t version_ = 0;
  struct TagCache {
    std::uint64_t version = ~0ull;
    std::vector<Node*> nodes;
  };
  std::map<std::string, TagCache, std::less<>> tag_cache_;
};

}  // namespace eng
