// Failed checks end the process with SIGSEGV, and the death tests expect
// that signal itself rather than the sanitizer's report of it.
extern "C" const char *__asan_default_options() {
	return "handle_segv=0:handle_abort=0";
}
