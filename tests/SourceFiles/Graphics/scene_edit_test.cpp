// The scene's editing operations on a shown canvas: tool-bar dispatch,
// clipboard, alignment, rotation, lock, position-bar edits and mirror
// copies, each with the command it pushes.
#include "graphics_fixture.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/scene_services.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QVector2D>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace Graphics;
using namespace Graphics::Item;
using test::graphics::Canvas;
using Index = ToolBar::Index;
namespace Id = Command::Id;

// The ids under which the factories are registered, so that records of the samples can be read
// back into elements.
constexpr auto kSampleKind = 95;
constexpr auto kBoundSampleKind = 96;

// An element that may pose as another kind (tables, RFID) and may say it
// is being edited in place.
class Sample final : public Base {
public:
	explicit Sample(int id = kSampleKind, bool rfid = false)
	: Base(nullptr, false)
	, _id(id)
	, _rfid(rfid) {
	}
	// Rebuilds a sample from its record, as a paste or a mirror copy needs. A missing "as" gives a
	// plain sample and a missing "rfid" gives false, and the mirror keys are read with the
	// context's mirror flag.
	Sample(const nlohmann::json &record, const ReadContext &context)
	: Base(nullptr, context.mirror)
	, _id(Json::OptionalInt(record, "as").value_or(kSampleKind))
	, _rfid(Json::OptionalBool(record, "rfid").value_or(false)) {
		ApplyUsualGeometry(*this, ReadContentRect(record, context.ratio), ReadRotation(record));
		setZValue(ReadZIndex(record, ZBand::Text));
		setLocked(ReadLocked(record));
		const auto mirror = ReadMirrorKeys(record, context.mirror);
		setIsMirrorSelected(mirror.isMirrorSelected);
		setMirrorId(mirror.mirrorId);
	}

	// The posed kind, so the scene's rules for tables or RFID apply to a sample built with that
	// id.
	int ID() const override {
		return _id;
	}
	bool isRfidItem() const override {
		return _rfid;
	}
	bool isInFocus() const override {
		return editing;
	}
	nlohmann::json serialization() const override {
		auto result = nlohmann::json::object();
		WriteCommonKeys(result, UsualCommonKeys(*this));
		// The type stays the sample's own while "as" holds the posed kind. A sample posing as a
		// table is thus read back by the sample's factory and not as a real table.
		result["type"] = kSampleKind;
		result["as"] = _id;
		result["rfid"] = _rfid;
		return result;
	}

	// Set by a test to make isInFocus() report an element whose text is being edited.
	bool editing = false;

private:
	int _id = kSampleKind;
	bool _rfid = false;

};

// A bindable element whose record carries its binding and shown text.
class BoundSample final : public Excel {
public:
	explicit BoundSample(bool bound)
	: Excel(nullptr, bound, false, false, false) {
	}
	// The binding is settled in the base's constructor, so it is read from the record there. A
	// record without it gives an unbound element.
	BoundSample(const nlohmann::json &record, const ReadContext &context)
	: Excel(
		nullptr,
		Json::OptionalBool(record, "isMatchExcel").value_or(false),
		false,
		context.mirror,
		false) {
		ApplyUsualGeometry(*this, ReadContentRect(record, context.ratio), ReadRotation(record));
		shown = Json::OptionalString(record, "data").value_or(QString());
		// -1 stands for no column when the record has none.
		excelTextColumn = int(Json::OptionalNumber(record, "excelTextColumn").value_or(-1));
	}

	int ID() const override {
		return kBoundSampleKind;
	}
	QString text() const override {
		return shown;
	}
	void setText(const QString &text) override {
		shown = text;
	}
	nlohmann::json serialization() const override {
		auto result = nlohmann::json::object();
		WriteCommonKeys(result, UsualCommonKeys(*this));
		// The binding is written as it stands, so a bound element gives a record that still says
		// it is bound. The paste test relies on this to see who clears it.
		result["isMatchExcel"] = isMatchExcel();
		result["excelTextColumn"] = excelTextColumn;
		result["data"] = shown.toStdString();
		return result;
	}

	QString shown;

};

// Must run before a record of either kind is read. The fixture's constructor calls it for each
// test.
void RegisterSamples() {
	RegisterKind(kSampleKind, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Sample>(record, context);
	});
	RegisterKind(kBoundSampleKind, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<BoundSample>(record, context);
	});
}

[[nodiscard]] QByteArray RecordOf(Base *element) {
	return QByteArray::fromStdString(element->serialization().dump());
}

// Replaces what the clipboard held with these records, in the format the scene itself reads. The
// clipboard takes ownership of the data.
void PutRecords(const QList<QByteArray> &records) {
	auto data = new QMimeData();
	data->setData(
		QString::fromLatin1(LabelFile::kClipboardMimeType),
		LabelFile::WriteClipboard(records));
	QGuiApplication::clipboard()->setMimeData(data);
}

