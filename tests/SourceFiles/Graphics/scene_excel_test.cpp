// The scene's spreadsheet binding: texts of a row, applying a binding,
// loading it element by element, removing it, importing files and
// showing other rows.
#include "scene_excel_fixture.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/graphics_scene_excel.h"
#include "core/settings_globals.h"
#include "lang/lang_instance.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QUndoStack>

#include <map>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;
using Scene = Graphics::Scene;

// Expected texts are looked up rather than written out, so they follow the current language.
[[nodiscard]] QString Tr(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] QStringList Texts(const QList<Graphics::Item::Excel*> &items) {
	auto result = QStringList();
	for (const auto element : items) {
		result.push_back(element->text());
	}
	return result;
}

// Row 0 is the header and rows 1 to 3 are people. Bob's row ends before the Code column, which
// gives the tests a cell that is missing rather than empty.
[[nodiscard]] std::vector<std::vector<QString>> People() {
	return {
		{ "Name", "City", "Code" },
		{ "Alice", "Oslo", "111" },
		{ "Bob", "Rome" },
		{ "Cy", "Lima", "333" },
	};
}

// An editor canvas with recorded services and a sheet of people.
struct Sheet {
	// The order of the members matters: services is destroyed before canvas, and its destructor
	// runs the plans still pending, so the scene does not wait for one that nobody will run.
	Canvas canvas;
	SheetServices services;
	SheetFile file = SheetFile(People());

	[[nodiscard]] Scene *scene() const {
		return canvas.scene();
	}
	[[nodiscard]] QUndoStack *stack() const {
		return canvas.view()->undoStack();
	}
	[[nodiscard]] QList<Graphics::Item::Excel*> bound() const {
		return scene()->excelTextItems();
	}
	// Opens the file anew each time, so binding twice hands the scene two document objects for the
	// same path.
	void bind(std::shared_ptr<Data::DataExcelSelected> selection) {
		scene()->bindExcelText(file.open(), std::move(selection));
	}
};

// Items named in itemOrder come first, then the remaining kinds column by column in columnOrder.
// An item already placed is not repeated.
TEST(SceneExcelPlan, ItemsFollowThePickOrderThenTheColumns) {
	const auto values = std::vector<QString>{ "Alice", "42", "x" };
	const auto header = std::vector<QString>{ "Name", "Id" };
	auto selection = Data::DataExcelSelected();
	// Column 7 has no entry in columnTypes, so it adds no item.
	selection.columnOrder = { 1, 0, 2, 7 };
	selection.columnTypes = {
		{ Kind(Type::Text), Kind(Type::BarCode, 3), Kind(Type::Rfid, 2) },
		{ Kind(Type::QrCode, 1) },
		{ Kind(Type::Text) },
	};
	// The bar code entry has code 0 here but comes out with 3, the code in columnTypes. The entry
	// for column 5 matches no bound column and is dropped.
	selection.itemOrder = { { 0, Type::BarCode, 0 }, { 5, Type::Text, 0 } };

	struct Expected {
		int column;
		Type type;
		int code;
		QString text;
	};
	const auto check = [&](
			const std::vector<QString> *head,
			bool continuous,
			const std::vector<Expected> &expected) {
		const auto items = Graphics::ExcelPlanItems(
			selection,
			values,
			head,
			continuous);
		// Fatal, because the loop below indexes both lists by the same position.
		ASSERT_EQ(items.size(), expected.size());
		for (auto i = 0; i != int(items.size()); ++i) {
			SCOPED_TRACE(i);
			EXPECT_EQ(items[i].column, expected[i].column);
			EXPECT_EQ(items[i].type, expected[i].type);
			EXPECT_EQ(items[i].codeFormat, expected[i].code);
			EXPECT_EQ(items[i].text, expected[i].text);
		}
	};
	// With a header: codes show the cell alone, texts "header:cell"; the
	// header has no cell for column 2, so its text is left out.
	check(&header, false, {
		{ 0, Type::BarCode, 3, "Alice" },
		{ 1, Type::QrCode, 1, "42" },
		{ 0, Type::Text, 0, "Name:Alice" },
		{ 0, Type::Rfid, 2, "Alice" },
	});
	// No RFID on a continuous label; without a header texts are cells.
	check(nullptr, true, {
		{ 0, Type::BarCode, 3, "Alice" },
		{ 1, Type::QrCode, 1, "42" },
		{ 0, Type::Text, 0, "Alice" },
		{ 2, Type::Text, 0, "x" },
	});
}

// Separates a missing cell from an empty one. Column 1 holds an empty string, so a bar code gets
// that string, while a text gets nothing because the header has no cell there. Columns 2 and -1
// lie outside the row and give nothing at all.
TEST(SceneExcelPlan, CellTextOfTheHeaderRule) {
	const auto values = std::vector<QString>{ "Alice", "" };
	const auto header = std::vector<QString>{ "Name" };
	EXPECT_EQ(Graphics::BoundCellText(values, &header, 0, Type::Text), QString("Name:Alice"));
	EXPECT_EQ(Graphics::BoundCellText(values, &header, 0, Type::Rfid), QString("Alice"));
	EXPECT_EQ(Graphics::BoundCellText(values, &header, 1, Type::Text), std::nullopt);
	EXPECT_EQ(Graphics::BoundCellText(values, &header, 1, Type::BarCode), QString(""));
	EXPECT_EQ(Graphics::BoundCellText(values, nullptr, 2, Type::Text), std::nullopt);
	EXPECT_EQ(Graphics::BoundCellText(values, nullptr, -1, Type::Text), std::nullopt);
	EXPECT_FALSE(Graphics::isCodeLikeGraphicsType(Type(15)));
}

