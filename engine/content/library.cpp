/*
 * Builds trees of game objects from JSON scenes and templates in two stages. prepare turns a
 * document into a Prepared tree of plain data, expanding placed templates and appending their
 * overrides as extra layers; build then creates the live objects and runs a JsonFieldReader over
 * the layers in three passes. load caches its results by relative path and shares them, so placing
 * a template copies its objects and building only reads them. Both stages gather errors in a list,
 * and one entry is enough to give no instance. References are found by joining a layer's scope
 * with the path written in its file.
 */
#include "engine/content/library.hpp"

#include <fstream>
#include <functional>

#include "engine/anim/animator.hpp"
#include "engine/content/json_field_reader.hpp"
#include "engine/core/asset_names.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/ui/ui.hpp"

namespace engine::content {

namespace {

// A component's data as written in one file. A template placed in a scene carries its own layer and then
// the scene's overrides; each layer's references resolve in the file it was written in: `scope` is where
// that file's paths start in the built tree ("" at the top; `rooted` when "." names the object at `scope`).
struct DataLayer {
    // The whole JSON object is copied, "type" and "enabled" included; JsonFieldReader::reserved
    // keeps those two from being reported as unknown.
    nlohmann::json data;
    std::string file, scope;
    bool rooted = false;
};

// layers holds the component's own data first, then overrides in the order they were applied.
// build visits them in that order, so for a plain field set twice the last layer wins.
struct ProtoComponent {
    std::string type;
    bool enabled = true;
    std::vector<DataLayer> layers;
};

// The defaults are what an object gets when its JSON omits the member, so {} is a valid object
// named "GameObject". Transform values are stored directly, while rect and component data stay as
// JSON until build, because reading them takes a live component.
struct ProtoObject {
    std::string name = "GameObject", tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{}, scale{1, 1, 1};
    float rotation = 0;
    bool hasRect = false;
    std::vector<DataLayer> rect;
    std::vector<ProtoComponent> components;
    std::vector<ProtoObject> children;
    std::string path;  // from the top of the file
};

std::string shown(const std::string& path) {
    return path.empty() ? "." : path;
}

std::string joinPath(const std::string& scope, std::string_view path) {
    if (scope.empty()) return std::string(path);
    if (path.empty()) return scope;
    return cat(scope, "/", path);
}

}  // namespace

// Shared through the cache and handed out as const: placeTemplate copies the roots before it
// renames or rebases them.
struct Library::Prepared {
    std::string file;
    bool scene = false;
    bool several = false;  // a template of several objects: placed in scenes, never instantiated alone
    std::vector<ProtoObject> roots;
};

namespace {

using TemplateLoader =
    std::function<std::shared_ptr<const Library::Prepared>(const std::string& name, std::string* error)>;

// What every object of one file is read with.
struct PrepareContext {
    std::string file;
    bool rooted;  // "." names the top object (a one-object template)
    std::vector<std::string>& errors;
    const TemplateLoader& loadTemplate;
};

// Declared ahead because the readers recurse: prepareObjects calls prepareObject, which calls
// prepareMember, which calls prepareObjects again for "children".
bool prepareObjects(const nlohmann::json& j, const std::string& parentPath, bool isTemplateRoot,
                    PrepareContext& ctx, std::vector<ProtoObject>& out);

// Each reader below logs its faults into ctx.errors and answers whether the member read clean.
bool objectError(PrepareContext& ctx, const std::string& where, const std::string& what) {
    ctx.errors.push_back(cat(ctx.file, ": object '", where, "': ", what));
    return false;
}

bool prepareTransform(const nlohmann::json& v, const std::string& where, PrepareContext& ctx, ProtoObject& out) {
    if (!v.is_object()) return objectError(ctx, where, "'transform' must be an object");
    // The reader's methods return nothing, so growth of the error list is the sign of a fault. The
    // resolver can be nullptr because these three fields are plain values.
    size_t before = ctx.errors.size();
    JsonFieldReader r(v, JsonFieldReader::Pass::Values, {ctx.file, out.path, "transform"}, nullptr, &ctx.errors);
    r.field("position", out.position);
    r.field("rotation", out.rotation);
    r.field("scale", out.scale);
    r.reportUnknown();
    return ctx.errors.size() == before;
}

bool prepareComponents(const nlohmann::json& v, const std::string& where, PrepareContext& ctx, ProtoObject& out) {
    if (!v.is_array()) return objectError(ctx, where, "'components' must be an array");
    bool ok = true;
    for (auto& cj : v) {
        ProtoComponent pc;
        // contains has to come before cj["type"]: on a const json, operator[] with a missing key
        // is undefined behaviour.
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
            ok = objectError(ctx, where, "each component needs a \"type\"");
            continue;
        }
        pc.type = cj["type"].get<std::string>();
        if (!ComponentTypes::has(pc.type)) {
            ok = objectError(ctx, where, cat("unknown component type '", pc.type, "'"));
            continue;
        }
        if (auto e = cj.find("enabled"); e != cj.end()) {
            if (e->is_boolean())
                pc.enabled = e->get<bool>();
            else
                ok = objectError(ctx, where, cat("component '", pc.type, "': 'enabled' must be true or false"));
        }
        // The scope is empty because the paths in cj start at the top of this file; rebase extends
        // it if the file is placed inside another one.
        pc.layers.push_back({cj, ctx.file, "", ctx.rooted});
        out.components.push_back(std::move(pc));
    }
    return ok;
}

// One member of an object other than its name.
bool prepareMember(const std::string& k, const nlohmann::json& v, const std::string& where, PrepareContext& ctx,
                   ProtoObject& out) {
    if (k == "tag") {
        if (!v.is_string()) return objectError(ctx, where, "'tag' must be a string");
        out.tag = v.get<std::string>();
    } else if (k == "layer") {
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() >= 32)
            return objectError(ctx, where, "'layer' must be a whole number 0..31");
        out.layer = v.get<int>();
    } else if (k == "active") {
        if (!v.is_boolean()) return objectError(ctx, where, "'active' must be true or false");
        out.active = v.get<bool>();
    } else if (k == "transform") {
        return prepareTransform(v, where, ctx, out);
    } else if (k == "rect") {
        if (!v.is_object()) return objectError(ctx, where, "'rect' must be an object");
        out.hasRect = true;
        out.rect.push_back({v, ctx.file, "", ctx.rooted});
    } else if (k == "components") {
        return prepareComponents(v, where, ctx, out);
    } else if (k == "children") {
        if (!v.is_array()) return objectError(ctx, where, "'children' must be an array");
        bool ok = true;
        // The call stands before && ok so that later children are still read, and their faults
        // reported, after an earlier one failed.
        for (auto& cj : v)
            ok = prepareObjects(cj, out.path, false, ctx, out.children) && ok;
        return ok;
    } else {
        return objectError(ctx, where, cat("unknown member '", k, "'"));
    }
    return true;
}

