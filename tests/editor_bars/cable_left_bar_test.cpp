/*
 * Checks which of the four cable layouts the left bar marks. The layout is worked out from the
 * second text of the bound scene, by whether it can be edited and how it is rotated, and is read
 * on binding and again at each undo notification. Without a bound scene the mark just follows the
 * clicks.
 */
#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "editor_bars/cable_left_bar.h"
#include "ui/widgets/icon_button.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <memory>

namespace {

// Moves the pointer onto the widget and clicks it, through the window.
void Click(QWidget *widget) {
	// The events go to the native window handle, which a widget lacks until its window has been
	// created, so the window has to be shown first.
	const auto window = widget->window();
	const auto at = widget->mapTo(window, widget->rect().center());
	QTest::mouseMove(window->windowHandle(), at);
	QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
	QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

using Text = Graphics::Item::Text;
using Editors::Cable::LayoutModelFor;

TEST(CableLayoutModel, FromFollowerAndRotation) {
	struct Case {
		bool follower;
		double rotation;
		int model;
	};
	// The model is 0 for a follower and 2 otherwise, plus 1 when the rotation is beyond a quarter
	// turn either way: no follower at -91 gives 2 + 1 = 3.
	const auto cases = {
		Case{ true, 0., 0 },
		Case{ true, 180., 1 },
		Case{ true, -180., 1 },
		Case{ false, 0., 2 },
		Case{ false, 180., 3 },
		// Exactly a quarter turn reads as upright.
		Case{ true, 90., 0 },
		Case{ true, -90., 0 },
		Case{ false, 91., 3 },
		Case{ false, -91., 3 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(LayoutModelFor(c.follower, c.rotation), c.model)
			<< c.follower << " " << c.rotation;
	}
}

struct CableScene {
	// Has to stay declared before scene, whose initializer takes it, since members are built in
	// the order of their declaration.
	std::shared_ptr<Graphics::Template> header = [] {
		auto label = Core::Label();
		label.labelId = "1";
		label.width = 38.f;
		label.height = 25.f;
		return std::make_shared<Graphics::Template>("Cable", label);
	}();
	Graphics::Scene scene = Graphics::Scene(header);

	Text *add(Text::BoundSlot slot, bool editable) {
		const auto text = new Text(
			QPointF(),
			Text::boundDefaultPlainText(Text::FirstSlot),
			false,
			false,
			false,
			false,
			false);
		scene.addItem(text);
		text->setBoundSlot(slot);
		text->setEditable(editable);
		text->setBoundLayoutEnabled(true);
		return text;
	}
	void notifyUndo() {
		// Sends only the notification, with no undo step behind it; tests change the text directly
		// beforehand.
		scene.onUndoCommandCallback(1, Graphics::Item::Command::Action::Undo);
	}
};

TEST(CableLeftBar, FollowsTheBoundSceneAcrossUndo) {
	auto bar = Editors::Cable::LeftBar(nullptr);
	EXPECT_EQ(bar.width(), 134);
	EXPECT_EQ(bar.checkedModel(), 0);

	auto cable = CableScene();
	cable.add(Text::FirstSlot, true);
	const auto second = cable.add(Text::SecondSlot, false);
	second->setRotation(180.);
	bar.bindScene(&cable.scene);
	// A second text that cannot be edited counts as a follower, and turned by 180 it gives model
	// 1. Making it editable below leads to 3, and turning it upright to 2.
	EXPECT_EQ(bar.checkedModel(), 1);

	// What an undo or redo changed is read at its notification.
	second->setEditable(true);
	cable.notifyUndo();
	EXPECT_EQ(bar.checkedModel(), 3);
	second->setRotation(0.);
	cable.notifyUndo();
	EXPECT_EQ(bar.checkedModel(), 2);
	for (auto model = 0; model != 4; ++model) {
		EXPECT_EQ(bar.modelButton(model)->isChecked(), model == 2);
	}

	// Unbound: notifications of the old scene change nothing.
	bar.bindScene(nullptr);
	// A bar still bound would now find an upright follower and change to 0.
	second->setEditable(false);
	cable.notifyUndo();
	EXPECT_EQ(bar.checkedModel(), 2);
}

TEST(CableLeftBar, SceneWithoutSecondTextShowsTheFirstModel) {
	auto bar = Editors::Cable::LeftBar(nullptr);
	bar.resize(bar.width(), 600);
	bar.show();
	ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
	for (auto model = 0; model != 4; ++model) {
		// Buttons 64 high with gaps of 25 follow each other every 89 pixels, at 76, 165, 254 and
		// 343.
		EXPECT_EQ(bar.modelButton(model)->geometry(),
			QRect(28, 76 + model * (64 + 25), 78, 64));
	}
	Click(bar.modelButton(3));
	// Without a scene a click only moves the check mark.
	EXPECT_EQ(bar.checkedModel(), 3);

	auto cable = CableScene();
	cable.add(Text::FirstSlot, true);
	bar.bindScene(&cable.scene);
	// Binding replaces the mark left by the click: with no second text to read, the bar falls back
	// to model 0.
	EXPECT_EQ(bar.checkedModel(), 0);

	// The bound scene going away leaves the bar unbound.
	{
		auto other = std::make_unique<CableScene>();
		// The scene is destroyed at the end of this block without being unbound, so the bar has to
		// drop its pointer by itself, or the click below would reach a dead scene.
		bar.bindScene(&other->scene);
	}
	EXPECT_EQ(bar.boundScene(), nullptr);
	Click(bar.modelButton(1));
	EXPECT_EQ(bar.checkedModel(), 1);
}

} // namespace
