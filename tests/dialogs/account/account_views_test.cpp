/*
 * Drives the log-out box, the counting text edit and the feedback page as real widgets against a
 * fake back end. What the dialogs would fetch from outside, such as the save prompt, the chosen
 * files, the picture store and the printer, comes from lambdas installed through static setters,
 * and these read fixture members when called, so a test can change an answer after its widget
 * exists. Clicks and submits finish through the event loop, so outcomes are mostly awaited with
 * WaitUntil. The lambdas capture the fixture, which is why teardown resets them before the base
 * class cleans up. The last fixture uses a main window with documents and leaves the log-out steps
 * at the program's own.
 */
#include "account_fixture.h"

#include "dialogs/account/feedback.h"
#include "dialogs/account/logined_notice.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "main_fixture.h"
#include "main_widget/main_window.h"
#include "network/net_rest_client.h"
#include "network/off_gui_work.h"
#include "support/nested_loop_guard.h"
#include "support/crafted_pictures.h"
#include "support/replies_settled.h"
#include "support/slowness.h"
#include "ui/widgets/custom_text_edit.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace test::account;
using Dialog::LoginedNotice;
using Graphics::Feedback;
using test::HttpResponse;

// The log-out box.

class LogoutBox : public AccountTest {
public:
	// The steps are static and capture this fixture, so they are reset before the base teardown
	// runs the event loop again. The empty set also gives RealStepsEndTheLocalLogin the program's
	// own steps, since that test installs none.
	void TearDown() override {
		LoginedNotice::SetSteps({});
		AccountTest::TearDown();
	}
	// Names of the steps in the order they ran; show() does not clear it, so a test that shows the
	// box twice has to.
	std::vector<QString> steps;
	// What the faked save prompt reports. It is read when the step runs, so a test may set it at
	// any point before the click.
	bool answer = true;

	// Installs the recording steps and shows a box over the fixture's window. The result is a
	// QPointer because the box is deleted when it closes: tests wait for the pointer to turn null
	// instead of holding an owner.
	QPointer<LoginedNotice> show() {
		LoginedNotice::SetSteps({
			.askToSave = [this](std::function<void(bool)> done) {
				steps.push_back("ask");
				// The answer is given inside the call, so the steps that follow it can run within
				// the same click.
				done(answer);
			},
			.closeCloudDocuments = [this] { steps.push_back("close cloud"); },
			.logout = [this] { steps.push_back("logout"); },
			.clearStoredToken = [this] { steps.push_back("token"); },
			.writeSettings = [this] { steps.push_back("write"); },
		});
		const auto box = new LoginedNotice(1, window.get());
		const auto result = QPointer<LoginedNotice>(box);
		Dialog::show(
			object_ptr<Dialog::Content>(box),
			Dialog::LayerOption::ReplaceShown);
		return result;
	}
};

TEST_F(LogoutBox, AccountLineMasksThePhone) {
	const auto cases = std::vector<std::tuple<QString, QString, QString>>{
		{ "12345678901", "", "123****8901" },
		{ "12345", "", "123****" },
		{ "123", "", "123" },
		{ "", "ann@mail.example", "ann" },
		{ "", "a@b@mail.example", "a@b" },
		{ "", "plain", "plain" },
		{ "13912345678", "ann@mail.example", "139****5678" },
		{ "", "", "" },
	};
	for (const auto &[phone, email, shown] : cases) {
		EXPECT_EQ(LoginedNotice::AccountLine(phone, email), shown)
			<< phone.toStdString() << ' ' << email.toStdString();
	}
}

TEST_F(LogoutBox, LogOutRunsItsStepsInOrder) {
	login().setUserInfo({ .userId = 3, .phone = "13912345678" });
	const auto box = show();
	ASSERT_TRUE(box);
	EXPECT_EQ(box->accountLabel()->text(), "139****5678");
	EXPECT_EQ(box->confirmButton()->text(), "Log Out");
	EXPECT_EQ(box->size(), QSize(500, 208));
	Click(box->confirmButton());
	EXPECT_TRUE(WaitUntil([&] { return !box; }));
	// The prompt has to come first, as its answer decides whether the others run at all. Comparing
	// the whole list also catches a step that ran twice.
	EXPECT_EQ(steps, (std::vector<QString>{
		"ask", "close cloud", "logout", "token", "write" }));
}

TEST_F(LogoutBox, CancelAndCloseChangeNothing) {
	for (const auto close : { false, true }) {
		// Both rounds share one fixture, so what the first recorded must not leak into the second.
		steps.clear();
		const auto box = show();
		// The casts give both branches of the conditional the same pointer type.
		Click(close
			? static_cast<QWidget*>(box->closeButton())
			: static_cast<QWidget*>(box->cancelButton()));
		EXPECT_TRUE(WaitUntil([&] { return !box; }));
		EXPECT_TRUE(steps.empty());
	}
}

