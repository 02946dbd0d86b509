// Code property commands and the bar-code variants of the font commands.
#include "command_fixture.h"
#include "text_fixture.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/Command/command_code.h"
#include "Graphics/Item/Command/command_code_content.h"
#include "Graphics/Item/Command/command_font.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;
using BarCodeElement = Graphics::Item::BarCode;
using QrCodeElement = Graphics::Item::QrCode;

// The canvas inside desk takes each element as a unique_ptr, so the pointers here do not own
// anything and hold good as long as desk does. The two codes get different data, which lets a test
// tell which of them a command has touched.
struct Codes {
	Desk desk;
	BarCodeElement *first = nullptr;
	BarCodeElement *second = nullptr;
	Graphics::Item::Text *text = nullptr;

	// firstBound reaches the first code alone, while the second is built with false in either
	// case. A test can therefore have one bound code among several elements, or none at all.
	explicit Codes(bool firstBound = false) {
		first = desk.canvas.add(
			std::make_unique<BarCodeElement>(QPointF(), firstBound, false, false, nullptr),
			QRectF(20., 150., 160., 60.));
		second = desk.canvas.add(
			std::make_unique<BarCodeElement>(QPointF(), false, false, false, nullptr),
			QRectF(200., 150., 160., 60.));
		text = desk.canvas.add(MakeText("Text"), QRectF(20., 20., 100., 40.));
		first->setText("12345");
		second->setText("67890");
	}
	// Both bar codes and a text, which the bar-code commands skip.
	[[nodiscard]] QList<QGraphicsItem*> items() const {
		// The text stands between the codes on purpose: a command that stopped at the first
		// element of another kind would leave the second code unchanged and fail the test.
		return { first, text, second };
	}
};

// One row of the parameter table. setup has to run before make, because make reads the current
// values of the codes and records them as the old ones; read turns the property into a string so
// that rows of different types can share one test body.
struct FontCase {
	const char *name = "";
	int id = 0;
	std::function<void(BarCodeElement*, BarCodeElement*)> setup;
	std::function<QUndoCommand*(Codes&)> make;
	std::function<QString(const BarCodeElement*)> read;
};

// GoogleTest finds this by argument lookup and prints the case name when a test fails, in place of
// the raw bytes of the struct.
void PrintTo(const FontCase &value, std::ostream *os) {
	*os << value.name;
}

// Returns a closure instead of a command, because the table is filled before there is a canvas.
// The old values are thus read when the test calls it, after setup has run. Both arguments are
// captured by copy, since the closure outlives this call.
template <typename Command, typename Value, typename Get>
std::function<QUndoCommand*(Codes&)> Make(Get get, Value value) {
	return [=](Codes &codes) -> QUndoCommand* {
		auto states = QList<typename Command::StateType>();
		for (const auto item : codes.items()) {
			const auto code = dynamic_cast<BarCodeElement*>(item);
			// The text has no bar-code property to read, so its entry carries an empty Value as
			// the old one. A command that failed to skip the text would write that value into it
			// on undo.
			states.push_back({ item, code ? get(code) : Value(), value });
		}
		return new Command(states, codes.desk.scene(), codes.desk.recorder());
	};
}

QString Flag(bool value) {
	return value ? "on" : "off";
}

