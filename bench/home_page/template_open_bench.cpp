// Opening a cloud template of 5 MB against opening its text directly: what
// the fetch, the decoding, the font scan and the recent row add.
#include "Graphics/label_file.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "database/label_table.h"
#include "home_page/template_util.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "main_widget/window_controller.h"
#include "network/data_font.h"
#include "network/data_label.h"
#include "network/data_login.h"
#include "network/data_manager.h"
#include "network/data_template.h"
#include "support/fake_backend/fake_backend.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/main_queue_processor.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace {

constexpr auto kTemplateId = 9100;

// Opens the cloud template and delivers events until the opening ended.
void OpenAndWait(TemplateUtil &util) {
	// Captured by reference, which holds because the function stays in the loop below until the
	// callback has set it. The callback's bool is ignored, so a refused opening ends the wait as
	// well.
	auto ended = false;
	util.openFromCloud(kTemplateId, -1, QString(), QString(), [&](bool) {
		ended = true;
	});
	while (!ended) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
}

// Text elements until the document holds the bytes, each text long
// enough that their count stays within a document's limit; the first one
// is set in the served remote font.
[[nodiscard]] QString BigDocument(std::size_t target) {
	auto layers = nlohmann::json::array();
	auto size = std::size_t();
	auto line = std::string();
	// Each element carries at least this many bytes, so the count stays near or below three
	// quarters of the element limit. If the limit were 1000, 256 KB would give 262144 / 750 = 349
	// bytes for each text; small targets fall back to 40.
	const auto length = std::max(
		std::size_t(40),
		target / std::size_t(Graphics::LabelFile::kDocumentMaxElements * 3 / 4));
	for (auto i = 0; line.size() < length; ++i) {
		line += "Price " + std::to_string(i) + " ";
	}
	for (auto i = 0; size < target; ++i) {
		// Positions repeat on a grid of 20 by 20: element 20 starts the second row at 4, 10, and
		// element 400 lies over element 0 at 4, 4 with a higher zIndex.
		auto element = nlohmann::json{
			{ "type", 4 },
			{ "x", 4 + (i % 20) * 8 },
			{ "y", 4 + (i / 20 % 20) * 6 },
			{ "width", 120 },
			{ "height", 30 },
			{ "rotationAngle", 0 },
			{ "locked", false },
			{ "zIndex", i + 1 },
			{ "data", line },
			{ "textAttribution", { { "fontSize", 12 } } },
		};
		if (i == 0) {
			element["textAttribution"]["fontId"] = 7;
		}
		// Counted before the move below empties the element. Commas and the outer object are left
		// out, so the document ends slightly above the target.
		size += element.dump().size();
		layers.push_back(std::move(element));
	}
	const auto document = nlohmann::json{
		{ "size", {
			{ "labelId", "9001" },
			{ "labelName", "K57-60x40" },
			{ "width", 60 },
			{ "height", 40 },
		} },
		{ "layers", std::move(layers) },
	};
	return QString::fromStdString(document.dump());
}

void CloseTabs(MainWidget *main) {
	main->closeTabWithNotSave();
	// Qt does not deliver deferred deletions through a plain processEvents call, so they are sent
	// explicitly; otherwise widgets released with deleteLater could live on into the next
	// measurement.
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	QCoreApplication::processEvents();
}

