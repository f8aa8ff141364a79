/*
 * Implements object lifetime, the transform hierarchy, component hooks and scene membership. A
 * placed object is owned by one unique_ptr, in its parent's children_ or its scene's roots_, so
 * reparenting moves that pointer between lists while raw pointers to the object stay valid. Active
 * state flows down the tree through refreshActive, which fires awake, onEnable and onDisable and
 * queues unstarted components for start. Destruction runs the hooks of the whole subtree before
 * memory is released. Because hooks can change the tree or free their own object, attach and
 * refreshActive set their flags before calling one and recheck a Ref afterwards.
 */
#include "engine/core/object.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

namespace {
uint64_t gNextId = 0;
}

Object::Object() : id_(++gNextId), life_(std::make_shared<Object*>(this)) {}
// Refs share this slot, so clearing it makes them read as none although they keep the slot itself
// allocated.
Object::~Object() {
    *life_ = nullptr;
}

// ---- Transform ----

namespace {
// The z of position(), without the matrices the x and y need.
float worldZ(const Transform& tr) {
    // Depths simply add up, untouched by parent scale or rotation: z 2 under a parent at z 3 reads
    // 5.
    float z = tr.localPosition().z;
    for (auto t = tr.parent(); t; t = t->parent())
        z += t->localPosition().z;
    return z;
}
}  // namespace

Vec3 Transform::position() const {
    return {localToWorld().apply({0, 0}), worldZ(*this)};
}

void Transform::setPosition(Vec3 p) {
    if (auto par = parent()) {
        Vec2 l = par->worldToLocal().apply(p.xy());
        localPosition_ = {l, p.z - worldZ(*par)};
    } else {
        localPosition_ = p;
    }
}

float Transform::rotation() const {
    float r = localRotation_;
    for (auto t = parent(); t; t = t->parent())
        r += t->localRotation_;
    return r;
}

void Transform::setRotation(float degrees) {
    // Inverse of rotation(): a world angle of 90 under a parent at 30 is stored as 60.
    localRotation_ = degrees - (parent() ? parent()->rotation() : 0.0f);
}

// Multiplies the scales axis by axis and ignores rotation, so under a rotated, unevenly scaled
// parent it is only an approximation.
Vec2 Transform::lossyScale() const {
    Vec2 s{localScale_.x, localScale_.y};
    for (auto t = parent(); t; t = t->parent()) {
        s.x *= t->localScale_.x;
        s.y *= t->localScale_.y;
    }
    return s;
}

// ---- Component ----

Component::~Component() {
    // Pairs with registerComponent in attach, which handed the engine a raw pointer to this
    // component.
    Engine::get().objects().forget(this);
}

Transform& Component::transform() const {
    return owner_->transform();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    enabled_ = on;
    // While the object is inactive only the flag changes; refreshActive calls onEnable when the
    // object is activated.
    if (!owner_->activeInHierarchy()) return;
    if (on) {
        if (!enabledCalled_) {
            enabledCalled_ = true;
            onEnable();
        }
        if (!started_) Engine::get().objects().queueStart(this);
    } else if (enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components; hooks already ran (or never will, at engine reset).
    children_.clear();
    components_.clear();
}

GameObject* GameObject::create(std::string name, GameObject* parent) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<GameObject> obj(new GameObject(std::move(name)));
    GameObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        // Copied without running hooks, since a new object has no components yet.
        raw->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(obj));
    } else {
        auto& sm = Engine::get().scenes();
        Scene* s = sm.activeScene();
        if (!s) s = sm.createScene("Untitled");
        raw->scene_ = s;
        raw->activeInHierarchy_ = true;
        s->roots_.push_back(std::move(obj));
    }
    return raw;
}

void GameObject::attach(std::unique_ptr<Component> c, uint8_t mask) {
    Component* raw = c.get();
    raw->owner_ = this;
    raw->hookMask_ = mask;
    components_.push_back(std::move(c));
    Engine::get().objects().registerComponent(raw);
    if (!activeInHierarchy_) return;
    Ref<Component> alive(raw);
    // Set before the call, so a deactivation and reactivation inside awake cannot run it twice.
    raw->awoken_ = true;
    raw->awake();
    // awake may have freed this object. The Ref is tested first because raw and this must not be
    // touched once it reads none.
    if (!alive || raw->destroyed_ || !activeInHierarchy_) return;
    // If awake toggled the object, refreshActive may already have called onEnable; enabledCalled_
    // prevents a second call.
    if (raw->enabled_ && !raw->enabledCalled_) {
        raw->enabledCalled_ = true;
        raw->onEnable();
    }
    if (alive && raw->enabled_ && !raw->started_) Engine::get().objects().queueStart(raw);
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !freed_;
    // Descendants depend on this object only through activeInHierarchy_, so an unchanged value
    // ends the walk here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Ref<GameObject> self(this);
    if (now) {
        // Loops by index because a hook may add components, and a growing vector would invalidate
        // iterators.
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            if (c->destroyed_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->awake();
                if (!self || !activeInHierarchy_) return;
            }
            if (c->enabled_ && !c->enabledCalled_) {
                c->enabledCalled_ = true;
                c->onEnable();
                if (!self || !activeInHierarchy_) return;
            }
            if (c->enabled_ && !c->started_) Engine::get().objects().queueStart(c);
        }
    } else {
        Engine::get().routines().stopAll(this);
        for (size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i].get();
            // Tests enabledCalled_ rather than enabled_, so onDisable runs only where an onEnable
            // is still unmatched.
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->onDisable();
                if (!self) return;
            }
        }
    }
    // Reads the member instead of `now`, since a hook above may have switched the object again.
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->refreshActive(activeInHierarchy_);
}

