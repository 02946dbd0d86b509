// Start-up of the program to its event loop in an empty working folder,
// through a copy of the start-up that quits as soon as its loop runs.
#include <benchmark/benchmark.h>

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

namespace {

void BM_StartupToEventLoop(benchmark::State &state) {
#ifdef KORVID_INSTANCE_HELPER
	for (auto _ : state) {
		state.PauseTiming();
		QTemporaryDir dir;
		auto environment = QProcessEnvironment::systemEnvironment();
		environment.insert("XDG_RUNTIME_DIR", dir.path());
		environment.insert("QT_QPA_PLATFORM", "offscreen");
		environment.insert("KORVID_QUIT_WHEN_STARTED", "1");
		environment.insert("ASAN_OPTIONS", "detect_leaks=0");
		auto process = QProcess();
		process.setProcessEnvironment(environment);
		state.ResumeTiming();

		process.start(KORVID_INSTANCE_HELPER, { "-workdir", dir.path() + "/work" });
		if (!process.waitForFinished(30000) || process.exitCode() != 0) {
			state.SkipWithError("the program did not start and quit");
			break;
		}
	}
#else
	state.SkipWithError("built without the core tests");
#endif
}
BENCHMARK(BM_StartupToEventLoop)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
