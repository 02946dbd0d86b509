#include "platform/linux/main_window_linux.h"
#include "window/main_window.h"
#include "styles/style_window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool Pump(const std::function<bool()> &done) {
	while (!done()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return done();
}

class TestWindow final : public Window::MainWindow {
public:
	void updateWindowIcon() override {
		++iconUpdates;
	}
	void initHook() override {
		hadNativeWindowInInitHook = (windowHandle() != nullptr);
	}

	int iconUpdates = 0;
	bool hadNativeWindowInInitHook = false;
};

[[nodiscard]] QImage IconImage(const QIcon &icon) {
	return icon.pixmap(QSize(64, 64)).toImage().convertToFormat(
		QImage::Format_ARGB32);
}

TEST(MainWindowTest, HiddenWindowIsNotActiveForTheTrayMenu) {
	auto window = TestWindow();
	EXPECT_FALSE(window.isActiveForTrayMenu());

	window.resize(300, 200);
	window.show();
	window.activateWindow();
	QApplication::setActiveWindow(&window);
	ASSERT_TRUE(Pump([&] { return window.isActiveWindow(); }));
	EXPECT_TRUE(window.isActiveForTrayMenu());

	window.closeWithoutDestroy();
	EXPECT_TRUE(window.isHidden());
	EXPECT_FALSE(window.isActiveForTrayMenu());
}

TEST(MainWindowTest, InitRunsTheHooksInOrderAndShowsTheTitle) {
	auto window = TestWindow();
	EXPECT_FALSE(window.initGeometryFromSystem());
	window.setNativeFrame(true);
	EXPECT_EQ(window.body()->y(), 0);

	window.init();
	EXPECT_TRUE(window.hadNativeWindowInInitHook);
	EXPECT_EQ(window.iconUpdates, 1);
	EXPECT_GT(window.frameMargins().top(), 0);
	EXPECT_TRUE(window.isHidden());

	window.show();
	QApplication::setActiveWindow(&window);
	window.setInnerFocus();
	EXPECT_EQ(QApplication::focusWidget(), &window);
}

// A main window on a screen of the test's choosing.
class Screened final : public Window::MainWindow {
public:
	QRect desktop;
	QRect computeDesktopRect() const override {
		return desktop;
	}
	void updateWindowIcon() override {
	}
	bool fitsScreen() const override {
		return true;
	}
};

// A screen smaller than the design's minimum (200 % on a 1600 x 1000
// screen) still holds the whole window; a large one keeps the design's.
TEST(MainWindowTest, MinimumSizeFitsTheAvailableScreen) {
	auto large = Screened();
	large.desktop = QRect(0, 0, 4000, 3000);
	large.init();
	const auto design = large.minimumSize();
	EXPECT_GE(design.width(), st::windowMinWidth);
	EXPECT_GE(design.height(), st::windowMinHeight);

	auto small = Screened();
	small.desktop = QRect(0, 24, st::windowMinWidth - 60, st::windowMinHeight - 40);
	small.init();
	// The window holds its own title above the body: the whole of it,
	// title and all, fits the screen, and takes the screen's height when
	// the design's minimum is taller.
	EXPECT_LE(small.minimumWidth(), small.desktop.width());
	EXPECT_EQ(small.minimumHeight(), small.desktop.height());
	EXPECT_GT(small.minimumWidth(), 0);
	// The first place lies wholly on the screen.
	EXPECT_TRUE(small.desktop.contains(small.geometry()))
		<< small.geometry().x() << "," << small.geometry().y() << " "
		<< small.geometry().width() << "x" << small.geometry().height();
	small.resize(small.minimumSize());
	EXPECT_LE(small.width(), small.desktop.width());
	EXPECT_LE(small.height(), small.desktop.height());
}

