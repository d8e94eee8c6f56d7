#pragma once
// GLSL sources of the renderer's programs, written to compile as "#version 330 core" and "#version 300 es".
namespace kw {

struct GlShaderSources {
    static const char* const PRELUDE_DESKTOP;
    static const char* const MESH_VERTEX;
    static const char* const MESH_FRAGMENT;
    static const char* const SHADOW_VERTEX; // depth only, from the light
    static const char* const SHADOW_FRAGMENT;
    static const char* const SPRITE_VERTEX;
    static const char* const SPRITE_FRAGMENT;
    static const char* const PARTICLE_VERTEX;
    static const char* const PARTICLE_FRAGMENT;
};

} // namespace kw
