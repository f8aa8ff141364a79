#include "engine/content/library.hpp"

#include <fstream>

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

struct ProtoComponent {
    std::string type;
    bool enabled = true;
    nlohmann::json data;
};

struct ProtoObject {
    std::string name = "GameObject", tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{}, scale{1, 1, 1};
    float rotation = 0;
    bool hasRect = false;
    nlohmann::json rect;
    std::vector<ProtoComponent> components;
    std::vector<ProtoObject> children;
    std::string path;  // from the top of the file
};

std::string shown(const std::string& path) {
    return path.empty() ? "." : path;
}

bool prepareObject(const nlohmann::json& j, const std::string& file, const std::string& parentPath,
                   bool isTemplateRoot, ProtoObject& out, std::vector<std::string>& errors) {
    std::string here = parentPath.empty() ? "(root)" : parentPath;
    auto err = [&](const std::string& where, const std::string& what) {
        errors.push_back(cat(file, ": object '", where, "': ", what));
        return false;
    };
    if (!j.is_object()) return err(here, "not a JSON object");
    if (auto it = j.find("name"); it != j.end()) {
        if (!it->is_string() || it->get<std::string>().empty())
            return err(here, "'name' must be a non-empty string");
        out.name = it->get<std::string>();
    }
    if (out.name.find('/') != std::string::npos) return err(here, "names may not hold '/'");
    out.path = isTemplateRoot ? "" : parentPath.empty() ? out.name : parentPath + "/" + out.name;
    std::string where = isTemplateRoot ? "." : out.path;
    bool ok = true;
    for (auto& [k, v] : j.items()) {
        if (k == "name" || k == "comment") continue;
        if (k == "tag") {
            if (v.is_string())
                out.tag = v.get<std::string>();
            else
                ok = err(where, "'tag' must be a string");
        } else if (k == "layer") {
            if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < 32)
                out.layer = v.get<int>();
            else
                ok = err(where, "'layer' must be a whole number 0..31");
        } else if (k == "active") {
            if (v.is_boolean())
                out.active = v.get<bool>();
            else
                ok = err(where, "'active' must be true or false");
        } else if (k == "transform") {
            if (!v.is_object()) {
                ok = err(where, "'transform' must be an object");
                continue;
            }
            size_t before = errors.size();
            JsonFieldReader r(v, JsonFieldReader::Pass::Values, {file, out.path, "transform"}, nullptr,
                              &errors);
            r.field("position", out.position);
            r.field("rotation", out.rotation);
            r.field("scale", out.scale);
            r.reportUnknown();
            ok = ok && errors.size() == before;
        } else if (k == "rect") {
            if (!v.is_object()) {
                ok = err(where, "'rect' must be an object");
                continue;
            }
            out.hasRect = true;
            out.rect = v;
        } else if (k == "components") {
            if (!v.is_array()) {
                ok = err(where, "'components' must be an array");
                continue;
            }
            for (auto& cj : v) {
                ProtoComponent pc;
                if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
                    ok = err(where, "each component needs a \"type\"");
                    continue;
                }
                pc.type = cj["type"].get<std::string>();
                if (!ComponentTypes::has(pc.type)) {
                    ok = err(where, cat("unknown component type '", pc.type, "'"));
                    continue;
                }
                if (auto e = cj.find("enabled"); e != cj.end()) {
                    if (e->is_boolean())
                        pc.enabled = e->get<bool>();
                    else
                        ok = err(where, cat("component '", pc.type, "': 'enabled' must be true or false"));
                }
                pc.data = cj;
                out.components.push_back(std::move(pc));
            }
        } else if (k == "children") {
            if (!v.is_array()) {
                ok = err(where, "'children' must be an array");
                continue;
            }
            for (auto& cj : v) {
                ProtoObject child;
                ok = prepareObject(cj, file, out.path, false, child, errors) && ok;
                out.children.push_back(std::move(child));
            }
        } else {
            ok = err(where, cat("unknown member '", k, "'"));
        }
    }
    return ok;
}

}  // namespace

struct Library::Prepared {
    std::string file;
    bool scene = false;
    std::vector<ProtoObject> roots;
};

namespace {

std::shared_ptr<Library::Prepared> prepare(const nlohmann::json& doc, const std::string& file, bool scene,
                                           std::vector<std::string>& errors) {
    auto p = std::make_shared<Library::Prepared>();
    p->file = file;
    p->scene = scene;
    bool ok = true;
    if (scene) {
        if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
            errors.push_back(cat(file, ": a scene is {\"objects\": [...]}"));
            return nullptr;
        }
        for (auto& [k, v] : doc.items())
            if (k != "objects" && k != "comment") {
                errors.push_back(cat(file, ": unknown member '", k, "'"));
                ok = false;
            }
        for (auto& oj : doc["objects"]) {
            ProtoObject o;
            ok = prepareObject(oj, file, "", false, o, errors) && ok;
            p->roots.push_back(std::move(o));
        }
    } else {
        ProtoObject o;
        ok = prepareObject(doc, file, "", true, o, errors);
        p->roots.push_back(std::move(o));
    }
    return ok ? p : nullptr;
}

