// The extra input and popup widgets on the gallery's X server: the date
// and time popups open below their fields and confirm, the spin box
// steps, and a generated clip plays and loops.
#include "gallery.h"
#include "support/test_integration.h"
#include "support/mouse_clicks.h"
#include "styles/style_widgets.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/calendar_widget.h"
#include "widgets_extra/combination_button.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/date_picker.h"
#include "widgets_extra/drop_down_controller.h"
#include "widgets_extra/flow_layout.h"
#include "widgets_extra/icon_label.h"
#include "widgets_extra/media_player_widget.h"
#include "widgets_extra/number_picker.h"
#include "widgets_extra/popup_host.h"
#include "widgets_extra/progress_widget.h"
#include "widgets_extra/search_line_edit.h"
#include "widgets_extra/time_picker.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The widgets live on this thread, so a plain wait would hold back the very events that make
// done() true. Each turn handles events for up to 10 ms and then asks again. done() is asked once
// more for the result, so it must give the same answer twice in a row.
bool Pump(const std::function<bool()> &done) {
	while (!done()) {
		QApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return done();
}

// Keeps timers, animations and repaints running for at least the given time, where a sleep would
// freeze them.
void PumpFor(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QApplication::processEvents(QEventLoop::AllEvents, 10);
	}
}

void Click(QWidget *widget, QPoint local) {
	test::ClickAt(widget, local);
}

// Writes a screenshot next to the one named in the environment, or does nothing when none is
// named. With "shots/gallery.png" and the suffix "-date" the file is "shots/gallery-date.png".
void Save(QWidget *window, const char *suffix) {
	const auto path = qgetenv("KORVID_GALLERY_SHOT");
	if (path.isEmpty()) {
		return;
	}
	const auto info = QFileInfo(QString::fromLocal8Bit(path));
	// completeBaseName() keeps everything up to the last dot, so a name with several dots loses
	// just its extension.
	const auto name = info.path() + '/' + info.completeBaseName()
		+ suffix + '.' + info.suffix();
	// Reads the window back from the screen, so it must already be shown and have a native handle.
	window->windowHandle()->screen()->grabWindow(
		window->winId()).save(name);
}

// The gallery window stands in for the main window and its main widget;
// the right panel is the column at its right edge.
class GalleryHost final : public Ui::PopupHost {
public:
	// Both widgets are borrowed. The host has to be uninstalled before the window that owns them
	// is destroyed.
	GalleryHost(QWidget *window, QWidget *panel)
	: _window(window)
	, _panel(panel) {
	}

	bool isMainWindow(QObject *object) const override {
		return object == _window;
	}
	QWidget *mainWindow() const override {
		return _window;
	}
	QWidget *mainWidget() const override {
		return _window;
	}
	QRect rightBarGeometry() const override {
		// The panel is a direct child of the window, so its geometry is already in the coordinates
		// of the main widget. Only the top edge moves: with a skip of 20 a panel at y 12 would be
		// reported from -8, its bottom unchanged.
		const auto geometry = _panel->geometry();
		return geometry.adjusted(0, -rightBarTitleSkip(), 0, 0);
	}

private:
	QWidget *_window = nullptr;
	QWidget *_panel = nullptr;

};

