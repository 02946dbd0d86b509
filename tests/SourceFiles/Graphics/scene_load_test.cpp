/*
 * Loads label documents into scenes and checks the elements, mirror copies, menu rules and
 * spreadsheet bindings that come out. Records need their kinds registered before a scene reads
 * them. The spreadsheet tests redirect the global working folder through SheetFolder and install
 * global scene services, which must be reset before the local variables their callbacks refer to
 * are gone. An offer to bind a book again arrives through the event loop, so events are flushed
 * before it is counted.
 */
#include "scene_fixture.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Data/data_import.h"
#include "Graphics/widgets/scene_services.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "lang/lang_instance.h"
#include "support/memory_passcodes.h"
#include "support/pump_events.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace test::graphics;
using Graphics::Item::Base;
using nlohmann::json;

constexpr auto kA = QRectF(20., 20., 60., 40.);
constexpr auto kB = QRectF(120., 20., 60., 40.);

// The elements are counted without mirror copies, and the copies are counted separately, so a
// mirrored element is 1 and 1 rather than 2.
struct LoadCase {
	const char *name = "";
	json document;
	int elements = 0;
	int copies = 0;
};

TEST(SceneLoad, DocumentsGiveTheirElements) {
	RegisterSceneTestKinds();
	const auto two = json::array({ TestRecord(kA), TestRecord(kB) });
	// Malformed input yields fewer elements, not a failure: of the three entries 1, "x" and a
	// record, only the record is loaded. A record flagged as a mirror copy is skipped, while a
	// source with a mirror id gets its copy made anew.
	const auto cases = std::vector<LoadCase>{
		{ "bare array", two, 2, 0 },
		{ "object with layers", json{ { "layers", two } }, 2, 0 },
		{ "no layers", json{ { "size", json::object() } }, 0, 0 },
		{ "layers not an array", json{ { "layers", json::object() } }, 0, 0 },
		{ "not a document", json(3), 0, 0 },
		{ "entries that are no objects", json::array({ 1, "x", TestRecord(kA) }), 1, 0 },
		{ "a stored mirror copy", json::array({
			TestRecord(kA),
			TestRecord(kB, { { "isMirrorSelected", true }, { "mirrorId", "m" } }),
		}), 1, 0 },
		{ "a mirrored element", json::array({
			TestRecord(kA, { { "mirrorId", "{stored}" } }),
		}), 1, 1 },
		{ "an unknown kind", json::array({ TestRecord(kA, { { "type", 77 } }) }), 0, 0 },
	};
	for (const auto &entry : cases) {
		auto scene = Graphics::Scene(
			MakeHeader(),
			entry.document,
			1.f,
			1,
			nullptr,
			false,
			true);
		// The list with false includes the mirror copies and the one with true leaves them out.
		// For the mirrored element that is 2 and 1, so the difference gives 1 copy.
		const auto all = scene.itemList(false).size();
		const auto sources = scene.itemList(true).size();
		EXPECT_EQ(sources, entry.elements) << entry.name;
		EXPECT_EQ(all - sources, entry.copies) << entry.name;
		EXPECT_TRUE(scene.selectedItemList(false).isEmpty()) << entry.name;
	}
}

TEST(SceneLoad, MirrorCopiesAreRebuiltWithANewIdAndKeepTheLock) {
	RegisterSceneTestKinds();
	const auto document = json::array({
		TestRecord(kA, { { "mirrorId", "{stored}" }, { "locked", true } }),
	});
	auto scene = Graphics::Scene(MakeHeader(), document, 1.f, 1, nullptr, false, false);
	const auto elements = scene.itemList(false);
	ASSERT_EQ(elements.size(), 2);
	// The copy is found by its flag, so the test doesn't rely on the order of the pair in the
	// list.
	const auto copy = Graphics::Item::CovertBaseItem(elements[0])->getIsMirrorSelected()
		? Graphics::Item::CovertBaseItem(elements[0])
		: Graphics::Item::CovertBaseItem(elements[1]);
	const auto source = copy->mirrorItem();
	ASSERT_NE(source, nullptr);
	// The link has to hold in both directions, as either of the two may be the one the user works
	// on.
	EXPECT_EQ(source->mirrorItem(), copy);
	EXPECT_FALSE(source->mirrorId().isEmpty());
	// The stored id is not taken over: the pair shares a fresh one.
	EXPECT_NE(source->mirrorId(), QString("{stored}"));
	EXPECT_EQ(source->mirrorId(), copy->mirrorId());
	EXPECT_TRUE(source->isLocked());
	EXPECT_TRUE(copy->isLocked());
	EXPECT_EQ(source->zValue(), copy->zValue());
	// The copy stands point-mirrored through the label centre.
	const auto centre = scene.sceneRect().center();
	// In a point reflection the centre lies midway between both elements, so their x coordinates
	// add up to twice its own. A source centred at x = 50 has its copy at 2 * centre.x - 50. The
	// tolerance of 1 allows for rounding.
	EXPECT_NEAR(
		(source->sceneContentRect().center() + copy->sceneContentRect().center()).x(),
		2. * centre.x(),
		1.);
}

