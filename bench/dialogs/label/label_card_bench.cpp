// One card of the label library initialised from a 1200 x 800 preview on
// disk (found, decoded at the card's box, placed), per card, to compare
// with the grid's step of 10 ms per card.
#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/label_list_item.h"
#include "support/test_application.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr auto kCards = 30;

void CardsFromPreviews(benchmark::State &state) {
	test::EnsureApplication();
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
	for (auto _ : state) {
		for (auto i = 0; i != kCards; ++i) {
			cards[i]->initLabel(&labels[i]);
		}
		benchmark::DoNotOptimize(cards.back()->loaded());
	}
	state.SetItemsProcessed(state.iterations() * kCards);
	Dialog::SetSettingsSource(nullptr);
	Global::SetEnvironment({});
}

BENCHMARK(CardsFromPreviews)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
