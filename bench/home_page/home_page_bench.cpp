// The template grid: cards made for 99 and 999 records, and one card's
// preview read and scaled from a 1000 x 1000 picture, against the 15 ms
// preview tick.
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "home_page/home_page.h"
#include "lang/lang_instance.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

using Grid = Graphics::HomePage::RightView::GridView;

[[nodiscard]] Data::Login::TemplateList Records(int count) {
	auto result = Data::Login::TemplateList();
	for (auto i = 0; i != count; ++i) {
		auto record = Data::Login::TemplateRecord();
		record.id = i + 1;
		record.templateId = i + 1;
		record.type = 1;
		record.templateName = "Template " + std::to_string(i);
		record.labelSize = "40*30mm";
		result.emplace(unsigned(100000 - i), std::move(record));
	}
	return result;
}

void BM_AddItems(benchmark::State &state) {
	auto window = QWidget();
	window.resize(1400, 900);
	const auto layout = new QVBoxLayout(&window);
	const auto page = new Graphics::HomePage(&window);
	layout->addWidget(page);
	window.show();
	QCoreApplication::processEvents();
	const auto grid = page->rightView()->gridView();
	auto list = Records(int(state.range(0)));
	for (auto _ : state) {
		grid->addItems(list);
		state.PauseTiming();
		grid->clearItems();
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddItems)->Arg(99)->Arg(999)->Unit(benchmark::kMillisecond);

void BM_CardLoadBg(benchmark::State &state) {
	auto folder = QTemporaryDir();
	const auto path = QDir(folder.path()).filePath("preview.png");
	auto image = QImage(1000, 1000, QImage::Format_RGB32);
	image.fill(Qt::white);
	for (auto y = 0; y < 1000; y += 10) {
		for (auto x = 0; x < 1000; ++x) {
			image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
		}
	}
	image.save(path);
	auto window = QWidget();
	window.resize(1400, 900);
	const auto layout = new QVBoxLayout(&window);
	const auto page = new Graphics::HomePage(&window);
	layout->addWidget(page);
	window.show();
	auto record = Data::Login::TemplateRecord();
	record.type = 1;
	record.image = path.toStdString();
	record.labelSize = "40*30mm";
	auto card = Grid::TemplateItem(
		0,
		326,
		241,
		record,
		page->rightView()->gridView()->host(),
		page->rightView());
	for (auto _ : state) {
		card.loadBg();
	}
}
BENCHMARK(BM_CardLoadBg)->Unit(benchmark::kMillisecond);


class MemoryPasscodes final : public Storage::PasscodeStore {
public:
	bool available() override {
		return true;
	}
	std::optional<QByteArray> load() override {
		return std::nullopt;
	}
	bool save(const QByteArray &) override {
		return true;
	}
};

} // namespace

int main(int argc, char *argv[]) {
	benchmark::Initialize(&argc, argv);
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	test::InstallIntegration();
	test::EnsureApplication();
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto folder = QTemporaryDir();
	gWorkingDir = QDir(folder.path()).absolutePath() + '/';
	Database::SetSettingsProvider([] {
		return Database::Settings{ .workingDir = gWorkingDir };
	});
	static char program[] = "korvid";
	static char *launcherArgv[] = { program, nullptr };
	const auto launcher = Core::Launcher::Create(1, launcherArgv);
	{
		auto texts = Lang::Instance();
		Lang::SetInstance(&texts);
		auto application = Core::Application(launcher.get());
		auto storage = Storage::Storage(
			application.settings(),
			std::make_unique<MemoryPasscodes>());
		benchmark::RunSpecifiedBenchmarks();
		Lang::SetInstance(nullptr);
	}
	style::stopManager();
	return 0;
}