void GameObject::runDestroyHooks() {
    if (freed_) return;
    // Runs onDisable through the whole subtree before the first onDestroy. Setting freed_
    // afterwards keeps refreshActive from activating the object again.
    refreshActive(false);
    freed_ = true;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        // A component that never awoke, because its object was never active, gets no onDestroy.
        if (c->awoken_) c->onDestroy();
    }
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->runDestroyHooks();
}

// Takes this object out of its owner's list. With `out` the caller receives ownership; with
// nullptr the object is freed here, so callers must not use it afterwards.
void GameObject::detachFromOwner(std::unique_ptr<GameObject>* out) {
    auto take = [&](std::vector<std::unique_ptr<GameObject>>& v) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].get() == this) {
                if (out)
                    *out = std::move(v[i]);
                else
                    v[i].reset();  // frees this object
                v.erase(v.begin() + static_cast<long>(i));
                // Must leave at once: after reset() `this` is gone, and only the owner's vector
                // may still be used.
                return;
            }
    };
    if (parent_)
        take(parent_->children_);
    else if (scene_)
        take(scene_->roots_);
}

size_t GameObject::siblingIndex() const {
    const auto& v = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return i;
    return 0;
}

void GameObject::setSiblingIndex(size_t index) {
    auto& v = parent_ ? parent_->children_ : scene_->roots_;
    size_t cur = siblingIndex();
    // The list holds this object, so size() - 1 cannot underflow. The index is the final position:
    // moving A to 2 in A, B, C gives B, C, A.
    index = std::min(index, v.size() - 1);
    if (cur == index) return;
    auto keep = std::move(v[cur]);
    v.erase(v.begin() + static_cast<long>(cur));
    v.insert(v.begin() + static_cast<long>(index), std::move(keep));
}

void GameObject::setAsLastSibling() {
    setSiblingIndex(SIZE_MAX);
}

namespace {
// scene_ is private, so this free function gets the assignment as a lambda written inside a member
// or friend function.
void setSceneRecursive(GameObject* o, Scene* s, void (*fn)(GameObject*, Scene*)) {
    fn(o, s);
    for (size_t i = 0; i < o->childCount(); ++i)
        setSceneRecursive(o->child(i), s, fn);
}
}  // namespace

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Placing an object under its own descendant would form an ownership cycle cut off from the
    // scene.
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) {
            logError("setParent: ", name_, " cannot go under its own descendant ", parent->name_);
            return;
        }
    // World values must be read before parent_ changes, as they are computed by walking the old
    // parents.
    Vec3 wp = transform_.position();
    float wr = transform_.rotation();
    Vec2 ws = transform_.lossyScale();
    std::unique_ptr<GameObject> self;
    detachFromOwner(&self);
    if (!self) return;
    parent_ = parent;
    Scene* newScene = parent ? parent->scene_ : scene_;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        newScene->roots_.push_back(std::move(self));
    if (newScene != scene_) setSceneRecursive(this, newScene, [](GameObject* o, Scene* s) { o->scene_ = s; });
    if (worldPositionStays) {
        transform_.setPosition(wp);
        transform_.setRotation(wr);
        Vec2 ps = parent ? parent->transform_.lossyScale() : Vec2{1, 1};
        // Divides out the new parent's scale: world 3 under a parent of 2 becomes 1.5. An axis
        // where the parent has scale 0 keeps the world value.
        transform_.setLocalScale(
            {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, transform_.localScale().z});
    }
    // Comes last because the hooks it fires may move or free this object.
    refreshActive(parent ? parent->activeInHierarchy_ : true);
}

// Takes one path part per level, inactive objects included. An empty path returns this object.
// Among children with equal names the first wins, without trying the others if the rest of the
// path fails.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

void destroy(GameObject* obj) {
    if (!obj || obj->destroying()) return;
    Engine::get().objects().queueDestroy(obj);
}

void destroy(Component* c) {
    if (!c) return;
    Engine::get().objects().queueDestroy(c);
}

void destroyImmediate(GameObject* obj) {
    if (!obj) return;
    // Hooks run while the object is still linked, so they can use its parent and scene; the detach
    // then frees it.
    obj->runDestroyHooks();
    obj->detachFromOwner(nullptr);
}

void dontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    if (obj->parent()) {
        logWarning("dontDestroyOnLoad: ", obj->name(), " is not a root; its root is kept instead");
        while (obj->parent())
            obj = obj->parent();
    }
    Scene* target = Engine::get().scenes().persistentScene();
    if (obj->scene() == target) return;
    std::unique_ptr<GameObject> self;
    auto& roots = obj->scene()->roots_;
    for (size_t i = 0; i < roots.size(); ++i)
        if (roots[i].get() == obj) {
            self = std::move(roots[i]);
            roots.erase(roots.begin() + static_cast<long>(i));
            break;
        }
    if (!self) return;
    target->roots_.push_back(std::move(self));
    // Descendants carry their own scene_ pointer, so the whole subtree is updated and not just the
    // root.
    setSceneRecursive(obj, target, [](GameObject* o, Scene* s) { o->scene_ = s; });
}

}  // namespace engine
