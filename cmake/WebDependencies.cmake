# The browser build (Emscripten): the libraries are Debian's sources built by scripts/build-web.sh, whose
# cache writes their places into paths.cmake. Each gets the target name the desktop build links to, so the
# folders' CMake files stay the same.
if(NOT KW_WEB_DEPS_FILE OR NOT EXISTS "${KW_WEB_DEPS_FILE}")
  message(FATAL_ERROR "the web build needs -DKW_WEB_DEPS_FILE=<build-web/deps/paths.cmake> (scripts/build-web.sh)")
endif()
include(${KW_WEB_DEPS_FILE})

# Exceptions carry the loaders' errors; the browser build keeps them on everywhere.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web/include)
add_compile_options(-include ${PROJECT_SOURCE_DIR}/cmake/web/include/kw_web_compat.h)

function(kw_web_library name)
  cmake_parse_arguments(L "" "" "INCLUDES;LIBS;DEPS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(L_INCLUDES)
    set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${L_INCLUDES}")
  endif()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${L_LIBS};${L_DEPS}")
endfunction()

kw_web_library(Threads::Threads)
kw_web_library(OpenGL::GL LIBS "-sMAX_WEBGL_VERSION=2;-sMIN_WEBGL_VERSION=2;-sFULL_ES3=1")
kw_web_library(kw_web_zlib INCLUDES ${KW_WEB_ZLIB}/include LIBS ${KW_WEB_ZLIB}/lib/libz.a)
kw_web_library(PNG::PNG INCLUDES ${KW_WEB_PNG}/include LIBS ${KW_WEB_PNG}/lib/libpng16.a DEPS kw_web_zlib)
kw_web_library(SQLite::SQLite3 INCLUDES ${KW_WEB_SQLITE}/include LIBS ${KW_WEB_SQLITE}/lib/libsqlite3.a)
kw_web_library(nlohmann_json::nlohmann_json INCLUDES ${KW_WEB_JSON})
kw_web_library(kernelworks_bullet INCLUDES ${KW_WEB_BULLET}/include/bullet
  LIBS ${KW_WEB_BULLET}/lib/libBulletDynamics.a ${KW_WEB_BULLET}/lib/libBulletCollision.a
       ${KW_WEB_BULLET}/lib/libLinearMath.a)
kw_web_library(PkgConfig::SDL2 INCLUDES "${KW_WEB_SDL2}/include/SDL2;${KW_WEB_SDL2}/include" LIBS ${KW_WEB_SDL2}/lib/libSDL2.a)
kw_web_library(kw_web_freetype LIBS ${KW_WEB_FREETYPE}/lib/libfreetype.a)
kw_web_library(PkgConfig::SDL2_TTF INCLUDES "${KW_WEB_SDL2_TTF}/include/SDL2;${KW_WEB_SDL2_TTF}/include"
  LIBS ${KW_WEB_SDL2_TTF}/lib/libSDL2_ttf.a DEPS kw_web_freetype PkgConfig::SDL2)
kw_web_library(PkgConfig::SDL2_MIXER INCLUDES "${KW_WEB_SDL2_MIXER}/include/SDL2;${KW_WEB_SDL2_MIXER}/include"
  LIBS ${KW_WEB_SDL2_MIXER}/lib/libSDL2_mixer.a DEPS PkgConfig::SDL2)
if(KW_WEB_BENCHMARK)
  kw_web_library(benchmark::benchmark INCLUDES ${KW_WEB_BENCHMARK}/include LIBS ${KW_WEB_BENCHMARK}/lib/libbenchmark.a)
  kw_web_library(benchmark::benchmark_main LIBS ${KW_WEB_BENCHMARK}/lib/libbenchmark_main.a)
endif()
# The page has no fontconfig, no FFmpeg and no inspector: their folders build from web/ files instead.
kw_web_library(PkgConfig::FONTCONFIG)
kw_web_library(PkgConfig::LIBAV)
