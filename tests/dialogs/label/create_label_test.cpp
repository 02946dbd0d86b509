/*
 * Drives the custom-label dialog, the popup of industry sizes and the combo box with a clear
 * button as live widgets. The dialog tests open the box through Dialog::ShowCreateLabel, type into
 * its fields and read the result from label() or from the createLabelChanged stream, which the
 * fixture collects. The popup tests get their rows from an injected industrySizes service.
 * Opening, closing and picks take effect later, so Flush() stands between an action and its check.
 * Unit, services and language outlive a single test, so the fixtures reset them in TearDown.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "Graphics/widgets/graphics_view.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/label/create_label.h"
#include "dialogs/label/industry_template_size.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/label_services.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "rpl/lifetime.h"
#include "styles/style_widgets.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/labels_simple.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/text_fit.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>

#include <gtest/gtest.h>

namespace {

using Dialog::CreateLabel;
using test::label::Flush;
using test::label::TopBody;
using Unit = Core::Settings::UnitOfLength;

// The 50 x 20 mm size is the base of the expected numbers below: 50 / 25.4 shows as 1.97in and 20
// / 25.4 as 0.79in.
[[nodiscard]] Core::Label FreshCustom() {
	auto result = Core::Label();
	result.isCustom = true;
	result.labelName = "Custom Label";
	result.width = 50.f;
	result.height = 20.f;
	result.labelType = 2;
	return result;
}

class CreateLabelTest : public ::testing::Test {
protected:
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		Dialog::InstallLabelDialogs();
		// Read before open() overwrites the setting, so that TearDown can put it back.
		unit = Core::App().settings().unitOfLength();
		Global::createLabelChanged(
		) | rpl::start_with_next([this](const Core::Label &label) {
			created.push_back(label);
		}, lifetime);
	}
	void TearDown() override {
		// The subscription captures this and fills created, so it ends before the main fixture is
		// torn down and nothing announced on the way reaches the test.
		lifetime.destroy();
		Core::App().settings().setUnitOfLength(unit);
		Main::LocalTemplateSaver::SetSaveDialog(nullptr);
		fixture = nullptr;
		Flush();
	}
	// The unit is set before the dialog is built, because the dialog takes its bounds and field
	// values in that unit. The result is null when another body, or none, is on top, so callers
	// assert it first.
	CreateLabel *open(Core::Label label, Unit in, bool closeOnCancel = true) {
		Core::App().settings().setUnitOfLength(in);
		Dialog::ShowCreateLabel(label, closeOnCancel);
		Flush();
		return TopBody<CreateLabel>();
	}

	std::unique_ptr<test::main::Fixture> fixture;
	Unit unit = Unit::ByLanguage;
	// Confirmed labels in the order they were announced; an empty vector proves that a refused
	// confirm sent nothing.
	std::vector<Core::Label> created;
	rpl::lifetime lifetime;
};

TEST(CreateLabelScaleTest, DrawnSizeKeepsTheProportionsInTheBox) {
	struct Case {
		int w, h;
		QSize box;
		QSize drawn;
	};
	// The longer side fills the box and the other is cut to whole pixels: 50 x 20 in 144 gives 144
	// * 20 / 50 = 57.6, drawn as 57. A zero side has no proportions and gives an empty size.
	for (const auto &[w, h, box, drawn] : {
			Case{ 50, 50, { 250, 250 }, { 250, 250 } },
			Case{ 100, 50, { 250, 250 }, { 250, 125 } },
			Case{ 50, 100, { 250, 250 }, { 125, 250 } },
			Case{ 50, 20, { 144, 144 }, { 144, 57 } },
			Case{ 50, 20, { 240, 240 }, { 240, 96 } },
			Case{ 0, 20, { 250, 250 }, { 0, 0 } },
			Case{ 30, 0, { 250, 250 }, { 0, 0 } },
	}) {
		SCOPED_TRACE(testing::Message() << w << "x" << h);
		EXPECT_EQ(CreateLabel::Scaled(w, h, box), drawn);
	}
}

TEST_F(CreateLabelTest, LengthsAreClampedAndStoredInMillimetres) {
	const auto box = open(FreshCustom(), Unit::Millimetre);
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->widthText(), "50.00mm");
	struct Case {
		double typed;
		double shown;
		float stored;
	};
	// The order counts: the last case leaves a width of 64, which the size text after the loop
	// expects.
	for (const auto &[typed, shown, stored] : {
			Case{ 0., 10., 10.f },
			Case{ 5000., 1000., 1000.f },
			Case{ 64., 64., 64.f },
	}) {
		SCOPED_TRACE(typed);
		box->widthBox()->setValue(typed);
		// setValue() alone only fills the field; this call, with 1 for the width and 2 for the
		// height, clamps the field and stores it in the label. A typed 0 becomes 10 and 5000
		// becomes 1000.
		box->set_spinbox(1);
		EXPECT_DOUBLE_EQ(box->widthBox()->value(), shown);
		EXPECT_FLOAT_EQ(box->label().width, stored);
	}
	// The size text reads height first.
	EXPECT_EQ(box->label().labelSize, "20mm*64mm");

	// A square label fills the box; 10.9 x 10.2 counts as 10 x 10.
	box->set_spinbox(1, 10.9);
	box->set_spinbox(2, 10.2);
	// With the decimals kept, 10.2 / 10.9 is about 0.94 and the drawn height would fall short of
	// the width.
	EXPECT_EQ(box->drawnSize().width(), box->drawnSize().height());
}

TEST_F(CreateLabelTest, InchesConvertBothWays) {
	const auto box = open(FreshCustom(), Unit::Inch);
	ASSERT_NE(box, nullptr);
	// The bounds are the 10 and 1000 mm limits divided by 25.4.
	EXPECT_NEAR(box->minLength(), 0.3937, 1e-4);
	EXPECT_NEAR(box->maxLength(), 39.3700, 1e-4);
	EXPECT_NEAR(box->widthBox()->value(), 1.97, 1e-9);
	EXPECT_NEAR(box->heightBox()->value(), 0.79, 1e-9);
	EXPECT_EQ(box->widthText(), "1.97in");
	// The plain conversion keeps tenths of a millimetre: 1.5 * 25.4 = 38.1. Rounding to whole
	// millimetres shows only in the stored label.
	EXPECT_DOUBLE_EQ(box->convertLenToMm(1.5), 38.1);
	EXPECT_DOUBLE_EQ(box->convertLenToMm(2.0), 50.8);

	// Bounds in inches give whole millimetres.
	box->set_spinbox(1, 0.1);
	EXPECT_NEAR(box->label().width, 10.f, 1e-4);
	box->set_spinbox(1, 100.);
	EXPECT_NEAR(box->label().width, 1000.f, 1e-3);
	box->set_spinbox(1, 1.97);
	// 1.97 in is 50.038 mm, yet exactly 50 is stored, so a label whose width was rounded for
	// display does not drift when the shown value is entered again.
	EXPECT_FLOAT_EQ(box->label().width, 50.f);
}

TEST_F(CreateLabelTest, ContinuousPaperOpensFortyWideOnItsDirection) {
	auto label = FreshCustom();
	label.labelType = 1;
	label.width = 72.f;
	label.direction = 2;
	const auto box = open(label, Unit::Millimetre);
	ASSERT_NE(box, nullptr);
	// The width of 72 is given up for 40 as soon as the dialog opens, without any field being
	// touched.
	EXPECT_FLOAT_EQ(box->label().width, 40.f);
	const auto list = box->directionList();
	// The direction is the item's data and not its position: selecting index 2 below yields
	// direction 1. Code that mixes up the two would pass for some items only.
	EXPECT_EQ(list->itemData(list->currentIndex()).toInt(), 2);
	EXPECT_EQ(box->label().direction, 2);
	list->setCurrentIndex(2);
	EXPECT_EQ(box->label().direction, 1);
}

TEST_F(CreateLabelTest, ConfirmStoresTheLabelAndAnEmptyNameIsRefused) {
	const auto box = open(FreshCustom(), Unit::Millimetre);
	ASSERT_NE(box, nullptr);
	// The field opens filled, so it has to be cleared to reach the refusal.
	EXPECT_FALSE(box->nameField()->text().isEmpty());
	box->nameField()->clear();
	box->okButton()->click();
	Flush();
	EXPECT_TRUE(created.empty());
	// The tip goes over the dialog, which keeps its values.
	const auto stack = Dialog::WindowLayers::Instance().stack();
	ASSERT_NE(stack, nullptr);
	EXPECT_NE(dynamic_cast<Dialog::TipBox*>(stack->currentLayer()), nullptr);
	stack->currentLayer()->closeLayer();
	Flush();
	// Comparing pointers shows that the same dialog is back on top, not a new one with fresh
	// values.
	ASSERT_EQ(TopBody<CreateLabel>(), box);

	box->nameField()->setText("Spice jar");
	// Width and height differ, so that a swapped order would show in the size texts: labelSize
	// puts the height first, savedLabelSize the width.
	box->set_spinbox(1, 60.);
	box->set_spinbox(2, 40.);
	box->okButton()->click();
	Flush();
	ASSERT_EQ(created.size(), 1u);
	const auto &label = created.front();
	EXPECT_TRUE(label.isCustom);
	// The label was opened without an id; confirming gives it "0", the key under which it is
	// looked up below.
	EXPECT_EQ(label.labelId, "0");
	EXPECT_EQ(label.labelName, "Spice jar");
	EXPECT_EQ(label.templateName, "Spice jar");
	EXPECT_EQ(label.labelSize, "40mm*60mm");
	EXPECT_EQ(label.savedLabelSize, "60mm*40mm");
	EXPECT_EQ(TopBody<CreateLabel>(), nullptr);
	const auto stored = Global::findLabelById("0");
	ASSERT_TRUE(stored.has_value());
	EXPECT_EQ(stored->labelName, "Spice jar");
	// The main window opened a document on it.
	ASSERT_GE(fixture->count(), 1);
	EXPECT_FLOAT_EQ(fixture->view(fixture->count() - 1)->Template()->label().width, 60.f);
}

TEST_F(CreateLabelTest, BlocksTheLabelCheckWhileOpen) {
	// Checked before opening as well, so that a block left by an earlier test is not taken for
	// this dialog's.
	EXPECT_FALSE(Global::checkBlackCheckLabel());
	const auto box = open(FreshCustom(), Unit::Millimetre);
	ASSERT_NE(box, nullptr);
	EXPECT_TRUE(Global::checkBlackCheckLabel());
	box->cancelButton()->click();
	Flush();
	EXPECT_EQ(TopBody<CreateLabel>(), nullptr);
	EXPECT_FALSE(Global::checkBlackCheckLabel());
}

class SizePopupTest : public ::testing::Test {
protected:
	void TearDown() override {
		Dialog::SetLabelDialogServices({});
	}
	// Offers count records of growing width: 3 gives 40*30, 41*30 and 42*30. The service runs
	// after this method has returned, so the lambda holds count by value.
	void sizes(int count) {
		Dialog::SetLabelDialogServices({
			.industrySizes = [=] {
				auto result = std::vector<Dialog::IndustrySize>();
				for (auto i = 0; i != count; ++i) {
					result.push_back({
						QString::number(40 + i),
						QString::number(30),
						QString("%1*30").arg(40 + i),
					});
				}
				return result;
			},
		});
	}
};

TEST_F(SizePopupTest, HeightFollowsTheNumberOfRows) {
	struct Case {
		int records;
		int content;
		int scroll;
		int popup;
		bool bar;
	};
	// The content takes 34 for each row plus 1, and the "all sizes" row comes on top of the
	// records: 4 records make 5 * 34 + 1 = 171. The scroll area stops at 190, which turns the bar
	// on for 5 records, and the popup adds 34 to the scroll height.
	for (const auto &[records, content, scroll, popup, bar] : {
			Case{ 0, 35, 35, 69, false },
			Case{ 4, 171, 171, 205, false },
			Case{ 5, 205, 190, 224, true },
	}) {
		SCOPED_TRACE(records);
		sizes(records);
		auto widget = CustomIndustryTemplateSize(nullptr, nullptr);
		widget.initData();
		EXPECT_EQ(int(widget.entries().size()), records + 1);
		EXPECT_EQ(widget.content()->height(), content);
		EXPECT_EQ(widget.scroll()->height(), scroll);
		EXPECT_EQ(widget.height(), popup);
		EXPECT_EQ(
			widget.scroll()->verticalScrollBarPolicy(),
			bar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
		ASSERT_FALSE(widget.rows().empty());
		EXPECT_TRUE(widget.rows().front()->selected());
	}
}

TEST_F(SizePopupTest, ToggledUnderAPushButtonAnchor) {
	sizes(3);
	auto window = QWidget();
	window.resize(600, 400);
	const auto button = new QPushButton("All Sizes", &window);
	button->setCheckable(true);
	button->setGeometry(40, 30, 120, 28);
	const auto elsewhere = new QWidget(&window);
	elsewhere->setGeometry(400, 300, 100, 50);
	window.show();

	auto chosen = std::vector<QString>();
	const auto toggle = [&] {
		ToggleIndustrySizePopup(button, [&](QString w, QString h, QString text) {
			chosen.push_back(w + '|' + h + '|' + text);
		});
	};
	// The popup is a child of the window, not of the button, and stays there while hidden.
	// Collecting them all lets the test see that a second toggle reuses the popup instead of
	// adding one.
	const auto popups = [&] {
		auto result = std::vector<CustomIndustryTemplateSize*>();
		for (const auto child : window.children()) {
			if (const auto popup = dynamic_cast<CustomIndustryTemplateSize*>(child)) {
				result.push_back(popup);
			}
		}
		return result;
	};
	const auto popup = [&] {
		const auto all = popups();
		return all.empty() ? nullptr : all.front();
	};
	toggle();
	ASSERT_NE(popup(), nullptr);
	EXPECT_TRUE(popup()->isVisible());
	EXPECT_TRUE(button->isChecked());
	// Left edges line up, and the popup starts 4 below the button's lower edge: 30 + 28 + 4 = 62.
	EXPECT_EQ(popup()->pos(), QPoint(40, 30 + 28 + 4));
	EXPECT_EQ(popup()->rows().size(), 4u);

	// A press on the anchor is the button's own; a choice closes.
	test::label::Mouse(button, QEvent::MouseButtonPress, QPoint(5, 5));
	EXPECT_TRUE(popup()->isVisible());
	// The pick runs after the press.
	test::label::Mouse(popup()->rows()[2], QEvent::MouseButtonPress, QPoint(5, 5));
	EXPECT_TRUE(chosen.empty());
	test::label::Flush();
	// Row 0 stands for all sizes, so row 2 is the second record, 41 x 30.
	EXPECT_EQ(chosen, std::vector<QString>{ "41|30|41*30" });
	EXPECT_FALSE(popup()->isVisible());
	EXPECT_FALSE(button->isChecked());

	// Shown again, the same popup keeps the choice; toggled, it hides.
	toggle();
	EXPECT_EQ(popups().size(), 1u);
	EXPECT_TRUE(popup()->rows()[2]->selected());
	toggle();
	EXPECT_FALSE(popup()->isVisible());
	EXPECT_FALSE(button->isChecked());

	// A press outside closes it and unchecks the button.
	toggle();
	test::label::Mouse(elsewhere, QEvent::MouseButtonPress, QPoint(5, 5));
	EXPECT_FALSE(popup()->isVisible());
	EXPECT_FALSE(button->isChecked());

	// The catalogue's reset goes back to all sizes without a choice.
	Global::setGeneralNotificationEvents(5, -1, 0, QString());
	test::label::Flush();
	EXPECT_TRUE(popup()->rows()[0]->selected());
	// The single entry is the earlier pick, so the reset did not run the callback.
	EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SizePopupTest, PressesFireOnlyForANewChoice) {
	sizes(3);
	auto widget = CustomIndustryTemplateSize(nullptr, nullptr);
	widget.initData();
	// The unit setting is not fixed by this fixture, so either unit is accepted.
	EXPECT_TRUE(widget.headerText().contains("(mm)")
		|| widget.headerText().contains("(in)"));
	auto fired = std::vector<CustomIndustryTemplateSize::Entry>();
	// Declared after fired and so destroyed before it: the subscription never writes into a vector
	// that is gone.
	auto lifetime = rpl::lifetime();
	widget.selectChanged(
	) | rpl::start_with_next([&](CustomIndustryTemplateSize::Entry entry) {
		fired.push_back(entry);
	}, lifetime);
	const auto rows = widget.rows();
	ASSERT_EQ(rows.size(), 4u);
	// The first row is already selected after initData(), so pressing it is no new choice.
	test::label::Mouse(rows[0], QEvent::MouseButtonPress, QPoint(5, 5));
	test::label::Flush();
	EXPECT_TRUE(fired.empty());
	test::label::Mouse(rows[2], QEvent::MouseButtonPress, QPoint(5, 5));
	test::label::Flush();
	ASSERT_EQ(fired.size(), 1u);
	EXPECT_EQ(std::get<0>(fired[0]), "41");
	EXPECT_TRUE(rows[2]->selected());
	EXPECT_FALSE(rows[0]->selected());

	// A reset without notice.
	widget.itemPressed(widget.entries().front(), false);
	EXPECT_EQ(fired.size(), 1u);
	EXPECT_TRUE(rows[0]->selected());
	EXPECT_EQ(widget.current(), widget.entries().front());
}

TEST(ComboWithClearTest, AsksForTheClearButtonOffTheFirstItemAndIgnoresTheWheel) {
	auto combo = CustomComboBoxWithClear(nullptr);
	// The pointer is away from the combo when it leaves.
	combo.setGeometry(400, 400, 120, 30);
	QCursor::setPos(5, 5);
	combo.addItems({ "All", "Gap Paper", "Continuous" });
	auto events = std::vector<int>();
	auto lifetime = rpl::lifetime();
	combo.getMouseEvent() | rpl::start_with_next([&](int value) {
		events.push_back(value);
	}, lifetime);
	// sendEvent() delivers at once and takes no ownership, so events on the stack can be sent
	// again and need no Flush().
	auto enter = QEvent(QEvent::Enter);
	auto leave = QEvent(QEvent::Leave);

	// On the first item only the border changes.
	QCoreApplication::sendEvent(&combo, &enter);
	EXPECT_TRUE(events.empty());
	QCoreApplication::sendEvent(&combo, &leave);

	combo.setCurrentIndex(1);
	QCoreApplication::sendEvent(&combo, &enter);
	EXPECT_EQ(events, std::vector<int>{ 1 });
	// A second enter while hovered fires nothing.
	QCoreApplication::sendEvent(&combo, &enter);
	EXPECT_EQ(events, std::vector<int>{ 1 });
	combo.setVisableArrow(false);
	QCoreApplication::sendEvent(&combo, &leave);
	// 1 asks for the clear button and 0 takes it back when the pointer leaves.
	EXPECT_EQ(events, (std::vector<int>{ 1, 0 }));
	EXPECT_TRUE(combo.styleSheet().contains("width: 0px"));

	// One notch down would move a plain combo box to the next item. Index 1 is the middle of
	// three, so a step either way would show.
	auto wheel = QWheelEvent(
		QPointF(5, 5),
		QPointF(5, 5),
		QPoint(),
		QPoint(0, -120),
		Qt::NoButton,
		Qt::NoModifier,
		Qt::NoScrollPhase,
		false);
	QCoreApplication::sendEvent(&combo, &wheel);
	EXPECT_EQ(combo.currentIndex(), 1);
}

// Every text of the dialog fits its room and runs into no other, in each
// language (and at twice the scale in the second run): the captions of
// width and height stand whole above their fields.
class CreateLabelTextFit
	: public CreateLabelTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
protected:
	void SetUp() override {
		// The language is loaded before the base fixture builds the window, so that its widgets
		// are made with the texts under test. TearDown goes the other way round and ends on the
		// first language of the list.
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(GetParam().file));
		CreateLabelTest::SetUp();
		test::SetFitChecks({ .scale = style::Scale(), .overlaps = true });
	}
	void TearDown() override {
		test::SetFitChecks({});
		CreateLabelTest::TearDown();
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(test::kFitLanguages[0].file));
	}
};

TEST_P(CreateLabelTextFit, CaptionsAndFieldsAreWhole) {
	fixture->window()->show();
	Flush();
	for (const auto unit : { Unit::Millimetre, Unit::Inch }) {
		const auto box = open(FreshCustom(), unit);
		ASSERT_NE(box, nullptr);
		// The layout has to come to rest first, or sizes from halfway through it would be
		// measured.
		test::Settle(box->window());
		// The height text is turned a quarter: its room is its height.
		const auto read = [](QWidget *widget) -> std::optional<test::ShownText> {
			if (const auto turned = dynamic_cast<RotatedLabel*>(widget)) {
				return test::ShownText{
					.full = turned->text(),
					.shown = turned->text(),
					.font = turned->font(),
					.width = turned->height(),
				};
			}
			return test::ReadOwnTexts(widget);
		};
		const auto problems = test::TextFitProblems(box, read);
		EXPECT_TRUE(problems.isEmpty())
			<< GetParam().code << ": " << problems.join('\n').toStdString();
		// The next unit needs a dialog built anew, so this one goes first.
		Dialog::hideDialog();
		Flush();
	}
}

// The language code becomes part of the test name, where gtest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
	Languages,
	CreateLabelTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
