// One card of the label library initialised from a 1200 x 800 preview on
// disk (found, decoded at the card's box, placed), per card, to compare
// with the grid's step of 10 ms per card. The time is until all 30 show
// their pictures; "gui_ms_per_card" is what the GUI thread spends on one
// card, the part that must fit in the step.
#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/label_list_item.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "bench_wait.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr auto kCards = 30;

[[nodiscard]] double ThreadCpuSeconds() {
	auto now = timespec();
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
	return double(now.tv_sec) + now.tv_nsec / 1e9;
}

void CardsFromPreviews(benchmark::State &state) {
	auto folder = QTemporaryDir();
	static auto settings = Core::Settings();
	Dialog::SetSettingsSource([]() -> Core::Settings& { return settings; });
	const auto path = folder.path() + '/';
	Global::SetEnvironment({ .labelFolder = [=] { return path; } });

	auto labels = std::vector<Core::Label>();
	for (auto i = 0; i != kCards; ++i) {
		auto image = QImage(1200, 800, QImage::Format_RGB32);
		image.fill(QColor(240, 240 - i, 230));
		auto p = QPainter(&image);
		p.fillRect(100, 100, 1000, 600, QColor(30, 170, 165));
		p.end();
		const auto name = QString("preview%1.png").arg(i);
		image.save(path + name);
		auto label = Core::Label();
		label.labelId = QString::number(i + 1);
		label.labelName = QString("Shelf %1").arg(i + 1);
		label.width = 60.f;
		label.height = 40.f;
		label.labelType = 2;
		label.previewUrl = "https://cdn.example/labels/" + name;
		labels.push_back(label);
	}
	auto cards = std::vector<std::unique_ptr<Dialog::LabelListItem>>();
	for (auto i = 0; i != kCards; ++i) {
		cards.push_back(std::make_unique<Dialog::LabelListItem>(i, nullptr));
	}
	const auto allLoaded = [&] {
		for (const auto &card : cards) {
			if (!card->loaded()) {
				return false;
			}
		}
		return true;
	};
	auto gui = 0.;
	for (auto _ : state) {
		const auto started = ThreadCpuSeconds();
		for (auto i = 0; i != kCards; ++i) {
			cards[i]->initLabel(&labels[i]);
		}
		gui += ThreadCpuSeconds() - started;
		const auto deadline = bench::Deadline("the cards' previews");
		while (!allLoaded()) {
			deadline.check();
			const auto waited = ThreadCpuSeconds();
			QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
			// What the GUI thread does for the cards while it waits.
			gui += ThreadCpuSeconds() - waited;
		}
		benchmark::DoNotOptimize(cards.back()->shownPicture());
	}
	state.SetItemsProcessed(state.iterations() * kCards);
	state.counters["gui_ms_per_card"] = gui * 1000.
		/ double(state.iterations() * kCards);
	Dialog::SetSettingsSource(nullptr);
	Global::SetEnvironment({});
}

BENCHMARK(CardsFromPreviews)->Unit(benchmark::kMillisecond);

} // namespace