// A canvas with the scene services recorded.
class SceneEdit : public testing::Test {
protected:
	// Starts each test from a known state: the clipboard and the align setting are shared by the
	// whole process and would carry over from the test before. The canvas already exists here, as
	// members are built before this body runs.
	SceneEdit() {
		RegisterSamples();
		auto services = SceneServices();
		services.addUsageEvent = [this](const QString &key, const QString &value) {
			// Key and value joined by a slash, the form in which the cases list their events.
			events.push_back(key + '/' + value);
		};
		services.showAlignPopup = [this] { ++popups; };
		services.updateTitleMenuBar = [this](View*) { ++menus; };
		SetSceneServices(std::move(services));
		QGuiApplication::clipboard()->clear();
		Scene::setAlignToSelection(true);
	}
	// The services hold this fixture's pointer, so they are replaced before its members are
	// destroyed.
	~SceneEdit() {
		SetSceneServices({});
	}

	[[nodiscard]] Scene *scene() const {
		return canvas->scene();
	}
	[[nodiscard]] QUndoStack *stack() const {
		return canvas->view()->undoStack();
	}
	// Looks at the last command in the stack, not at the one last done: after an undo it still
	// gives the undone command's id. Ask it right after a push.
	[[nodiscard]] int top() const {
		return stack()->count()
			? stack()->command(stack()->count() - 1)->id()
			: Id::None;
	}
	[[nodiscard]] QStringList toasts() const {
		return test::graphics::ToastTexts(canvas->mainWidget());
	}
	Sample *add(const QRectF &content, int id = kSampleKind, bool rfid = false) {
		return canvas->add(std::make_unique<Sample>(id, rfid), content);
	}
	// Every element of the scene, mirror copies included, topmost first.
	[[nodiscard]] QList<QGraphicsItem*> elements() const {
		return scene()->itemList(false);
	}
	// A new canvas; the old one goes first, taking its hooks with it.
	void fresh() {
		// Assigning the new canvas directly would build it while the old one still lived. Pointers
		// to elements of the old canvas are dead after this.
		canvas = nullptr;
		canvas = std::make_unique<Canvas>();
	}
	// Replaces the selection. Elements are selected one by one, in the order of the list.
	void select(std::initializer_list<Base*> list) {
		scene()->clearSelection(nullptr);
		for (const auto element : list) {
			element->setSelected(true);
		}
	}

	std::unique_ptr<Canvas> canvas = std::make_unique<Canvas>();
	QStringList events;
	int popups = 0;
	int menus = 0;
};

TEST_F(SceneEdit, EachToolBarIndexRunsItsCommand) {
	struct Case {
		Index index;
		int command; // The id on top of the stack after it, None: no push.
		const char *event;
		bool focus;
	};
	// Undo and Redo run on an empty stack and Unlock on elements that are not locked; the event,
	// or the step, comes all the same.
	const auto cases = std::vector<Case>{
		{ Index::New, Id::None, "", false },
		{ Index::Open, Id::None, "", false },
		{ Index::Save, Id::None, "", true },
		{ Index::Undo, Id::None, "edit_element_operate/撤销", true },
		{ Index::Redo, Id::None, "edit_element_operate/恢复", true },
		{ Index::Align, Id::None, "", true },
		{ Index::Clockwise, Id::Rotate, "edit_element_operate/旋转", true },
		{ Index::Mirror, Id::Mirror, "edit_element_operate/镜像", true },
		{ Index::Lock, Id::LockItem, "edit_element_operate/锁定", true },
		{ Index::Unlock, Id::UnlockItem, "edit_element_operate/锁定", true },
		{ Index::SelectAll, Id::None, "", true },
		{ Index::AlignLeft, Id::LeftAlignItem, "edit_element_align/左对齐", true },
		{ Index::AlignHorCenter, Id::HCenterAlignItem, "edit_element_align/居中对齐", true },
		{ Index::AlignRight, Id::RightAlignItem, "edit_element_align/右对齐", true },
		{ Index::AlignTop, Id::TopAlignItem, "edit_element_align/上对齐", true },
		{ Index::AlignVerCenter, Id::VCenterAlignItem, "edit_element_align/垂直对齐", true },
		{ Index::AlignBottom, Id::BottomAlignItem, "edit_element_align/下对齐", true },
		{ Index::HorizontalEquidistant, Id::Equidistant, "", true },
		{ Index::VerticalEquidistant, Id::Equidistant, "", true },
		{ Index::ViewData, Id::None, "", true },
		{ Index::Anticlockwise, Id::Rotate, "", true },
		{ Index::BringToFront, Id::None, "", false },
		{ Index::SendBackward, Id::None, "", false },
		{ Index::BringForward, Id::None, "", false },
		{ Index::SendToBack, Id::None, "", false },
		{ Index::Delete, Id::Delete, "", true },
		{ Index::Copy, Id::None, "", true },
		{ Index::Cut, Id::Cut, "", true },
		{ Index::Paste, Id::Paste, "", true },
	};
	for (const auto &c : cases) {
		fresh();
		// The gaps are uneven, 20 and 100 across and 30 and 80 down, so distributing has something
		// to move, and no two elements share an edge or a centre, so each alignment has too.
		const auto a = add(QRectF(0., 0., 40., 20.));
		const auto b = add(QRectF(60., 50., 40., 20.));
		const auto c3 = add(QRectF(200., 150., 40., 20.));
		PutRecords({ RecordOf(a) });
		// Setting text replaces the whole clipboard, records included. Only the Paste case puts
		// them back, so elements found there after Copy or Cut were written by the command.
		QGuiApplication::clipboard()->setText("plain");
		if (c.index == Index::Paste) {
			PutRecords({ RecordOf(a) });
		}
		select({ a, b, c3 });
		events.clear();
		popups = 0;
		// Focus is taken away first, so that finding it on the view shows the command gave it.
		canvas->view()->clearFocus();
		const auto count = stack()->count();

		scene()->onToolBarClicked(c.index);

		const auto name = int(c.index);
		// Where no push is expected, the count is compared and not the id on top.
		if (c.command == Id::None) {
			EXPECT_EQ(stack()->count(), count) << name;
		} else {
			EXPECT_EQ(top(), c.command) << name;
		}
		EXPECT_EQ(events, (*c.event ? QStringList{ QString::fromUtf8(c.event) } : QStringList())) << name;
		EXPECT_EQ(canvas->view()->focusWidget() == canvas->view(), c.focus) << name;
		EXPECT_EQ(popups, (c.index == Index::Align) ? 1 : 0) << name;
		EXPECT_EQ(scene()->hasGraphicsMimeData(), c.index == Index::Copy || c.index == Index::Cut || c.index == Index::Paste) << name;
	}
}

