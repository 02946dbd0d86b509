#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"
#include "panel_fixture.h"
#include "panels/address_page.h"
#include "panels/custom_list_view.h"
#include "panels/font_property.h"
#include "panels/text_page.h"
#include "panels/text_property.h"
#include "panels/text_style_editor.h"
#include "panels/time_page.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/switch_button.h"
#include "ui/widgets/text_edit.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace Graphics::Item;
using RightBar::TextProperty;

[[nodiscard]] Text *MakeText(test::PanelFixture &f, QPointF at = {}) {
	return f.add(new Text(QPointF(), "abc", false, false, false, false, false), at);
}

// One user action on the text block and what it must lead to.
struct ControlCase {
	const char *name = nullptr;
	std::function<void(TextProperty*)> act;
	QString operation;
	QVariantList olds;
	QVariant value;
	test::UsageEvent event;
};

[[nodiscard]] std::vector<ControlCase> BlockCases(const QString &element) {
	const auto click = [](auto getter) {
		return [=](TextProperty *block) {
			QTest::mouseClick((block->*getter)(), Qt::LeftButton);
		};
	};
	return {
		{ "bold", click(&TextProperty::boldBtn),
			"onFontBoldChanged", { false }, true,
			{ "text_set_fontstyle", "加粗", element, "" } },
		{ "italic", click(&TextProperty::slantBtn),
			"onFontItalicChanged", { false }, true,
			{ "text_set_fontstyle", "斜体", element, "" } },
		{ "underline", click(&TextProperty::underLineBtn),
			"onFontUnderlineChanged", { false }, true,
			{ "text_set_fontstyle", "下划线", element, "" } },
		{ "size", [](TextProperty *block) {
			block->fontSizeBox()->setCurrentText("20");
		}, "onFontSizeChanged", { 12 }, 20,
			{ "text_set_fontSize", "20", element, "" } },
		{ "letter spacing", [](TextProperty *block) {
			block->fontSpaceBox()->setValue(3);
		}, "onLetterSpacingChanged", { 0. }, 3.,
			{ "text_set_spacing", "3", element, "字间距" } },
		{ "line spacing", [](TextProperty *block) {
			block->rowSpaceBox()->setValue(1.5);
		}, "onRowSpacingChanged", { 1. }, 1.5,
			{ "text_set_spacing", "1.5", element, "行间距" } },
		{ "alignment", click(&TextProperty::fontAlignRightBtn),
			"onFontAlignChanged", { int(Qt::AlignLeft) }, int(Qt::AlignRight),
			{ "text_set_fontAlign", "右对齐", element, "" } },
	};
}

void PrepareText(Text *text) {
	text->setPixelSize(12);
	text->setAlignment(Qt::AlignLeft);
	text->setLetterSpacing(0.);
	text->setRowSpacing(1.);
}

void CheckControls(
		test::PanelFixture &f,
		TextProperty *block,
		QGraphicsItem *element,
		const std::vector<ControlCase> &cases) {
	for (const auto &[name, act, operation, olds, value, event] : cases) {
		SCOPED_TRACE(name);
		const auto pushed = f.undoCount();
		act(block);
		EXPECT_EQ(f.undoCount(), pushed + 1);
		const auto calls = f.takeCalls();
		ASSERT_EQ(calls.size(), 1u);
		EXPECT_EQ(calls[0].operation, operation);
		EXPECT_EQ(calls[0].items, QList<QGraphicsItem*>{ element });
		EXPECT_EQ(calls[0].oldValues, olds);
		EXPECT_EQ(calls[0].newValue, value);
		EXPECT_EQ(f.takeEvents(), std::vector<test::UsageEvent>{ event });
	}
}