void BM_OpenFromCloudOverhead(benchmark::State &state) {
	auto backEnd = test::FakeBackEnd();
	qputenv("KORVID_CONNECT_BASE_URL", backEnd.baseUrl().toUtf8());
	const auto text = BigDocument(std::size_t(state.range(0)) * 1024);
	// Base64 turns 3 bytes into 4 characters, so 5 MB of text travel as about 6.7 MB. Decoding
	// them gives the same text that the direct load gets.
	const auto encoded = QString::fromLatin1(text.toUtf8().toBase64());
	const auto data = nlohmann::json{
		{ "templateId", kTemplateId },
		{ "templateName", "Big" },
		{ "labelType", 2 },
		{ "json", encoded.toStdString() },
		{ "labelList", nlohmann::json::array({ {
			{ "labelId", 9001 },
			{ "labelType", 2 },
			{ "width", "60" },
			{ "height", "40" },
			{ "labelName", "K57-60x40" },
		} }) },
	};
	backEnd.setCloudTemplate(kTemplateId, QByteArray::fromStdString(data.dump()));
	QDir().mkpath(Data::Font::FontFolder());

	const auto login = Data::Login::instance();
	// The deleter does nothing because the instance is not owned here: resetting the login state
	// at the end drops the pointer without destroying the object.
	Data::SetLoginState(std::shared_ptr<Data::LoginState>(
		login,
		[](Data::LoginState*) {}));
	login->setToken("bench-token");
	auto user = Data::Login::UserInfo();
	user.userId = test::FakeBackEnd::kAccountUserId;
	login->setUserInfo(user);

	auto controller = Window::Controller();
	const auto window = controller.widget();
	const auto main = window->mainWidget();
	main->resize(1000, 700);
	auto util = TemplateUtil();

	// Once to download the font and warm the caches.
	OpenAndWait(util);
	// OpenAndWait does not report a failure, so the tab count is what shows that an opening really
	// opened something.
	if (main->tabWidgetCount() != 1) {
		state.SkipWithError("the cloud template did not open");
		return;
	}
	CloseTabs(main);

	auto cloud = qint64();
	auto direct = qint64();
	for (auto _ : state) {
		auto timer = QElapsedTimer();
		timer.start();
		OpenAndWait(util);
		const auto opened = timer.nsecsElapsed();
		cloud += opened;
		// Manual time is taken in seconds, so 250,000,000 ns become 0.25. The direct load goes
		// into a counter and does not touch the reported time.
		state.SetIterationTime(double(opened) / 1e9);

		state.PauseTiming();
		CloseTabs(main);
		timer.restart();
		// Timed until the call returns, without delivering events, while the cloud figure includes
		// the event loop up to the callback.
		window->loadTemplateFromJson("Big", text, kTemplateId);
		direct += timer.nsecsElapsed();
		CloseTabs(main);
		state.ResumeTiming();
	}
	// At the tab limit nothing opens: what is left is the fetch, the
	// decoding, the font scan, the stock and the recent row.
	for (auto i = 0; i != 10; ++i) {
		// Has to follow the measured loop, since with the tabs filled up the openings there would
		// be turned away too.
		main->addDefaultNewTable();
	}
	auto alone = qint64();
	for (auto i = 0; i != 3; ++i) {
		auto timer = QElapsedTimer();
		timer.start();
		OpenAndWait(util);
		alone += timer.nsecsElapsed();
	}
	CloseTabs(main);
	const auto iterations = double(state.iterations());
	// Relies on the compact form of dump, which puts no space after the colon.
	state.counters["elements"] = double(QString(text).count("\"type\":4"));
	state.counters["overhead_alone_ms"] = double(alone) / 1e6 / 3.;
	state.counters["template_mb"] = double(text.toUtf8().size()) / (1024. * 1024.);
	state.counters["load_from_json_ms"] = double(direct) / 1e6 / iterations;
	state.counters["open_from_cloud_ms"] = double(cloud) / 1e6 / iterations;
	state.counters["overhead_ratio"] = direct ? double(cloud) / double(direct) : 0.;

	login->setToken(QString());
	login->setUserInfo({});
	Data::SetLoginState(nullptr);
	qunsetenv("KORVID_CONNECT_BASE_URL");
}
// A template of 5 MB; one of 256 KB for a short run.
BENCHMARK(BM_OpenFromCloudOverhead)
	->ArgName("kb")
	->Arg(256)
	->Arg(5 * 1024)
	->UseManualTime()
	->Iterations(3)
	->Unit(benchmark::kMillisecond);

// Reports itself as available, finds no passcode and accepts a new one without keeping it, so the
// storage built in main starts without a passcode on every run.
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
	qunsetenv("KORVID_CONNECT_ENV");
	test::InstallIntegration();
	test::EnsureApplication();
	// An opening's steps come back to the GUI thread through the main queue.
	const auto processor = Ui::MainQueueProcessor();
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto folder = QTemporaryDir();
	gWorkingDir = QDir(folder.path()).absolutePath() + '/';
	// Relative paths land in the temporary folder too. The folder is declared before the launcher
	// and the application, so it is removed after they are gone.
	QDir::setCurrent(gWorkingDir);
	Database::SetSettingsProvider([] {
		return Database::Settings{ .workingDir = gWorkingDir };
	});
	Database::InstallLabelTable();
	Data::Manager::SetMembers({
		.label = [] { return std::make_shared<Data::Label>(); },
		.templat = [] { return std::make_shared<Data::Template>(); },
		.font = [] { return std::make_shared<Data::Font>(); },
	});
	// Writable and static, because argv is an array of char pointers that may be kept as long as
	// the program runs.
	static char program[] = "korvid";
	static char *launcherArgv[] = { program, nullptr };
	const auto launcher = Core::Launcher::Create(1, launcherArgv);
	{
		// The block ends the storage, the application and the texts, in this order, before the
		// style manager stops.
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
