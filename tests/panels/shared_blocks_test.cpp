/*
 * Tests the building blocks that panel pages share: the line edit's focus and Return handling, the
 * ticking clock and highlight hint, the text block's sizes, rows and height, and the line block's
 * pictures. Each test opens a services scope first and keeps it until its end, so the widgets live
 * inside it. Results are read as texts, geometry or rendered pixels from the blocks alone, with no
 * page around them.
 */
#include "panel_test_support.h"
#include "panels/line_property.h"
#include "panels/panel_tips.h"
#include "panels/text_property.h"
#include "styles/style_RightBar.h"
#include "ui/quitting_check.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/line_edit.h"
#include "ui/widgets/switch_button.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtCore/QDateTime>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using RightBar::FontSizeList;
using RightBar::TextProperty;

TEST(LineEditTest, ReturnAndEnterMoveTheFocusAndRunFocusOutOnce) {
	const auto services = test::ServicesScope();
	for (const auto key : { Qt::Key_Return, Qt::Key_Enter }) {
		auto window = QWidget();
		// Both fields belong to the window, which deletes them at the end of the pass; next is
		// there to receive the focus.
		const auto field = new Ui::LineEdit(&window);
		const auto next = new Ui::LineEdit(&window);
		auto outs = 0;
		auto ins = 0;
		auto returns = 0;
		auto finished = 0;
		field->focusOutCallback = [&] { ++outs; };
		field->focusInCallback = [&] { ++ins; };
		QObject::connect(field, &QLineEdit::returnPressed, [&] { ++returns; });
		QObject::connect(field, &QLineEdit::editingFinished, [&] {
			++finished;
		});
		window.show();
		// hasFocus() needs an active window, so the window is activated and the events run before
		// the focus is checked.
		QApplication::setActiveWindow(&window);
		field->setFocus();
		QApplication::processEvents();
		ASSERT_TRUE(field->hasFocus());
		EXPECT_EQ(ins, 1);

		QTest::keyClick(
			field,
			key,
			(key == Qt::Key_Enter) ? Qt::KeypadModifier : Qt::NoModifier);
		QApplication::processEvents();
		EXPECT_TRUE(next->hasFocus());
		EXPECT_EQ(returns, 1);
		// editingFinished can come from the key and again from the focus loss, so it has a lower
		// bound, while the callback has to run exactly once.
		EXPECT_GE(finished, 1);
		EXPECT_EQ(outs, 1);
	}
}

TEST(LineEditTest, NoFocusOutWorkWhileQuitting) {
	const auto services = test::ServicesScope();
	auto window = QWidget();
	const auto field = new Ui::LineEdit(&window);
	const auto next = new Ui::LineEdit(&window);
	auto outs = 0;
	field->focusOutCallback = [&] { ++outs; };
	window.show();
	QApplication::setActiveWindow(&window);
	field->setFocus();
	QApplication::processEvents();
	Ui::SetQuittingCheck([] { return true; });
	next->setFocus();
	QApplication::processEvents();
	// The check is global: it is taken out before the expectation so that no later test runs as if
	// quitting.
	Ui::SetQuittingCheck(nullptr);
	EXPECT_EQ(outs, 0);
}

TEST(TimeRealTimeTipsTest, TicksOnlyWhileShownAndOn) {
	const auto services = test::ServicesScope();
	auto tips = RightBar::TimeRealTimeTips(nullptr);
	EXPECT_FALSE(tips.isTicking());
	tips.setRealTimeEnabled(true);
	EXPECT_FALSE(tips.isTicking()); // Hidden.
	tips.show();
	EXPECT_TRUE(tips.isTicking());
	// The time itself varies, so the length alone is compared: 19 characters, as in the pattern.
	EXPECT_EQ(
		tips.clockText().size(),
		QString("yyyy-MM-dd HH:mm:ss").size());

	tips.setRealTimeEnabled(false);
	EXPECT_FALSE(tips.isTicking());
	// Ticking needs both conditions: switching on while shown starts it, and hiding stops it
	// though it is still on.
	tips.setRealTimeEnabled(true);
	EXPECT_TRUE(tips.isTicking());
	tips.hide();
	EXPECT_FALSE(tips.isTicking());
}

TEST(TextHighlightTipsTest, WarningInTwoColours) {
	const auto services = test::ServicesScope();
	auto tips = RightBar::TextHighlightTips(nullptr);
	const auto text = tips.warningText();
	// The expected colours are looked up from the style, so a palette change needs no edit here.
	EXPECT_TRUE(text.contains(st::comboBoxFontDisabledColor->c.name()));
	EXPECT_TRUE(text.contains(st::comboBoxFontColor->c.name()));
	EXPECT_EQ(text.count("<font "), 2);
	EXPECT_EQ(tips.size(), st::textHighlightTipsStyle.size);
}

