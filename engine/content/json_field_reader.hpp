#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/fields.hpp"

namespace engine::content {

// Sets a component's fields from the JSON object of its data. Runs in three passes over each component so
// that references may point forward in the file: values first (everything but references), then
// references once every object of the file exists, then a check that each reference landed on a
// component of the field's type. Problems are appended to `errors`, each naming the file, the object's
// path, the component and the field.
class JsonFieldReader final : public FieldVisitor {
public:
    enum class Pass { Values, References, Check };
    struct Where {
        std::string file, objectPath, component;
    };
    // Finds an object of the same file by path; nullptr when there is none.
    using Resolver = std::function<GameObject*(std::string_view path)>;

    JsonFieldReader(const nlohmann::json& data, Pass pass, Where where, Resolver resolve,
                    std::vector<std::string>* errors);
    // Reports the data members no field took (call after visitFields, in the Values pass).
    void reportUnknown();

    void field(const char* name, bool& v) override;
    void field(const char* name, int& v) override;
    void field(const char* name, float& v) override;
    void field(const char* name, std::string& v) override;
    void field(const char* name, Vec2& v) override;
    void field(const char* name, Vec3& v) override;
    void field(const char* name, Color& v) override;
    void field(const char* name, Rect& v) override;
    void field(const char* name, std::vector<int>& v) override;
    void field(const char* name, std::vector<float>& v) override;
    void field(const char* name, std::vector<std::string>& v) override;
    void field(const char* name, std::vector<Vec2>& v) override;
    void field(const char* name, Ref<GameObject>& v) override;
    void field(const char* name, std::vector<Ref<GameObject>>& v) override;
    void componentRef(const char* name, Ref<Component>& v, const std::type_info& type) override;
    void componentRefs(const char* name, std::vector<Ref<Component>>& v, const std::type_info& type) override;
    void field(const char* name, nlohmann::json& v) override;
    using FieldVisitor::field;

    // Members of a component's data that are not fields.
    static bool reserved(std::string_view key) { return key == "type" || key == "enabled"; }

private:
    const nlohmann::json* take(const char* name, Pass pass);
    void error(const char* name, const std::string& what);
    GameObject* resolveObject(const char* name, const nlohmann::json& j);
    Component* resolveComponent(const char* name, const nlohmann::json& j, const std::type_info& type);

    const nlohmann::json& data_;
    Pass pass_;
    Where where_;
    Resolver resolve_;
    std::vector<std::string>* errors_;
    std::set<std::string> used_;
};

// Readable C++ type name for messages.
std::string typeName(const std::type_info& t);

}  // namespace engine::content
