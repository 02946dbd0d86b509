/*
 * Tests a drop-down field together with its popup: where the popup lands, how the field keeps and
 * shortens its text, and what clicks, window moves, disabling and a check box do to it. Press
 * sends mouse events straight to a widget and Middle reads a painted colour back, so no real
 * pointer is involved. The popup host is set through a free function and outlives a test's locals,
 * so the test that sets one takes it out again before returning.
 */
#include "widgets_extra/drop_down_controller.h"
#include "widgets_extra/drop_down_widget.h"
#include "widgets_extra/popup_host.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Ui::DropDownController;
using Ui::DropDownWidget;

// Both events are delivered before the call returns, so the effects can be checked on the next
// line. The release carries no held buttons, because Qt leaves the button that caused a release
// out of that set.
void Press(QWidget *widget, QPoint local = { 10, 10 }) {
	for (const auto type : {
			QEvent::MouseButtonPress,
			QEvent::MouseButtonRelease }) {
		auto e = QMouseEvent(
			type,
			local,
			widget->mapToGlobal(local),
			Qt::LeftButton,
			(type == QEvent::MouseButtonPress) ? Qt::LeftButton : Qt::NoButton,
			Qt::NoModifier);
		QCoreApplication::sendEvent(widget, &e);
	}
}

QColor Middle(QWidget *widget) {
	return widget->grab().toImage().pixelColor(
		widget->width() / 2,
		widget->height() - 3);
}

// The pointers are not owned: a test aims them at its own widgets and must remove the host before
// those go.
class FakeHost final : public Ui::PopupHost {
public:
	bool isMainWindow(QObject *object) const override {
		return object == window;
	}
	QWidget *mainWindow() const override {
		return window;
	}
	QWidget *mainWidget() const override {
		return main;
	}
	QRect rightBarGeometry() const override {
		return bar;
	}

	QWidget *window = nullptr;
	QWidget *main = nullptr;
	QRect bar;
};

// A popup with a preferred size and, optionally, a container.
class SizedPopup final : public DropDownWidget {
public:
	SizedPopup(DropDownController *field, QSize size)
	: DropDownWidget(field)
	, _size(size) {
	}

	int showWidth() const override {
		return _size.width();
	}
	int showHeight() const override {
		return _size.height();
	}
	RelativePosition relativePosition() override {
		return position;
	}

	RelativePosition position;

private:
	QSize _size;

};

TEST(DropDownPlacementTest, SideAndAreaByTheRoomAroundTheField) {
	struct Case {
		int below;
		int above;
		bool placedBelow;
		int top;
		int height;
	};
	// A field 40 high, arrow 8, minimum 100; the visible area starts at 0.
	for (const auto &[below, above, placedBelow, top, height] : {
			// Half the arrow, 4, comes off the room next to the field. With 120 below and 300
			// above the popup starts at 300 + 40 + 4 = 344 and gets 120 - 4 = 116. With 60 and 50
			// neither side reaches the minimum, so the larger one wins: top 50 + 40 + 4 = 94,
			// height 56.
			Case{ 60, 300, false, 0, 100 },
			Case{ 120, 300, true, 344, 116 },
			Case{ 60, 50, true, 94, 56 },
			Case{ 50, 60, false, 0, 56 },
			Case{ 104, 0, true, 44, 100 },
		}) {
		SCOPED_TRACE(below * 1000 + above);
		// QRect::bottom() is the last row inside, hence the extra 1: for 120 and 300 the height is
		// 461, the bottom 460, and 460 - 340 leaves the 120 below.
		const auto visible = QRect(0, 0, 500, above + 40 + below + 1);
		const auto placed = Ui::PlaceDropDown(above, 40, visible, 8, 100);
		EXPECT_EQ(placed.below, placedBelow);
		EXPECT_EQ(placed.top, top);
		EXPECT_EQ(placed.height, height);
	}
}

TEST(DropDownControllerTest, ShowsTheStoredTextElidedAndReportsChanges) {
	auto parent = QWidget();
	const auto field = new DropDownController(&parent, false, false);
	field->resize(120, field->height());
	parent.show();
	auto reported = QStringList();
	QObject::connect(field, &DropDownController::currentTextChanged, [&](
			QString text) {
		reported.push_back(text);
	});

	field->setCurrentText("Arial");
	EXPECT_EQ(field->currentText(), "Arial");
	const auto longText = QString("A font family name far too long to show");
	field->setCurrentText(longText);
	EXPECT_TRUE(field->currentText().endsWith(QChar(0x2026)));
	EXPECT_LT(field->currentText().size(), longText.size());
	EXPECT_EQ(reported.size(), 2);

	// A replaced popup keeps the stored text.
	const auto popup = new DropDownWidget(field);
	// A QPointer turns null when its object is destroyed. It is checked with no event loop run in
	// between, so the old popup must be deleted at once, not later.
	const auto old = QPointer<DropDownWidget>(field->dropDownWidget());
	field->setDropDownWidget(popup);
	EXPECT_FALSE(old);
	EXPECT_EQ(field->dropDownWidget(), popup);
	// At 400 wide the text fits, which shows that the field kept the full string and shortens it
	// anew for its current width.
	field->resize(400, field->height());
	EXPECT_EQ(field->currentText(), longText);

	auto indexChanges = 0;
	QObject::connect(field, &DropDownController::currentIndexChanged, [&] {
		++indexChanges;
	});
	field->setCurrentIndex(QModelIndex());
	EXPECT_EQ(indexChanges, 0);
}