TEST_F(LogoutBox, DeclinedSavePromptKeepsTheLogin) {
	answer = false;
	const auto box = show();
	Click(box->confirmButton());
	// Nothing signals that a box stays open, so there is no condition to wait for; the short spin
	// gives a wrongly started close or a later step time to show.
	Spin(30);
	EXPECT_TRUE(box);
	EXPECT_EQ(steps, std::vector<QString>{ "ask" });
}

TEST_F(LogoutBox, RealStepsEndTheLocalLogin) {
	login().setToken("tok-1");
	settings().setToken("tok-1");
	const auto box = new LoginedNotice(1, window.get());
	Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption::ReplaceShown);
	Click(box->confirmButton());
	// The wait looks at the login's token alone. The checks below therefore also demand that the
	// stored token, the settings write and the login event are done by the time that pass of the
	// event loop ends.
	EXPECT_TRUE(WaitUntil([&] { return login().token().isEmpty(); }));
	EXPECT_TRUE(settings().token().isEmpty());
	EXPECT_EQ(settingsWrites, 1);
	// The base fixture collects what loginResEvent sends in codes; logging out has to send 8
	// there.
	EXPECT_NE(std::find(codes.begin(), codes.end(), 8), codes.end());
	// An avatar that does not load shows the fallback picture.
	EXPECT_FALSE(LoginedNotice(1, window.get()).avatar()->image().isNull());
}

// The counting text edit.

class CountingEdit : public AccountTest {
public:
	// Built with the fixture object, before SetUp runs, and without a parent, so the unique_ptr is
	// the sole owner. The limit is 500 UTF-16 units.
	std::unique_ptr<Ui::CustomTextEdit> edit = std::make_unique<Ui::CustomTextEdit>(
		st::feedbackMsgEdit,
		nullptr,
		500);
};

TEST_F(CountingEdit, CountsAndCutsInUtf16Units) {
	EXPECT_EQ(edit->counter()->text(), "0/500");
	EXPECT_EQ(edit->styleSheet(), edit->emptySheet());
	edit->setPlainText("a");
	EXPECT_EQ(edit->counter()->text(), "1/500");
	EXPECT_EQ(edit->styleSheet(), edit->filledSheet());
	edit->setPlainText(QString(600, 'x'));
	EXPECT_EQ(edit->toPlainText(), QString(500, 'x'));
	EXPECT_EQ(edit->counter()->text(), "500/500");
	// This character lies outside the basic plane, so QString stores it as a surrogate pair and
	// the counter shows 2 for it.
	const auto emoji = QString::fromUtf8("😀");
	edit->setPlainText(emoji);
	EXPECT_EQ(edit->counter()->text(), "2/500");
	// A pair across the limit goes whole.
	edit->setPlainText(QString(499, 'x') + emoji);
	// 499 + 2 = 501 units. Cutting at exactly 500 would leave half of the pair behind, so the text
	// ends at 499 instead.
	EXPECT_EQ(edit->toPlainText(), QString(499, 'x'));
	// The first text has the pair across the limit, the second has it just inside: 498 + 2 = 500,
	// then "y" is cut. A low surrogate at the end is fine, but a high one would mean a split pair.
	for (const auto &text : { QString(499, 'x') + emoji, QString(498, 'x') + emoji + "y" }) {
		const auto cut = Ui::CustomTextEdit::Cut(text, 500);
		EXPECT_LE(cut.size(), 500);
		EXPECT_FALSE(cut.back().isHighSurrogate());
	}
	edit->clear();
	EXPECT_EQ(edit->styleSheet(), edit->emptySheet());
	EXPECT_EQ(edit->counter()->text(), "0/500");
}

// The edit holds 499 "a" and a "z". Inserting "M" at position 10 makes 501 units and the cut takes
// the last one, the "z", so the text now ends in "a". Refusing the typed character instead would
// leave the "z" in place.
TEST_F(CountingEdit, TypingInAFullEditDropsTheLastCharacter) {
	edit->setPlainText(QString(499, 'a') + "z");
	auto cursor = edit->textCursor();
	cursor.setPosition(10);
	cursor.insertText("M");
	const auto text = edit->toPlainText();
	EXPECT_EQ(text.size(), 500);
	EXPECT_EQ(text.at(10), 'M');
	EXPECT_EQ(text.back(), 'a');
}

TEST_F(CountingEdit, LoweredLimitCutsAtTheNextChange) {
	edit->setPlainText(QString(120, 'a'));
	edit->setTotalChars(100);
	// Lowering the limit updates the counter but leaves the text alone, so the count may exceed
	// the limit until the next edit. The inserted "b" then makes 121 units, which are cut to 100.
	EXPECT_EQ(edit->counter()->text(), "120/100");
	EXPECT_EQ(edit->toPlainText().size(), 120);
	edit->textCursor().insertText("b");
	EXPECT_EQ(edit->toPlainText().size(), 100);
	EXPECT_EQ(edit->counter()->text(), "100/100");
}

