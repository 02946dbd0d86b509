// Font and text property commands: each element gets its own old value
// back, elements of another kind are left alone, the selection and the
// callback follow every step.
#include "command_fixture.h"
#include "text_fixture.h"

#include "Graphics/Item/Command/command_font.h"

#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;
using Command::Action;

// Adds two texts below the desk's own elements, which a test also uses as the kind that text
// commands must skip.
struct Texts {
	Desk desk;
	Graphics::Item::Text *first = nullptr;
	Graphics::Item::Text *second = nullptr;

	Texts() {
		first = desk.canvas.add(MakeText("One"), QRectF(20., 180., 120., 40.));
		second = desk.canvas.add(MakeText("Two"), QRectF(200., 180., 120., 40.));
	}
	// Both texts and a plain element, which every command skips.
	[[nodiscard]] QList<QGraphicsItem*> items() const {
		// The plain element sits between the texts, so the second one is reached only if the
		// command carries on past an element it cannot change.
		return { first, desk.a, second };
	}
};

// One row of the table. The test runs setup, then make, then read, and make depends on that order
// because it records what the texts hold at that moment.
struct TextCase {
	const char *name = "";
	int id = 0;
	const char *text = "";
	// Gives the two texts their values before the edit.
	std::function<void(Graphics::Item::Text*, Graphics::Item::Text*)> setup;
	// The command over items() with the elements' current values as old.
	std::function<QUndoCommand*(Texts&)> make;
	// Gives the property as a string, so that sizes, flags and families can all go through the
	// same comparison.
	std::function<QString(const Graphics::Item::Text*)> read;
};

void PrintTo(const TextCase &value, std::ostream *os) {
	*os << value.name;
}

// State is built by braces as element, old value, new value. Value has to be named by the caller,
// since it is also what a plain element gets as its old value.
template <typename State, typename Value, typename Get>
QList<State> StatesOf(const QList<QGraphicsItem*> &items, Get get, Value value) {
	auto result = QList<State>();
	for (const auto item : items) {
		const auto text = dynamic_cast<Graphics::Item::Text*>(item);
		result.push_back({ item, text ? get(text) : Value(), value });
	}
	return result;
}

// Delays the reading of old values until the returned function is called. The table is built
// before any canvas exists, and setup has yet to give the texts their values.
template <typename Command, typename Value, typename Get>
std::function<QUndoCommand*(Texts&)> Make(Get get, Value value) {
	return [=](Texts &texts) -> QUndoCommand* {
		using State = typename Command::StateType;
		return new Command(
			StatesOf<State, Value>(texts.items(), get, value),
			texts.desk.scene(),
			texts.desk.recorder());
	};
}

QString Flag(bool value) {
	return value ? "on" : "off";
}

std::vector<TextCase> TextCases() {
	using namespace Command;
	using Element = Graphics::Item::Text;
	// In each row the texts start from different values, and at least one of them changes. Letter
	// spacing goes from "0 / 2" to "5 / 5"; bold goes from "on / off" to "off / off", where undo
	// must not switch the second text on. Restoring one shared old value would fail either row.
	return {
		{ "Family", Id::FontFamily, "Font family",
			[](Element *a, Element *b) { a->setFamily("DejaVu Sans", true); b->setFamily("DejaVu Serif", true); },
			Make<TextFontFamily, QString>([](Element *e) { return e->family(); }, QString("DejaVu Sans Mono")),
			[](const Element *e) { return e->family(); } },
		{ "Size", Id::FontSize, "Font size",
			[](Element *a, Element *b) { a->setPixelSize(20); b->setPixelSize(24); },
			[](Texts &texts) -> QUndoCommand* {
				// Builds FontSize::FontSizeState entries by hand: the texts record 20 and 24, the
				// plain element 0, and 30 is the new size throughout.
				auto states = QList<FontSize::FontSizeState>();
				for (const auto item : texts.items()) {
					const auto text = dynamic_cast<Element*>(item);
					states.push_back({ item, text ? text->pixelSize() : 0, 30 });
				}
				return new TextFontSize(states, texts.desk.scene(), texts.desk.recorder());
			},
			[](const Element *e) { return QString::number(e->pixelSize()); } },
		{ "Italic", Id::FontItalic, "Font italic",
			[](Element *a, Element *b) { a->setItalic(false); b->setItalic(true); },
			Make<TextFontItalic, bool>([](Element *e) { return e->italic(); }, true),
			[](const Element *e) { return Flag(e->italic()); } },
		{ "Bold", Id::FontBold, "Font bold",
			[](Element *a, Element *b) { a->setBold(true); b->setBold(false); },
			Make<TextFontBold, bool>([](Element *e) { return e->bold(); }, false),
			[](const Element *e) { return Flag(e->bold()); } },
		{ "Underline", Id::FontUnderline, "Font underline",
			[](Element *a, Element *b) { a->setUnderline(false); b->setUnderline(true); },
			Make<TextFontUnderline, bool>([](Element *e) { return e->underline(); }, true),
			[](const Element *e) { return Flag(e->underline()); } },
		{ "Align", Id::FontAlign, "Font align",
			[](Element *a, Element *b) { a->setAlignment(Qt::AlignLeft); b->setAlignment(Qt::AlignRight); },
			Make<TextFontAlign, Qt::Alignment>([](Element *e) { return e->alignment(); }, Qt::Alignment(Qt::AlignHCenter)),
			[](const Element *e) { return QString::number(int(e->alignment() & Qt::AlignHorizontal_Mask)); } },
		{ "Direction", Id::FontTextDirection, "Font text direction",
			[](Element *a, Element *b) { a->setDirection(HorizontalText); b->setDirection(VerticalText); },
			Make<FontTextDirection, TextDirection>([](Element *e) { return e->direction(); }, VerticalText),
			[](const Element *e) { return QString::number(int(e->direction())); } },
		{ "LetterSpacing", Id::LetterSpacing, "Letter spacing",
			[](Element *a, Element *b) { a->setLetterSpacing(0.); b->setLetterSpacing(2.); },
			Make<LetterSpacing, double>([](Element *e) { return e->letterSpacing(); }, 5.),
			[](const Element *e) { return QString::number(e->letterSpacing()); } },
		// Told apart from the letter spacing by its id alone.
		{ "RowSpacing", Id::RowSpacing, "Letter spacing",
			[](Element *a, Element *b) { a->setRowSpacing(1.); b->setRowSpacing(1.5); },
			Make<RowSpacing, double>([](Element *e) { return e->rowSpacing(); }, 2.),
			[](const Element *e) { return QString::number(e->rowSpacing()); } },
	};
}

