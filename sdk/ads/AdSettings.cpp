/*
 * Turns a JSON document into an AdSettings record, refusing unknown fields, wrong types and
 * out-of-range numbers with a message that names the place. Bool, String, Float and Integer build
 * small readers, each bound to one variable; ReadObject walks an object and hands each value to
 * the reader listed under its key. FromJson runs this three times, from the outer object to the
 * legacy logo and then its offset, because each inner object is only known once the outer one has
 * been read. Fields left out of the document keep their defaults.
 */
#include "sdk/ads/AdSettings.h"
#include "platform/engine/JsonText.h"

#include <cmath>
#include <functional>
#include <map>

namespace Quillfen {

namespace {

using json = nlohmann::json;

// One field reader: false with the error filled when the value is wrong.
using Reader = std::function<bool(const json&, std::string&)>;

// The reader keeps a reference, so the variable must outlive it. Nothing is converted: 1 or "true"
// is refused.
Reader Bool(bool& out) {
    return [&out](const json& v, std::string& why) {
        // The comma operator fills the reason first and then makes false the returned value; the
        // other readers use the same form.
        if (!v.is_boolean()) return why = "must be true or false", false;
        out = v.get<bool>();
        return true;
    };
}

Reader String(std::string& out) {
    return [&out](const json& v, std::string& why) {
        if (!v.is_string()) return why = "must be a string", false;
        out = v.get<std::string>();
        return true;
    };
}

// Both bounds are allowed, and the test is made on the double before it is narrowed. For delay, 10
// passes while 10.01 is refused with the range written as 0.0 to 10.0.
Reader Float(float& out, double low, double high) {
    return [&out, low, high](const json& v, std::string& why) {
        if (!v.is_number()) return why = "must be a number", false;
        const double d = v.get<double>();
        // A NaN compares false with both bounds and would slip through without the isfinite test.
        if (!std::isfinite(d) || d < low || d > high)
            return why = "is " + kw::JsonExcerpt(v) + ", it must be from " + json(low).dump() + " to " +
                         json(high).dump(),
                   false;
        out = float(d);
        return true;
    };
}

// Callers need a high that is not negative and lies below the 64-bit maximum, since high is cast
// to unsigned and high + 1 is computed. A number written as 3.0 is a float to the parser and is
// refused.
Reader Integer(std::int64_t& out, std::int64_t low, std::int64_t high) {
    return [&out, low, high](const json& v, std::string& why) {
        if (!v.is_number_integer()) return why = "must be a whole number", false;
        // A huge unsigned value would wrap when read as signed: 18446744073709551615 would become
        // -1, which an offset accepts. Replacing it with high + 1 makes the range test below fail
        // as it must.
        const std::int64_t i = v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(high)
                                   ? high + 1
                                   : v.get<std::int64_t>();
        if (i < low || i > high)
            return why = "is " + kw::JsonExcerpt(v) + ", it must be from " + std::to_string(low) + " to " +
                         std::to_string(high),
                   false;
        out = i;
        return true;
    };
}

// Stops at the first error, when readers of earlier keys have already written their variables, so
// the caller must throw the partial result away.
bool ReadObject(const json& doc, const std::map<std::string, Reader>& fields, const std::string& where,
                std::string& error) {
    if (!doc.is_object()) return error = where + " must be an object", false;
    for (const auto& [key, value] : doc.items()) {
        if (key == "comment") continue; // a note for whoever edits the document
        auto it = fields.find(key);
        if (it == fields.end()) return error = where + ": unknown field \"" + key + "\"", false;
        std::string why;
        if (!it->second(value, why)) return error = where + ": \"" + key + "\" " + why, false;
    }
    return true;
}

} // namespace

// Returns the record only when all three passes succeed; otherwise the result is empty and error
// says why. The readers point at the locals below, which therefore have to stay in place until the
// last pass.
std::optional<AdSettings> AdSettings::FromJson(const json& doc, const std::string& source,
                                               std::string& error) {
    AdSettings s;
    // Enums and 32-bit numbers are read into 64-bit copies, so the range is checked before
    // anything is narrowed. The copies start from the defaults, which is what an absent field ends
    // up with.
    std::int64_t order = std::int64_t(s.adInitializationOrder);
    std::int64_t banner = std::int64_t(s.bannerPosition);
    LegacyAudioLogo legacy;
    std::int64_t anchor = std::int64_t(legacy.logoAnchor), offsetX = legacy.logoOffset.x,
                 offsetY = legacy.logoOffset.y, size = legacy.logoSize;
    constexpr std::int64_t I32 = 2147483647;
    // Inner objects are set aside here and read in a later pass. An absent one stays an empty
    // object, which passes with no field changed.
    json legacyDoc = json::object();
    const std::map<std::string, Reader> fields = {
        {"initializeOnLoad", Bool(s.initializeOnLoad)},
        {"showBannerOnLoad", Bool(s.showBannerOnLoad)},
        // Any 16-bit value is stored; one that names no ad kind is refused when the kinds are created.
        {"adInitializationOrder", Integer(order, 0, 65535)},
        {"delay", Float(s.delay, 0, 10)},
        {"interstitialInterval", Float(s.interstitialInterval, 5, 120)},
        {"resetTimerOnRewarded", Bool(s.resetTimerOnRewarded)},
        {"bannerPosition", Integer(banner, 0, 8)},
        {"iOS_IS_AdUnitID", String(s.iOS_IS_AdUnitID)},
        {"iOS_RV_AdUnitID", String(s.iOS_RV_AdUnitID)},
        {"iOS_BN_AdUnitID", String(s.iOS_BN_AdUnitID)},
        {"AOS_IS_AdUnitID", String(s.AOS_IS_AdUnitID)},
        {"AOS_RV_AdUnitID", String(s.AOS_RV_AdUnitID)},
        {"AOS_BN_AdUnitID", String(s.AOS_BN_AdUnitID)},
        {"hasAudioLogo", Bool(s.hasAudioLogo)},
        {"audioLogoAPIKey_Android", String(s.audioLogoAPIKey_Android)},
        {"audioLogoAPIKey_iOS", String(s.audioLogoAPIKey_iOS)},
        {"storeID", String(s.storeID)},
        {"legacyAudioLogo",
         [&legacyDoc](const json& v, std::string& why) {
             if (!v.is_object()) return why = "must be an object", false;
             legacyDoc = v;
             return true;
         }},
        {"autoInitializeInGameAds", Bool(s.autoInitializeInGameAds)},
        {"inGameAdsApiKey_Android", String(s.inGameAdsApiKey_Android)},
        {"inGameAdsApiKey_iOS", String(s.inGameAdsApiKey_iOS)},
    };
    if (!ReadObject(doc, fields, source + ": adSettings", error)) return std::nullopt;
    json offsetDoc = json::object();
    const std::map<std::string, Reader> legacyFields = {
        {"useLegacyAudioLogoPositioning", Bool(legacy.useLegacyAudioLogoPositioning)},
        {"logoAnchor", Integer(anchor, 0, 8)},
        {"logoOffset",
         [&offsetDoc](const json& v, std::string& why) {
             if (!v.is_object()) return why = "must be an object with x and y", false;
             offsetDoc = v;
             return true;
         }},
        {"logoSize", Integer(size, -I32 - 1, I32)},
    };
    if (!ReadObject(legacyDoc, legacyFields, source + ": adSettings.legacyAudioLogo", error))
        return std::nullopt;
    const std::map<std::string, Reader> offsetFields = {{"x", Integer(offsetX, -I32 - 1, I32)},
                                                        {"y", Integer(offsetY, -I32 - 1, I32)}};
    if (!ReadObject(offsetDoc, offsetFields, source + ": adSettings.legacyAudioLogo.logoOffset", error))
        return std::nullopt;
    // The casts lose nothing, since the readers have limited each value to a range that fits its
    // type.
    s.adInitializationOrder = AdInitializationOrder(order);
    s.bannerPosition = kw::BannerPosition(banner);
    legacy.logoAnchor = kw::AudioLogoPosition(anchor);
    legacy.logoOffset.x = std::int32_t(offsetX);
    legacy.logoOffset.y = std::int32_t(offsetY);
    legacy.logoSize = std::int32_t(size);
    // Assigned even when the document has no legacyAudioLogo, so for a record from here
    // UsesLegacyAudioLogo depends on the flag alone.
    s.legacyAudioLogo = legacy;
    return s;
}

} // namespace Quillfen
