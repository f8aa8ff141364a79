/*
 * Turns the members of a component's JSON into C++ values, one overload per type, and collects
 * messages for those that do not fit. The component's visitFields calls the overloads with its
 * field names; take looks the name up and hands back the JSON only in the pass that field type
 * belongs to. Plain values are read in Values, links to objects and components in References and
 * Check. A plain value of the wrong type adds an error and leaves the field as it was. take also
 * notes names in used_, so reportUnknown can list the rest after the visit.
 */
#include "engine/content/json_field_reader.hpp"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/log.hpp"

namespace engine::content {

// __cxa_demangle hands back a malloc'd buffer, hence the unique_ptr with std::free. If demangling
// fails, the raw name is returned, so a message still has something to show.
std::string typeName(const std::type_info& t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status),
                                             std::free);
    return status == 0 && d ? std::string(d.get()) : std::string(t.name());
}

// data and errors are not copied, so both must outlive the reader. resolve is called only for
// non-null links in the References pass; a reader used just for plain values may get nullptr, as
// prepareTransform does.
JsonFieldReader::JsonFieldReader(const nlohmann::json& data, Pass pass, Where where, Resolver resolve,
                                 std::vector<std::string>* errors)
    : data_(data), pass_(pass), where_(std::move(where)), resolve_(std::move(resolve)), errors_(errors) {}

void JsonFieldReader::error(const char* name, const std::string& what) {
    errors_->push_back(cat(where_.file, ": object '", where_.objectPath.empty() ? "." : where_.objectPath,
                           "' component '", where_.component, "' field '", name, "': ", what));
}

const nlohmann::json* JsonFieldReader::take(const char* name, Pass pass) {
    if (!data_.is_object()) return nullptr;
    auto it = data_.find(name);
    if (it == data_.end()) return nullptr;
    // Must come before the pass test: in the Values pass a reference field gets nullptr back but
    // still counts as used, or reportUnknown would call it "no such field".
    used_.insert(name);
    return pass_ == pass ? &*it : nullptr;
}

// Compares against the names taken by this instance alone; called before the visit is over, it
// would report valid members not reached yet.
void JsonFieldReader::reportUnknown() {
    if (!data_.is_object()) return;
    for (auto& [k, v] : data_.items())
        if (!reserved(k) && !used_.count(k)) error(k.c_str(), "no such field");
}

namespace {
bool readFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d)) return false;
    out = static_cast<float>(d);
    return true;
}
// [x, y(, z)] or {"x", "y"(, "z")}.
bool readFloats(const nlohmann::json& j, float* out, size_t minN, size_t maxN, const char* const* keys) {
    // The length is checked before the loop because out has room for maxN floats only. out may be
    // partly written when a later element fails, so callers pass a scratch buffer and copy it on
    // success.
    if (j.is_array()) {
        if (j.size() < minN || j.size() > maxN) return false;
        for (size_t i = 0; i < j.size(); ++i)
            if (!readFloat(j[i], out[i])) return false;
        return true;
    }
    if (j.is_object()) {
        size_t found = 0;
        for (size_t i = 0; i < maxN; ++i) {
            auto it = j.find(keys[i]);
            if (it == j.end()) {
                // The first minN keys are required; a missing optional one leaves whatever default
                // the caller put in out[i].
                if (i < minN) return false;
                continue;
            }
            if (!readFloat(*it, out[i])) return false;
            ++found;
        }
        // Rejects stray keys by count: {"x": 1, "y": 2, "q": 3} gives found 2 against size 3 and
        // fails. With maxN 2 a "z" is stray in the same way.
        return found == j.size();
    }
    return false;
}
constexpr const char* kXyz[] = {"x", "y", "z"};
constexpr const char* kRect[] = {"x", "y", "w", "h"};
constexpr const char* kRgba[] = {"r", "g", "b", "a"};

bool readColor(const nlohmann::json& j, Color& c) {
    if (j.is_string()) {
        bool ok = false;
        Color v = Color::fromHex(j.get<std::string>(), &ok);
        if (ok) c = v;
        return ok;
    }
    // Alpha falls back to 1 here, not to the old value of c: [1, 0, 0] yields opaque red even if
    // the field was translucent before.
    float f[4] = {1, 1, 1, 1};
    if (!readFloats(j, f, 3, 4, kRgba)) return false;
    c = {f[0], f[1], f[2], f[3]};
    return true;
}
}  // namespace

