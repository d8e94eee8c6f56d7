#pragma once
// Starts the social SDK and reports the app activation to it; its failures are logged, never thrown.
namespace Quillfen {

class SocialSdkInitializer {
  public:
    SocialSdkInitializer() = delete;

    static constexpr const char* SOCIAL_SDK_NAME = "Social";

    // Called by the bootstrap: activates at once when the SDK is already up, else starts it and activates
    // once it reports success.
    static void Initialize();

  private:
    static void OnSocialSdkInitialization();
};

} // namespace Quillfen
