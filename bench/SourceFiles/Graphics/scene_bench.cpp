// The label scene on its hot paths: painting a print page of 200 mixed
// elements against the same label with 20 (at 300 dpi), and printing a
// spreadsheet-bound label row after row on one render scene against a
// render scene built from the document for every row, with the memory
// the process holds after 10 and after 1,000 rows.
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_import.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "lang/lang_instance.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"
#include "support/memory_passcodes.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <set>
#include <vector>

namespace {

using Type = Core::GraphicsType;

constexpr auto kPrinterDpi = 300.;
constexpr auto kSheetRows = 1000;

using test::MemoryPasscodes;

// A working folder of its own with settings and storage: a render scene
// opens a bound spreadsheet only from the spreadsheet folder.
class Environment final {
public:
	Environment() {
		gWorkingDir = _dir.path() + '/';
		_settings = std::make_unique<Core::Settings>();
		_storage = std::make_unique<Storage::Storage>(
			*_settings,
			std::make_unique<MemoryPasscodes>());
		QDir().mkpath(DataImport().excelFolder());
	}
	~Environment() {
		_storage = nullptr;
		_settings = nullptr;
		gWorkingDir = QString();
	}

private:
	QTemporaryDir _dir;
	std::unique_ptr<Core::Settings> _settings;
	std::unique_ptr<Storage::Storage> _storage;

};

std::shared_ptr<Graphics::Template> Header(double width, double height) {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Bench";
	label.width = float(width);
	label.height = float(height);
	return std::make_shared<Graphics::Template>("Bench", label);
}

float PrinterRatio() {
	return float(kPrinterDpi / Graphics::Scene::kEditorDpi);
}

// The document of a 100 x 150 mm label with the elements placed from the
// palette's kinds in turn on a grid of 10 columns.
nlohmann::json MixedLabel(int elements) {
	auto view = Graphics::View(nullptr, Header(100., 150.));
	const auto scene = view.scene();
	scene->init(nlohmann::json::array(), 1.f, 0);
	for (auto i = 0; i != elements; ++i) {
		const auto pos = QPointF((i % 10) * 80. + 4., (i / 10) * 60. + 4.);
		switch (i % 7) {
		case 0: scene->addText(QString("Item %1").arg(i), pos); break;
		case 1: scene->addBarCode(pos); break;
		case 2: scene->addQrCode(pos); break;
		case 3: scene->addShape(pos); break;
		case 4: scene->addLine(pos); break;
		case 5: scene->addTime(pos); break;
		case 6: scene->addSerialNo(pos); break;
		}
	}
	return scene->contentsJson(0, false);
}

// The print page of a label of the given number of elements, at 300 dpi.
void BM_PaintMixedLabel(benchmark::State &state) {
	const auto elements = int(state.range(0));
	const auto json = MixedLabel(elements);
	const auto header = Header(100., 150.);
	auto scene = Graphics::Scene(
		header,
		json,
		PrinterRatio(),
		1,
		nullptr,
		false,
		true);
	const auto size = scene.printableImageRect().size();
	for (auto _ : state) {
		auto image = scene.toImage(1., false, QImage(), size);
		benchmark::DoNotOptimize(image.constBits());
	}
	state.counters["elements"] = double(scene.itemList(false).size());
	state.counters["s_per_element"] = benchmark::Counter(
		double(elements),
		benchmark::Counter::kIsIterationInvariantRate
			| benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintMixedLabel)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

// The process's resident and peak resident memory, in MiB.
double ResidentMiB() {
	auto pages = 0L;
	auto resident = 0L;
	if (const auto file = std::fopen("/proc/self/statm", "r")) {
		if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2) {
			resident = 0;
		}
		std::fclose(file);
	}
	return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024. * 1024.);
}

double PeakResidentMiB() {
	auto usage = rusage();
	getrusage(RUSAGE_SELF, &usage);
	return double(usage.ru_maxrss) / 1024.;
}

