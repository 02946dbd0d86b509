// One step of the sticker picker's grid, six cards with their thumbnails
// made from 1000 x 1000 PNG pictures, to compare with a frame of 16 ms:
// stickers of a category and recent local pictures, each decoded for the
// first time (the step alone, and until the workers made the thumbnails),
// and a step whose thumbnails are already made.
#include "Data/DataImage/data_image.h"
#include "Data/DataImage/sticker.h"
#include "Data/data_document.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/settings_globals.h"
#include "dialogs/label/sticker_list.h"
#include "panels/sticker_control.h"
#include "support/app_environment/app_environment.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "bench_wait.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

constexpr auto kCards = Dialog::StickerList::kBatch;
constexpr auto kSide = 1000;

[[nodiscard]] QString StickerUrl(int id) {
	return QString("http://127.0.0.1:9/sticker/%1.png").arg(id);
}

// A picture with some structure, so that its PNG is not trivial to decode.
void WritePicture(const QString &path, int seed) {
	QDir().mkpath(QFileInfo(path).absolutePath());
	auto image = QImage(kSide, kSide, QImage::Format_ARGB32);
	image.fill(Qt::transparent);
	auto p = QPainter(&image);
	p.setRenderHint(QPainter::Antialiasing);
	for (auto i = 0; i != 40; ++i) {
		p.setBrush(QColor::fromHsv((seed * 37 + i * 11) % 360, 160, 220));
		p.drawEllipse(QPoint((i * 97) % kSide, (i * 61 + seed * 13) % kSide), 120, 80);
	}
	p.end();
	image.save(path, "PNG");
}

void WriteCatalogue() {
	auto stickers = nlohmann::json::array();
	for (auto i = 1; i <= kCards; ++i) {
		const auto id = 1000 + i;
		WritePicture(
			Data::Document::LocalPath(
				RightBar::Sticker::Sticker::Folder(),
				StickerUrl(id)),
			i);
		stickers.push_back({
			{ "stickerId", id },
			{ "typeId", "1" },
			{ "stickerName", QString("S%1").arg(id).toStdString() },
			{ "imageUrl", StickerUrl(id).toStdString() },
		});
	}
	const auto catalogue = nlohmann::json::array({ {
		{ "typeId", 1 },
		{ "typeName", "Animals" },
		{ "typeIcon", "" },
		{ "stickerOpenDTOList", stickers },
	} });
	Storage::instance().writeStickers(
		RightBar::Sticker::Control::CacheFilePath(),
		QString::fromStdString(catalogue.dump()));
}

void RunStep(Dialog::StickerList &picker) {
	bench::ProcessEventsUntil(
		"the sticker cards",
		[&] { return picker.cards().size() >= kCards; },
		QEventLoop::AllEvents,
		0);
}

void WaitThumbnails(Dialog::StickerList &picker) {
	const auto pending = [&] {
		for (const auto card : picker.cards()) {
			if (!card->pendingThumbnail().isEmpty()) {
				return true;
			}
		}
		return false;
	};
	bench::ProcessEventsUntil(
		"the sticker thumbnails",
		[&] { return !pending(); },
		QEventLoop::WaitForMoreEvents,
		1);
}

void DropOldCards() {
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

[[nodiscard]] std::unique_ptr<Dialog::StickerList> MakePicker(
		RightBar::Sticker::Control &library,
		Dialog::StickerRecentSource recent = {}) {
	return std::make_unique<Dialog::StickerList>(
		nullptr,
		Dialog::ShowType::LeftBar,
		QPoint(),
		nullptr,
		library,
		std::move(recent));
}

// A new picker (with no thumbnails kept) and new stickers each time: the
// step on the GUI thread, and with waiting until the thumbnails are made.
void StickerBatchFirstDecode(benchmark::State &state, bool untilThumbnails) {
	WriteCatalogue();
	auto library = RightBar::Sticker::Control(Core::App().settings());
	for (auto _ : state) {
		state.PauseTiming();
		auto picker = MakePicker(library);
		library.loadLocalJsonSticker(true);
		DropOldCards();
		state.ResumeTiming();
		RunStep(*picker);
		if (untilThumbnails) {
			WaitThumbnails(*picker);
		}
		state.PauseTiming();
		WaitThumbnails(*picker);
		picker = nullptr;
		DropOldCards();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kCards);
}

void BM_StickerBatchFirstDecode(benchmark::State &state) {
	StickerBatchFirstDecode(state, false);
}
BENCHMARK(BM_StickerBatchFirstDecode)->Unit(benchmark::kMillisecond);

void BM_StickerBatchFirstDecodeUntilThumbnails(benchmark::State &state) {
	StickerBatchFirstDecode(state, true);
}
BENCHMARK(BM_StickerBatchFirstDecodeUntilThumbnails)->Unit(benchmark::kMillisecond);

// The recent page of six local pictures, a new picker each time.
void BM_RecentPicturesFirstDecode(benchmark::State &state) {
	auto paths = QStringList();
	for (auto i = 0; i != kCards; ++i) {
		paths.push_back(QString("%1pictures/p%2.png").arg(gWorkingDir).arg(i));
		WritePicture(paths.back(), 50 + i);
	}
	auto recent = QList<std::shared_ptr<Storage::RecentImage>>();
	auto library = RightBar::Sticker::Control(Core::App().settings());
	for (auto _ : state) {
		state.PauseTiming();
		recent.clear();
		for (const auto &path : paths) {
			recent.push_back(std::make_shared<Data::Image>(path));
		}
		auto picker = MakePicker(library, { .images = [&] { return recent; } });
		picker->refreshLocalStickers();
		DropOldCards();
		state.ResumeTiming();
		RunStep(*picker);
		state.PauseTiming();
		WaitThumbnails(*picker);
		picker = nullptr;
		DropOldCards();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_RecentPicturesFirstDecode)->Unit(benchmark::kMillisecond);

// The same stickers again: their thumbnails are kept.
void BM_StickerBatchThumbnailsKept(benchmark::State &state) {
	WriteCatalogue();
	auto library = RightBar::Sticker::Control(Core::App().settings());
	library.loadLocalJsonSticker(true);
	auto picker = MakePicker(library);
	RunStep(*picker);
	WaitThumbnails(*picker);
	for (auto _ : state) {
		state.PauseTiming();
		picker->reloadGridData(0);
		DropOldCards();
		state.ResumeTiming();
		RunStep(*picker);
	}
	state.SetItemsProcessed(state.iterations() * kCards);
}
BENCHMARK(BM_StickerBatchThumbnailsKept)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	benchmark::Initialize(&argc, argv);
	// The application delivers the thumbnails of the workers; sticker
	// pictures lie under its working folder, the current one.
	return test::RunInApplication({ .echoLog = false }, [] {
		benchmark::RunSpecifiedBenchmarks();
		return 0;
	});
}