bool prepareObject(const nlohmann::json& j, const std::string& parentPath, bool isTemplateRoot,
                   PrepareContext& ctx, ProtoObject& out) {
    const std::string here = parentPath.empty() ? "(root)" : parentPath;
    // The name is read before the other members since out.path and the error texts depend on it,
    // and nlohmann::json walks keys in sorted order, which puts "children" ahead of "name".
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            return objectError(ctx, here, "'name' must be a non-empty string");
        out.name = it->get<std::string>();
    }
    // '/' separates the steps of a path, so an object named "A/B" could not be told from B inside
    // A.
    if (out.name.find('/') != std::string::npos) return objectError(ctx, here, "names may not hold '/'");
    // A template root has the empty path, so its child Title is "Title", not "Panel/Title". That
    // keeps the paths inside a template valid when a placement renames the root.
    out.path = isTemplateRoot ? "" : joinPath(parentPath, out.name);
    const std::string where = isTemplateRoot ? "." : out.path;
    bool ok = true;
    for (auto& [k, v] : j.items()) {
        if (k == "name" || k == "comment") continue;
        ok = prepareMember(k, v, where, ctx, out) && ok;
    }
    return ok;
}

// Moves a template's objects to where they are placed: paths and the scopes its references resolve in.
void rebase(ProtoObject& o, const std::string& scope) {
    // Placing at "Hud/Panel" turns the root path "" into "Hud/Panel" and "Title" into
    // "Hud/Panel/Title". Scopes grow the same way, once per level of nesting, so a layer written
    // in an inner template keeps resolving among that template's own objects.
    o.path = joinPath(scope, o.path);
    for (auto& l : o.rect)
        l.scope = joinPath(scope, l.scope);
    for (auto& c : o.components)
        for (auto& l : c.layers)
            l.scope = joinPath(scope, l.scope);
    for (auto& ch : o.children)
        rebase(ch, scope);
}