std::vector<FontCase> FontCases() {
	using namespace Command;
	using Element = BarCodeElement;
	// The two codes start from different values, and the new value differs from at least one of
	// them, or before and after would read the same. Italic, for example, goes from "off / on" to
	// "on / on", and undo has to give the second code its "on" back, not a shared "off". The
	// alignment is read through the horizontal mask, so vertical flags do not disturb the
	// comparison.
	return {
		{ "Family", Id::FontFamily,
			[](Element *a, Element *b) { a->setFamily("DejaVu Sans", true); b->setFamily("DejaVu Serif", true); },
			Make<BarCodeFontFamily, QString>([](Element *e) { return e->family(); }, QString("DejaVu Sans Mono")),
			[](const Element *e) { return e->family(); } },
		{ "Size", Id::FontSize,
			[](Element *a, Element *b) { a->setPixelSize(20); b->setPixelSize(24); },
			[](Codes &codes) -> QUndoCommand* {
				// The same list as Make builds, but with FontSize::FontSizeState: the codes record
				// 20 and 24, the text a 0 that must not be applied, and each entry asks for 30.
				auto states = QList<FontSize::FontSizeState>();
				for (const auto item : codes.items()) {
					const auto code = dynamic_cast<Element*>(item);
					states.push_back({ item, code ? code->pixelSize() : 0, 30 });
				}
				return new BarCodeFontSize(states, codes.desk.scene(), codes.desk.recorder());
			},
			[](const Element *e) { return QString::number(e->pixelSize()); } },
		{ "Italic", Id::FontItalic,
			[](Element *a, Element *b) { a->setItalic(false); b->setItalic(true); },
			Make<BarCodeFontItalic, bool>([](Element *e) { return e->italic(); }, true),
			[](const Element *e) { return Flag(e->italic()); } },
		{ "Bold", Id::FontBold,
			[](Element *a, Element *b) { a->setBold(true); b->setBold(false); },
			Make<BarCodeFontBold, bool>([](Element *e) { return e->bold(); }, false),
			[](const Element *e) { return Flag(e->bold()); } },
		{ "Underline", Id::FontUnderline,
			[](Element *a, Element *b) { a->setUnderline(false); b->setUnderline(true); },
			Make<BarCodeFontUnderline, bool>([](Element *e) { return e->underline(); }, true),
			[](const Element *e) { return Flag(e->underline()); } },
		{ "Align", Id::FontAlign,
			[](Element *a, Element *b) { a->setBarCodeAlignType(Qt::AlignLeft); b->setBarCodeAlignType(Qt::AlignRight); },
			Make<BarCodeFontAlign, Qt::Alignment>([](Element *e) { return e->barCodeAlignType(); }, Qt::Alignment(Qt::AlignHCenter)),
			[](const Element *e) { return QString::number(int(e->barCodeAlignType() & Qt::AlignHorizontal_Mask)); } },
	};
}

class BarCodeFontCommands : public ::testing::TestWithParam<FontCase> {
};

// The text is in the command's list but is no bar code, so it is selected along with the others
// while its own font has to stay as it was.
TEST_P(BarCodeFontCommands, EachCodeGetsItsOwnOldValueBackAndTextsAreSkipped) {
	const auto &c = GetParam();
	auto codes = Codes();
	c.setup(codes.first, codes.second);
	// Describe prints neither family nor pixel size, so both are appended; otherwise a font
	// command that changed the text could go unnoticed.
	const auto text = Describe(codes.text) + codes.text->family().toStdString()
		+ std::to_string(codes.text->pixelSize());
	const auto read = [&] {
		return (c.read(codes.first) + " / " + c.read(codes.second)).toStdString();
	};
	// Read before the command is made. As it is compared with the first state of the walk too, the
	// test also shows that building the command changes nothing.
	const auto before = read();
	const auto walk = WalkCommand(codes.desk, c.make(codes), read);
	const auto after = walk.states[1];
	// The value after the push is taken from the walk itself, so without this check a command that
	// does nothing would satisfy the list of states below.
	EXPECT_NE(before, after);
	EXPECT_EQ(walk.states, (std::vector<std::string>{ before, after, before, after, before }));
	// The first Redo comes from the push, since QUndoStack runs redo() when a command is pushed.
	EXPECT_EQ(walk.calls, (Calls{ { c.id, Action::Redo }, { c.id, Action::Undo }, { c.id, Action::Redo }, { c.id, Action::Undo } }));
	EXPECT_TRUE(walk.selectionFollowed);
	// The walk ends on an undo, so a placeholder old value written into the text would still be
	// there to be seen.
	EXPECT_EQ(Describe(codes.text) + codes.text->family().toStdString()
		+ std::to_string(codes.text->pixelSize()), text);
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
	All,
	BarCodeFontCommands,
	::testing::ValuesIn(FontCases()),
	[](const auto &info) { return std::string(info.param.name); });