TEST(WidgetGallery, ExtraWidgetsOpenStepPlayAndLoop) {
	// Both logs are emptied first, so the checks at the end see only what this test caused.
	test::InstallIntegration().clear();
	(void)gallery::TakeMessages();

	// Owns every widget below through the parent chain, which is why the others are raw pointers.
	const auto window = std::make_unique<QWidget>();
	window->setWindowTitle("Extra widgets");
	window->resize(1000, 720);
	const auto parent = window.get();

	// The right panel with the date and time fields.
	const auto panel = new QWidget(parent);
	// Ends at x = 1000, the window's full width, as the host's right panel is expected to.
	panel->setGeometry(700, 12, 300, 700);
	const auto dateField = new Ui::DropDownController(panel, true, true);
	dateField->move(40, 10);
	const auto date = new Ui::DatePicker(dateField, st::datePicker);
	dateField->setDropDownWidget(date);
	date->setCurrentDate(QDate(2026, 5, 5), 9, false);
	const auto timeField = new Ui::DropDownController(panel, true, true);
	timeField->move(40, 70);
	const auto time = new Ui::TimePicker(timeField, st::timePicker);
	timeField->setDropDownWidget(time);
	time->setCurrentTime(QTime(8, 5, 9), 0, false);
	const auto fontField = new Ui::DropDownController(panel, false, false);
	fontField->move(40, 130);
	fontField->setCurrentText("Open Sans");
	// Installed once the panel exists and before any field is clicked, as the host hands out both
	// widgets.
	const auto host = std::make_shared<GalleryHost>(parent, panel);
	Ui::SetPopupHost(host);

	const auto picker = new Ui::NumberPicker(parent, st::defaultNumberPicker);
	picker->move(12, 12);
	picker->setValue(4, false);
	const auto spin = new Ui::CustomDoubleSpinBox(parent);
	spin->setGeometry(240, 12, 160, 40);
	spin->setRange(0, 500);
	spin->setDecimals(1);
	spin->setSingleStep(0.5);
	spin->setSuffix(" mm");
	spin->setValue(50);
	const auto search = new Ui::SearchLineEdit(
		parent,
		st::defaultSearchEdit,
		30,
		true);
	search->move(12, 70);
	search->setPlaceholderText("Search by label name or size");
	const auto filled = new Ui::SearchLineEdit(
		parent,
		st::defaultSearchEdit,
		30,
		true);
	filled->move(12, 120);
	filled->setText("40 x 30");
	const auto switcher = new Ui::TextSwitchEditor(parent);
	switcher->setGeometry(12, 170, 260, 36);
	switcher->setText("Labels 50 x 30 mm, white, 400 per roll");
	const auto iconLabel = new Ui::IconLabel(
		parent,
		"Generate Excel File Name:",
		QImage(),
		st::defaultIconLabel);
	iconLabel->move(12, 220);

	const auto flow = new QWidget(parent);
	flow->setGeometry(12, 250, 400, 100);
	const auto layout = new FlowLayout(flow, 0, 8, 8);
	for (const auto &text : { "Text", "Bar code", "QR code", "Image", "Shape", "Line", "Table" }) {
		layout->addWidget(new Ui::PushButton(text, flow, st::codeTypeButton));
	}

	const auto combination = new Ui::CombinationButton("Switch to USB connection", parent);
	combination->move(440, 70);
	const auto ring = new Ui::ProgressWidget(parent, st::defaultProgressBar);
	ring->move(440, 120);
	ring->initProgress(10, Ui::ProgressStyle::Ring, false, true, false, false);
	ring->startProgress();
	ring->setProgress(4);
	ring->move(440, 120);
	const auto busyArea = new QWidget(parent);
	busyArea->setGeometry(520, 120, 150, 100);
	const auto busy = new Ui::ProgressWidget(busyArea, st::defaultProgressBar);
	busy->initProgress(0);
	busy->setMaskLayer(8);
	busy->startProgress();

	const auto player = new Ui::MediaPlayerWidget(parent, true, true);
	player->setGeometry(12, 380, 320, 240);
	player->setBorderRadius(12, true);
	player->addMediaList(QUrl::fromLocalFile(KORVID_GALLERY_CLIP));
	// The playback checks further down have no meaning without a loaded clip, so the test stops
	// here if loading failed.
	ASSERT_TRUE(player->isLoaded());
	// Never given any media, so the player's empty state is on screen and under the same check for
	// warnings.
	const auto empty = new Ui::MediaPlayerWidget(parent, true, true);
	empty->setGeometry(350, 380, 200, 150);
	empty->setBorderRadius(12, false);

	window->show();
	// Exposure means that the X server has really put the window on screen; before that a grab has
	// nothing to read.
	ASSERT_TRUE(Pump([&] {
		return window->windowHandle() && window->windowHandle()->isExposed();
	}));
	EXPECT_TRUE(player->isPlaying());
	// Gives the first frames and animations time to be painted before the screenshot.
	PumpFor(300);
	Save(parent, "-extra");

	// The date popup: right-aligned below its field, inside the window.
	Click(dateField, QPoint(20, 10));
	ASSERT_TRUE(Pump([&] { return date->isVisible(); }));
	// The field sits inside the panel, so its place is mapped to the window: (700 + 40, 12 + 10) =
	// (740, 22). The popup's geometry can then be compared with it directly.
	const auto field = QRect(dateField->mapTo(parent, QPoint()), dateField->size());
	// The picker was created as a child of its field; on opening it has moved to the main window,
	// where the panel's edges can't clip it.
	EXPECT_EQ(date->parentWidget(), parent);
	EXPECT_EQ(date->geometry().right(), field.right());
	EXPECT_GT(date->y(), field.bottom());
	PumpFor(200);
	Save(parent, "-date");
	// Selects another day than the one set at the start, so the field's text can only match if the
	// confirmed choice reached it.
	date->calendar()->setSelectedDate(QDate(2026, 6, 1));
	const auto ok = date->frame().ok;
	Click(ok, QPoint(ok->width() / 2, ok->height() / 2));
	EXPECT_FALSE(date->isVisible());
	EXPECT_EQ(dateField->currentText(), "2026-06-01");

	// The time popup likewise.
	Click(timeField, QPoint(20, 10));
	ASSERT_TRUE(Pump([&] { return time->isVisible(); }));
	EXPECT_GT(time->y(), QRect(timeField->mapTo(parent, QPoint()), timeField->size()).bottom());
	PumpFor(200);
	Save(parent, "-time");
	const auto timeOk = time->frame().ok;
	Click(timeOk, QPoint(timeOk->width() / 2, timeOk->height() / 2));
	EXPECT_FALSE(time->isVisible());
	// Nothing was changed in the popup, so confirming writes the initial 8:05:09, padded to two
	// digits.
	EXPECT_EQ(timeField->currentText(), "08:05:09");

	// The spin box steps on its arrows.
	const auto up = spin->upButtonRect().center();
	Click(spin, up);
	// One step up from 50 by 0.5, then two steps down below to 49.5, so both arrows are seen to
	// work in each direction.
	EXPECT_DOUBLE_EQ(spin->value(), 50.5);
	Click(spin, spin->downButtonRect().center());
	Click(spin, spin->downButtonRect().center());
	EXPECT_DOUBLE_EQ(spin->value(), 49.5);

	// The clip plays to its end and starts again.
	auto most = 0;
	const auto looped = Pump([&] {
		most = std::max(most, player->framesShown());
		// The count grows while the clip plays and falls back when it starts over: a highest count
		// of 25 followed by 1 is a loop. The threshold of 20 keeps an early reset, before the clip
		// has really played, from passing as one.
		return most >= 20 && player->framesShown() < most;
	});
	EXPECT_TRUE(looped);
	EXPECT_TRUE(player->isPlaying());
	EXPECT_FALSE(player->currentImage().isNull());

	window->hide();
	// Lets events caused by hiding run, so that their warnings are still caught by the checks
	// below.
	PumpFor(50);
	// Releases the installed host while the window and panel it points to are still alive.
	Ui::SetPopupHost(nullptr);
	EXPECT_EQ(gallery::TakeMessages(), QStringList());
	EXPECT_EQ(test::InstallIntegration().mainLines(), QStringList());
}

} // namespace