class TextFontCommands : public ::testing::TestWithParam<TextCase> {
};

TEST_P(TextFontCommands, EachTextGetsItsOwnOldValueBackAndOthersAreSkipped) {
	const auto &c = GetParam();
	auto texts = Texts();
	c.setup(texts.first, texts.second);
	// Describe says nothing about selection, so this line can still match at the end although the
	// command selects the plain element on the way.
	const auto plain = Describe(texts.desk.a);
	const auto command = c.make(texts);
	EXPECT_EQ(command->id(), c.id);
	EXPECT_EQ(command->text(), c.text);
	const auto read = [&] {
		return (c.read(texts.first) + " / " + c.read(texts.second)).toStdString();
	};
	const auto before = read();
	const auto walk = WalkCommand(texts.desk, command, read);
	const auto after = walk.states[1];
	// The expected list below takes its second value from the walk, so this check is what rules
	// out a command without effect.
	EXPECT_NE(before, after);
	EXPECT_EQ(walk.states, (std::vector<std::string>{ before, after, before, after, before }));
	EXPECT_EQ(walk.calls, (Calls{ { c.id, Action::Redo }, { c.id, Action::Undo }, { c.id, Action::Redo }, { c.id, Action::Undo } }));
	EXPECT_TRUE(walk.selectionFollowed);
	// After the last undo the plain element is selected together with the text: being skipped by
	// the change does not take it out of the command's selection.
	EXPECT_TRUE(texts.first->isSelected());
	EXPECT_TRUE(texts.desk.a->isSelected());
	EXPECT_EQ(Describe(texts.desk.a), plain);
}

INSTANTIATE_TEST_SUITE_P(
	All,
	TextFontCommands,
	::testing::ValuesIn(TextCases()),
	[](const auto &info) { return std::string(info.param.name); });

TEST(FontCommands, AnEmptyListSelectsNothingAndStillReports) {
	auto texts = Texts();
	// Something has to be selected beforehand, or an empty selection at the end would prove
	// nothing.
	texts.first->setSelected(true);
	const auto command = new Command::TextFontBold({}, texts.desk.scene(), texts.desk.recorder());
	const auto walk = WalkCommand(texts.desk, command, [] { return std::string(); });
	// Push, undo, redo and undo each report once, even though there is no element to change.
	EXPECT_EQ(walk.calls.size(), 4u);
	EXPECT_TRUE(texts.desk.selected().isEmpty());
}

TEST(FontCommands, TwoSizeEditsAreTwoStepsAndADestroyedElementIsSkipped) {
	auto texts = Texts();
	texts.first->setPixelSize(20);
	const auto scene = texts.desk.scene();
	// The edits follow on from each other, 20 to 26 and then 26 to 32, and share an id. They must
	// still stay two steps, so that one undo gives 26 and not 20.
	texts.desk.push(new Command::TextFontSize({ { texts.first, 20, 26 } }, scene, nullptr));
	texts.desk.push(new Command::TextFontSize({ { texts.first, 26, 32 }, { texts.second, 20, 32 } }, scene, nullptr));
	EXPECT_EQ(texts.desk.stack()->count(), 2);
	EXPECT_EQ(texts.first->pixelSize(), 32);
	// Deleting a graphics item also takes it out of its scene, but the second command still has an
	// entry for it. Undo has to notice that the element is gone and go on with the first text. The
	// member is cleared so that nothing uses the old pointer.
	delete texts.second;
	texts.second = nullptr;
	texts.desk.stack()->undo();
	EXPECT_EQ(texts.first->pixelSize(), 26);
	texts.desk.stack()->undo();
	EXPECT_EQ(texts.first->pixelSize(), 20);
}

