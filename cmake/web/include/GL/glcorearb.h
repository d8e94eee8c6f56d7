// The browser build draws with WebGL 2 (OpenGL ES 3.0): the renderer's entry points and constants come
// from ES 3.0's header, which has the same names for everything the renderer uses.
#pragma once
#include <GLES3/gl3.h>
