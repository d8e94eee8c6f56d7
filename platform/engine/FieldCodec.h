#pragma once
// How a field value of each C++ type is read from and written to a document (JSON).
#include "platform/engine/Color.h"
#include "platform/engine/JsonText.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Vector2.h"
#include "platform/engine/Vector3.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace kw {

class GameObject;
class Component;

// A document value that does not fit its field.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reference fields are set after the whole tree exists; the loader collects them here.
struct ReferenceResolver {
    // Finds the object a reference value names ({"ref": "<local id>"} or {"path": "A/B"}); null if none.
    std::function<GameObject*(const nlohmann::json&)> find;
    std::vector<std::function<void()>> pending;
    std::string where;
};

GameObject* ResolveObject(ReferenceResolver& r, const nlohmann::json& j);

template <class T, class = void> struct FieldCodec;

namespace detail {
// "entry 2 (\"Gem Spin\")": which element of a list a fault is in, by its name where it has one.
inline std::string EntryName(const nlohmann::json& list, size_t i) {
    std::string where = "entry " + std::to_string(i);
    if (list[i].is_object())
        if (auto it = list[i].find("name"); it != list[i].end() && it->is_string())
            where += " (\"" + TextExcerpt(it->get_ref<const std::string&>(), 40) + "\")";
    return where;
}

// A document number that the field's type can hold. A plain conversion would wrap a whole number that is
// too large and turn a too large decimal into infinity, both silently.
template <class T> T Number(const nlohmann::json& j, const char* what) {
    if (!j.is_number()) throw FieldError(std::string("expected ") + what + ", got " + JsonExcerpt(j));
    if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) throw FieldError("expected a whole number, got " + JsonExcerpt(j));
        bool fits;
        if (j.is_number_unsigned()) {
            fits = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        } else {
            auto v = j.get<std::int64_t>();
            fits = v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                   (v < 0 || static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(std::numeric_limits<T>::max()));
        }
        if (!fits)
            throw FieldError("expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) +
                             " to " + std::to_string(std::numeric_limits<T>::max()) + ", got " +
                             JsonExcerpt(j));
        return j.get<T>();
    } else {
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
            throw FieldError(std::string("expected ") + what + " within the range of a " +
                             (sizeof(T) == sizeof(float) ? "float" : "double") + ", got " + JsonExcerpt(j));
        return static_cast<T>(d);
    }
}
} // namespace detail

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(T& out, const nlohmann::json& j, ReferenceResolver&) { out = detail::Number<T>(j, "a number"); }
    static nlohmann::json Write(const T& v) { return v; }
};

template <> struct FieldCodec<bool> {
    static void Read(bool& out, const nlohmann::json& j, ReferenceResolver&) {
        if (!j.is_boolean()) throw FieldError("expected true or false, got " + JsonExcerpt(j));
        out = j.get<bool>();
    }
    static nlohmann::json Write(const bool& v) { return v; }
};

template <> struct FieldCodec<std::string> {
    static void Read(std::string& out, const nlohmann::json& j, ReferenceResolver&) {
        if (!j.is_string()) throw FieldError("expected a string, got " + JsonExcerpt(j));
        out = j.get<std::string>();
    }
    static nlohmann::json Write(const std::string& v) { return v; }
};

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    static void Read(T& out, const nlohmann::json& j, ReferenceResolver&) {
        if (!j.is_number_integer()) throw FieldError("expected the enum's number, got " + JsonExcerpt(j));
        out = static_cast<T>(detail::Number<int>(j, "the enum's number"));
    }
    static nlohmann::json Write(const T& v) { return static_cast<int>(v); }
};

namespace detail {
inline std::vector<float> Floats(const nlohmann::json& j, size_t n, const char* what) {
    if (!j.is_array() || j.size() != n)
        throw FieldError(std::string("expected ") + what + ", got " + JsonExcerpt(j));
    std::vector<float> v;
    for (auto& e : j) {
        if (!e.is_number()) throw FieldError(std::string("expected ") + what + ", got " + JsonExcerpt(j));
        v.push_back(Number<float>(e, what));
    }
    return v;
}
} // namespace detail

template <> struct FieldCodec<Vector2> {
    static void Read(Vector2& out, const nlohmann::json& j, ReferenceResolver&) {
        auto f = detail::Floats(j, 2, "[x, y]");
        out = {f[0], f[1]};
    }
    static nlohmann::json Write(const Vector2& v) { return {v.x, v.y}; }
};

template <> struct FieldCodec<Vector3> {
    static void Read(Vector3& out, const nlohmann::json& j, ReferenceResolver&) {
        auto f = detail::Floats(j, 3, "[x, y, z]");
        out = {f[0], f[1], f[2]};
    }
    static nlohmann::json Write(const Vector3& v) { return {v.x, v.y, v.z}; }
};

