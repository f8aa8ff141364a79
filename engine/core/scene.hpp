#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/object.hpp"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }
    size_t rootCount() const { return roots_.size(); }
    GameObject* root(size_t i) const { return roots_[i].get(); }
    // Finds an object by path from a root ("Canvas/Panel"); nullptr when absent.
    GameObject* find(std::string_view path) const;
    bool unloading() const { return unloading_; }

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Objects;
    friend void dontDestroyOnLoad(GameObject*);
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    bool unloading_ = false;
};

// A scene load in flight: done once the scene was built (on a later frame).
struct SceneLoad {
    bool done = false;
    Scene* scene = nullptr;
};

// Scenes by name. A scene's content comes from a builder registered under its name
// (code, or the data-described scene loader).
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;
    SceneManager();
    ~SceneManager();

    void registerScene(const std::string& name, Builder builder);
    bool hasScene(const std::string& name) const { return builders_.count(name) > 0; }
    // An empty scene, loaded now; the first scene made becomes the active one.
    Scene* createScene(const std::string& name);
    // Builds the named scene beside the loaded ones; nullptr (logged) when no builder has that name.
    Scene* loadAdditive(const std::string& name);
    // Builds it at the start of the next frame.
    std::shared_ptr<SceneLoad> loadAdditiveAsync(const std::string& name);
    // Destroys its objects at the end of this frame.
    void unload(Scene* scene);
    void setActiveScene(Scene* scene);
    Scene* activeScene() const { return active_; }
    Scene* findScene(const std::string& name) const;
    // Holds the objects kept across scene loads.
    Scene* persistentScene() const { return persistent_.get(); }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

    Event<Scene*> sceneLoaded;
    Event<Scene*> sceneUnloaded;

    // Engine internals: run pending async loads; free unloaded scenes.
    void beginFrame();
    void endFrame();
    void clear();

private:
    Scene* build(const std::string& name);
    std::map<std::string, Builder> builders_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<std::pair<std::string, std::shared_ptr<SceneLoad>>> pending_;
    std::vector<Scene*> unloading_;
};

}  // namespace engine
