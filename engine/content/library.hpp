#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset_names.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {
class Scene;
}

namespace engine::content {

// An instantiation that completes on a later frame; poll `done` once a frame.
struct InstantiateRequest {
    bool done = false;
    Ref<GameObject> result;  // none when it failed (see `error`) or the instance was destroyed since
    std::string error;
};

// Templates (prefabs) and scenes described as JSON under the asset folder:
//   <root>/ui/<name>.json          a template: one object (below)
//   <root>/ui/scenes/<name>.json   a scene: {"objects": [object, ...]}
// An object: {"name", "tag", "layer", "active", "transform": {"position", "rotation", "scale"},
// "rect": {fields of the RectTransform component}, "components": [{"type": "TypeName", "enabled", field:
// value, ...}], "children": [object, ...]}. References are paths within the same file: in a template
// "." is the root and "Panel/Close" a descendant; in a scene paths start at a root ("Canvas/Panel").
// A component reference is "path:TypeName" (or "path" for the field's exact type).
// A template may also hold several objects, {"objects": [...]}, like a scene. Any list of objects (a scene's
// "objects", an object's "children") may place a template: {"template": "name", "overrides": {"Path":
// {"active": false}, "Path:TypeName": {field: value, ...}}} puts the template's objects there, under
// their own names ("name" renames a one-object template's root). Override paths are the template's;
// references in override values are the placing file's, which is how a template's objects are bound to
// the scene around them. Paths of the placing file reach into a placed template as into its own objects.
// Files are parsed once and kept; each instance is built from the prepared tree, its fields set, its
// references resolved, and only then switched on, so awake and onEnable see the data.
class Library {
public:
    explicit Library(std::string root = assetRoot());
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The library over the build's asset folder.
    static Library& shared();

    // A new instance of the template under `parent` (the active scene when none); nullptr, with the
    // reason logged, when the template is missing or invalid.
    GameObject* instantiate(const std::string& name, GameObject* parent = nullptr);
    // The same on the next frame; a parent destroyed meanwhile fails the request.
    std::shared_ptr<InstantiateRequest> instantiateAsync(const std::string& name,
                                                         GameObject* parent = nullptr);
    // Makes the scene known to the scene manager (built from its file when loaded); false when the file is
    // missing or invalid.
    bool registerScene(const std::string& name);
    // Registers and loads the scene beside the loaded ones; nullptr when it cannot be built.
    Scene* loadScene(const std::string& name);

    // Builds from a document in memory; `file` names it in messages (tests, tools).
    GameObject* instantiateDocument(const nlohmann::json& doc, const std::string& file,
                                    GameObject* parent = nullptr);
    // Builds the objects of any template or scene file ("ui/scenes/main.json") under `parent` as they
    // would be built, every problem appended to `errors`; the roots made (none when it failed). Checks
    // shipped content: under an inactive parent nothing wakes.
    std::vector<GameObject*> buildFile(const std::string& relPath, GameObject* parent,
                                       std::vector<std::string>* errors);
    // Drops the parsed files (after changing them on disk).
    void clear();
    const std::string& root() const { return root_; }

    struct Prepared;

private:
    std::shared_ptr<const Prepared> load(const std::string& relPath, std::string* error);
    std::shared_ptr<const Prepared> loadTemplateFile(const std::string& name, std::string* error);
    GameObject* build(const Prepared& p, GameObject* parent, std::vector<std::string>* errors,
                      std::vector<GameObject*>* roots);

    std::string root_;
    std::map<std::string, std::shared_ptr<const Prepared>> cache_;
    std::set<std::string> loading_;  // files being read, so a template placed inside itself is refused
    std::shared_ptr<bool> alive_;
};

}  // namespace engine::content

namespace engine {
// Registers every engine module's component types; call once at boot, before any content loads.
void registerEngineComponents();
}  // namespace engine
