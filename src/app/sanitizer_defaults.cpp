// Under LeakSanitizer (the PZ_SANITIZE build): allocations that system
// libraries keep for the life of the process are not the game's leaks. D-Bus,
// which SDL opens for the screen saver and input methods, never frees its
// connection. Without the sanitizer nothing calls this.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