TEST(CodeCommands, TextPositionUndoPutsTheRecordedGeometryBackExactly) {
	auto codes = Codes();
	const auto code = codes.first;
	code->setTextPos(BarCodeTextPos::Below);
	// Rectangle and position are read after the text position is set, so that they are the
	// geometry that goes with Below and not that of an earlier layout.
	const auto rect = code->rect();
	const auto pos = code->pos();
	// The first entry holds the old text position with its rectangle and position, then the new
	// text position. The entry for the text names the element alone and leaves the rest at the
	// defaults, as it is not a bar code.
	const auto command = new Command::BarCodeTextPos(
		{ { code, BarCodeTextPos::Below, rect, pos, BarCodeTextPos::Hidden }, { codes.text } },
		codes.desk.scene(),
		codes.desk.recorder());
	// The id is written as a number here, so a renumbered constant makes the test fail.
	EXPECT_EQ(command->id(), 38);
	EXPECT_EQ(command->text(), "BarCode text position");
	codes.desk.push(command);
	EXPECT_EQ(code->textPos(), BarCodeTextPos::Hidden);
	// Whatever the element did to its geometry afterwards.
	code->setRect(QRectF(3., 4., 150., 33.), true);
	// Rectangle and position now both differ from the recorded ones. Undo can pass only by writing
	// the recorded values back, not by reversing a difference.
	code->setPos(pos + QPointF(7., 9.));
	codes.desk.stack()->undo();
	EXPECT_EQ(code->textPos(), BarCodeTextPos::Below);
	EXPECT_EQ(code->rect(), rect);
	EXPECT_EQ(code->pos(), pos);
	codes.desk.stack()->redo();
	EXPECT_EQ(code->textPos(), BarCodeTextPos::Hidden);
	EXPECT_EQ(codes.desk.calls, (Calls{ { 38, Action::Redo }, { 38, Action::Undo }, { 38, Action::Redo } }));
}

// Runs once with the first code bound and once with none. One bound code among the two is enough
// for the command to put its selection into the scene.
TEST(CodeCommands, SymbologyChangesPutTheSelectionOnlyForBoundCodes) {
	for (const auto bound : { true, false }) {
		SCOPED_TRACE(bound ? "one bound" : "none bound");
		auto codes = Codes(bound);
		// Two different old types, so that undo has to restore each code from its own entry.
		codes.first->setCodeType(Graphics::Item::BarCodeType::code39);
		codes.second->setCodeType(Graphics::Item::BarCodeType::code93);
		// Three separate objects, compared as shared pointers. What counts is which object the
		// scene holds, not what is in it.
		const auto kept = std::make_shared<Data::DataExcelSelected>();
		const auto before = std::make_shared<Data::DataExcelSelected>();
		const auto after = std::make_shared<Data::DataExcelSelected>();
		codes.desk.scene()->setExcelSelected(kept);
		using Type = Graphics::Item::BarCodeType;
		const auto command = new Command::BarCodeType(
			{ { codes.first, Type::code39, Type::code128 }, { codes.second, Type::code93, Type::code128 } },
			codes.desk.scene(),
			before,
			after,
			codes.desk.recorder());
		EXPECT_EQ(command->id(), 37);
		EXPECT_EQ(command->text(), "BarCode type");
		codes.desk.push(command);
		EXPECT_EQ(codes.first->codeType(), Type::code128);
		EXPECT_EQ(codes.second->codeType(), Type::code128);
		// With a bound code the scene now holds the command's selection; without one it still
		// holds the object set before the push.
		EXPECT_EQ(codes.desk.scene()->excelSelected(), bound ? after : kept);
		codes.desk.stack()->undo();
		EXPECT_EQ(codes.first->codeType(), Type::code39);
		EXPECT_EQ(codes.second->codeType(), Type::code93);
		EXPECT_EQ(codes.desk.scene()->excelSelected(), bound ? before : kept);
		// A second change is a step of its own.
		codes.desk.stack()->redo();
		// This command has the same id as the one below it on the stack, which is when QUndoStack
		// offers a merge. The count of 2 shows that the merge does not take place. It also carries
		// null selections and no callback.
		codes.desk.push(new Command::BarCodeType(
			{ { codes.first, Type::code128, Type::ean13 } },
			codes.desk.scene(),
			nullptr,
			nullptr,
			nullptr));
		EXPECT_EQ(codes.desk.stack()->count(), 2);
		// An empty selection never replaces the one a bound code needs.
		codes.desk.stack()->undo();
		// Undoing the second command has a null selection to offer, so the bound run must still
		// see the object put there by the first command's redo.
		EXPECT_EQ(codes.desk.scene()->excelSelected(), bound ? after : kept);
	}
}

