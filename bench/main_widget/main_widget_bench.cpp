// The browse-only guard sees every event of the program: one million
// synthetic events with the guard installed against without, outside and
// inside browse-only mode.
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "database/database.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "support/test_application.h"
#include "support/test_integration.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr auto kEvents = 1'000'000;

class Sink final : public QWidget {
public:
	using QWidget::QWidget;

protected:
	bool event(QEvent *e) override {
		e->accept();
		return true;
	}
};

// Presses and moves in turn on a widget inside the window's close button,
// which the guard lets through after walking up to it.
void Deliver(benchmark::State &state, bool guard, bool browseOnly) {
	auto &settings = Core::App().settings();
	const auto old = settings.usagePolicyState();
	settings.setUsagePolicyState(browseOnly ? 1 : 0);
	auto host = QWidget();
	auto main = std::make_unique<MainWidget>(&host, nullptr);
	if (!guard) {
		main->removeBrowseOnlyGuard();
	}
	// Owned by the main widget.
	const auto close = new QWidget(main.get());
	close->setObjectName("window_close_button");
	const auto target = new Sink(close);
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		QPointF(1, 1),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	auto move = QMouseEvent(
		QEvent::MouseMove,
		QPointF(1, 1),
		Qt::NoButton,
		Qt::NoButton,
		Qt::NoModifier);
	for (auto _ : state) {
		for (auto i = 0; i != kEvents; ++i) {
			QCoreApplication::sendEvent(target, (i & 1) ? &move : &press);
		}
	}
	state.SetItemsProcessed(state.iterations() * kEvents);
	main = nullptr;
	settings.setUsagePolicyState(old);
}

void BM_EventsWithoutGuard(benchmark::State &state) {
	Deliver(state, false, false);
}
BENCHMARK(BM_EventsWithoutGuard)->Unit(benchmark::kMillisecond);

void BM_EventsWithGuard(benchmark::State &state) {
	Deliver(state, true, false);
}
BENCHMARK(BM_EventsWithGuard)->Unit(benchmark::kMillisecond);

void BM_EventsWithGuardBrowseOnly(benchmark::State &state) {
	Deliver(state, true, true);
}
BENCHMARK(BM_EventsWithGuardBrowseOnly)->Unit(benchmark::kMillisecond);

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