TEST(SceneExcelApply, ABindingShowsTheRowAndIsOneUndoStep) {
	auto f = Sheet();
	f.bind(Binding(3, { 0 }, { 1, 2, 3 }));
	ASSERT_EQ(f.bound().size(), 1);
	const auto first = f.bound().front();
	// Row index 0 stands for the first selected row, sheet row 1, and not for the header.
	EXPECT_EQ(first->text(), "Name:Alice");
	EXPECT_EQ(first->excelTextColumn, 0);
	EXPECT_TRUE(first->isMatchExcel());
	EXPECT_TRUE(first->isSelected());
	ASSERT_EQ(f.stack()->count(), 1);
	EXPECT_EQ(f.stack()->command(0)->id(), Graphics::Item::Command::Id::ImportExcel);

	// The same binding again changes nothing and records nothing.
	f.bind(Binding(3, { 0 }, { 1, 2, 3 }));
	EXPECT_EQ(f.bound(), QList<Graphics::Item::Excel*>{ first });
	EXPECT_EQ(f.stack()->count(), 1);

	// The header flag alone is a step of its own.
	f.bind(Binding(3, { 0 }, { 1, 2, 3 }, false));
	EXPECT_EQ(first->text(), "Alice");
	EXPECT_EQ(f.stack()->count(), 2);
	f.stack()->undo();
	ASSERT_NE(f.scene()->excelSelected(), nullptr);
	EXPECT_TRUE(f.scene()->excelSelected()->firstRowAsHeader);
	f.stack()->undo();
	// The undone step still owns the element, so the pointer can be read though the element has
	// left the scene.
	EXPECT_EQ(first->scene(), nullptr);
}

TEST(SceneExcelApply, SwappingAColumnRemovesAndCreatesInOneStep) {
	auto f = Sheet();
	f.bind(Binding(3, { 0 }, { 1 }));
	// A QPointer turns null if the element is deleted, which tells deletion apart from mere
	// removal from the scene.
	const auto name = QPointer<Graphics::Item::Excel>(f.bound().front());
	f.bind(Binding(3, { 1 }, { 1 }));
	ASSERT_EQ(f.bound().size(), 1);
	EXPECT_EQ(f.bound().front()->text(), "City:Oslo");
	// The removed element is kept by the step, out of the scene.
	ASSERT_FALSE(name.isNull());
	EXPECT_EQ(name->scene(), nullptr);
	ASSERT_EQ(f.stack()->count(), 2);

	const auto city = QPointer<Graphics::Item::Excel>(f.bound().front());
	f.stack()->undo();
	EXPECT_EQ(name->scene(), f.scene());
	EXPECT_EQ(city->scene(), nullptr);
	// Undo brings back the selection along with the elements; otherwise the binding would still
	// name the city column.
	EXPECT_EQ(f.scene()->excelSelected()->columnOrder, std::vector<int>{ 0 });
	f.stack()->redo();
	EXPECT_EQ(name->scene(), nullptr);
	EXPECT_EQ(city->scene(), f.scene());
}

TEST(SceneExcelApply, ABindingThatShowsNothingIsRefusedBeforeAnyRemoval) {
	auto f = Sheet();
	f.bind(Binding(3, { 0 }, { 1 }));
	const auto first = f.bound().front();
	// Column 1 without any row has no text to show. Had the removal come first, the name element
	// would be gone with nothing in its place.
	auto empty = Binding(3, { 1 }, {});
	f.bind(empty);
	EXPECT_EQ(f.bound(), QList<Graphics::Item::Excel*>{ first });
	EXPECT_EQ(first->scene(), f.scene());
	EXPECT_EQ(f.stack()->count(), 1);
}

TEST(SceneExcelApply, CellsMissingInTheRowKeepTheOldText) {
	auto f = Sheet();
	auto selection = Binding(3, { 0, 2 }, { 1, 2 });
	f.scene()->bindExcelText(MemoryBook(People()), selection);
	ASSERT_EQ(f.bound().size(), 2);
	EXPECT_EQ(Texts(f.bound()), (QStringList{ "Name:Alice", "Code:111" }));

	// Bob has no code: the code element keeps Alice's.
	f.scene()->previewExcelText(1);
	EXPECT_EQ(Texts(f.bound()), (QStringList{ "Name:Bob", "Code:111" }));
	EXPECT_EQ(f.scene()->selectExcelRowIndex(), 1);
	// The index counts the selected rows, here two, so only 0 and 1 are valid. An index outside
	// them changes neither the texts nor the current index.
	for (const auto outside : { -1, 2 }) {
		f.scene()->previewExcelText(outside);
		EXPECT_EQ(f.scene()->selectExcelRowIndex(), 1);
	}
	EXPECT_EQ(Texts(f.bound()), (QStringList{ "Name:Bob", "Code:111" }));

	// Getting ready for a row shows nothing of it.
	for (const auto row : { -1, 0, 1, 2 }) {
		f.scene()->prepareExcelText(row);
	}
	EXPECT_EQ(Texts(f.bound()), (QStringList{ "Name:Bob", "Code:111" }));
	EXPECT_EQ(f.scene()->selectExcelRowIndex(), 1);
}