TEST(SceneLoad, EditorScenesWireTheirElements) {
	RegisterSceneTestKinds();
	auto canvas = Canvas();
	canvas.scene()->init(json::array({ TestRecord(kA) }), 1.f, 0);
	const auto element = Graphics::Item::CovertBaseItem(
		canvas.scene()->itemList(false).front());
	// Marked as saved first, so that the notification has something to revoke.
	canvas.view()->setSaved(true);
	element->notifyChanged();
	EXPECT_FALSE(canvas.view()->isSaved());

	// The lock icon unlocks the element as an undo step.
	element->setLocked(true);
	element->setSelected(true);
	canvas.settle();
	// The icon's rectangle is in the element's own coordinates and has to be mapped to the scene
	// for the click.
	canvas.click(element->mapToScene(element->lockIconRect().center()));
	EXPECT_FALSE(element->isLocked());
	// Calling setLocked() directly left nothing on the stack, so the single step comes from the
	// click on the icon.
	ASSERT_EQ(canvas.view()->undoStack()->count(), 1);
	canvas.view()->undo();
	EXPECT_TRUE(element->isLocked());
}

TEST(SceneLoad, AnElementsErrorsReachTheScene) {
	RegisterSceneTestKinds();
	auto canvas = Canvas();
	canvas.scene()->init(json::array({ TestRecord(kA) }), 1.f, 0);
	const auto element = Graphics::Item::CovertBaseItem(
		canvas.scene()->itemList(false).front());
	// A value the scene has no message for is passed over silently. The known error below shows
	// that the connection itself works.
	element->notifyError(Graphics::Item::ItemError(7));
	EXPECT_TRUE(ToastTexts(canvas.mainWidget()).isEmpty());
	element->notifyError(Graphics::Item::ItemError::NotSupportMultiSelection);
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ "Locked items cannot be multi-selected" });
}

TEST(SceneLoad, ContextActionsFollowTheSelectionRules) {
	RegisterSceneTestKinds();
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	scene->init(json::array(), 1.f, 0);
	const auto menu = scene->contextMenu();
	ASSERT_NE(menu, nullptr);
	const auto actions = menu->actions();
	// The valid indices are 0 to 3, which is why the calls below use 4 and -1.
	ASSERT_EQ(actions.size(), 4);
	for (const auto action : actions) {
		EXPECT_FALSE(action->isEnabled());
	}
	using Action = Graphics::Scene::ActionType;
	// One past the end and one before the start: both calls must be ignored without touching a
	// real action or reading outside the list.
	scene->setActionEnable(Action(4), true);
	scene->setActionVisible(Action(-1), false);
	for (const auto action : actions) {
		EXPECT_FALSE(action->isEnabled());
		EXPECT_TRUE(action->isVisible());
	}
	scene->setActionEnable(Action::Copy, true);
	// Copy is the third enumerator and the third action; the menu is indexed by the enum.
	EXPECT_TRUE(actions[2]->isEnabled());

	// A locked selection refuses every action with a toast.
	const auto a = AddSolid(canvas, kA);
	a->setLocked(true);
	a->setSelected(true);
	auto fired = std::vector<Action>();
	auto lifetime = rpl::lifetime();
	scene->actionTriggered(
	) | rpl::start_with_next([&](Action action) {
		fired.push_back(action);
	}, lifetime);
	actions[0]->trigger();
	// The signal goes out even for a locked selection. The refusal shows in the toast and in the
	// element that is still there.
	EXPECT_EQ(fired, std::vector{ Action::Delete });
	EXPECT_EQ(ToastTexts(canvas.mainWidget()), QStringList{ "Elements locked" });
	EXPECT_EQ(scene->itemList(false).size(), 1);
}

