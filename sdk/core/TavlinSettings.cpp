#include "sdk/core/TavlinSettings.h"
#include "platform/engine/JsonText.h"

namespace Quillfen {

std::shared_ptr<TavlinSettings> TavlinSettings::FromJson(const nlohmann::json& doc, const std::string& source,
                                                         std::string& error) {
    if (!doc.is_object()) {
        error = source + ": a settings record must be an object";
        return nullptr;
    }
    auto settings = std::make_shared<TavlinSettings>();
    for (const auto& [key, value] : doc.items()) {
        if (key == "comment") continue; // a note for whoever edits the document
        if (key == "type") {
            if (value != TYPE) {
                error = source + ": \"type\" is " + kw::JsonExcerpt(value) + ", not \"" + TYPE + "\"";
                return nullptr;
            }
        } else if (key == "verboseLogging") {
            if (!value.is_boolean()) {
                error = source + ": \"verboseLogging\" must be true or false";
                return nullptr;
            }
            settings->verboseLogging = value.get<bool>();
        } else if (key == "adSettings") {
            auto ads = AdSettings::FromJson(value, source, error);
            if (!ads) return nullptr;
            settings->adSettings = std::make_shared<AdSettings>(std::move(*ads));
        } else {
            error = source + ": unknown field \"" + key + "\"";
            return nullptr;
        }
    }
    if (!doc.contains("adSettings")) settings->adSettings->legacyAudioLogo = LegacyAudioLogo{};
    return settings;
}

} // namespace Quillfen