TEST(SceneExcelPreview, OneSelectedElementHandsItsNewTextToThePanels) {
	auto f = Sheet();
	f.bind(Binding(3, { 0, 1 }, { 1, 2, 3 }));
	auto shown = QStringList();
	// Declared after the list its handler writes to, so the subscription ends before the list is
	// destroyed.
	auto lifetime = rpl::lifetime();
	f.scene()->excelPreviewContentChanged(
	) | rpl::start_with_next([&](QString text) {
		shown.push_back(text);
	}, lifetime);
	// Binding selects elements by itself, so the selection is cleared first to leave exactly one
	// selected.
	f.scene()->clearSelection();
	f.bound().front()->setSelected(true);
	f.scene()->previewExcelText(2);
	// Index 2 is the third selected row, Cy. The text is sent because exactly one element is
	// selected.
	EXPECT_EQ(shown, QStringList{ "Name:Cy" });

	for (const auto element : f.bound()) {
		element->setSelected(true);
	}
	f.scene()->previewExcelText(1);
	// With both elements selected, the change to Bob sends nothing, so the list still ends with
	// Cy.
	EXPECT_EQ(shown, QStringList{ "Name:Cy" });
}

TEST(SceneExcelPreview, ARightAlignedElementStaysAtTheRightEdge) {
	auto f = Sheet();
	// Bound without a header, so the text is the bare cell: "Alice" for index 0 and "Bob" for
	// index 1.
	f.bind(Binding(3, { 0 }, { 1, 2 }, false));
	const auto city = f.bound().front();
	f.scene()->clearSelection();
	city->setSelected(true);
	f.scene()->excelItemAlign(Scene::AlignDirection(3), 0);
	EXPECT_EQ(city->horizontalAlign, 3);
	city->moveAlign();
	// Measured before the row changes. The text goes from "Alice" to the shorter "Bob", so an
	// element held by its left edge would pull its right edge inwards.
	const auto right = city->sceneBoundingRect().right();
	f.scene()->previewExcelText(1);
	EXPECT_EQ(city->text(), "Bob");
	EXPECT_NEAR(city->sceneBoundingRect().right(), right, 1.);

	// Aligning it together with another element forgets the alignment.
	const auto other = f.scene()->addExcel("x", QPointF(), Type::Text, false, false);
	other->setMatchExcel(true);
	other->setSelected(true);
	f.scene()->excelItemAlign(Scene::AlignDirection(1), 1);
	// Two elements are selected now, so the stored alignment is reset to 0 and a later row change
	// no longer moves the element to an edge.
	EXPECT_EQ(city->horizontalAlign, 0);
	EXPECT_EQ(city->verticalAlign, 0);
}

TEST(SceneExcelLayout, NewElementsStandOneUnderAnother) {
	auto f = Sheet();
	f.bind(Binding(3, { 0, 1, 2 }, { 1 }));
	const auto items = f.scene()->buildOrderedExcelLayoutItems();
	ASSERT_EQ(items.size(), 3);
	// Each element is expected at the sum of the steps of those before it: the first at 0, the
	// second at the first one's step, the third at the first two steps added up.
	auto y = 0.;
	for (const auto element : items) {
		EXPECT_DOUBLE_EQ(element->pos().x(), 0.);
		EXPECT_DOUBLE_EQ(element->pos().y(), y);
		y += f.scene()->excelImportVerticalStep(element);
	}

	// A snapshot from a preview moves the element of its column once.
	f.scene()->setPendingExcelPreviewLayout({ { 1, Type::Text, QPointF(50., 60.) } });
	EXPECT_TRUE(f.scene()->applyPendingExcelPreviewLayout());
	EXPECT_EQ(items[1]->pos(), QPointF(50., 60.));
	// The first call used the snapshot up, so a second one finds nothing to apply and cannot undo
	// a move made since.
	EXPECT_FALSE(f.scene()->applyPendingExcelPreviewLayout());
}

// On the turned label the elements share the label's bottom edge and advance from its left edge,
// instead of going down from the top.
TEST(SceneExcelLayout, OnATurnedLabelTheVerticalArrangementStandsSideBySide) {
	auto f = Sheet();
	f.scene()->Template()->setDirection(Graphics::DirectionTurned);
	auto selection = Binding(3, { 0, 1, 2 }, { 1 });
	selection->verticalArrangement = 1;
	f.bind(selection);
	const auto items = f.scene()->buildOrderedExcelLayoutItems();
	ASSERT_EQ(items.size(), 3);
	const auto label = f.scene()->sceneRect();
	EXPECT_NEAR(items[0]->sceneBoundingRect().left(), label.left(), 0.01);
	// Starts one unit left of the label, so the first element, which stands at the edge itself,
	// passes the strict comparison too.
	auto left = label.left() - 1.;
	for (const auto element : items) {
		const auto rect = element->sceneBoundingRect();
		EXPECT_NEAR(rect.bottom(), label.bottom(), 0.01);
		EXPECT_GT(rect.left(), left);
		left = rect.left();
	}
}

