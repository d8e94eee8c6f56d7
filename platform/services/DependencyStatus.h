#pragma once
// Whether the analytics service's dependencies on the device are usable, as its dependency check reports.

namespace kw {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

// "Available", "UnavailableMissing", ...; "Unknown" for a value outside the enum.
const char* DependencyStatusName(DependencyStatus status);

} // namespace kw