TEST_F(CountingEdit, PastesPlainTextOnly) {
	auto data = QMimeData();
	data.setHtml("<b>bold</b> <img src='x.png'>");
	data.setText("bold");
	// insertFromMimeData is protected in Qt's text edit; the using declarations make it callable
	// here and inherit the constructor.
	struct Probe : Ui::CustomTextEdit {
		using CustomTextEdit::CustomTextEdit;
		using CustomTextEdit::insertFromMimeData;
	};
	auto probe = Probe(st::feedbackMsgEdit, nullptr, 500);
	probe.insertFromMimeData(&data);
	EXPECT_EQ(probe.toPlainText(), "bold");
	EXPECT_FALSE(probe.toHtml().contains("<img"));
	// Qt writes bold text as font-weight:600 in toHtml, so its absence shows that the HTML half of
	// the clipboard data was ignored.
	EXPECT_FALSE(probe.toHtml().contains("font-weight:600"));
	probe.insertFromMimeData(&data);
	auto long600 = QMimeData();
	long600.setText(QString(600, 'p'));
	probe.clear();
	// Pasting is held to the same limit as setting the text: 600 units come out as 500.
	probe.insertFromMimeData(&long600);
	EXPECT_EQ(probe.toPlainText().size(), 500);
}

// The feedback page.

class FeedbackPage : public AccountTest {
public:
	void SetUp() override {
		AccountTest::SetUp();
		// A fatal failure here makes the framework skip the test body but still run TearDown,
		// which copes with a page that was never created.
		ASSERT_TRUE(files.isValid());
		// Installed before the page is built. Apart from the fixed store address, machine type
		// table and date, these sources read the members on each call, so tests change chosen,
		// failing, printer or system on a living page.
		Feedback::SetSources({
			.chooseFiles = [this](QString, QString, QString) { return chosen; },
			.upload = [this](QString key, QString path) {
				// Runs off the GUI thread; the page reads the list after.
				++*uploading;
				// The count above is raised before this wait, so a test can tell that an upload
				// has begun while it is still held. Whoever sets the flag must clear it again, or
				// the worker never returns.
				while (*holdUploads) {
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
				}
				// Refused uploads are recorded as well, so the length of the list is the number of
				// attempts that got past the hold.
				uploads.push_back(key);
				return !failing.contains(path);
			},
			.storageDomain = [] { return QString("https://store.example/"); },
			.printer = [this] { return printer; },
			.machineType = [](QString name) {
				// A negative type stands for an unknown printer, and the page then leaves
				// machineType out of the feedback.
				return (name == "K28-A") ? 12 : -1;
			},
			.system = [this] { return system; },
			.today = [] { return QDate(2026, 3, 4); },
		});
		page = std::make_unique<Feedback>(window.get());
		page->resize(1000, 700);
		page->show();
	}
	void TearDown() override {
		// The page goes first: it was built on the window that the base class destroys, and its
		// sources capture this fixture.
		page = nullptr;
		Feedback::SetSources({});
		AccountTest::TearDown();
	}
	// Writes a small readable PNG into the temporary folder and returns its path. Using a name
	// again overwrites the earlier file.
	QString picture(const QString &name) {
		const auto path = files.filePath(name);
		auto image = QImage(30, 20, QImage::Format_RGB32);
		image.fill(Qt::red);
		EXPECT_TRUE(image.save(path, "PNG"));
		return path;
	}
	// The name looks like a picture but the content is plain text, so refusing it takes a look
	// into the file. The file is closed, and so flushed, when the function returns.
	QString broken(const QString &name) {
		const auto path = files.filePath(name);
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("not a picture");
		return path;
	}
	// Fills in both fields, submits and returns the JSON body that the fake back end received. The
	// page must not be sending already, and exactly one new feedback has to arrive.
	QJsonObject sent(const QString &message, const QString &contact) {
		page->messageEdit()->setPlainText(message);
		page->contactEdit()->setText(contact);
		const auto before = backEnd.feedbacks().size();
		page->submit();
		// The answer comes later; the button rests meanwhile.
		EXPECT_TRUE(page->sending());
		EXPECT_TRUE(page->submitButton()->isDisabled());
		EXPECT_TRUE(WaitUntil([&] { return !page->sending(); }));
		const auto all = backEnd.feedbacks();
		EXPECT_EQ(all.size(), before + 1);
		// EXPECT does not stop the function, so this return keeps all.back() from being called on
		// an empty list.
		if (all.size() != before + 1) {
			return {};
		}
		auto error = QJsonParseError();
		const auto document = QJsonDocument::fromJson(all.back(), &error);
		EXPECT_EQ(error.error, QJsonParseError::NoError) << all.back().toStdString();
		return document.object();
	}

