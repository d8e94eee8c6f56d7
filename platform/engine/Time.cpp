/*
 * Holds the storage and start values of the shared clocks, and Reset puts them back. The defaults
 * are written twice, so a new one must be changed in both places or a reset run starts
 * differently.
 */
#include "platform/engine/Time.h"

namespace kw {

float Time::deltaTime = 0;
float Time::smoothDeltaTime = 0;
float Time::unscaledDeltaTime = 0;
float Time::fixedDeltaTime = 0.02f;
float Time::timeScale = 1;
double Time::time = 0;
double Time::unscaledTime = 0;
double Time::realtimeSinceStartup = 0;
double Time::fixedTime = 0;
long long Time::frameCount = 0;
bool Time::inFixedTimeStep = false;

void Time::Reset() {
    deltaTime = smoothDeltaTime = unscaledDeltaTime = 0;
    fixedDeltaTime = 0.02f;
    timeScale = 1;
    time = unscaledTime = realtimeSinceStartup = fixedTime = 0;
    frameCount = 0;
    inFixedTimeStep = false;
}

} // namespace kw
