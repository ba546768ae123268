// Leaks inside the system's libraries that this project cannot mend, kept out of the leak reports
// of the tests and the fuzz targets (LeakSanitizer reads this list at start-up).
// - libsndfile (1.2) keeps the Vorbis header it set up when it refuses a damaged Ogg file.
// - fontconfig keeps its configuration for the process's life (text drawn by the screens' tests).
// - FluidSynth (2.3) keeps 48 bytes of a SoundFont it refuses for a zone naming no sample or
//   instrument. Its build has no frame pointers, so the report's stack ends at the library's
//   allocation and only the library's name can be matched.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:vorbis_info_init\nleak:libfontconfig.so\nleak:libfluidsynth.so\n";
}
