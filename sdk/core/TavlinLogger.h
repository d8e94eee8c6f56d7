#pragma once
// The gate in front of the engine's logger: every line passes only while the settings' verbose switch is
// on. Without a settings record every line passes, so a missing record never silences the program.
#include "sdk/core/Tavlin.h"

namespace Quillfen {

class Tavlin::TavlinLogger : public kw::LogHandler {
  public:
    // Any thread. A dropped line costs a flag read.
    void Write(kw::LogLevel level, std::string_view tag, std::string_view message,
               std::string_view context) override;
    // The same answer for every level: the verbose switch.
    bool IsLogTypeAllowed(kw::LogLevel level) const;
    // The logger lines go to once they pass.
    std::shared_ptr<kw::LogHandler> logHandler() const { return Tavlin::_engineLogger; }
};

} // namespace Quillfen
