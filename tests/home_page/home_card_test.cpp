/*
 * Drives the home page's cards, their popup menu and the user area through a Fixture, with a
 * loopback HTTP server in the place of the back end. Network tests point KORVID_CONNECT_BASE_URL
 * at that server, set a login token, trigger an action and run the event loop until its effect
 * shows. Handlers that hold their answer spin on an atomic flag, which gives the test time to look
 * at the window or delete a card meanwhile. The login token, the user info and the home services
 * are shared by the whole process, so tests that change them put them back at the end.
 */
#include "home_fixture.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/round_image_button.h"
#include "home_page/home_services.h"
#include "support/loopback_http.h"
#include "support/memory_use.h"
#include "support/pump_events.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "support/settle.h"
#include "support/nested_loop_guard.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <nlohmann/json.hpp>

#include <QtWidgets/QLabel>

#include "network/net_rest_client.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace test::home;
using RightView = Graphics::HomePage::RightView;
using Grid = RightView::GridView;
using Card = Grid::TemplateItem;
using Menu = Grid::PopupMenuView;

// The ids are derived from the kind, so a card of kind 2 has template id 42, the number the rename
// test expects in its request. In these tests kind 0 is a recent entry, 1 a local template, 2 a
// cloud one, 3 a print record and 4 an industry template.
[[nodiscard]] Data::Login::TemplateRecord Record(int kind, bool cloud) {
	auto result = Data::Login::TemplateRecord();
	result.id = 40 + kind;
	result.templateId = 40 + kind;
	result.type = kind;
	result.isCloud = cloud;
	result.templateName = "Card";
	result.labelSize = "40*30mm";
	return result;
}

// The braces fill MenuRequest by position, so the values must keep the order of its fields.
[[nodiscard]] Grid::MenuRequest Request(Card *card, QPoint anchor) {
	return Grid::MenuRequest{
		card->record().id,
		card->index(),
		card->record().isCloud,
		anchor,
		QPoint(),
		card->nameText(),
		card,
		true,
	};
}

// Sets an environment variable while it lives.
class ScopedVariable final {
public:
	ScopedVariable(const char *name, const QString &value) : _name(name) {
		qputenv(name, value.toUtf8());
	}
	// Removes the variable and does not bring back an earlier value, so two objects for the same
	// name must not overlap.
	~ScopedVariable() {
		qunsetenv(_name);
	}

private:
	// Only the pointer is kept, so the name has to outlive the object, as a string literal does.
	const char *_name;

};

TEST(HomeCard, MenuEntriesSizesPerKind) {
	struct Case {
		const char *name;
		int kind;
		bool cloud;
		std::vector<Menu::Entry> shown;
		// Rows missing from a full menu of six. Upload and Download do not appear together in
		// these cases, so a local card and a cloud card both show six; a recent entry shows four,
		// hence 2.
		int lessEntries;
		// Pixels the menu loses beyond its missing rows.
		int lessExtra;
	};
	const auto cases = std::vector<Case>{
		{ "local", 1, false,
			{ Menu::Open, Menu::Rename, Menu::Upload, Menu::Share, Menu::Copy,
				Menu::Delete }, 0, 0 },
		{ "cloud", 2, true,
			{ Menu::Open, Menu::Rename, Menu::Download, Menu::Share,
				Menu::Copy, Menu::Delete }, 0, 0 },
		{ "recent local", 0, false,
			{ Menu::Open, Menu::Rename, Menu::Share, Menu::Delete }, 2, 0 },
		{ "recent cloud", 0, true,
			{ Menu::Open, Menu::Rename, Menu::Share, Menu::Delete }, 2, 0 },
		{ "print record", 3, true, { Menu::Open, Menu::Delete }, 4, 10 },
	};
	auto f = Fixture();
	const auto menu = f.grid()->popupMenu();
	// One row's height stands for all of them in the height sum below.
	const auto entryHeight = menu->entry(Menu::Open)->height();
	for (const auto &c : cases) {
		const auto card = new Card(
			0,
			300,
			220,
			Record(c.kind, c.cloud),
			f.grid()->host(),
			f.right());
		card->setGrid(f.grid());
		menu->setParm(Request(card, QPoint(10, 10)), 0);
		ASSERT_TRUE(menu->isVisible()) << c.name;
		// Goes through all entries and not just the expected ones, so an entry shown by mistake
		// fails too.
		for (auto i = 0; i != int(Menu::kEntries); ++i) {
			const auto entry = Menu::Entry(i);
			const auto expected = std::find(
				c.shown.begin(),
				c.shown.end(),
				entry) != c.shown.end();
			// isHidden() reports the entry's own state, whereas isVisible() would depend on its
			// parents as well.
			EXPECT_EQ(!menu->entry(entry)->isHidden(), expected)
				<< c.name << " entry " << i;
		}
		// Only the local template that is not a recent entry gets the wide menu; the other cases
		// keep 160.
		const auto wide = (c.kind == 1 && !c.cloud);
		EXPECT_EQ(menu->width(), wide ? menu->wideWidth() : 160) << c.name;
		EXPECT_EQ(
			menu->height(),
			menu->fullHeight() - c.lessEntries * entryHeight - c.lessExtra)
			<< c.name;
		// A second request toggles the menu off.
		menu->setParm(Request(card, QPoint(10, 10)), 0);
		EXPECT_FALSE(menu->isVisible()) << c.name;
		// The menu is shared by all cases. It has been closed by now, so the first request of the
		// next case opens it instead of toggling it off.
		delete card;
	}
	const auto upload = menu->entry(Menu::Upload)->width();
	// The wide width follows the Upload entry and never drops below 160: an entry 125 wide gives
	// 161, and one 124 wide gives 160.
	EXPECT_EQ(menu->wideWidth(), (upload >= 125) ? (upload + 36) : 160);
}

