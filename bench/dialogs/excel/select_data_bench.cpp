// The data-selection dialog on a parsed sheet of 10,000 rows and 20
// columns until its rows stand and its first preview is done, then its
// sheet viewer scrolled from top to bottom in fixed steps with a repaint
// each, against a plain QTableView over a minimal model of the same sheet.
// Each side runs in a child process of its own, so that its peak resident
// memory (ru_maxrss) is its own.

#include "dialogs/excel/select_data.h"
#include "dialogs/excel/show_excel_content.h"
#include "dialogs/excel/excel_fixture.h"
#include "graphics_fixture.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include "bench_wait.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// For each iteration the parent process runs its own binary again twice, once per side, and main
// hands such a child over to RunInChild instead of the benchmark library. The child builds the
// sheet, times its side and prints the nanoseconds as the last line of its output, which RunChild
// parses after the child ends. Time starts once the sheet exists, while the peak memory covers the
// child's whole life, including the start of Qt and the building of the sheet. Both sides share
// the sheet generator, the column count and ScrollThrough.
constexpr auto kChildFlag = "--excel-child";
constexpr auto kColumns = 20;
// In units of the scroll bar, which are items or pixels depending on the scroll mode of the view.
constexpr auto kStep = 120;

class SheetModel final : public QAbstractTableModel {
public:
	explicit SheetModel(const Data::DataSheet &sheet) : _sheet(sheet) {
	}
	// Row 0 of the sheet serves as the header, so 1,001 sheet rows make 1,000 model rows; an empty
	// sheet would give -1 and is held at 0.
	int rowCount(const QModelIndex &) const override {
		return std::max(_sheet.rowCount - 1, 0);
	}
	int columnCount(const QModelIndex &) const override {
		return _sheet.colCount;
	}
	// Shifted by the header row: model row 0 reads sheet row 1.
	QVariant data(const QModelIndex &index, int role) const override {
		return (role == Qt::DisplayRole)
			? QVariant(_sheet.cell(index.row() + 1, index.column()))
			: QVariant();
	}
	// Replaces the base class's numbering, so the vertical header gets no text.
	QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
		return (role == Qt::DisplayRole && orientation == Qt::Horizontal)
			? QVariant(_sheet.cell(0, section))
			: QVariant();
	}

private:
	// Not owned: the sheet must outlive the model, which RunPlain ensures by declaring the
	// document first.
	const Data::DataSheet &_sheet;

};

// repaint() paints at once, where update() would let several steps merge into one paint. With a
// range of 0 to 1000 the stops are 0, 120 and so on up to 960, nine paints; an empty range still
// paints once.
void ScrollThrough(QAbstractScrollArea *area) {
	const auto bar = area->verticalScrollBar();
	for (auto value = bar->minimum(); value <= bar->maximum(); value += kStep) {
		bar->setValue(value);
		area->viewport()->repaint();
	}
}

// The dialog side, inside a fixture window with the dialogs' services.
class DialogSide final : public test::excel::ExcelTest {
public:
	// Pure virtual in GoogleTest's base class, so it needs a body before the fixture can be
	// created by hand. No test runner is involved, hence run() calls SetUp and TearDown itself.
	void TestBody() override {
	}
	long long run(int rows) {
		SetUp();
		auto canvas = std::make_unique<test::graphics::Canvas>();
		const auto document = test::excel::Book({ test::excel::Rows(rows, kColumns) });
		auto timer = QElapsedTimer();
		timer.start();
		const auto box = new Dialog::SelectData(document, nullptr, nullptr, nullptr, window.get(), false);
		box->setEditorScene(canvas->scene());
		Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption::ReplaceShown);
		// No event loop is running here, so deferred deletions are delivered explicitly. The wait
		// ends when rows are built, the interaction lock is lifted and the preview is idle, all
		// three at the same moment.
		bench::ProcessEventsUntil("the rows of the select data box", [&] {
			QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
			return box->rowsBuilt() && !box->isInteractionLocked() && box->previewIdle();
		}, QEventLoop::AllEvents, 10);
		const auto viewer = new Dialog::ShowExcelContent(document, 0, {}, window.get());
		Dialog::show(object_ptr<Dialog::Content>(viewer), Dialog::LayerOption::OverTop);
		QCoreApplication::processEvents();
		ScrollThrough(viewer->table());
		// Taken before the dialogs are hidden, so that closing and teardown stay out of the time.
		const auto result = timer.nsecsElapsed();
		// One call for each of the two layers shown above, the viewer and the box under it.
		Dialog::hideDialog();
		Dialog::hideDialog();
		test::dialogs::Flush();
		canvas = nullptr;
		TearDown();
		return result;
	}
};

