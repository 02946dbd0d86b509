// Sanitizer settings built into the program and into every test and
// benchmark binary, so that a binary behaves the same under CTest and when
// started by hand. Without sanitizers nothing calls these.

extern "C" {

// Failed checks end the process with SIGSEGV or SIGABRT, and the death
// tests expect that signal itself rather than the sanitizer's report of it.
// The leak checker's TLS interception crashes on this glibc at exit.
__attribute__((used)) const char *__asan_default_options() {
	return "handle_segv=0:handle_abort=0:detect_leaks=1:intercept_tls_get_addr=0";
}

__attribute__((used)) const char *__ubsan_default_options() {
	return "print_stacktrace=1:halt_on_error=1";
}

// Allocations that system libraries keep until exit and never free:
// fontconfig's caches, D-Bus and GLib state, OpenSSL's per-thread state of
// pool threads still alive at exit, the screen of Qt's offscreen
// platform plugin; FreeXL loses a few blocks when it refuses a damaged
// book.
__attribute__((used)) const char *__lsan_default_suppressions() {
	return "leak:libfontconfig.so\n"
		"leak:libfreexl.so\n"
		"leak:libdbus-1.so\n"
		"leak:libglib-2.0.so\n"
		"leak:libcrypto.so\n"
		"leak:libqoffscreen.so\n"
		"leak:QGuiApplicationPrivate::createPlatformIntegration\n";
}

} // extern "C"