// Rotations are written as Euler angles in degrees.
template <> struct FieldCodec<Quaternion> {
    static void Read(Quaternion& out, const nlohmann::json& j, ReferenceResolver&) {
        auto f = detail::Floats(j, 3, "Euler angles [x, y, z]");
        out = Quaternion::Euler(f[0], f[1], f[2]);
    }
    static nlohmann::json Write(const Quaternion& q) {
        Vector3 e = q.EulerAngles();
        return {e.x, e.y, e.z};
    }
};

// Colours as [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <> struct FieldCodec<Color> {
    static void Read(Color& out, const nlohmann::json& j, ReferenceResolver&);
    static nlohmann::json Write(const Color& c) { return {c.r, c.g, c.b, c.a}; }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static void Read(std::vector<T>& out, const nlohmann::json& j, ReferenceResolver& r) {
        if (!j.is_array()) throw FieldError("expected a list, got " + JsonExcerpt(j));
        out.clear();
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            try {
                FieldCodec<T>::Read(out[i], j[i], r);
            } catch (const FieldError& e) {
                throw FieldError(detail::EntryName(j, i) + ": " + e.what());
            }
    }
    static nlohmann::json Write(const std::vector<T>& v) {
        auto a = nlohmann::json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

template <class T, size_t N> struct FieldCodec<std::array<T, N>> {
    static void Read(std::array<T, N>& out, const nlohmann::json& j, ReferenceResolver& r) {
        if (!j.is_array() || j.size() != N)
            throw FieldError("expected a list of " + std::to_string(N) + ", got " + JsonExcerpt(j));
        for (size_t i = 0; i < N; ++i)
            try {
                FieldCodec<T>::Read(out[i], j[i], r);
            } catch (const FieldError& e) {
                throw FieldError(detail::EntryName(j, i) + ": " + e.what());
            }
    }
    static nlohmann::json Write(const std::array<T, N>& v) {
        auto a = nlohmann::json::array();
        for (auto& e : v) a.push_back(FieldCodec<T>::Write(e));
        return a;
    }
};

// References to objects or components of the same document; resolved once the tree is built.
// Targets are written into the field in place, so the field must outlive the load (it does: it is a
// member of a component the scene owns).
template <class T> struct ObjectRefCodec {
    static T* Pick(GameObject* go);
    static void Read(T*& out, const nlohmann::json& j, ReferenceResolver& r) {
        out = nullptr;
        if (j.is_null()) return;
        // The resolver reads the name as a string later, when nothing can report it with its place.
        const bool byRef = j.is_object() && j.contains("ref");
        const bool byPath = j.is_object() && j.contains("path");
        if (byRef == byPath || (byRef && !j["ref"].is_string()) || (byPath && !j["path"].is_string()))
            throw FieldError("expected a reference {\"ref\": id} or {\"path\": \"A/B\"} with a string, got " +
                             JsonExcerpt(j));
        T** slot = &out;
        nlohmann::json copy = j;
        std::string where = r.where;
        r.pending.push_back([slot, copy, &r, where] {
            GameObject* go = ResolveObject(r, copy);
            if (!go) throw FieldError(where + ": no object for reference " + JsonExcerpt(copy));
            T* target = Pick(go);
            if (!target)
                throw FieldError(where + ": the object of reference " + JsonExcerpt(copy) +
                                 " has no such component");
            *slot = target;
        });
    }
};

} // namespace kw

#include "platform/engine/GameObject.h"
#include "platform/engine/JsonText.h"

namespace kw {

template <class T> T* ObjectRefCodec<T>::Pick(GameObject* go) {
    if constexpr (std::is_same_v<T, GameObject>)
        return go;
    else
        return go->GetComponent<T>();
}

template <class T> struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static void Read(T*& out, const nlohmann::json& j, ReferenceResolver& r) { ObjectRefCodec<T>::Read(out, j, r); }
    static nlohmann::json Write(T* const& v) {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return nlohmann::json{{"path", v->Path()}};
        else
            return nlohmann::json{{"path", v->gameObject()->Path()}};
    }
};

template <class T> struct FieldCodec<Ref<T>> {
    static void Read(Ref<T>& out, const nlohmann::json& j, ReferenceResolver& r) {
        out.Reset();
        if (j.is_null()) return;
        // Resolve into a raw slot, then wrap it; the slot lives with the resolver's pending list.
        auto holder = std::make_shared<T*>(nullptr);
        ObjectRefCodec<T>::Read(*holder, j, r);
        auto inner = std::move(r.pending.back());
        r.pending.back() = [inner, holder, &out] {
            inner();
            out = Ref<T>(*holder);
        };
    }
    static nlohmann::json Write(const Ref<T>& v) { return FieldCodec<T*>::Write(v.Get()); }
};

} // namespace kw
