#pragma once
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "board/legacy/actor.hpp"
#include "board/legacy/deprecated001.hpp"
#include "engine/core/log.hpp"

template <class T>
concept LegacyActor = std::is_base_of_v<IActor, T> && std::default_initializable<T> &&
                      requires(T& actor, int64_t uid) { actor.SetUID(uid); };

// The actors of one kind, by creation order and by id. Removal is deferred: Destroy queues an actor
// and FlushDestroys takes the queued ones out, so callers may destroy while iterating.
template <LegacyActor T>
class ActorManager {
public:
    static constexpr size_t kInitialCapacity = 200;

    ActorManager() {
        ObjectByUID.reserve(kInitialCapacity);
        AllObject.reserve(kInitialCapacity);
        _willBeDestory.reserve(kInitialCapacity);
    }

    // Forgets every actor and keeps the owner whose id source later draws come from.
    void Init(Deprecated001* bmWorld) {
        ObjectByUID.clear();
        AllObject.clear();
        _willBeDestory.clear();
        _bmWorld = bmWorld;
    }

    // A new actor filed under a freshly drawn id, which it also carries as its UID (so that
    // FlushDestroys finds its entry again). None when there is no owner or the id source refuses.
    T* CreateObjectInstance(int64_t& poolIndex) {
        if (!_bmWorld) {
            engine::logError("ActorManager: CreateObjectInstance before Init");
            return nullptr;
        }
        auto uid = _bmWorld->TheUIDGenerator.GetUID();
        if (!uid) return nullptr;
        poolIndex = *uid;
        auto actor = std::make_unique<T>();
        actor->SetUID(*uid);
        T* raw = actor.get();
        AllObject.push_back(std::move(actor));
        ObjectByUID[*uid] = raw;
        return raw;
    }

    void Destroy(T* objectInst) {
        if (objectInst) _willBeDestory.push_back(objectInst);
    }

    // For each queued actor, in queue order: the owner's OnActorDestroy, the actor's OnDestroy, then it
    // leaves the list and the map. An actor queued twice is removed once.
    void FlushDestroys() {
        std::vector<T*> waiting;
        waiting.swap(_willBeDestory);
        for (T* actor : waiting) {
            auto it = std::find_if(AllObject.begin(), AllObject.end(),
                                   [actor](const std::unique_ptr<T>& a) { return a.get() == actor; });
            if (it == AllObject.end()) continue;
            if (_bmWorld) _bmWorld->OnActorDestroy(*actor);
            actor->OnDestroy();
            if (auto e = ObjectByUID.find(actor->UID()); e != ObjectByUID.end() && e->second == actor)
                ObjectByUID.erase(e);
            AllObject.erase(it);
        }
    }

    // Calls the action with every actor in creation order.
    void IterateAction(const std::function<void(T&)>& action) {
        if (!action) return;
        for (size_t i = 0; i < AllObject.size(); ++i)
            action(*AllObject[i]);
    }

    // Ticks every actor that is not being destroyed.
    void Update(float delta) {
        for (size_t i = 0; i < AllObject.size(); ++i)
            if (!AllObject[i]->IsDestroying()) AllObject[i]->Update(delta);
    }

    std::unordered_map<int64_t, T*> ObjectByUID;
    std::vector<std::unique_ptr<T>> AllObject;

private:
    std::vector<T*> _willBeDestory;
    Deprecated001* _bmWorld = nullptr;
};