TEST_F(SceneEdit, ThePopupAlignsToTheLabelOrToTheSelection) {
	const auto a = add(QRectF(30., 40., 40., 20.));
	const auto b = add(QRectF(100., 100., 40., 20.));
	select({ a, b });
	// The second number is the popup's tab: 1 aligns to the label, 2 to the selection.
	scene()->onToolBarAlignClicked({ Index::AlignLeft, 1 });
	EXPECT_EQ(top(), Id::LeftAlignLabel);
	// On the label tab the selection moves as one block: the leftmost goes from 30 to 0 and the
	// other by the same 30, from 100 to 70.
	EXPECT_EQ(a->sceneContentRect().left(), 0.);
	EXPECT_EQ(b->sceneContentRect().left(), 70.);
	// Using the label tab does not change the shared setting.
	EXPECT_TRUE(Scene::alignToSelection());
	stack()->undo();

	select({ a, b });
	scene()->onToolBarAlignClicked({ Index::AlignLeft, 2 });
	EXPECT_EQ(top(), Id::LeftAlignItem);
	// On the selection tab the leftmost element leads: it stays at 30 and the other comes to it.
	EXPECT_EQ(a->sceneContentRect().left(), 30.);
	EXPECT_EQ(b->sceneContentRect().left(), 30.);
	stack()->undo();

	// One element: both tabs align it to the label.
	for (const auto mode : { 1, 2 }) {
		select({ b });
		scene()->onToolBarAlignClicked({ Index::AlignRight, mode });
		// The command is the one for elements, not for the label, although the place comes from
		// the label.
		EXPECT_EQ(top(), Id::RightAlignItem) << mode;
		EXPECT_EQ(b->sceneContentRect().right(), scene()->sceneRect().right()) << mode;
		stack()->undo();
	}

	// Distributing with nothing selected finds nothing to do.
	scene()->clearSelection(nullptr);
	const auto count = stack()->count();
	scene()->onToolBarAlignClicked({ Index::HorizontalEquidistant, 1 });
	EXPECT_EQ(stack()->count(), count);
}

TEST_F(SceneEdit, PastesStepAwayWhileTheyStayInView) {
	const auto step = style::ConvertScale(30);
	const auto a = add(QRectF(20., 20., 40., 20.));
	select({ a });
	scene()->copySelectedItem();
	EXPECT_EQ(menus, 1);
	// The offset of a paste is the counter times the step. Copying sets the counter to 1, so the
	// first paste does not cover its source.
	EXPECT_EQ(scene()->pasteCounter(), 1);
	for (auto i = 1; i <= 3; ++i) {
		scene()->paste();
		EXPECT_EQ(top(), Id::Paste);
		// A paste leaves what it placed as the new selection, which is how the tests find it.
		const auto pasted = scene()->selectedItemList(false);
		ASSERT_EQ(pasted.size(), 1);
		EXPECT_EQ(
			CovertBaseItem(pasted[0])->sceneContentRect().topLeft(),
			QPointF(20. + i * step, 20. + i * step)) << i;
	}
	EXPECT_EQ(elements().size(), 4);
	stack()->undo();
	EXPECT_EQ(elements().size(), 3);

	// Deleting two elements after a copy: the next paste lands on the
	// copied place.
	const auto b = add(QRectF(300., 100., 40., 20.));
	select({ a, b });
	scene()->copySelectedItem();
	scene()->remove();
	EXPECT_EQ(top(), Id::Delete);
	// Deleting puts the counter back to 0, so the offset is 0 too and the pasted elements take the
	// places just freed.
	EXPECT_EQ(scene()->pasteCounter(), 0);
	scene()->paste();
	auto places = QList<QPointF>();
	for (const auto item : scene()->selectedItemList(false)) {
		places.push_back(CovertBaseItem(item)->sceneContentRect().topLeft());
	}
	// Sorted from left to right, as the order of the selection list is not what is tested.
	std::sort(places.begin(), places.end(), [](QPointF p, QPointF q) { return p.x() < q.x(); });
	EXPECT_EQ(places, (QList<QPointF>{ { 20., 20. }, { 300., 100. } }));
}

