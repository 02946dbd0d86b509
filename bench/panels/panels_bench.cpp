/*
 * Times two jobs behind the sticker panel: turning a JSON catalogue into categories, and making
 * thumbnails from SVG files on disk. Each benchmark generates its own input before its timed loop.
 * The thumbnail one also redirects the process's current directory and gWorkingDir to a temporary
 * folder, so it changes state shared with the code it measures. main creates the QGuiApplication
 * before running anything, because pixmaps need one.
 */
#include "core/settings_globals.h"
#include "panels/sticker_control.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace RightBar::Sticker;

// A catalogue of `count` categories of `count` stickers each.
nlohmann::json Catalogue(int count) {
	auto result = nlohmann::json::array();
	for (auto i = 1; i <= count; ++i) {
		auto list = nlohmann::json::array();
		for (auto j = 1; j <= count; ++j) {
			// Ids stay unique while count is below 1000: sticker 3 of category 2 gets 2003. The
			// typeId is a string here but a number in the category.
			list.push_back({
				{ "stickerId", i * 1000 + j },
				{ "typeId", std::to_string(i) },
				{ "stickerName", "Sticker " + std::to_string(j) },
				{ "imageUrl", "https://cdn.example/s/" + std::to_string(j) + ".svg" },
			});
		}
		result.push_back({
			{ "typeId", i },
			{ "typeName", "Type " + std::to_string(i) },
			{ "typeIcon", "https://cdn.example/icon.png" },
			{ "stickerOpenDTOList", list },
		});
	}
	return result;
}

void CatalogueParse(benchmark::State &state) {
	const auto catalogue = Catalogue(int(state.range(0)));
	for (auto _ : state) {
		auto categories = CategoriesFromCatalogue(catalogue);
		benchmark::DoNotOptimize(categories.data());
	}
}
BENCHMARK(CatalogueParse)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Thumbnails of stickers whose SVG files are stored already: each new
// sticker decodes its picture once.
void SvgThumbnails(benchmark::State &state) {
	auto dir = QTemporaryDir();
	const auto previous = QDir::currentPath();
	QDir::setCurrent(dir.path());
	// Both directories are switched before StickerFolder() is first used, so the files land in the
	// temporary folder.
	gWorkingDir = dir.path() + '/';
	QDir().mkpath(Control::StickerFolder());
	const auto count = int(state.range(0));
	for (auto i = 0; i != count; ++i) {
		// The file name equals the last part of the sticker's URL below, s0.svg for number 0.
		auto file = QFile(Control::StickerFolder() + QString("/s%1.svg").arg(i));
		file.open(QIODevice::WriteOnly);
		// The shapes vary with i and repeat every 40 files: number 45 gets 9 and radius 7, as
		// number 5 does.
		file.write(QString(
			"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 48\">"
			"<path d=\"M4 4 L60 %1 L32 44 Z\" fill=\"#336699\" stroke=\"#000\"/>"
			"<circle cx=\"32\" cy=\"24\" r=\"%2\" fill=\"none\" stroke=\"#c00\"/>"
			"</svg>").arg(4 + i % 40).arg(2 + i % 20).toUtf8());
	}
	for (auto _ : state) {
		for (auto i = 0; i != count; ++i) {
			auto sticker = Sticker(
				i, "", "", QString("https://cdn.example/s%1.svg").arg(i),
				true, true, 1);
			sticker.loadListShowImage(QSize(96, 96));
			benchmark::DoNotOptimize(sticker.listShowPixmap().cacheKey());
		}
	}
	// Leaves the temporary folder before dir removes it at scope exit.
	QDir::setCurrent(previous);
	gWorkingDir = QString();
}
BENCHMARK(SvgThumbnails)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	benchmark::Initialize(&argc, argv);
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	// Qt is shown only the program name. It keeps a reference to this count, so the variable must
	// outlive app.
	auto arguments = 1;
	auto app = QGuiApplication(arguments, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
