#pragma once
// Passes data-processing options to one mediated ad network through the device's Java layer.
#include <string>
#include <vector>

namespace Quillfen {

class NetworkPrivacySettings {
  public:
    NetworkPrivacySettings() = delete;
    // Bridge failures pass through to the caller.
    static void SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions);
    static void SetDataProcessingOptions(const std::vector<std::string>& dataProcessingOptions, int country,
                                         int state);
};

} // namespace Quillfen
