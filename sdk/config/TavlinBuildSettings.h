#pragma once
// Keys and class names of the outside SDKs: build settings, given to CMake (see sdk/CMakeLists.txt), never
// written in the code. The defaults name the stand-ins this project ships. Its own folder, below sdk/core
// and sdk/ads, since both read it.
namespace Quillfen::TavlinBuildSettings {

#ifndef KERNELWORKS_MEDIATION_SDK_KEY
#define KERNELWORKS_MEDIATION_SDK_KEY ""
#endif
#ifndef KERNELWORKS_SKIP_OFFSET_JAVA_CLASS
#define KERNELWORKS_SKIP_OFFSET_JAVA_CLASS ""
#endif
#ifndef KERNELWORKS_PRIVACY_JAVA_CLASS
#define KERNELWORKS_PRIVACY_JAVA_CLASS ""
#endif
#ifndef KERNELWORKS_ATTRIBUTION_OBJECT_NAME
#define KERNELWORKS_ATTRIBUTION_OBJECT_NAME "AttributionSdk"
#endif

inline constexpr const char* MEDIATION_SDK_KEY = KERNELWORKS_MEDIATION_SDK_KEY;
// The mediated network whose interstitial skip offset is set at start.
inline constexpr const char* SKIP_OFFSET_JAVA_CLASS = KERNELWORKS_SKIP_OFFSET_JAVA_CLASS;
// The mediated network that takes the data-processing options.
inline constexpr const char* PRIVACY_JAVA_CLASS = KERNELWORKS_PRIVACY_JAVA_CLASS;
inline constexpr const char* ATTRIBUTION_OBJECT_NAME = KERNELWORKS_ATTRIBUTION_OBJECT_NAME;

} // namespace Quillfen::TavlinBuildSettings