// The first place at twice the interface scale on a 1920 x 1080 screen
// (and at 1.05 times that, as a 100 dpi screen gives): the design's
// minimum is taller than the screen, and the window, title and all, takes
// the screen's height from its top, not a title's height lower.
TEST(MainWindowTest, FirstPlaceAtAHighScaleLiesOnTheScreen) {
	struct Case {
		const char *name = nullptr;
		QRect desktop;
	};
	// The design's minimum height is larger than each screen's.
	const auto high = st::windowMinHeight;
	const auto cases = std::vector<Case>{
		{ "as tall as the minimum less a title", QRect(0, 0, 4 * high, high - 20) },
		{ "a screen below a panel", QRect(0, 30, 4 * high, high - 60) },
	};
	for (const auto &[name, desktop] : cases) {
		SCOPED_TRACE(name);
		auto window = Screened();
		window.desktop = desktop;
		window.init();
		const auto placed = window.geometry();
		EXPECT_TRUE(desktop.contains(placed))
			<< placed.x() << "," << placed.y() << " "
			<< placed.width() << "x" << placed.height();
		EXPECT_EQ(placed.height(), desktop.height());
		EXPECT_EQ(placed.y(), desktop.y());
		EXPECT_GT(window.frameMargins().top(), 0);
	}
}

TEST(PlatformMainWindowTest, IconIsTheLogoBesideTheProgramOrTheEmbeddedOne) {
	const auto embedded = IconImage(QIcon(":/App/app_icon.png"));
	ASSERT_FALSE(embedded.isNull());

	auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	EXPECT_EQ(IconImage(Platform::details::LoadWindowIcon(folder.path())), embedded);

	// A file that is no picture does not count.
	auto broken = QFile(folder.filePath("logo.png"));
	ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
	broken.write("not a picture");
	broken.close();
	EXPECT_EQ(IconImage(Platform::details::LoadWindowIcon(folder.path())), embedded);

	auto logo = QImage(32, 32, QImage::Format_ARGB32);
	logo.fill(QColor(200, 30, 40));
	ASSERT_TRUE(logo.save(folder.filePath("logo.png")));
	const auto loaded = IconImage(Platform::details::LoadWindowIcon(folder.path()));
	EXPECT_EQ(loaded.pixelColor(10, 10), QColor(200, 30, 40));
}

TEST(PlatformMainWindowTest, AppliesItsIconAndMakesOneHiddenGlobalMenu) {
	auto window = Platform::MainWindow();
	window.init();
	EXPECT_EQ(IconImage(window.windowIcon()), IconImage(QApplication::windowIcon()));
	EXPECT_FALSE(window.windowIcon().isNull());

	EXPECT_TRUE(window.findChildren<QMenuBar*>(
		QString(),
		Qt::FindDirectChildrenOnly).isEmpty());
	window.createGlobalMenu();
	window.show();
	const auto bars = window.findChildren<QMenuBar*>(
		QString(),
		Qt::FindDirectChildrenOnly);
	ASSERT_EQ(bars.size(), 1);
	EXPECT_TRUE(bars[0]->isHidden());
	EXPECT_TRUE(bars[0]->actions().isEmpty());
	// The title menu bar is there too, inside the title.
	EXPECT_EQ(window.findChildren<QMenuBar*>().size(), 2);
}

TEST(PlatformMainWindowTest, CustomToolTipTakesOnlyTheToolTipEvent) {
	auto window = Platform::MainWindow();
	window.resize(300, 200);
	window.setToolTip(QString("Hint"));
	auto presses = 0;
	auto toolTips = 0;
	window.events() | rpl::start_with_next([&](gsl::not_null<QEvent*> e) {
		presses += (e->type() == QEvent::MouseButtonPress) ? 1 : 0;
		toolTips += (e->type() == QEvent::ToolTip) ? 1 : 0;
	}, window.lifetime());

	auto help = QHelpEvent(QEvent::ToolTip, QPoint(5, 5), QPoint(5, 5));
	QCoreApplication::sendEvent(&window, &help);
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		QPointF(5, 5),
		QPointF(5, 5),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(&window, &press);
	EXPECT_EQ(toolTips, 0);
	EXPECT_EQ(presses, 1);
}

} // namespace