	QTemporaryDir files;
	QStringList chosen;
	QStringList failing;
	// Filled on the upload's thread without a lock, so read it after the page has stopped sending.
	QStringList uploads;
	// While set, an upload waits: the store holds its answer.
	std::shared_ptr<std::atomic<bool>> holdUploads
		= std::make_shared<std::atomic<bool>>(false);
	// Uploads begun so far. It is atomic because a test polls it while the upload's thread raises
	// it.
	std::shared_ptr<std::atomic<int>> uploading
		= std::make_shared<std::atomic<int>>(0);
	// With the flag set, the name is sent as machineSn. The default gives an empty machineSn and
	// no machineType.
	std::pair<bool, QString> printer = { false, QString() };
	Feedback::SystemInfo system = {
		.productType = "debian",
		.productVersion = "12",
		.kernelType = "linux",
		.kernelVersion = "6.1.0",
		.hostName = "desk",
		.architecture = "x86_64",
	};
	std::unique_ptr<Feedback> page;
};

TEST_F(FeedbackPage, SubmitNeedsAMessageAndAContact) {
	EXPECT_FALSE(!page->submitButton()->isDisabled());
	// A single blank counts as text: the button depends on the fields being non-empty, without
	// trimming.
	page->messageEdit()->setPlainText(" ");
	EXPECT_FALSE(!page->submitButton()->isDisabled());
	page->contactEdit()->setText(" ");
	EXPECT_TRUE(!page->submitButton()->isDisabled());
	page->messageEdit()->clear();
	EXPECT_FALSE(!page->submitButton()->isDisabled());
}

TEST_F(FeedbackPage, BodyReadsBackAsTyped) {
	// Each part can break a body put together from text: quotes, the backslash and the line break
	// need JSON escapes, %1 and %2 would be taken for place markers by QString::arg, and the last
	// letter is not ASCII.
	const auto message = QString("He said \"hi\" \\ then\nleft %1 at 100%2 ü");
	const auto body = sent(message, "me@example.test");
	EXPECT_EQ(body.value("feedbackContent").toString(), message);
	EXPECT_EQ(body.value("email").toString(), "me@example.test");
	EXPECT_EQ(body.value("nickname").toString(), "");
	EXPECT_EQ(body.value("platform").toInt(), 2);
	EXPECT_EQ(body.value("systemType").toInt(), 8);
	EXPECT_EQ(body.value("appVersion").toString(), "1.9.0");
	// The product type and version are joined without a separator, the remaining parts with
	// commas.
	EXPECT_EQ(body.value("systemVersion").toString(), "debian12,linux,6.1.0,desk,x86_64");
	EXPECT_EQ(body.value("feedbackImage").toString(), "");
	EXPECT_EQ(body.value("machineSn").toString(), "");
	EXPECT_FALSE(body.contains("machineType"));
	EXPECT_EQ(body.value("languageType").toInt(), 3);
	// Checked on the raw bytes: with machineType left out, machineSn is the last member and no
	// comma may follow it.
	EXPECT_TRUE(backEnd.feedbacks().back().endsWith("\"machineSn\": \"\" }"));
}

TEST_F(FeedbackPage, SystemTextAndTypeAndPrinter) {
	// The match ignores case and accepts a longer name such as "kylinOS".
	EXPECT_EQ(Feedback::SystemType("Kylin"), 6);
	EXPECT_EQ(Feedback::SystemType("kylinOS"), 6);
	EXPECT_EQ(Feedback::SystemType("UOS"), 7);
	EXPECT_EQ(Feedback::SystemType("ubuntu"), 8);
	// The full text would have 21 + 60 + 7 = 88 characters; the page sends 49.
	system.hostName = QString(60, 'h');
	auto body = sent("m", "c");
	EXPECT_EQ(body.value("systemVersion").toString().size(), 49);

	printer = { true, "K28-A" };
	body = sent("m", "c");
	EXPECT_EQ(body.value("machineSn").toString(), "K28-A");
	EXPECT_EQ(body.value("machineType").toInt(), 12);
	printer = { true, "Other" };
	body = sent("m", "c");
	EXPECT_EQ(body.value("machineSn").toString(), "Other");
	EXPECT_FALSE(body.contains("machineType"));
}