// first skips the objects that were in the list before this placement. A subtree is entered only
// if its path plus '/' starts the target, so "Pan" is not searched for "Panel/Title"; if a
// same-named sibling lacks the target, the search goes on. The pointer holds only until a vector
// on its path grows.
ProtoObject* findPlaced(std::vector<ProtoObject>& objects, size_t first, const std::string& path) {
    for (size_t i = first; i < objects.size(); ++i) {
        ProtoObject& o = objects[i];
        if (o.path == path) return &o;
        if (path.rfind(o.path + "/", 0) == 0)
            if (ProtoObject* found = findPlaced(o.children, 0, path)) return found;
    }
    return nullptr;
}

// One entry of a placement's "overrides": "Path" sets members of that object ("active"), "Path:Type" fields
// of its first component of that type. Paths are the template's; references in the values are the
// placing file's, so a template's objects can be bound to the scene around them.
bool applyOverride(const std::string& key, const nlohmann::json& v, const std::string& templ,
                   const std::string& scope, bool several, std::vector<ProtoObject>& placed, size_t first,
                   PrepareContext& ctx) {
    auto err = [&](const std::string& what) {
        ctx.errors.push_back(cat(ctx.file, ": template '", templ, "' override '", key, "': ", what));
        return false;
    };
    if (!v.is_object()) return err("must be an object");
    // "Title:Text" splits into object "Title" and type "Text", and ".:Image" means a component of
    // the root. With no colon the key names the object itself.
    size_t colon = key.rfind(':');
    std::string path = colon == std::string::npos ? key : key.substr(0, colon);
    std::string type = colon == std::string::npos ? "" : key.substr(colon + 1);
    if (path == ".") path.clear();
    if (path.empty() && several) return err("a template of several objects has no '.'");
    // The placed objects are already rebased, so the template's path needs the scope in front:
    // "Title" placed at "Menu/Play" is looked up as "Menu/Play/Title".
    ProtoObject* o = findPlaced(placed, first, joinPath(scope, path));
    if (!o) return err("no such object in the template");
    if (type.empty()) {
        bool ok = true;
        for (auto& [k, m] : v.items()) {
            if (k == "active" && m.is_boolean())
                o->active = m.get<bool>();
            else if (k != "comment")
                ok = err(cat("'", k, "': an object override sets only \"active\" (true or false)"));
        }
        return ok;
    }
    // Names the placing file and starts with an empty scope, so errors in an override point at the
    // file that wrote it. If that file is itself placed, rebase moves this layer with the others.
    DataLayer layer{v, ctx.file, "", ctx.rooted};
    // A "rect" member is kept outside the component list, so it needs its own case. If the object
    // has none, the loop below may still find a RectTransform listed as an ordinary component.
    if (type == "RectTransform" && o->hasRect) {
        o->rect.push_back(std::move(layer));
        return true;
    }
    for (auto& c : o->components) {
        if (c.type != type) continue;
        // "enabled" is not a field the reader sets, so it is taken out here; build applies it
        // through setEnabled.
        if (auto e = v.find("enabled"); e != v.end()) {
            if (!e->is_boolean()) return err("'enabled' must be true or false");
            c.enabled = e->get<bool>();
        }
        c.layers.push_back(std::move(layer));
        return true;
    }
    return err(cat("the object has no ", type));
}

