#pragma once
// The SDK's bootstrap. It starts itself from the engine's start-up hooks: before the first scene it loads
// its settings record and puts its gate logger in front of all logging; after the first scene it starts the
// ad mediation SDK, and once that has initialised the partner SDKs, the ad facade and analytics.
#include "platform/engine/Log.h"
#include "platform/services/IAdMediationService.h"
#include "sdk/core/TavlinSettings.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Quillfen {

struct TavlinState;

class Tavlin {
  public:
    Tavlin() = delete;

    static constexpr const char* Version = "3.0.8";
    // The resources path the settings record is looked for under first.
    static constexpr const char* SETTINGS_PATH = "TavlinSettings";
    // The attribution SDK's short name for log lines.
    static constexpr const char* ATTRIBUTION_SDK_NAME = "Attribution";

    class TavlinLogger;

    // For the game: the next log call sees the new value. Without a settings record it does nothing.
    static void SetVerboseLogging(bool isVerbose);

    // Registers the start-up hooks with the engine; runs by itself when the program starts, and again does
    // nothing. The engine calls the hooks.
    static bool RegisterStartupHooks();

    // The two start-up hooks. Public so that a fixture can replay a start-up after resetting the engine.
    static void AfterAssembliesLoaded();
    static void AfterSceneLoad();

    // Back to the state of first use (no settings, logger not installed); puts the engine's logger back.
    static void ResetState();

  private:
    friend class TavlinLogger;
    // The tests' read-only view of what the start-up found; defined with the tests.
    friend struct TavlinTestView;
    static std::shared_ptr<TavlinLogger> Logger();

    static void LoadTavlinSettings();
    static void PrepareLogger();
    static void UseTavlinLogger();
    static void AssignLogger(std::shared_ptr<kw::ILogger> logger);
    static void Initialize();
    static void OnMediationSdkInitialized(const kw::SdkConfiguration& sdkConfiguration);
    static void PrepareSettings(const kw::SdkConfiguration& sdkConfiguration);

    // Its fields, in the SDK's runtime.
    static TavlinState& S();
};

} // namespace Quillfen
