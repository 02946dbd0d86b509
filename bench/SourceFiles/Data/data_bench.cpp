// Reading a 10,000-row sheet of six columns (texts, numbers, dates) as
// .xlsx through the document, against the same texts as .csv read with Qt;
// opening a 10,000 x 5 .xls with 20,000 dates and reading its sheet.
// Each read runs in a child process of its own, so that its peak resident
// memory (ru_maxrss) is its own; an idle child gives the baseline.
#include "Data/data_excel_document.h"
#include "Data/excel_book.h"
#include "excel_fixtures.h"

#include "bench_wait.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr auto kRows = 10'000;
constexpr auto kChildFlag = "--read-child";

struct Files {
	QTemporaryDir dir;
	QString xlsx;
	QString csv;
	QString xls;
	bool ready = false;
};

Files &BenchFiles() {
	static auto result = [] {
		auto files = std::make_unique<Files>();
		files->xlsx = files->dir.filePath("bench.xlsx");
		files->csv = files->dir.filePath("bench.csv");
		files->xls = files->dir.filePath("bench.xls");
		files->ready = files->dir.isValid()
			&& test::excel::WriteBenchBook(files->xlsx, files->csv, kRows);
		if (files->ready) {
			auto process = QProcess();
			process.start(KORVID_DATA_BENCH_PYTHON, {
				KORVID_DATA_BENCH_XLS_SCRIPT,
				"bench",
				files->xls,
				QString::number(kRows),
			});
			files->ready = process.waitForFinished(120000)
				&& process.exitStatus() == QProcess::NormalExit
				&& process.exitCode() == 0;
		}
		return files;
	}();
	return *result;
}

// In the child: reads and keeps the table, prints rows and nanoseconds.
int ReadInChild(const char *mode, const char *path) {
	auto timer = QElapsedTimer();
	timer.start();
	auto rows = std::size_t();
	auto characters = std::size_t();
	auto keptCsv = std::vector<std::vector<QString>>();
	auto document = std::unique_ptr<Data::DataExcelDocument>();
	if (!std::strcmp(mode, "xlsx")) {
		document = std::make_unique<Data::DataExcelDocument>(QString::fromLocal8Bit(path));
		if (document->sheetCount < 1) {
			return 1;
		}
		const auto &sheet = document->sheetData(0);
		rows = std::size_t(sheet.tableRows());
		for (auto r = 0; r != sheet.tableRows(); ++r) {
			for (const auto &cell : sheet.rowData(r)) {
				characters += std::size_t(cell.size());
			}
		}
	} else if (!std::strcmp(mode, "csv")) {
		auto file = QFile(QString::fromLocal8Bit(path));
		if (!file.open(QIODevice::ReadOnly)) {
			return 1;
		}
		auto in = QTextStream(&file);
		in.setCodec("UTF-8");
		while (!in.atEnd()) {
			const auto line = in.readLine();
			auto &row = keptCsv.emplace_back();
			for (const auto &cell : line.split(',')) {
				row.push_back(cell);
				characters += std::size_t(cell.size());
			}
		}
		rows = keptCsv.size();
	}
	std::printf("%zu %lld %zu\n", rows, (long long)timer.nsecsElapsed(), characters);
	std::fflush(stdout);
	return 0;
}

struct ChildResult {
	bool ok = false;
	long long rows = 0;
	long long nanoseconds = 0;
	long peakKb = 0;
};

ChildResult RunChild(const char *mode, const QString &path) {
	auto result = ChildResult();
	int pipes[2];
	if (pipe(pipes) != 0) {
		return result;
	}
	const auto file = path.toLocal8Bit();
	const auto pid = fork();
	if (pid == 0) {
		dup2(pipes[1], STDOUT_FILENO);
		close(pipes[0]);
		close(pipes[1]);
		const char *argv[] = { "bench", kChildFlag, mode, file.constData(), nullptr };
		execv("/proc/self/exe", const_cast<char**>(argv));
		_exit(127);
	}
	close(pipes[1]);
	const auto output = bench::ReadChildOutput(
		pipes[0],
		pid,
		std::string("the child reading in mode ") + mode);
	close(pipes[0]);
	auto status = 0;
	auto usage = rusage();
	if (pid < 0 || wait4(pid, &status, 0, &usage) != pid
		|| !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		return result;
	}
	auto characters = 0LL;
	result.ok = std::sscanf(output.c_str(), "%lld %lld %lld",
		&result.rows, &result.nanoseconds, &characters) == 3;
	result.peakKb = usage.ru_maxrss;
	return result;
}