TEST(TextPropertyTest, SizeLists) {
	const auto services = test::ServicesScope();
	struct Case {
		bool compact = false;
		int max = 0;
		QStringList tail;
		int count = 0;
	};
	// The maximum cuts the long list: up to 55 it holds 5, then 10 to 50 by ones, then 55, which
	// makes 1 + 41 + 1 = 43. The compact list runs from 5 to 34, 30 entries, although 1000 is
	// passed.
	for (const auto &[compact, max, tail, count] : {
			Case{ false, 1000, { "500", "800", "1000" }, 56 },
			Case{ false, 150, { "100", "120", "150" }, 49 },
			Case{ false, 55, { "49", "50", "55" }, 43 },
			Case{ true, 1000, { "32", "33", "34" }, 30 },
		}) {
		SCOPED_TRACE(max);
		const auto list = FontSizeList(compact, max);
		EXPECT_EQ(list.size(), count);
		EXPECT_EQ(list.mid(list.size() - 3), tail);
		EXPECT_EQ(list.front(), "5");
		if (!compact) {
			EXPECT_EQ(list.at(1), "10");
		}
	}
}

TEST(TextPropertyTest, FixUpClampsNumbersOnly) {
	const auto services = test::ServicesScope();
	struct Case {
		QString typed;
		QString fixed;
	};
	// Numbers are trimmed and clamped to the range 5 to 1000; an empty text or one that is no
	// number comes back as it was.
	for (const auto &[typed, fixed] : {
			Case{ "2000", "1000" },
			Case{ "3", "5" },
			Case{ " 70 ", "70" },
			Case{ "abc", "abc" },
			Case{ "", "" },
		}) {
		EXPECT_EQ(RightBar::FixFontSize(typed, 5, 1000), fixed);
	}
}

TEST(TextPropertyTest, SizeButtonsStepByOneInsideTheList) {
	const auto services = test::ServicesScope();
	auto block = TextProperty(nullptr, false, 1000);
	auto texts = QStringList();
	QObject::connect(
		block.fontSizeBox(),
		&Ui::CustomComboBox::currentTextChanged,
		[&](const QString &text) { texts.push_back(text); });
	block.fontSizeBox()->setCurrentText("50");
	// The amount gives the direction, not the distance: 5 takes 50 to 51.
	block.changeFontSizeBy(5);
	EXPECT_EQ(block.fontSizeBox()->currentText(), "51");
	block.fontSizeBox()->setCurrentText("1000");
	texts.clear();
	block.changeFontSizeBy(1);
	EXPECT_EQ(block.fontSizeBox()->currentText(), "1000");
	block.fontSizeBox()->setCurrentText("5");
	// Setting the text can itself be reported, so the list is cleared afterwards; at the lower
	// end, 5, a step down must send no change at all.
	texts.clear();
	block.changeFontSizeBy(-1);
	EXPECT_TRUE(texts.isEmpty());

	// A click without a page around: the box steps, nothing else.
	block.fontSizeBox()->setCurrentText("12");
	QTest::mouseClick(block.fontSizeUpBtn(), Qt::LeftButton);
	EXPECT_EQ(block.fontSizeBox()->currentText(), "13");
	EXPECT_EQ(block.propertyChange(), nullptr);
}

TEST(TextPropertyTest, RowsAndHeight) {
	const auto services = test::ServicesScope();
	auto block = TextProperty(nullptr, false, 1000);
	block.resizeToWidth(0);
	EXPECT_EQ(block.height(), 0);
	// isVisible() is false for a child of a hidden parent, so the block is shown before the row
	// checks.
	block.show();
	block.resizeToWidth(208);
	const auto highlight = block.textHighlightBtn();
	EXPECT_EQ(
		block.height(),
		highlight->y() + highlight->height() + st::textPageStyle.titleSkip + 50);

	block.setAutoFontSizeVisible(true);
	block.resizeToWidth(208);
	EXPECT_TRUE(block.autoFontSizeBtn()->isVisible());
	// With the automatic size on, these rows give way to its button. Once it is off again, the
	// font type box returns without another resizeToWidth().
	for (const auto widget : std::initializer_list<QWidget*>{
			static_cast<QWidget*>(block.fontTypeBox()),
			block.rowSpaceBox(),
			block.fontSpaceBox(),
			block.directionHBtn(),
			block.directionVBtn(),
			block.textHighlightBtn() }) {
		EXPECT_FALSE(widget->isVisible());
	}
	block.setAutoFontSizeVisible(false);
	EXPECT_FALSE(block.autoFontSizeBtn()->isVisible());
	EXPECT_TRUE(block.fontTypeBox()->isVisible());

	// The compact form: no spacing, direction or highlight rows; the
	// alignment row takes the style row's place.
	auto compact = TextProperty(nullptr, true, 1000);
	compact.show();
	compact.resizeToWidth(208);
	EXPECT_FALSE(compact.rowSpaceBox()->isVisible());
	EXPECT_FALSE(compact.directionHBtn()->isVisible());
	EXPECT_FALSE(compact.textHighlightBtn()->isVisible());
	EXPECT_EQ(compact.fontAlignLeftBtn()->y(), compact.slantBtn()->y());
	EXPECT_EQ(compact.fontSizeBox()->count(), 30);
}

