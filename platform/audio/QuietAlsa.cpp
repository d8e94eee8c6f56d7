#include "platform/audio/QuietAlsa.h"

#include <dlfcn.h>

namespace kw {

namespace {
void SilentAlsa(const char*, int, const char*, int, const char*, ...) {}
} // namespace

// ALSA is reached the way SDL reaches it, by name at run time, so a system without it is no different.
QuietAlsa::QuietAlsa() {
    _lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (_lib) _set = reinterpret_cast<AlsaSetHandler>(dlsym(_lib, "snd_lib_error_set_handler"));
    if (_set) _set(&SilentAlsa);
}

QuietAlsa::~QuietAlsa() {
    if (_set) _set(nullptr);
    if (_lib) dlclose(_lib);
}

} // namespace kw