TEST(SceneExcelLayout, WithoutRowsTheFirstNewElementIsCentred) {
	auto f = Sheet();
	// No rows are selected, so there is no row text to lay out and the element is made by hand.
	auto selection = Binding(3, { 0 }, {});
	f.scene()->setExcelSelected(selection);
	const auto element = f.scene()->addExcel("Alone", QPointF(), Type::Text, false, false);
	f.scene()->addExcelTextItem(element);
	f.scene()->initExcelTextLayout({ element }, false, false);
	const auto centre = element->sceneBoundingRect().center();
	EXPECT_NEAR(centre.x(), f.scene()->sceneRect().center().x(), 0.5);
	EXPECT_NEAR(centre.y(), f.scene()->sceneRect().center().y(), 0.5);
}

TEST(SceneExcelRemove, TheElementsStayUnboundAndTheHistoryEnds) {
	auto f = Sheet();
	f.bind(Binding(3, { 0, 1 }, { 1 }));
	const auto items = f.bound();
	ASSERT_EQ(items.size(), 2);
	auto notified = std::vector<bool>();
	auto lifetime = rpl::lifetime();
	// Subscribed after the binding, so the single false expected below comes from the removal
	// alone.
	f.scene()->importExcelNotify(
	) | rpl::start_with_next([&](bool any) {
		notified.push_back(any);
	}, lifetime);
	f.scene()->removeExcel();
	for (const auto element : items) {
		EXPECT_EQ(element->scene(), f.scene());
		EXPECT_FALSE(element->isMatchExcel());
	}
	// The texts stay as last shown, header prefix included, because the elements now belong to the
	// label alone.
	EXPECT_EQ(Texts(items), (QStringList{ "Name:Alice", "City:Oslo" }));
	EXPECT_EQ(f.scene()->excelDoc(), nullptr);
	EXPECT_EQ(f.scene()->excelSelected(), nullptr);
	EXPECT_EQ(f.scene()->excelTextItemsCount(), 0);
	// The import step is dropped as well, so no undo can bring back a binding whose document has
	// been released.
	EXPECT_EQ(f.stack()->count(), 0);
	EXPECT_EQ(notified, std::vector<bool>{ false });
}

TEST(SceneExcelKinds, ColumnKindsFollowTheElements) {
	auto f = Sheet();
	auto selection = Binding(3, { 0 }, { 1 });
	// The column lists two kinds but only a text element is made, which leaves the bar code
	// without an element.
	selection->columnTypes[0] = { Kind(Type::Text), Kind(Type::BarCode, 3) };
	f.scene()->setExcelSelected(selection);
	const auto text = f.scene()->addExcel("a", QPointF(), Type::Text, false, false);
	text->excelTextColumn = 0;
	f.scene()->addExcelTextItem(text);

	// The bar code's kind is the one no element shows.
	f.scene()->removeExcelItemColSelTypes(0);
	EXPECT_EQ(selection->columnTypes[0], (Data::DataExcelSelected::ColumnTypes{ Kind(Type::Text) }));
	// A kind already there is not added twice.
	f.scene()->addExcelItemColSelTypes(text);
	EXPECT_EQ(selection->columnTypes[0].size(), 1);

	f.scene()->changeItemsCodeFormat(0, Type::Text, 4);
	EXPECT_EQ(selection->columnTypes[0].front().value(Type::Text), 4);
}

// Bar code positions 0 and 2 are stored as 1 and 0, while 3 and 13 are stored unchanged. Positions
// outside the range, such as 14 or -1 for bar codes and 3 for QR codes, fall back to 0. A text has
// no code to choose, so its 7 stays.
TEST(SceneExcelKinds, APanelPositionIsStoredAsTheCodeOfTheFirstMapOfTheKind) {
	auto f = Sheet();
	struct Case {
		Type type = Type::BarCode;
		int position = 0;
		int stored = 0;
	};
	for (const auto &entry : {
			Case{ Type::BarCode, 0, 1 },
			Case{ Type::BarCode, 2, 0 },
			Case{ Type::BarCode, 3, 3 },
			Case{ Type::BarCode, 13, 13 },
			Case{ Type::BarCode, 14, 0 },
			Case{ Type::BarCode, -1, 0 },
			Case{ Type::QrCode, 1, 1 },
			Case{ Type::QrCode, 2, 2 },
			Case{ Type::QrCode, 3, 0 },
			Case{ Type::Text, 5, 7 } }) {
		auto selection = Binding(2, { 1 }, { 1 });
		// The kind under test appears twice, with codes 7 and 8, to show that only the first map
		// is changed and the 8 is left alone.
		selection->columnTypes[1] = {
			Kind(Type::Text, 7),
			Kind(entry.type, 7),
			Kind(entry.type, 8),
		};
		const auto element = f.scene()->addExcel("a", QPointF(), entry.type, false, false);
		element->excelTextColumn = 1;
		f.scene()->updateExcelItemCodeTypeToDataSelected(element, entry.position, selection);
		const auto &kinds = selection->columnTypes[1];
		ASSERT_EQ(kinds.size(), 3);
		// For a text the leading Text map is itself the first of its kind, so it is looked up at
		// 0; for the code kinds the first is at 1.
		const auto changed = (entry.type == Type::Text) ? 0 : 1;
		EXPECT_EQ(kinds[changed].value(entry.type), entry.stored)
			<< int(entry.type) << ' ' << entry.position;
		EXPECT_EQ(kinds[2].value(entry.type), 8) << int(entry.type);
		// Deleting a graphics item also takes it out of its scene, so each case starts without the
		// element of the one before.
		delete element;
	}
}

