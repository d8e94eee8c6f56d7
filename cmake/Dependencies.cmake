# Every outside library comes from Debian's archive (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenGL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PNG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Bullet REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)

if(NOT TARGET kernelworks_bullet)
  add_library(kernelworks_bullet INTERFACE)
  target_include_directories(kernelworks_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(kernelworks_bullet INTERFACE ${BULLET_LIBRARIES})
endif()
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Video clips: FFmpeg's libraries decode them (platform/video).
pkg_check_modules(LIBAV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)
# Dear ImGui with its SDL2 and OpenGL 3 backends, for the developer inspector of windowed runs.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
