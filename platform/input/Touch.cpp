/*
 * Gives each touch phase a fixed name as a string literal, which callers must not free.
 */
#include "platform/input/Touch.h"

namespace kw {

const char* TouchPhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began:
        return "Began";
    case TouchPhase::Moved:
        return "Moved";
    case TouchPhase::Stationary:
        return "Stationary";
    case TouchPhase::Ended:
        return "Ended";
    case TouchPhase::Canceled:
        return "Canceled";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

} // namespace kw
