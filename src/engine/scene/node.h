#pragma once
// Node: the unit of the scene tree. A node has a name, tags, owned children, a frame update and a
// fixed-step update, enter and exit hooks, and tweens that die with it. queue_free() removes the
// node at the end of the frame; until then it stays whole.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/tween.h"

namespace eng {

class SceneTree;
class Node;

// A reference that can outlive its node: get() is null once the node is gone.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* node, std::weak_ptr<void> token) : node_(node), token_(std::move(token)) {}
  T* get() const { return token_.expired() ? nullptr : node_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  bool operator==(const Handle& o) const { return get() == o.get(); }
  void reset() {
    node_ = nullptr;
    token_.reset();
  }

 private:
  T* node_ = nullptr;
  std::weak_ptr<void> token_;
};

class Node {
 public:
  explicit Node(std::string name = {});
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  Node* parent() const { return parent_; }
  SceneTree* tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }

  // Appends `child` as the last child; it enters the tree now when this node is in one.
  Node* add_child(std::unique_ptr<Node> child);
  template <class T, class... Args>
  T* add(Args&&... args) {
    return static_cast<T*>(add_child(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // Detaches a child at once (it leaves the tree first). Not for use while the tree runs its
  // updates: there, queue_free().
  std::unique_ptr<Node> remove_child(Node* child);

  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  std::size_t child_count() const { return children_.size(); }
  Node* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // The direct child of that name, or null.
  Node* find_child(std::string_view name) const;
  // A descendant by a path of names separated by '/', or null.
  Node* find(std::string_view path) const;
  template <class T>
  T* find_as(std::string_view path) const {
    return dynamic_cast<T*>(find(path));
  }

  void add_tag(std::string_view tag);
  void remove_tag(std::string_view tag);
  bool has_tag(std::string_view tag) const;
  const std::vector<std::string>& tags() const { return tags_; }

  void queue_free();
  bool is_queued_for_deletion() const { return queued_free_; }

  // A new tween owned by this node; it starts with the next tween pass and dies with the node.
  Tween& create_tween();
  void kill_tweens();
  bool has_running_tweens() const;

  Handle<Node> handle() { return Handle<Node>(this, token_); }
  template <class T>
  Handle<T> handle_as() {
    return Handle<T>(static_cast<T*>(this), token_);
  }

 protected:
  // The frame update, every frame, in tree order.
  virtual void process(double /*dt*/) {}
  // The fixed 60 Hz step, in tree order.
  virtual void physics_process(double /*dt*/) {}
  // After the node (and before its children) joins a tree.
  virtual void enter_tree() {}
  // Before the node leaves its tree; its children have left already.
  virtual void exit_tree() {}

 private:
  friend class SceneTree;
  void propagate_enter(SceneTree* tree);
  void propagate_exit();
  void run_process(double dt);
  void run_physics(double dt);
  void run_tweens(double dt);

  std::string name_;
  Node* parent_ = nullptr;
  SceneTree* tree_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::string> tags_;
  std::vector<std::unique_ptr<Tween>> tweens_;
  std::shared_ptr<char> token_;
  bool queued_free_ = false;
};

}  // namespace eng
