// The open-template box's grid loading the kept industry list with every
// preview on disk: 999 records against 99, whose ratio should stay near
// 10 (the cards are built at once, with no paging). The previews are
// decoded on the thread pool: the step alone, and until every card shows
// its preview.
#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/open_template.h"
#include "lang/lang_instance.h"
#include "network/data_login.h"
#include "support/app_environment/app_environment.h"

#include "bench_wait.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

// The kept reply of n industry templates, each with its preview saved
// where the cards look for the catalogue worker's download of it.
[[nodiscard]] QString KeptList(int n) {
	// One picture is drawn once and saved under n names, so each card has a file of its own to
	// decode.
	auto preview = QImage(400, 240, QImage::Format_RGB32);
	preview.fill(QColor(247, 247, 247));
	{
		auto p = QPainter(&preview);
		p.fillRect(40, 40, 320, 160, QColor(30, 170, 165));
	}
	auto rows = QStringList();
	for (auto i = 0; i != n; ++i) {
		const auto name = QString("scene-%1.png").arg(i);
		const auto url = "https://cdn.example/templates/" + name;
		// The path comes from the card's own class, so the files lie where the cards will look.
		// LoadIndustryGrid installs the user folder and the settings before it calls this.
		const auto local = Dialog::OpenTemplate::TemplateItem::LocalPreviewPath(url);
		if (local.isEmpty()) {
			bench::Fail("no local preview path for " + url.toStdString());
		}
		// Files that are already there are kept, so a repeated run does not encode them again.
		if (!QFile::exists(local) && !preview.save(local)) {
			bench::Fail("the preview " + local.toStdString() + " could not be saved");
		}
		// The four values are put in together, and both places of %1 get the id. For i = 75 the id
		// is 76 and the time 10:01:15, so the records differ in their creation time.
		rows.push_back(QString("{\"templateId\":%1,\"templateName\":"
			"\"Shelf price %1\",\"createTime\":\"2026-03-01 10:%2:%3\","
			"\"labelSize\":\"40*30mm\",\"customLabelName\":\"\","
			"\"labelList\":[{\"width\":\"40\",\"height\":\"30\","
			"\"labelName\":\"D40\"}],"
			"\"imageUrl\":\"https://cdn.example/templates/%4\"}").arg(
				QString::number(i + 1),
				QString::number((i / 60) % 60).rightJustified(2, '0'),
				QString::number(i % 60).rightJustified(2, '0'),
				name));
	}
	// The rows go in last, so a percent sign within them is not taken for a placeholder.
	return QString("{\"code\":200,\"msg\":\"\",\"data\":{\"total\":%1,"
		"\"rows\":[%2]}}").arg(n).arg(rows.join(','));
}

[[nodiscard]] bool PreviewsShown(Dialog::OpenTemplate::DataWidget *grid) {
	const auto items = grid->items();
	// True for an empty grid as well, so the number of cards is checked separately after the loop.
	return std::all_of(begin(items), end(items), [](const auto item) {
		return !item->previewPath().isEmpty();
	});
}

void LoadIndustryGrid(benchmark::State &state, bool untilPreviews) {
	const auto n = int(state.range(0));
	// Static because the settings lambda captures nothing, and because the library may call this
	// function several times: the folder with its previews then serves again.
	static auto folder = QTemporaryDir();
	static auto settings = Core::Settings();
	const auto path = folder.path() + '/';
	settings.setUserFolder(path);
	Dialog::SetSettingsSource([]() -> Core::Settings& { return settings; });
	const auto body = KeptList(n);
	// The body is captured by value, so each run answers with its own n records. Kinds other than
	// 3 get an empty reply.
	Data::Login::SetCatalogue({
		.keptBody = [=](int kind, QString, bool) {
			return (kind == 3) ? body : QString();
		},
	});

	const auto box = std::make_unique<Dialog::OpenTemplate>(7, QFont(), nullptr);
	const auto grid = box->dataWidget();
	for (auto _ : state) {
		grid->loadData(7, QString(), Dialog::OpenTemplate::NeutralFilter());
		benchmark::DoNotOptimize(grid->items().size());
		if (untilPreviews) {
			bench::ProcessEventsUntil(
				QString("the previews of %1 cards").arg(n).toStdString(),
				[&] { return PreviewsShown(grid); },
				QEventLoop::WaitForMoreEvents,
				1);
		}
		// Decoders may still be busy when the step alone is timed. They are awaited off the clock,
		// so that their load does not reach into the next iteration.
		state.PauseTiming();
		const auto limit = bench::Deadline("the preview decoders' end");
		// waitForDone takes milliseconds and returns false when they run out, which ends in a
		// reported failure rather than an endless wait.
		if (!QThreadPool::globalInstance()->waitForDone(int(limit.left().count()))) {
			bench::WaitFailed(limit.what(), limit.limit());
		}
		state.ResumeTiming();
	}
	// A load that dropped records would look faster, so the run is marked as failed instead.
	if (int(grid->items().size()) != n) {
		state.SkipWithError("not every record became a card");
	}
	state.SetItemsProcessed(state.iterations() * n);
	// Both hooks are global; clearing them keeps this run's list and settings from serving later
	// code.
	Data::Login::SetCatalogue({});
	Dialog::SetSettingsSource(nullptr);
}

void BM_LoadIndustryGrid(benchmark::State &state) {
	LoadIndustryGrid(state, false);
}
// The ratio to compare is that of 999 to 99 records, about 10.1 for purely linear work.
BENCHMARK(BM_LoadIndustryGrid)->Arg(99)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_LoadIndustryGridUntilPreviews(benchmark::State &state) {
	LoadIndustryGrid(state, true);
}
BENCHMARK(BM_LoadIndustryGridUntilPreviews)->Arg(99)->Arg(999)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	// The library takes its own options from the command line here, before the application starts
	// without them.
	benchmark::Initialize(&argc, argv);
	return test::RunInApplication({ .echoLog = false }, [] {
		benchmark::RunSpecifiedBenchmarks();
		return 0;
	});
}
