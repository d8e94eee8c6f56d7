#pragma once
// One ad kind of the facade over the outside SDK; disposable, sharing the facade's settings record.
#include "sdk/ads/AdSettings.h"

#include <memory>

namespace Quillfen {

class AdTypeBase {
  public:
    explicit AdTypeBase(std::shared_ptr<AdSettings> settings) : _settings(std::move(settings)) {}
    virtual ~AdTypeBase() = default;
    AdTypeBase(const AdTypeBase&) = delete;
    AdTypeBase& operator=(const AdTypeBase&) = delete;

    virtual bool IsReady() = 0;
    virtual bool Show() = 0;
    virtual void Dispose() = 0;
    // What Dispose gives back at the SDK, without its log lines: for the end of a run, where the facade
    // disposes nothing but the SDKs must not keep handlers into freed objects.
    virtual void Release() = 0;

  protected:
    std::shared_ptr<AdSettings> _settings;
};

} // namespace Quillfen
