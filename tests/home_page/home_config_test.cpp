/*
 * Checks the template management page, its cards and the language overlay against a fake server
 * that gives an empty list. Page tests first let the page's own load finish, then add entries by
 * hand and read back cells, toasts and opened states. Overlay tests mark languages as present in a
 * shared group template, drive the overlay's methods and read the result from that group and from
 * the JSON strings the overlay sent out. Much of the work ends in posted events, so the order of
 * waiting and checking matters.
 */
#include "home_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/label.h"
#include "home_page/home_manage.h"
#include "home_page/home_manage_view.h"
#include "support/crafted_pictures.h"
#include "support/fake_backend/fake_backend.h"
#include "support/pump_events.h"
#include "support/system_seams.h"
#include "ui/widgets/toast.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace test::home;
using Manage = Graphics::Manage;
using Entry = Util::ManageTemplate::TemplateListItem;
using Group = Util::ManageTemplate::GroupTemplate;

// A width of 0 makes an entry without a usable size. The name follows from the id: id 12 gives
// "T12".
[[nodiscard]] Entry MakeEntry(int index, int id, int width = 40) {
	auto result = Entry();
	result.index = index;
	result.templateId = id;
	result.width = width;
	result.height = 30;
	result.templateName = QString("T%1").arg(id);
	result.labelName = "Stock";
	return result;
}

// The page's list loads have ended and their entries arrived.
void WaitForLoads() {
	RunEventsUntil([] { return Util::ManageTemplate::RunningTasks() == 0; });
	// The entries were posted to the GUI thread before the tasks ended.
	test::FlushEvents();
}

// Toasts are looked up from the top-level window, so any widget inside it will do as the argument.
// They are hidden and not deleted, which is why ToastIn has to skip hidden ones.
void HideToasts(QWidget *widget) {
	for (const auto toast : widget->window()->findChildren<Ui::Toast*>()) {
		toast->hide();
	}
}

// Events run first so that a toast still waiting in the queue can appear. A null string means that
// no toast is showing.
[[nodiscard]] QString ToastIn(QWidget *widget) {
	QCoreApplication::processEvents();
	for (const auto toast : widget->window()->findChildren<Ui::Toast*>()) {
		if (!toast->isHidden()) {
			return toast->text();
		}
	}
	return QString();
}

// The event is delivered synchronously and no release follows, so a card has to react to the press
// alone.
void Press(QWidget *widget) {
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		QPointF(5, 5),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QApplication::sendEvent(widget, &press);
}

// Holds an overlay on a 40 x 30 label together with the group template it edits. A test calls
// present() and then setLanguages(), because the language box is filled by the latter.
class HomeConfig : public testing::Test {
protected:
	void SetUp() override {
		// With no rows from the server, the cards in a page are the ones a test adds itself.
		_backEnd.setAdminRows("[]");
		auto label = Core::Label();
		label.labelId = "1";
		label.labelName = "Stock";
		label.width = 40.f;
		label.height = 30.f;
		auto header = std::make_shared<Graphics::Template>("Config", label);
		header->templateId = 900;
		header->templateKind = 3;
		_view = std::make_unique<Graphics::View>(nullptr, header);
		_view->resize(600, 400);
		_overlay = std::make_unique<Graphics::ManageView>(_view.get());
		// Every JSON the overlay wants on the canvas is recorded in order, so tests can check both
		// how many replacements happened and what they held.
		_overlay->replaceAllItems() | rpl::start_with_next([=, this](QString json) {
			replaced.push_back(json);
		}, _lifetime);
		group = std::make_shared<Group>();
		// The same id as the header's above ties the group to the template being edited.
		group->templateId = 900;
		Util::ManageTemplate::storeGroupTemplate(group);
	}

	// Adds to the languages already present and clears none, so a second call widens the set.
	void present(std::initializer_list<const char*> codes) {
		for (const auto code : codes) {
			const auto index = Util::ManageTemplate::LanguageIndex(code);
			group->versions[index].present = true;
			group->versions[index].templateName = QString("Name-%1").arg(code);
		}
	}

	[[nodiscard]] QStringList boxTexts() const {
		auto result = QStringList();
		for (auto i = 0; i != _overlay->languageBox()->count(); ++i) {
			result.push_back(_overlay->languageBox()->itemText(i));
		}
		return result;
	}

	[[nodiscard]] Graphics::ManageView *overlay() const {
		return _overlay.get();
	}

	std::shared_ptr<Group> group;
	QStringList replaced;

