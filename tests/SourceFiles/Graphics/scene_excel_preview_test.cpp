// The selection dialog's live preview on a preview scene of its own, and
// the bound text layout of a cable label.
#include "scene_excel_fixture.h"
#include "text_fixture.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_text.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;
using Mode = Graphics::Scene::ExcelTextAsyncLayoutMode;

[[nodiscard]] std::vector<std::vector<QString>> People() {
	return {
		{ "Name", "City" },
		{ "Alice", "Oslo" },
		{ "Bob", "Rome" },
	};
}

// A preview scene holding the label's bound name element, and the
// dialog's steps on it.
struct Preview {
	Preview() {
		earlier = scene.addExcel("Name:Alice", QPointF(), Type::Text, false, false);
		earlier->excelTextColumn = 0;
		scene.addExcelTextItem(earlier);
	}
	// One confirmation of the dialog's choice: load, then show the row
	// and clean up as the dialog does when the load completes.
	void load(std::shared_ptr<Data::DataExcelSelected> selection, int row) {
		const auto document = file.open();
		scene.hideExcelPreviewItems();
		scene.setExcelPreviewSourceData(document, selection, false, false);
		auto done = false;
		scene.initExcelTextAsync(document, selection, [&] {
			done = true;
		}, row, Mode::PreviewRelayout);
		services.runAll();
		ASSERT_TRUE(TurnUntil([&] { return done; }));
		scene.setExcelPreviewSourceData(document, selection, true, false);
		scene.previewExcelText(row);
		scene.removeHiddenExcelPreviewItems(true);
	}

	SheetServices services;
	SheetFile file = SheetFile(People());
	Graphics::Scene scene = Graphics::Scene(MakeHeader(), nullptr, true);
	QPointer<Graphics::Item::Excel> earlier;
};

TEST(SceneExcelPreviewScene, AnEarlierElementComesBackUnboundWithItsText) {
	auto f = Preview();
	ASSERT_TRUE(f.scene.isPreviewScene());
	f.load(Binding(2, { 0 }, { 1, 2 }), 0);
	EXPECT_EQ(f.scene.excelTextItems(), QList<Graphics::Item::Excel*>{ f.earlier });
	// Another row: the label's element shows the preview's text.
	f.load(Binding(2, { 0 }, { 1, 2 }), 1);
	EXPECT_EQ(f.scene.excelTextItems(), QList<Graphics::Item::Excel*>{ f.earlier });
	EXPECT_EQ(f.earlier->text(), "Name:Bob");
	EXPECT_TRUE(f.earlier->isVisible());

	// The name column unchecked: its earlier element comes back as it
	// was on the label, no longer bound, beside the city.
	f.load(Binding(2, { 1 }, { 1, 2 }), 1);
	ASSERT_FALSE(f.earlier.isNull());
	EXPECT_EQ(f.earlier->scene(), &f.scene);
	EXPECT_TRUE(f.earlier->isVisible());
	EXPECT_FALSE(f.earlier->isMatchExcel());
	EXPECT_EQ(f.earlier->text(), "Name:Alice");
	const auto columns = f.scene.findExcelItemByColumn(1);
	ASSERT_EQ(columns.size(), 1);
	EXPECT_EQ(columns.front()->text(), "City:Rome");
	// The restored element stays in the list, so its place is handed on.
	EXPECT_EQ(f.scene.excelTextItemsCount(), 2);
	EXPECT_EQ(f.scene.captureExcelItemLayoutSnapshot().size(), 2u);

	// Dropping the preview takes every bound element out.
	f.scene.clearExcelPreviewItems();
	EXPECT_EQ(f.scene.excelTextItemsCount(), 0);
	EXPECT_EQ(f.scene.findExcelItemByColumn(1).size(), 0);
	EXPECT_EQ(f.earlier->scene(), &f.scene);
}

TEST(SceneExcelPreviewScene, AnEditorSceneIgnoresThePreviewSteps) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto element = scene->addExcel("x", QPointF(), Type::Text, false, false);
	element->excelTextColumn = 0;
	scene->addExcelTextItem(element);
	scene->hideExcelPreviewItems();
	EXPECT_TRUE(element->isVisible());
	element->setVisible(false);
	scene->removeHiddenExcelPreviewItems(true);
	EXPECT_EQ(element->scene(), scene);
	EXPECT_TRUE(element->isMatchExcel());
}

// The two bound texts of a cable label.
TEST(SceneBoundTextLayout, ALayoutSwitchIsOneStepAndTheSameLayoutNone) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto stack = canvas.view()->undoStack();
	const auto make = [&](Graphics::Item::Text::BoundSlot slot) {
		auto owned = MakeText("Lead");
		const auto result = owned.get();
		scene->addItem(owned.release());
		result->setBoundLayoutEnabled(true);
		result->setBoundSlot(slot);
		return result;
	};
	const auto leading = make(Graphics::Item::Text::FirstSlot);
	const auto second = make(Graphics::Item::Text::SecondSlot);
	second->setEditable(false);
	ASSERT_TRUE(second->isBoundTextFollower());

	scene->applyBoundTextLayout(0);
	scene->applyBoundTextLayout(4);
	EXPECT_EQ(stack->count(), 0);

	scene->applyBoundTextLayout(1);
	ASSERT_EQ(stack->count(), 1);
	EXPECT_EQ(stack->command(0)->id(), Graphics::Item::Command::Id::BoundTextLayout);
	EXPECT_DOUBLE_EQ(std::abs(second->rotation()), 180.);
	EXPECT_DOUBLE_EQ(leading->rotation(), 0.);
	stack->undo();
	EXPECT_DOUBLE_EQ(second->rotation(), 0.);

	// An independent second text starts from its slot's default.
	scene->applyBoundTextLayout(2);
	EXPECT_FALSE(second->isBoundTextFollower());
	EXPECT_EQ(
		second->text(),
		Graphics::Item::Text::boundDefaultPlainText(Graphics::Item::Text::SecondSlot));
	EXPECT_EQ(leading->text(), "Lead");
}

} // namespace
