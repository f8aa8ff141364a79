/*
 * Hands out objects from a list of weak handles, reusing the first idle one and calling the
 * factory only when none is left. Entries whose object was destroyed elsewhere stay listed until
 * take() next has to grow the pool.
 */
#include "engine/core/pool.hpp"

#include <algorithm>

#include "engine/core/log.hpp"

namespace engine {

ObjectPool::ObjectPool(Factory factory, GameObject* root, int prewarm)
    : factory_(std::move(factory)), root_(root) {
    for (int i = 0; i < prewarm; ++i) {
        GameObject* o = factory_ ? factory_(root) : nullptr;
        // A factory that yields nothing ends the prewarming early; take() calls it again on
        // demand.
        if (!o) break;
        o->setActive(false);
        members_.push_back({Ref<GameObject>(o), true});
    }
}

GameObject* ObjectPool::take(Vec3 position, float rotation, GameObject* parent) {
    GameObject* obj = nullptr;
    for (auto& m : members_) {
        if (!m.idle) continue;
        GameObject* o = m.obj.get();
        // An object queued for destruction still reads as live through its handle until the frame
        // ends, hence the second test.
        if (!o || o->destroying()) continue;
        m.idle = false;
        obj = o;
        break;
    }
    if (!obj) {
        std::erase_if(members_, [](const Member& m) { return !m.obj || m.obj->destroying(); });
        obj = factory_ ? factory_(parent ? parent : root_.get()) : nullptr;
        if (!obj) {
            logError("object pool: the template made no object");
            return nullptr;
        }
        members_.push_back({Ref<GameObject>(obj), false});
    }
    // Reparenting keeps local values, so the world pose is set after it; activation comes last, so
    // onEnable sees the final place.
    if (obj->parent() != parent) obj->setParent(parent, false);
    obj->transform().setPosition(position);
    obj->transform().setRotation(rotation);
    obj->setActive(true);
    return obj;
}

bool ObjectPool::giveBack(GameObject* obj) {
    if (!obj) return false;
    for (auto& m : members_) {
        if (m.obj.get() != obj) continue;
        if (m.idle) return false;
        // Marked before deactivating, so a repeated giveBack from an onDisable hook answers false.
        m.idle = true;
        obj->setActive(false);
        if (root_ && obj->parent() != root_.get()) obj->setParent(root_.get(), false);
        return true;
    }
    return false;
}

bool ObjectPool::owns(const GameObject* obj) const {
    return std::any_of(members_.begin(), members_.end(), [&](const Member& m) { return m.obj.get() == obj; });
}

size_t ObjectPool::idleCount() const {
    // Objects awaiting destruction still count here, though take() skips them.
    return std::count_if(members_.begin(), members_.end(), [](const Member& m) { return m.idle && m.obj; });
}

size_t ObjectPool::inUseCount() const {
    return std::count_if(members_.begin(), members_.end(), [](const Member& m) { return !m.idle && m.obj; });
}

std::vector<GameObject*> ObjectPool::inUse() const {
    std::vector<GameObject*> out;
    for (const auto& m : members_)
        if (!m.idle && m.obj) out.push_back(m.obj.get());
    return out;
}

void ObjectPool::giveBackAll() {
    for (auto& m : members_)
        if (!m.idle && m.obj) giveBack(m.obj.get());
}

}  // namespace engine
