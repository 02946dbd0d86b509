/*
 * Shows a wide set of widgets in one window and checks that each leaves pixels on the screen and
 * that nothing is logged meanwhile. Gallery creates or accepts the widgets, lays them out in rows
 * and remembers them; the test then waits for the window to be exposed, grabs it from the screen
 * and runs Drawn over each remembered area. The message logs are emptied at the start and read
 * after the window is hidden, so the order of these steps matters.
 */
#include "gallery.h"
#include "support/test_integration.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/round_rect.h"
#include "ui/rp_widget.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/labels_simple.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/shadow.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/text_edit.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/tooltip_widget.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Handles events between checks, because exposure and popups arrive through the event loop that a
// plain wait would block. The condition is evaluated again for the return value, so it should be
// free of side effects.
bool Pump(const std::function<bool()> &done) {
	while (!done()) {
		QApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return done();
}

// Lets time pass with the event loop running, so animations advance and late warnings get logged.
void PumpFor(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QApplication::processEvents(QEventLoop::AllEvents, 10);
	}
}

// A panel filled with a rounded rectangle.
class RoundPanel final : public Ui::RpWidget {
public:
	explicit RoundPanel(QWidget *parent)
	: RpWidget(parent)
	, _rect(8, st::themeColor) {
	}

protected:
	void paintEvent(QPaintEvent *e) override {
		(void)e;
		auto p = QPainter(this);
		// The parts are listed in full because RoundRect paints just those asked for: the corners,
		// the four edges and the centre together make the solid shape.
		_rect.paint(p, rect(), RectPart::AllCorners
			| RectPart::Top
			| RectPart::Left
			| RectPart::Center
			| RectPart::Right
			| RectPart::Bottom);
	}

private:
	Ui::RoundRect _rect;

};

// Lays the widgets out in rows and remembers them for the checks.
class Gallery final {
public:
	Gallery() : _window(std::make_unique<QWidget>()) {
		_window->setWindowTitle("Widget gallery");
		_window->resize(960, 700);
	}

	// The arguments go to the widget's constructor unchanged, and the parent must be among them:
	// the gallery keeps a plain pointer and leaves ownership to the window.
	template <typename Widget, typename ...Args>
	Widget *add(int width, int height, Args &&...args) {
		const auto result = new Widget(std::forward<Args>(args)...);
		place(result, width, height);
		return result;
	}

	// Puts the widget at the next free place, left to right. If either size is 0 the widget keeps
	// its own size, so passing 220 and 0 doesn't set a width.
	void place(QWidget *widget, int width, int height) {
		if (width > 0 && height > 0) {
			widget->resize(width, height);
		}
		// Starts a new row when the right margin would be crossed. At a window width of 960 the
		// limit is 948: a widget 150 wide at x = 800 would end at 950, so it goes to x = 12, and
		// after a row 40 high y grows from 12 to 64. A widget wider than 936 wraps even from an
		// empty row.
		if (_x + widget->width() > _window->width() - kSkip) {
			_x = kSkip;
			_y += _rowHeight + kSkip;
			_rowHeight = 0;
		}
		widget->move(_x, _y);
		_x += widget->width() + kSkip;
		// The tallest widget so far decides where the next row starts, so rows don't overlap.
		_rowHeight = std::max(_rowHeight, widget->height());
		_widgets.push_back(widget);
	}

	[[nodiscard]] QWidget *window() const {
		return _window.get();
	}
	[[nodiscard]] const std::vector<QWidget*> &widgets() const {
		return _widgets;
	}

private:
	// Serves both as the margin at the window's edges and as the gap between widgets.
	static constexpr auto kSkip = 12;

	std::unique_ptr<QWidget> _window;
	// Not owned: the pointers are good as long as the window, their parent, is alive.
	std::vector<QWidget*> _widgets;
	int _x = kSkip;
	int _y = kSkip;
	int _rowHeight = 0;

};

// Whether anything but the window's background shows in the area.
bool Drawn(const QImage &shot, const QRect &area, QRgb background) {
	// Pixels outside the image can't be read, so the area is cut to it first. If nothing is left,
	// the loops don't run and the area counts as not drawn.
	const auto clipped = area.intersected(shot.rect());
	for (auto y = clipped.top(); y <= clipped.bottom(); ++y) {
		for (auto x = clipped.left(); x <= clipped.right(); ++x) {
			// A single pixel that differs is enough; this tells that something was painted, not
			// that it looks right.
			if (shot.pixel(x, y) != background) {
				return true;
			}
		}
	}
	return false;
}

