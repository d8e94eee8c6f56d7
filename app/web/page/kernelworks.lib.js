// SDL's browser audio calls two helpers of Emscripten's library that only Emscripten's own SDL port would
// bring in; this entry depends on them, so linking it brings them.
mergeInto(LibraryManager.library, {
  kw_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  kw_sdl_helpers: function () {},
});