struct BuildItem {
    Component* component;
    const nlohmann::json* data;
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
        ctx.items.push_back({c, &pc.data, &p.path, &pc.type});
    }
    for (auto& ch : p.children)
        buildObject(ch, o, false, ctx, roots);
}

}  // namespace

Library::Library(std::string root) : root_(std::move(root)), alive_(std::make_shared<bool>(true)) {}
Library::~Library() = default;

Library& Library::shared() {
    static Library lib;
    return lib;
}

void Library::clear() {
    cache_.clear();
}

std::shared_ptr<const Library::Prepared> Library::load(const std::string& relPath, std::string* error) {
    if (auto it = cache_.find(relPath); it != cache_.end()) return it->second;
    std::string path = cat(root_, "/", relPath);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = cat(path, ": no such file");
        return nullptr;
    }
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false, true);
    if (doc.is_discarded()) {
        *error = cat(path, ": not valid JSON");
        return nullptr;
    }
    std::vector<std::string> errors;
    bool scene = relPath.rfind("ui/scenes/", 0) == 0;
    auto p = prepare(doc, path, scene, errors);
    if (!p) {
        *error = errors.empty() ? cat(path, ": invalid") : errors.front();
        for (size_t i = 1; i < errors.size(); ++i)
            logError(errors[i]);
        return nullptr;
    }
    cache_[relPath] = p;
    return p;
}

GameObject* Library::build(const Prepared& p, GameObject* parent, std::vector<std::string>* errors,
                           std::vector<GameObject*>* roots) {
    BuildContext ctx{p, *errors, {}, {}};
    for (auto& r : p.roots)
        buildObject(r, parent, true, ctx, roots);
    auto resolve = [&ctx, scene = p.scene](std::string_view path) -> GameObject* {
        if (!scene && (path.empty() || path == ".")) path = "";
        auto it = ctx.paths.find(path);
        return it == ctx.paths.end() ? nullptr : it->second;
    };
    using Pass = JsonFieldReader::Pass;
    for (Pass pass : {Pass::Values, Pass::References, Pass::Check}) {
        // A reference that did not resolve needs no second message about its type.
        if (pass == Pass::Check && !errors->empty()) break;
        for (auto& item : ctx.items) {
            JsonFieldReader r(*item.data, pass, {p.file, *item.path, *item.type}, resolve, errors);
            item.component->visitFields(r);
            if (pass == Pass::Values) r.reportUnknown();
        }
    }
    if (!errors->empty()) {
        for (GameObject* r : *roots)
            destroyImmediate(r);
        roots->clear();
        return nullptr;
    }
    for (size_t i = 0; i < roots->size(); ++i)
        (*roots)[i]->setActive(p.roots[i].active);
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
    if (p->scene) {
        logError("template '", name, "': ", p->file, " is a scene");
        return nullptr;
    }
    std::vector<std::string> errors;
    std::vector<GameObject*> roots;
    GameObject* o = build(*p, parent, &errors, &roots);
    for (auto& e : errors)
        logError("template '", name, "': ", e);
    return o;
}

GameObject* Library::instantiateDocument(const nlohmann::json& doc, const std::string& file,
                                         GameObject* parent) {
    std::vector<std::string> errors;
    auto p = prepare(doc, file, false, errors);
    std::vector<GameObject*> roots;
    GameObject* o = p ? build(*p, parent, &errors, &roots) : nullptr;
    for (auto& e : errors)
        logError(e);
    return o;
}

std::shared_ptr<InstantiateRequest> Library::instantiateAsync(const std::string& name, GameObject* parent) {
    auto req = std::make_shared<InstantiateRequest>();
    std::weak_ptr<bool> alive = alive_;
    Ref<GameObject> parentRef(parent);
    bool hadParent = parent != nullptr;
    delayedCall(
        nullptr, 0,
        [this, alive, req, name, parentRef, hadParent] {
            req->done = true;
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
    if (!registerScene(name)) return nullptr;
    return Engine::get().scenes().loadAdditive(name);
}

}  // namespace engine::content

namespace engine {

void registerEngineComponents() {
    registerAnimComponents();
    registerRenderComponents();
    registerUiComponents();
    registerPhysicsComponents();
}

}  // namespace engine