void JsonFieldReader::field(const char* name, bool& v) {
    if (auto j = take(name, Pass::Values)) {
        if (j->is_boolean())
            v = j->get<bool>();
        else
            error(name, "expected true or false");
    }
}

void JsonFieldReader::field(const char* name, int& v) {
    if (auto j = take(name, Pass::Values)) {
        // Compared as int64_t before narrowing, so 3000000000 is refused instead of wrapping. 3.0
        // is refused too, since the parser stores it as a floating-point number.
        if (j->is_number_integer() && j->get<int64_t>() >= INT32_MIN && j->get<int64_t>() <= INT32_MAX)
            v = j->get<int>();
        else
            error(name, "expected a whole number");
    }
}

void JsonFieldReader::field(const char* name, float& v) {
    if (auto j = take(name, Pass::Values))
        if (!readFloat(*j, v)) error(name, "expected a number");
}

void JsonFieldReader::field(const char* name, std::string& v) {
    if (auto j = take(name, Pass::Values)) {
        if (j->is_string())
            v = j->get<std::string>();
        else
            error(name, "expected a string");
    }
}

void JsonFieldReader::field(const char* name, Vec2& v) {
    if (auto j = take(name, Pass::Values)) {
        float f[2];
        if (readFloats(*j, f, 2, 2, kXyz))
            v = {f[0], f[1]};
        else
            error(name, "expected [x, y]");
    }
}

void JsonFieldReader::field(const char* name, Vec3& v) {
    if (auto j = take(name, Pass::Values)) {
        float f[3] = {v.x, v.y, v.z};  // a missing z keeps its value (scale stays 1)
        if (readFloats(*j, f, 2, 3, kXyz))
            v = {f[0], f[1], f[2]};
        else
            error(name, "expected [x, y] or [x, y, z]");
    }
}

void JsonFieldReader::field(const char* name, Color& v) {
    if (auto j = take(name, Pass::Values))
        if (!readColor(*j, v)) error(name, "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] in 0..1");
}

void JsonFieldReader::field(const char* name, Rect& v) {
    if (auto j = take(name, Pass::Values)) {
        float f[4];
        if (readFloats(*j, f, 4, 4, kRect))
            v = {f[0], f[1], f[2], f[3]};
        else
            error(name, "expected [x, y, w, h]");
    }
}

namespace {
template <class T, class F>
bool readArray(const nlohmann::json& j, std::vector<T>& out, F one) {
    if (!j.is_array()) return false;
    // Built aside and moved over at the end, so one bad element rejects the whole array and keeps
    // the old contents. An empty array is valid and empties the vector.
    std::vector<T> tmp;
    tmp.reserve(j.size());
    for (auto& e : j) {
        T v{};
        if (!one(e, v)) return false;
        tmp.push_back(std::move(v));
    }
    out = std::move(tmp);
    return true;
}
}  // namespace

void JsonFieldReader::field(const char* name, std::vector<int>& v) {
    if (auto j = take(name, Pass::Values))
        if (!readArray(*j, v, [](const nlohmann::json& e, int& o) {
                if (!e.is_number_integer() || e.get<int64_t>() < INT32_MIN || e.get<int64_t>() > INT32_MAX)
                    return false;
                o = e.get<int>();
                return true;
            }))
            error(name, "expected an array of whole numbers");
}

void JsonFieldReader::field(const char* name, std::vector<float>& v) {
    if (auto j = take(name, Pass::Values))
        if (!readArray(*j, v, [](const nlohmann::json& e, float& o) { return readFloat(e, o); }))
            error(name, "expected an array of numbers");
}

void JsonFieldReader::field(const char* name, std::vector<std::string>& v) {
    if (auto j = take(name, Pass::Values))
        if (!readArray(*j, v, [](const nlohmann::json& e, std::string& o) {
                if (!e.is_string()) return false;
                o = e.get<std::string>();
                return true;
            }))
            error(name, "expected an array of strings");
}

void JsonFieldReader::field(const char* name, std::vector<Vec2>& v) {
    if (auto j = take(name, Pass::Values))
        if (!readArray(*j, v, [](const nlohmann::json& e, Vec2& o) {
                float f[2];
                if (!readFloats(e, f, 2, 2, kXyz)) return false;
                o = {f[0], f[1]};
                return true;
            }))
            error(name, "expected an array of [x, y]");
}