	// Runs before the members are destroyed, so a load still under way ends while the fake server
	// and its address exist.
	void TearDown() override {
		WaitForLoads();
	}

private:
	// Pages load their lists from here.
	test::FakeBackEnd _backEnd;
	// Takes its value from _backEnd and must therefore be declared after it.
	test::ScopedEnvironment _base{
		"KORVID_CONNECT_BASE_URL",
		_backEnd.baseUrl().toUtf8() };
	std::unique_ptr<Graphics::View> _view;
	std::unique_ptr<Graphics::ManageView> _overlay;
	// Declared last and so destroyed first: the subscription ends before the overlay that feeds
	// it, and the overlay goes before the view it was built on.
	rpl::lifetime _lifetime;

};

TEST_F(HomeConfig, CardsFlowIntoColumnsOfTheWidth) {
	auto window = QWidget();
	const auto page = new Manage(&window);
	page->resize(1000, 700);
	window.resize(1000, 700);
	window.show();
	// The page's first load must be over before entries are added, since entries that come during
	// a superseded load are dropped.
	WaitForLoads();
	// The column count depends on the width alone: 968 has room for three cards, and 300 still
	// gives one column.
	EXPECT_EQ(Manage::ColumnsFor(968), 3);
	EXPECT_EQ(Manage::ColumnsFor(300), 1);
	for (auto i = 0; i != 3; ++i) {
		page->addItem(MakeEntry(i, 10 + i));
	}
	ASSERT_EQ(page->itemCount(), 3);
	// A cell is a column and a row, in that order, so the third card goes from (2, 0) to (0, 2)
	// when one column is left.
	EXPECT_EQ(page->cellOf(0), QPoint(0, 0));
	EXPECT_EQ(page->cellOf(1), QPoint(1, 0));
	EXPECT_EQ(page->cellOf(2), QPoint(2, 0));

	// A narrow page re-flows into one column.
	page->resize(350, 700);
	// Called directly, so the new cells can be read at once without waiting for events.
	page->doDelayedWork();
	EXPECT_EQ(page->cellOf(2), QPoint(0, 2));
}

TEST_F(HomeConfig, CardTexts) {
	auto sized = Manage::ManageItem(MakeEntry(0, 1), nullptr);
	EXPECT_EQ(sized.sizeText(), "40*30mm");
	// The separator stands between size and label name and needs both: width 0 removes the first,
	// an empty labelName the second.
	EXPECT_TRUE(sized.separatorShown());
	auto unsized = Manage::ManageItem(MakeEntry(0, 1, 0), nullptr);
	EXPECT_TRUE(unsized.sizeText().isEmpty());
	EXPECT_FALSE(unsized.separatorShown());
	auto entry = MakeEntry(0, 1);
	entry.labelName = QString();
	auto unnamed = Manage::ManageItem(entry, nullptr);
	EXPECT_FALSE(unnamed.separatorShown());
}