TEST(TextPageTest, BindRefreshAndEveryControl) {
	auto f = test::PanelFixture();
	const auto text = MakeText(f);
	PrepareText(text);
	f.select({ text });
	const auto page = f.page<RightBar::Text>();
	ASSERT_NE(page, nullptr);
	const auto block = page->inner()->property();
	EXPECT_EQ(page->inner()->contentBox()->toPlainText(), "abc");
	EXPECT_EQ(block->fontSizeBox()->currentText(), "12");
	for (auto id = 28; id != 77; ++id) {
		page->onUndoCommand(id, Command::Action::Undo);
	}
	EXPECT_TRUE(f.quiet());

	auto cases = BlockCases("文本");
	cases.push_back({ "vertical", [](TextProperty *block) {
		QTest::mouseClick(block->directionVBtn(), Qt::LeftButton);
	}, "onTextDirectionChanged", { 0 }, 1,
		{ "text_set_direction", "纵向", "文本", "" } });
	cases.push_back({ "highlight", [](TextProperty *block) {
		QTest::mouseClick(block->textHighlightBtn(), Qt::LeftButton);
	}, "onTextHighlightChanged", { false }, true,
		{ "text_set_reverse", "打开", "文本", "" } });
	CheckControls(f, block, text, cases);

	// The checked direction pushes and records nothing.
	EXPECT_EQ(text->direction(), Graphics::Item::VerticalText);
	QTest::mouseClick(block->directionVBtn(), Qt::LeftButton);
	EXPECT_TRUE(f.quiet());

	// A local family chosen in the font list.
	const auto field = block->fontTypeBox();
	const auto chooser = page->inner()->editor()->fontProperty();
	ASSERT_NE(chooser, nullptr);
	const auto row = chooser->localList()->model()->index(1, 0);
	const auto family = row.data().toString();
	const auto oldFamily = text->family();
	field->setCurrentIndex(row);
	const auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onFontFamilyChanged");
	EXPECT_EQ(calls[0].newValue, family);
	EXPECT_EQ(calls[0].oldValues, QVariantList{ oldFamily });
	EXPECT_EQ(text->family(), family);
	EXPECT_EQ(
		f.takeEvents(),
		(std::vector<test::UsageEvent>{
			{ "text_set_font", family, "文本", "本地" } }));
	EXPECT_EQ(text->fontId(), 0);
	EXPECT_TRUE(text->fontUrl().isEmpty());
}

TEST(TextPageTest, BadNumbersPushNothing) {
	auto f = test::PanelFixture();
	const auto text = MakeText(f);
	f.select({ text });
	const auto block = f.page<RightBar::Text>()->inner()->property();
	for (const auto size : { "abc", "0", "-3" }) {
		block->fontSizeBox()->setCurrentText(size);
	}
	for (const auto spacing : { "", "-" }) {
		Q_EMIT block->fontSpaceBox()->textChanged(spacing);
		Q_EMIT block->rowSpaceBox()->textChanged(spacing);
	}
	EXPECT_TRUE(f.quiet());
	// Zero and negative letter spacing are values.
	Q_EMIT block->fontSpaceBox()->textChanged("-2");
	Q_EMIT block->fontSpaceBox()->textChanged("0");
	EXPECT_EQ(f.takeCalls().size(), 2u);
}

TEST(TextPageTest, AnEarlierBindNoLongerDrivesThePage) {
	auto f = test::PanelFixture();
	const auto a = MakeText(f);
	const auto b = MakeText(f);
	b->setAlignment(Qt::AlignLeft);
	f.select({ a });
	f.select({ b });
	const auto page = f.page<RightBar::Text>();
	const auto block = page->inner()->property();
	a->setLocked(true);
	EXPECT_TRUE(block->isEnabled());
	b->setLocked(true);
	EXPECT_FALSE(block->isEnabled());
	b->setLocked(false);

	// A refresh after an undo on A shows B.
	a->setBold(true);
	page->onUndoCommand(Command::Id::FontBold, Command::Action::Undo);
	EXPECT_FALSE(block->boldBtn()->isChecked());
	a->setAlignment(Qt::AlignRight);
	EXPECT_TRUE(block->fontAlignLeftBtn()->isChecked());
	EXPECT_FALSE(block->fontAlignRightBtn()->isChecked());
}