// {"template": "name", "name"?: "...", "overrides"?: {...}} in a list of objects: the template's objects
// in its place. The name renames the root of a one-object template.
bool placeTemplate(const nlohmann::json& j, const std::string& parentPath, PrepareContext& ctx,
                   std::vector<ProtoObject>& out) {
    auto err = [&](const std::string& what) {
        std::string where = !parentPath.empty() ? parentPath : ctx.rooted ? "." : "(root)";
        ctx.errors.push_back(cat(ctx.file, ": object '", where, "': ", what));
        return false;
    };
    const auto& tv = j["template"];
    if (!tv.is_string()) return err("'template' must be a template name");
    std::string name = tv.get<std::string>();
    std::string why;
    auto t = ctx.loadTemplate(name, &why);
    if (!t) return err(cat("template '", name, "': ", why));
    if (t->scene) return err(cat("template '", name, "' is a scene"));
    std::string rename;
    const nlohmann::json* overrides = nullptr;
    // All members are checked before anything is added to out. "name" is accepted only for a
    // one-object template, since one of several objects has no single root to rename.
    for (auto& [k, v] : j.items()) {
        if (k == "template" || k == "comment") continue;
        if (k == "overrides" && v.is_object()) {
            overrides = &v;
        } else if (k == "name" && !t->several && v.is_string() && !v.get<std::string>().empty() &&
                   v.get<std::string>().find('/') == std::string::npos) {
            rename = v.get<std::string>();
        } else {
            return err(cat("template '", name, "': '", k,
                           "' is not a member of a placement (\"overrides\": {...}; \"name\" for a one-object "
                           "template)"));
        }
    }
    size_t first = out.size();
    std::string scope;
    for (const ProtoObject& r : t->roots) {
        ProtoObject o = r;
        if (!rename.empty()) o.name = rename;
        // For a root Button renamed Play under "Menu", scope is "Menu/Play" and the child Label
        // becomes "Menu/Play/Label". A template of several objects adds no level: its roots
        // already carry their names in their paths, so they are joined to parentPath alone.
        scope = t->several ? parentPath : joinPath(parentPath, o.name);
        rebase(o, scope);
        out.push_back(std::move(o));
    }
    bool ok = true;
    // Runs after the loop because overrides find their objects by the final, rebased paths.
    if (overrides)
        for (auto& [key, v] : overrides->items())
            ok = applyOverride(key, v, name, t->several ? parentPath : scope, t->several, out, first, ctx) && ok;
    return ok;
}

bool prepareObjects(const nlohmann::json& j, const std::string& parentPath, bool isTemplateRoot,
                    PrepareContext& ctx, std::vector<ProtoObject>& out) {
    if (!j.is_object()) {
        ctx.errors.push_back(
            cat(ctx.file, ": object '", parentPath.empty() ? "(root)" : parentPath, "': not a JSON object"));
        return false;
    }
    // At the top of a one-object template this is not a placement: "template" then reaches
    // prepareMember and is reported as an unknown member.
    if (j.contains("template") && !isTemplateRoot) return placeTemplate(j, parentPath, ctx, out);
    ProtoObject o;
    bool ok = prepareObject(j, parentPath, isTemplateRoot, ctx, o);
    out.push_back(std::move(o));
    return ok;
}

// A scene, or a template of several objects, is {"objects": [...]}; a template of one object is that object.
std::shared_ptr<Library::Prepared> prepare(const nlohmann::json& doc, const std::string& file, bool scene,
                                           const TemplateLoader& loadTemplate, std::vector<std::string>& errors) {
    auto p = std::make_shared<Library::Prepared>();
    p->file = file;
    p->scene = scene;
    p->several = !scene && doc.is_object() && doc.contains("objects");
    // rooted holds only for a one-object template. In a scene or a template of several objects "."
    // would have no single object to name.
    PrepareContext ctx{file, !scene && !p->several, errors, loadTemplate};
    bool ok = true;
    if (scene || p->several) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            errors.push_back(cat(file, ": a scene is {\"objects\": [...]}"));
            return nullptr;
        }
        for (auto& [k, v] : doc.items())
            if (k != "objects" && k != "comment") {
                errors.push_back(cat(file, ": unknown member '", k, "'"));
                ok = false;
            }
        for (auto& oj : doc["objects"])
            ok = prepareObjects(oj, "", false, ctx, p->roots) && ok;
    } else {
        ok = prepareObjects(doc, "", true, ctx, p->roots);
    }
    // One fault withholds the whole tree, so load never caches a partly read file, yet reading
    // went on to gather further messages.
    return ok ? p : nullptr;
}

