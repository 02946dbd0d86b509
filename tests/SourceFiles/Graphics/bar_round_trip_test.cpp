// Every value typed into the position bar, for every kind of element, is
// the value the document keeps: the label saved and opened again shows the
// element at the place and size the bar showed after the typing.
#include "graphics_fixture.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "Graphics/widgets/item_base_info.h"

#include <QtTest/QTest>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <vector>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;
using Field = Graphics::ItemBaseInfo::Field;

constexpr const auto &kKinds = kEveryKind;

constexpr Field kFields[] = { Field::X, Field::Y, Field::Width, Field::Height };

[[nodiscard]] const char *FieldName(Field field) {
	switch (field) {
	case Field::X: return "x";
	case Field::Y: return "y";
	case Field::Width: return "width";
	default: return "height";
	}
}

using Values = std::array<double, 4>;

// A canvas with the editor's position bar over it.
struct BarCanvas {
	explicit BarCanvas(int dpi) {
		bar = new Graphics::ItemBaseInfo(nullptr);
		canvas.view()->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.labelPrinterDpi = [dpi] { return dpi; };
		Graphics::SetEditorHooks(std::move(hooks));
		canvas.view()->activateWindow();
		(void)QTest::qWaitForWindowActive(canvas.view());
		canvas.settle();
	}

	Canvas canvas = Canvas(QSizeF(480., 320.));
	Graphics::ItemBaseInfo *bar = nullptr;
};

[[nodiscard]] Values Shown(Graphics::ItemBaseInfo *bar) {
	auto result = Values();
	for (auto i = 0; i != 4; ++i) {
		result[i] = bar->field(kFields[i])->value();
	}
	return result;
}

[[nodiscard]] std::string Print(const Values &values) {
	auto out = std::ostringstream();
	out << values[0] << ", " << values[1] << ", " << values[2] << ", " << values[3];
	return out.str();
}

// The one element of the document, selected in a canvas of its own with
// the position bar: what the bar shows of it.
[[nodiscard]] Values ShownOpened(const nlohmann::json &document, int dpi) {
	const auto bar = new Graphics::ItemBaseInfo(nullptr);
	auto tab = Canvas(QSizeF(480., 320.), document);
	tab.view()->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.labelPrinterDpi = [dpi] { return dpi; };
	Graphics::SetEditorHooks(std::move(hooks));
	tab.settle();
	const auto items = tab.scene()->itemList(false);
	EXPECT_EQ(items.size(), 1);
	if (items.isEmpty()) {
		return {};
	}
	tab.scene()->clearSelection(nullptr);
	items.front()->setSelected(true);
	tab.settle();
	return Shown(bar);
}

// For every kind, every field the bar enables for it, at both printers:
// the value typed is the value shown (a code settles at its printer's
// dots, so its size is whatever the bar shows once it has settled), and
// the value shown is what the label opened again shows.
TEST(BarRoundTrip, EveryTypedFieldOfEveryKindReopensAsShown) {
	// Values in millimetres on a 60 x 40 mm label, above every kind's
	// least size.
	constexpr double kTyped[] = { 6.3, 4.9, 17.7, 11.2 };
	for (const auto dpi : { 203, 300 }) {
		for (const auto kind : kKinds) {
			for (auto f = 0; f != 4; ++f) {
				auto trace = std::ostringstream();
				trace << "kind " << int(kind) << ", " << FieldName(kFields[f])
					<< " typed " << kTyped[f] << " mm at " << dpi << " dpi";
				SCOPED_TRACE(trace.str());
				auto label = BarCanvas(dpi);
				const auto scene = label.canvas.scene();
				scene->clearSelection(nullptr);
				// The palette's click places an address block; a drop
				// places every other kind at the point.
				if (kind == Type::Address) {
					scene->onGraphicsApplies(kind, QString(), false);
				} else {
					scene->addByType(kind, QPointF(40., 40.));
				}
				label.canvas.settle();
				const auto items = scene->itemList(false);
				ASSERT_EQ(items.size(), 1);
				scene->clearSelection(nullptr);
				items.front()->setSelected(true);
				label.canvas.settle();
				const auto field = label.bar->field(kFields[f]);
				if (!field->isEnabled()) {
					continue;
				}
				field->setFocus(Qt::MouseFocusReason);
				field->selectAll();
				QTest::keyClicks(field, QString::number(kTyped[f], 'f', 1));
				QTest::keyClick(field, Qt::Key_Return);
				label.canvas.view()->setFocus(Qt::MouseFocusReason);
				label.canvas.settle();
				const auto shown = Shown(label.bar);
				const auto codes = (kind == Type::QrCode || kind == Type::BarCode);
				if (!codes) {
					EXPECT_NEAR(shown[f], kTyped[f], 0.001) << Print(shown);
				}
				const auto document = label.canvas.view()->contentsJson(
					nullptr,
					QString(),
					false,
					0);
				const auto opened = ShownOpened(
					nlohmann::json::parse(Graphics::Item::Json::Dump(document)),
					dpi);
				for (auto i = 0; i != 4; ++i) {
					EXPECT_NEAR(opened[i], shown[i], 0.001)
						<< FieldName(kFields[i]) << ": shown " << Print(shown)
						<< ", opened " << Print(opened);
				}
			}
		}
	}
}

} // namespace