TEST(HomeCard, MenuStaysInsideTheGridAndClosesOnAnOutsidePress) {
	auto f = Fixture();
	Fixture::AddLocalTemplate("A", 100);
	f.right()->setViewType(1, true);
	const auto card = f.grid()->item(0);
	ASSERT_NE(card, nullptr);
	const auto menu = f.grid()->popupMenu();
	test::Settle(f.page()->window());
	// This point lies just past the grid's last pixel, so a menu placed there without correction
	// would fall wholly outside the grid.
	const auto corner = QPoint(f.grid()->width(), f.grid()->height());
	menu->setParm(Request(card, corner), 0);
	ASSERT_TRUE(menu->isVisible());
	// QRect::right() and bottom() are one less than the real edge, hence the + 1. In a grid 800
	// wide the menu's edge has to be at 792.
	EXPECT_EQ(menu->geometry().right() + 1, f.grid()->width() - 8);
	EXPECT_EQ(menu->geometry().bottom() + 1, f.grid()->height() - 8);

	// Set by hand, so that closing the menu has a state to clear; the last check reads it back.
	card->setOptingState(true);
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		QPointF(1, 1),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	// The press goes to the top view, which is not part of the grid, to show that the menu notices
	// presses elsewhere in the window.
	QApplication::sendEvent(f.right()->topView(), &press);
	EXPECT_TRUE(RunEventsUntil([&] { return !menu->isVisible(); }));
	EXPECT_FALSE(menu->isVisible());
	EXPECT_FALSE(card->isOpting());
}

TEST(HomeCard, OpenDispatchMarksOpenedCards) {
	struct Case {
		int kind;
		bool cloud;
		bool opened;
	};
	const auto cases = std::vector<Case>{
		{ 0, false, true },
		{ 0, true, true },
		{ 1, false, true },
		{ 2, true, true },
		{ 3, true, true },
		// The industry opening fails without the template operations.
		{ 4, true, false },
	};
	auto f = Fixture();
	for (const auto &c : cases) {
		const auto card = new Card(
			0,
			300,
			220,
			Record(c.kind, c.cloud),
			f.grid()->host(),
			f.right());
		card->setHomePage(f.page());
		card->openItem();
		// The opening is posted: it has run when the posted events are
		// delivered, and what it started then ends.
		test::FlushEvents();
		// The result is not checked here, because the expectations below name the failing kind.
		// For kind 4 isOpened() is false from the beginning, so without the flush above this wait
		// could end before the opening has run.
		RunEventsUntil([&] {
			return card->isOpened() == c.opened && !f.page()->progressShown();
		});
		EXPECT_EQ(card->isOpened(), c.opened) << c.kind;
		EXPECT_FALSE(f.page()->progressShown()) << c.kind;
		delete card;
	}
}

