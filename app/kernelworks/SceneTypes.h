#pragma once
// The component types that the executable's own scenes name (the sandbox, the ad test scene, the splash,
// the stand-ins' controls and boards), registered once for every front end: the desktop and the page.
namespace kw {
void RegisterSceneTypes();
} // namespace kw
