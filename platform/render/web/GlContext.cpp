// The page draws with WebGL 2, which is OpenGL ES 3.0: the same shader bodies under ES's prelude.
#include "platform/render/GlContext.h"

#include "platform/render/GlShaderSources.h"

#include <SDL.h>

namespace kw {

// The #version line has to come first in the shader text. ES gives fragment shaders no default
// precision for float, nor any shader one for sampler2DShadow, so bodies that state none would not
// compile without these lines.
const char* const GlShaderSources::PRELUDE_DESKTOP =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";

// SDL reads these attributes when the window and its context are created, so setting them later
// has no effect on either.
void GlContext::Request(int samples) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

int GlContext::MinimumVersion() {
    return 30;
}

bool GlContext::ErrorsEveryFrame() {
    return false;
}

const char* GlContext::Name() {
    return "WebGL 2";
}

} // namespace kw
