/*
 * Forwards data-processing options to a static Java method through the platform bridge. Both
 * overloads pack their arguments into one list and share Call, which logs an error and drops the
 * request when no bridge is set.
 */
#include "sdk/ads/NetworkPrivacySettings.h"

#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdLog.h"
#include "sdk/config/TavlinBuildSettings.h"

namespace Quillfen {

namespace {
void Call(std::vector<kw::JavaValue> args) {
    auto bridge = kw::ServiceRegistry::Bridge();
    if (!bridge) {
        AdLog::Error("[TAVLIN] No Java bridge is set; the data-processing options are not passed on");
        return;
    }
    bridge->CallStaticVoid(TavlinBuildSettings::PRIVACY_JAVA_CLASS, "setDataProcessingOptions", args);
}
} // namespace

void NetworkPrivacySettings::SetDataProcessingOptions(const std::vector<std::string>& options) {
    Call({kw::JavaValue{options}});
}

void NetworkPrivacySettings::SetDataProcessingOptions(const std::vector<std::string>& options, int country,
                                                      int state) {
    // The Java side receives the values by position: options, country, then state. The shorter
    // overload sends the options alone, not zeros for the other two.
    Call({kw::JavaValue{options}, kw::JavaValue{country}, kw::JavaValue{state}});
}

} // namespace Quillfen
