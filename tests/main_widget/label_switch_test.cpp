/*
 * Tests what a switch of the label stock and edits on the settings page do to open documents. A
 * switch is announced through Global and reaches the views from there, so the tests compare each
 * view's label, undo stack and saved flag afterwards. Page edits go straight to the main widget
 * and must show in both the scene's label and the template.
 */
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/application.h"
#include "core/global.h"
#include "main_widget/main_widget.h"

#include <QtWidgets/QUndoCommand>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using test::main::Fixture;

[[nodiscard]] Core::Label Stock(const QString &name, const QString &scenes) {
	auto result = Global::defaultLabel();
	result.labelId = "77";
	result.labelName = name;
	result.sceneType = scenes;
	// Differs from the document's own template name, which a switch must leave alone.
	result.templateName = "ignored";
	return result;
}

TEST(LabelSwitchTest, SwitchAppliesToEachViewOnceAndSparesCableTabs) {
	for (const auto cable : { false, true }) {
		auto fixture = Fixture();
		for (auto i = 0; i != 3; ++i) {
			fixture.open();
			// Gives the switch something to clear: a view that can no longer undo has been
			// switched. The saved flag is set for the same reason, as the switch has to take it
			// away.
			fixture.view(i)->push(new QUndoCommand("step"));
			fixture.view(i)->setSaved(true);
		}
		fixture.view(1)->editorKind = 2;
		const auto name = fixture.view(0)->Scene()->currentLabel().templateName;
		Global::notifySwitchLabelChanged(
			Stock("Other", cable ? "1,10" : "1"),
			true);
		for (auto i = 0; i != 3; ++i) {
			// Views 0 and 2 are switched in both rounds. View 1 is a cable tab, which "1" spares
			// and "1,10" includes.
			const auto applied = (i != 1) || cable;
			const auto scene = fixture.view(i)->Scene();
			EXPECT_EQ(scene->currentLabel().labelName == "Other", applied) << i;
			EXPECT_EQ(fixture.view(i)->canUndo(), !applied) << i;
		}
		EXPECT_EQ(fixture.view(0)->Scene()->currentLabel().templateName, name);
		// Every switched view is refreshed itself, not the current one
		// again and again.
		EXPECT_TRUE(fixture.waitFor([&] {
			return !fixture.view(0)->isSaved() && !fixture.view(2)->isSaved();
		}));
	}
}

TEST(LabelSwitchTest, SameNameChangesNothingButTheLastLabel) {
	auto fixture = Fixture();
	fixture.open();
	fixture.view(0)->push(new QUndoCommand("step"));
	const auto same = fixture.view(0)->Scene()->currentLabel();
	auto label = Stock(same.labelName, "1");
	// Only the id is new. The equal name keeps the document and its undo stack as they are, while
	// the setting still takes the id.
	label.labelId = "4242";
	Global::notifySwitchLabelChanged(label, false);
	EXPECT_TRUE(fixture.view(0)->canUndo());
	EXPECT_EQ(Core::App().settings().installedLabel(), "4242");
	// The settings outlive the fixture, so the id must not reach later tests.
	Core::App().settings().setInstalledLabel(QString());
}

TEST(LabelSwitchTest, SettingsPageEdits) {
	auto fixture = Fixture();
	fixture.open();
	const auto view = fixture.view(0);
	auto label = view->Scene()->currentLabel();
	// The template takes whole millimetres, so 49.6 becomes 50.
	label.width = 49.6f;
	fixture.main()->onLabelSizeEdited(label);
	EXPECT_EQ(view->Template()->width(), 50.f);
	// An empty document is not marked unsaved by a size change.
	EXPECT_TRUE(view->isSaved());

	fixture.main()->onTemplateWidthEdited(70);
	EXPECT_EQ(view->Scene()->currentLabel().width, 70.f);
	EXPECT_EQ(view->Template()->width(), 70.f);
	EXPECT_FALSE(view->isSaved());

	view->setSaved(true);
	label = view->Scene()->currentLabel();
	// Adaptive is the opposite of the width lock.
	fixture.main()->onWidthAdaptiveEdited(label.isLockLabel == 0);
	EXPECT_EQ(view->Scene()->currentLabel().isLockLabel, label.isLockLabel);
	fixture.main()->onWidthAdaptiveEdited(label.isLockLabel != 0);
	EXPECT_NE(view->Scene()->currentLabel().isLockLabel, label.isLockLabel);
}

} // namespace