TEST(SceneExcelImport, FilesAreCheckedBeforeTheDialog) {
	auto f = Sheet();
	auto dir = QTemporaryDir();
	// Writes the leading bytes and then sets the exact size, so a file of several megabytes needs
	// no real content. The check looks at the suffix, the first bytes and the size.
	const auto write = [&](const QString &name, const QByteArray &head, qint64 size) {
		const auto path = QDir(dir.path()).filePath(name);
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(head);
		file.resize(size);
		return path;
	};
	const auto zip = QByteArray("PK\x03\x04", 4);
	const auto compound = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
	struct Entry {
		QString path;
		QString tip;
	};
	const auto missing = QDir(dir.path()).filePath("gone.xlsx");
	// The suffix and the first bytes must agree: zip bytes pass for .xlsx but not for .xls, and
	// compound bytes the other way round. The size limit is 5 * 1024 * 1024 = 5242880 bytes; a
	// file of exactly that size is refused and one byte less is accepted.
	for (const auto &entry : {
			Entry{ missing, Tr(lng_table_data_desc3) },
			Entry{ write("a.txt", zip, 100), Tr(lng_import_data_desc3) },
			Entry{ write("b.xlsx", compound, 100), Tr(lng_import_data_desc3) },
			Entry{ write("c.xls", zip, 100), Tr(lng_import_data_desc3) },
			Entry{ write("d.xlsx", zip, 5242880), Tr(lng_import_data_desc2) },
			Entry{ write("e.xlsx", zip, 5242879), QString() },
			Entry{ write("f.xls", compound, 100), QString() },
		}) {
		SCOPED_TRACE(entry.path.toStdString());
		f.services.tips.clear();
		auto cancelled = 0;
		const auto shown = f.services.selectDataForFileShown;
		f.scene()->importExcel("name", entry.path, nullptr, [&] { ++cancelled; }, nullptr);
		if (entry.tip.isEmpty()) {
			EXPECT_TRUE(f.services.tips.isEmpty());
			EXPECT_EQ(f.services.selectDataForFileShown, shown + 1);
			EXPECT_EQ(cancelled, 0);
		} else {
			EXPECT_EQ(f.services.tips, QStringList{ entry.tip });
			EXPECT_EQ(f.services.selectDataForFileShown, shown);
			// A refused file ends the request, so the caller hears of it once through its cancel
			// callback. An accepted one leaves that to the dialog.
			EXPECT_EQ(cancelled, 1);
		}
	}
}

// A dropped book is bound through its copy in the spreadsheet folder, as
// one chosen with the Excel button: the label saved with it finds it there
// when it is opened again.
TEST(SceneExcelImport, ADroppedBookIsBoundToItsKeptCopy) {
	auto f = Sheet();
	for (const auto &name : { QString("sheet.xlsx"), QString("sheet.xls") }) {
		SCOPED_TRACE(name.toStdString());
		auto dropped = f.file.path();
		// "sheet.xlsx" does not end with ".xls", so only the second name takes this branch.
		if (name.endsWith(".xls")) {
			// A compound file the drop takes by its first bytes.
			dropped = QFileInfo(f.file.path()).absolutePath() + "/sheet.xls";
			auto file = QFile(dropped);
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
			file.resize(512);
		}
		// Counted anew in each round, since the services are shared by both and the wait below is
		// for one more dialog.
		const auto shown = f.services.selectDataForFileShown;
		auto data = QMimeData();
		data.setUrls({ QUrl::fromLocalFile(dropped) });
		auto e = QGraphicsSceneDragDropEvent(QEvent::GraphicsSceneDrop);
		e.setMimeData(&data);
		e.setProposedAction(Qt::CopyAction);
		e.setPossibleActions(Qt::CopyAction);
		// sendEvent() delivers at once, so acceptance can be checked on the next line, while the
		// dialog is asked for only later.
		QCoreApplication::sendEvent(f.scene(), &e);
		EXPECT_TRUE(e.isAccepted());
		// The history hands the copy on after a short delay.
		while (f.services.selectDataForFileShown != shown + 1) {
			// A short loop of its own lets real time pass for the delay, which turning the event
			// loop without waiting would not.
			auto loop = QEventLoop();
			QTimer::singleShot(10, &loop, &QEventLoop::quit);
			loop.exec();
		}
		const auto path = f.services.lastFilePath;
		// Canonical paths are compared on both sides, so a temporary folder reached through a link
		// still matches. The result is empty for a folder that does not exist, hence the check
		// that follows.
		const auto folder = QDir(gWorkingDir + "Korvid/File/Excel").canonicalPath();
		EXPECT_FALSE(folder.isEmpty());
		EXPECT_EQ(QFileInfo(path).dir().canonicalPath(), folder) << path.toStdString();
		EXPECT_NE(path, dropped);
		auto copy = QFile(path);
		auto original = QFile(dropped);
		ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
		ASSERT_TRUE(original.open(QIODevice::ReadOnly));
		EXPECT_EQ(copy.readAll(), original.readAll());
		// Only the suffix of the display name is compared; it has to match the kind of file
		// dropped.
		EXPECT_EQ(f.services.lastFileName.section('.', -1), name.section('.', -1));
		// What opening the saved label asks of the path it names.
		auto reopened = path;
		// checkExcel() hands the display name back through this argument, and it must be the one
		// the dialog was given.
		auto shownName = QString();
		EXPECT_TRUE(f.scene()->checkExcel(reopened, shownName));
		EXPECT_EQ(shownName, f.services.lastFileName);
	}
}

