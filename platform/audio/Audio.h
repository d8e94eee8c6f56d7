#pragma once
// The program's current audio backend, which AudioSources play through unless given their own.
#include "platform/audio/IAudioBackend.h"

namespace kw {

class Audio {
  public:
    // The frame loop installs its backend; nullptr (the default) gives a silent one.
    static void SetBackend(IAudioBackend* backend);
    static IAudioBackend& Backend();
    // Voice ids are unique across backends, so an id kept past a backend swap never names another voice.
    static IAudioBackend::VoiceId NextVoiceId();
};

} // namespace kw