TEST_F(SceneEdit, APastedTextTakesTheSizeOfItsText) {
	const auto text = scene()->addText("Name label", QPointF(20., 20.));
	const auto width = text->sceneContentRect().width();
	ASSERT_GT(width, 20.);
	select({ text });
	scene()->copySelectedItem();

	// The record of another program's fonts: far too narrow here.
	const auto mime = QString::fromLatin1(Graphics::LabelFile::kClipboardMimeType);
	// The scene's own clipboard is read, changed and written back, so the records differ from a
	// real copy in their width only.
	auto records = QList<QByteArray>();
	for (const auto &bytes : Graphics::LabelFile::ReadClipboard(
			QGuiApplication::clipboard()->mimeData()->data(mime))) {
		auto record = Graphics::LabelFile::ParseRecord(bytes);
		ASSERT_TRUE(record.has_value());
		(*record)["width"] = 4.;
		records.push_back(QByteArray::fromStdString(record->dump()));
	}
	auto data = new QMimeData();
	data->setData(mime, Graphics::LabelFile::WriteClipboard(records));
	QGuiApplication::clipboard()->setMimeData(data);

	scene()->paste();
	const auto pasted = scene()->selectedItemList(false);
	ASSERT_EQ(pasted.size(), 1);
	// The width comes from the text as laid out here and not from the 4 in the record.
	EXPECT_NEAR(CovertBaseItem(pasted[0])->sceneContentRect().width(), width, 1.);
}

TEST_F(SceneEdit, APasteOutsideTheViewKeepsItsStep) {
	const auto step = style::ConvertScale(30);
	canvas->view()->resize(280, 200);
	canvas->settle();
	const auto b = add(QRectF(300., 100., 40., 20.));
	select({ b });
	scene()->copySelectedItem();
	for (auto i = 0; i != 2; ++i) {
		scene()->paste();
		const auto pasted = scene()->selectedItemList(false);
		ASSERT_EQ(pasted.size(), 1);
		// Both rounds expect the same place, one step from the source: the counter stays at 1
		// instead of moving on.
		EXPECT_EQ(
			CovertBaseItem(pasted[0])->sceneContentRect().topLeft(),
			QPointF(300. + step, 100. + step)) << i;
		EXPECT_EQ(scene()->pasteCounter(), 1);
	}
}

TEST_F(SceneEdit, RfidElementsAreNeverCopiedOrCut) {
	add(QRectF(20., 20., 40., 20.));
	const auto rfid = add(QRectF(100., 100., 40., 20.), int(Core::GraphicsType::Rfid), true);
	select({ rfid });
	// A marker on the clipboard: a refused copy or cut must leave what was there.
	QGuiApplication::clipboard()->setText("kept");
	scene()->copySelectedItem();
	EXPECT_TRUE(toasts().contains("Copy not supported for RFID"));
	scene()->cutSelectedItem();
	EXPECT_TRUE(toasts().contains("Cut not supported for RFID"));
	EXPECT_FALSE(scene()->hasGraphicsMimeData());
	EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
	// The refused cut has neither removed the element nor pushed a step, and the title menu was
	// not asked to update.
	EXPECT_EQ(elements().size(), 2);
	EXPECT_EQ(stack()->count(), 0);
	EXPECT_EQ(menus, 0);
}

TEST_F(SceneEdit, APasteKeepsThePlacementRules) {
	using Type = Core::GraphicsType;
	struct Case {
		const char *name;
		std::vector<std::pair<int, bool>> clipboard; // (kind, rfid)
		bool labelHasRfid;
		bool continuous;
		int placed;
		QString toast;
	};
	const auto table = std::pair{ int(Type::Table), false };
	const auto rfid = std::pair{ int(Type::Rfid), true };
	const auto plain = std::pair{ kSampleKind, false };
	// A rule drops only the elements that break it: of two tables the first is placed, and the
	// plain element beside a second RFID one still arrives. The toast tells of what was left out.
	const auto cases = std::vector<Case>{
		{ "two tables", { table, table }, false, false, 1, "Maximum one table allowed" },
		{ "second rfid", { rfid, plain }, true, false, 1, "Only one RFID allowed per label" },
		{ "continuous", { rfid }, false, true, 0, "Continuous Labels Not Support RFID Print" },
		{ "rfid allowed", { rfid }, false, false, 1, QString() },
	};
	for (const auto &c : cases) {
		fresh();
		if (c.continuous) {
			auto label = scene()->Template()->label();
			label.labelType = 1;
			// label() was copied into a local above, so the new type reaches the template only
			// through this call.
			scene()->Template()->bindLabel(label);
			scene()->setSceneRect(QRectF(0., 0., 400., 240.));
		}
		if (c.labelHasRfid) {
			add(QRectF(0., 0., 40., 20.), int(Type::Rfid), true);
		}
		auto records = QList<QByteArray>();
		for (const auto &[kind, isRfid] : c.clipboard) {
			// Never put into a scene; it lives just long enough to give its record.
			Sample sample(kind, isRfid);
			sample.setRect(QRectF(0., 0., 40., 30.), false);
			records.push_back(RecordOf(&sample));
		}
		PutRecords(records);
		const auto before = elements().size();
		scene()->paste();
		// Counted as a difference, since the label may hold an RFID element already.
		EXPECT_EQ(elements().size() - before, c.placed) << c.name;
		EXPECT_EQ(scene()->selectedItemList(false).size(), c.placed) << c.name;
		if (c.toast.isEmpty()) {
			EXPECT_TRUE(toasts().isEmpty()) << c.name;
		} else {
			EXPECT_TRUE(toasts().contains(c.toast)) << c.name;
		}
		// One step covers the whole paste. A paste that places nothing pushes none.
		EXPECT_EQ(stack()->count(), c.placed ? 1 : 0) << c.name;
	}
}

