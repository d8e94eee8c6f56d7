#pragma once
// Each component type declares its document name and fields once, so documents can create it, set any
// public field, and be told when a field name is wrong.
#include "platform/engine/Component.h"
#include "platform/engine/FieldCodec.h"
#include "platform/engine/JsonText.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kw {

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, ReferenceResolver&)> read;
    std::function<nlohmann::json(const Component&)> write;
};

struct ComponentTypeInfo {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    const FieldInfo* FindField(const std::string& field) const;
};

template <class T> class ComponentTypeBuilder {
public:
    explicit ComponentTypeBuilder(ComponentTypeInfo& info) : _info(info) {}
    // The member may belong to a base class of T (shared fields of a widget family).
    template <class F, class B> ComponentTypeBuilder& Field(const std::string& name, F B::*member) {
        static_assert(std::is_base_of_v<B, T>, "the field must be a member of the component or its base");
        for (auto& f : _info.fields)
            if (f.name == name) return *this;
        _info.fields.push_back(FieldInfo{
            name,
            [member](Component& c, const nlohmann::json& j, ReferenceResolver& r) {
                FieldCodec<F>::Read(static_cast<B&>(static_cast<T&>(c)).*member, j, r);
            },
            [member](const Component& c) {
                return FieldCodec<F>::Write(static_cast<const B&>(static_cast<const T&>(c)).*member);
            }});
        return *this;
    }
    // A count the game acts on (a pool's size, a number of points) with the range it may take, so a
    // document cannot ask for billions of objects.
    template <class F, class B>
    ComponentTypeBuilder& Field(const std::string& name, F B::*member, F lo, F hi) {
        static_assert(std::is_arithmetic_v<F>, "only numbers have a range");
        Field(name, member);
        for (auto& f : _info.fields)
            if (f.name == name) {
                f.read = [member, lo, hi](Component& c, const nlohmann::json& j, ReferenceResolver& r) {
                    F v{};
                    FieldCodec<F>::Read(v, j, r);
                    if (v < lo || v > hi)
                        throw FieldError("expected a number from " + std::to_string(lo) + " to " +
                                         std::to_string(hi) + ", got " + JsonExcerpt(j));
                    static_cast<B&>(static_cast<T&>(c)).*member = v;
                };
                break;
            }
        return *this;
    }
    // For values behind a setter (the transform's pose, a widget that redraws on change).
    template <class F>
    ComponentTypeBuilder& Property(const std::string& name, std::function<F(const T&)> get, std::function<void(T&, F)> set) {
        _info.fields.push_back(FieldInfo{
            name,
            [set](Component& c, const nlohmann::json& j, ReferenceResolver& r) {
                F v{};
                FieldCodec<F>::Read(v, j, r);
                set(static_cast<T&>(c), v);
            },
            [get](const Component& c) { return FieldCodec<F>::Write(get(static_cast<const T&>(c))); }});
        return *this;
    }

private:
    ComponentTypeInfo& _info;
};

class ComponentRegistry {
public:
    // Registering twice keeps the first registration's fields and adds new ones.
    template <class T> static ComponentTypeBuilder<T> Register(const std::string& name) {
        ComponentTypeInfo& info = Slot(name);
        if (!info.create) {
            if constexpr (std::is_default_constructible_v<T>)
                info.create = [] {
                    auto c = std::make_unique<T>();
                    StampComponentEvents(c.get(), ComponentEventsOf<T>());
                    return std::unique_ptr<Component>(std::move(c));
                };
            info.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        }
        return ComponentTypeBuilder<T>(info);
    }
    static const ComponentTypeInfo* Find(const std::string& name);
    static const ComponentTypeInfo* FindFor(const Component& c);
    // Every registered field of a component as a JSON object, for tools and reports.
    static nlohmann::json Describe(const Component& c);

private:
    static ComponentTypeInfo& Slot(const std::string& name);
};

} // namespace kw
