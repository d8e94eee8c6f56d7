/*
 * Claims the shared instance in Awake; an object that wakes while it is set only logs a warning.
 */
#include "platform/services/AttributionSdkObject.h"

#include "platform/engine/Log.h"

namespace kw {

void AttributionSdkObject::Awake() {
    if (instance) {
        Log::Warning("AttributionSdkObject", "a second attribution SDK object at " + Path() + " is not used");
        return;
    }
    instance = this;
    Log::Message("AttributionSdkObject", "attribution SDK started");
}

} // namespace kw
