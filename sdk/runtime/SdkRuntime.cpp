/*
 * Creates the one runtime object on the first call and resets its records outside the lock.
 */
#include "sdk/runtime/SdkRuntime.h"

namespace Quillfen {

SdkRuntime& SdkRuntime::Instance() {
    static SdkRuntime runtime;
    return runtime;
}

void SdkRuntime::Reset() {
    SdkRuntime& runtime = Instance();
    // Pointers are copied out so that no Reset runs under the lock: a Reset that called Get for a
    // new type would deadlock in Make.
    std::vector<Record*> records;
    {
        std::lock_guard lock(runtime._mutex);
        for (auto& r : runtime._records)
            records.push_back(r.get());
    }
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        (*it)->Reset();
}

} // namespace Quillfen
