/*
 * Drives the loading, about, privacy and cable dialogs through clicks and keys and checks their
 * layout, what they store and what they open. Most tests get a dialog from SmallDialogsTest::open
 * as a QPointer, so a closed dialog shows as a null pointer once Flush has run. The setters in
 * namespace Dialog install hooks that stay in place between calls, which is why the fixture clears
 * them after each test. The settings report changes and count writes separately, so a test can
 * tell a value that was announced from one that was stored.
 */
#include "dialog_fixture.h"

#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "dialogs/about_app.h"
#include "dialogs/create_cable.h"
#include "dialogs/loading_box.h"
#include "dialogs/privacy_settings.h"
#include "styles/style_Dialog.h"
#include "support/test_integration.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/switch_button.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QMovie>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <optional>

namespace test::dialogs {
namespace {

using Dialog::LayerOption;

// Catches the addresses the dialogs open instead of starting a browser.
class UrlCatcher final : public QObject {
	Q_OBJECT

public:
	// QDesktopServices calls the handler by the name of its method, so the slot has to stay
	// invokable as "open" with one QUrl. Both schemes are caught, so an http address that got
	// opened would show up in the list as well.
	UrlCatcher() {
		QDesktopServices::setUrlHandler("https", this, "open");
		QDesktopServices::setUrlHandler("http", this, "open");
	}
	// Unregisters both schemes, so that no later address is sent to a destroyed object.
	~UrlCatcher() {
		QDesktopServices::unsetUrlHandler("https");
		QDesktopServices::unsetUrlHandler("http");
	}

	std::vector<QUrl> opened;

public Q_SLOTS:
	void open(const QUrl &url) {
		opened.push_back(url);
	}

};

// Keeps the passcode in an optional that belongs to the test. Two stores made one after the other
// over the same variable share its value, as if the program had been restarted. Only a reference
// is held, so the optional must outlive the store.
class FakePasscodeStore final : public Storage::PasscodeStore {
public:
	explicit FakePasscodeStore(std::optional<QByteArray> &stored)
	: _stored(stored) {
	}
	bool available() override {
		return true;
	}
	std::optional<QByteArray> load() override {
		return _stored;
	}
	bool save(const QByteArray &passcode) override {
		_stored = passcode;
		return true;
	}

private:
	std::optional<QByteArray> &_stored;

};

// Counts the log lines that contain the text; a line with the text in it twice still counts once.
// The log is shared, so a test clears it before the actions it wants to count.
[[nodiscard]] int CountLines(const QString &part) {
	auto result = 0;
	for (const auto &line : test::InstallIntegration().mainLines()) {
		result += line.contains(part) ? 1 : 0;
	}
	return result;
}

class SmallDialogsTest : public DialogsTest {
public:
	// The hooks may hold lambdas that capture locals of a test body that has already returned, so
	// they are reset before the base class takes the rest of the fixture down.
	void TearDown() override {
		Dialog::SetUsagePolicyFactory(nullptr);
		Dialog::SetAgreementViewer(nullptr);
		Dialog::SetCableEditorOpener(nullptr);
		Dialog::SetMakerWebsite(QString());
		DialogsTest::TearDown();
	}

