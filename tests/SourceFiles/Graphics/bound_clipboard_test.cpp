// Bound elements on the clipboard and with mirror copies: copying and
// cutting leave the elements they read as they were, and a bound
// element's copy stands turned about the label's centre.
#include "scene_excel_fixture.h"

#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"

#include <QtGui/QTransform>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;

struct BoundDesk {
	explicit BoundDesk(QSizeF label = QSizeF(480., 320.)) : canvas(label) {
		auto selection = Binding(2, { 0, 1 }, { 1 });
		selection->columnTypes[1] = { Kind(Type::BarCode, 3) };
		scene()->bindExcelText(MemoryBook({
			{ "Name", "Code" },
			{ "Alice", "111" },
		}), std::move(selection));
		canvas.settle();
	}
	[[nodiscard]] Graphics::Scene *scene() const {
		return canvas.scene();
	}
	[[nodiscard]] QUndoStack *stack() const {
		return canvas.view()->undoStack();
	}
	// The bound text (column 0) or the bound bar code (column 1).
	[[nodiscard]] Graphics::Item::Excel *column(int index) const {
		const auto list = scene()->findExcelItemByColumn(index);
		return list.isEmpty() ? nullptr : list.front();
	}
	void select(QGraphicsItem *item) {
		scene()->clearSelection(nullptr);
		item->setSelected(true);
		canvas.settle();
	}

	Canvas canvas;
	SheetServices services;
};

[[nodiscard]] const char *Name(int column) {
	return column ? "bound bar code" : "bound text";
}

// Copying a bound text or bar code again and again, and cutting a locked
// one (which is copied, not cut), changes neither the element nor its
// record; the clipboard holds it unbound. On the wide label the bar code
// is laid out one unit wider than the width it was asked (a copy once
// asked it that width).
TEST(BoundClipboard, CopyAndCutLeaveTheElementAsItWas) {
	for (const auto &[index, label] : {
			std::pair(0, QSizeF(480., 320.)),
			std::pair(1, QSizeF(480., 320.)),
			std::pair(0, QSizeF(560., 280.)),
			std::pair(1, QSizeF(560., 280.)) }) {
		SCOPED_TRACE(Name(index));
		SCOPED_TRACE(label.width());
		auto f = BoundDesk(label);
		const auto element = f.column(index);
		ASSERT_NE(element, nullptr);
		ASSERT_TRUE(element->isMatchExcel());
		const auto steps = f.stack()->count();
		// Selecting raises the element: its record is taken selected.
		f.select(element);
		const auto record = element->toStdString();
		const auto frame = element->sceneBoundingRect();
		for (auto i = 0; i != 3; ++i) {
			f.scene()->copySelectedItem();
			EXPECT_EQ(element->toStdString(), record) << "copy " << i;
			EXPECT_EQ(element->sceneBoundingRect(), frame) << "copy " << i;
		}
		EXPECT_TRUE(element->isMatchExcel());
		EXPECT_EQ(f.stack()->count(), steps);

		element->setLocked(true);
		const auto locked = element->toStdString();
		f.scene()->cutSelectedItem();
		EXPECT_EQ(element->scene(), f.scene());
		EXPECT_EQ(element->toStdString(), locked);
		EXPECT_EQ(element->sceneBoundingRect(), frame);
		EXPECT_EQ(f.stack()->count(), steps);

		// The paste is a plain element.
		element->setLocked(false);
		f.scene()->paste();
		const auto pasted = f.scene()->selectedItemList(false);
		ASSERT_EQ(pasted.size(), 1);
		const auto plain = Graphics::Item::CovertBaseItem(pasted.front());
		EXPECT_NE(plain, element);
		EXPECT_FALSE(plain->isMatchExcel());
	}
}