TEST(HomeCard, IndustryCardsNeverShowBoxOrButton) {
	auto f = Fixture();
	// Declared after the fixture and so destroyed before it, while the host widget still exists.
	const auto card = std::make_unique<Card>(
		0,
		300,
		220,
		Record(4, true),
		f.grid()->host(),
		f.right());
	// Each of these calls would normally bring up the button or the box, and kind 4 has to
	// withstand all three.
	card->setOpBtnVisible(true);
	card->setCheckboxVisible(true);
	card->setSelected(true);
	EXPECT_TRUE(card->opButton()->isHidden());
	EXPECT_TRUE(card->checkBox()->isHidden());
}

// A template's name and type come from the server and stay text.
TEST(HomeCard, NamesFromTheServerAreShownAsText) {
	auto f = Fixture();
	auto record = Record(2, true);
	record.templateName = "<b>Shelf</b><img src='/nonexistent/8000x8000.png'>";
	const auto card = std::make_unique<Card>(
		0,
		300,
		220,
		record,
		f.grid()->host(),
		f.right());
	auto labels = 0;
	// The search covers labels at any depth. Empty labels and the separator are skipped, as they
	// carry no text from the record.
	for (const auto label : card->findChildren<QLabel*>()) {
		if (!label->text().isEmpty() && label->text() != " | ") {
			++labels;
			// A QLabel left at its default format guesses from the text and would render this name
			// as markup, including the image reference.
			EXPECT_EQ(label->textFormat(), Qt::PlainText)
				<< label->text().toStdString();
		}
	}
	// Without this the test would also pass if the loop had found no label to check.
	EXPECT_GT(labels, 0);
	EXPECT_TRUE(card->nameText().startsWith("<b>Shelf"));
}

TEST(HomeCard, RenameBodyKeepsQuotesAndBackslashes) {
	const auto name = QString("A \"quoted\" \\ name");
	const auto body = Card::RenameBody(name, 17);
	// Parsing the body proves that the quotes and the backslash were escaped, without tying the
	// test to the order of the fields or to spacing.
	const auto json = nlohmann::json::parse(body.toStdString());
	EXPECT_EQ(QString::fromStdString(json["templateName"].get<std::string>()), name);
	EXPECT_EQ(json["templateId"].get<int>(), 17);
	EXPECT_EQ(json.size(), 2u);
}

TEST(HomeCard, CloudRenameOutcomes) {
	struct Case {
		int code;
		QString toast;
	};
	const auto cases = std::vector<Case>{
		{ 200, "Operation Succeeded" },
		{ 41116, "Cloud templates limited to 50 entries!" },
		{ 500, "Operation Faile" },
	};
	auto server = test::LoopbackHttpServer();
	// The server comes first because the variable needs its origin, and the variable is in place
	// before the fixture builds the page.
	auto variable = ScopedVariable("KORVID_CONNECT_BASE_URL", server.origin());
	auto f = Fixture();
	Data::CurrentLogin().setToken("secret-token");
	for (const auto &c : cases) {
		// Requests of the previous case are dropped, so the count of exactly one below belongs to
		// this case.
		server.clearRequests();
		// Captures by value, so the handler keeps its own copy of the case after the loop has
		// moved on.
		server.route("/savedTemplate/update", [=](const test::HttpRequest &) {
			return test::HttpResponse::Json(
				QString("{\"code\":%1,\"msg\":\"\",\"data\":{}}").arg(
					c.code).toUtf8());
		});
		auto card = Card(0, 300, 220, Record(2, true), f.grid()->host(), f.right());
		// A toast left from the previous case would end the wait below at once.
		f.hideToasts();
		card.renameItem("New \"one\"");
		// The answer comes later: the call only sends the request.
		EXPECT_TRUE(f.toast().isEmpty()) << c.code;
		test::WaitFor([&] { return !f.toast().isEmpty(); });
		EXPECT_EQ(f.toast(), c.toast) << c.code;
		const auto requests = server.requests();
		ASSERT_EQ(requests.size(), 1u);
		// The header carries the bare token, with no scheme name before it.
		EXPECT_EQ(requests[0].header("authorization"), "secret-token");
		const auto json = nlohmann::json::parse(requests[0].body.toStdString());
		EXPECT_EQ(json["templateName"].get<std::string>(), "New \"one\"");
		// 40 + kind 2, as set by Record().
		EXPECT_EQ(json["templateId"].get<int>(), 42);
		// Expected for all three codes, so the card shows the new name even when the answer is a
		// failure.
		EXPECT_EQ(card.nameText(), "New \"one\"");
	}
	// Logged out: no request, a failure toast.
	Data::CurrentLogin().setToken(QString());
	server.clearRequests();
	auto card = Card(0, 300, 220, Record(2, true), f.grid()->host(), f.right());
	card.renameItem("Other");
	// Read without running the event loop: with no token the failure is reported inside the call
	// itself.
	EXPECT_EQ(f.toast(), "Operation Faile");
	EXPECT_EQ(server.requests().size(), 0u);
}