TEST_F(SceneEdit, ABoundElementArrivesUnboundWithTheTextShown) {
	const auto bound = canvas->add(std::make_unique<BoundSample>(true), QRectF(20., 20., 60., 20.));
	bound->excelTextColumn = 2;
	bound->shown = "Alice";
	// Enters the element among the scene's bound ones, whose count is checked at the end.
	scene()->addExcelTextItem(bound);
	select({ bound });
	scene()->copySelectedItem();
	// Copying unbinds only what is pasted; the source keeps its binding.
	EXPECT_TRUE(bound->isMatchExcel());

	// A record that still says it is bound, from anywhere.
	auto crafted = bound->serialization();
	crafted["data"] = "Bob";
	const auto record = QByteArray::fromStdString(crafted.dump());
	const auto copied = QGuiApplication::clipboard()->mimeData()->data(
		QString::fromLatin1(LabelFile::kClipboardMimeType));
	// Two records reach the same paste: the one the scene copied and one whose record still claims
	// the binding. Both must arrive unbound.
	PutRecords(LabelFile::ReadClipboard(copied) + QList<QByteArray>{ record });
	scene()->paste();
	auto texts = QStringList();
	for (const auto item : scene()->selectedItemList(false)) {
		const auto pasted = dynamic_cast<BoundSample*>(item);
		ASSERT_NE(pasted, nullptr);
		EXPECT_FALSE(pasted->isMatchExcel());
		texts.push_back(pasted->shown);
	}
	texts.sort();
	EXPECT_EQ(texts, (QStringList{ "Alice", "Bob" }));
	// Still the source alone: the pasted elements were not entered as bound.
	EXPECT_EQ(scene()->excelTextItemsCount(), 1);
}

TEST_F(SceneEdit, AnElementWithAMirrorIdIsPastedWithANewCopy) {
	const auto a = add(QRectF(20., 20., 40., 20.));
	select({ a });
	// The source is selected when its copy is made and the copy joins the selection, so the
	// clipboard is filled from both halves of the pair.
	const auto copy = scene()->addMirrorItem(a);
	ASSERT_NE(copy, nullptr);
	ASSERT_TRUE(copy->isSelected());
	scene()->copySelectedItem();
	scene()->paste();
	const auto pasted = scene()->selectedItemList(false);
	// Two and not four: the pair is pasted as one source, and its copy is made anew.
	ASSERT_EQ(pasted.size(), 2);
	// The list may give either half first, so the source is told by its mirror flag.
	const auto source = CovertBaseItem(pasted[0])->getIsMirrorSelected()
		? CovertBaseItem(pasted[1])
		: CovertBaseItem(pasted[0]);
	ASSERT_NE(source->mirrorItem(), nullptr);
	EXPECT_TRUE(source->mirrorItem()->getIsMirrorSelected());
	EXPECT_EQ(source->mirrorItem()->scene(), scene());
	EXPECT_FALSE(source->mirrorId().isEmpty());
	// A shared id would tie the new pair to the old one.
	EXPECT_NE(source->mirrorId(), a->mirrorId());
	EXPECT_EQ(elements().size(), 4);
	// The source and its new copy leave in one undo.
	stack()->undo();
	EXPECT_EQ(elements().size(), 2);
}

TEST_F(SceneEdit, DeletingByKeyLeavesTheTextInEditing) {
	const auto a = add(QRectF(20., 20., 40., 20.));
	const auto edited = add(QRectF(100., 20., 40., 20.));
	edited->editing = true;
	select({ a, edited });
	scene()->removeElem(true);
	// Off the scene but not destroyed: the element can still be asked, as undoing the delete needs
	// it.
	EXPECT_EQ(a->scene(), nullptr);
	EXPECT_EQ(edited->scene(), scene());
	EXPECT_EQ(top(), Id::Delete);
}

TEST_F(SceneEdit, UndoingADeleteGivesTheColumnBack) {
	const auto bound = canvas->add(std::make_unique<BoundSample>(true), QRectF(20., 20., 60., 20.));
	bound->excelTextColumn = 2;
	auto selection = std::make_shared<Data::DataExcelSelected>();
	selection->setColSelected(std::vector<int>{ 1, 2 });
	scene()->setExcelSelected(selection);
	scene()->addExcelTextItem(bound);
	// Listening starts after the selection is set, so the list holds only what the delete reports.
	auto counts = std::vector<int>();
	auto lifetime = rpl::lifetime();
	scene()->selectExcelColumnCountChanged(
	) | rpl::start_with_next([&](int count) {
		counts.push_back(count);
	}, lifetime);
	select({ bound });
	scene()->remove();
	// Column 2 was shown by the deleted element and goes with it. The change is made on another
	// object than the one set above, which undo gives back.
	EXPECT_EQ(scene()->excelSelected()->selectedColumns, (std::set<int>{ 1 }));
	EXPECT_EQ(counts, std::vector<int>{ 1 });
	// The selection the command holds was not changed under it.
	EXPECT_EQ(selection->selectedColumns, (std::set<int>{ 1, 2 }));
	stack()->undo();
	// The same object returns to the scene, not one read anew from a record.
	EXPECT_EQ(bound->scene(), scene());
	EXPECT_EQ(scene()->excelSelected()->selectedColumns, (std::set<int>{ 1, 2 }));
}