// A height typed for a bound text or bar code, undone: the element has its
// frame and its record back (a new rectangle once lost the edit icon's tab
// of a text's outline, and the undo left it 9 units higher).
TEST(BoundClipboard, AnUndoneSizeGivesABoundElementItsFrameBack) {
	for (const auto index : { 0, 1 }) {
		SCOPED_TRACE(Name(index));
		auto f = BoundDesk();
		const auto element = f.column(index);
		ASSERT_NE(element, nullptr);
		f.select(element);
		const auto record = element->toStdString();
		const auto frame = element->sceneBoundingRect();
		const auto steps = f.stack()->count();
		f.scene()->baseInfoChanged({ 4, element->boundingRect().height(), 109. });
		f.canvas.settle();
		ASSERT_EQ(f.stack()->count(), steps + 1);
		f.canvas.view()->undo();
		f.canvas.settle();
		EXPECT_EQ(element->toStdString(), record);
		EXPECT_EQ(element->sceneBoundingRect(), frame);
	}
}

// A bound text aligned to the label's bottom, then dragged: the drag
// clears the alignment, and its undo gives it back with the place.
TEST(BoundClipboard, AnUndoneDragGivesTheLabelAlignmentBack) {
	auto f = BoundDesk();
	const auto text = f.column(0);
	ASSERT_NE(text, nullptr);
	f.select(text);
	f.scene()->moveBottom();
	f.canvas.settle();
	ASSERT_EQ(text->verticalAlign, 3);
	const auto record = text->toStdString();
	const auto steps = f.stack()->count();
	const auto from = text->sceneBoundingRect().center();
	f.canvas.drag(from, from + QPointF(12., -20.));
	f.canvas.settle();
	ASSERT_EQ(f.stack()->count(), steps + 1);
	EXPECT_EQ(text->verticalAlign, 0);
	f.canvas.view()->undo();
	f.canvas.settle();
	EXPECT_EQ(text->verticalAlign, 3);
	EXPECT_EQ(text->toStdString(), record);
	f.canvas.view()->redo();
	EXPECT_EQ(text->verticalAlign, 0);
}

// The largest distance of the copy's frame from its source's frame turned
// half a turn about the label's centre.
[[nodiscard]] double MirrorOffset(Graphics::Scene *scene, Graphics::Item::Base *copy) {
	const auto source = copy->mirrorItem();
	if (!source) {
		return 1e9;
	}
	const auto centre = scene->sceneRect().center();
	const auto reflect = QTransform::fromTranslate(centre.x(), centre.y())
		.rotate(180.)
		.translate(-centre.x(), -centre.y());
	const auto wanted = reflect.mapRect(source->sceneBoundingRect());
	const auto got = copy->sceneBoundingRect();
	return std::max({
		std::abs(wanted.left() - got.left()),
		std::abs(wanted.top() - got.top()),
		std::abs(wanted.right() - got.right()),
		std::abs(wanted.bottom() - got.bottom()),
	});
}

[[nodiscard]] Graphics::Item::Base *CopyOf(Graphics::Scene *scene, Graphics::Item::Base *source) {
	for (const auto item : scene->itemList(false)) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		if (element->getIsMirrorSelected() && element->mirrorItem() == source) {
			return element;
		}
	}
	return nullptr;
}

// Mirroring a bound text or bar code, then moving it, undoing and
// redoing: the copy stays on its source turned about the label's centre.
TEST(BoundClipboard, ABoundElementsMirrorCopyStandsTurnedAboutTheCentre) {
	for (const auto index : { 0, 1 }) {
		SCOPED_TRACE(Name(index));
		auto f = BoundDesk();
		const auto element = f.column(index);
		ASSERT_NE(element, nullptr);
		f.select(element);
		const auto steps = f.stack()->count();
		f.scene()->mirror();
		f.canvas.settle();
		ASSERT_EQ(f.stack()->count(), steps + 1);
		auto copy = CopyOf(f.scene(), element);
		ASSERT_NE(copy, nullptr);
		EXPECT_LT(MirrorOffset(f.scene(), copy), 0.01);

		f.select(element);
		f.scene()->baseInfoChanged({ 1, 0., 12. });
		f.canvas.settle();
		copy = CopyOf(f.scene(), element);
		ASSERT_NE(copy, nullptr);
		EXPECT_LT(MirrorOffset(f.scene(), copy), 0.01);

		f.canvas.view()->undo();
		f.canvas.view()->undo();
		f.canvas.view()->redo();
		f.canvas.settle();
		copy = CopyOf(f.scene(), element);
		ASSERT_NE(copy, nullptr);
		EXPECT_LT(MirrorOffset(f.scene(), copy), 0.01);

		// Copying the pair leaves the source and its copy as they were.
		f.select(element);
		ASSERT_TRUE(copy->isSelected());
		const auto records = std::make_pair(element->toStdString(), copy->toStdString());
		f.scene()->copySelectedItem();
		EXPECT_EQ(element->toStdString(), records.first);
		EXPECT_EQ(copy->toStdString(), records.second);
	}
}