TEST_F(FeedbackPage, PicturesUpToThreeAreSentAndAnUnreadableOneIsNamed) {
	// Three places for five files: "0.png" uses up one without giving a tile, "1.png" and "2.png"
	// take the others, and the last two are not considered, which leaves a count of 2.
	chosen = QStringList{
		broken("0.png"),
		picture("1.png"),
		picture("2.png"),
		picture("3.png"),
		picture("4.png"),
	};
	page->addSelectedImage();
	// The unreadable first file keeps its place, and the user hears of it.
	EXPECT_EQ(page->imageCount(), 2);
	EXPECT_TRUE(ShownToasts().contains(QString::fromUtf8(
		"“0.png” was not attached: it is not a picture that can be read.")));
	EXPECT_TRUE(page->addImageButton()->isVisible());
	chosen = QStringList{ picture("5.png"), picture("6.png") };
	// Two pictures are held, so one of these two still fits. The add button hides as soon as the
	// count reaches three.
	page->addSelectedImage();
	EXPECT_EQ(page->imageCount(), 3);
	EXPECT_FALSE(page->addImageButton()->isVisible());

	const auto body = sent("m", "c");
	ASSERT_EQ(uploads.size(), 3u);
	for (const auto &key : uploads) {
		EXPECT_TRUE(key.startsWith("business/app/template/20260304/")) << key.toStdString();
		EXPECT_TRUE(key.endsWith(".png"));
		// The 40 characters after the prefix include the 4 of ".png", which leaves 36 for the name
		// itself.
		EXPECT_EQ(key.size(), QString("business/app/template/20260304/").size() + 40);
	}
	// Every link is followed by a comma, the last one too, so the number of commas equals the
	// number of pictures.
	EXPECT_EQ(
		body.value("feedbackImage").toString(),
		"https://store.example/" + uploads[0]
			+ ",https://store.example/" + uploads[1]
			+ ",https://store.example/" + uploads[2] + ",");
	// Sent: the message and the pictures go, the contact stays.
	EXPECT_TRUE(ShownToasts().contains("Feedback Sent!"));
	EXPECT_TRUE(page->messageEdit()->toPlainText().isEmpty());
	EXPECT_EQ(page->contactEdit()->text(), "c");
	// The tiles may go a little after sending has ended, so their count is awaited rather than
	// checked at once.
	EXPECT_TRUE(WaitUntil([&] { return page->imageCount() == 0; }));
	EXPECT_TRUE(page->addImageButton()->isVisible());
}

// A picture the store refuses is never reported as sent: nothing is posted
// and the page keeps all it holds for another try.
TEST_F(FeedbackPage, ARefusedUploadPostsNothingAndKeepsThePage) {
	// The index says which of the two pictures the store refuses, so that a failure at the start
	// and one after a successful upload are both covered.
	for (const auto refused : { 0, 1 }) {
		SCOPED_TRACE(refused);
		HideToasts();
		page->removeAllImages();
		uploads.clear();
		chosen = QStringList{ picture("1.png"), picture("2.png") };
		page->addSelectedImage();
		// Waiting for exactly two also lets the tiles of the previous round disappear.
		ASSERT_TRUE(WaitUntil([&] { return page->imageCount() == 2; }));
		failing = QStringList{ chosen[refused] };
		page->messageEdit()->setPlainText("message");
		page->contactEdit()->setText("contact");
		const auto before = backEnd.feedbacks().size();
		page->submit();
		// The pictures go off the GUI thread; the outcome comes later.
		EXPECT_TRUE(WaitUntil([&] { return !page->sending(); }));
		EXPECT_EQ(backEnd.feedbacks().size(), before);
		// Pictures go up one after the other and stop at the first refusal: refusing index 0 means
		// one attempt, index 1 means two.
		EXPECT_EQ(int(uploads.size()), refused + 1);
		EXPECT_FALSE(ShownToasts().contains("Feedback Sent!"));
		EXPECT_TRUE(ShownToasts().contains(
			"The pictures could not be sent, so the feedback was not"
			" submitted. Please try again."));
		EXPECT_EQ(page->messageEdit()->toPlainText(), "message");
		EXPECT_EQ(page->contactEdit()->text(), "contact");
		EXPECT_EQ(page->imageCount(), 2);
	}
	// The page still holds both pictures from the last round, so this is the user's second try
	// with nothing chosen again.
	failing.clear();
	const auto body = sent("message", "contact");
	EXPECT_EQ(body.value("feedbackImage").toString().count(','), 2);
	EXPECT_TRUE(ShownToasts().contains("Feedback Sent!"));
}