TEST(TextPageTest, LockedElementsAndMixedHighlight) {
	auto f = test::PanelFixture();
	const auto first = MakeText(f);
	const auto locked = MakeText(f);
	first->setHighlightText(true);
	locked->setLocked(true);
	f.select({ first, locked });
	const auto block = f.page<RightBar::Text>()->inner()->property();
	EXPECT_TRUE(block->isEnabled());
	EXPECT_FALSE(block->textHighlightBtn()->checked()); // Mixed.
	f.takeCalls();

	QTest::mouseClick(block->boldBtn(), Qt::LeftButton);
	auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].items, QList<QGraphicsItem*>{ first });

	// Each element's own old state; the locked one is left alone.
	locked->setLocked(false);
	QTest::mouseClick(block->textHighlightBtn(), Qt::LeftButton);
	calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].oldValues, (QVariantList{ true, false }));
	EXPECT_EQ(calls[0].newValue, true);
	EXPECT_TRUE(first->isHighlightText());
	EXPECT_TRUE(locked->isHighlightText());
}

// The highlight switched on for a placeholder marks it as edited; undo
// gave the highlight back and left the placeholder marked, to be saved
// and printed as the text's own.
TEST(TextPageTest, AnUndoneHighlightGivesAPlaceholderItsFlagBack) {
	auto f = test::PanelFixture();
	const auto placeholder = MakeText(f);
	const auto typed = MakeText(f);
	placeholder->setIsEdited(false);
	typed->setIsEdited(true);
	f.select({ placeholder, typed });
	const auto block = f.page<RightBar::Text>()->inner()->property();
	QTest::mouseClick(block->textHighlightBtn(), Qt::LeftButton);
	ASSERT_EQ(f.undoCount(), 1);
	EXPECT_TRUE(placeholder->isHighlightText());
	EXPECT_TRUE(placeholder->isEdited());
	const auto stack = f.view()->undoStack();
	stack->undo();
	EXPECT_FALSE(placeholder->isHighlightText());
	EXPECT_FALSE(placeholder->isEdited());
	EXPECT_TRUE(typed->isEdited());
	stack->redo();
	EXPECT_TRUE(placeholder->isHighlightText());
	EXPECT_TRUE(placeholder->isEdited());
}

// A mirror copy bound alone: a style set on the panel gave the copy alone
// the style, which its source did not have; undo and redo then left the
// copy following its source, without it.
TEST(TextPageTest, AStyleSetOnACopyAloneChangesItsSourceInOneStep) {
	struct Case {
		const char *name = nullptr;
		std::function<void(TextProperty*)> act;
		std::function<bool(Text*)> changed;
	};
	const auto click = [](auto getter) {
		return [=](TextProperty *block) {
			QTest::mouseClick((block->*getter)(), Qt::LeftButton);
		};
	};
	const Case cases[] = {
		{ "highlight", click(&TextProperty::textHighlightBtn),
			[](Text *t) { return t->isHighlightText(); } },
		{ "bold", click(&TextProperty::boldBtn),
			[](Text *t) { return t->bold(); } },
		{ "size", [](TextProperty *block) {
			block->fontSizeBox()->setCurrentText("20");
		}, [](Text *t) { return t->pixelSize() == 20; } },
		{ "alignment", click(&TextProperty::fontAlignRightBtn),
			[](Text *t) { return t->alignment() == Qt::AlignRight; } },
	};
	for (const auto &[name, act, changed] : cases) {
		SCOPED_TRACE(name);
		auto f = test::PanelFixture();
		const auto source = MakeText(f);
		PrepareText(source);
		f.scene()->addMirrorItem(source);
		const auto copy = dynamic_cast<Text*>(source->mirrorItem());
		ASSERT_NE(copy, nullptr);
		ASSERT_TRUE(copy->getIsMirrorSelected());
		ASSERT_FALSE(changed(copy));
		f.select({ copy });
		const auto block = f.page<RightBar::Text>()->inner()->property();
		const auto pushed = f.undoCount();
		act(block);
		ASSERT_EQ(f.undoCount(), pushed + 1);
		EXPECT_TRUE(changed(source));
		EXPECT_TRUE(changed(copy));
		const auto stack = f.view()->undoStack();
		stack->undo();
		EXPECT_FALSE(changed(source));
		EXPECT_FALSE(changed(copy));
		stack->redo();
		EXPECT_TRUE(changed(source));
		EXPECT_TRUE(changed(copy));
	}
}