TEST(HomeCard, RenameWaitsForItsAnswerWithoutHoldingTheWindow) {
	auto server = test::LoopbackHttpServer();
	auto variable = ScopedVariable("KORVID_CONNECT_BASE_URL", server.origin());
	// Atomic because the handler runs on another thread than the test. On the test's own thread
	// its loop would block the event loop and never see release change.
	auto answered = std::atomic<bool>(false);
	auto release = std::atomic<bool>(false);
	server.route("/savedTemplate/update", [&](const test::HttpRequest &) {
		// Held until the window has shown that it runs meanwhile.
		while (!release) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		answered = true;
		return test::HttpResponse::Json(
			"{\"code\":200,\"msg\":\"\",\"data\":{}}");
	});
	auto f = Fixture();
	Data::CurrentLogin().setToken("secret-token");
	// The counter may already be above zero from earlier tests, so it is compared with its value
	// here and not with 0.
	const auto waitsBefore = Net::RestClient::GuiThreadWaits();
	auto card = Card(0, 300, 220, Record(2, true), f.grid()->host(), f.right());
	f.hideToasts();
	{
		// The block ends the guard before WaitFor() runs events on purpose.
		auto guard = test::NestedLoopGuard();
		card.renameItem("Later");
		EXPECT_EQ(guard.passes(), 0);
	}
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waitsBefore);
	// A timer of the window fires while the back end holds its answer.
	auto fired = false;
	// A zero timer fires once control is back in the event loop, so fired shows that the GUI
	// thread is not blocked by the request.
	QTimer::singleShot(0, [&] { fired = true; });
	test::WaitFor([&] { return fired && !server.requests().empty(); });
	// Proves that the timer fired before the answer and not after it.
	EXPECT_FALSE(answered);
	EXPECT_TRUE(f.toast().isEmpty());
	release = true;
	test::WaitFor([&] { return !f.toast().isEmpty(); });
	EXPECT_EQ(f.toast(), "Operation Succeeded");
	// The token is shared with the tests that follow in this process.
	Data::CurrentLogin().setToken(QString());
}

