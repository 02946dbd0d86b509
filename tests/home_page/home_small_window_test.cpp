// The home page in the smallest main window, in each language: the top row
// holds the search field and the log-in button (or the avatar) side by
// side, and the empty list's texts and buttons stand under its picture.
// Run once at the usual scale and once at 200 % (KORVID_TEST_SCALE).
#include "home_fixture.h"

#include "Data/data_login_state.h"
#include "dialogs/round_image_button.h"
#include "lang/lang_instance.h"
#include "styles/style_TabBar.h"
#include "styles/style_window.h"
#include "support/loopback_http.h"
#include "support/own_label_text.h"
#include "support/settle.h"
#include "support/system_seams.h"
#include "support/text_fit.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "widgets_extra/search_line_edit.h"

#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>

namespace test::home {
namespace {

using RightView = Graphics::HomePage::RightView;

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

// The home page of the smallest main window (under the tab strip), and a
// little less than that.
[[nodiscard]] std::vector<QSize> SmallestPages() {
	return {
		QSize(
			st::windowMinWidth,
			st::windowMinHeight - st::defaultTabBar.height),
		QSize(Scaled(820), Scaled(560)),
	};
}

// The main widget places its home page by geometry, under the tab strip,
// rather than in a layout that would widen the window to the page's least
// size: so here.
void PlaceAsMainWidget(const Fixture &f, QSize size) {
	const auto page = f.page();
	const auto window = page->window();
	window->layout()->removeWidget(page);
	window->setMinimumSize(0, 0);
	window->resize(size);
	page->setGeometry(QRect(QPoint(), size));
	test::Settle(window);
}

[[nodiscard]] QRect InParent(QWidget *widget, QWidget *parent) {
	return QRect(widget->mapTo(parent, QPoint()), widget->size());
}

[[nodiscard]] std::string Where(const char *language, QSize size) {
	return std::string(language) + ", "
		+ std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The search field and what stands right of it in the user area: apart,
// both whole and inside the row.
void ExpectSideBySide(
		RightView::topRightView *top,
		QWidget *right,
		const std::string &where) {
	const auto field = top->searchEdit();
	const auto fieldRect = InParent(field, top);
	const auto rightRect = InParent(right, top);
	EXPECT_GE(rightRect.left() - fieldRect.right() - 1, Scaled(8))
		<< where << ": field " << fieldRect.right()
		<< ", right of it " << rightRect.left();
	EXPECT_TRUE(top->rect().contains(fieldRect)) << where;
	EXPECT_TRUE(top->rect().contains(rightRect)) << where;
	// Not squeezed below what its contents need.
	EXPECT_GE(right->width(), std::max(
		right->minimumWidth(),
		(right->maximumWidth() > right->minimumWidth())
			? right->minimumSizeHint().width()
			: 0)) << where;
	EXPECT_EQ(field->height(), Scaled(40)) << where;
	EXPECT_LE(field->width(), Scaled(400)) << where;
	// Still wide enough to type a name into.
	EXPECT_GE(field->width(), Scaled(200)) << where;
}

class HomeSmallestWindow : public ::testing::TestWithParam<FitLanguage> {
protected:
	void SetUp() override {
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(GetParam().file));
	}
	void TearDown() override {
		Data::CurrentLogin().setToken(QString());
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(kFitLanguages[0].file));
	}
};

TEST_P(HomeSmallestWindow, SearchFieldBesideLoginAndAvatar) {
	for (const auto size : SmallestPages()) {
		const auto where = Where(GetParam().code, size);
		auto f = Fixture(size);
		PlaceAsMainWidget(f, size);
		const auto top = f.right()->topView();
		// The row needs no more than it has, so it does not make the
		// window wider than its least width either.
		EXPECT_LE(top->minimumSizeHint().width(), top->width()) << where;
		for (const auto &problem : TextFitProblems(top, ReadOwnLabel)) {
			ADD_FAILURE() << where << ": " << problem.toStdString();
		}
		ASSERT_FALSE(top->loginView()->isHidden());
		ExpectSideBySide(top, top->loginView(), where + ", log-in");
		EXPECT_TRUE(f.right()->rect().contains(InParent(top, f.right())))
			<< where;

		Data::CurrentLogin().setToken("secret-token");
		top->setUserState();
		test::Settle(top->window());
		ASSERT_FALSE(top->avatarButton()->isHidden());
		ExpectSideBySide(top, top->avatarButton(), where + ", avatar");
		Data::CurrentLogin().setToken(QString());
	}

	// Where the row has room, the field keeps its 400 x 40.
	auto wide = Fixture(QSize(Scaled(1400), Scaled(900)));
	test::Settle(wide.page()->window());
	const auto field = wide.right()->topView()->searchEdit();
	EXPECT_EQ(field->size(), QSize(Scaled(400), Scaled(40)))
		<< GetParam().code;
}

TEST_P(HomeSmallestWindow, EmptyListTextsUnderThePicture) {
	// No back end here: the industry templates could not be loaded.
	auto server = test::LoopbackHttpServer();
	const auto base = test::ScopedEnvironment(
		"KORVID_CONNECT_BASE_URL",
		server.origin().toUtf8());

	// Left column button and the placeholder it ends on: Home (no
	// records), Print History without a login (log-in button), Industry
	// Templates that could not be loaded (hint and retry button).
	struct Case {
		int button = 0;
		int kind = 0;
	};
	const auto cases = std::vector<Case>{ { 0, 1 }, { 3, 4 }, { 2, 9 } };
	for (const auto size : SmallestPages()) {
		auto f = Fixture(size);
		PlaceAsMainWidget(f, size);
		const auto right = f.right();
		for (const auto &c : cases) {
			const auto where = Where(GetParam().code, size)
				+ ", kind " + std::to_string(c.kind);
			f.page()->leftView()->clickButton(c.button);
			const auto view = (c.kind == 9)
				? f.grid()->placeholder()
				: right->noDataView();
			EXPECT_TRUE(test::WaitFor([&] {
				return view->isVisible() && view->kind() == c.kind;
			})) << where;
			test::Settle(right->window());
			ASSERT_TRUE(view->isVisible()) << where;
			ASSERT_EQ(view->kind(), c.kind) << where;
			EXPECT_TRUE(right->rect().contains(InParent(view, right)))
				<< where;

			// Top to bottom, apart and inside the view: the picture, the
			// text, the hint, the buttons.
			auto shown = std::vector<QWidget*>();
			for (const auto widget : {
					view->picture(),
					view->textLabel(),
					view->hint(),
					view->loginButton(),
					view->feedbackButton(),
					view->retryButton() }) {
				if (!widget->isHidden()) {
					shown.push_back(widget);
				}
			}
			for (const auto &problem : TextFitProblems(view, ReadOwnLabel)) {
				ADD_FAILURE() << where << ": " << problem.toStdString();
			}
			ASSERT_GE(shown.size(), 2u) << where;
			EXPECT_EQ(shown.front(), view->picture()) << where;
			for (auto i = 0; i != int(shown.size()); ++i) {
				EXPECT_TRUE(view->rect().contains(shown[i]->geometry()))
					<< where << ", widget " << i;
				if (i > 0) {
					EXPECT_LE(
						shown[i - 1]->geometry().bottom(),
						shown[i]->geometry().top())
						<< where << ", widget " << i;
				}
			}
		}
	}

	// In a tall window the picture has its whole size.
	auto tall = Fixture(QSize(Scaled(1400), Scaled(1400)));
	tall.right()->setViewType(0, true);
	test::Settle(tall.page()->window());
	EXPECT_EQ(
		tall.right()->noDataView()->picture()->size(),
		QSize(Scaled(180), Scaled(180)));
}

// The left column's navigation scrolls in a low window: scrolled to its
// end, its last entry stands whole inside the scroll area. Below the
// smallest window's height the app entry gives the navigation its room.
TEST(HomeSmallestWindowNavigation, LastEntryReachedByScrolling) {
	for (const auto size : {
			QSize(Scaled(480), Scaled(300)),
			QSize(Scaled(480), Scaled(340)),
			SmallestPages().front() }) {
		const auto where = Where("en", size);
		auto f = Fixture(size);
		PlaceAsMainWidget(f, size);
		f.page()->window()->show();
		test::Settle(f.page()->window());
		const auto left = f.page()->leftView();
		const auto last = left->videoTutorialsButton();
		const auto scroll = qobject_cast<QScrollArea*>(
			last->parentWidget()->parentWidget()->parentWidget());
		ASSERT_NE(scroll, nullptr) << where;
		EXPECT_TRUE(left->rect().contains(InParent(scroll, left)))
			<< where << ": scroll area " << InParent(scroll, left).bottom()
			<< " in " << left->height();
		const auto bar = scroll->verticalScrollBar();
		bar->setValue(bar->maximum());
		test::Settle(f.page()->window());
		const auto shown = InParent(last, scroll->viewport());
		EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
			<< where << ": entry " << shown.top() << ".." << shown.bottom()
			<< " in a viewport of " << scroll->viewport()->height();
		if (size == SmallestPages().front()) {
			EXPECT_TRUE(left->appView()->isVisible()) << where;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	HomeSmallestWindow,
	::testing::ValuesIn(kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
} // namespace test::home