void Report(benchmark::State &state, const char *mode, const QString &path) {
	if (!BenchFiles().ready) {
		state.SkipWithError("the benchmark files could not be made");
		return;
	}
	const auto idle = RunChild("none", path);
	auto last = ChildResult();
	for (auto _ : state) {
		last = RunChild(mode, path);
		if (!last.ok) {
			state.SkipWithError("the child failed");
			return;
		}
		state.SetIterationTime(last.nanoseconds / 1e9);
	}
	state.counters["rows"] = double(last.rows);
	state.counters["rows_per_s"] = benchmark::Counter(
		double(last.rows) * double(state.iterations()),
		benchmark::Counter::kIsRate);
	state.counters["peak_kb"] = double(last.peakKb);
	state.counters["above_idle_kb"] = double(last.peakKb - idle.peakKb);
}

void BM_ReadXlsxDocument(benchmark::State &state) {
	Report(state, "xlsx", BenchFiles().xlsx);
}
BENCHMARK(BM_ReadXlsxDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadCsvQt(benchmark::State &state) {
	Report(state, "csv", BenchFiles().csv);
}
BENCHMARK(BM_ReadCsvQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The .xlsx reader against the .csv one: time and memory above an idle child.
void BM_XlsxAgainstCsv(benchmark::State &state) {
	if (!BenchFiles().ready) {
		state.SkipWithError("the benchmark files could not be made");
		return;
	}
	const auto idle = RunChild("none", BenchFiles().csv);
	auto xlsxTime = 0., csvTime = 0., xlsxKb = 0., csvKb = 0.;
	for (auto _ : state) {
		const auto xlsx = RunChild("xlsx", BenchFiles().xlsx);
		const auto csv = RunChild("csv", BenchFiles().csv);
		if (!xlsx.ok || !csv.ok) {
			state.SkipWithError("a child failed");
			return;
		}
		xlsxTime += double(xlsx.nanoseconds);
		csvTime += double(csv.nanoseconds);
		xlsxKb += double(xlsx.peakKb - idle.peakKb);
		csvKb += double(csv.peakKb - idle.peakKb);
		state.SetIterationTime((xlsx.nanoseconds + csv.nanoseconds) / 1e9);
	}
	state.counters["time_ratio"] = csvTime > 0. ? xlsxTime / csvTime : 0.;
	state.counters["memory_ratio"] = csvKb > 0. ? xlsxKb / csvKb : 0.;
}
BENCHMARK(BM_XlsxAgainstCsv)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// In process, the parts of the .xlsx read: the cells of the book alone,
// then the whole document with its texts.
void BM_XlsxCellsInProcess(benchmark::State &state) {
	for (auto _ : state) {
		const auto book = Data::Excel::CreateReader(Data::Excel::BookKind::Xlsx);
		if (!book->load(BenchFiles().xlsx)) {
			state.SkipWithError("the book could not be read");
			return;
		}
		benchmark::DoNotOptimize(book->readSheet(0));
	}
	state.SetItemsProcessed(state.iterations() * (kRows + 1));
}
BENCHMARK(BM_XlsxCellsInProcess)->Unit(benchmark::kMillisecond);

void BM_XlsxDocumentInProcess(benchmark::State &state) {
	for (auto _ : state) {
		auto document = Data::DataExcelDocument(BenchFiles().xlsx);
		benchmark::DoNotOptimize(document.sheetData(0).tableRows());
	}
	state.SetItemsProcessed(state.iterations() * (kRows + 1));
}
BENCHMARK(BM_XlsxDocumentInProcess)->Unit(benchmark::kMillisecond);

// Opening the .xls reads the book and its sheet names only.
void BM_XlsOpen(benchmark::State &state) {
	if (!BenchFiles().ready) {
		state.SkipWithError("the book could not be written");
		return;
	}
	for (auto _ : state) {
		auto document = Data::DataExcelDocument(BenchFiles().xls);
		if (document.sheetCount != 1) {
			state.SkipWithError("the book could not be read");
			return;
		}
	}
}
BENCHMARK(BM_XlsOpen)->Unit(benchmark::kMillisecond);

// Opening the .xls and reading its sheet of 10,000 rows.
void BM_XlsOpenAndReadSheet(benchmark::State &state) {
	if (!BenchFiles().ready) {
		state.SkipWithError("the book could not be written");
		return;
	}
	for (auto _ : state) {
		auto document = Data::DataExcelDocument(BenchFiles().xls);
		if (document.sheetCount != 1 || !document.sheetData(0).loaded) {
			state.SkipWithError("the book could not be read");
			return;
		}
	}
	state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_XlsOpenAndReadSheet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
	if (argc == 4 && !std::strcmp(argv[1], kChildFlag)) {
		return ReadInChild(argv[2], argv[3]);
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