// layers, path and type point into the Prepared tree or at kRectTransform, so that tree must stay
// alive and unchanged for the length of a build.
struct BuildItem {
    Component* component;
    const std::vector<DataLayer>* layers;
    const std::string* path;
    const std::string* type;
};

struct BuildContext {
    const Library::Prepared& prepared;
    std::vector<std::string>& errors;
    std::map<std::string, GameObject*, std::less<>> paths;
    std::vector<BuildItem> items;
};

const std::string kRectTransform = "RectTransform";

// Creates objects top down and queues their components without reading any field: a reference may
// name an object created later, so build waits until ctx.paths is full.
void buildObject(const ProtoObject& p, GameObject* parent, bool isRoot, BuildContext& ctx,
                 std::vector<GameObject*>* roots) {
    GameObject* o = GameObject::create(p.name, parent);
    // Roots stay off until every field and reference is set, so no hook sees a half-built instance.
    if (isRoot) {
        o->setActive(false);
        roots->push_back(o);
    } else {
        o->setActive(p.active);
    }
    o->setTag(p.tag);
    o->setLayer(p.layer);
    o->transform().setLocalPosition(p.position);
    o->transform().setLocalRotation(p.rotation);
    o->transform().setLocalScale(p.scale);
    ctx.paths.try_emplace(p.path, o);  // the first of same-named siblings, as find() does
    if (p.hasRect) {
        if (Component* c = ComponentTypes::addTo(o, kRectTransform))
            ctx.items.push_back({c, &p.rect, &p.path, &kRectTransform});
        else
            ctx.errors.push_back(cat(ctx.prepared.file, ": object '", shown(p.path),
                                     "': has a 'rect' but no RectTransform component type is registered"));
    }
    for (auto& pc : p.components) {
        Component* c = ComponentTypes::addTo(o, pc.type);
        if (!c) {
            ctx.errors.push_back(cat(ctx.prepared.file, ": object '", shown(p.path),
                                     "': unknown component type '", pc.type, "'"));
            continue;
        }
        if (!pc.enabled) c->setEnabled(false);
        ctx.items.push_back({c, &pc.layers, &p.path, &pc.type});
    }
    for (auto& ch : p.children)
        buildObject(ch, o, false, ctx, roots);
}

}  // namespace

// Callbacks keep a weak_ptr to alive_ and test expired() before using this, since they can run
// after the library is gone.
Library::Library(std::string root) : root_(std::move(root)), alive_(std::make_shared<bool>(true)) {}
Library::~Library() = default;

Library& Library::shared() {
    static Library lib;
    return lib;
}

void Library::clear() {
    // Trees already handed out stay alive through their shared_ptr, such as the one captured by
    // registerScene; the next load reads the file again.
    cache_.clear();
}

std::shared_ptr<const Library::Prepared> Library::loadTemplateFile(const std::string& name, std::string* error) {
    // The name becomes part of a file path, so it is checked before that path is built.
    if (!isSafeAssetName(name)) {
        *error = "not a template name";
        return nullptr;
    }
    return load(cat("ui/", name, ".json"), error);
}

