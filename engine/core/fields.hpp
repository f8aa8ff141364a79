#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

// Visits a component's data fields by name, so that templates and scenes described as data can set them
// (and tools can read them). Components list their fields once, in visitFields.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool& v) = 0;
    virtual void field(const char* name, int& v) = 0;
    virtual void field(const char* name, float& v) = 0;
    virtual void field(const char* name, std::string& v) = 0;
    virtual void field(const char* name, Vec2& v) = 0;
    virtual void field(const char* name, Vec3& v) = 0;
    virtual void field(const char* name, Color& v) = 0;
    virtual void field(const char* name, Rect& v) = 0;
    virtual void field(const char* name, std::vector<int>& v) = 0;
    virtual void field(const char* name, std::vector<float>& v) = 0;
    virtual void field(const char* name, std::vector<std::string>& v) = 0;
    virtual void field(const char* name, std::vector<Vec2>& v) = 0;
    virtual void field(const char* name, Ref<GameObject>& v) = 0;
    virtual void field(const char* name, std::vector<Ref<GameObject>>& v) = 0;
    // A reference to a component of the given type (on an object of the same file, by path).
    virtual void componentRef(const char* name, Ref<Component>& v, const std::type_info& type) = 0;
    virtual void componentRefs(const char* name, std::vector<Ref<Component>>& v,
                               const std::type_info& type) = 0;
    // Structured data the component decodes itself (curves, animator graphs).
    virtual void field(const char* name, nlohmann::json& v) = 0;

    template <class T>
    requires std::is_base_of_v<Component, T>
    void field(const char* name, Ref<T>& v) {
        Ref<Component> c = v;
        componentRef(name, c, typeid(T));
        v = c.template as<T>();
    }
    template <class T>
    requires std::is_base_of_v<Component, T>
    void field(const char* name, std::vector<Ref<T>>& v) {
        std::vector<Ref<Component>> c(v.begin(), v.end());
        componentRefs(name, c, typeid(T));
        v.clear();
        for (auto& r : c)
            v.push_back(r.template as<T>());
    }
    template <class E>
    requires std::is_enum_v<E>
    void field(const char* name, E& v) {
        int i = static_cast<int>(v);
        field(name, i);
        v = static_cast<E>(i);
    }
};

// Component types by name, for content described as data. Each engine module and each game layer
// registers its types from one function (e.g. engine::registerUiComponents()), called at boot.
class ComponentTypes {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    struct Entry {
        Factory make;
        uint8_t hookMask;
        const std::type_info* type;
    };
    template <class T>
    static void add(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        uint8_t mask = 0;
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) mask |= 1;
        if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) mask |= 2;
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) mask |= 4;
        table()[name] = Entry{[] { return std::unique_ptr<Component>(std::make_unique<T>()); }, mask, &typeid(T)};
    }
    static bool has(const std::string& name) { return table().count(name) > 0; }
    // Adds a component of the named type to `obj`; nullptr when the type is unknown.
    static Component* addTo(GameObject* obj, const std::string& name) {
        auto it = table().find(name);
        if (it == table().end()) return nullptr;
        return obj->addComponent(it->second.make(), it->second.hookMask);
    }
    // The C++ type registered under `name`, to match component references by type; nullptr when unknown.
    static const std::type_info* typeOf(const std::string& name) {
        auto it = table().find(name);
        return it == table().end() ? nullptr : it->second.type;
    }
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto& [k, v] : table())
            out.push_back(k);
        return out;
    }

private:
    static std::map<std::string, Entry>& table() {
        static std::map<std::string, Entry> t;
        return t;
    }
};

}  // namespace engine