using test::MemoryPasscodes;

// A spreadsheet of the rows (first row: a header) in the spreadsheet
// folder of a temporary working folder, with the storage of the history.
class SheetFolder final {
public:
	// The old folder is remembered in the initialiser list, before the body overwrites the global.
	// The spreadsheet folder is created last, when the working folder already points to the
	// temporary one.
	SheetFolder()
	: _saved(gWorkingDir) {
		gWorkingDir = _dir.path() + '/';
		_settings = std::make_unique<Core::Settings>();
		_storage = std::make_unique<Storage::Storage>(
			*_settings,
			std::make_unique<MemoryPasscodes>());
		QDir().mkpath(DataImport().excelFolder());
	}
	// The storage was built on a reference to the settings, so it goes first. The temporary folder
	// is a member and is removed only after this body, when nothing here uses it any more.
	~SheetFolder() {
		_storage = nullptr;
		_settings = nullptr;
		gWorkingDir = _saved;
	}

	// The row count includes the header: 4 gives the header and the data rows N1 to N3.
	[[nodiscard]] QString write(const QString &name, int rows) const {
		const auto path = DataImport().excelFolder() + '/' + name;
		auto sheet = Data::DataSheet();
		auto data = std::vector<std::vector<QString>>();
		data.push_back({ "Name", "Code" });
		for (auto row = 1; row < rows; ++row) {
			data.push_back({ QString("N%1").arg(row), QString::number(row) });
		}
		sheet.setSheetName("Sheet1");
		sheet.setSheetData(data);
		auto document = Data::DataExcelDocument(path, true);
		// A fatal ASSERT can't be used in a function that returns a value, so a failure is
		// reported here and the path is returned all the same.
		EXPECT_TRUE(document.createExcelFile({ &sheet }));
		return path;
	}
	[[nodiscard]] QString path() const {
		return _dir.path();
	}

private:
	QTemporaryDir _dir;
	QString _saved;
	std::unique_ptr<Core::Settings> _settings;
	std::unique_ptr<Storage::Storage> _storage;

};

// The document names no selected rows, which leaves that choice to the scene. Keys in extra are
// added or replace the ones here.
[[nodiscard]] json BoundDocument(const QString &path, json extra = json::object()) {
	auto result = json{
		{ "layers", json::array() },
		{ "excelPath", path.toStdString() },
		{ "excelSelectedSheet", 0 },
		{ "excelFirstRowAsHeader", true },
		{ "excelVerticalArrangement", false },
	};
	result.update(extra);
	return result;
}

TEST(SceneLoad, StoredBindingWithoutRowsSelectsTheFirstThousand) {
	RegisterSceneTestKinds();
	const auto folder = SheetFolder();
	// The rows are those of the file with its header, and the other fields describe the expected
	// selection.
	struct Case {
		int rows = 0;
		size_t selected = 0;
		int first = 0;
		int last = 0;
	};
	// A sheet of 5000 rows has 4999 below the header and is cut to 1000, rows 1 to 1000. One of 3
	// rows has only 2, so both are selected. Row 0 is the header and is never part of the
	// selection.
	for (const auto &entry : { Case{ 5000, 1000, 1, 1000 }, Case{ 3, 2, 1, 2 } }) {
		const auto path = folder.write(QString("rows%1.xlsx").arg(entry.rows), entry.rows);
		auto scene = Graphics::Scene(MakeHeader());
		scene.init(BoundDocument(path), 1.f, 1);
		ASSERT_NE(scene.excelDoc(), nullptr) << entry.rows;
		const auto rows = scene.excelSelected()->rowSelected();
		ASSERT_EQ(rows.size(), entry.selected) << entry.rows;
		EXPECT_EQ(rows.front(), entry.first);
		EXPECT_EQ(rows.back(), entry.last);
		EXPECT_EQ(scene.excelSelected()->fileName, QFileInfo(path).fileName());
	}
}

TEST(SceneLoad, StoredRowIndexCountsFromOne) {
	RegisterSceneTestKinds();
	const auto folder = SheetFolder();
	const auto path = folder.write("index.xlsx", 10);
	// The stored number counts from one and the scene's index from zero, so 3 becomes 2. A stored
	// 0 has no row before it and gives 0, the same as 1, instead of -1.
	for (const auto &[stored, index] : { std::pair{ 0, 0 }, { 1, 0 }, { 3, 2 } }) {
		auto scene = Graphics::Scene(MakeHeader());
		scene.init(
			BoundDocument(path, { { "excelSelectedRowIndex", stored } }),
			1.f,
			1);
		EXPECT_EQ(scene.selectExcelRowIndex(), index) << stored;
	}
}