TEST_F(SceneEdit, TheCableEditorHasNoClipboardAndNoDelete) {
	// A view of its own beside the fixture's canvas, with its own scene and undo stack. The kind
	// is set before any operation is tried.
	const auto view = std::make_unique<View>(nullptr, test::graphics::MakeHeader());
	view->editorKind = int(View::EditorKind::Cable);
	const auto cable = view->scene();
	const auto element = new Sample();
	element->setRect(QRectF(0., 0., 40., 30.), false);
	cable->addItem(element);
	element->setSelected(true);
	// Gives the paste something it could place, so that an unchanged count shows it was refused.
	PutRecords({ RecordOf(element) });
	cable->copySelectedItem();
	cable->cutSelectedItem();
	cable->paste();
	cable->remove();
	cable->removeElem(true);
	EXPECT_EQ(cable->itemList(false).size(), 1);
	EXPECT_EQ(view->undoStack()->count(), 0);
	EXPECT_EQ(menus, 0);
}

TEST_F(SceneEdit, TheTurnedLabelAlignsTheAxisOnScreen) {
	scene()->Template()->setDirection(DirectionTurned);
	const auto a = add(QRectF(30., 40., 40., 20.));
	select({ a });
	scene()->moveLeft();
	// With the label turned, left on screen is the bottom of the scene. The element goes to the
	// scene's lower edge and its x stays at 30.
	EXPECT_EQ(top(), Id::BottomAlignItem);
	EXPECT_EQ(a->sceneContentRect().bottom(), scene()->sceneRect().bottom());
	EXPECT_EQ(a->sceneContentRect().left(), 30.);
	scene()->Template()->setDirection(DirectionNormal);
}

TEST_F(SceneEdit, LockedElementsNeverMoveNorLeadAnAlignment) {
	// The leftmost of the three: if it led the alignment, the others would go to 10. They go to
	// 50, the left of the first unlocked one.
	const auto locked = add(QRectF(10., 10., 40., 20.));
	const auto a = add(QRectF(50., 60., 40., 20.));
	const auto b = add(QRectF(120., 90., 40., 20.));
	select({ locked, a, b });
	locked->setLocked(true);
	scene()->moveLeft();
	EXPECT_EQ(locked->sceneContentRect().left(), 10.);
	EXPECT_EQ(b->sceneContentRect().left(), 50.);
	EXPECT_EQ(a->sceneContentRect().left(), 50.);

	// Every selected element locked: nothing on either tab.
	a->setLocked(true);
	b->setLocked(true);
	// No step may be pushed from here on, either by the popup's tabs with all three locked or by
	// the tool bar with one locked element.
	const auto count = stack()->count();
	for (const auto mode : { 1, 2 }) {
		for (const auto index : { Index::AlignLeft, Index::AlignHorCenter, Index::AlignBottom }) {
			scene()->onToolBarAlignClicked({ index, mode });
		}
	}
	select({ locked });
	scene()->moveRight();
	EXPECT_EQ(stack()->count(), count);
}

TEST_F(SceneEdit, ABoundElementAlignedAloneKeepsItsLabelAlignment) {
	const auto bound = canvas->add(std::make_unique<BoundSample>(true), QRectF(30., 40., 60., 20.));
	bound->horizontalAlign = 1;
	select({ bound });
	const auto left = bound->sceneContentRect().left();
	scene()->moveHorCenter();
	EXPECT_EQ(top(), Id::HCenterAlignItem);
	EXPECT_DOUBLE_EQ(bound->sceneContentRect().center().x(), scene()->sceneRect().center().x());
	stack()->undo();
	// The step carries the element's own alignment as well as its place: centring makes it 2, undo
	// gives back the 1 set above, and redo sets 2 again.
	EXPECT_EQ(bound->horizontalAlign, 1);
	EXPECT_DOUBLE_EQ(bound->sceneContentRect().left(), left);
	stack()->redo();
	EXPECT_EQ(bound->horizontalAlign, 2);
}