// Pictures are read within the budget of any picture from outside: a large
// one is shrunk for its tile, one beyond the budget is refused with a
// message, and a pipe named like a picture is never waited on.
TEST_F(FeedbackPage, PicturesAreReadWithinTheBudget) {
	// One bit per pixel keeps the big samples affordable: 11000 x 11000 pixels take about 15 MB
	// this way, against 484 MB at 32 bits.
	const auto mono = [&](const QString &name, QSize size) {
		const auto path = files.filePath(name);
		auto image = QImage(size, QImage::Format_Mono);
		image.fill(1);
		EXPECT_TRUE(image.save(path, "PNG"));
		return path;
	};
	// Returns the picture of the last tile label found, which the test takes for the newest tile,
	// or a null image when there is none.
	const auto lastTile = [&] {
		auto shown = QImage();
		for (const auto label : page->findChildren<QLabel*>()) {
			if (dynamic_cast<Feedback::CustomImageView*>(label->parentWidget())) {
				shown = label->pixmap(Qt::ReturnByValue).toImage();
			}
		}
		return shown;
	};
	const auto fifo = files.filePath("pipe.png");
	// Opening a pipe for reading normally blocks until somebody writes to it, so a page that
	// simply opened this file would hang the test.
	ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

	chosen = QStringList{ mono("wide.png", QSize(3000, 1500)) };
	page->addSelectedImage();
	ASSERT_EQ(page->imageCount(), 1);
	// The longer side is fitted to 80 and the ratio kept: 3000 x 1500 becomes 80 x 40, before
	// interface scaling.
	EXPECT_EQ(
		lastTile().size(),
		QSize(style::ConvertScale(80), style::ConvertScale(40)));
	EXPECT_TRUE(ShownToasts().isEmpty());

	// 25 megapixels, within the limits: shrunk for its tile, not blank.
	chosen = QStringList{ mono("large.png", QSize(5000, 5000)) };
	page->addSelectedImage();
	ASSERT_EQ(page->imageCount(), 2);
	const auto tile = lastTile();
	EXPECT_EQ(tile.size(), QSize(style::ConvertScale(80), style::ConvertScale(80)));
	EXPECT_NE(tile.pixel(0, 0), 0u);
	EXPECT_TRUE(ShownToasts().isEmpty());

	// Each refusal names the file and its own reason: past the pixel limit
	// of any picture, damaged, not to be opened (a pipe).
	const auto damaged = files.filePath("damaged.png");
	{
		auto file = QFile(damaged);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// 60 bytes reach past the PNG signature and header but not through the pixel data, so the
		// file is recognised as a picture and then fails while being decoded. That earns it a
		// different message from a file that is no picture.
		file.write(test::LargePng(400, 300).left(60));
	}
	// The first sample has 11000 x 11000 = 121 million pixels, above the limit of 108 million that
	// its message names.
	const auto refusals = std::vector<std::pair<QString, const char*>>{
		{ mono("huge.png", QSize(11000, 11000)),
			"“huge.png” was not attached: the picture is too large"
			" (at most 64 MB and 108 million pixels)." },
		{ damaged, "“damaged.png” was not attached: the picture is damaged." },
		{ fifo, "“pipe.png” was not attached: the file could not be opened." },
	};
	for (const auto &[path, text] : refusals) {
		SCOPED_TRACE(path.toStdString());
		HideToasts();
		chosen = QStringList{ path };
		page->addSelectedImage();
		EXPECT_EQ(page->imageCount(), 2);
		// The whole list is compared, so a second toast or a leftover one fails the check too.
		EXPECT_EQ(ShownToasts(), QStringList{ QString::fromUtf8(text) });
	}
	// Refused together, each is named.
	HideToasts();
	page->removeAllImages();
	chosen = QStringList{ damaged, fifo };
	page->addSelectedImage();
	// Both messages have to share one toast, separated by a space. Two toasts would be joined by
	// the slash here and not match.
	EXPECT_EQ(ShownToasts().join("/").toStdString(), (QString::fromUtf8(refusals[1].second)
		+ ' ' + QString::fromUtf8(refusals[2].second)).toStdString());
}

TEST_F(FeedbackPage, EmptyChoiceSaysInvalidImage) {
	chosen = QStringList();
	page->addSelectedImage();
	EXPECT_TRUE(ShownToasts().contains("Invalid Image"));
	EXPECT_EQ(page->imageCount(), 0);
}

TEST_F(FeedbackPage, RemovingATileAllowsAnother) {
	chosen = QStringList{ picture("1.png"), picture("2.png"), picture("3.png") };
	page->addSelectedImage();
	ASSERT_EQ(page->imageCount(), 3);
	auto tiles = std::vector<Feedback::CustomImageView*>();
	for (const auto child : page->findChildren<QWidget*>()) {
		if (const auto tile = dynamic_cast<Feedback::CustomImageView*>(child)) {
			tiles.push_back(tile);
		}
	}
	ASSERT_EQ(tiles.size(), 3u);
	Click(tiles.front()->removeButton());
	// The click starts the removal, but the count may drop later, from the event loop.
	EXPECT_TRUE(WaitUntil([&] { return page->imageCount() == 2; }));
	EXPECT_EQ(page->imageCount(), 2);
	EXPECT_TRUE(page->addImageButton()->isVisible());
}