TEST(CodeCommands, TwoDimensionalKindsAndLevelsGoBackPerElement) {
	auto desk = Desk();
	auto codes = QList<QrCodeElement*>();
	auto items = QList<QGraphicsItem*>();
	// The loop index serves as the format, giving the codes 0, 1 and 2, and as the column: x is
	// 20, 120 and 220, so the codes do not overlap.
	for (auto i = 0; i != 3; ++i) {
		codes.push_back(desk.canvas.add(
			std::make_unique<QrCodeElement>(QPointF(), false, false, false, nullptr),
			QRectF(20. + 100. * i, 150., 80., 80.)));
		codes.back()->setText("KORVID");
		codes.back()->setFormat(QrcodeFormat(i));
		items.push_back(codes.back());
	}
	const auto bar = desk.canvas.add(
		std::make_unique<BarCodeElement>(QPointF(), false, false, false, nullptr),
		QRectF(20., 20., 160., 60.));
	items.push_back(bar);
	// Gives "format:level " for each code with a space at the end, which the expected strings must
	// keep. Before any command it reads "0:0 1:3 2:1 ".
	const auto read = [&] {
		auto result = std::string();
		for (const auto code : codes) {
			result += std::to_string(int(code->format())) + ':'
				+ std::to_string(int(code->errLevel())) + ' ';
		}
		return result;
	};
	codes[0]->setErrLevel(QrcodeErrLevel::Low);
	codes[1]->setErrLevel(QrcodeErrLevel::High);
	codes[2]->setErrLevel(QrcodeErrLevel::Medium);
	const auto before = read();
	// The old values run parallel to items, while one new value serves the whole list. The fourth
	// old value belongs to the bar code and must have no effect.
	const auto format = new Command::QrCodeFormat(
		{ items, { 0, 1, 2, 0 }, 1 },
		desk.scene(),
		nullptr,
		nullptr,
		desk.recorder());
	EXPECT_EQ(format->text(), "QrCode format");
	auto walk = WalkCommand(desk, format, read);
	EXPECT_EQ(walk.states, (std::vector<std::string>{ before, "1:0 1:3 1:1 ", before, "1:0 1:3 1:1 ", before }));
	EXPECT_EQ(walk.calls.front(), std::make_tuple(39, Action::Redo));
	EXPECT_TRUE(walk.selectionFollowed);

	// The first walk ended on an undo, so before is still the right starting state. Pushing this
	// command deletes the undone format command, whose pointer must not be used from then on.
	const auto level = new Command::QrCodeErrLevel(
		{ items, { 0, 3, 1, 2 }, 2 },
		desk.scene(),
		desk.recorder());
	EXPECT_EQ(level->text(), "QrCode err level");
	walk = WalkCommand(desk, level, read);
	EXPECT_EQ(walk.states, (std::vector<std::string>{ before, "0:2 1:2 2:2 ", before, "0:2 1:2 2:2 ", before }));
	// WalkCommand clears the recorded calls when it starts, so the front entry belongs to this
	// command and not to the format change.
	EXPECT_EQ(walk.calls.front(), std::make_tuple(40, Action::Redo));
	// The bar code was skipped by the change, yet it is selected, because the selection follows
	// the command's list of items and not the elements that were altered.
	EXPECT_TRUE(bar->isSelected());
}

