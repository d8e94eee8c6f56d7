#pragma once
// Frame and game clocks, read by game code as static values; the frame loop is the only writer.
namespace kw {

class Time {
public:
    static float deltaTime;
    static float smoothDeltaTime;
    static float unscaledDeltaTime;
    static float fixedDeltaTime;
    static float timeScale;
    static double time;               // game seconds since start (scaled)
    static double unscaledTime;       // game seconds since start, unscaled
    static double realtimeSinceStartup; // wall seconds windowed; frame-derived headless
    static double fixedTime;
    static long long frameCount;
    static bool inFixedTimeStep;

    static void Reset();
};

} // namespace kw