// A cloud card's open fetches its template off the GUI thread: the
// indicator shows and the window runs while the back end holds the answer,
// another card of the same template meanwhile asks nothing more, and the
// cards gone before the answer are left alone.
TEST(HomeCard, CloudOpenLeavesTheWindowLiveAndGoneCardsAlone) {
	auto server = test::LoopbackHttpServer();
	auto variable = ScopedVariable("KORVID_CONNECT_BASE_URL", server.origin());
	auto release = std::atomic<bool>(false);
	const auto path = QString("/savedTemplate/getTemplateById");
	server.route(path, [&](const test::HttpRequest &) {
		while (!release) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return test::HttpResponse::Json("{\"code\":500,\"msg\":\"gone\"}");
	});
	auto f = Fixture();
	Data::CurrentLogin().setToken("secret-token");
	// The cards all have template id 42, so their openings ask for the same template and can share
	// one request.
	const auto make = [&] {
		const auto result = new Card(
			0,
			300,
			220,
			Record(2, true),
			f.grid()->host(),
			f.right());
		result->setHomePage(f.page());
		return result;
	};
	const auto first = make();
	const auto second = make();
	// QPointer turns null if the page deletes the card, which the plain pointers to the other two
	// would not show.
	const auto kept = QPointer<Card>(make());
	const auto waits = Net::RestClient::GuiThreadWaits();
	{
		auto guard = test::NestedLoopGuard();
		first->openItem();
		EXPECT_EQ(guard.passes(), 0);
	}
	auto fired = false;
	QTimer::singleShot(0, [&] { fired = true; });
	// The first card's request has to be under way before the other two open, or they would have
	// nothing to join.
	test::WaitFor([&] { return fired && server.count(path) == 1; });
	EXPECT_TRUE(f.page()->progressShown());
	{
		auto guard = test::NestedLoopGuard();
		second->openItem();
		kept->openItem();
		EXPECT_EQ(guard.passes(), 0);
	}
	// Delivers the posted openings of the second and the kept card while both still exist and the
	// answer is held.
	test::FlushEvents();
	// This card began the fetch, so the answer must reach the kept card without going through the
	// one that asked.
	delete first;
	delete second;
	EXPECT_FALSE(kept->isOpened());
	release = true;
	// The answer's code is 500, yet the card that is still there counts as opened.
	test::WaitFor([&] { return kept->isOpened(); });
	// Still one request after three openings.
	EXPECT_EQ(server.count(path), 1);
	EXPECT_EQ(Net::RestClient::GuiThreadWaits(), waits);
	test::WaitFor([&] { return !f.page()->progressShown(); });
	delete kept.data();
	Data::CurrentLogin().setToken(QString());
}

