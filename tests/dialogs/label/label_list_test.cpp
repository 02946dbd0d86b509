/*
 * Checks the label card on its own and then the picker dialog that holds it. The card tests cover
 * how a preview is scaled, fetched from disk or queued for download, and which of two loads wins.
 * The picker tests replace the printer, download, library and usage services with members of the
 * fixture, change those members, and look at the right column and at the label finally announced.
 * Geometry is checked at the design size, in a low window and with the texts of each listed
 * language. The services and settings are shared by the process, so the fixtures reset them after
 * each test.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/label/create_label.h"
#include "dialogs/label/label_dialogs.h"
#include "dialogs/label/label_list.h"
#include "dialogs/label/label_list_item.h"
#include "dialogs/label/label_services.h"
#include "dialogs/layer_widget.h"
#include "dialogs/window_layers.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "rpl/lifetime.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/text_fit.h"
#include "ui/style/style_core_scale.h"
#include "ui/ui_utility.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/search_line_edit.h"
#include "window/dialog_host.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using Dialog::LabelList;
using Dialog::LabelListItem;
using test::label::Flush;
using test::label::Mouse;
using test::label::TopBody;

// One recorded queueDownload call, its fields in the order of the service's arguments.
struct Queued {
	int kind = 0;
	int id = 0;
	QString url;
};

TEST(LabelCardTest, PreviewBoxKeepsTheProportionsOfEachKind) {
	// The number passed in chooses the kind of card: -2 makes the large one, while 0 and other row
	// numbers make the small one.
	auto small = LabelListItem(0, nullptr);
	auto large = LabelListItem(-2, nullptr);
	struct Case {
		int w, h;
		QSize small;
		QSize large;
	};
	// The picture fits 144 x 76 on the small card and 240 x 152 on the large one, cut to whole
	// pixels. For 20 x 50 the height is the limit: 76 * 20 / 50 = 30.4, drawn as 30. A zero side
	// gives an empty size.
	for (const auto &[w, h, smallBox, largeBox] : {
			Case{ 50, 20, { 144, 57 }, { 240, 96 } },
			Case{ 20, 50, { 30, 76 }, { 60, 152 } },
			Case{ 30, 30, { 76, 76 }, { 152, 152 } },
			Case{ 100, 10, { 144, 14 }, { 240, 24 } },
			Case{ 0, 10, { 0, 0 }, { 0, 0 } },
	}) {
		SCOPED_TRACE(testing::Message() << w << "x" << h);
		EXPECT_EQ(small.getScaled(w, h), smallBox);
		EXPECT_EQ(large.getScaled(w, h), largeBox);
	}
}

class LabelCardQueueTest : public ::testing::Test {
protected:
	void SetUp() override {
		unit = Core::App().settings().unitOfLength();
		// The size texts are expected in millimetres, so the unit is fixed here and the user's own
		// put back in TearDown.
		Core::App().settings().setUnitOfLength(
			Core::Settings::UnitOfLength::Millimetre);
		Dialog::SetLabelDialogServices({
			.queueDownload = [this](int kind, int id, QString url) {
				queued.push_back({ kind, id, url });
			},
		});
	}
	void TearDown() override {
		Dialog::SetLabelDialogServices({});
		Core::App().settings().setUnitOfLength(unit);
	}
	Core::Settings::UnitOfLength unit = {};
	std::vector<Queued> queued;
};

TEST_F(LabelCardQueueTest, MissingPreviewIsQueuedOnlyWhenAllowed) {
	auto record = Core::Label();
	record.labelName = "D50*20";
	record.width = 20.f;
	record.height = 50.f;
	// Height first, so it disagrees with the width-first text that the small card is expected to
	// show.
	record.labelSize = "50*20mm";
	record.labelType = 2;
	record.previewUrl = "https://cdn.example/none/d50.png";

	auto small = LabelListItem(3, nullptr);
	small.initLabel(&record);
	ASSERT_EQ(queued.size(), 1u);
	EXPECT_EQ(queued[0].kind, 0);
	EXPECT_EQ(queued[0].id, 3);
	EXPECT_EQ(queued[0].url, record.previewUrl);
	// A card without its picture still counts as loaded; it does not wait for the queued download.
	EXPECT_TRUE(small.loaded());
	// A portrait box turns the size text.
	EXPECT_EQ(small.sizeText(), "20*50mm");
	// False forbids queueing, so the picture is still missing but no second request is made.
	small.loadBg(false);
	EXPECT_EQ(queued.size(), 1u);

	// The large card queues under id 0, so that its picture is reported.
	auto large = LabelListItem(-2, nullptr);
	// A custom record shows the general title for custom labels in place of its own name, D50*20.
	record.isCustom = true;
	record.labelType = 1;
	large.initLabel(&record);
	ASSERT_EQ(queued.size(), 2u);
	EXPECT_EQ(queued[1].id, 0);
	EXPECT_EQ(large.sizeText(), "50*20mm");
	// Checked on its own because every text starts with an empty one, so the comparison below
	// would pass for a missing name. That comparison takes three letters, which leaves room for a
	// shortened title.
	EXPECT_EQ(large.nameText().isEmpty(), false);
	EXPECT_TRUE(Lang::details::Current(lng_new_label_custom).startsWith(
		large.nameText().left(3)));

	// A short address is no picture.
	record.previewUrl = "x.png";
	// With no size text stored, the card makes one from width and height: 40 x 30 gives 40*30mm.
	record.labelSize = QString();
	record.width = 40.f;
	record.height = 30.f;
	record.labelType = 2;
	small.initLabel(&record);
	EXPECT_EQ(queued.size(), 2u);
	EXPECT_EQ(small.sizeText(), "40*30mm");
}

TEST_F(LabelCardQueueTest, PreviewOnDiskShowsOnlyTheNewestLoad) {
	auto previews = QTemporaryDir();
	ASSERT_TRUE(previews.isValid());
	auto environment = Global::Environment();
	// The lambda owns its copy of the path, as it is kept in the environment and called later. The
	// file name is appended directly, hence the closing slash.
	environment.labelFolder = [path = previews.path() + '/'] { return path; };
	Global::SetEnvironment(std::move(environment));
	const auto write = [](const QString &url, QColor color) {
		const auto path = Global::labelPreviewCanonicalPath(url);
		// 1200 x 800 has the proportions of the 60 x 40 label, so the colour fills the preview and
		// its middle can be sampled.
		auto image = QImage(1200, 800, QImage::Format_RGB32);
		image.fill(color);
		return !path.isEmpty() && image.save(path, "PNG");
	};
	auto first = Core::Label();
	first.labelName = "Shelf";
	first.width = 60.f;
	first.height = 40.f;
	first.labelType = 2;
	first.previewUrl = "https://cdn.example/labels/card-red.png";
	auto second = first;
	second.previewUrl = "https://cdn.example/labels/card-blue.png";
	ASSERT_TRUE(write(first.previewUrl, Qt::red));
	ASSERT_TRUE(write(second.previewUrl, Qt::blue));

	// Loaded twice in a row: the first decode, however late, is dropped.
	auto card = LabelListItem(0, nullptr);
	card.initLabel(&first);
	card.initLabel(&second);
	ASSERT_TRUE(test::label::WaitUntil([&] { return card.loaded(); }));
	// The card is loaded already; the extra wait gives a late red decode the time to overwrite the
	// blue picture if it were not dropped.
	test::label::Spin(100);
	const auto shown = card.shownPicture();
	ASSERT_EQ(shown.size(), card.previewSize());
	EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::blue));
	// Both pictures were found on disk, so neither was asked for.
	EXPECT_TRUE(queued.empty());
	EXPECT_EQ(card.sizeText(), "60*40mm");

	// A card gone before its picture is decoded takes nothing with it.
	{
		auto gone = LabelListItem(1, nullptr);
		gone.initLabel(&first);
	}
	// The decode may end only now, after its card is destroyed; the wait lets it do so inside this
	// test.
	test::label::Spin(100);
	// The folder is removed together with previews at the end of the test, so the environment must
	// stop pointing at it.
	Global::SetEnvironment(Global::Environment());
}

class LabelPickerTest : public ::testing::Test {
protected:
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		Dialog::InstallLabelDialogs();
		// Starts from the installed services and replaces two of them, so it has to come after the
		// fixture and InstallLabelDialogs(); the others, such as showLabelList, stay usable.
		auto services = Main::InstalledServices();
		// Reads the member at each call, so a test can plug the printer in or out after SetUp.
		services.printerState = [this] {
			auto result = Main::PrinterState();
			result.connected = connected;
			return result;
		};
		services.addUsageEvent = [this](
				const QString &key,
				const QString &value,
				const QString &,
				const QString &) {
			if (key == "create_label") {
				usage.push_back(value);
			}
		};
		Main::SetServices(std::move(services));
		Dialog::SetLabelDialogServices({
			.queueDownload = [this](int kind, int id, QString url) {
				queued.push_back({ kind, id, url });
			},
			.clearDownloads = [this] { ++clears; },
			.printerLabel = [this] { return printer; },
			.showLabelLibrary = [this](QString text) {
				libraries.push_back(text);
			},
		});
		last = Core::App().settings().installedLabel();
		// An empty id means that no label was used before, so a test sees the recent label only if
		// it sets one itself.
		Core::App().settings().setInstalledLabel(QString());
		Global::createLabelChanged(
		) | rpl::start_with_next([this](const Core::Label &label) {
			created.push_back(label);
		}, lifetime);
	}
	void TearDown() override {
		// Ends the subscription first, since it writes into this object while the window is still
		// being taken down.
		lifetime.destroy();
		Core::App().settings().setInstalledLabel(last);
		Dialog::SetLabelDialogServices({});
		Main::LocalTemplateSaver::SetSaveDialog(nullptr);
		Main::LocalTemplateSaver::SetCloudSave(nullptr);
		fixture = nullptr;
		Flush();
	}
	LabelList *open() {
		Main::InstalledServices().showLabelList();
		Flush();
		return TopBody<LabelList>();
	}

	std::unique_ptr<test::main::Fixture> fixture;
	bool connected = false;
	// Empty when the printer reports no label at all, which differs from a label reported with
	// unusable sizes.
	std::optional<Core::Label> printer;
	std::vector<Queued> queued;
	std::vector<QString> libraries;
	std::vector<QString> usage;
	std::vector<Core::Label> created;
	// Counts the calls that drop waiting downloads over the whole test.
	int clears = 0;
	QString last;
	rpl::lifetime lifetime;
};

TEST_F(LabelPickerTest, RightColumnFollowsPrinterAndLastLabel) {
	// Nothing known, no printer: where to read the model, and the help.
	auto box = open();
	ASSERT_NE(box, nullptr);
	EXPECT_TRUE(Global::checkBlackCheckLabel());
	EXPECT_TRUE(box->labelItem()->isHidden());
	EXPECT_FALSE(box->identifyItem()->isHidden());
	EXPECT_EQ(box->identifyItem()->size(), QSize(320, 200));
	EXPECT_EQ(box->stateCaption()->pos(), QPoint(280, 200));
	EXPECT_EQ(
		box->stateCaption()->text(),
		Lang::details::Current(lng_new_label_msg4));
	EXPECT_FALSE(box->helpWidget()->isHidden());

	// A printer without a usable label: a bigger picture, no help.
	connected = true;
	// A width of 0 makes the label unusable, so the picker treats the printer as connected but
	// without a label.
	printer = Core::Label{ .labelName = "D50", .width = 0.f, .height = 20.f };
	// Reads the printer state and label again. Changing the members alone does not alter an open
	// picker, so each change is followed by this call.
	box->init_installed_label();
	EXPECT_EQ(box->identifyItem()->size(), QSize(320, 280));
	EXPECT_EQ(box->identifyItem()->pos(), QPoint(280, 145));
	EXPECT_TRUE(box->helpWidget()->isHidden());

	// The printer's continuous label, 40 wide whatever it reports.
	printer = Core::Label{
		.labelId = "",
		.labelName = "C30",
		.width = 30.f,
		.height = 20.f,
		.labelType = 1,
	};
	box->init_installed_label();
	// -1 marks the label held by the printer; the recently used one is -2.
	EXPECT_EQ(box->itemWidgetType(), -1);
	EXPECT_FALSE(box->labelItem()->isHidden());
	EXPECT_TRUE(box->identifyItem()->isHidden());
	EXPECT_EQ(
		box->stateCaption()->text(),
		Lang::details::Current(lng_new_label_printer_install));
	EXPECT_FLOAT_EQ(box->labelItem()->label.width, 40.f);
	Mouse(box->labelItem(), QEvent::MouseButtonPress, QPoint(10, 10));
	Flush();
	ASSERT_EQ(created.size(), 1u);
	EXPECT_FLOAT_EQ(created[0].width, 40.f);
	// The printer gave no id, and the announced label carries "0" in its place.
	EXPECT_EQ(created[0].labelId, "0");
	EXPECT_TRUE(created[0].templateName.isEmpty());
	// The usage value tells where the label came from; a recently used label sends another one.
	EXPECT_EQ(usage, std::vector<QString>{ QString::fromUtf8("已识别标签") });
	EXPECT_EQ(TopBody<LabelList>(), nullptr);
	EXPECT_FALSE(Global::checkBlackCheckLabel());
}

// The picker as a screen shows it, where a low window leaves it less room
// than its design.
class FittedLabelList final : public LabelList {
public:
	using LabelList::LabelList;

protected:
	// Makes the picker fit itself to the room it has even though the test window may be hidden.
	bool fitsScreen() const override {
		return true;
	}
};

// The pictures drawn from style sheets are those of the interface scale
// and the pixel ratio (run once more at twice the scale).
TEST_F(LabelPickerTest, PicturesFollowTheScale) {
	const auto box = open();
	ASSERT_NE(box, nullptr);
	for (const auto &[sheet, base] : {
			std::pair{ box->customButton()->styleSheet(), ":/Create/ic_plus" },
			std::pair{ box->customButton()->styleSheet(), ":/Create/ic_plus_hover" },
			std::pair{ box->identifyItem()->styleSheet(), ":/Homepage/identifyTagType" } }) {
		const auto name = Ui::imageName(QString::fromLatin1(base));
		// The sheet has to name the very file chosen for the current scale, and the check below
		// makes sure that this file can be loaded.
		EXPECT_TRUE(sheet.contains("url(" + name + ")"))
			<< name.toStdString() << " in " << sheet.toStdString();
		EXPECT_FALSE(QImage(name).isNull()) << name.toStdString();
	}
}

TEST_F(LabelPickerTest, FitsALowWindowWithItsCardsInView) {
	const auto S = [](int value) { return style::ConvertScale(value); };
	const auto inside = [](const QWidget *outer, const QWidget *widget) {
		// mapTo() needs outer to be an ancestor of widget, which holds for the pairs checked here.
		return QRect(QPoint(), outer->size()).contains(
			QRect(widget->mapTo(outer, QPoint()), widget->size()));
	};
	for (const auto withPrinter : { false, true }) {
		SCOPED_TRACE(withPrinter);
		connected = withPrinter;
		printer = withPrinter
			? std::optional(Core::Label{
				.labelName = "D50",
				.width = 50.f,
				.height = 20.f,
			})
			: std::nullopt;
		// The content wrapper takes ownership, so box is valid only until hideDialog() below and
		// must not be used after it.
		const auto box = new FittedLabelList(Window::DialogWindow());
		Dialog::show(
			object_ptr<Dialog::Content>(box),
			Dialog::LayerOption::ReplaceShown);
		Flush();
		ASSERT_EQ(TopBody<LabelList>(), box);
		// The window under the picker grows lower.
		const auto stack = Dialog::WindowLayers::Instance().stack();
		ASSERT_NE(stack, nullptr);
		// Kept to bring the stack back to its full size later in the same pass.
		const auto whole = stack->size();
		const auto resize = [&](QSize size) {
			stack->resize(size);
			// The window may be hidden in the test: the stack takes the
			// size now, as on a screen.
			Ui::SendPendingMoveResizeEvents(stack);
			Flush();
		};
		// 470 is 10 less than the design height of 480, so the picker has to shrink.
		resize(QSize(whole.width(), S(470)));
		EXPECT_LT(box->height(), S(480));
		EXPECT_TRUE(inside(stack, box->parentWidget()))
			<< box->parentWidget()->y() << "+" << box->height();
		// The right column shows the label card when the printer has a label and the identify
		// picture otherwise. The cast gives both branches one type.
		const auto card = withPrinter
			? static_cast<QWidget*>(box->labelItem())
			: box->identifyItem();
		auto shown = std::vector<QWidget*>{
			box->closeButton(),
			box->searchEdit(),
			box->customButton(),
			box->moreWidget(),
			box->stateCaption(),
			card,
		};
		// The help box appears only without a printer, and then it takes the room above the
		// caption.
		if (!withPrinter) {
			shown.push_back(box->helpWidget());
			EXPECT_LE(
				box->helpWidget()->y() + box->helpWidget()->height(),
				box->stateCaption()->y());
		}
		for (const auto widget : shown) {
			EXPECT_FALSE(widget->isHidden());
			EXPECT_TRUE(inside(box, widget))
				<< widget->metaObject()->className() << " "
				<< widget->y() << "+" << widget->height()
				<< " in " << box->height();
		}
		EXPECT_LE(
			box->stateCaption()->y() + box->stateCaption()->height(),
			card->y());
		// A gap stays under the search field.
		EXPECT_LE(
			box->searchEdit()->y() + box->searchEdit()->height() + S(12),
			withPrinter ? box->stateCaption()->y() : box->helpWidget()->y());

		// Room enough: the design's size and places.
		resize(whole);
		EXPECT_EQ(box->size(), QSize(S(640), S(480)));
		// Without a printer the card starts 85 lower, as the help box stands above it.
		EXPECT_EQ(card->pos(), withPrinter
			? QPoint(S(280), S(145))
			: QPoint(S(280), S(230)));
		Dialog::hideDialog();
		Flush();
	}
}

TEST_F(LabelPickerTest, RecentlyUsedLabelAndTheWaysOut) {
	auto stock = Global::defaultLabel();
	// Stored under a known id, which the setting below names as the last one used; the picker
	// finds the label by that id.
	stock.labelId = "4711";
	stock.labelName = "Shelf 4711";
	Global::insertOrReplaceLabel(stock);
	Core::App().settings().setInstalledLabel("4711");
	auto box = open();
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->itemWidgetType(), -2);
	EXPECT_EQ(
		box->stateCaption()->text(),
		Lang::details::Current(lng_new_label_printer_notice));
	EXPECT_EQ(box->labelItem()->label.labelName, "Shelf 4711");

	// An empty search opens nothing; a text opens the library.
	box->searchEdit()->setText("  ");
	Flush();
	EXPECT_TRUE(libraries.empty());
	test::label::Mouse(box->moreWidget(), QEvent::MouseButtonPress, QPoint(5, 5));
	EXPECT_EQ(libraries, std::vector<QString>{ QString() });

	// The custom size replaces the picker; its Cancel comes back.
	box->customButton()->click();
	Flush();
	const auto custom = TopBody<Dialog::CreateLabel>();
	ASSERT_NE(custom, nullptr);
	custom->cancelButton()->click();
	Flush();
	// The picker was replaced while the custom dialog was open, so the old pointer is not used
	// again and the new one is fetched.
	box = TopBody<LabelList>();
	ASSERT_NE(box, nullptr);

	Mouse(box->labelItem(), QEvent::MouseButtonPress, QPoint(10, 10));
	Flush();
	ASSERT_EQ(created.size(), 1u);
	// A stored label keeps its id, unlike the printer's label without one.
	EXPECT_EQ(created[0].labelId, "4711");
	EXPECT_EQ(usage, std::vector<QString>{ QString::fromUtf8("最近使用标签") });

	// The close button drops the waiting downloads.
	box = open();
	ASSERT_NE(box, nullptr);
	test::label::Click(box->closeButton());
	Flush();
	EXPECT_EQ(TopBody<LabelList>(), nullptr);
	// The count runs from the start of the test, so 1 also shows that the library, the custom size
	// and the pick dropped no downloads.
	EXPECT_EQ(clears, 1);
}

// Every text of the picker fits its room, follows the scale and is drawn
// over no other, in each language; without a printer and a label the
// help box shows its hint beside its button.
class LabelPickerTextFit
	: public LabelPickerTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
protected:
	void SetUp() override {
		// Loaded before the base SetUp, so that the window and its dialogs are built with the
		// texts of this language; TearDown returns to the first one after they are gone.
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(GetParam().file));
		LabelPickerTest::SetUp();
		test::SetFitChecks({ .scale = style::Scale(), .overlaps = true });
	}
	void TearDown() override {
		test::SetFitChecks({});
		LabelPickerTest::TearDown();
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(test::kFitLanguages[0].file));
	}
};

TEST_P(LabelPickerTextFit, HelpBoxWithoutPrinterOrLabel) {
	// Shown, so that every part is laid out as on screen.
	fixture->window()->show();
	Flush();
	const auto box = open();
	ASSERT_NE(box, nullptr);
	ASSERT_TRUE(box->helpWidget()->isVisible());
	// Positions are compared below, so the layout has to come to rest first.
	test::Settle(box->window());
	// Each card of the dialog holds its whole text, and stands inside the
	// dialog clear of the next.
	for (const auto card : std::initializer_list<QWidget*>{
			box->helpWidget(),
			box->moreWidget(),
			box->identifyItem() }) {
		// A hidden card takes no room on screen, so its geometry says nothing about the fit.
		if (!card->isVisible()) {
			continue;
		}
		const auto problems = test::TextFitProblems(card, test::ReadOwnTexts);
		EXPECT_TRUE(problems.isEmpty())
			<< GetParam().code << ": " << problems.join('\n').toStdString();
		EXPECT_TRUE(box->rect().contains(card->geometry()))
			<< GetParam().code << ": " << card->metaObject()->className();
	}
	const auto help = box->helpWidget()->geometry();
	for (const auto below : std::initializer_list<QWidget*>{
			box->identifyItem(),
			box->moreWidget() }) {
		if (below->isVisible()) {
			EXPECT_FALSE(help.intersects(below->geometry())) << GetParam().code;
		}
	}
	// The hint's every line is inside the help box.
	for (const auto label : box->helpWidget()->findChildren<QLabel*>()) {
		if (label->isVisible() && label->wordWrap()) {
			// heightForWidth() gives the height the wrapped text needs at its present width, so a
			// line cut off by the label itself is noticed too.
			EXPECT_LE(
				label->y() + label->heightForWidth(label->width()),
				box->helpWidget()->height()) << GetParam().code;
		}
	}
}

// A hint longer than the help card was drawn for grows the card, which
// holds its every line clear of its button, and the items below move
// down with it.
TEST_F(LabelPickerTest, HelpCardGrowsToItsHint) {
	auto dir = QTemporaryDir();
	const auto file = dir.filePath("long.strings");
	{
		// The inner scope closes the file, which writes its text out before the language loader
		// reads it.
		auto out = QFile(file);
		ASSERT_TRUE(out.open(QIODevice::WriteOnly));
		out.write("\"lng_new_label_msg2\" = \"Check the model printed on the "
			"roll of labels, or connect the printer by its cable or by "
			"Bluetooth so that it finds the model of the labels it holds by "
			"itself\";\n");
	}
	ASSERT_TRUE(Lang::GetInstance().loadFromCustomFile(file));
	fixture->window()->show();
	Flush();
	const auto box = open();
	ASSERT_NE(box, nullptr);
	const auto card = box->helpWidget();
	ASSERT_TRUE(card->isVisible());
	test::Settle(box->window());
	auto hint = (QLabel*)nullptr;
	for (const auto label : card->findChildren<QLabel*>()) {
		// The hint is found by how its text begins, which also proves that the replaced string
		// reached the card.
		if (label->text().startsWith("Check the model")) {
			hint = label;
		}
	}
	ASSERT_NE(hint, nullptr);
	// 100 is the height the card has to exceed, in design units before scaling.
	EXPECT_GT(card->height(), style::ConvertScale(100));
	EXPECT_LE(hint->y() + hint->heightForWidth(hint->width()), card->height());
	const auto button = card->connectButton()->geometry();
	EXPECT_FALSE(hint->geometry().intersects(button));
	if (box->identifyItem()->isVisible()) {
		EXPECT_GE(box->identifyItem()->y(), card->geometry().bottom());
	}
	// The language is shared by the process, so the long hint would otherwise stay for later
	// tests.
	Lang::GetInstance().loadFromCustomFile(
		QString::fromLatin1(test::kFitLanguages[0].file));
}

// Runs the fit test once for each listed language and names each run by its code, so a failure
// tells which language broke.
INSTANTIATE_TEST_SUITE_P(
	Languages,
	LabelPickerTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
