// The trigger volumes' overlap pass and its enter and leave reports.
#include <algorithm>

#include "engine/physics/internal/bullet_world.h"

namespace eng {
namespace {

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < -CONTACT_TOLERANCE) overlapping = true;
    return 0;
  }
  bool overlapping = false;
};

bool contains(const std::vector<CollisionObject3D*>& v, const CollisionObject3D* o) {
  return std::find(v.begin(), v.end(), o) != v.end();
}

}  // namespace

void PhysicsWorld::run_triggers() {
  Impl& im = *impl_;
  if (im.reporting) return;  // asked for from inside a report: the next step's pass will do
  sync();

  // The bodies that some volume watches, usually a handful: each volume tests only these.
  std::uint32_t watched_layers = 0;
  for (const PhysicsEntry* a : im.areas)
    if (static_cast<const Area3D*>(a->node)->monitoring) watched_layers |= a->node->collision_mask;
  im.watched.clear();
  if (watched_layers != 0)
    for (auto& e : im.entries)
      if (e->kind != CollisionObject3D::Kind::Area && e->in_world &&
          (e->node->collision_layer & watched_layers) != 0)
        im.watched.push_back(e.get());

  // First every volume's new set, then the reports.
  im.events.clear();
  for (PhysicsEntry* a : im.areas) {
    auto* area = static_cast<Area3D*>(a->node);
    im.now_inside.clear();
    if (area->monitoring && a->in_world && area->collision_mask != 0) {
      const btBroadphaseProxy* pa = a->object.getBroadphaseHandle();
      for (PhysicsEntry* b : im.watched) {
        if ((b->node->collision_layer & area->collision_mask) == 0) continue;
        const btBroadphaseProxy* pb = b->object.getBroadphaseHandle();
        if (!TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax))
          continue;
        OverlapCallback cb;
        im.world.contactPairTest(&a->object, &b->object, cb);
        if (cb.overlapping) im.now_inside.push_back(b->node);
      }
    }
    im.kept.clear();
    for (CollisionObject3D* old : area->inside_) {
      if (contains(im.now_inside, old))
        im.kept.push_back(old);
      else
        im.events.push_back({area->handle(), old->handle(), false});
    }
    for (CollisionObject3D* now : im.now_inside) {
      if (contains(area->inside_, now)) continue;
      im.kept.push_back(now);
      im.events.push_back({area->handle(), now->handle(), true});
    }
    area->inside_.assign(im.kept.begin(), im.kept.end());
  }

  // A handler may move a body, change its layer or free a node: the sets are already settled, and
  // a report whose volume or body died on the way is dropped.
  im.reporting = true;
  for (std::size_t i = 0; i < im.events.size(); ++i) {
    Node* a = im.events[i].area.get();
    Node* b = im.events[i].body.get();
    if (!a || !b) continue;
    auto* area = static_cast<Area3D*>(a);
    if (im.events[i].entered)
      area->body_entered.emit(b);
    else
      area->body_exited.emit(b);
  }
  im.reporting = false;
  im.events.clear();
  im.dirty = true;  // handlers may have moved things
}

}  // namespace eng