TEST(HomeCard, CardDestroyedDuringARenameIsLeftAlone) {
	auto server = test::LoopbackHttpServer();
	auto variable = ScopedVariable("KORVID_CONNECT_BASE_URL", server.origin());
	auto release = std::atomic<bool>(false);
	server.route("/savedTemplate/update", [&](const test::HttpRequest &) {
		while (!release) {
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return test::HttpResponse::Json(
			"{\"code\":200,\"msg\":\"\",\"data\":{}}");
	});
	auto f = Fixture();
	Data::CurrentLogin().setToken("secret-token");
	const auto card = new Card(
		0,
		300,
		220,
		Record(2, true),
		f.grid()->host(),
		f.right());
	f.hideToasts();
	card->renameItem("Gone");
	// Closed before the answer: the answer touches nothing of it.
	test::WaitFor([&] { return !server.requests().empty(); });
	// The wait above makes sure the request has reached the server, so the deletion falls between
	// question and answer.
	delete card;
	release = true;
	// No toast is expected, so the wait follows the network replies instead. all_of() is also true
	// for an empty list, which covers replies already deleted.
	test::WaitFor([&] {
		const auto replies = Net::RestClient::manager()
			->findChildren<QNetworkReply*>();
		return std::all_of(replies.begin(), replies.end(), [](auto reply) {
			return reply->isFinished();
		});
	});
	// Runs whatever the finished reply has posted. Had the answer been handled, its code 200 would
	// have raised a success toast by now.
	test::FlushEvents();
	EXPECT_TRUE(f.toast().isEmpty());
	Data::CurrentLogin().setToken(QString());
}

TEST(HomeCard, ShareFileStaysInTheShareFolder) {
	auto dir = QTemporaryDir();
	// absolutePath() has no closing slash, so one is added here and again in the comparison below.
	const auto folder = QDir(dir.path()).absolutePath() + '/';
	// Both kinds of slash become underscores and leading dots go: "../x" turns into "_x". Nothing
	// is left of "..", so the file falls back to the name "label".
	const auto cases = std::vector<std::pair<QString, QString>>{
		{ "../x", "_x.korvid" },
		{ "a/b\\c", "a_b_c.korvid" },
		{ "..", "label.korvid" },
		{ "Plain name", "Plain name.korvid" },
	};
	for (const auto &[name, file] : cases) {
		const auto path = Menu::SharePath(folder, name);
		EXPECT_EQ(QFileInfo(path).absolutePath() + '/', folder) << name.toStdString();
		EXPECT_EQ(QFileInfo(path).fileName(), file) << name.toStdString();
	}
}

TEST(HomeCard, AvatarCopyNeedsAWholeBody) {
	using Top = RightView::topRightView;
	auto dir = QTemporaryDir();
	const auto folder = dir.path();
	// The escapes stand for "../" before the file name, and the result has to stay directly in the
	// folder all the same.
	EXPECT_EQ(
		QFileInfo(Top::AvatarPath(folder, "https://cdn.example/u/%2E%2E%2Fevil.png")).absolutePath(),
		QFileInfo(folder).absoluteFilePath());
	// A URL that ends in a slash has no file name, and so gives no path.
	EXPECT_TRUE(Top::AvatarPath(folder, "https://cdn.example/").isEmpty());

	const auto path = Top::AvatarPath(folder, "https://cdn.example/u/me.png");
	// A body of 32 bytes is refused and leaves no file behind, while 100 bytes are written whole.
	EXPECT_FALSE(Top::WriteAvatar(path, QByteArray(32, 'x')));
	EXPECT_FALSE(QFileInfo::exists(path));
	EXPECT_TRUE(Top::WriteAvatar(path, QByteArray(100, 'x')));
	EXPECT_EQ(QFileInfo(path).size(), 100);
}

TEST(HomeCard, CutAvatarDownloadLeavesNoFile) {
	auto server = test::LoopbackHttpServer();
	server.route("/u/cut.png", [](const test::HttpRequest &) {
		auto response = test::HttpResponse();
		response.headers.push_back({ "Content-Type", "image/png" });
		// Announces 5000 bytes but sends 200. That is more than the 100 bytes WriteAvatar()
		// accepts, so the size of the body alone would not give the cut away.
		response.contentLength = 5000;
		response.pieces.push_back({ QByteArray(200, 'p'), 0 });
		return response;
	});
	auto variable = ScopedVariable("KORVID_CONNECT_BASE_URL", server.origin());
	auto f = Fixture();
	const auto url = server.url("/u/cut.png");
	auto user = Data::Login::instance()->userInfo();
	const auto saved = user;
	user.avatar = url;
	Data::Login::instance()->setUserInfo(user);
	Data::CurrentLogin().setToken("secret-token");
	const auto top = f.right()->topView();
	top->setUserState();
	// Without a request the missing file below would prove nothing.
	ASSERT_TRUE(server.waitForRequests(1));
	// A file that must not appear cannot be waited for, so this leaves time for a wrong write to
	// happen.
	RunEvents(500);
	const auto path = RightView::topRightView::AvatarPath(
		Dialog::CurrentSettings().userFolder(),
		url);
	EXPECT_FALSE(QFileInfo::exists(path));
	EXPECT_FALSE(top->avatarButton()->isHidden());
	Data::Login::instance()->setUserInfo(saved);
	Data::CurrentLogin().setToken(QString());
}

// The avatar is fetched over https only (plain http to a loopback back
// end), and a picture over the pixel limit shows the default one.
TEST(HomeCard, AvatarNeedsHttpsAndAPictureWithinTheLimits) {
	auto server = test::LoopbackHttpServer();
	// At one bit per pixel the picture takes 32 million bytes here and packs into a small PNG.
	// Decoded to 32 bits per pixel it would take 1024 million, far above the 256 MiB bound checked
	// below.
	auto bomb = QImage(16000, 16000, QImage::Format_Mono);
	bomb.fill(0);
	auto bytes = QByteArray();
	{
		auto buffer = QBuffer(&bytes);
		ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
		ASSERT_TRUE(bomb.save(&buffer, "PNG"));
	}
	// Frees the pixels, so they are not part of the memory measured later.
	bomb = QImage();
	server.route("/u/bomb.png", [=](const test::HttpRequest &) {
		auto response = test::HttpResponse();
		response.body = bytes;
		return response;
	});
	auto f = Fixture();
	const auto saved = Data::Login::instance()->userInfo();
	Data::CurrentLogin().setToken("secret-token");
	const auto top = f.right()->topView();
	const auto show = [&](const QString &url) {
		auto user = saved;
		user.avatar = url;
		Data::Login::instance()->setUserInfo(user);
		top->setUserState();
	};
	const auto path = RightView::topRightView::AvatarPath(
		Dialog::CurrentSettings().userFolder(),
		server.url("/u/bomb.png"));
	// A file left by an earlier run would pass for the cached download.
	QFile::remove(path);
	// The back end elsewhere: plain http to this host is not asked.
	show(server.url("/u/bomb.png"));
	RunEvents(200);
	EXPECT_EQ(server.count("/u/bomb.png"), 0);
	{
		auto variable = ScopedVariable("KORVID_CONNECT_BASE_URL", server.origin());
		// The peak is reset before the baseline is read, so the growth covers just the download
		// and the two displays.
		test::ResetPeakMemory();
		const auto before = test::ResidentMemory();
		show(server.url("/u/bomb.png"));
		ASSERT_TRUE(server.waitForRequests(1));
		// The download itself is kept on disk; it is the picture's size in pixels that stops it
		// from being shown.
		RunEventsUntil([&] { return QFileInfo::exists(path); });
		ASSERT_TRUE(QFileInfo::exists(path));
		test::FlushEvents();
		// The cached file at a later start.
		show(server.url("/u/bomb.png"));
		const auto peak = test::PeakResidentMemory();
		RecordProperty("peak_growth_kib", int((peak - before) / 1024));
		// The bound is asserted only where the measured peak can show it; the growth is recorded
		// in either case.
		if (test::PeakMemoryShowsBounds()) {
			EXPECT_LT(peak - before, 256 * 1024 * 1024);
		}
		EXPECT_EQ(top->avatarButton()->image().size(), QImage(":/Homepage/login.png").size());
		// If the default picture could not be loaded, both sizes above would be empty and still
		// compare equal.
		EXPECT_FALSE(top->avatarButton()->image().isNull());
	}
	QFile::remove(path);
	Data::Login::instance()->setUserInfo(saved);
	Data::CurrentLogin().setToken(QString());
}

TEST(HomeCard, UserAreaFollowsTheTokenWithOrWithoutAPicture) {
	auto f = Fixture();
	const auto saved = Data::Login::instance()->userInfo();
	const auto top = f.right()->topView();
	// Neither value leads to a download: the first is empty and the second has no file name.
	for (const auto &avatar : { QString(), QString("https://cdn.example/") }) {
		for (const auto token : { false, true }) {
			SCOPED_TRACE(testing::Message()
				<< avatar.toStdString() << (token ? " logged in" : ""));
			auto user = saved;
			user.avatar = avatar;
			Data::Login::instance()->setUserInfo(user);
			Data::CurrentLogin().setToken(token ? "secret-token" : "");
			top->setUserState();
			// The button and the login view swap places with the token alone, whatever the avatar
			// holds.
			EXPECT_EQ(top->avatarButton()->isHidden(), !token);
			EXPECT_EQ(top->loginView()->isHidden(), token);
			EXPECT_FALSE(top->avatarButton()->image().isNull());
		}
	}
	Data::Login::instance()->setUserInfo(saved);
	Data::CurrentLogin().setToken(QString());
}

TEST(HomeCard, RoundButtonFallsBackToTheDefaultPicture) {
	auto button = RoundImageButton("/no/such/picture.png", QSize(36, 36), nullptr);
	EXPECT_FALSE(button.image().isNull());
	auto hovers = std::vector<bool>();
	// Declared after the button and the list, so the subscription ends before either is destroyed.
	auto lifetime = rpl::lifetime();
	button.hoverChanges() | rpl::start_with_next([&](bool over) {
		hovers.push_back(over);
	}, lifetime);
	auto enter = QEvent(QEvent::Enter);
	auto leave = QEvent(QEvent::Leave);
	QApplication::sendEvent(&button, &enter);
	QApplication::sendEvent(&button, &leave);
	EXPECT_EQ(hovers, (std::vector<bool>{ true, false }));
}

} // namespace