TEST(LinePropertyTest, RowsPicturesAndHeight) {
	const auto services = test::ServicesScope();
	auto block = RightBar::LineProperty(nullptr, "Style", "Line Width");
	const auto types = block.typeBox();
	ASSERT_EQ(types->count(), 5);
	for (auto row = 0; row != 5; ++row) {
		const auto data = types->itemData(row, Qt::UserRole);
		ASSERT_TRUE(data.canConvert<ImageComboBoxItemData>());
		EXPECT_FALSE(data.value<ImageComboBoxItemData>().icon.isNull());
		EXPECT_FALSE(data.value<ImageComboBoxItemData>().disabledIcon.isNull());
	}
	EXPECT_EQ(block.widthBox()->count(), 10);
	EXPECT_EQ(block.widthBox()->itemText(9), "10");

	// Unlike the text block, this one has its full height even at width 0: two captions and two
	// rows, a skip for each and one group gap.
	block.resizeToWidth(0);
	const auto &st = st::linePageStyle;
	const auto caption = st::textPageStyle.titleLabel.minHeight;
	EXPECT_EQ(
		block.height(),
		2 * caption + 2 * st.rowHeight + 2 * st.titleSkip + st.groupSkip);

	// The popup rows keep their size at every scale.
	auto delegate = RightBar::ImageDelegate();
	auto option = QStyleOptionViewItem();
	const auto index = types->view()->model()->index(0, 0);
	EXPECT_EQ(delegate.sizeHint(option, index), QSize(120, 40));
}

TEST(LinePropertyTest, DisabledBoxShowsTheDisabledPicture) {
	const auto services = test::ServicesScope();
	auto block = RightBar::LineProperty(nullptr, "Style", "Line Width");
	const auto box = block.typeBox();
	box->setCurrentIndex(0);
	box->resize(208, 40);
	// Reads one pixel at mid-height of the 40 high box, 20 pixels past the left padding. The white
	// fill comes first because a new QImage is uninitialised.
	const auto grab = [&] {
		auto image = QImage(box->size(), QImage::Format_ARGB32);
		image.fill(Qt::white);
		box->render(&image);
		return image.pixelColor(st::linePaddingLeft + 20, 20);
	};
	const auto enabled = grab();
	box->setEnabled(false);
	const auto disabled = grab();
	EXPECT_NE(enabled, disabled);
	// Lower lightness is darker: the disabled line must be paler, not merely different.
	EXPECT_LT(enabled.lightness(), disabled.lightness());
}

// The strip ends before the arrow at any width: it never runs under the
// arrow or over the frame.
TEST(LinePropertyTest, StripStopsBeforeTheArrow) {
	const auto services = test::ServicesScope();
	auto block = RightBar::LineProperty(nullptr, "Style", "Line Width");
	const auto box = block.typeBox();
	box->setCurrentIndex(0);
	for (const auto width : { 120, 208, 400 }) {
		SCOPED_TRACE(width);
		box->resize(width, 40);
		box->show();
		auto image = QImage(box->size(), QImage::Format_ARGB32);
		image.fill(Qt::white);
		// DrawChildren is left out, so the arrow button's own dark pixels cannot pass for the
		// strip.
		box->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
		const auto arrow = box->arrowButton();
		// The parent block is not shown, so isVisible() would be false here; isHidden() tells
		// whether the button itself was hidden.
		const auto right = (arrow && !arrow->isHidden())
			? arrow->x()
			: box->width();
		// Ends as the rightmost dark column in the rows 20 to 23, where dark means a lightness
		// below 80. It stays -1 if nothing was drawn, which the first check below then catches.
		auto last = -1;
		for (auto x = 0; x != image.width(); ++x) {
			for (auto y = 20; y != 24; ++y) {
				if (image.pixelColor(x, y).lightness() < 80) {
					last = x;
				}
			}
		}
		EXPECT_GT(last, st::linePaddingLeft + 20);
		EXPECT_LT(last, right);
		box->hide();
	}
}

} // namespace
