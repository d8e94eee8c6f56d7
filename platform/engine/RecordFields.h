#pragma once
// Plain records (settings, list entries) declare their fields once, like components do, so a document can
// set any of them and a wrong name or a value of the wrong kind is an error naming the field.
//
//   struct AdSettings { std::string bannerId; bool initializeOnLoad = true;
//       static void Describe(RecordFields<AdSettings>& f) {
//           f.Field("bannerId", &AdSettings::bannerId).Field("initializeOnLoad",
//           &AdSettings::initializeOnLoad); } };
//
// A described record can be a field of another record or of a component, alone or in a list.
#include "platform/engine/FieldCodec.h"
#include "platform/engine/JsonText.h"

#include <concepts>
#include <functional>
#include <string>
#include <vector>

namespace kw {

template <class T> class RecordFields {
  public:
    struct Entry {
        std::string name;
        std::function<void(T&, const nlohmann::json&, ReferenceResolver&)> read;
        std::function<nlohmann::json(const T&)> write;
    };
    template <class F> RecordFields& Field(const std::string& name, F T::*member) {
        _entries.push_back(Entry{name,
                                 [member](T& t, const nlohmann::json& j, ReferenceResolver& r) {
                                     FieldCodec<F>::Read(t.*member, j, r);
                                 },
                                 [member](const T& t) { return FieldCodec<F>::Write(t.*member); }});
        return *this;
    }
    const Entry* Find(const std::string& name) const {
        for (auto& e : _entries)
            if (e.name == name) return &e;
        return nullptr;
    }
    const std::vector<Entry>& Entries() const { return _entries; }

  private:
    std::vector<Entry> _entries;
};

template <class T>
concept DescribedRecord = std::is_class_v<T> && requires(RecordFields<T>& f) {
    T::Describe(f);
};

template <DescribedRecord T> const RecordFields<T>& FieldsOf() {
    static const RecordFields<T> fields = [] {
        RecordFields<T> f;
        T::Describe(f);
        return f;
    }();
    return fields;
}

// Fields a document leaves out keep the record's initial values; a field the record does not have is an
// error. "comment" is for people and is left alone, and so is skipKey (a document's "type" line).
template <DescribedRecord T>
void ReadRecord(T& out, const nlohmann::json& j, ReferenceResolver& r, const char* skipKey = nullptr) {
    if (!j.is_object()) throw FieldError("expected an object {\"field\": value, ...}, got " + JsonExcerpt(j));
    const RecordFields<T>& fields = FieldsOf<T>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if ((skipKey && it.key() == skipKey) || it.key() == "comment") continue;
        const auto* entry = fields.Find(it.key());
        if (!entry) throw FieldError("unknown field \"" + it.key() + "\"");
        try {
            entry->read(out, it.value(), r);
        } catch (const FieldError& e) {
            throw FieldError(it.key() + ": " + e.what());
        }
    }
}

template <DescribedRecord T> struct FieldCodec<T, void> {
    static void Read(T& out, const nlohmann::json& j, ReferenceResolver& r) { ReadRecord(out, j, r); }
    static nlohmann::json Write(const T& v) {
        nlohmann::json o = nlohmann::json::object();
        for (auto& e : FieldsOf<T>().Entries())
            o[e.name] = e.write(v);
        return o;
    }
};

} // namespace kw