namespace {

TEST(HomeCard, CloudPreviewsComeFromTheCacheOrTheQueue) {
	const auto folder = Dialog::CurrentSettings().userFolder();
	QDir().mkpath(folder);
	// The name the catalogue worker downloads the preview to.
	const auto first = Card::CachedPreviewPath(folder, "https://a.example/p/x.png");
	// The name is the last part of the URL's path with "preview-" before it.
	EXPECT_EQ(first, QDir(folder).filePath("preview-x.png"));
	EXPECT_EQ(
		QFileInfo(Card::CachedPreviewPath(
			folder,
			"https://a.example/p/%2E%2E%2Fx.png")).absolutePath(),
		QDir(folder).absolutePath());
	EXPECT_TRUE(Card::CachedPreviewPath(folder, QString()).isEmpty());
	EXPECT_TRUE(Card::CachedPreviewPath(
		folder,
		"https://a.example/p/name.korvid").isEmpty());

	auto queued = std::vector<std::tuple<int, int, QString>>();
	auto services = Graphics::HomeServices();
	// Records the calls instead of downloading, so the test decides when the file appears.
	services.downloadPreview = [&](int kind, int index, QString url) {
		queued.emplace_back(kind, index, url);
	};
	Graphics::SetHomeServices(services);
	auto f = Fixture();
	auto record = Record(2, true);
	record.image = "https://a.example/p/x.png";
	auto card = Card(3, 300, 220, record, f.grid()->host(), f.right());
	card.loadBg();
	ASSERT_EQ(queued.size(), 1u);
	// Kind 2 comes from the record and index 3 from the card's first argument.
	EXPECT_EQ(queued[0], std::make_tuple(2, 3, QString("https://a.example/p/x.png")));
	EXPECT_TRUE(card.previewPath().isEmpty());

	auto image = QImage(20, 10, QImage::Format_RGB32);
	image.fill(Qt::blue);
	// Does the download worker's part by putting a picture at the path the card looks in.
	ASSERT_TRUE(image.save(first, "PNG"));
	card.loadBg();
	// Still one entry: with the file in place the second load does not queue again.
	EXPECT_EQ(queued.size(), 1u);
	EXPECT_EQ(card.previewPath(), first);
	QFile::remove(first);
	// The installed service refers to the local list, so it must be gone before the test returns.
	Graphics::SetHomeServices({});
}

} // namespace