namespace {

[[nodiscard]] nlohmann::json TextRecord(const nlohmann::json &document) {
	for (const auto &layer : document["layers"]) {
		if (layer.value("type", -1) == int(Type::Text)) {
			return layer;
		}
	}
	return nlohmann::json();
}

// A text's handle dragged, alone and with four more elements selected: the
// label opened again has the text at the place and size it was saved with.
TEST(BarRoundTrip, ATextAfterAHandleDragReopensAtItsSize) {
	struct Case {
		Type kind = Type::Text;
		int others = 0;
		double by = 0.;
	};
	auto cases = std::vector<Case>();
	for (const auto kind : { Type::Text, Type::SerialNumber }) {
		for (const auto others : { 0, 4 }) {
			for (const auto by : { 37., -23., 61. }) {
				cases.push_back({ kind, others, by });
			}
		}
	}
	for (const auto &[kind, others, by] : cases) {
		{
			SCOPED_TRACE(std::to_string(int(kind)) + ", " + std::to_string(others)
				+ " others, by " + std::to_string(by));
			auto label = BarCanvas(203);
			const auto scene = label.canvas.scene();
			// As the palette places them: a serial number is a text.
			scene->onGraphicsApplies(kind, QString(), false);
			constexpr Type kOthers[] = { Type::Shape, Type::BarCode, Type::Line, Type::Time };
			for (auto i = 0; i != others; ++i) {
				scene->addByType(kOthers[i], QPointF(20. + 110. * i, (i % 2) ? 10. : 260.));
			}
			label.canvas.settle();
			scene->clearSelection(nullptr);
			for (const auto item : scene->itemList(false)) {
				item->setSelected(true);
			}
			label.canvas.settle();
			const auto all = scene->itemList(false);
			const auto text = std::find_if(all.begin(), all.end(), [](QGraphicsItem *item) {
				return Graphics::Item::CovertBaseItem(item)->ID() == int(Type::Text);
			});
			ASSERT_NE(text, all.end());
			const auto rect = (*text)->sceneBoundingRect();
			const auto handle = QPointF(rect.right() - 1., rect.center().y());
			label.canvas.drag(handle, handle + QPointF(by, 0.));
			label.canvas.settle();
			const auto document = nlohmann::json::parse(Graphics::Item::Json::Dump(
				label.canvas.view()->contentsJson(nullptr, QString(), false, 0)));
			const auto saved = TextRecord(document);
			auto tab = Canvas(QSizeF(480., 320.), document);
			tab.settle();
			const auto opened = TextRecord(tab.scene()->contentsJson(0, false));
			for (const auto key : { "x", "y", "width", "height" }) {
				EXPECT_NEAR(opened.value(key, 0.), saved.value(key, 0.), 0.01)
					<< key << ": saved " << saved.dump() << "\nopened " << opened.dump();
			}
			EXPECT_EQ(opened["stringList"], saved["stringList"]);
		}
	}
}

} // namespace

