// Leaks inside the system's libraries that this project cannot mend, kept out of the leak reports
// of the tests and the fuzz targets (LeakSanitizer reads this list at start-up).
// - libsndfile (1.2) keeps the Vorbis header it set up when it refuses a damaged Ogg file.
// - fontconfig keeps its configuration for the process's life (text drawn by the screens' tests).
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\nleak:libfontconfig.so\n"; }
