// Every text of the home page fits its room, or is elided with a tool tip
// where it is a name of the user's, in each language, in a wide and in the
// smallest window: no text is drawn over a picture, a control or another
// text. Run once at the usual scale and once at 200 % (KORVID_TEST_SCALE).
#include "home_fixture.h"
#include "Data/data_login_state.h"
#include "dialogs/round_image_button.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "support/own_label_text.h"
#include "support/own_language_texts.h"
#include "support/text_fit.h"

#include "ui/style/style_core_scale.h"
#include "support/settle.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

namespace test::home {
namespace {

class HomeTextFit : public ::testing::TestWithParam<FitLanguage> {
protected:
	void SetUp() override {
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(GetParam().file));
		SetFitChecks({
			.scale = style::Scale(),
			.overlaps = true,
			.covers = true,
			.ownText = OwnLanguageTexts(QString::fromLatin1(GetParam().file)),
		});
	}
	void TearDown() override {
		SetFitChecks({});
		Lang::GetInstance().loadFromCustomFile(
			QString::fromLatin1(kFitLanguages[0].file));
	}
};

TEST_P(HomeTextFit, WideAndSmallestWindow) {
	// A wide window and the smallest one, at the scale.
	const auto scaled = [](int w, int h) {
		return QSize(style::ConvertScale(w), style::ConvertScale(h));
	};
	for (const auto size : { scaled(1400, 900), scaled(820, 560) }) {
		auto f = Fixture(size);
		test::Settle(f.page()->window());
		for (const auto &problem : TextFitProblems(f.page(), ReadOwnLabel)) {
			ADD_FAILURE() << GetParam().code << ", " << size.width() << ": "
				<< problem.toStdString();
		}

		// Logged in, the account menu opens under the avatar at the
		// window's right edge, inside the window.
		Data::CurrentLogin().setToken("secret-token");
		const auto top = f.right()->topView();
		top->setUserState();
		test::Settle(top->window());
		const auto window = f.page()->window();
		const auto frame = QRect(window->mapToGlobal(QPoint()), window->size());
		const auto menu = QRect(
			top->userMenuPosition(),
			QSize(st::homePage.userMenuWidth, 1));
		EXPECT_TRUE(frame.contains(menu)) << size.width();
		const auto avatar = top->avatarButton();
		EXPECT_LE(
			menu.right(),
			avatar->mapToGlobal(QPoint(avatar->width(), 0)).x());

		// Opened, its name line and its entries fit the menu, and the menu
		// lies inside the window.
		auto walked = false;
		QTimer::singleShot(0, [&] {
			const auto opened = QPointer(top->userMenu());
			if (!opened) {
				return;
			}
			walked = true;
			test::Settle(opened);
			if (!opened) {
				ADD_FAILURE() << "the account menu went away";
				return;
			}
			for (const auto &problem : TextFitProblems(opened, ReadOwnLabel)) {
				ADD_FAILURE() << GetParam().code << ", " << size.width()
					<< ", account menu: " << problem.toStdString();
			}
			// Entries keep the padding of the menu's style on both sides.
			const auto padding = style::ConvertScale(10);
			const auto metrics = QFontMetrics(opened->font());
			for (const auto action : opened->actions()) {
				if (action->isSeparator() || action->text().isEmpty()) {
					continue;
				}
				const auto room = opened->actionGeometry(action).width()
					- 2 * padding;
				EXPECT_LE(metrics.horizontalAdvance(action->text()), room)
					<< GetParam().code << ": " << action->text().toStdString();
			}
			EXPECT_TRUE(frame.contains(opened->geometry()))
				<< GetParam().code << ", " << size.width();
			opened->close();
		});
		top->openUserMenu();
		EXPECT_TRUE(walked);
		Data::CurrentLogin().setToken(QString());
	}
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	HomeTextFit,
	::testing::ValuesIn(kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
} // namespace test::home