// A card's preview is read within the picture budget at the size the card
// draws; one refused shows the placeholder. Names stay text.
TEST_F(HomeConfig, CardPreviewsAndNamesFromTheServer) {
	const auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	struct Case {
		const char *name = "";
		QByteArray bytes;
		bool red = false;
	};
	const auto cases = {
		Case{ "an SVG of 6000 x 6000 named .png",
			"<svg xmlns='http://www.w3.org/2000/svg' width='6000' height='6000'>"
			"<rect width='6000' height='6000' fill='#ff0000'/></svg>",
			true },
		Case{ "a damaged PNG", test::LargePng(400, 300).left(60), false },
		Case{ "a GIF screen of 4096 x 3072", test::ScreenGif(4096, 3072), false },
	};
	auto index = 0;
	for (const auto &entry : cases) {
		SCOPED_TRACE(entry.name);
		const auto path = folder.filePath(QString("preview%1.png").arg(++index));
		{
			// The inner scope closes the file, so its bytes are written out before the card reads
			// it.
			auto file = QFile(path);
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(entry.bytes);
		}
		auto card = Manage::ManageItem(MakeEntry(0, 1), nullptr);
		const auto cost = test::Measure([&] {
			card.loadBg(path);
			// The preview arrives through events; checking earlier would look at a card still
			// waiting for it.
			RunEventsUntil([&] { return !card.previewPending(); });
		});
		test::ExpectBounded(cost, entry.name);
		const auto shown = card.preview().toImage();
		// Holds for the refused pictures too, because the placeholder is also an image.
		ASSERT_FALSE(shown.isNull());
		// Read at the size the card draws.
		EXPECT_LE(shown.width(), card.width() * card.devicePixelRatioF());
		EXPECT_LE(shown.height(), card.height() * card.devicePixelRatioF());
		// Every fourth pixel in both directions is enough to tell the red SVG from a placeholder,
		// which has no pure red among them.
		auto reds = 0;
		for (auto y = 0; y < shown.height(); y += 4) {
			for (auto x = 0; x < shown.width(); x += 4) {
				reds += (shown.pixel(x, y) == qRgb(255, 0, 0));
			}
		}
		EXPECT_EQ(reds > 0, entry.red);

		// A card gone while its preview is read is left alone.
		auto gone = std::make_unique<Manage::ManageItem>(MakeEntry(0, 3), nullptr);
		gone->loadBg(path);
		gone = nullptr;
		// Gives the reading time to end and deliver its result after the card has been destroyed.
		RunEvents(20);
	}

	auto named = MakeEntry(0, 2);
	// Both names look like markup, which a QLabel with automatic format would render, image
	// reference included.
	named.templateName = "<b>Shelf</b><img src='/nonexistent/8000x8000.png'>";
	named.labelName = "<i>Stock</i>";
	const auto card = Manage::ManageItem(named, nullptr);
	auto seen = 0;
	for (const auto label : card.findChildren<QLabel*>()) {
		if (label->text() == named.templateName || label->text() == named.labelName) {
			EXPECT_EQ(label->textFormat(), Qt::PlainText);
			++seen;
		}
	}
	// Proves that the loop met both labels; without it the format check could pass by finding
	// none.
	EXPECT_EQ(seen, 2);
}

TEST_F(HomeConfig, AnOpenedCardSaysSo) {
	auto window = QWidget();
	window.resize(1000, 700);
	const auto page = new Manage(&window);
	page->resize(1000, 700);
	window.show();
	WaitForLoads();
	HideToasts(&window);
	auto opens = 0;
	// The opener is shared by all cards and stands in for the real opening. Its return value
	// decides whether the card counts as opened.
	Manage::ManageItem::SetOpener([&](Manage::ManageItem*) {
		++opens;
		return true;
	});
	page->addItem(MakeEntry(0, 12));
	const auto card = page->item(0);
	Press(card);
	RunEventsUntil([&] { return opens == 1; });
	EXPECT_TRUE(card->opened());
	// A second press while open only tells so.
	Press(card);
	RunEvents(20);
	EXPECT_EQ(opens, 1);
	// The toast joins name and id: "T12" and 12 give "T12_12".
	EXPECT_EQ(ToastIn(&window), QString::fromUtf8("已打开：T12_12"));

	// A failed opening leaves the card openable.
	Manage::ManageItem::SetOpener([&](Manage::ManageItem*) {
		++opens;
		return false;
	});
	page->addItem(MakeEntry(1, 13));
	Press(page->item(1));
	RunEventsUntil([&] { return opens == 2; });
	EXPECT_FALSE(page->item(1)->opened());
	// The opener captures the local counter by reference and would outlive it if left set.
	Manage::ManageItem::SetOpener(nullptr);
}

TEST_F(HomeConfig, SearchDuringALoadDropsTheSupersededEntries) {
	auto window = QWidget();
	window.resize(1000, 700);
	const auto page = new Manage(&window);
	page->resize(1000, 700);
	window.show();
	RunEvents();
	// Two loads are started without running events between them, so both are still outstanding
	// when the late entry comes.
	page->clearItems(true, "first");
	page->clearItems(true, "second");
	// A late entry of the first load.
	page->addItem(MakeEntry(0, 5));
	EXPECT_EQ(page->itemCount(), 0);
	// The end markers of the loads arrive.
	WaitForLoads();
	// Once the loads have ended, entries are taken again.
	page->addItem(MakeEntry(0, 6));
	ASSERT_EQ(page->itemCount(), 1);
	EXPECT_EQ(page->item(0)->item().templateId, 6);
	RunEvents(20);
	EXPECT_EQ(page->itemCount(), 1);
}

TEST_F(HomeConfig, EmptyListSaysTheOperationFailed) {
	auto window = QWidget();
	window.resize(1000, 700);
	const auto page = new Manage(&window);
	page->resize(1000, 700);
	window.show();
	WaitForLoads();
	// The first load was empty as well and may have left the same toast, so it is hidden to make
	// sure the one found belongs to the second load.
	HideToasts(&window);
	page->clearItems(true, QString());
	WaitForLoads();
	EXPECT_EQ(ToastIn(&window), QString::fromUtf8("操作失败！"));
}

