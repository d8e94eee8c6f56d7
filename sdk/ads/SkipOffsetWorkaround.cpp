/*
 * Hands one fixed offset to two static Java setters, first for HTML and then for video
 * interstitials. Both calls share one try block, so a failure in the first skips the second and
 * the success line.
 */
#include "sdk/ads/SkipOffsetWorkaround.h"

#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdLog.h"
#include "sdk/config/TavlinBuildSettings.h"

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace Quillfen {

namespace {
// Names the thrown type, not std::exception, because typeid looks through a polymorphic reference.
// The demangled buffer comes from malloc, hence std::free; if demangling fails, the raw name is
// returned.
std::string TypeName(const std::exception& e) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : typeid(e).name();
}
} // namespace

void SkipOffsetWorkaround::SetOffset() {
    try {
        auto bridge = kw::ServiceRegistry::Bridge();
        // Caught below, so a missing bridge is logged as "std::runtime_error: no Java bridge on
        // this platform".
        if (!bridge) throw std::runtime_error("no Java bridge on this platform");
        const std::string javaClass = TavlinBuildSettings::SKIP_OFFSET_JAVA_CLASS;
        const kw::JavaValue offset{int(INTERSTITIAL_SKIP_OFFSET)};
        bridge->CallStaticVoid(javaClass, "setHtmlInterstitialSkipOffset", {offset});
        bridge->CallStaticVoid(javaClass, "setVideoInterstitialSkipOffset", {offset});
        kw::Log::Message("SkipOffsetWorkaround", "[FIX] Setting Ostrel skip offset set to " +
                                                     std::to_string(INTERSTITIAL_SKIP_OFFSET) + "s");
    } catch (const std::exception& e) {
        // The whole failure, type and text, as one ordinary line.
        kw::Log::Message("SkipOffsetWorkaround", TypeName(e) + ": " + e.what());
    } catch (...) {
        kw::Log::Message("SkipOffsetWorkaround", "unknown failure while setting the skip offset");
    }
}

} // namespace Quillfen