// A label of another work folder keeps its book where it is: a regular
// file there of a book's size is bound at its stored path and left alone;
// one that is there but refused says why, beside the offer to bind
// another; one that is gone is offered again without a reason.
TEST(SceneLoad, SpreadsheetsOutsideTheFolderBindWhereTheyAre) {
	RegisterSceneTestKinds();
	const auto folder = SheetFolder();
	const auto inside = folder.write("inside.xlsx", 4);
	const auto at = [&](const QString &name) {
		return folder.path() + '/' + name;
	};
	const auto outside = at("outside.xlsx");
	ASSERT_TRUE(QFile::copy(inside, outside));
	// A link to a regular file counts as that file, unlike the link to a device below.
	const auto linked = at("linked.xlsx");
	ASSERT_TRUE(QFile::link(outside, linked));
	ASSERT_TRUE(QDir().mkpath(at("folder.xlsx")));
	// Opening a pipe for reading blocks until somebody writes to it, so the scene has to look at
	// the type of the file before it opens it, or this test would hang. Reading the zero device
	// would never reach an end.
	ASSERT_EQ(::mkfifo(QFile::encodeName(at("pipe.xlsx")).constData(), 0600), 0);
	ASSERT_TRUE(QFile::link("/dev/zero", at("zero.xlsx")));
	{
		auto file = QFile(at("large.xlsx"));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// Exactly 5 MiB, the smallest size that is refused. The content is no book either, so the
		// expected reason also shows that the size is judged before the file is read.
		ASSERT_TRUE(file.resize(5 << 20));
	}
	{
		auto file = QFile(at("broken.xlsx"));
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// The file begins with the zip signature, as a real .xlsx does, but nothing valid follows.
		// It passes the checks of type and size and fails only when it is read.
		file.write("PK\x03\x04 not a book");
	}

	using Kind = Graphics::Scene::ExcelBindReason::Kind;
	auto offered = 0;
	auto reason = Graphics::Scene::ExcelBindReason();
	auto services = Graphics::SceneServices();
	services.showExcelBindList = [&](
			Graphics::Scene*,
			auto&&,
			auto&&,
			auto&&,
			const Graphics::Scene::ExcelBindReason &given) {
		++offered;
		reason = given;
	};
	Graphics::SetSceneServices(services);
	const auto notAFile = [](const QString &name) {
		return Lang::details::Current(lng_excel_bound_not_a_file).arg(name);
	};
	// The refusal is the text the scene keeps, and the kind is what the callback receives with the
	// offer.
	struct Case {
		QString path;
		bool bound = false;
		QString refusal;
		Kind kind = Kind::Missing;
	};
	for (const auto &c : {
			Case{ outside, true },
			Case{ linked, true },
			Case{ at("folder.xlsx"), false, notAFile("folder.xlsx"), Kind::NotABook },
			Case{ at("pipe.xlsx"), false, notAFile("pipe.xlsx"), Kind::NotABook },
			Case{ at("zero.xlsx"), false, notAFile("zero.xlsx"), Kind::NotABook },
			Case{
				at("large.xlsx"),
				false,
				Lang::details::Current(lng_import_data_desc2),
				Kind::TooLarge },
			Case{
				at("broken.xlsx"),
				false,
				Lang::details::Current(lng_excel_bound_unreadable).arg("broken.xlsx"),
				Kind::Unreadable },
			Case{ at("gone.xlsx"), false } }) {
		SCOPED_TRACE(c.path.toStdString());
		offered = 0;
		// Reset for each case, so that a reason left over from the previous one can't satisfy the
		// checks.
		reason = { Kind::Missing, "none" };
		auto scene = Graphics::Scene(MakeHeader());
		scene.init(BoundDocument(c.path), 1.f, 1);
		// The offer is queued rather than made inside init(), so the counter is meaningful only
		// after this.
		test::FlushEvents();
		EXPECT_EQ(scene.excelDoc() != nullptr, c.bound);
		EXPECT_EQ(scene.excelRefusal(), c.refusal);
		// A bound book must not cause an offer, and a refused or missing one causes exactly one.
		EXPECT_EQ(offered, c.bound ? 0 : 1);
		if (!c.bound) {
			// The box that stays says why, by the book's name.
			EXPECT_EQ(reason.kind, c.kind);
			if (c.kind != Kind::Missing) {
				EXPECT_EQ(reason.name, QFileInfo(c.path).fileName());
			}
		}
		EXPECT_EQ(scene.isExcelRebindPending(), !c.bound);
		if (c.bound) {
			EXPECT_EQ(scene.excelSelected()->fileName, QFileInfo(c.path).fileName());
			// Shows that the book was really read, not just accepted by its path.
			EXPECT_EQ(scene.excelDoc()->sheetCount, 1);
		}
	}
	// Never deleted or moved: they are not copies of ours.
	EXPECT_TRUE(QFile::exists(outside));
	EXPECT_TRUE(QFileInfo(at("large.xlsx")).isFile());
	{
		// The offer is dropped with a scene that is gone.
		offered = 0;
		auto scene = std::make_unique<Graphics::Scene>(MakeHeader());
		scene->init(BoundDocument(at("gone.xlsx")), 1.f, 1);
		// The scene goes while its offer is still queued. Flushing afterwards must not call the
		// service with a pointer to it.
		scene = nullptr;
		test::FlushEvents();
		EXPECT_EQ(offered, 0);
	}
	// The callback refers to local variables of this test, so it must not outlive them in the
	// global services.
	Graphics::SetSceneServices({});
}

