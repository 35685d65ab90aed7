/*
 * Keeps the ownership tree consistent and passes events down through it. Adding a child links it
 * first and then, if this node is in a tree, runs the enter hooks from parent to child; removal
 * runs the exit hooks from child to parent before the link is cut. The update passes visit a node
 * before its children. While in a tree, a node reports changes to its children or tags through
 * changed().
 */
#include "engine/scene/node.h"

#include <algorithm>

#include "engine/scene/scene_tree.h"

namespace eng {

Node::Node(std::string name) : name_(std::move(name)), token_(std::make_shared<char>(0)) {}

// Members are destroyed in reverse order of declaration, so the token expires, and handles read
// null, before the tweens and children go.
Node::~Node() = default;

Node* Node::add_child(std::unique_ptr<Node> child) {
  if (!child) return nullptr;
  Node* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  if (tree_) {
    tree_->changed();
    raw->propagate_enter(tree_);
  }
  return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  if (tree_) {
    // The hooks run while the child is still linked, so exit_tree() can still reach its parent and
    // tree.
    child->propagate_exit();
    tree_->changed();
  }
  std::unique_ptr<Node> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

Node* Node::find_child(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

Node* Node::find(std::string_view path) const {
  const Node* at = this;
  while (!path.empty() && at) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // An empty part keeps the current node: "a//b" finds the same as "a/b", and an empty path
    // gives this node itself.
    at = part.empty() ? at : at->find_child(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(at);
}

void Node::add_tag(std::string_view tag) {
  if (has_tag(tag)) return;
  tags_.emplace_back(tag);
  if (tree_) tree_->changed();
}

void Node::remove_tag(std::string_view tag) {
  const auto n = std::erase_if(tags_, [tag](const std::string& t) { return t == tag; });
  if (n && tree_) tree_->changed();
}

bool Node::has_tag(std::string_view tag) const {
  return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

void Node::queue_free() {
  if (queued_free_) return;
  queued_free_ = true;
  if (tree_) tree_->queue_free(this);
}

Tween& Node::create_tween() {
  tweens_.push_back(std::make_unique<Tween>());
  return *tweens_.back();
}

void Node::kill_tweens() {
  // The list itself stays as it is, so a call from a tween callback does not shift the entries
  // run_tweens() is indexing.
  for (auto& t : tweens_) t->kill();
}

bool Node::has_running_tweens() const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [](const std::unique_ptr<Tween>& t) { return !t->finished(); });
}

void Node::propagate_enter(SceneTree* tree) {
  tree_ = tree;
  enter_tree();
  // By index: an enter hook may add further children. Those entered already, through add_child
  // during the hook, are not entered twice.
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i]->tree_ != tree) children_[i]->propagate_enter(tree);
  // A queue_free() made outside a tree only set the flag; the request reaches the tree here.
  if (queued_free_) tree->queue_free(this);
}

void Node::propagate_exit() {
  for (std::size_t i = children_.size(); i-- > 0;) children_[i]->propagate_exit();
  exit_tree();
  tree_ = nullptr;
}

void Node::run_process(double dt) {
  process(dt);
  // By index, since an update may append children and reallocate the vector; those added are
  // updated in this same pass.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->run_process(dt);
}

void Node::run_physics(double dt) {
  physics_process(dt);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->run_physics(dt);
}

void Node::run_tweens(double dt) {
  if (!tweens_.empty()) {
    // By index: a callback may create a further tween on this node.
    for (std::size_t i = 0; i < tweens_.size(); ++i) tweens_[i]->advance(dt);
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->finished(); });
  }
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->run_tweens(dt);
}

}  // namespace eng