TEST_F(SceneEdit, RotationRefusesLockedTablesAndRfid) {
	using Type = Core::GraphicsType;
	const auto a = add(QRectF(20., 20., 40., 20.));
	const auto locked = add(QRectF(100., 20., 40., 20.));
	select({ a, locked });
	locked->setLocked(true);
	// One locked element stops the whole turn this way, so the unlocked one keeps its angle too.
	scene()->clockwise();
	EXPECT_TRUE(toasts().contains("Elements locked"));
	EXPECT_EQ(stack()->count(), 0);
	EXPECT_EQ(a->rotation(), 0.);

	// Turning the other way leaves the locked one and turns the rest.
	scene()->anticlockwise();
	EXPECT_EQ(top(), Id::Rotate);
	// A quarter turn back from 0 is kept as 270, not as -90.
	EXPECT_EQ(a->rotation(), 270.);
	EXPECT_EQ(locked->rotation(), 0.);

	const auto table = add(QRectF(20., 100., 40., 20.), int(Type::Table));
	const auto rfid = add(QRectF(100., 100., 40., 20.), int(Type::Rfid), true);
	// Taken before the refusals and compared at the very end, so it covers the tables and RFID
	// elements as well as the empty selection.
	const auto count = stack()->count();
	for (const auto clockwise : { true, false }) {
		// The plain element could turn, but a table in the selection stops both.
		select({ a, table });
		clockwise ? scene()->clockwise() : scene()->anticlockwise();
		EXPECT_EQ(toasts(), QStringList{ "Table rotation not supported" });
		select({ rfid });
		clockwise ? scene()->clockwise() : scene()->anticlockwise();
		EXPECT_EQ(toasts(), QStringList{ "Rotation not supported for RFID" });
	}
	EXPECT_EQ(table->rotation(), 0.);
	EXPECT_EQ(rfid->rotation(), 0.);

	// Nothing to turn: no step.
	scene()->clearSelection(nullptr);
	scene()->clockwise();
	EXPECT_EQ(stack()->count(), count);
}

TEST_F(SceneEdit, LockingIsOneStepOverTheSourcesOnly) {
	const auto a = add(QRectF(20., 20., 40., 20.));
	const auto b = add(QRectF(100., 20., 40., 20.));
	const auto copy = scene()->addMirrorItem(a);
	// A copy alone is not a source, so there is nothing to lock and no step.
	select({ copy });
	scene()->lock();
	EXPECT_EQ(stack()->count(), 0);

	select({ a, b, copy });
	scene()->lock();
	EXPECT_EQ(top(), Id::LockItem);
	// The copy takes its lock from its source, and undo frees the three together.
	EXPECT_TRUE(a->isLocked() && b->isLocked() && copy->isLocked());
	stack()->undo();
	EXPECT_FALSE(a->isLocked() || b->isLocked() || copy->isLocked());
	stack()->redo();
	select({ a, b });
	scene()->unlock();
	EXPECT_EQ(top(), Id::UnlockItem);
	EXPECT_FALSE(a->isLocked() || b->isLocked());
}

TEST_F(SceneEdit, PositionBarEditsMoveTheSelectionAndSizeEachElement) {
	const auto a = add(QRectF(20., 20., 40., 20.));
	const auto b = add(QRectF(100., 20., 40., 20.));
	const auto c = add(QRectF(200., 20., 40., 20.));
	select({ a, b, c });
	// Field, old value, new value. For x the difference counts: 28 - 20 = 8 is added to each
	// element, so their distances hold, and it is one step.
	scene()->baseInfoChanged({ 1, 20., 28. });
	EXPECT_EQ(stack()->count(), 1);
	EXPECT_EQ(top(), Id::Move);
	EXPECT_EQ(a->sceneContentRect().left(), 28.);
	EXPECT_EQ(b->sceneContentRect().left(), 108.);
	EXPECT_EQ(c->sceneContentRect().left(), 208.);
	stack()->undo();
	EXPECT_EQ(a->sceneContentRect().left(), 20.);
	EXPECT_EQ(c->sceneContentRect().left(), 200.);

	// Width of two elements: two steps, fixed width until undone.
	select({ a, b });
	// The index and not the count: the undone move is still counted until the next push drops it.
	// The count is 1 here and the index 0, and two pushes bring both to 2.
	const auto index = stack()->index();
	scene()->baseInfoChanged({ 3, 40., 70. });
	EXPECT_EQ(stack()->index(), index + 2);
	EXPECT_EQ(top(), Id::ChangeSize);
	// A size is set on each element as typed, unlike a position, which shifts them. Hence one step
	// for each.
	EXPECT_EQ(a->boundingRect().width(), 70.);
	EXPECT_EQ(b->boundingRect().width(), 70.);
	EXPECT_TRUE(a->isFixedWidth());
	stack()->undo();
	stack()->undo();
	EXPECT_FALSE(a->isFixedWidth());

	// Numbers outside the fields that can be edited push nothing.
	for (const auto field : { 0, 5 }) {
		const auto before = stack()->count();
		scene()->baseInfoChanged({ field, 0., 10. });
		EXPECT_EQ(stack()->count(), before) << field;
	}

	// A table's typed width lays out its cells and undoes to its old size.
	const auto table = new Table(QPointF(20., 100.), nullptr);
	scene()->addItem(table);
	select({ table });
	const auto size = table->contentRect().size();
	scene()->baseInfoChanged({ 3, size.width(), size.width() + 40. });
	// A table gets a command of its own, not the one for other elements.
	ASSERT_NE(
		dynamic_cast<const Command::ChangeTableSize*>(
			stack()->command(stack()->index() - 1)),
		nullptr);
	EXPECT_EQ(table->contentRect().width(), size.width() + 40.);
	stack()->undo();
	// The height is compared too, so undo must restore the whole layout and not the width alone.
	EXPECT_EQ(table->contentRect().size(), size);
}