	// The box is handed to Dialog::show inside an object_ptr and from then on only watched here:
	// callers must not delete it, and the result turns null when the dialog is destroyed. Flush
	// runs before returning, so that callers can check the geometry right away. Box needs a
	// constructor that takes the parent widget.
	template <typename Box>
	QPointer<Box> open(
			Dialog::LayerOptions options = LayerOption::KeepShown) {
		const auto box = new Box(window.get());
		const auto result = QPointer<Box>(box);
		EXPECT_EQ(Dialog::show(object_ptr<Dialog::Content>(box), options), 0);
		Flush();
		return result;
	}
};

TEST_F(SmallDialogsTest, LoadingBoxIsAFixedBoxThatEndsOnce) {
	auto handle = Dialog::showLoading(window.get(), LayerOption::KeepShown);
	ASSERT_TRUE(handle);
	Flush();
	EXPECT_EQ(handle->size(), QSize(200, 100));
	EXPECT_EQ(top()->size(), QSize(200, 100));
	EXPECT_EQ(handle->view()->geometry(), QRect(70, 20, 60, 60));
	EXPECT_EQ(handle->movie()->state(), QMovie::Running);
	handle->dissmiss();
	Flush();
	EXPECT_FALSE(handle);
	EXPECT_FALSE(Window::DialogLayerShown());

	// Closed another way: the handle is null and nothing is left to end.
	handle = Dialog::showLoading(window.get(), LayerOption::KeepShown);
	Key(stack(), Qt::Key_Escape);
	Flush();
	EXPECT_FALSE(handle);
}

TEST_F(SmallDialogsTest, AboutShowsTheNameAndTheVersionOfTheBuild) {
	const auto about = open<Dialog::AboutApp>();
	const auto &st = st::defaultAboutApp;
	EXPECT_EQ(top()->size(), st.size);
	EXPECT_EQ(
		about->versionLabel()->text(),
		QString("Version:") + QString(KORVID_VERSION));
	EXPECT_EQ(about->nameLabel()->text(), QCoreApplication::applicationName());
	// The cast drops the fraction, so the name gets four fifths of the width, rounded down.
	EXPECT_EQ(about->nameLabel()->width(), int(st.size.width() * 0.8));
	EXPECT_EQ(about->logoLabel()->size(), QSize(52, 52));
	Click(about->closeButton());
	Flush();
	EXPECT_FALSE(about);
}

TEST_F(SmallDialogsTest, AboutVersionTextWithAndWithoutTheTag) {
	EXPECT_EQ(Dialog::AboutVersionText("1.9.0"), "Version:1.9.0");
	// A language text without the tag stands as it is.
	const auto file = _dir.filePath("no_tag.strings");
	{
		// The inner block closes the file, which brings the text to disk before the language is
		// switched to it.
		auto out = QFile(file);
		ASSERT_TRUE(out.open(QIODevice::WriteOnly));
		out.write("\"lng_about_version\" = \"About this program\";\n");
	}
	_lang.switchToCustomFile(file);
	EXPECT_EQ(Dialog::AboutVersionText("1.9.0"), "About this program");
}

TEST_F(SmallDialogsTest, AboutNameWrapsWithinItsWidth) {
	// The application name belongs to the whole process, so the old one is put back at the end.
	// The checks in between are EXPECT ones, because a failing ASSERT would return before that.
	const auto was = QCoreApplication::applicationName();
	QCoreApplication::setApplicationName(
		"Korvid Label Design for Labels of Every Size and Kind");
	const auto about = open<Dialog::AboutApp>();
	const auto line = QFontMetrics(about->nameLabel()->font()).height();
	EXPECT_EQ(about->nameLabel()->width(), int(st::defaultAboutApp.size.width() * 0.8));
	// Taller than one line of the label's own font means that the name has wrapped.
	EXPECT_GT(about->nameLabel()->height(), line);
	QCoreApplication::setApplicationName(was);
}

TEST_F(SmallDialogsTest, AboutWebSiteIsAnHttpsSettingAndHiddenWithoutOne) {
	auto catcher = UrlCatcher();
	auto about = open<Dialog::AboutApp>();
	EXPECT_FALSE(about->websiteButton()->isVisible());
	Key(stack(), Qt::Key_Escape);

	Dialog::SetMakerWebsite("http://maker.example/");
	// An http address is not kept, so the setting stays empty until the https one is set.
	EXPECT_TRUE(Dialog::MakerWebsite().isEmpty());
	Dialog::SetMakerWebsite("https://maker.example/labels");
	about = open<Dialog::AboutApp>();
	ASSERT_TRUE(about->websiteButton()->isVisible());
	Click(about->websiteButton());
	// Checked before Flush: the address has to be opened during the click itself.
	EXPECT_EQ(catcher.opened, std::vector<QUrl>{ QUrl("https://maker.example/labels") });
	Flush();
	EXPECT_FALSE(about);
}

TEST_F(SmallDialogsTest, AboutAgreementsAndWithdrawalLeaveTheAboutDialogOpen) {
	auto agreements = std::vector<int>();
	Dialog::SetAgreementViewer([&](int type, const QFont &font, QWidget *parent) {
		EXPECT_EQ(parent, window.get());
		EXPECT_EQ(font.family(), settings->defaultFont().family());
		agreements.push_back(type);
	});
	auto modes = std::vector<int>();
	Dialog::SetUsagePolicyFactory([&](int mode, QWidget *parent) {
		EXPECT_EQ(parent, window.get());
		modes.push_back(mode);
		return object_ptr<Dialog::Content>(new Body());
	});
	const auto about = open<Dialog::AboutApp>();
	Click(about->agreementButton());
	Click(about->privacyButton());
	// The two buttons share one viewer and differ in the number they pass: 4 from the agreement
	// button, 5 from the privacy one.
	EXPECT_EQ(agreements, (std::vector<int>{ 4, 5 }));
	EXPECT_TRUE(about);

	Click(about->withdrawButton());
	EXPECT_EQ(modes, std::vector<int>{ 1 });
	ASSERT_TRUE(about);
	// The policy dialog lies over the about dialog instead of replacing it, hence two layers;
	// hideDialog then takes away the upper one.
	EXPECT_EQ(layers().size(), 2u);
	// Keeping the consent: the about dialog is back.
	Dialog::hideDialog();
	EXPECT_TRUE(about);
	EXPECT_TRUE(about->isVisible());
}

TEST_F(SmallDialogsTest, MissingLaterDialogsDoNothingAndSaySoOnce) {
	test::InstallIntegration().clear();
	auto about = open<Dialog::AboutApp>();
	Click(about->agreementButton());
	Click(about->privacyButton());
	Click(about->withdrawButton());
	Click(about->withdrawButton());
	EXPECT_TRUE(about);
	EXPECT_EQ(layers().size(), 1u);
	// The agreement and privacy buttons lack the same viewer, so their two clicks share one line.
	// The second withdraw click adds none either.
	EXPECT_EQ(CountLines("agreement viewer"), 1);
	EXPECT_EQ(CountLines("usage-policy dialog"), 1);
}

TEST_F(SmallDialogsTest, PrivacySwitchFollowsTheSetting) {
	auto changes = std::vector<int>();
	auto lifetime = rpl::lifetime();
	settings->dataCollectionChanges() | rpl::start_with_next([&](int value) {
		changes.push_back(value);
	}, lifetime);

	// Gives the test a known start; the change this may report is dropped, so that an entry seen
	// after opening can only come from the dialog.
	settings->setDataCollection(0);
	changes.clear();
	auto privacy = open<Dialog::PrivacySettings>();
	EXPECT_FALSE(privacy->switchButton()->checked());
	EXPECT_TRUE(changes.empty());
	// The design's size, taller where the description needs it.
	EXPECT_EQ(top()->width(), st::privacySettings.size.width());
	EXPECT_GE(top()->height(), st::privacySettings.size.height());

	// On and off again: twice told, back where it was, nothing written.
	privacy->switchButton()->setChecked(true);
	EXPECT_EQ(settings->dataCollection(), 1);
	privacy->switchButton()->setChecked(false);
	EXPECT_EQ(changes, (std::vector<int>{ 1, 0 }));
	EXPECT_EQ(settingsWrites, 0);

	// Closing is what writes, and it does so even though the setting is back at the 0 it started
	// with.
	Click(privacy->closeButton());
	Flush();
	EXPECT_FALSE(privacy);
	EXPECT_EQ(settingsWrites, 1);

	settings->setDataCollection(1);
	privacy = open<Dialog::PrivacySettings>();
	EXPECT_TRUE(privacy->switchButton()->checked());
}

TEST_F(SmallDialogsTest, PrivacyDescriptionWrapsWithinItsWidth) {
	const auto privacy = open<Dialog::PrivacySettings>();
	const auto label = privacy->descriptionLabel();
	EXPECT_EQ(label->width(), style::ConvertScale(390));
	EXPECT_TRUE(label->wordWrap());
	EXPECT_GT(
		label->heightForWidth(label->width()),
		QFontMetrics(label->font()).height());
	// The label gets exactly the height its wrapped text needs, and the dialog has to reach at
	// least down to the label's bottom edge, or the last lines would be cut off.
	EXPECT_EQ(label->height(), label->heightForWidth(label->width()));
	EXPECT_EQ(privacy->width(), st::privacySettings.size.width());
	EXPECT_GE(privacy->height(), label->y() + label->height());
}

TEST_F(SmallDialogsTest, PrivacySwitchedOffStaysOffAfterARestart) {
	auto passcode = std::optional<QByteArray>();
	{
		// The first run ends with this block. Its storage is destroyed before the second one is
		// made, so the two never work side by side.
		auto storage = Storage::Storage(
			*settings,
			std::make_unique<FakePasscodeStore>(passcode));
		ASSERT_EQ(settings->dataCollection(), 1);
		const auto privacy = open<Dialog::PrivacySettings>();
		Click(privacy->switchButton());
		EXPECT_EQ(settings->dataCollection(), 0);
		Click(privacy->closeButton());
		Flush();
		EXPECT_FALSE(privacy);
	}
	// A separate object that only the second Storage touches, so the choice made in the first run
	// has to reach it through that Storage.
	auto restarted = Core::Settings();
	{
		auto storage = Storage::Storage(
			restarted,
			std::make_unique<FakePasscodeStore>(passcode));
	}
	EXPECT_EQ(restarted.dataCollection(), 0);
}

TEST_F(SmallDialogsTest, CableDialogStoresTheSkipFlagOnlyWhenStartedTicked) {
	// The name is followed by what the user does (ticked, start), the state around it (flagBefore,
	// editorAccepts) and the expected outcome. Here told counts change notifications and writes
	// counts stores, which can differ: with the flag already set, starting ticked writes once but
	// tells nobody.
	struct Case {
		const char *name = "";
		bool ticked = false;
		bool start = false;
		bool flagBefore = false;
		bool editorAccepts = true;
		bool flagAfter = false;
		int writes = 0;
		int told = 0;
		int opened = 0;
	};
	// The flag is stored only when the box is ticked and the dialog is left by the start button.
	// The last row shows that this does not depend on the editor: the opener returns false, yet
	// the flag is set and written once.
	const Case cases[] = {
		{ "start", false, true, false, true, false, 0, 0, 1 },
		{ "start ticked", true, true, false, true, true, 1, 1, 1 },
		{ "close ticked", true, false, false, true, false, 0, 0, 0 },
		{ "start ticked, flag set", true, true, true, true, true, 1, 0, 1 },
		{ "ten tabs open", true, true, false, false, true, 1, 1, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		settings->setSkipCableLabelDialog(c.flagBefore);
		// Preparing the flag may itself count as a write or a change, so the counter is reset and
		// the subscription made only after it.
		settingsWrites = 0;
		auto told = 0;
		// Declared after told, so the subscription ends before the counter it changes goes away.
		auto lifetime = rpl::lifetime();
		settings->skipCableLabelDialogChanges(
		) | rpl::start_with_next([&](bool) { ++told; }, lifetime);
		auto opened = 0;
		Dialog::SetCableEditorOpener([&] {
			++opened;
			return c.editorAccepts;
		});

		const auto cable = open<Dialog::CreateCable>(LayerOption::ReplaceShown);
		cable->checkBox()->setChecked(c.ticked);
		// The casts give both branches of the conditional the same type.
		Click(c.start
			? static_cast<QWidget*>(cable->startButton())
			: static_cast<QWidget*>(cable->closeButton()));
		Flush();
		EXPECT_FALSE(cable);
		EXPECT_EQ(settings->skipCableLabelDialog(), c.flagAfter);
		EXPECT_EQ(settingsWrites, c.writes);
		EXPECT_EQ(told, c.told);
		EXPECT_EQ(opened, c.opened);
	}
}

TEST_F(SmallDialogsTest, CableDialogPlacesItsParts) {
	const auto cable = open<Dialog::CreateCable>();
	EXPECT_EQ(top()->size(), QSize(810, 370));
	EXPECT_EQ(cable->picture()->geometry(), QRect(20, 20, 370, 330));
	EXPECT_EQ(cable->checkBox()->pos(), QPoint(415, 268));
	EXPECT_EQ(cable->startButton()->pos(), QPoint(415, 302));
	// QRect::topRight() names the last column inside the rectangle, x + width - 1, so a margin of
	// 20 in a width of 810 ends at 789.
	EXPECT_EQ(
		cable->closeButton()->geometry().topRight(),
		QPoint(810 - 20 - 1, 20));
	EXPECT_EQ(cable->checkBox()->objectName(), "CheckBox");
	EXPECT_FALSE(cable->checkBox()->isTristate());
	// At ratio 1 the picture is drawn from an image of the label's size.
	EXPECT_EQ(cable->pictureImageSize().width() <= 370, true);
	EXPECT_TRUE(cable->pictureImageSize().width() == 370
		|| cable->pictureImageSize().height() == 330);
}

} // namespace
} // namespace test::dialogs

#include "small_dialogs_test.moc"
