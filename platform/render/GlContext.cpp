/*
 * Asks SDL for a forward-compatible 3.3 core context with double buffering, 24-bit depth and 8-bit
 * stencil, and holds the matching shader prelude and the limits the renderer checks.
 */
#include "platform/render/GlContext.h"

#include "platform/render/GlShaderSources.h"

#include <SDL.h>

namespace kw {

const char* const GlShaderSources::PRELUDE_DESKTOP = "#version 330 core\nprecision highp float;\n";

void GlContext::Request(int samples) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // A negative count acts like 0, and both attributes change together: 4 asks for one
    // multisample buffer with 4 samples.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

int GlContext::MinimumVersion() {
    return 33;
}

bool GlContext::ErrorsEveryFrame() {
    return true;
}

const char* GlContext::Name() {
    return "OpenGL 3.3 core";
}

} // namespace kw