// A label document opens its book by the checks of an import: one of
// 5 MiB or more is not read but offered to bind again.
TEST(SceneLoad, StoredBindingToABookOfFiveMiBIsOfferedAgain) {
	RegisterSceneTestKinds();
	const auto folder = SheetFolder();
	const auto path = DataImport().excelFolder() + "/large.xlsx";
	{
		// Texts that don't deflate make a file about as large as they are.
		auto random = QRandomGenerator(83);
		auto data = std::vector<std::vector<QString>>{ { "Name" } };
		// 6000 bytes become 8000 characters of base64, which stay below the 32767 a spreadsheet
		// cell can hold.
		auto bytes = QByteArray(6000, '\0');
		// The header counts as a row, so 1199 texts are added. Compression can undo little more
		// than the base64 expansion, which leaves about 1199 * 6000 = 7.2 million bytes, well
		// above the limit of 5242880.
		while (data.size() < 1200) {
			// The generator fills 32-bit numbers, hence the division: 6000 bytes are 1500 of them.
			random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
			data.push_back({ QString::fromLatin1(bytes.toBase64()) });
		}
		auto sheet = Data::DataSheet();
		sheet.setSheetName("Sheet1");
		sheet.setSheetData(data);
		ASSERT_TRUE(Data::DataExcelDocument(path, true).createExcelFile({ &sheet }));
	}
	// Checks the premise of the test: with a smaller file the book would be bound and the
	// expectations below would fail for the wrong reason.
	ASSERT_GE(QFileInfo(path).size(), 5 << 20);

	auto offered = 0;
	auto kind = Graphics::Scene::ExcelBindReason::Kind::Missing;
	auto services = Graphics::SceneServices();
	services.showExcelBindList = [&](
			Graphics::Scene*,
			auto&&,
			auto&&,
			auto&&,
			const Graphics::Scene::ExcelBindReason &reason) {
		++offered;
		kind = reason.kind;
	};
	Graphics::SetSceneServices(services);
	{
		auto scene = Graphics::Scene(MakeHeader());
		scene.init(BoundDocument(path), 1.f, 1);
		// Checked before the events are flushed: the refusal is settled within init(), and only
		// the offer comes later.
		EXPECT_EQ(scene.excelDoc(), nullptr);
		test::FlushEvents();
		EXPECT_EQ(offered, 1);
		EXPECT_TRUE(scene.isExcelRebindPending());
		// Too large, not missing.
		EXPECT_EQ(kind, Graphics::Scene::ExcelBindReason::Kind::TooLarge);
		EXPECT_EQ(scene.excelRefusal(), Lang::details::Current(lng_import_data_desc2));
	}
	Graphics::SetSceneServices({});
}