// A custom label size moves the label's centre: the copies are made again
// about it, selected as their sources are, and undo and redo of the
// mirroring place them about the new centre too.
TEST(BoundClipboard, ALabelSizeChangeRebuildsTheCopiesAboutTheNewCentre) {
	auto f = BoundDesk();
	const auto text = f.column(0);
	const auto code = f.column(1);
	ASSERT_NE(text, nullptr);
	ASSERT_NE(code, nullptr);
	f.scene()->clearSelection(nullptr);
	text->setSelected(true);
	code->setSelected(true);
	f.canvas.settle();
	f.scene()->mirror();
	f.canvas.settle();
	f.scene()->clearSelection(nullptr);
	text->setSelected(true);
	f.canvas.settle();
	const auto steps = f.stack()->count();

	const auto check = [&](const char *when) {
		SCOPED_TRACE(when);
		for (const auto source : { text, code }) {
			const auto copy = CopyOf(f.scene(), source);
			ASSERT_NE(copy, nullptr);
			EXPECT_LT(MirrorOffset(f.scene(), copy), 0.01);
			EXPECT_EQ(copy->isSelected(), source->isSelected());
		}
	};
	// As the label header sets it for a new size.
	f.scene()->setSceneRect(QRectF(0., 0., 620., 410.));
	f.canvas.settle();
	check("resized");
	EXPECT_EQ(f.stack()->count(), steps);

	f.canvas.view()->undo();
	f.canvas.settle();
	EXPECT_EQ(CopyOf(f.scene(), text), nullptr);
	f.canvas.view()->redo();
	f.canvas.settle();
	check("redone");
}

// A height typed for a bound element with its mirror copy, as mirrored
// and after the pair was deleted and brought back by undo (which selects
// the two the other way round): the copy stays on its source about the
// label's centre, and so at every step back (a bound copy given its
// source's rectangle laid its painted part out in it, and lay 9 units
// off).
TEST(BoundClipboard, ASizeTypedForABoundPairKeepsTheCopyOnItsSource) {
	for (const auto &[index, restored] : {
			std::pair(0, false),
			std::pair(1, false),
			std::pair(0, true),
			std::pair(1, true) }) {
		SCOPED_TRACE(Name(index));
		SCOPED_TRACE(restored ? "restored" : "as mirrored");
		auto f = BoundDesk();
		const auto element = f.column(index);
		ASSERT_NE(element, nullptr);
		f.select(element);
		f.scene()->mirror();
		f.canvas.settle();
		if (restored) {
			f.select(element);
			f.scene()->removeElem(true);
			f.canvas.settle();
			f.canvas.view()->undo();
			f.canvas.settle();
		}
		const auto steps = f.stack()->index();
		f.select(element);
		ASSERT_NE(CopyOf(f.scene(), element), nullptr);
		f.scene()->baseInfoChanged({ 4, element->boundingRect().height(), 140. });
		f.canvas.settle();
		for (auto at = f.stack()->index(); at >= steps; --at) {
			SCOPED_TRACE(at);
			const auto copy = CopyOf(f.scene(), element);
			ASSERT_NE(copy, nullptr);
			EXPECT_LT(MirrorOffset(f.scene(), copy), 0.01);
			f.canvas.view()->undo();
			f.canvas.settle();
		}
		while (f.stack()->canRedo()) {
			f.canvas.view()->redo();
		}
		f.canvas.settle();
		const auto copy = CopyOf(f.scene(), element);
		ASSERT_NE(copy, nullptr);
		EXPECT_LT(MirrorOffset(f.scene(), copy), 0.01) << "redone";
	}
}

} // namespace
