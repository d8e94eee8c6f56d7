#include "sdk/core/TavlinSettings.h"

namespace Quillfen {

void TavlinSettings::Describe(kw::RecordFields<TavlinSettings>& f) {
    using S = TavlinSettings;
    f.Field<bool>(
         "verboseLogging", [](const S& s) { return s.verboseLogging.load(); },
         [](S& s, bool v) { s.verboseLogging = v; })
        .Field<AdSettings>(
            "adSettings", [](const S& s) { return *s.adSettings; },
            [](S& s, AdSettings a) { s.adSettings = std::make_shared<AdSettings>(std::move(a)); });
}

std::shared_ptr<TavlinSettings> TavlinSettings::FromJson(const nlohmann::json& doc, const std::string& source,
                                                         kw::FieldWarnings& warnings) {
    auto settings = std::make_shared<TavlinSettings>();
    kw::ReadFieldByField(*settings, doc, source, warnings, "type");
    if (!settings->adSettings->legacyAudioLogo) settings->adSettings->legacyAudioLogo = LegacyAudioLogo{};
    return settings;
}

} // namespace Quillfen