TEST_F(HomeConfig, LanguageBoxFollowsTheTableOrder) {
	present({ "de", "en" });
	overlay()->setLanguages();
	EXPECT_EQ(boxTexts(), (QStringList{
		QString::fromUtf8("英语"),
		QString::fromUtf8("德语"),
	}));
	// German and English stay present from the first call, so these seven make nine. The box keeps
	// the table's order, whatever the order given here.
	present({ "zh", "fr", "it", "ja", "pt", "es", "ko" });
	overlay()->setLanguages();
	EXPECT_EQ(boxTexts(), (QStringList{
		QString::fromUtf8("中文"),
		QString::fromUtf8("英语"),
		QString::fromUtf8("德语"),
		QString::fromUtf8("法语"),
		QString::fromUtf8("日语"),
		QString::fromUtf8("意大利语"),
		QString::fromUtf8("葡萄牙语"),
		QString::fromUtf8("西班牙语"),
		QString::fromUtf8("韩语"),
	}));
	// Filling the box must not count as a switch, which would replace the canvas.
	EXPECT_TRUE(replaced.isEmpty());
}

TEST_F(HomeConfig, SwitchStoresTheCanvasAndShowsTheOtherVersion) {
	present({ "zh", "en" });
	// Index 0 is Chinese and index 1 English, as in the table order.
	group->versions[1].json = "{\"stored\":\"en\"}";
	group->editLanguage = "zh";
	overlay()->setLanguages();
	overlay()->setCurrentLanguage("en");
	EXPECT_EQ(group->editLanguage, "en");
	// The version being left had no JSON before, so this content can only come from storing the
	// canvas during the switch.
	EXPECT_FALSE(group->versions[0].json.isEmpty());
	EXPECT_FALSE(group->versions[0].preview.isEmpty());
	ASSERT_EQ(replaced.size(), 1);
	EXPECT_EQ(replaced[0], "{\"stored\":\"en\"}");

	// With copy mode the canvas goes over into the language switched to,
	// and the mode stays on.
	// The mode's look is the button's orange at half strength.
	const auto colour = [&] {
		for (const auto button : overlay()->findChildren<QPushButton*>()) {
			if (button->text() == QString::fromUtf8("复制到其他")) {
				return button->grab().toImage().pixelColor(2, 2);
			}
		}
		return QColor();
	};
	const auto off = colour();
	// Toggles the mode: this press turns it on, the one at the end turns it off.
	overlay()->copyBtnPress();
	ASSERT_TRUE(overlay()->copyMode());
	const auto on = colour();
	EXPECT_GT(off.red(), off.blue() + 150);
	EXPECT_GT(on.red(), 200) << on.name().toStdString();
	EXPECT_GT(on.green(), on.blue()) << on.name().toStdString();
	EXPECT_EQ(off.alpha(), 255);
	EXPECT_LT(on.alpha(), 230) << on.alpha();
	overlay()->setCurrentLanguage("zh");
	EXPECT_EQ(group->editLanguage, "zh");
	EXPECT_TRUE(overlay()->copyMode());
	ASSERT_EQ(replaced.size(), 2);
	// The canvas received what was just written to the Chinese version, so both hold the copied
	// content.
	EXPECT_EQ(replaced[1], group->versions[0].json);
	overlay()->copyBtnPress();
	EXPECT_FALSE(overlay()->copyMode());
}

TEST_F(HomeConfig, CopyToAllGivesEachItsOwnPreview) {
	present({ "zh", "en", "de" });
	group->editLanguage = "zh";
	overlay()->setLanguages();
	overlay()->copyToAllBtnPress();
	const auto zh = group->versions[0].preview;
	const auto en = group->versions[1].preview;
	const auto de = group->versions[2].preview;
	EXPECT_FALSE(zh.isEmpty());
	EXPECT_FALSE(en.isEmpty());
	EXPECT_FALSE(de.isEmpty());
	// The JSON is shared but the previews differ, so a preview must be drawn for each language and
	// cannot be copied along.
	EXPECT_NE(zh, en);
	EXPECT_NE(en, de);
	EXPECT_EQ(group->versions[1].json, group->versions[2].json);
	EXPECT_FALSE(group->versions[1].json.isEmpty());
	// Languages the template lacks are left alone.
	EXPECT_TRUE(group->versions[3].json.isEmpty());
}

} // namespace