std::shared_ptr<const Library::Prepared> Library::load(const std::string& relPath, std::string* error) {
    if (auto it = cache_.find(relPath); it != cache_.end()) return it->second;
    // Catches cycles: if a places b and b places a, the inner request for a finds it still in
    // loading_ and fails instead of recursing without end.
    if (loading_.count(relPath)) {
        *error = cat(relPath, ": placed inside itself");
        return nullptr;
    }
    std::string path = cat(root_, "/", relPath);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = cat(path, ": no such file");
        return nullptr;
    }
    // The last two arguments turn exceptions off and allow comments in the file. Bad input then
    // comes back as a discarded value instead of a throw.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false, true);
    if (doc.is_discarded()) {
        *error = cat(path, ": not valid JSON");
        return nullptr;
    }
    std::vector<std::string> errors;
    // The folder decides, not the content: a file under ui/scenes/ must have an "objects" array
    // and cannot be placed as a template.
    bool scene = relPath.rfind("ui/scenes/", 0) == 0;
    TemplateLoader loadTemplate = [this](const std::string& name, std::string* why) {
        return loadTemplateFile(name, why);
    };
    // The mark is needed only while prepare runs, since that is where nested templates are loaded.
    loading_.insert(relPath);
    auto p = prepare(doc, path, scene, loadTemplate, errors);
    loading_.erase(relPath);
    // The first message goes back to the caller and the others are logged here, so none is lost or
    // logged twice. Failures are not cached, so the next call tries the file again.
    if (!p) {
        *error = errors.empty() ? cat(path, ": invalid") : errors.front();
        for (size_t i = 1; i < errors.size(); ++i)
            logError(errors[i]);
        return nullptr;
    }
    cache_[relPath] = p;
    return p;
}

// errors and roots must be empty on entry: an error already there makes the build count as failed,
// and roots is matched with p.roots by index at the end.
GameObject* Library::build(const Prepared& p, GameObject* parent, std::vector<std::string>* errors,
                           std::vector<GameObject*>* roots) {
    BuildContext ctx{p, *errors, {}, {}};
    for (auto& r : p.roots)
        buildObject(r, parent, true, ctx, roots);
    using Pass = JsonFieldReader::Pass;
    // Each pass covers all components before the next one starts, so links are set after all plain
    // values and types are checked after all links.
    for (Pass pass : {Pass::Values, Pass::References, Pass::Check}) {
        // A reference that did not resolve needs no second message about its type.
        if (pass == Pass::Check && !errors->empty()) break;
        for (auto& item : ctx.items)
            for (const DataLayer& layer : *item.layers) {
                auto resolve = [&ctx, &layer](std::string_view path) -> GameObject* {
                    std::string full;
                    // The top object can be named only from a one-object template. For such a
                    // template placed at "Menu/Play", scope is "Menu/Play", which is the path its
                    // root was registered under.
                    if (path.empty() || path == ".") {
                        if (!layer.rooted) return nullptr;
                        full = layer.scope;
                    } else {
                        full = joinPath(layer.scope, path);
                    }
                    auto it = ctx.paths.find(full);
                    return it == ctx.paths.end() ? nullptr : it->second;
                };
                JsonFieldReader r(layer.data, pass, {layer.file, *item.path, *item.type}, resolve, errors);
                item.component->visitFields(r);
                if (pass == Pass::Values) r.reportUnknown();
            }
    }
    // All or nothing: the finished roots are destroyed as well, and the list is emptied so the
    // caller holds no pointers to dead objects.
    if (!errors->empty()) {
        for (GameObject* r : *roots)
            destroyImmediate(r);
        roots->clear();
        return nullptr;
    }
    // The roots' own active flags are applied last, after the passes. buildObject pushed one root
    // per entry of p.roots in order, so index i fits both lists.
    for (size_t i = 0; i < roots->size(); ++i)
        (*roots)[i]->setActive(p.roots[i].active);
    // An empty "objects" list gives nullptr without any error.
    return roots->empty() ? nullptr : roots->front();
}

GameObject* Library::instantiate(const std::string& name, GameObject* parent) {
    std::string error;
    std::shared_ptr<const Prepared> p;
    if (!isSafeAssetName(name))
        error = "not a template name";
    else
        p = load(cat("ui/", name, ".json"), &error);
    if (!p) {
        logError("template '", name, "': ", error);
        return nullptr;
    }
    // The result is a single object, so files that may hold several roots are refused before
    // anything is created.
    if (p->scene || p->several) {
        logError("template '", name, "': ", p->file, p->scene ? " is a scene" : " holds several objects: place it in a scene");
        return nullptr;
    }
    std::vector<std::string> errors;
    std::vector<GameObject*> roots;
    GameObject* o = build(*p, parent, &errors, &roots);
    for (auto& e : errors)
        logError("template '", name, "': ", e);
    return o;
}