TEST(FontCommands, AHighlightPushChangesNothingThenUndoAndRedoApply) {
	auto texts = Texts();
	// The panel has switched the highlight on before it pushes.
	texts.first->setHighlightText(true);
	const auto read = [&] { return std::string(texts.first->isHighlightText() ? "on" : "off"); };
	// Records 0 as the old and 1 as the new value, matching a switch that has already been made on
	// the element itself.
	const auto command = new Command::TextHighlight(
		{ { texts.first, 0, 1 } },
		texts.desk.scene(),
		texts.desk.recorder());
	EXPECT_EQ(command->id(), 73);
	EXPECT_EQ(command->text(), "Text Highlight");
	const auto walk = WalkCommand(texts.desk, command, read);
	// The push leaves the "on" it found, so the first two states are equal; undo, redo and undo
	// then give "off", "on", "off".
	EXPECT_EQ(walk.states, (std::vector<std::string>{ "on", "on", "off", "on", "off" }));
	// Three calls and not four: the skipped push is silent, so the list starts with the undo. For
	// the same reason WalkCommand does not check the selection after the push.
	EXPECT_EQ(walk.calls, (Calls{ { 73, Action::Undo }, { 73, Action::Redo }, { 73, Action::Undo } }));
	EXPECT_TRUE(walk.selectionFollowed);
}

// The automatic sizing of a bound text is set again after the size only in
// a cable-label editor.
TEST(FontCommands, TextSizeSetsTheAutomaticSizingOnlyInACableEditor) {
	for (const auto cable : { true, false }) {
		SCOPED_TRACE(cable ? "cable" : "general");
		auto texts = Texts();
		// Set before the push, because the same command behaves differently on undo depending on
		// the editor kind of the view.
		texts.desk.canvas.view()->editorKind = int(cable
			? Graphics::View::EditorKind::Cable
			: Graphics::View::EditorKind::General);
		const auto text = texts.first;
		text->setBoundLayoutEnabled(true);
		text->setPixelSize(20);
		text->setAutoPixelSize(true);
		// Read after automatic sizing is switched on, as fitting may already have changed the 20
		// set above. The recorded old size has to be the one the text really has.
		const auto size = text->pixelSize();
		texts.desk.push(new Command::TextFontSize(
			{ { text, size, size + 10, true, true, false } },
			texts.desk.scene(),
			nullptr));
		EXPECT_EQ(text->pixelSize(), size + 10);
		EXPECT_FALSE(text->autoPixelSize());
		texts.desk.stack()->undo();
		// The push switched the sizing off in both runs. Undo switches it on again in the cable
		// run and leaves it off in the general one.
		EXPECT_EQ(text->autoPixelSize(), cable);
		// With automatic sizing on again the text may be fitted anew, so the exact size is
		// compared only in the general run.
		if (!cable) {
			EXPECT_EQ(text->pixelSize(), size);
		}
	}
}

TEST(FontCommands, AutoSizingSwitchedOffGivesTheRecordedSizeBack) {
	auto texts = Texts();
	const auto text = texts.first;
	text->setPixelSize(22);
	// On: the text is fitted to its rectangle (its size may change).
	const auto command = new Command::AutoPixelSize(
		{ { text, false, true, 22 }, { texts.desk.a, false, true, 22 } },
		texts.desk.scene(),
		texts.desk.recorder());
	texts.desk.push(command);
	EXPECT_TRUE(text->autoPixelSize());
	texts.desk.stack()->undo();
	EXPECT_FALSE(text->autoPixelSize());
	// Fitting may have moved the size away from 22, so switching the flag off is not enough; undo
	// also has to write the recorded size.
	EXPECT_EQ(text->pixelSize(), 22);
	EXPECT_EQ(texts.desk.calls, (Calls{ { 76, Action::Redo }, { 76, Action::Undo } }));
}

// After the copies were rebuilt, an older command reaches the new copy.
TEST(FontCommands, ARemappedCommandChangesTheNewElement) {
	auto texts = Texts();
	texts.first->setBold(false);
	texts.second->setBold(false);
	// Names the first text alone, so any later change to the second one can only come from the
	// remapping.
	texts.desk.push(new Command::TextFontBold(
		{ { texts.first, false, true } },
		texts.desk.scene(),
		nullptr));
	EXPECT_TRUE(texts.first->isSelected());
	// Replaces the first text by the second in the commands on the stack, looked up by key. The
	// elements themselves are not changed by this step.
	Command::UpdateMirrorItems(
		texts.desk.stack(),
		{ { Command::KeyOf(texts.first), texts.second } });
	texts.desk.stack()->undo();
	texts.desk.stack()->redo();
	// The first text is still bold from the push: undo already went to the second one, which was
	// not bold anyway, and redo then made that bold. Had undo reached the first text, it would be
	// plain here.
	EXPECT_TRUE(texts.first->bold());
	EXPECT_TRUE(texts.second->bold());
	EXPECT_TRUE(texts.second->isSelected());
	EXPECT_FALSE(texts.first->isSelected());
}

} // namespace
