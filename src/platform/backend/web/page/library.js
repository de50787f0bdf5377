// SDL's Web Audio driver calls emscripten's helpers from its own JavaScript,
// which the linker does not see: this entry pulls them in.
mergeInto(LibraryManager.library, {
  catgame_sdl_audio_helpers: function () {},
  catgame_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
});
