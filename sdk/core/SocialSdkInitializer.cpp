#include "sdk/core/SocialSdkInitializer.h"

#include "platform/engine/Log.h"
#include "platform/services/ServiceRegistry.h"

#include <exception>
#include <string>

namespace Quillfen {

namespace {
constexpr const char* TAG = "SocialSdkInitializer";
}

void SocialSdkInitializer::Initialize() {
    // The bootstrap goes on with attribution and ads whatever happens here.
    try {
        auto social = kw::ServiceRegistry::Social();
        if (!social) {
            kw::Log::Error(TAG, "[TAVLIN] No social service is set; the app activation is not reported");
            return;
        }
        if (social->IsInitialized()) {
            social->ActivateApp();
            return;
        }
        social->Init([] { OnSocialSdkInitialization(); });
    } catch (const std::exception& e) {
        kw::Log::Exception(TAG, e.what());
        kw::Log::Warning(TAG, std::string("[TAVLIN] Failed to initialize ") + SOCIAL_SDK_NAME + " SDK");
    } catch (...) {
        kw::Log::Exception(TAG, "unknown exception");
        kw::Log::Warning(TAG, std::string("[TAVLIN] Failed to initialize ") + SOCIAL_SDK_NAME + " SDK");
    }
}

void SocialSdkInitializer::OnSocialSdkInitialization() {
    auto social = kw::ServiceRegistry::Social();
    if (social && social->IsInitialized()) {
        social->ActivateApp();
        return;
    }
    kw::Log::Warning(TAG, std::string("[TAVLIN] Failed to Initialize the ") + SOCIAL_SDK_NAME + " SDK");
}

} // namespace Quillfen