TEST(TextPageTest, FontPreviewSkipsLockedAndEndsWhenTheListHides) {
	auto f = test::PanelFixture();
	const auto a = MakeText(f);
	const auto locked = MakeText(f);
	const auto familyA = a->family();
	const auto familyLocked = locked->family();
	locked->setLocked(true);
	f.select({ a, locked });
	const auto inner = f.page<RightBar::Text>()->inner();
	const auto chooser = inner->editor()->fontProperty();
	ASSERT_NE(chooser, nullptr);
	const auto preview = chooser->localList()->model()->index(2, 0).data()
		.toString();
	Q_EMIT chooser->textHighlighted(preview);
	EXPECT_EQ(a->family(), preview);
	EXPECT_EQ(locked->family(), familyLocked);

	chooser->show();
	chooser->hide(); // Closed without a leave event.
	EXPECT_EQ(a->family(), familyA);
	EXPECT_TRUE(f.quiet());
}

TEST(TextPageTest, ContentEditsAndThePlaceholder) {
	auto f = test::PanelFixture();
	const auto a = MakeText(f);
	const auto b = MakeText(f);
	f.select({ a, b });
	const auto box = f.page<RightBar::Text>()->inner()->contentBox();
	f.bar()->window()->activateWindow();
	box->setFocus();
	QApplication::processEvents();
	box->clearFocus();
	QApplication::processEvents();
	EXPECT_TRUE(f.quiet()); // In and out unchanged: nothing.

	box->setFocus();
	QApplication::processEvents();
	box->setPlainText("both");
	EXPECT_EQ(a->text(), "both");
	EXPECT_EQ(b->text(), "both");
	box->setPlainText(QString());
	box->clearFocus();
	QApplication::processEvents();
	EXPECT_EQ(a->text(), "Double click to Edit");
	EXPECT_FALSE(a->isEdited());
	EXPECT_TRUE(f.takeCalls().empty());
}

TEST(AddressPageTest, BindRefreshAndControls) {
	auto f = test::PanelFixture();
	const auto address = f.add(new Address(QPointF(), "Street"));
	PrepareText(address);
	f.select({ address });
	const auto page = f.page<RightBar::Address>();
	ASSERT_NE(page, nullptr);
	const auto block = page->inner()->property();
	EXPECT_FALSE(block->directionHBtn()->isVisible());
	EXPECT_FALSE(block->textHighlightBtn()->isVisible());
	for (auto id = 28; id != 77; ++id) {
		page->onUndoCommand(id, Command::Action::Redo);
	}
	EXPECT_TRUE(f.quiet());
	CheckControls(f, block, address, BlockCases("地址"));

	// The family comes from the field's text.
	block->fontTypeBox()->setCurrentText("Noto Sans");
	const auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onFontFamilyChanged");
	EXPECT_EQ(calls[0].newValue, "Noto Sans");
}