namespace {

TEST(HomeCard, NarrowCardKeepsTheSizeWholeAndShortensTheType) {
	auto f = Fixture();
	auto record = Record(1, false);
	record.typeName = "Thermal transfer paper";
	record.labelSize = "100*100mm";
	const auto full = QString::fromStdString(record.typeName);
	struct Case {
		int width;
		bool whole;
	};
	// At 180 the type has to be shortened, and at 326 it fits whole. The height keeps the ratio
	// 241 to 326, which gives 133 for the narrow card.
	for (const auto &c : { Case{ 180, false }, Case{ 326, true } }) {
		auto card = Card(0, c.width, c.width * 241 / 326, record, f.grid()->host(), f.right());
		card.show();
		RunEvents();
		EXPECT_EQ(card.sizeText(), "100*100mm") << c.width;
		EXPECT_EQ(card.typeText() == full, c.whole) << c.width;
		if (!c.whole) {
			EXPECT_LT(card.typeText().size(), full.size());
			// 0x2026 is the single ellipsis character, not three dots.
			EXPECT_TRUE(card.typeText().endsWith(QChar(0x2026)));
		}
		for (const auto label : card.findChildren<QLabel*>()) {
			if (label->text() == card.sizeText()) {
				// Equal text does not prove that it can be read, so the label must also be as wide
				// as its text and, below, end inside the card.
				EXPECT_GE(
					label->width(),
					label->fontMetrics().horizontalAdvance(label->text()))
					<< c.width;
				EXPECT_LE(label->geometry().right(), card.width()) << c.width;
			}
		}
	}
}

TEST(HomeCard, PrintRecordSizeFollowsItsPicture) {
	auto folder = QTemporaryDir();
	const auto path = QDir(folder.path()).filePath("upright.png");
	// Taller than wide, while the record's "40*30mm" is wider than tall. A print record swaps the
	// two numbers to match its picture, and the local template of kind 1 keeps them.
	auto image = QImage(100, 200, QImage::Format_RGB32);
	image.fill(Qt::white);
	ASSERT_TRUE(image.save(path, "PNG"));
	auto f = Fixture();
	for (const auto kind : { 3, 1 }) {
		auto record = Record(kind, false);
		record.image = path.toStdString();
		record.labelSize = "40*30mm";
		auto card = Card(0, 300, 220, record, f.grid()->host(), f.right());
		card.loadBg();
		// The size is read after the preview has loaded, since the swap depends on the picture's
		// shape.
		RunEventsUntil([&] { return !card.previewPending(); });
		EXPECT_EQ(card.sizeText(), (kind == 3) ? "30*40mm" : "40*30mm") << kind;
	}
}

} // namespace
