#include "engine/scene/scene_tree.h"

#include "engine/core/clock.h"

namespace eng {

SceneTree::SceneTree() : root_(std::make_unique<Node>("root")) { root_->propagate_enter(this); }

SceneTree::~SceneTree() {
  // Every node leaves the tree before it is destroyed, so exit hooks see a whole tree.
  root_->propagate_exit();
}

Node* SceneTree::set_scene(std::unique_ptr<Node> scene) {
  if (scene_) root_->remove_child(scene_);
  scene_ = scene ? root_->add_child(std::move(scene)) : nullptr;
  return scene_;
}

void SceneTree::change_scene(std::function<std::unique_ptr<Node>()> build) {
  pending_scene_ = std::move(build);
}

void SceneTree::step_physics() {
  root_->run_physics(PHYSICS_DT);
  for (std::size_t i = 0; i < post_physics_.size(); ++i) post_physics_[i]();
  ++physics_steps_;
}

void SceneTree::advance(double frame_dt) {
  if (frame_dt < 0.0) frame_dt = 0.0;
  if (manual_clock_) manual_ms_ += frame_dt * 1000.0;
  accumulator_ += frame_dt;
  int steps = 0;
  while (accumulator_ + 1e-9 >= PHYSICS_DT) {
    accumulator_ -= PHYSICS_DT;
    if (steps++ < MAX_STEPS_PER_FRAME) step_physics();
  }
  if (accumulator_ < 0.0) accumulator_ = 0.0;
  root_->run_process(frame_dt);
  root_->run_tweens(frame_dt);
  flush_free_queue();
  if (pending_scene_) {
    auto build = std::move(pending_scene_);
    pending_scene_ = nullptr;
    set_scene(nullptr);  // the old scene is gone before the new one is built
    set_scene(build());
  }
  ++frames_;
}

void SceneTree::queue_free(Node* node) { free_queue_.push_back(node->handle()); }

void SceneTree::flush_free_queue() {
  // Handles: a node freed with an ancestor earlier in the queue is simply gone.
  for (std::size_t i = 0; i < free_queue_.size(); ++i) {
    Node* node = free_queue_[i].get();
    if (!node) continue;
    if (node == scene_) {
      set_scene(nullptr);
    } else if (Node* parent = node->parent()) {
      parent->remove_child(node);  // the returned owner destroys it here
    }
  }
  free_queue_.clear();
}

const std::vector<Node*>& SceneTree::tagged(std::string_view tag) {
  auto it = tag_cache_.find(tag);
  if (it == tag_cache_.end()) it = tag_cache_.emplace(std::string(tag), TagCache{}).first;
  TagCache& cache = it->second;
  if (cache.version != version_) {
    cache.nodes.clear();
    // Depth-first, parent before children, siblings in the order added.
    std::vector<Node*> stack{root_.get()};
    while (!stack.empty()) {
      Node* n = stack.back();
      stack.pop_back();
      if (n->has_tag(tag)) cache.nodes.push_back(n);
      for (std::size_t i = n->children_.size(); i-- > 0;) stack.push_back(n->children_[i].get());
    }
    cache.version = version_;
  }
  return cache.nodes;
}

std::uint64_t SceneTree::ticks_msec() const {
  return manual_clock_ ? std::uint64_t(manual_ms_) : eng::ticks_msec();
}

}  // namespace eng