// A label of another work folder names its book as the user named it
// there: by that folder's import history, not by the copy's file name.
TEST(SceneLoad, BookOfAnotherWorkFolderKeepsItsName) {
	RegisterSceneTestKinds();
	const auto folder = SheetFolder();
	const auto other = QTemporaryDir();
	const auto excel = other.path() + "/Korvid/File/Excel";
	ASSERT_TRUE(QDir().mkpath(excel));
	// The name of the copy says nothing about the book, so the name expected below can only come
	// from the history.
	const auto copy = excel + "/54393bee0c6a4cbd9f3f2c8a1e0d7b21.xlsx";
	ASSERT_TRUE(QFile::copy(folder.write("b1001.xlsx", 4), copy));
	// The history ties the full path of the copy to the name the user knew it by.
	const auto history = QJsonDocument(QJsonObject{
		{ "Data", QJsonArray{ QJsonObject{
			{ "File", copy },
			{ "FileName", "b1001.xlsx" },
		} } },
	}).toJson(QJsonDocument::Compact);
	// The history lies beside the File folder that holds the book, so it can be found from the
	// book's path alone.
	ASSERT_TRUE(Storage::instance().writeTemplate(
		other.path() + "/Korvid/DataHistory",
		QString::fromUtf8(history)));

	auto services = Graphics::SceneServices();
	// Takes whatever arguments come, since any call at all is a failure here.
	services.showExcelBindList = [&](auto&&...) {
		ADD_FAILURE() << "the book is there";
	};
	Graphics::SetSceneServices(services);
	{
		auto scene = Graphics::Scene(MakeHeader());
		scene.init(BoundDocument(copy), 1.f, 1);
		test::FlushEvents();
		ASSERT_NE(scene.excelDoc(), nullptr);
		EXPECT_EQ(scene.excelSelected()->fileName, "b1001.xlsx");
	}
	{
		// One the history there does not list keeps its file name.
		const auto unlisted = excel + "/unlisted.xlsx";
		// The same book under a path the history has no entry for, so only the lookup of the name
		// can turn out differently.
		ASSERT_TRUE(QFile::copy(copy, unlisted));
		auto scene = Graphics::Scene(MakeHeader());
		scene.init(BoundDocument(unlisted), 1.f, 1);
		test::FlushEvents();
		ASSERT_NE(scene.excelDoc(), nullptr);
		EXPECT_EQ(scene.excelSelected()->fileName, "unlisted.xlsx");
	}
	Graphics::SetSceneServices({});
}

TEST(SceneLoad, LabelStockNamesAreCutAndBoundToTheHeader) {
	auto scene = Graphics::Scene(MakeHeader());
	auto label = scene.currentLabel();
	// One character more than the 30 that are kept.
	label.templateName = QString(31, 'n');
	scene.setCurrentLabel(label);
	EXPECT_EQ(scene.currentLabel().templateName.size(), 30);
	// The header holds a label of its own, so the cut name has to reach it as well.
	EXPECT_EQ(scene.Template()->label().templateName.size(), 30);
}

TEST(SceneLoad, ReplacingKeepsNoHistoryAndRefusesPartialDocuments) {
	RegisterSceneTestKinds();
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	scene->init(json::array({ TestRecord(kA) }), 1.f, 0);
	const auto a = Graphics::Item::CovertBaseItem(scene->itemList(false).front());
	// Selected and locked on purpose: neither state may keep the element from being replaced
	// below.
	a->setSelected(true);
	a->setLocked(true);
	// An empty command, pushed only so that there is a history to keep or to clear. The stack owns
	// it.
	canvas.view()->push(new QUndoCommand());

	scene->replaceAllItems(QString::fromStdString(
		json{ { "layers", json::array({ TestRecord(kB) }) } }.dump()));
	EXPECT_EQ(scene->itemList(false).size(), 1);
	// This document has layers but no size, so it is refused. Both it and the scene have one
	// element, so the history left in place is what tells a refusal from a replacement.
	EXPECT_EQ(canvas.view()->undoStack()->count(), 1);

	scene->replaceAllItems(QString::fromStdString(json{
		{ "size", json::object() },
		{ "layers", json::array({ TestRecord(kA), TestRecord(kB) }) },
	}.dump()));
	// With the size present the replacement goes through: the two new elements take the place of
	// the old one, and the history is emptied, since its steps belong to the former content.
	EXPECT_EQ(scene->itemList(false).size(), 2);
	EXPECT_EQ(canvas.view()->undoStack()->count(), 0);
	// The replacing state and the blocked signals must both be lifted at the end, or later changes
	// to the scene would go unnoticed.
	EXPECT_FALSE(scene->isReplacingItems());
	EXPECT_FALSE(scene->signalsBlocked());
}

} // namespace