// A label of a name, a code as a bar code and a city bound to a sheet of
// 1,000 rows, every row selected; its document as the print preview takes
// it from the editor.
class BoundLabel final {
public:
	BoundLabel() {
		auto rows = std::vector<std::vector<QString>>();
		rows.push_back({ "Name", "Code", "City" });
		for (auto row = 1; row <= kSheetRows; ++row) {
			rows.push_back({
				QString("Person %1").arg(row),
				QString::number(100000 + row),
				QString("City %1").arg(row % 97),
			});
		}
		auto sheet = Data::DataSheet();
		sheet.setSheetName("Sheet1");
		sheet.setSheetData(rows);
		const auto path = DataImport().excelFolder() + "/rows.xlsx";
		auto writer = Data::DataExcelDocument(path, true);
		if (!writer.createExcelFile({ &sheet })) {
			return;
		}

		auto selection = std::make_shared<Data::DataExcelSelected>();
		selection->firstRowAsHeader = true;
		selection->selectedSheet = 0;
		auto selected = std::set<int>();
		for (auto row = 1; row <= kSheetRows; ++row) {
			selected.insert(row);
		}
		selection->setRowSelected(selected);
		selection->setColSelected({ 0, 1, 2 });
		const auto kind = [](Type type) {
			auto result = QMap<Type, int>();
			result.insert(type, 0);
			return result;
		};
		selection->columnTypes = {
			{ kind(Type::Text) },
			{ kind(Type::BarCode) },
			{ kind(Type::Text) },
		};
		auto view = Graphics::View(nullptr, _header);
		const auto scene = view.scene();
		scene->init(nlohmann::json::array(), 1.f, 0);
		scene->bindExcelText(
			std::make_shared<Data::DataExcelDocument>(path),
			selection);
		_bound = scene->excelTextItemsCount();
		json = scene->contentsJson(0, false);
	}

	[[nodiscard]] bool valid() const {
		return _bound == 3;
	}
	[[nodiscard]] std::shared_ptr<Graphics::Template> header() const {
		return _header;
	}

	nlohmann::json json;

private:
	std::shared_ptr<Graphics::Template> _header = Header(60., 40.);
	int _bound = 0;

};

void ReportRows(benchmark::State &state, int rows, double before) {
	state.counters["rows_per_s"] = benchmark::Counter(
		double(rows),
		benchmark::Counter::kIsIterationInvariantRate);
	state.counters["rss_growth_MiB"] = ResidentMiB() - before;
	state.counters["peak_rss_MiB"] = PeakResidentMiB();
}

// One render scene: each row is shown on it, then painted.
void BM_BoundRowsOneScene(benchmark::State &state) {
	const auto rows = int(state.range(0));
	const auto label = BoundLabel();
	if (!label.valid()) {
		state.SkipWithError("the label's binding failed");
		return;
	}
	const auto before = ResidentMiB();
	for (auto _ : state) {
		auto scene = Graphics::Scene(
			label.header(),
			label.json,
			PrinterRatio(),
			1,
			nullptr,
			false,
			true);
		const auto size = scene.printableImageRect().size();
		for (auto row = 0; row != rows; ++row) {
			scene.previewExcelText(row);
			auto image = scene.toImage(1., false, QImage(), size);
			benchmark::DoNotOptimize(image.constBits());
		}
	}
	ReportRows(state, rows, before);
}
BENCHMARK(BM_BoundRowsOneScene)
	->Arg(10)
	->Arg(kSheetRows)
	->Iterations(1)
	->Unit(benchmark::kMillisecond);

// A render scene per row, built from the document for that row.
void BM_BoundRowsScenePerRow(benchmark::State &state) {
	const auto rows = int(state.range(0));
	const auto label = BoundLabel();
	if (!label.valid()) {
		state.SkipWithError("the label's binding failed");
		return;
	}
	const auto before = ResidentMiB();
	for (auto _ : state) {
		for (auto row = 0; row != rows; ++row) {
			auto scene = Graphics::Scene(
				label.header(),
				label.json,
				PrinterRatio(),
				row + 1,
				nullptr,
				false,
				true);
			auto image = scene.toImage(
				1.,
				false,
				QImage(),
				scene.printableImageRect().size());
			benchmark::DoNotOptimize(image.constBits());
		}
	}
	ReportRows(state, rows, before);
}
BENCHMARK(BM_BoundRowsScenePerRow)
	->Arg(10)
	->Arg(kSheetRows)
	->Iterations(1)
	->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto lang = std::make_unique<Lang::Instance>();
	Lang::SetInstance(lang.get());
	{
		const auto environment = Environment();
		benchmark::Initialize(&argc, argv);
		benchmark::RunSpecifiedBenchmarks();
		benchmark::Shutdown();
	}
	Lang::SetInstance(nullptr);
	lang = nullptr;
	style::stopManager();
	return 0;
}