// The document itself is not cached, though templates it places are. If it holds "objects", all of
// them are built under parent and the first is returned.
GameObject* Library::instantiateDocument(const nlohmann::json& doc, const std::string& file,
                                         GameObject* parent) {
    std::vector<std::string> errors;
    TemplateLoader loadTemplate = [this](const std::string& name, std::string* why) {
        return loadTemplateFile(name, why);
    };
    auto p = prepare(doc, file, false, loadTemplate, errors);
    std::vector<GameObject*> roots;
    GameObject* o = p ? build(*p, parent, &errors, &roots) : nullptr;
    for (auto& e : errors)
        logError(e);
    return o;
}

std::vector<GameObject*> Library::buildFile(const std::string& relPath, GameObject* parent,
                                           std::vector<std::string>* errors) {
    std::string error;
    std::vector<GameObject*> roots;
    auto p = load(relPath, &error);
    if (!p) {
        errors->push_back(error);
        return roots;
    }
    // On failure build has already emptied roots, so the caller gets an empty list and the reasons
    // in errors.
    build(*p, parent, errors, &roots);
    return roots;
}

std::shared_ptr<InstantiateRequest> Library::instantiateAsync(const std::string& name, GameObject* parent) {
    auto req = std::make_shared<InstantiateRequest>();
    std::weak_ptr<bool> alive = alive_;
    Ref<GameObject> parentRef(parent);
    // An empty Ref could later mean no parent or a destroyed one. hadParent tells them apart, so a
    // lost parent gives an error instead of an instance with no parent.
    bool hadParent = parent != nullptr;
    delayedCall(
        nullptr, 0,
        [this, alive, req, name, parentRef, hadParent] {
            // Set before the branches, so done means only that the attempt ran; result and error
            // tell how it went.
            req->done = true;
            // Must be tested first: the last branch calls a member function, and this is no longer
            // valid once alive has expired.
            if (alive.expired()) {
                req->error = "the library was closed";
            } else if (hadParent && (!parentRef || parentRef->destroying())) {
                req->error = cat("template '", name, "': the parent was destroyed before it was built");
                logError(req->error);
            } else {
                req->result = instantiate(name, parentRef.get());
                if (!req->result) req->error = cat("template '", name, "' could not be built (see the log)");
            }
        },
        TimeKind::Real);
    return req;
}

bool Library::registerScene(const std::string& name) {
    std::string error;
    std::shared_ptr<const Prepared> p;
    if (!isSafeAssetName(name))
        error = "not a scene name";
    else
        p = load(cat("ui/scenes/", name, ".json"), &error);
    if (!p) {
        logError("scene '", name, "': ", error);
        return false;
    }
    std::weak_ptr<bool> alive = alive_;
    // The callback owns p, so it builds from the tree loaded now even if clear() runs in between.
    // Faults found by build are logged there, as registerScene has returned by then.
    Engine::get().scenes().registerScene(name, [this, alive, p, name](Scene&) {
        if (alive.expired()) return logError("scene '", name, "': the library was closed");
        std::vector<std::string> errors;
        std::vector<GameObject*> roots;
        build(*p, nullptr, &errors, &roots);
        for (auto& e : errors)
            logError("scene '", name, "': ", e);
    });
    return true;
}

Scene* Library::loadScene(const std::string& name) {
    // Registers on each call, so a file changed before a clear() is read again; without clear()
    // the cached tree is used.
    if (!registerScene(name)) return nullptr;
    return Engine::get().scenes().loadAdditive(name);
}

}  // namespace engine::content

namespace engine {

// Has to run before files that use these types are loaded: prepareComponents rejects a type that
// ComponentTypes does not know.
void registerEngineComponents() {
    registerAnimComponents();
    registerRenderComponents();
    registerUiComponents();
    registerPhysicsComponents();
}

}  // namespace engine
