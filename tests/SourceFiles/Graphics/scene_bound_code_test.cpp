// A bar code bound to a book takes each value at the width asked of it:
// a width dragged and undone, then another book bound, gives the code the
// width it would have had without the drag, and undo gives back every
// document as it stood.
#include "scene_excel_fixture.h"

#include "Graphics/Item/item_barcode.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"

#include <QtTest/QTest>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;
using Graphics::Item::BarCode;

// Code 128 B in the file's numbering.
constexpr auto kCode128B = 6;
// A value whose bars need more room than the code is asked at 300 dpi.
constexpr auto kLong = "Korvid lot 2026-0001, line 42.";

// A 300 dpi canvas bound to a book of one row whose "Code" column is a
// bar code, its code mirrored or not.
struct BoundCode {
	explicit BoundCode(bool mirrored) {
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.labelPrinterDpi = [] { return 300; };
		Graphics::SetEditorHooks(std::move(hooks));
		canvas.view()->activateWindow();
		(void)QTest::qWaitForWindowActive(canvas.view());
		bind("111", "first.xlsx");
		if (mirrored) {
			select();
			scene()->mirror();
			canvas.settle();
		}
	}

	void bind(const QString &value, const QString &path) {
		auto selection = Binding(2, { 0, 1 }, { 1 });
		selection->columnTypes[1] = { Kind(Type::BarCode, kCode128B) };
		scene()->bindExcelText(
			MemoryBook({ { "Name", "Code" }, { "Alice", value } }, path),
			std::move(selection));
		canvas.settle();
	}

	[[nodiscard]] Graphics::Scene *scene() const {
		return canvas.scene();
	}
	[[nodiscard]] QUndoStack *stack() const {
		return canvas.view()->undoStack();
	}
	// The bound code, not its mirror copy.
	[[nodiscard]] BarCode *code() const {
		for (const auto item : scene()->itemList(false)) {
			const auto found = dynamic_cast<BarCode*>(item);
			if (found && !found->getIsMirrorSelected()) {
				return found;
			}
		}
		return nullptr;
	}
	// The elements' records in one order, their stacking left out (undo
	// gives an element back on top) and their mirror ids as whether they
	// have one.
	[[nodiscard]] std::vector<std::string> document() const {
		auto result = std::vector<std::string>();
		const auto written = scene()->contentsJson(0, false);
		for (auto layer : written["layers"]) {
			layer.erase("zIndex");
			// Mirror ids are made anew by each document.
			layer["mirrorId"] = !layer.value("mirrorId", std::string()).empty();
			result.push_back(layer.dump());
		}
		std::sort(result.begin(), result.end());
		return result;
	}

	void select() {
		scene()->clearSelection(nullptr);
		code()->setSelected(true);
		canvas.settle();
	}

	// Drags the code's right edge by the units, as a user widens it.
	void widen(double by) {
		select();
		const auto rect = code()->sceneBoundingRect();
		const auto handle = QPointF(rect.right() - 1., rect.center().y());
		canvas.drag(handle, handle + QPointF(by, 0.));
		canvas.settle();
	}

	Canvas canvas = Canvas(QSizeF(480., 320.));
};

// Bound to a second book whose value needs less room than the width typed
// before or more than any: once the typing is undone the second book's
// value takes the width the code had, not the width typed, and undo and
// redo give back each document.
TEST(SceneBoundCode, AnUndoneWidthIsNotTheWidthOfTheNextBook) {
	for (const auto mirrored : { false, true }) {
		for (const auto &value : { QString("222"), QString(kLong) }) {
			SCOPED_TRACE(value.toStdString() + (mirrored ? ", with a mirror copy" : ""));
			// The width the second book's value takes from the first
			// binding.
			auto reference = BoundCode(mirrored);
			ASSERT_NE(reference.code(), nullptr);
			reference.bind(value, "second.xlsx");
			const auto wanted = reference.code()->paintRect().width();

			auto label = BoundCode(mirrored);
			ASSERT_NE(label.code(), nullptr);
			const auto first = label.document();
			const auto before = label.code()->paintRect().width();
			label.widen(40.);
			ASSERT_NE(label.code(), nullptr);
			ASSERT_GT(label.code()->paintRect().width(), before + 20.);
			label.bind(value, "second.xlsx");
			label.stack()->undo();
			label.stack()->undo();
			label.canvas.settle();
			EXPECT_EQ(label.document(), first);

			label.bind(value, "second.xlsx");
			const auto rebound = label.document();
			EXPECT_DOUBLE_EQ(label.code()->paintRect().width(), wanted);
			EXPECT_EQ(rebound, reference.document());
			label.stack()->undo();
			label.canvas.settle();
			EXPECT_EQ(label.document(), first);
			label.stack()->redo();
			label.canvas.settle();
			EXPECT_EQ(label.document(), rebound);
		}
	}
}

} // namespace