TEST_F(FeedbackPage, RepliesDecideWhatStays) {
	struct Case {
		const char *name;
		HttpResponse reply;
		QString toast;
		bool messageKept;
		bool contactKept;
	};
	// Code 200 empties the message and keeps the contact, 20002 empties both, and another code, a
	// body that is not JSON or an error status keeps both for another try.
	const auto cases = std::vector<Case>{
		{ "sent", HttpResponse::Json(R"({"code":200,"data":null})"),
			"Feedback Sent!", false, true },
		{ "limit", HttpResponse::Json(R"({"code":20002,"msg":"limit"})"),
			"Maximum 5 submissions allowed per 24 hours", false, false },
		{ "other", HttpResponse::Json(R"({"code":500})"), "Feedback Failed!", true, true },
		{ "html", HttpResponse::Json("<html>"), "Feedback Failed!", true, true },
		{ "error", HttpResponse::Status(502), "Feedback Failed!", true, true },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		HideToasts();
		backEnd.setAccountReply("/api/feedback/v2/addFeedback", c.reply);
		// Filled in again in each round, because an earlier reply may have emptied the fields and
		// Submit needs both.
		page->messageEdit()->setPlainText("message");
		page->contactEdit()->setText("contact");
		page->submit();
		EXPECT_TRUE(WaitUntil([&] { return !page->sending(); }));
		EXPECT_TRUE(ShownToasts().contains(c.toast));
		EXPECT_EQ(page->messageEdit()->toPlainText().isEmpty(), !c.messageKept);
		EXPECT_EQ(page->contactEdit()->text().isEmpty(), !c.contactKept);
	}
}

TEST_F(FeedbackPage, APageClosedBeforeTheAnswerIsLeftAlone) {
	auto slow = HttpResponse::Json(R"({"code":200,"data":null})");
	slow.delay = test::Scaled(300);
	backEnd.setAccountReply("/api/feedback/v2/addFeedback", slow);
	page->messageEdit()->setPlainText("message");
	page->contactEdit()->setText("contact");
	const auto waits = Net::RestClient::GuiThreadWaits();
	HideToasts();
	page->submit();
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	EXPECT_TRUE(page->sending());
	// The request must have reached the back end before the page is destroyed; otherwise the test
	// would not cover an answer that arrives for a page already gone.
	ASSERT_TRUE(WaitUntil([&] {
		return requests("/api/feedback/v2/addFeedback") == 1;
	}));
	page = nullptr;
	// The late answer has to be handled first, or the missing toast would prove nothing.
	test::WaitForReplies();
	EXPECT_FALSE(ShownToasts().contains("Feedback Sent!"));
}

// The pictures go to the store off the GUI thread: Submit returns at once
// without running any event, the window's timers fire while the store
// holds its answer, Submit rests busy meanwhile and cannot send twice, and
// the feedback follows. A page closed meanwhile is left alone.
TEST_F(FeedbackPage, PictureUploadsLeaveTheWindowLive) {
	chosen = QStringList{ picture("1.png"), picture("2.png") };
	page->addSelectedImage();
	ASSERT_TRUE(WaitUntil([&] { return page->imageCount() == 2; }));
	page->messageEdit()->setPlainText("message");
	page->contactEdit()->setText("contact");
	const auto before = backEnd.feedbacks().size();
	const auto waits = Net::RestClient::GuiThreadWaits();
	*holdUploads = true;
	{
		// The guard covers the call to submit() alone; zero passes mean that it ran no event loop
		// of its own.
		auto guard = test::NestedLoopGuard();
		page->submit();
		EXPECT_EQ(guard.passes(), 0);
	}
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	EXPECT_TRUE(page->sending());
	EXPECT_TRUE(page->submitButton()->isDisabled());
	auto fired = false;
	// This timer can fire only if the GUI thread gets back to its event loop while the upload is
	// held.
	QTimer::singleShot(0, [&] { fired = true; });
	ASSERT_TRUE(WaitUntil([&] { return fired && *uploading > 0; }));
	EXPECT_TRUE(page->submitButton()->isShowingLoading());
	page->submit();
	// The first picture is still held and the second waits its turn, so a count above 1 would mean
	// that the second submit() had started uploads of its own.
	EXPECT_EQ(uploading->load(), 1);
	*holdUploads = false;
	ASSERT_TRUE(WaitUntil([&] { return !page->sending(); }));
	EXPECT_EQ(backEnd.feedbacks().size(), before + 1);
	EXPECT_EQ(uploads.size(), 2);
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);

	// Closed while the store holds a picture: nothing is posted for it.
	*uploading = 0;
	// The successful feedback emptied the message but kept the contact, so the message alone has
	// to be typed again.
	page->messageEdit()->setPlainText("again");
	chosen = QStringList{ picture("3.png") };
	page->addSelectedImage();
	ASSERT_TRUE(WaitUntil([&] { return page->imageCount() == 1; }));
	*holdUploads = true;
	HideToasts();
	page->submit();
	ASSERT_TRUE(WaitUntil([&] { return *uploading > 0; }));
	// Destroyed while the worker still waits in the upload; the hold is lifted afterwards so that
	// the worker finishes with no page to report to.
	page = nullptr;
	*holdUploads = false;
	// The worker still uses this fixture's members, so it must be done before the test ends. Only
	// then do the checks below count.
	ASSERT_TRUE(WaitUntil([&] { return !Net::OffGuiWorkRunning(); }));
	test::WaitForReplies();
	EXPECT_EQ(backEnd.feedbacks().size(), before + 1);
	EXPECT_FALSE(ShownToasts().contains("Feedback Sent!"));
}

