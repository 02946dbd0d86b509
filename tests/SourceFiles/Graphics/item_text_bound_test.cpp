// The two stacked texts of a cable label.
#include "graphics_fixture.h"
#include "text_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// Two texts in the slots of a 400 x 240 label; the second follows.
struct Pair {
	// The second text becomes a follower only because it is made non-editable here. Both texts
	// start with the first slot's default, "Text1", so the pair already agrees before any linking
	// is tested.
	explicit Pair(Graphics::Scene *scene) {
		for (const auto slot : { Text::FirstSlot, Text::SecondSlot }) {
			auto owned = MakeText(Text::boundDefaultPlainText(Text::FirstSlot), 34);
			const auto text = owned.get();
			// The scene owns the text from here on. The pair keeps borrowed pointers and must not
			// outlive the scene.
			scene->addItem(owned.release());
			text->setBoundSlot(slot);
			text->setEditable(slot == Text::FirstSlot);
			text->setRotation(0.);
			text->setBoundLayoutEnabled(true);
			text->setAutoPixelSize(true);
			text->setSelected(false);
			(slot == Text::FirstSlot ? first : second) = text;
		}
	}
	Text *first = nullptr;
	Text *second = nullptr;
};

TEST(BoundText, SlotsAndLinking) {
	auto canvas = Canvas(QSizeF(400., 240.));
	const auto pair = Pair(canvas.scene());
	// One millimetre in dots at 203 dots per inch, about 7.99. Each slot is half the label high,
	// 120, and is inset by m on every side: the second text starts at y 127.99 and each box is
	// about 384.02 x 104.02.
	const auto m = 203. / 25.4;
	EXPECT_NEAR(pair.first->pos().x(), m, 1e-9);
	EXPECT_NEAR(pair.first->pos().y(), m, 1e-9);
	EXPECT_NEAR(pair.second->pos().y(), 120. + m, 1e-9);
	for (const auto text : { pair.first, pair.second }) {
		EXPECT_NEAR(text->rect().width(), 400. - 2. * m, 1e-9);
		EXPECT_NEAR(text->rect().height(), 120. - 2. * m, 1e-9);
		EXPECT_EQ(text->part(), 0);
		EXPECT_FALSE(text->isLocked());
		EXPECT_FALSE(text->flags() & QGraphicsItem::ItemIsMovable);
	}
	EXPECT_EQ(pair.first->text(), "Text1");
	EXPECT_TRUE(pair.second->isBoundTextFollower());
	// A follower still reports itself editable, although the pair passed false for it, so
	// isBoundTextFollower() is what tells the two states apart.
	EXPECT_TRUE(pair.second->isEditable());

	// The follower takes the text, the style and the fitted size.
	pair.first->setText("A longer first text");
	// The text may arrive through the event loop, so the check pumps events until it does. Bold,
	// below, is expected at once.
	ASSERT_TRUE(PumpUntil([&] { return pair.second->text() == "A longer first text"; }));
	pair.first->setBold(true);
	EXPECT_TRUE(pair.second->bold());
	ASSERT_TRUE(PumpUntil([&] { return pair.second->pixelSize() == pair.first->pixelSize(); }));
	// 150 is the largest size the fit gives, so a smaller one shows that the box limited this
	// text.
	EXPECT_LT(pair.first->pixelSize(), 150);
	// And the other way round.
	pair.second->setText("Typed below");
	ASSERT_TRUE(PumpUntil([&] { return pair.first->text() == "Typed below"; }));

	// An independent second text keeps its own.
	pair.second->setEditable(true);
	pair.first->setText("Only the first");
	// Lets pending updates run first. Without it the check could pass just because a copy had not
	// arrived yet.
	canvas.settle();
	EXPECT_EQ(pair.second->text(), "Typed below");
}

TEST(BoundText, DoesNotMoveAndWritesAFreeText) {
	auto canvas = Canvas(QSizeF(400., 240.));
	const auto pair = Pair(canvas.scene());
	const auto before = pair.first->pos();
	pair.first->setPos(before + QPointF(20., 20.));
	EXPECT_EQ(pair.first->pos(), before);
	EXPECT_FALSE(pair.first->allowsSceneDragMove());

	// A follower stays selectable: it is edited together with its pair.
	pair.second->setSelected(true);
	EXPECT_TRUE(pair.second->isSelected());

	const auto free = pair.first->serializationForFreeLayout();
	EXPECT_EQ(free["boundLayout"], false);
	EXPECT_EQ(free["boundSlot"], 0);
	EXPECT_EQ(free["editable"], true);
	EXPECT_EQ(free["autoPixelSize"], false);
	EXPECT_EQ(free["isFixedWidth"], true);
	EXPECT_GE(free["height"].get<double>(), 1.);
	// The free record keeps the box width, so the text read back wraps into the same lines as the
	// bound one.
	EXPECT_NEAR(free["width"].get<double>(), pair.first->rect().width(), 1e-9);
	// Read back as a plain fixed-width text.
	auto built = BuildFromRecord(free, ReadContext());
	const auto text = dynamic_cast<Text*>(built.get());
	ASSERT_NE(text, nullptr);
	EXPECT_FALSE(text->isBoundLayoutEnabled());
	EXPECT_TRUE(text->isFixedWidth());
	EXPECT_EQ(text->textList(), pair.first->textList());
}

TEST(BoundText, CableEditorSelectsOneAtATime) {
	auto view = Graphics::View(nullptr, MakeHeader());
	view.editorKind = int(Graphics::View::EditorKind::Cable);
	view.scene()->setSceneRect(QRectF(0., 0., 400., 240.));
	const auto pair = Pair(view.scene());
	// Makes the second text independent, so the selection rule is tested on two texts that are not
	// linked.
	pair.second->setEditable(true);
	pair.first->setSelected(true);
	pair.second->setSelected(true);
	EXPECT_FALSE(pair.first->isSelected());
	EXPECT_TRUE(pair.second->isSelected());

	// Not editable: not selectable.
	pair.first->setEditable(false);
	// The first text is already deselected by the step above, so this checks that a new selection
	// is refused.
	pair.first->setSelected(true);
	EXPECT_FALSE(pair.first->isSelected());
}

TEST(BoundText, DefaultTexts) {
	EXPECT_EQ(Text::boundDefaultPlainText(Text::FirstSlot), "Text1");
	EXPECT_EQ(Text::boundDefaultPlainText(Text::SecondSlot), "Text2");
	EXPECT_EQ(Text::boundDefaultPlainText(Text::NoSlot), "Text1");
	// The Chinese interface lasts to the end of the scope, so the style checks below run under it
	// too.
	const auto chinese = ScopedInterface(true);
	EXPECT_EQ(Text::boundDefaultPlainText(Text::SecondSlot), QString::fromUtf8("文本二"));
	const auto style = Text::boundDefaultStyle();
	EXPECT_EQ(style.pixelSize, 34);
	EXPECT_TRUE(style.autoPixelSize);
	EXPECT_EQ(style.family, kDefaultFontFamily);
}

} // namespace
