#pragma once
#include <functional>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

// A pool of objects made from one template. Taken objects are active; given-back ones are
// deactivated and parked under the pool's root. Grows on demand.
class ObjectPool {
public:
    using Factory = std::function<GameObject*(GameObject* parent)>;
    // `root` parks the idle objects (may be none); `prewarm` objects are made at once.
    explicit ObjectPool(Factory factory, GameObject* root = nullptr, int prewarm = 0);

    // An idle object (or a new one), moved under `parent`, placed at the world position and rotation, active.
    GameObject* take(Vec3 position = {}, float rotation = 0, GameObject* parent = nullptr);
    // Parks the object. Giving back an object twice, or one not from this pool, does nothing and answers
    // false.
    bool giveBack(GameObject* obj);
    bool owns(const GameObject* obj) const;
    size_t idleCount() const;
    size_t inUseCount() const;
    // The objects taken and not given back, in the order they were made.
    std::vector<GameObject*> inUse() const;
    // Gives back everything taken.
    void giveBackAll();

private:
    struct Member {
        Ref<GameObject> obj;
        bool idle;
    };
    Factory factory_;
    Ref<GameObject> root_;
    std::vector<Member> members_;
};

}  // namespace engine
