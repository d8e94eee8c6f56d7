#include "platform/audio/Audio.h"

#include "platform/audio/NullAudioBackend.h"
#include "platform/engine/Engine.h"

#include <atomic>

namespace kw {

namespace {
// The backend sounds play on, chosen by the runner (or a test) and dropped with the engine's reset.
struct AudioState {
    IAudioBackend* backend = nullptr;
};
AudioState& State() {
    return Engine::Get().Subsystem<AudioState>([](Engine&) { return std::make_unique<AudioState>(); });
}
std::atomic<IAudioBackend::VoiceId> g_nextVoice{1};
} // namespace

void Audio::SetBackend(IAudioBackend* backend) {
    State().backend = backend;
}

IAudioBackend& Audio::Backend() {
    static NullAudioBackend silent;
    IAudioBackend* backend = State().backend;
    return backend ? *backend : silent;
}

IAudioBackend::VoiceId Audio::NextVoiceId() {
    return g_nextVoice++;
}

} // namespace kw