TEST(SceneExcelImport, TheBoundFileGoesToTheDialogWithoutCancel) {
	auto f = Sheet();
	f.bind(Binding(3, { 0 }, { 1 }));
	// With no name and no path the request concerns the document already bound, so the dialog for
	// an open document is shown and not the one for a file.
	f.scene()->importExcel(QString(), QString(), nullptr, [] {}, nullptr);
	EXPECT_EQ(f.services.selectDataShown, 1);
	EXPECT_EQ(f.services.selectDataForFileShown, 0);
	EXPECT_FALSE(f.services.lastCancel);
	ASSERT_TRUE(f.services.lastDone);

	// The dialog's answer binds synchronously when asked to.
	auto selection = Binding(3, { 1 }, { 1 });
	// The final true makes the binding complete before the call returns, so the texts can be read
	// without turning the event loop.
	f.services.lastDone(f.file.open(), selection, true);
	EXPECT_EQ(Texts(f.bound()), QStringList{ "City:Oslo" });
}

TEST(SceneExcelImport, TheRebindSelectsTheFirstThousandRows) {
	auto f = Sheet();
	auto selection = Binding(3, { 0 }, {});
	f.scene()->excelRebindHandler()(f.file.open(), selection, true);
	// The selection came without rows and is filled in place. The sheet has three rows under the
	// header, so the set is 1 to 3, and row 0 is not among them.
	EXPECT_EQ(selection->selectedRows, (std::set<int>{ 1, 2, 3 }));
	EXPECT_EQ(Texts(f.bound()), QStringList{ "Name:Alice" });
}

TEST(SceneExcelRowText, RecordsTakeTheTextOfTheRow) {
	auto f = Sheet();
	f.bind(Binding(3, { 0 }, { 1, 2, 3 }));
	// The type is a bar code, so the texts below are bare cells without the "Name:" prefix.
	const auto record = nlohmann::json{
		{ "data", "stored" },
		{ "excelTextColumn", 0 },
		{ "type", int(Type::BarCode) },
	};
	// Rows count from 1 here: 2 gives "Bob", whereas previewExcelText() shows him for 1. Row 0 and
	// row 4, past the last person, keep the text stored in the record.
	EXPECT_EQ(f.scene()->loadExcelText(record, 0), "stored");
	EXPECT_EQ(f.scene()->loadExcelText(record, 2), "Bob");
	EXPECT_EQ(f.scene()->loadExcelText(record, 4), "stored");
	EXPECT_EQ(f.scene()->reloadText(record, 3).at("data"), "Cy");
}

TEST(SceneExcelApply, ANewBarCodeKindOfAColumnIsHandedToTheUndo) {
	auto f = Sheet();
	auto selection = Binding(3, { 2 }, { 1 });
	selection->columnTypes[2] = { Kind(Type::BarCode, 3) };
	f.bind(selection);
	ASSERT_EQ(f.bound().size(), 1);
	const auto code = f.bound().front();
	EXPECT_EQ(code->ID(), int(Type::BarCode));
	EXPECT_EQ(code->text(), "111");
	EXPECT_EQ(code->codeFormat(), 3);

	auto changes = std::vector<std::tuple<Type, int>>();
	auto requests = std::vector<Scene::CodePropertyUndoRequest>();
	auto lifetime = rpl::lifetime();
	f.scene()->excelCodeTypeChanged(
	) | rpl::start_with_next([&](std::tuple<Type, int> change) {
		changes.push_back(change);
	}, lifetime);
	f.scene()->codePropertyUndoRequested(
	) | rpl::start_with_next([&](Scene::CodePropertyUndoRequest request) {
		requests.push_back(request);
	}, lifetime);
	// A copy is changed, so the first selection keeps code 3 and the two bindings really differ.
	auto next = selection->copy();
	next->columnTypes[2] = { Kind(Type::BarCode, 5) };
	f.bind(next);
	EXPECT_EQ(f.bound(), QList<Graphics::Item::Excel*>{ code });
	EXPECT_EQ(code->codeFormat(), 5);
	EXPECT_EQ(changes, (std::vector<std::tuple<Type, int>>{ { Type::BarCode, 5 } }));
	// Fatal, since front() of an empty list must not be read below.
	ASSERT_EQ(requests.size(), 1u);
	const auto &request = requests.front();
	EXPECT_EQ(request.type, Type::BarCode);
	EXPECT_EQ(request.items, QList<QGraphicsItem*>{ code });
	EXPECT_EQ(request.oldValues, QList<int>{ 3 });
	EXPECT_EQ(request.newValue, 5);
	// The request carries the selections before and after the change, with codes 3 and 5, so
	// undoing it can put back the binding as well as the element.
	ASSERT_NE(request.oldSelected, nullptr);
	EXPECT_EQ(request.oldSelected->columnTypes[2].front().value(Type::BarCode), 3);
	EXPECT_EQ(request.newSelected->columnTypes[2].front().value(Type::BarCode), 5);
	// The property command of the main widget is the step, not an import.
	EXPECT_EQ(f.stack()->count(), 1);
}

