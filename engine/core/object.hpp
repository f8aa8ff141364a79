#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class GameObject;
class Component;
class Scene;

// Base of everything that can be destroyed and referred to weakly.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t instanceId() const { return id_; }

private:
    template <class T>
    friend class Ref;
    uint64_t id_;
    // Points back at this object until it dies; weak handles share it.
    std::shared_ptr<Object*> life_;
};

// A weak handle: reads as none once the target is destroyed (at the end of the frame it was destroyed in).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {
        if (p) life_ = static_cast<const Object*>(p)->life_;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : life_(o.life_) {}

    T* get() const { return life_ && *life_ ? static_cast<T*>(*life_) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { life_.reset(); }

    // Downcast; none when the target is not a U.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    template <class U>
    friend class Ref;
    std::shared_ptr<Object*> life_;
};

// Position, rotation (degrees about z) and scale relative to the parent.
class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) { localRotation_ = degrees; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 position() const;
    void setPosition(Vec3 p);
    float rotation() const;
    void setRotation(float degrees);
    Vec2 lossyScale() const;

    Affine2 localToWorld() const;
    Affine2 worldToLocal() const { return localToWorld().inverse(); }
    Vec2 transformPoint(Vec2 local) const { return localToWorld().apply(local); }
    Vec2 inverseTransformPoint(Vec2 world) const { return worldToLocal().apply(world); }

    GameObject* gameObject() const { return owner_; }
    Transform* parent() const;

private:
    Affine2 localMatrix() const {
        return Affine2::trs(localPosition_.xy(), localRotation_, {localScale_.x, localScale_.y});
    }
    GameObject* owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec3 localScale_{1, 1, 1};
};

// Lifecycle hooks, called by the engine on the main thread:
// awake      once, when the object is first active in the hierarchy (or at addComponent if it already is);
// onEnable   each time the component becomes enabled and active in the hierarchy;
// start      once, before the first update (at the start of the next update phase);
// fixedUpdate/update/lateUpdate  each frame while enabled and active, in the order the components were
// created; onDisable  each time it stops being enabled and active (also before destruction); onDestroy  when
// destroyed, if awake ran; an object's components before its children's.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Lists the data fields that content files may set (see engine/core/fields.hpp).
    virtual void visitFields(class FieldVisitor&) {}

private:
    friend class GameObject;
    friend class Objects;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
    bool destroyed_ = false;
    uint8_t hookMask_ = 0;    // which of fixed/update/late the type overrides
    size_t slot_ = SIZE_MAX;  // index in the engine's live list
};

class GameObject final : public Object {
public:
    // Makes an object in the active scene, or under `parent` when given. Active by default.
    static GameObject* create(std::string name, GameObject* parent = nullptr);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    int layer() const { return layer_; }
    void setLayer(int l) { layer_ = l; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    // Moves this object under `parent` (nullptr: a root of its scene).
    void setParent(GameObject* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return children_[i].get(); }
    // Index among the parent's children (or the scene's roots).
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    void setAsLastSibling();
    // Finds a descendant by a path of names ("Panel/Button"); nullptr when absent.
    GameObject* find(std::string_view path) const;
    Scene* scene() const { return scene_; }
    // True from the destroy call until the object is freed at the end of the frame.
    bool destroying() const { return destroying_; }

    template <class T, class... A>
    T* addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) mask |= 1;
        if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) mask |= 2;
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) mask |= 4;
        attach(std::move(c), mask);
        return raw;
    }
    // Adds an already made component (for components created by name from data).
    Component* addComponent(std::unique_ptr<Component> c, uint8_t hookMask = 7) {
        Component* raw = c.get();
        attach(std::move(c), hookMask);
        return raw;
    }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto p = getComponent<T>()) return p;
        for (auto& ch : children_)
            if (auto p = ch->getComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
        for (auto& ch : children_)
            ch->getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto p = o->getComponent<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Objects;
    friend class Scene;
    friend class SceneManager;
    friend class Component;
    friend void destroyImmediate(GameObject*);
    friend void dontDestroyOnLoad(GameObject*);
    explicit GameObject(std::string name);
    void attach(std::unique_ptr<Component> c, uint8_t mask);
    void refreshActive(bool parentActive);
    void runDestroyHooks();
    void detachFromOwner(std::unique_ptr<GameObject>* out);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    bool freed_ = false;
    Transform transform_{this};
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform* Transform::parent() const {
    return owner_->parent() ? &owner_->parent()->transform() : nullptr;
}

// Inline with the parent's level unrolled: balls read and set their world position several times a
// tick under one fixed parent. The same products in the same order as the walk to the root.
inline Affine2 Transform::localToWorld() const {
    const Transform* p = parent();
    if (!p) return localMatrix();
    const Transform* g = p->parent();
    return (g ? g->localToWorld() * p->localMatrix() : p->localMatrix()) * localMatrix();
}

// Queues destruction at the end of the frame; a second call is ignored.
void destroy(GameObject* obj);
void destroy(Component* c);
// Destroys at once (scene unload, tests). Not from inside the object's own hooks.
void destroyImmediate(GameObject* obj);
// Keeps an object (a root) across scene loads by moving it to the persistent scene.
void dontDestroyOnLoad(GameObject* obj);

}  // namespace engine
