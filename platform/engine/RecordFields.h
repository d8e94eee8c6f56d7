#pragma once
// Plain records (settings, list entries) declare their fields once, like components do, so a document can
// set any of them and a wrong name or a value of the wrong kind is an error naming the field.
//
//   struct AdSettings { std::string bannerId; float delay = 2;
//       static void Describe(RecordFields<AdSettings>& f) {
//           f.Field("bannerId", &AdSettings::bannerId).Field("delay", &AdSettings::delay).Seconds().Range(0,
//           10); } };
//
// A described record can be a field of another record or of a component, alone or in a list.
//
// Settings records are read field by field instead (ReadFieldByField): one bad value costs that value, not
// the record, so a typo in one field does not switch off everything else the record configures.
#include "platform/engine/FieldCodec.h"
#include "platform/engine/JsonText.h"

#include <cmath>
#include <concepts>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kw {

template <class T> class RecordFields;

template <class T>
concept DescribedRecord = std::is_class_v<T> && requires(RecordFields<T>& f) {
    T::Describe(f);
};

// What a field-by-field read found wrong, a line each, naming the file and the field.
using FieldWarnings = std::vector<std::string>;

// How a number of a settings record is judged, beyond fitting its type.
struct FieldRule {
    // The editor's slider: a value outside it is used as stored, with a warning.
    std::optional<std::pair<double, double>> editorRange;
    // The values that can work at all: one outside keeps the default, with a warning.
    std::optional<std::pair<double, double>> validRange;
    // A time in seconds: a negative one cannot work.
    bool seconds = false;
};

namespace detail {
inline std::string Excerpt(const nlohmann::json& j) {
    return JsonExcerpt(j, 40);
}
inline std::string Bound(double d) {
    return d == std::floor(d) && std::fabs(d) < 1e15 ? std::to_string(static_cast<long long>(d))
                                                     : nlohmann::json(d).dump();
}
inline std::string Bounds(const std::pair<double, double>& r) {
    return Bound(r.first) + " to " + Bound(r.second);
}
template <class V> struct IsRecordList : std::false_type {};
template <DescribedRecord V> struct IsRecordList<std::vector<V>> : std::true_type {};
} // namespace detail

// where is the file; nested says that it already names a field, so that a field inside reads "a.b".
template <DescribedRecord T>
void ReadFieldByField(T& out, const nlohmann::json& j, const std::string& where, FieldWarnings& warnings,
                      const char* skipKey = nullptr, bool nested = false);

// One value of a settings record read by the rule above; out keeps its value when the document's cannot
// be used.
template <class V>
void ReadValueByRule(V& out, const nlohmann::json& j, const FieldRule& rule, const std::string& where,
                     FieldWarnings& warnings) {
    if constexpr (DescribedRecord<V>) {
        ReadFieldByField(out, j, where, warnings, nullptr, true);
    } else if constexpr (detail::IsRecordList<V>::value) {
        if (!j.is_array()) {
            warnings.push_back(where + ": expected a list, got " + detail::Excerpt(j) +
                               "; it keeps its default");
            return;
        }
        V read(j.size());
        for (size_t i = 0; i < j.size(); ++i)
            ReadFieldByField(read[i], j[i], where + "[" + std::to_string(i) + "]", warnings, nullptr, true);
        out = std::move(read);
    } else {
        V value = out;
        ReferenceResolver none; // settings hold no references to scene objects
        try {
            FieldCodec<V>::Read(value, j, none);
        } catch (const FieldError& e) {
            warnings.push_back(where + ": " + e.what() + "; it keeps its default " +
                               detail::Excerpt(FieldCodec<V>::Write(out)));
            return;
        }
        if constexpr (std::is_arithmetic_v<V> || std::is_enum_v<V>) {
            // The document's number, not the converted one: an enum's cast would hide a value it cannot hold.
            const double d = j.is_number() ? j.get<double>() : double(value);
            const bool invalid =
                (rule.seconds && d < 0) ||
                (rule.validRange && (d < rule.validRange->first || d > rule.validRange->second));
            if (invalid) {
                warnings.push_back(where + " is " + detail::Excerpt(j) + ", which cannot work" +
                                   (rule.validRange
                                        ? " (it must be from " + detail::Bounds(*rule.validRange) + ")"
                                        : std::string(" (a time cannot be negative)")) +
                                   "; it keeps its default " + detail::Excerpt(FieldCodec<V>::Write(out)));
                return;
            }
            if (rule.editorRange && (d < rule.editorRange->first || d > rule.editorRange->second))
                warnings.push_back(where + " is " + detail::Excerpt(j) + ", outside its editor range " +
                                   detail::Bounds(*rule.editorRange) + "; it is used as stored");
        }
        out = std::move(value);
    }
}

template <class T> class RecordFields {
  public:
    struct Entry {
        std::string name;
        std::function<void(T&, const nlohmann::json&, ReferenceResolver&)> read;
        std::function<nlohmann::json(const T&)> write;
        std::function<void(T&, const nlohmann::json&, const FieldRule&, const std::string&, FieldWarnings&)>
            readByRule;
        FieldRule rule;
    };
    template <class F> RecordFields& Field(const std::string& name, F T::*member) {
        return Field<F>(
            name, [member](const T& t) { return t.*member; },
            [member](T& t, F v) { t.*member = std::move(v); });
    }
    // A field that is not a plain member (an atomic flag, a record held by pointer): read and written
    // through a copy.
    template <class F>
    RecordFields& Field(const std::string& name, std::function<F(const T&)> get,
                        std::function<void(T&, F)> set) {
        Entry e;
        e.name = name;
        e.read = [get, set](T& t, const nlohmann::json& j, ReferenceResolver& r) {
            F v = get(t);
            FieldCodec<F>::Read(v, j, r);
            set(t, std::move(v));
        };
        e.write = [get](const T& t) { return FieldCodec<F>::Write(get(t)); };
        e.readByRule = [get, set](T& t, const nlohmann::json& j, const FieldRule& rule,
                                  const std::string& where, FieldWarnings& warnings) {
            F v = get(t);
            ReadValueByRule(v, j, rule, where, warnings);
            set(t, std::move(v));
        };
        _entries.push_back(std::move(e));
        return *this;
    }
    // Rules for the field added last.
    RecordFields& Range(double low, double high) {
        _entries.back().rule.editorRange = std::pair{low, high};
        return *this;
    }
    RecordFields& Within(double low, double high) {
        _entries.back().rule.validRange = std::pair{low, high};
        return *this;
    }
    RecordFields& Seconds() {
        _entries.back().rule.seconds = true;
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

// Each field on its own: a value outside its editor range is used as stored; a value that cannot work
// (not finite, a negative time, outside what its field can hold) or of the wrong kind keeps the default;
// a field the record does not have is ignored. Each of these adds a warning naming where and the field.
template <DescribedRecord T>
void ReadFieldByField(T& out, const nlohmann::json& j, const std::string& where, FieldWarnings& warnings,
                      const char* skipKey, bool nested) {
    if (!j.is_object()) {
        warnings.push_back(where + ": expected an object {\"field\": value, ...}, got " + detail::Excerpt(j) +
                           "; it keeps its defaults");
        return;
    }
    const RecordFields<T>& fields = FieldsOf<T>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if ((skipKey && it.key() == skipKey) || it.key() == "comment") continue;
        const std::string at = where + (nested ? "." : ": ") + it.key();
        const auto* entry = fields.Find(it.key());
        if (!entry) {
            warnings.push_back(at + ": unknown field; it is ignored");
            continue;
        }
        entry->readByRule(out, it.value(), entry->rule, at, warnings);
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