TEST(SceneExcelApply, AContinuousLabelGetsNoRfidAndOneToast) {
	auto f = Sheet();
	// A copy of the label is changed and bound back; the assertion confirms that the scene now
	// takes it as continuous.
	auto label = f.scene()->Template()->label();
	label.labelType = 1;
	f.scene()->Template()->bindLabel(label);
	ASSERT_TRUE(f.scene()->isContinueLabel());
	auto selection = Binding(3, { 0, 1 }, { 1 });
	selection->columnTypes[0] = { Kind(Type::Text), Kind(Type::Rfid, 1) };
	// This column has only an RFID kind, so it ends up with no element at all.
	selection->columnTypes[1] = { Kind(Type::Rfid, 1) };
	f.bind(selection);
	EXPECT_EQ(Texts(f.bound()), QStringList{ "Name:Alice" });
	EXPECT_EQ(f.scene()->getRfidItem(), nullptr);
	// Two RFID kinds were left out, one in each column, yet the user is told once.
	EXPECT_EQ(
		ToastTexts(f.canvas.mainWidget()),
		QStringList{ Tr(lng_rfid_add_error_msg2) });
}

// Loading through the plan computed off the GUI thread.

[[nodiscard]] std::vector<std::vector<QString>> Wide(int columns) {
	auto header = std::vector<QString>();
	auto row = std::vector<QString>();
	for (auto i = 0; i != columns; ++i) {
		header.push_back(QString("H%1").arg(i));
		row.push_back(QString("v%1").arg(i));
	}
	return { header, row };
}

// Range(3) gives 0, 1, 2, which picks all the columns of a sheet that wide in their own order.
[[nodiscard]] std::vector<int> Range(int count) {
	auto result = std::vector<int>();
	for (auto i = 0; i != count; ++i) {
		result.push_back(i);
	}
	return result;
}

TEST(SceneExcelLoad, AFirstBindingIsBuiltInBatchesOfSixteen) {
	auto canvas = Canvas();
	auto services = SheetServices();
	const auto file = SheetFile(Wide(40));
	const auto scene = canvas.scene();

	// When the n-th element joins the list (the first notification with
	// n elements): how many were shown already.
	auto shownAtJoin = std::map<int, int>();
	auto lifetime = rpl::lifetime();
	scene->importExcelNotify(
	) | rpl::start_with_next([&](bool) {
		auto visible = 0;
		const auto items = scene->excelTextItems();
		for (const auto element : items) {
			visible += element->isVisible() ? 1 : 0;
		}
		// emplace() keeps the first value stored for a count, so later notifications with the same
		// number of elements do not overwrite it.
		shownAtJoin.emplace(int(items.size()), visible);
	}, lifetime);
	auto done = 0;
	scene->initExcelTextAsync(file.open(), Binding(40, Range(40), { 1 }), [&] {
		++done;
	}, -1, Scene::ExcelTextAsyncLayoutMode::Editor);
	// Nothing may be built before the plan has run, since the plan holds the texts.
	EXPECT_EQ(scene->excelTextItemsCount(), 0);
	ASSERT_EQ(services.pending(), 1);
	services.run();
	// One element per turn of the event loop.
	EXPECT_LT(scene->excelTextItemsCount(), 40);
	ASSERT_TRUE(TurnUntil([&] { return done == 1; }));

	auto expected = std::map<int, int>();
	for (auto n = 1; n <= 40; ++n) {
		// The integer division gives the elements in complete batches before the n-th: 0 for n =
		// 16, 16 for n = 17 and 32 for n = 33. The batch being built is still hidden.
		expected.emplace(n, ((n - 1) / 16) * 16);
	}
	// A notification sent with an empty list is not an element joining.
	shownAtJoin.erase(0);
	EXPECT_EQ(shownAtJoin, expected);
	const auto items = scene->excelTextItems();
	ASSERT_EQ(items.size(), 40);
	EXPECT_EQ(items.front()->text(), "H0:v0");
	EXPECT_EQ(items.back()->text(), "H39:v39");
	for (const auto element : items) {
		EXPECT_TRUE(element->isVisible());
	}
	EXPECT_EQ(scene->selectedItemList(false), QList<QGraphicsItem*>{ items.front() });

	const auto stack = canvas.view()->undoStack();
	ASSERT_EQ(stack->count(), 1);
	EXPECT_EQ(stack->command(0)->id(), Graphics::Item::Command::Id::ImportExcel);
	// One undo has to take out all 40 elements, although they were added over many turns.
	stack->undo();
	for (const auto element : items) {
		EXPECT_EQ(element->scene(), nullptr);
	}
	stack->redo();
	EXPECT_EQ(items.back()->scene(), scene);
}

