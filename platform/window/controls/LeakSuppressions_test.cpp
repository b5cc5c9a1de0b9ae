// fontconfig keeps its configuration for the life of the process; the leak
// checker is told so for the whole test program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