void JsonFieldReader::field(const char* name, nlohmann::json& v) {
    if (auto j = take(name, Pass::Values)) v = *j;
}

GameObject* JsonFieldReader::resolveObject(const char* name, const nlohmann::json& j) {
    if (!j.is_string()) {
        error(name, "expected an object path (or null)");
        return nullptr;
    }
    std::string path = j.get<std::string>();
    GameObject* o = resolve_(path);
    if (!o) error(name, cat("reference '", path, "' does not resolve to an object of this file"));
    return o;
}

Component* JsonFieldReader::resolveComponent(const char* name, const nlohmann::json& j,
                                             const std::type_info& type) {
    if (!j.is_string()) {
        error(name, "expected \"path:Type\" (or null)");
        return nullptr;
    }
    std::string ref = j.get<std::string>();
    // Split at the last colon: "Panel/Title:Text" gives path "Panel/Title" and type "Text".
    // Without a colon the whole string is the path and the field's own type is searched for.
    size_t colon = ref.rfind(':');
    std::string path = colon == std::string::npos ? ref : ref.substr(0, colon);
    std::string tname = colon == std::string::npos ? "" : ref.substr(colon + 1);
    GameObject* o = resolve_(path);
    if (!o) {
        error(name, cat("reference '", ref, "' does not resolve to an object of this file"));
        return nullptr;
    }
    const std::type_info* want = &type;
    if (!tname.empty()) {
        want = ComponentTypes::typeOf(tname);
        if (!want) {
            error(name, cat("reference '", ref, "' names unknown component type '", tname, "'"));
            return nullptr;
        }
    }
    // Exact type match, first hit wins: a component derived from the wanted type is not found. A
    // type named in the reference need not fit the field at this point; the Check pass tests that.
    for (auto& c : o->components())
        if (typeid(*c) == *want) return c.get();
    if (tname.empty())
        error(name,
              cat("reference '", ref, "': the object has no ", typeName(type), " (write \"path:TypeName\")"));
    else
        error(name, cat("reference '", ref, "': the object has no ", tname));
    return nullptr;
}

void JsonFieldReader::field(const char* name, Ref<GameObject>& v) {
    // JSON null clears the link without an error; a failed lookup also stores nullptr, but with
    // one.
    if (auto j = take(name, Pass::References)) v = j->is_null() ? nullptr : resolveObject(name, *j);
}

void JsonFieldReader::field(const char* name, std::vector<Ref<GameObject>>& v) {
    if (auto j = take(name, Pass::References)) {
        if (!j->is_array()) return error(name, "expected an array of object paths");
        v.clear();
        for (auto& e : *j)
            v.emplace_back(e.is_null() ? nullptr : resolveObject(name, e));
    }
}

void JsonFieldReader::componentRef(const char* name, Ref<Component>& v, const std::type_info& type) {
    if (auto j = take(name, Pass::References)) v = j->is_null() ? nullptr : resolveComponent(name, *j, type);
    // The two take calls belong to different passes, so at most one body runs. Here a string in
    // the JSON with v empty means that no component of the field's type ended up in v.
    if (auto j = take(name, Pass::Check))
        if (!j->is_null() && j->is_string() && !v)
            error(name, cat("reference '", j->get<std::string>(), "' is not a ", typeName(type)));
}

void JsonFieldReader::componentRefs(const char* name, std::vector<Ref<Component>>& v,
                                    const std::type_info& type) {
    if (auto j = take(name, Pass::References)) {
        if (!j->is_array()) return error(name, "expected an array of \"path:Type\"");
        v.clear();
        // Unresolved elements stay in as nullptr: the Check branch pairs v[i] with element i, and
        // skipping one would shift the later pairs.
        for (auto& e : *j)
            v.emplace_back(e.is_null() ? nullptr : resolveComponent(name, e, type));
    }
    if (auto j = take(name, Pass::Check)) {
        if (!j->is_array()) return;
        for (size_t i = 0; i < j->size() && i < v.size(); ++i)
            if ((*j)[i].is_string() && !v[i])
                error(name, cat("reference '", (*j)[i].get<std::string>(), "' is not a ", typeName(type)));
    }
}

}  // namespace engine::content