// Locals are destroyed in reverse order: first the view, then the model it points to, then the
// document that the model refers to.
long long RunPlain(int rows) {
	const auto document = test::excel::Book({ test::excel::Rows(rows, kColumns) });
	auto timer = QElapsedTimer();
	timer.start();
	auto model = SheetModel(document->sheets.front());
	auto view = QTableView();
	view.setModel(&model);
	view.resize(800, 500);
	view.show();
	QCoreApplication::processEvents();
	ScrollThrough(&view);
	return timer.nsecsElapsed();
}

int RunInChild(const char *mode, int rows) {
	// Qt reads the platform when the application is created, so this must come first.
	qputenv("QT_QPA_PLATFORM", "offscreen");
	test::InstallIntegration();
	test::EnsureApplication();
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto elapsed = 0LL;
	if (!std::strcmp(mode, "dialog")) {
		// The block ends the fixture's life before the style manager stops.
		auto side = DialogSide();
		elapsed = side.run(rows);
	} else if (!std::strcmp(mode, "plain")) {
		elapsed = RunPlain(rows);
	}
	style::stopManager();
	std::printf("%lld\n", elapsed);
	std::fflush(stdout);
	return 0;
}

// The default ok = false stands for any failure on the way, so callers must check it before using
// the numbers. Linux gives ru_maxrss in kilobytes.
struct ChildResult {
	bool ok = false;
	long long nanoseconds = 0;
	long peakKb = 0;
};

ChildResult RunChild(const char *mode, int rows) {
	auto result = ChildResult();
	int pipes[2];
	if (pipe(pipes) != 0) {
		return result;
	}
	const auto count = std::to_string(rows);
	const auto pid = fork();
	if (pid == 0) {
		dup2(pipes[1], STDOUT_FILENO);
		close(pipes[0]);
		close(pipes[1]);
		// Four arguments with the flag second, exactly the form main tests for.
		const char *argv[] = { "bench", kChildFlag, mode, count.c_str(), nullptr };
		execv("/proc/self/exe", const_cast<char**>(argv));
		// Reached if execv fails. _exit leaves out the exit handlers and the flush of buffers
		// copied from the parent.
		_exit(127);
	}
	// The parent's copy of the write end must go, or reading the pipe would never meet its end.
	close(pipes[1]);
	const auto output = bench::ReadChildOutput(
		pipes[0],
		pid,
		std::string("the child of the ") + mode + " view");
	close(pipes[0]);
	auto status = 0;
	auto usage = rusage();
	// wait4 reports the usage of this one child, while RUSAGE_CHILDREN would give the largest of
	// those waited for so far.
	if (pid < 0 || wait4(pid, &status, 0, &usage) != pid
		|| !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
		return result;
	}
	// Finds the newline before the last line, skipping the final one. For "log\n123\n" (8
	// characters) the search starts at 6, finds 3 and leaves "123\n"; for "123\n" nothing is found
	// and the whole output is used.
	const auto line = output.rfind('\n', output.size() > 1 ? output.size() - 2 : 0);
	const auto last = (line == std::string::npos) ? output : output.substr(line + 1);
	result.ok = std::sscanf(last.c_str(), "%lld", &result.nanoseconds) == 1;
	result.peakKb = usage.ru_maxrss;
	return result;
}

void BM_SelectDataAgainstPlainView(benchmark::State &state) {
	auto dialogTime = 0., plainTime = 0., dialogKb = 0., plainKb = 0.;
	for (auto _ : state) {
		const auto rows = int(state.range(0));
		const auto dialog = RunChild("dialog", rows);
		const auto plain = RunChild("plain", rows);
		if (!dialog.ok || !plain.ok) {
			state.SkipWithError("a child failed");
			return;
		}
		dialogTime += double(dialog.nanoseconds);
		plainTime += double(plain.nanoseconds);
		dialogKb += double(dialog.peakKb);
		plainKb += double(plain.peakKb);
		// The reported time is the dialog's alone; the plain view appears in the counters.
		state.SetIterationTime(dialog.nanoseconds / 1e9);
	}
	const auto runs = double(state.iterations());
	state.counters["dialog_ms"] = dialogTime / runs / 1e6;
	state.counters["plain_ms"] = plainTime / runs / 1e6;
	state.counters["time_ratio"] = plainTime > 0 ? dialogTime / plainTime : 0.;
	state.counters["dialog_peak_kb"] = dialogKb / runs;
	state.counters["plain_peak_kb"] = plainKb / runs;
	state.counters["memory_ratio"] = plainKb > 0 ? dialogKb / plainKb : 0.;
}
// A sheet of 10,000 rows; 1,000 for a short run.
BENCHMARK(BM_SelectDataAgainstPlainView)
	->ArgName("rows")
	->Arg(1000)
	->Arg(10000)
	->UseManualTime()
	->Unit(benchmark::kMillisecond)
	->Iterations(2);

} // namespace

int main(int argc, char **argv) {
	if (argc == 4 && !std::strcmp(argv[1], kChildFlag)) {
		return RunInChild(argv[2], std::atoi(argv[3]));
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
