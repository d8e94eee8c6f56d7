/*
 * Fills the table of OpenGL function pointers by asking SDL for each listed name, and stops at the
 * first one it cannot find.
 */
#include "platform/render/GlFunctions.h"

#include <SDL.h>

namespace kw {

bool GlFunctions::Load(std::string& error) {
#define KW_GL_LOAD(type, name)                                                                               \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));                                        \
    if (name == nullptr) {                                                                                   \
        error = "OpenGL function gl" #name " is not available";                                              \
        return false;                                                                                        \
    }
    // Expands in list order, so a failure keeps the pointers already found and leaves the later
    // ones untouched.
    KW_GL_FUNCTIONS(KW_GL_LOAD)
#undef KW_GL_LOAD
    return true;
}

} // namespace kw
