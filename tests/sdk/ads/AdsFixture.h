#pragma once
// A fresh ad facade over fresh stand-ins for each test, with a frame loop to let time pass and a log that
// remembers when each line was written.
#include "platform/engine/Engine.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/render/Camera.h"
#include "platform/standins/AdMediationStandIn.h"
#include "platform/standins/AudioAdStandIn.h"
#include "platform/standins/InGameAdStandIn.h"
#include "platform/services/ServiceRegistry.h"
#include "sdk/ads/AdsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace adtest {

class TimedLog : public kw::LogHandler {
  public:
    struct Line {
        kw::LogLevel level;
        std::string message;
        double time;
    };
    void Write(kw::LogLevel level, std::string_view, std::string_view message, std::string_view) override {
        std::lock_guard lock(_mutex);
        _lines.push_back({level, std::string(message), kw::Time::realtimeSinceStartup});
    }
    std::vector<Line> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    // Lines that start with prefix.
    std::vector<Line> Starting(const std::string& prefix) const {
        std::vector<Line> out;
        for (auto& l : Lines())
            if (l.message.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    int Count(const std::string& message) const {
        int n = 0;
        for (auto& l : Lines())
            n += l.message == message;
        return n;
    }
    bool Has(const std::string& message) const { return Count(message) > 0; }
    void Clear() {
        std::lock_guard lock(_mutex);
        _lines.clear();
    }
    std::string Joined() const {
        std::string all;
        for (auto& l : Lines())
            all += std::to_string(l.time) + " " + l.message + "\n";
        return all;
    }

  private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
};

class AdsFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        _previous = kw::Log::SetHandler(log);
        Fresh();
    }
    // Everything as at the start of a test; for tests that loop over cases.
    void Fresh() {
        Quillfen::AdsManager::ResetState();
        kw::Engine::Get().Reset();
        Quillfen::AdsManager::ResetState();
        kw::ServiceRegistry::Clear();
        sim.loadLatency = 0.5;
        sim.initLatency = 0.5;
        sim.adDuration = 5;
        sim.autoClose = true;
        mediation = std::make_shared<kw::AdMediationStandIn>(sim);
        audio = std::make_shared<kw::AudioAdStandIn>(sim);
        inGame = std::make_shared<kw::InGameAdStandIn>();
        kw::ServiceRegistry::SetAdMediation(mediation);
        kw::ServiceRegistry::SetAudioAds(audio);
        kw::ServiceRegistry::SetInGameAds(inGame);
        mediation->InitializeSdk();
        Run(0.6); // the SDK is up
        log->Clear();
    }
    void TearDown() override {
        Quillfen::AdsManager::ResetState();
        kw::Engine::Get().Reset();
        kw::ServiceRegistry::Clear();
        kw::Log::SetHandler(_previous);
    }

    // Settings with all three ids and both keys, as the shipped record has them.
    static std::shared_ptr<Quillfen::AdSettings> FullSettings() {
        auto s = std::make_shared<Quillfen::AdSettings>();
        s->AOS_IS_AdUnitID = "is-unit";
        s->AOS_RV_AdUnitID = "rv-unit";
        s->AOS_BN_AdUnitID = "bn-unit";
        s->audioLogoAPIKey_Android = "audio-key";
        s->inGameAdsApiKey_Android = "in-game-key";
        s->legacyAudioLogo = Quillfen::LegacyAudioLogo{};
        return s;
    }

    // Lets seconds of real time pass in frames of step seconds; the stand-ins answer at each frame's end.
    void Run(double seconds, float step = 0.05f) {
        const double end = kw::Time::realtimeSinceStartup + seconds - 1e-6;
        while (kw::Time::realtimeSinceStartup < end) {
            loop.RunFrame(step);
            mediation->Update();
            audio->Update();
        }
    }
    // Prepares and initialises the facade, then waits until the kinds exist.
    void StartAds(std::shared_ptr<Quillfen::AdSettings> s = FullSettings(),
                  Quillfen::AdType types = Quillfen::AdType::All) {
        settings = s;
        Quillfen::AdsManager::PrepareManager(settings);
        Quillfen::AdsManager::Initialize(types);
        Run(settings->delay * 3 + 1.5);
    }
    kw::Camera* MakeCamera(const std::string& name) {
        kw::GameObject* go = kw::SceneManager::GetActiveScene()->CreateGameObject(name);
        return go->AddComponent<kw::Camera>();
    }

    kw::AdNetworkSimulation sim;
    std::shared_ptr<kw::AdMediationStandIn> mediation;
    std::shared_ptr<kw::AudioAdStandIn> audio;
    std::shared_ptr<kw::InGameAdStandIn> inGame;
    std::shared_ptr<Quillfen::AdSettings> settings;
    std::shared_ptr<TimedLog> log = std::make_shared<TimedLog>();
    kw::FrameLoop loop;

  private:
    std::shared_ptr<kw::LogHandler> _previous;
};

} // namespace adtest