TEST_F(SceneEdit, MirrorTogglesCopiesForTheUnmirroredFirst) {
	const auto a = add(QRectF(20., 20., 40., 20.));
	const auto b = add(QRectF(100., 100., 40., 20.));
	select({ a });
	scene()->mirror();
	EXPECT_EQ(top(), Id::Mirror);
	// A guarded pointer, as the copy is removed later in this test.
	const auto aCopy = QPointer<Base>(a->mirrorItem());
	ASSERT_FALSE(aCopy.isNull());
	// The copy of an element at the top-left lies at the bottom-right.
	const auto label = scene()->sceneRect();
	// The centre is reflected through the label's centre: on a label of 400 by 240, (40, 30) would
	// go to (360, 210). With the half turn the copy reads upside down.
	EXPECT_EQ(
		aCopy->sceneContentRect().center(),
		2 * label.center() - a->sceneContentRect().center());
	EXPECT_EQ(aCopy->rotation(), 180.);

	// Mixed: only the unmirrored one gets a copy.
	select({ a, aCopy, b });
	scene()->mirror();
	// The very same copy as before: mirroring a mixed selection does not rebuild the ones there.
	EXPECT_EQ(a->mirrorItem(), aCopy.data());
	ASSERT_NE(b->mirrorItem(), nullptr);
	EXPECT_TRUE(scene()->isExistMirrorItem());

	// All mirrored with their copies: removed; again: new ids.
	const auto ids = QStringList{ a->mirrorId(), b->mirrorId() };
	select({ a, aCopy, b, b->mirrorItem() });
	scene()->mirror();
	EXPECT_EQ(a->mirrorItem(), nullptr);
	EXPECT_TRUE(a->mirrorId().isEmpty());
	EXPECT_FALSE(scene()->isExistMirrorItem());
	select({ a, b });
	scene()->mirror();
	EXPECT_FALSE(a->mirrorId().isEmpty());
	EXPECT_FALSE(ids.contains(a->mirrorId()));
	EXPECT_FALSE(ids.contains(b->mirrorId()));
}

TEST_F(SceneEdit, MirrorRefusesTablesRfidAndLockedElements) {
	using Type = Core::GraphicsType;
	struct Case {
		int kind;
		bool rfid;
		bool locked;
		QString toast;
	};
	const auto cases = std::vector<Case>{
		{ int(Type::Table), false, false, "Table mirroring not supported" },
		{ int(Type::Rfid), true, false, "Mirror not supported for RFID" },
		{ kSampleKind, false, true, "Elements locked" },
	};
	for (const auto &c : cases) {
		fresh();
		const auto a = add(QRectF(20., 20., 40., 20.));
		const auto other = add(QRectF(100., 100., 40., 20.), c.kind, c.rfid);
		// An RFID element is selected alone; a lock comes while selected.
		if (c.rfid) {
			// Elsewhere a plain element that could be mirrored is selected too; it gets no copy
			// either, so one refused element stops the whole command.
			select({ other });
		} else {
			select({ a, other });
		}
		other->setLocked(c.locked);
		scene()->mirror();
		// Exactly one toast, even with several elements selected.
		EXPECT_EQ(toasts(), QStringList{ c.toast });
		EXPECT_EQ(stack()->count(), 0);
		EXPECT_FALSE(scene()->isExistMirrorItem());
	}
}

TEST_F(SceneEdit, RebuiltCopiesTakeOverTheirPlaceInTheUndoStack) {
	const auto a = add(QRectF(20., 20., 40., 20.));
	// A guarded pointer, so that the test can see the copy destroyed by the rebuild.
	const auto old = QPointer<Base>(scene()->addMirrorItem(a));
	ASSERT_FALSE(old.isNull());
	// A command that names the copy (a copy's geometry follows its
	// source, its lock is its own to undo).
	a->setLocked(true);
	// Pushed by hand so that the stack holds a command whose only element is the copy about to be
	// replaced.
	canvas->view()->push(new Command::LockItem({ old.data() }, scene(), scene()->undoCallback()));

	scene()->reCreateAllMirrorItem();
	// The old copy is gone, so the command must now point to the rebuilt one; with the old pointer
	// the undo below would reach a destroyed element.
	EXPECT_TRUE(old.isNull());
	const auto rebuilt = a->mirrorItem();
	ASSERT_NE(rebuilt, nullptr);
	// The id is carried over, so the pair is the same one to whatever names it by id.
	EXPECT_EQ(rebuilt->mirrorId(), a->mirrorId());
	ASSERT_TRUE(rebuilt->isLocked());
	stack()->undo();
	EXPECT_FALSE(rebuilt->isLocked());
	a->setLocked(false);

	// A locked pair stays locked.
	a->setLocked(true);
	scene()->reCreateAllMirrorItem();
	ASSERT_NE(a->mirrorItem(), nullptr);
	EXPECT_TRUE(a->isLocked());
	EXPECT_TRUE(a->mirrorItem()->isLocked());

	// Removes the copies and clears the ids of their sources, leaving the source alone on the
	// scene.
	scene()->removeAllMirrorItem();
	EXPECT_FALSE(scene()->isExistMirrorItem());
	EXPECT_EQ(a->mirrorItem(), nullptr);
	EXPECT_TRUE(a->mirrorId().isEmpty());
	EXPECT_EQ(elements().size(), 1);
}

} // namespace