TEST(WidgetGallery, EveryWidgetShowsWithoutWarnings) {
	test::InstallIntegration().clear();
	(void)gallery::TakeMessages();

	auto gallery = Gallery();
	const auto parent = gallery.window();

	gallery.add<Ui::PushButton>(0, 0, "Print", parent, st::defaultPushButton);
	const auto loading = gallery.add<Ui::PushButton>(
		0, 0, "Loading", parent, st::defaultPushButton, true);
	gallery.add<Ui::CheckableButton>(0, 0, "Bold", parent, st::defaultPushButton);
	const auto check = gallery.add<Ui::CheckBox>(
		0, 0, "Keep aspect ratio", parent, st::defaultCheckBox);
	check->setChecked(true);
	gallery.add<Ui::SwitchButton>(0, 0, parent, st::defaultSwitchButton);
	gallery.add<Ui::SwitchTextButton>(0, 0, parent, st::defaultSwitchTextButton);
	gallery.add<Ui::Label>(
		220, 0, parent, "A label that is long enough to elide", st::defaultLabel);
	const auto slider = gallery.add<Ui::Slider>(200, 24, parent);
	slider->setOrientation(Qt::Horizontal);
	slider->setValue(40);
	const auto edit = gallery.add<Ui::TextEdit>(240, 80, parent);
	edit->setPlainText("ABC-123");
	const auto rotated = gallery.add<RotatedLabel>(30, 120, parent);
	rotated->setText("Rotated");
	const auto gif = gallery.add<Ui::ProgressGifLabel>(64, 64, parent);
	const auto movie = new QMovie(":/Homepage/waiting.gif", QByteArray(), gif);
	movie->setScaledSize(QSize(64, 64));
	gif->setMovie(movie);
	movie->start();
	gallery.add<RoundPanel>(120, 60, parent);
	const auto scroll = gallery.add<Ui::ScrollArea>(
		200, 120, parent, st::defaultScrollArea, false);
	// The inner panel isn't passed to the gallery, so only the scroll area is checked. At 600 high
	// in an area of 120 it leaves 480 pixels to scroll, enough for the later jump to 200.
	const auto inner = scroll->setOwnedWidget(object_ptr<RoundPanel>(new RoundPanel(scroll)));
	inner->resize(180, 600);

	// Built by hand so that its image can be set first, then handed to place() to be laid out and
	// checked like the others.
	const auto icon = new Ui::IconButton(parent, st::defaultIconButton, "Align");
	auto picture = QPixmap(16, 16);
	picture.fill(st::themeColor->c);
	icon->setButtonImage(picture);
	gallery.place(icon, 80, 32);
	gallery.add<Ui::IconButtonOld>(0, 0, parent, st::dialogCloseButtonA);
	gallery.add<Ui::PlainShadow>(200, 2, parent, st::themeColor);
	const auto combo = gallery.add<Ui::ComboBox>(180, 40, parent);
	combo->addItems({ "50 x 30 mm", "40 x 30 mm", "60 x 40 mm" });
	const auto progress = gallery.add<Ui::ProgressBar>(200, 20, parent);
	progress->setRange(0, 100);
	progress->setValue(60);

	const auto window = gallery.window();
	// Shown after the children are added, which makes them visible with it; a child added to a
	// visible window would need its own show().
	window->show();
	ASSERT_TRUE(Pump([&] {
		return window->windowHandle() && window->windowHandle()->isExposed();
	}));
	loading->setLoadingVisible(true);
	scroll->scrollToY(200);

	combo->showPopup();
	ASSERT_TRUE(Pump([&] { return combo->isPopupShown(); }));

	const auto tip = new Ui::ToolTipWidget(window);
	tip->setTipText("A tool tip");
	tip->setObjectWidget(check);
	tip->showToolTip(QPoint());
	// Stays up for 3000 ms, well past the 600 ms wait, so it is still there when the screen is
	// grabbed.
	Ui::Toast::showToast(window, "Saved", Ui::Toast::Success, 3000);
	PumpFor(600);

	const auto screen = window->windowHandle()->screen();
	ASSERT_NE(screen, nullptr);
	// Taken from the screen and not by rendering the widgets again, so it holds what really
	// reached the X server.
	const auto shot = screen->grabWindow(window->winId()).toImage();
	ASSERT_FALSE(shot.isNull());
	if (const auto path = qgetenv("KORVID_GALLERY_SHOT"); !path.isEmpty()) {
		shot.save(QString::fromLocal8Bit(path));
	}
	// Widget geometry is in logical pixels and the shot in device pixels: at a ratio of 2 a widget
	// at (12, 12) is looked for at (24, 24).
	const auto ratio = shot.devicePixelRatio();
	// The bottom right corner stands for the background, so the layout must leave that pixel free;
	// a widget drawn there would spoil every comparison.
	const auto background = shot.pixel(shot.width() - 1, shot.height() - 1);
	for (const auto widget : gallery.widgets()) {
		// The failure text names the widget's class, since one loop checks them all.
		SCOPED_TRACE(widget->metaObject()->className());
		EXPECT_TRUE(widget->isVisible());
		// Empty for a widget placed wholly outside the window, as could happen if the rows outgrew
		// its height.
		EXPECT_FALSE(widget->visibleRegion().isEmpty());
		const auto area = QRect(
			widget->geometry().topLeft() * ratio,
			widget->size() * ratio);
		EXPECT_TRUE(Drawn(shot, area, background));
	}
	EXPECT_TRUE(tip->isVisible());

	combo->hidePopup();
	loading->setLoadingVisible(false);
	tip->closeToolTip();
	window->hide();
	// Events that follow the hiding run now, so their warnings are included below.
	PumpFor(50);
	// The local variable named gallery doesn't hide the namespace here, because a name before ::
	// is looked up only among namespaces and types.
	EXPECT_EQ(gallery::TakeMessages(), QStringList());
	EXPECT_EQ(test::InstallIntegration().mainLines(), QStringList());
}

} // namespace
