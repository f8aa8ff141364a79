/*
 * Owns scenes as lists of root objects and moves them through load and unload in step with the
 * frame. A load runs a registered builder while its scene is temporarily the active one; queued
 * loads wait for beginFrame. unload marks the scene and destroys its roots, and endFrame frees it
 * once the destroy queue has run. The persistent scene lives outside scenes_, so findScene does
 * not return it, and unload refuses it.
 */
#include "engine/core/scene.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace engine {

Scene::~Scene() {
    // Free children before parents' lists go; hooks ran at unload.
    while (!roots_.empty())
        roots_.pop_back();
}

GameObject* Scene::find(std::string_view path) const {
    // For "Canvas/Panel" slash is 6, so the root "Canvas" is asked for "Panel". The first root
    // with a matching name settles the result, even if a later one shares it.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& r : roots_)
        if (r->name() == head)
            return slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
    return nullptr;
}

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {}
SceneManager::~SceneManager() {
    clear();
}

void SceneManager::clear() {
    // Objects may reach the engine in their destructors, so free them while it is whole.
    for (auto& s : scenes_)
        s->roots_.clear();
    scenes_.clear();
    if (persistent_) persistent_->roots_.clear();
    active_ = nullptr;
    // Requests dropped here never turn done; registered builders are kept.
    pending_.clear();
    unloading_.clear();
}

void SceneManager::registerScene(const std::string& name, Builder builder) {
    builders_[name] = std::move(builder);
}

Scene* SceneManager::createScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene* s = scenes_.back().get();
    if (!active_) active_ = s;
    return s;
}

Scene* SceneManager::build(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        logError("scene '", name, "' is not registered");
        return nullptr;
    }
    Scene* s = createScene(name);
    // Objects made by the builder go into the new scene.
    Scene* prevActive = active_;
    // With A active, building B makes B active for the builder and A again before sceneLoaded
    // fires. The restore also overrides a setActiveScene call made by the builder.
    active_ = s;
    it->second(*s);
    active_ = prevActive ? prevActive : s;
    sceneLoaded.invoke(s);
    return s;
}

Scene* SceneManager::loadAdditive(const std::string& name) {
    return build(name);
}

std::shared_ptr<SceneLoad> SceneManager::loadAdditiveAsync(const std::string& name) {
    auto req = std::make_shared<SceneLoad>();
    pending_.emplace_back(name, req);
    return req;
}

void SceneManager::unload(Scene* scene) {
    if (!scene || scene->unloading_ || scene == persistent_.get()) return;
    scene->unloading_ = true;
    for (auto& r : scene->roots_)
        destroy(r.get());
    unloading_.push_back(scene);
    if (active_ == scene) {
        active_ = nullptr;
        // The earliest created scene that is not unloading takes over; with none, active_ stays
        // null.
        for (auto& s : scenes_)
            if (s.get() != scene && !s->unloading_) {
                active_ = s.get();
                break;
            }
    }
}

void SceneManager::setActiveScene(Scene* scene) {
    if (scene && !scene->unloading_) active_ = scene;
}

Scene* SceneManager::findScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name && !s->unloading_) return s.get();
    return nullptr;
}

void SceneManager::beginFrame() {
    // Taken out first, so a load requested by a builder waits for the next frame.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& [name, req] : pending) {
        req->scene = build(name);
        // Also set when build failed, which leaves scene null.
        req->done = true;
    }
}

void SceneManager::endFrame() {
    if (unloading_.empty()) return;
    auto list = std::move(unloading_);
    unloading_.clear();
    for (Scene* s : list) {
        // Roots were destroyed through the queue already; free whatever was added since.
        for (auto& r : s->roots_)
            r->runDestroyHooks();
        // Listeners still get a live Scene, but it is freed right after, so they must not keep the
        // pointer.
        sceneUnloaded.invoke(s);
        std::erase_if(scenes_, [s](const std::unique_ptr<Scene>& p) { return p.get() == s; });
    }
}

}  // namespace engine
