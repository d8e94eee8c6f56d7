#pragma once
// The kind of GL context this platform asks SDL for, and its name for messages. The shader prelude that
// goes with it (GlShaderSources::PRELUDE_DESKTOP) is defined next to it, so a platform swaps both at once.
namespace kw {

struct GlContext {
    // Sets SDL's GL attributes before a window is made; samples 0 asks for no multisampling.
    static void Request(int samples);
    static const char* Name();
    // The lowest version the renderer's shaders and calls need, as major * 10 + minor.
    static int MinimumVersion();
    // Whether the renderer asks for GL errors after every frame: cheap on a desktop driver, a wait for the
    // whole frame's drawing in a browser (glGetError goes to the GPU process and back).
    static bool ErrorsEveryFrame();
};

} // namespace kw