TEST(TimePageTest, ReferenceElementAndTheBlock) {
	auto f = test::PanelFixture();
	const auto right = f.add(new Time(QPointF()), QPointF(200, 10));
	const auto left = f.add(new Time(QPointF()), QPointF(20, 50));
	PrepareText(right);
	PrepareText(left);
	left->setPixelSize(30);
	f.select({ right, left });
	const auto page = f.page<RightBar::Time>();
	ASSERT_NE(page, nullptr);
	EXPECT_EQ(RightBar::ReferenceElement({ right, left }), left);
	const auto block = page->inner()->property();
	EXPECT_EQ(block->fontSizeBox()->currentText(), "30");
	for (auto id = 28; id != 77; ++id) {
		page->onUndoCommand(id, Command::Action::Undo);
	}
	EXPECT_TRUE(f.quiet());

	QTest::mouseClick(block->boldBtn(), Qt::LeftButton);
	const auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].items, (QList<QGraphicsItem*>{ right, left }));
	EXPECT_EQ(
		f.takeEvents(),
		(std::vector<test::UsageEvent>{
			{ "text_set_fontstyle", "加粗", "时间", "" } }));
}

TEST(TimePageTest, DateAndTimeSwitches) {
	auto f = test::PanelFixture();
	const auto time = f.add(new Time(QPointF()));
	f.select({ time });
	const auto inner = f.page<RightBar::Time>()->inner();
	ASSERT_FALSE(time->isRealTime());

	// Real time on: the value 0 ms since the epoch.
	QTest::mouseClick(inner->realTimeSwitch(), Qt::LeftButton);
	auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onDateTimeChanged");
	EXPECT_EQ(calls[0].newValue.toDateTime().toMSecsSinceEpoch(), 0);
	EXPECT_TRUE(f.takeEvents().empty());

	// Unchecking the date while real time is on is refused.
	inner->dateField()->setChecked(false);
	EXPECT_TRUE(inner->dateField()->isChecked());
	EXPECT_TRUE(f.takeCalls().empty());

	// Hiding the time gives its "no time" code.
	inner->realTimeSwitch()->setChecked(false);
	f.takeCalls();
	inner->timeField()->setChecked(false);
	calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onTimeFormatChanged");
	EXPECT_EQ(calls[0].newValue, 3);
}

TEST(TimePageTest, DateCodes) {
	struct Case {
		int code = 0;
		bool chinese = false;
		int row = 0;
	};
	for (const auto &[code, chinese, row] : {
			Case{ 4, false, 4 },
			Case{ 10003, true, 3 },
			Case{ 10002, false, 0 },
			Case{ 7, true, 0 },
			Case{ 10005, true, -1 },
		}) {
		EXPECT_EQ(RightBar::DateRowOfCode(code, chinese), row) << code;
	}
	EXPECT_EQ(RightBar::DateCodeOfRow(2, true), 10002);
	EXPECT_EQ(RightBar::DateCodeOfRow(2, false), 2);
}

} // namespace

namespace {

TEST(TextPageTest, AHeldSizeButtonIsOneChange) {
	auto f = test::PanelFixture();
	const auto a = MakeText(f);
	const auto b = MakeText(f);
	a->setPixelSize(20);
	b->setPixelSize(20);
	f.select({ a, b });
	const auto block = f.page<RightBar::Text>()->inner()->property();
	block->fontSizeBox()->setCurrentText("20");
	f.takeCalls();
	f.takeEvents();

	// Five repeat steps, then the release.
	for (auto i = 0; i != 5; ++i) {
		block->beginFontSizeRepeat();
		block->changeFontSizeBy(1);
	}
	EXPECT_EQ(a->pixelSize(), 25); // Previewed live.
	EXPECT_TRUE(f.takeCalls().empty());
	block->finishFontSizeRepeat();
	auto calls = f.takeCalls();
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0].operation, "onFontSizeChanged");
	EXPECT_EQ(calls[0].oldValues, (QVariantList{ 20, 20 }));
	EXPECT_EQ(calls[0].newValue, 25);
	EXPECT_FALSE(f.change()->isFontSizeRepeat());

	// A hold at the end of the list changes nothing and pushes nothing.
	block->fontSizeBox()->setCurrentText("1000");
	f.takeCalls();
	block->beginFontSizeRepeat();
	block->changeFontSizeBy(1);
	block->finishFontSizeRepeat();
	EXPECT_TRUE(f.takeCalls().empty());
}

} // namespace