TEST(DropDownControllerTest, ClicksOpenAndCloseAndTheMainWindowMoveCloses) {
	auto window = QWidget();
	auto host = std::make_shared<FakeHost>();
	host->window = &window;
	Ui::SetPopupHost(host);
	window.resize(400, 600);
	const auto field = new DropDownController(&window, false, false);
	field->move(20, 40);
	window.show();
	auto opened = 0;
	QObject::connect(field, &DropDownController::showDropDownWidget, [&] {
		++opened;
	});
	const auto popup = field->dropDownWidget();

	Press(field);
	EXPECT_TRUE(popup->isVisible());
	EXPECT_TRUE(field->isPopupOpen());
	EXPECT_EQ(opened, 1);
	// Below the field, with the field's width.
	EXPECT_EQ(popup->placement(), 1);
	EXPECT_EQ(popup->width(), field->width());
	EXPECT_EQ(
		popup->y(),
		field->mapToGlobal(QPoint()).y()
			+ st::defaultDropDownController.height
			+ st::defaultDropDownController.popupArrowHeight / 2);
	Press(field);
	EXPECT_FALSE(popup->isVisible());
	EXPECT_FALSE(field->isPopupOpen());

	field->showPopup();
	EXPECT_TRUE(popup->isVisible());
	// Only the event is sent; the window itself stays put. The host names this window as the main
	// one, and its move closes the popup.
	auto move = QMoveEvent(QPoint(5, 5), QPoint());
	QCoreApplication::sendEvent(&window, &move);
	EXPECT_FALSE(popup->isVisible());

	// Disabled: no opening at all.
	field->setEnabled(false);
	field->showPopup();
	Press(field);
	EXPECT_FALSE(popup->isVisible());
	Ui::SetPopupHost(nullptr);
}

TEST(DropDownControllerTest, FreePopupTakesItsHeightAndContainerPopupItsPlace) {
	auto window = QWidget();
	window.resize(500, 300);
	const auto field = new DropDownController(&window, false, false);
	field->move(10, 200);
	const auto popup = new SizedPopup(field, QSize(150, 900));
	field->setDropDownWidget(popup);
	window.show();

	field->showPopup();
	EXPECT_EQ(popup->size(), QSize(150, 900));
	EXPECT_TRUE(popup->isWindow());
	field->hidePopup();

	const auto container = new QWidget(&window);
	container->setGeometry(0, 0, 500, 300);
	popup->position = { .alignment = 1, .container = container, .top = 20, .right = 30 };
	field->showPopup();
	EXPECT_FALSE(popup->isWindow());
	EXPECT_EQ(popup->parentWidget(), container);
	EXPECT_EQ(popup->x(), 500 - 150 - 30);
	EXPECT_EQ(popup->width(), 150);

	// The field takes its popup along, wherever the popup was placed.
	const auto watched = QPointer<DropDownWidget>(popup);
	// The popup is now a child of the container, so Qt's parent ownership would not delete it with
	// the field; the field has to do that itself.
	delete field;
	EXPECT_FALSE(watched);
}

TEST(DropDownControllerTest, CheckBoxSwitchesTheFieldAndCanBeLocked) {
	auto parent = QWidget();
	parent.resize(300, 100);
	const auto plain = new DropDownController(&parent, true, false);
	const auto field = new DropDownController(&parent, true, true);
	field->move(0, 50);
	parent.show();
	const auto box = field->checkBox();
	ASSERT_NE(box, nullptr);
	// Qt disables children along with their parent. As a sibling of the field the box stays usable
	// while the field is off, so it can switch it on again.
	EXPECT_EQ(box->parentWidget(), &parent);
	EXPECT_TRUE(box->isChecked());
	EXPECT_EQ(box->pos(), QPoint(
		st::defaultDropDownController.checkLeft,
		50 + (st::defaultDropDownController.height - box->height()) / 2));
	auto checks = std::vector<bool>();
	QObject::connect(field, &DropDownController::checkedChanged, [&](bool on) {
		checks.push_back(on);
	});

	const auto &st = st::defaultDropDownController;
	const auto arrow = [](DropDownController *f) {
		return f->findChild<QPushButton*>();
	};
	plain->setEnabled(false);
	EXPECT_EQ(Middle(plain), st.bgDisabled->c);
	EXPECT_TRUE(arrow(plain)->isHidden());

	Press(box, QPoint(5, 5));
	EXPECT_FALSE(box->isChecked());
	EXPECT_FALSE(field->isEnabled());
	EXPECT_TRUE(box->isEnabled());
	// Disabled with a check box: the normal look, the arrow stays.
	EXPECT_EQ(Middle(field), st.bg->c);
	EXPECT_FALSE(arrow(field)->isHidden());

	// Locks the box: a click no longer changes it or emits a signal, while setChecked() below
	// still works from code.
	field->setEnabledChecked(false);
	Press(box, QPoint(5, 5));
	EXPECT_FALSE(box->isChecked());
	EXPECT_FALSE(field->isEnabled());
	EXPECT_EQ(checks, (std::vector<bool>{ false }));
	EXPECT_EQ(box->cursor().shape(), Qt::ForbiddenCursor);

	field->setChecked(true);
	EXPECT_TRUE(field->isEnabled());
	EXPECT_EQ(checks, (std::vector<bool>{ false, true }));

	EXPECT_FALSE(plain->isChecked());
	plain->setChecked(true);
	EXPECT_FALSE(plain->isChecked());
}

} // namespace