TEST(SceneExcelLoad, OnlyTheLatestOfTwoLoadsIsShown) {
	auto canvas = Canvas();
	auto services = SheetServices();
	const auto file = SheetFile(People());
	const auto scene = canvas.scene();
	auto calls = QStringList();
	scene->initExcelTextAsync(file.open(), Binding(3, { 0 }, { 1 }), [&] {
		calls.push_back("first");
	}, -1, Scene::ExcelTextAsyncLayoutMode::Editor);
	scene->initExcelTextAsync(file.open(), Binding(3, { 1 }, { 1 }), [&] {
		calls.push_back("second");
	}, -1, Scene::ExcelTextAsyncLayoutMode::Editor);
	ASSERT_EQ(services.pending(), 2);
	services.run(0);
	// The first plan has left the queue, so the second is now at index 0.
	services.run(0);
	ASSERT_TRUE(TurnUntil([&] { return !calls.isEmpty(); }));
	// More turns give the replaced load the chance to call back, which would show up in the list.
	for (auto i = 0; i != 10; ++i) {
		Turn();
	}
	EXPECT_EQ(calls, QStringList{ "second" });
	EXPECT_EQ(Texts(scene->excelTextItems()), QStringList{ "City:Oslo" });
}

TEST(SceneExcelLoad, ACancelledLoadTakesItsHiddenElementsAlong) {
	auto canvas = Canvas();
	auto services = SheetServices();
	const auto file = SheetFile(Wide(40));
	const auto scene = canvas.scene();
	auto done = 0;
	scene->initExcelTextAsync(file.open(), Binding(40, Range(40), { 1 }), [&] {
		++done;
	}, -1, Scene::ExcelTextAsyncLayoutMode::Editor);
	services.run();
	// More than 20 means that the first 16 are shown and the second batch is partly built and
	// hidden, the state in which cancelling has something to clean up.
	ASSERT_TRUE(TurnUntil([&] { return scene->excelTextItemsCount() > 20; }));
	scene->cancelExcelTextItemLoad();
	for (auto i = 0; i != 50; ++i) {
		Turn();
	}
	EXPECT_EQ(done, 0);
	// The first batch was shown and stays; the hidden ones went.
	const auto items = scene->excelTextItems();
	EXPECT_EQ(items.size(), 16);
	for (const auto element : items) {
		EXPECT_TRUE(element->isVisible());
	}
	auto inScene = 0;
	for (const auto item : scene->items()) {
		// Counted over the scene itself, because a hidden element dropped only from the list of
		// bound ones would still be saved and drawn with the label.
		inScene += dynamic_cast<Graphics::Item::Excel*>(item) ? 1 : 0;
	}
	EXPECT_EQ(inScene, 16);
	// The step is recorded when a load completes, so a cancelled one leaves none.
	EXPECT_EQ(canvas.view()->undoStack()->count(), 0);
}

TEST(SceneExcelLoad, AnEditorReapplyRunsThePlanInOneGo) {
	auto f = Sheet();
	f.bind(Binding(3, { 0 }, { 1, 2, 3 }));
	const auto first = f.bound().front();
	auto done = 0;
	f.scene()->initExcelTextAsync(f.file.open(), Binding(3, { 0, 2 }, { 1, 2, 3 }), [&] {
		++done;
	}, 2, Scene::ExcelTextAsyncLayoutMode::Editor);
	ASSERT_EQ(f.services.pending(), 1);
	f.services.run();
	// Already done after the one run, with no waiting for batches: elements exist, so this is not
	// a first binding.
	EXPECT_EQ(done, 1);
	// Row index 2 is the third selected row, Cy, who has a code.
	EXPECT_EQ(Texts(f.bound()), (QStringList{ "Name:Cy", "Code:333" }));
	// The name column is in both selections, so its element is reused and only the code element is
	// new.
	EXPECT_EQ(f.bound().front(), first);
	EXPECT_EQ(f.stack()->count(), 2);
}

TEST(SceneExcelLoad, TheSceneWaitsForARunningPlanWhenItGoes) {
	// Declared before the canvas, so the file's folder is still there if the plan reads it while
	// the scene goes.
	const auto file = SheetFile(Wide(8));
	auto canvas = std::make_unique<Canvas>();
	// No SheetServices here, so the plan goes to the services already installed instead of waiting
	// for the test to run it.
	canvas->scene()->initExcelText(file.open(), Binding(8, Range(8), { 1 }));
	// Destroys the scene right after the request, when its plan may still be running. Nothing is
	// compared; the test passes by getting through the destruction.
	canvas = nullptr;
}

} // namespace