namespace {

[[nodiscard]] nlohmann::json TableLayer(const nlohmann::json &document) {
	for (const auto &layer : document["layers"]) {
		if (layer.value("type", -1) == int(Type::Table)) {
			return layer;
		}
	}
	return nlohmann::json();
}

[[nodiscard]] std::string Saved(Canvas &canvas) {
	return Graphics::Item::Json::Dump(
		canvas.view()->contentsJson(nullptr, QString(), false, 0));
}

// Types the value into the field of the bar and leaves it.
void TypeInto(BarCanvas &label, Field field, double millimetres) {
	const auto box = label.bar->field(field);
	box->setFocus(Qt::MouseFocusReason);
	box->selectAll();
	QTest::keyClicks(box, QString::number(millimetres, 'f', 1));
	QTest::keyClick(box, Qt::Key_Return);
	label.canvas.view()->setFocus(Qt::MouseFocusReason);
	label.canvas.settle();
}

[[nodiscard]] Graphics::Item::Table *PlacedTable(BarCanvas &label) {
	const auto scene = label.canvas.scene();
	scene->clearSelection(nullptr);
	scene->addByType(Type::Table, QPointF(40., 40.));
	label.canvas.settle();
	const auto items = scene->itemList(false);
	if (items.size() != 1) {
		return nullptr;
	}
	scene->clearSelection(nullptr);
	items.front()->setSelected(true);
	label.canvas.settle();
	return dynamic_cast<Graphics::Item::Table*>(Graphics::Item::CovertBaseItem(items.front()));
}

// A table's grid takes whole units (1/8 mm), so 17.7 mm is 142 units,
// 17.75 mm: the file keeps the value typed beside them, the bar shows it
// and the label opened again shows it, at either printer; the grid is
// laid out and printed at the whole units.
TEST(BarRoundTrip, ATablesTypedSizeIsTheSizeItReopensAt) {
	struct Case {
		double typed = 0.;
		int units = 0;
	};
	constexpr Case kCases[] = {
		{ 17.7, 142 },
		{ 11.2, 90 },
		{ 13.3, 106 },
		{ 20.0, 160 },
	};
	for (const auto dpi : { 203, 300 }) {
		for (const auto field : { Field::Width, Field::Height }) {
			for (const auto &[typed, units] : kCases) {
				auto trace = std::ostringstream();
				trace << FieldName(field) << " typed " << typed << " mm at " << dpi << " dpi";
				SCOPED_TRACE(trace.str());
				auto label = BarCanvas(dpi);
				const auto table = PlacedTable(label);
				ASSERT_NE(table, nullptr);
				TypeInto(label, field, typed);
				const auto f = (field == Field::Width) ? 2 : 3;
				const auto key = (field == Field::Width) ? "width" : "height";
				EXPECT_NEAR(Shown(label.bar)[f], typed, 1e-9);

				const auto first = Saved(label.canvas);
				const auto record = TableLayer(nlohmann::json::parse(first));
				EXPECT_EQ(record.value(key, 0.), double(units));
				const auto content = table->sceneContentRect().size();
				EXPECT_EQ((field == Field::Width) ? content.width() : content.height(), units);

				const auto opened = ShownOpened(nlohmann::json::parse(first), dpi);
				EXPECT_NEAR(opened[f], typed, 1e-9) << Print(opened);
				auto tab = Canvas(QSizeF(480., 320.), nlohmann::json::parse(first));
				tab.settle();
				EXPECT_EQ(Saved(tab), first);
			}
		}
	}
}

// A file without the typed value opens at its whole units, as before; a
// later change of the side (a resize by rows or columns, a handle drag)
// leaves the typed value behind, and undo gives it back.
TEST(BarRoundTrip, ATablesTypedSizeGoesWithTheSizeItWasTypedFor) {
	auto label = BarCanvas(203);
	const auto table = PlacedTable(label);
	ASSERT_NE(table, nullptr);
	TypeInto(label, Field::Width, 17.7);
	TypeInto(label, Field::Height, 11.2);
	const auto typed = Shown(label.bar);
	EXPECT_NEAR(typed[2], 17.7, 1e-9);
	EXPECT_NEAR(typed[3], 11.2, 1e-9);
	const auto first = Saved(label.canvas);

	// Without the keys: the whole units, as shown at one decimal.
	auto old = nlohmann::json::parse(first);
	for (auto &layer : old["layers"]) {
		layer.erase("askedWidth");
		layer.erase("askedHeight");
	}
	const auto plain = ShownOpened(old, 203);
	EXPECT_NEAR(plain[2], 17.8, 1e-9);
	EXPECT_NEAR(plain[3], 11.3, 1e-9);
	{
		auto tab = Canvas(QSizeF(480., 320.), old);
		tab.settle();
		EXPECT_EQ(Saved(tab), Graphics::Item::Json::Dump(old));
	}

	const auto stack = label.canvas.view()->undoStack();
	const auto check = [&](const char *what, bool width, bool height) {
		SCOPED_TRACE(what);
		label.canvas.settle();
		const auto record = TableLayer(nlohmann::json::parse(Saved(label.canvas)));
		EXPECT_EQ(record.contains("askedWidth"), width) << record.dump();
		EXPECT_EQ(record.contains("askedHeight"), height) << record.dump();
		const auto shown = Shown(label.bar);
		const auto content = table->sceneContentRect().size();
		EXPECT_NEAR(shown[2], width ? 17.7 : std::round(content.width() / 0.8) / 10., 1e-9);
		EXPECT_NEAR(shown[3], height ? 11.2 : std::round(content.height() / 0.8) / 10., 1e-9);
	};
	// One more row: the height is no longer the one typed.
	table->insertRow(1, 1, 40);
	check("a row inserted", true, false);
	stack->undo();
	check("its undo", true, true);
	EXPECT_EQ(Saved(label.canvas), first);
	stack->redo();
	check("its redo", true, false);
	// Back to the height typed by another way: the value typed is gone.
	table->deleteRow(1, 1);
	check("the row deleted", true, false);
	stack->undo();
	stack->undo();
	check("both undone", true, true);

	table->insertColumn(1, 1, 40);
	check("a column inserted", false, true);
	stack->undo();
	check("its undo", true, true);

	// A drag of the corner handle.
	const auto corner = table->mapToScene(table->bottomRightRect().center());
	label.canvas.drag(corner, corner + QPointF(24., 0.));
	ASSERT_GT(table->sceneContentRect().width(), 142.);
	check("a handle drag", false, true);
	stack->undo();
	check("its undo", true, true);
	EXPECT_EQ(Saved(label.canvas), first);
}

} // namespace