TEST_F(FeedbackPage, ContactFollowsTheLoggedInUser) {
	login().setToken("tok");
	login().setUserInfo({ .userId = 1, .nickname = "Ann", .phone = "139", .email = "a@x.test" });
	page->setUserText();
	// In English the email is filled in; after the switch to Chinese below it is the phone number.
	EXPECT_EQ(page->contactEdit()->text(), "a@x.test");
	EXPECT_EQ(sent("m", "a@x.test").value("nickname").toString(), "Ann");
	chinese();
	page->setUserText();
	EXPECT_EQ(page->contactEdit()->text(), "139");
	// The user information stays set, so the empty contact shows that the token decides whether a
	// user counts as logged in.
	login().setToken(QString());
	page->setUserText();
	EXPECT_TRUE(page->contactEdit()->text().isEmpty());
}

} // namespace

namespace {

using namespace test::account;
using Dialog::LoginedNotice;

// The program's own log-out steps over a main window with documents.
class LogoutDocuments : public ::testing::Test {
public:
	void SetUp() override {
		// Set before the main window is built and cleared after it is gone, so the language texts
		// are available for the window's whole life.
		Lang::SetInstance(&lang);
		fixture = std::make_unique<test::main::Fixture>();
		Window::SetDialogWindow(fixture->window());
		fixture->window()->resize(1000, 700);
		fixture->window()->show();
		for (auto i = 0; i != 3; ++i) {
			fixture->open();
		}
		// A changed local document, a changed cloud one, a saved cloud one.
		fixture->change(0);
		fixture->change(1);
		// Kind 2 marks a cloud document, while a local one has kind 1. The differing ids keep the
		// two cloud documents apart.
		fixture->view(1)->Template()->templateKind = 2;
		fixture->view(1)->Template()->templateId = 5;
		fixture->view(2)->Template()->templateKind = 2;
		fixture->view(2)->Template()->templateId = 6;
		login().setToken("tok-2");
	}
	void TearDown() override {
		// The dialogs let go of the window while it still exists; events are then flushed so that
		// deferred deletions happen before the language instance is withdrawn.
		Window::SetDialogWindow(nullptr);
		fixture = nullptr;
		test::FlushEvents();
		login().setToken(QString());
		Lang::SetInstance(nullptr);
	}
	static Data::Login &login() {
		return *Data::Login::instance();
	}
	// Shows a new box in place of any earlier one and confirms it with the program's own steps. Do
	// not touch box after the click, since a completed log-out deletes it.
	void confirm() {
		const auto box = new LoginedNotice(1, fixture->window());
		Dialog::show(
			object_ptr<Dialog::Content>(box),
			Dialog::LayerOption::ReplaceShown);
		Click(box->confirmButton());
		test::FlushEvents();
	}

	Lang::Instance lang;
	std::unique_ptr<test::main::Fixture> fixture;
};

TEST_F(LogoutDocuments, AChangedCloudDocumentAsksFirst) {
	// Without an unsaved cloud document no prompt would be due, and the rest of the test would
	// show nothing.
	ASSERT_FALSE(fixture->view(1)->alreadySaved());
	// Closing the prompt keeps everything.
	fixture->answers = { Graphics::SavePromptAnswer::Closed };
	confirm();
	// The local document has changes too, yet there is a single prompt: log-out asks about cloud
	// documents only.
	EXPECT_EQ(fixture->prompts.size(), 1u);
	EXPECT_EQ(fixture->count(), 3);
	EXPECT_EQ(login().token(), "tok-2");

	fixture->answers = { Graphics::SavePromptAnswer::DontSave };
	confirm();
	// The count runs on from the first attempt, so 2 means one further prompt; the saved cloud
	// document is closed without one.
	EXPECT_EQ(fixture->prompts.size(), 2u);
	// Both cloud documents are closed, the local one stays, unasked.
	EXPECT_EQ(fixture->count(), 1);
	EXPECT_EQ(fixture->view(0)->Template()->templateKind, 1);
	EXPECT_TRUE(login().token().isEmpty());
}

} // namespace
