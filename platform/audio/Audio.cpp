#include "platform/audio/Audio.h"

#include "platform/audio/NullAudioBackend.h"

#include <atomic>

namespace kw {

namespace {
IAudioBackend* g_backend = nullptr;
std::atomic<IAudioBackend::VoiceId> g_nextVoice{1};
} // namespace

void Audio::SetBackend(IAudioBackend* backend) {
    g_backend = backend;
}

IAudioBackend& Audio::Backend() {
    static NullAudioBackend silent;
    return g_backend ? *g_backend : silent;
}

IAudioBackend::VoiceId Audio::NextVoiceId() {
    return g_nextVoice++;
}

} // namespace kw