// The data of codes: the code gets its text, every element its recorded
// rectangle.
TEST(CodeCommands, ContentSetsCodeDataAndEveryRecordedRectangle) {
	auto codes = Codes();
	const auto qr = codes.desk.canvas.add(
		std::make_unique<QrCodeElement>(QPointF(), false, false, false, nullptr),
		QRectF(250., 20., 80., 80.));
	qr->setText("OLD");
	const auto text = codes.text;
	const auto shown = text->toPlainText();
	// Old and new rectangles are in the same order as items below; the command matches them by
	// index.
	const auto oldRects = QList<QRectF>{ codes.first->rect(), text->rect(), qr->rect() };
	// The widths grow by 30, 10 and 8, a different amount for each element, so a rectangle given
	// to the wrong element would show.
	const auto newRects = QList<QRectF>{
		oldRects[0].adjusted(0., 0., 30., 0.),
		oldRects[1].adjusted(0., 0., 10., 0.),
		oldRects[2].adjusted(0., 0., 8., 8.),
	};
	const auto items = QList<QGraphicsItem*>{ codes.first, text, qr };
	const auto read = [&] {
		return (codes.first->text() + ' ' + qr->text() + ' ' + text->toPlainText()).toStdString();
	};
	const auto bar = new Command::BarCodeContent(
		{ items, { "12345", shown, "OLD" }, {}, "999", true, oldRects, newRects },
		codes.desk.scene(),
		codes.desk.recorder());
	EXPECT_EQ(bar->id(), 50);
	EXPECT_EQ(bar->text(), "BarCode content");
	auto walk = WalkCommand(codes.desk, bar, read);
	const auto before = walk.states[0];
	// Of the three elements listed, the bar code alone takes the new data. The QR code and the
	// text keep theirs, although the command has entries for them.
	EXPECT_EQ(walk.states[1], "999 OLD " + shown.toStdString());
	EXPECT_EQ(walk.states[2], before);
	EXPECT_EQ(walk.calls.front(), std::make_tuple(50, Action::Redo));
	EXPECT_EQ(text->rect(), oldRects[1]);
	// The walk left the command undone. Redo brings back "999" and the new rectangles, which the
	// next command records as its old state.
	codes.desk.stack()->redo();
	EXPECT_EQ(text->rect(), newRects[1]);
	EXPECT_EQ(codes.first->rect(), newRects[0]);

	// The rectangles are passed the other way round, so this push shrinks the elements to their
	// first size. With a null callback the command has to work without a listener.
	const auto code = new Command::QrCodeContent(
		{ items, { "999", shown, "OLD" }, {}, "NEW", true, newRects, oldRects },
		codes.desk.scene(),
		nullptr);
	EXPECT_EQ(code->id(), 51);
	codes.desk.push(code);
	EXPECT_EQ(qr->text(), "NEW");
	EXPECT_EQ(codes.first->text(), "999");
	// The text keeps its words but still gets its rectangle: geometry is applied to each recorded
	// element, data to the QR code alone.
	EXPECT_EQ(text->rect(), oldRects[1]);
	codes.desk.stack()->undo();
	EXPECT_EQ(qr->text(), "OLD");
	EXPECT_EQ(text->toPlainText(), shown);
}

} // namespace
