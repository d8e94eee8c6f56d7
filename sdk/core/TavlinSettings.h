#pragma once
// The SDK's one settings record, a document among the resources: the verbose switch and the ad settings.
#include "sdk/ads/AdSettings.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>

namespace Quillfen {

struct TavlinSettings {
    // The document's "type", which tells a settings record of this kind among the resources.
    static constexpr const char* TYPE = "TavlinSettings";

    // Read on every log call, from the analytics worker too.
    std::atomic<bool> verboseLogging{false};
    std::shared_ptr<AdSettings> adSettings = std::make_shared<AdSettings>();

    // Field by field: a value that cannot be used keeps its default and adds a warning naming source and
    // the field. A stored record always carries a legacyAudioLogo.
    static std::shared_ptr<TavlinSettings> FromJson(const nlohmann::json& doc, const std::string& source,
                                                    kw::FieldWarnings& warnings);
    static void Describe(kw::RecordFields<TavlinSettings>& f);
};

} // namespace Quillfen
