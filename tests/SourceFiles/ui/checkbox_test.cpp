/*
 * Sends synthesized mouse presses to a shown Ui::CheckBox and compares its checked state, its size
 * and the values its clicks stream fires. The fixture owns the parent widget, the box on it and
 * the list of fired values. Presses take effect only once the box has been painted, so the tests
 * paint first. Expected sizes are worked out from the style's margins, icon and font metrics.
 */
#include "ui/widgets/checkbox.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Ui::CheckBox;

// A shown check box on a parent, with the clicks stream recorded.
struct Fixture {
	explicit Fixture(
			const QString &text = "Label",
			const style::CheckBox &st = st::defaultCheckBox) {
		parent.resize(400, 200);
		parent.show();
		box = new CheckBox(text, &parent, st);
		box->move(10, 10);
		box->show();
		// The handler keeps this, which stays valid because `auto f = Fixture()` builds the object
		// in place, with no copy or move.
		box->clickedEvent() | rpl::start_with_next([this](bool on) {
			fired.push_back(on);
		}, box->lifetime());
	}

	void paint() {
		// Grabbing renders the box into a pixmap, so its paint code runs at once without the event
		// loop.
		box->grab();
	}
	void press(QPoint local, Qt::MouseButton which = Qt::LeftButton) {
		auto e = QMouseEvent(
			QEvent::MouseButtonPress,
			local,
			box->mapToGlobal(local),
			which,
			which,
			Qt::NoModifier);
		QCoreApplication::sendEvent(box, &e);
	}
	[[nodiscard]] QPoint inside() const {
		return box->rect().center();
	}

	QWidget parent;
	CheckBox *box = nullptr;
	std::vector<bool> fired;
};

TEST(CheckBoxTest, LeftPressInsideContentToggles) {
	auto f = Fixture();
	f.press(f.inside());
	EXPECT_FALSE(f.box->isChecked()); // Not painted yet: no content.

	f.paint();
	f.press({ 0, 0 }); // In the margin band.
	f.press(f.inside(), Qt::RightButton);
	f.press(f.inside(), Qt::MiddleButton);
	EXPECT_TRUE(f.fired.empty());
	EXPECT_FALSE(f.box->isDown());

	f.press(f.inside());
	f.press(f.inside());
	EXPECT_EQ(f.fired, (std::vector<bool>{ true, false }));

	// A change made from code fires nothing, so the count stays at two.
	f.box->setChecked(true);
	EXPECT_TRUE(f.box->isChecked());
	EXPECT_EQ(f.fired.size(), 2u);
}

TEST(CheckBoxTest, RefusedPresses) {
	{
		auto f = Fixture();
		f.paint();
		f.box->setChecked(true);
		// The checked state is masked, not dropped: it reads false here and true again at the end.
		f.box->setCheckable(false);
		EXPECT_FALSE(f.box->isChecked());
		f.press(f.inside());
		EXPECT_TRUE(f.fired.empty());
		f.box->setCheckable(true);
		EXPECT_TRUE(f.box->isChecked());
	}
	{
		auto f = Fixture();
		f.paint();
		f.box->setDisabled(true);
		f.press(f.inside());
		EXPECT_FALSE(f.box->isChecked());
		EXPECT_TRUE(f.fired.empty());
	}
	{
		auto f = Fixture();
		f.paint();
		// Now a press can only check the box; the second one neither unchecks nor fires.
		f.box->setAutoExclusive(true);
		f.press(f.inside());
		f.press(f.inside());
		EXPECT_TRUE(f.box->isChecked());
		EXPECT_EQ(f.fired, (std::vector<bool>{ true }));
	}
}

TEST(CheckBoxTest, SizeFollowsContentAndBounds) {
	const auto &st = st::defaultCheckBox;
	const auto &m = st.margins;
	const auto metrics = QFontMetrics(st.font->font);
	auto f = Fixture(QString());
	const auto icon = f.box->iconSize();
	const auto lead = m.left() + icon.width() + st.textSkip;
	// The taller of the icon and one line of text decides the height, even for an empty text.
	const auto height = m.top()
		+ m.bottom()
		+ std::max(icon.height(), metrics.height());
	EXPECT_EQ(f.box->size(), QSize(lead + m.right(), height));

	f.box->setText("Some text");
	EXPECT_EQ(
		f.box->width(),
		lead + metrics.horizontalAdvance("Some text") + m.right());
	f.box->setMaximumWidth(lead + 10);
	EXPECT_EQ(f.box->width(), lead + 10);
	EXPECT_EQ(f.box->sizeHint(), f.box->size());
}

TEST(CheckBoxTest, WrappedTextGrowsAndFixedHeightHoldsOtherwise) {
	auto wrapped = st::defaultCheckBox;
	wrapped.elide = Qt::ElideNone;
	wrapped.width = 150;
	// Five is far too low for the wrapped text, and the box must outgrow it.
	wrapped.height = 5;
	const auto longText = QString("many words ").repeated(20);
	const auto metrics = QFontMetrics(wrapped.font->font);
	auto w = Fixture(longText, wrapped);
	EXPECT_EQ(w.box->width(), 150);
	EXPECT_GT(w.box->height(), 3 * metrics.height());

	auto fixed = wrapped;
	fixed.elide = Qt::ElideRight;
	fixed.height = 40;
	auto e = Fixture(longText, fixed);
	EXPECT_EQ(e.box->size(), QSize(150, 40));
	e.paint();
	EXPECT_EQ(e.box->textAreaSize().height(),
		40 - fixed.margins.top() - fixed.margins.bottom());
}

} // namespace
