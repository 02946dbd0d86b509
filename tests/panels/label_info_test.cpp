/*
 * Drives the label page from both sides, as a user at its controls and as a caller of its setters,
 * and checks which of the two is reported. PageFixture records the page's three streams, and
 * quiet() tells that none has fired. Records hold millimetres even when the page shows inches, so
 * several cases convert between the two. The last test covers the shape buttons, which share one
 * value through their group.
 */
#include "panel_test_support.h"
#include "panels/label_info.h"
#include "panels/page.h"
#include "styles/style_RightBar.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/switch_button.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/search_line_edit.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

namespace {

using RightBar::LabelInfo;

// The size text is written unlike the page's own "50mm*30mm", so a test can tell that the page
// does not just repeat it.
[[nodiscard]] Core::Label Stock(int type, float width, float height) {
	auto result = Core::Label();
	result.labelName = "Stock 50";
	result.labelType = type;
	result.width = width;
	result.height = height;
	result.labelSize = "50*30mm";
	result.direction = 2;
	return result;
}

// A shown page with its three streams recorded.
struct PageFixture {
	explicit PageFixture(bool mm = true) {
		// The unit is chosen before the page is built, so the constructor already sees it.
		services->unitsAreMM = mm;
		page = std::make_unique<LabelInfo>(nullptr);
		page->resize(240, 800);
		page->show();
		page->labelInfoChangeEvent(
		) | rpl::start_with_next([=, this](std::tuple<int, Core::Label> e) {
			changes.push_back(e);
		}, lifetime);
		page->labelWidthChanged(
		) | rpl::start_with_next([=, this](int width) {
			widths.push_back(width);
		}, lifetime);
		page->labelWidthAdaptiveChanged(
		) | rpl::start_with_next([=, this](bool adaptive) {
			adaptives.push_back(adaptive);
		}, lifetime);
	}
	[[nodiscard]] LabelInfo::Inner *inner() const {
		return page->inner();
	}
	[[nodiscard]] bool quiet() const {
		return changes.empty() && widths.empty() && adaptives.empty();
	}

	test::ServicesScope services;
	std::unique_ptr<LabelInfo> page;
	std::vector<std::tuple<int, Core::Label>> changes;
	std::vector<int> widths;
	std::vector<bool> adaptives;
	// Declared last and so destroyed first: the subscriptions, which hold this, end before the
	// vectors they push to are gone.
	rpl::lifetime lifetime;
};

TEST(LabelInfoTest, StockGapLabelInBothUnits) {
	for (const auto mm : { true, false }) {
		auto f = PageFixture(mm);
		f.page->setLabelInfo(Stock(2, 50.f, 30.f));
		const auto inner = f.inner();
		// In inches, 50 / 25.4 is 1.97 and 30 / 25.4 is 1.18, both rounded to two places.
		EXPECT_EQ(
			inner->sizeField()->text(),
			mm ? "50mm*30mm" : "1.97*1.18in");
		EXPECT_FALSE(inner->widthBox()->isVisible());
		EXPECT_FALSE(inner->fixedLengthSwitch()->isVisible());
		EXPECT_FALSE(inner->directionBox()->isEnabled());
		EXPECT_EQ(inner->directionBox()->currentIndex(), 1); // Downward.
		EXPECT_EQ(inner->paperField()->text(), "Gap Paper");
		EXPECT_EQ(inner->modelField()->text(), "Stock 50");
		EXPECT_TRUE(f.quiet());
		EXPECT_EQ(f.page->type(), RightBar::LabelInfoPage);
	}
}

TEST(LabelInfoTest, ContinuousLabelLengthAndSwitch) {
	auto f = PageFixture();
	auto label = Stock(1, 60.f, 30.f);
	label.isLockLabel = 0;
	f.page->setLabelInfo(label);
	const auto inner = f.inner();
	EXPECT_FALSE(inner->fixedLengthSwitch()->checked());
	EXPECT_FALSE(inner->templateWidthBox()->isEnabled());
	EXPECT_EQ(inner->templateWidthBox()->value(), 60.);
	EXPECT_TRUE(inner->tipBox()->isVisible());
	EXPECT_EQ(inner->paperField()->text(), "Continuous Paper");

	// Locking the length reverses the state above: the switch is on, the width can be edited and
	// the tip is hidden. Setting it through the record is silent.
	label.isLockLabel = 1;
	f.page->setLabelInfo(label);
	EXPECT_TRUE(inner->fixedLengthSwitch()->checked());
	EXPECT_TRUE(inner->templateWidthBox()->isEnabled());
	EXPECT_FALSE(inner->tipBox()->isVisible());
	EXPECT_TRUE(f.quiet());

	// The user turns the switch off and on.
	QTest::mouseClick(inner->fixedLengthSwitch(), Qt::LeftButton);
	QTest::mouseClick(inner->fixedLengthSwitch(), Qt::LeftButton);
	// The stream carries the opposite of the switch: turning it off reports true for adaptive,
	// turning it on reports false.
	EXPECT_EQ(f.adaptives, (std::vector<bool>{ true, false }));
	EXPECT_TRUE(inner->templateWidthBox()->isEnabled());

	// From outside: no report.
	f.page->setLabelWidthAdaptive(true);
	EXPECT_EQ(f.adaptives.size(), 2u);
	EXPECT_FALSE(inner->fixedLengthSwitch()->checked());

	// With true as second argument the width is set silently, with false it is reported. Repeating
	// 90 reports nothing, since the value has not changed.
	f.page->setTemplateWidth(80, true);
	EXPECT_TRUE(f.widths.empty());
	f.page->setTemplateWidth(90, false);
	EXPECT_EQ(f.widths, std::vector<int>{ 90 });
	f.page->setTemplateWidth(90, false);
	EXPECT_EQ(f.widths.size(), 1u);
}

TEST(LabelInfoTest, CustomSizeAndDirectionReports) {
	struct Case {
		bool mm = true;
		double typed = 0.;
		float width = 0.f;
		QString text;
	};
	// 2 inches are 50.8 mm. The record and its text stay in millimetres even when the user types
	// inches.
	for (const auto &[mm, typed, width, text] : {
			Case{ true, 60., 60.f, "60mm*30mm" },
			Case{ false, 2., 50.8f, "50.8mm*30mm" },
		}) {
		auto f = PageFixture(mm);
		auto label = Stock(2, 50.f, 30.f);
		label.isCustom = true;
		f.page->setLabelInfo(label);
		EXPECT_TRUE(f.quiet());
		f.inner()->widthBox()->setValue(typed);
		ASSERT_EQ(f.changes.size(), 1u);
		// These refer into changes and hold just until the next report is pushed, so the direction
		// step below reads back() afresh.
		const auto &[code, record] = f.changes.front();
		EXPECT_EQ(code, 1);
		EXPECT_FLOAT_EQ(record.width, width);
		EXPECT_EQ(record.labelSize, text);
		EXPECT_EQ(record.savedLabelSize, text);

		// Row 2 is reported as direction 1, while a stored direction of 2 is shown as row 1. Rows
		// and stored values are numbered differently and must be mapped in both directions.
		f.inner()->directionBox()->setCurrentIndex(2); // Left.
		ASSERT_EQ(f.changes.size(), 2u);
		EXPECT_EQ(std::get<0>(f.changes.back()), 3);
		EXPECT_EQ(std::get<1>(f.changes.back()).direction, 1);
	}

	// A stock label reports no direction.
	auto f = PageFixture();
	f.page->setLabelInfo(Stock(2, 50.f, 30.f));
	f.inner()->clickDirectButton(2);
	EXPECT_TRUE(f.changes.empty());

	// Sizes from outside change the boxes only.
	f.page->setLabelSize(QSizeF(70., 40.));
	EXPECT_EQ(f.inner()->widthBox()->value(), 70.);
	// The box shows 70, but the record keeps 50: a size from outside does not edit the label.
	EXPECT_EQ(f.inner()->label().width, 50.f);
	EXPECT_TRUE(f.quiet());
}

TEST(LabelInfoTest, InchTemplateWidthStaysInTheBoxRange) {
	struct Case {
		double inches = 0.;
		int mm = 0;
	};
	// The result is cut, not rounded, and then kept at 10 or more: 2.00 inches are 50.8 and give
	// 50, 39.37 are 999.998 and give 999, and 0.39 are 9.906, which would be cut to 9 but gives
	// 10.
	for (const auto &[inches, mm] : {
			Case{ 2.00, 50 },
			Case{ 0.39, 10 },
			Case{ 39.37, 999 },
		}) {
		EXPECT_EQ(RightBar::TemplateWidthMM(inches, false), mm) << inches;
	}
	EXPECT_EQ(RightBar::TemplateWidthMM(55.9, true), 55);
}

TEST(LabelInfoTest, LengthGuideOncePerPage) {
	auto f = PageFixture();
	f.services->guideState = 1;
	auto label = Stock(1, 60.f, 30.f);
	// The label is set while the page is hidden, so the guide timer is looked at after a real
	// show.
	f.page->hide();
	f.page->setLabelInfo(label);
	f.page->show();
	const auto timer = f.inner()->guideTimer();
	ASSERT_NE(timer, nullptr);
	EXPECT_EQ(timer->interval(), 1500);

	// Another guide is up: wait.
	f.services->guideShowing = true;
	// Emitting timeout by hand spares the 1.5 second wait. It also leaves the timer itself alone,
	// so the inactive timer below was stopped by the page.
	QMetaObject::invokeMethod(timer, "timeout");
	EXPECT_TRUE(f.services->guideTexts.empty());
	f.services->guideShowing = false;
	QMetaObject::invokeMethod(timer, "timeout");
	ASSERT_EQ(f.services->guideTexts.size(), 1u);
	EXPECT_EQ(f.services->guideTexts.front(), "[Set Label Length] moved here!");
	EXPECT_FALSE(timer->isActive());

	f.page->hide();
	EXPECT_EQ(f.services->guideCloses, 1);
	f.page->show();
	// Showing the page again keeps the same timer and does not restart it, so the guide is not
	// repeated.
	EXPECT_EQ(f.inner()->guideTimer(), timer);
	EXPECT_FALSE(timer->isActive());
}

TEST(ShapeButtonTest, OneChoiceThroughTheGroup) {
	auto parent = QWidget();
	const auto group = std::make_shared<RightBar::ShapeButtonGroup>(0);
	auto changes = std::vector<int>();
	group->setChangedCallback([&](int value) { changes.push_back(value); });
	const auto &style = st::shapePageStyle.shapeButtons[0];
	const auto a = new RightBar::ShapeButton(&parent, group, 0, style);
	const auto b = new RightBar::ShapeButton(&parent, group, 1, style);
	parent.show();
	EXPECT_TRUE(a->isChecked());
	EXPECT_FALSE(b->isChecked());

	QTest::mouseClick(b, Qt::LeftButton);
	EXPECT_TRUE(b->isChecked());
	EXPECT_FALSE(a->isChecked());
	EXPECT_EQ(changes, std::vector<int>{ 1 });
	// Clicking the checked button neither unchecks it nor calls back, so the group keeps its
	// choice.
	QTest::mouseClick(b, Qt::LeftButton);
	EXPECT_TRUE(b->isChecked());
	EXPECT_EQ(changes.size(), 1u);

	// Setting the current value is silent, while a new value calls back even though it comes from
	// code and not from a click.
	group->setValue(1);
	EXPECT_EQ(changes.size(), 1u);
	group->setValue(0);
	EXPECT_TRUE(a->isChecked());
	EXPECT_EQ(changes, (std::vector<int>{ 1, 0 }));

	// Without a value nothing is checked; a destroyed button leaves.
	const auto empty = std::make_shared<RightBar::ShapeButtonGroup>();
	const auto c = new RightBar::ShapeButton(&parent, empty, 0, style);
	EXPECT_FALSE(c->isChecked());
	delete c;
	// The group still has to walk its buttons after one was deleted, which fails if the button did
	// not remove itself.
	empty->setValue(0);
}

} // namespace
