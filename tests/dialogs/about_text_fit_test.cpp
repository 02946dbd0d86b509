// The about, privacy settings and cable label dialogs show their texts
// whole in each
// language: run once at the usual scale and once at 200 %
// (KORVID_TEST_SCALE).
#include "dialog_fixture.h"

#include "dialogs/about_app.h"
#include "dialogs/create_cable.h"
#include "dialogs/privacy_settings.h"
#include "support/own_label_text.h"
#include "support/own_language_texts.h"
#include "support/text_fit.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/push_button.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

namespace test::dialogs {
namespace {

class AboutTextFit
	: public DialogsTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
public:
	void SetUp() override {
		DialogsTest::SetUp();
		_lang.switchToCustomFile(QString::fromLatin1(GetParam().file));
		window->resize(style::ConvertScale(1000), style::ConvertScale(800));
		Flush();
		test::SetFitChecks({
			.scale = style::Scale(),
			.overlaps = true,
			.covers = true,
			.ownText = test::OwnLanguageTexts(
				QString::fromLatin1(GetParam().file)),
		});
	}
	void TearDown() override {
		test::SetFitChecks({});
		Dialog::hideDialog();
		Flush();
		Dialog::SetMakerWebsite(QString());
		DialogsTest::TearDown();
	}

	template <typename Box>
	QPointer<Box> open() {
		const auto box = new Box(window.get());
		const auto result = QPointer<Box>(box);
		Dialog::show(object_ptr<Dialog::Content>(box), Dialog::LayerOption(2));
		Flush();
		return result;
	}

	void walk(const char *name, QWidget *box) {
		ASSERT_NE(box, nullptr) << name;
		test::Settle(box->window());
		const auto problems = test::TextFitProblems(box, test::ReadOwnTexts);
		EXPECT_TRUE(problems.isEmpty())
			<< GetParam().code << ", " << name << ": "
			<< problems.join('\n').toStdString();
	}

};

// No text of the about dialog's own gives way: each link is whole and
// apart from the others, also with the web site's link shown.
TEST_P(AboutTextFit, AboutLinks) {
	Dialog::SetMakerWebsite("https://maker.example/");
	const auto about = open<Dialog::AboutApp>();
	ASSERT_TRUE(about);
	walk("about", about);
	const auto agreement = about->agreementButton();
	const auto privacy = about->privacyButton();
	const auto withdraw = about->withdrawButton();
	for (const auto button : { agreement, privacy, withdraw }) {
		EXPECT_TRUE(button->isVisible());
		EXPECT_TRUE(about->rect().contains(
			QRect(button->mapTo(about, QPoint()), button->size())))
			<< GetParam().code << ": " << button->text().toStdString();
	}
	const auto a = QRect(agreement->mapTo(about, QPoint()), agreement->size());
	const auto p = QRect(privacy->mapTo(about, QPoint()), privacy->size());
	EXPECT_FALSE(a.intersects(p)) << GetParam().code;
	// The web-site link and the first link below it read as two.
	const auto website = about->websiteButton();
	ASSERT_TRUE(website->isVisible());
	const auto w = QRect(website->mapTo(about, QPoint()), website->size());
	EXPECT_GE(std::min(a.top(), p.top()) - w.bottom() - 1, style::ConvertScale(8))
		<< GetParam().code;
	if (a.top() == p.top()) {
		// Side by side: a visible gap between the two.
		EXPECT_GE(p.left() - a.right() - 1, style::ConvertScale(8))
			<< GetParam().code;
	}
	Dialog::hideDialog();
	Flush();
}

TEST_P(AboutTextFit, PrivacyDescription) {
	const auto privacy = open<Dialog::PrivacySettings>();
	ASSERT_TRUE(privacy);
	walk("privacy settings", privacy);
	// The description's last line, descenders included, above the card's
	// bottom edge.
	const auto label = privacy->descriptionLabel();
	const auto needed = label->heightForWidth(label->width());
	EXPECT_LE(label->y() + needed, privacy->height() - style::ConvertScale(8))
		<< GetParam().code;
	EXPECT_GE(label->height(), needed) << GetParam().code;
}

// The cable label introduction: its title and both sentences of the
// explanation whole, above the check box.
TEST_P(AboutTextFit, CableIntroduction) {
	const auto cable = open<Dialog::CreateCable>();
	ASSERT_TRUE(cable);
	walk("cable label", cable);
	for (const auto label : { cable->titleLabel(), cable->descriptionLabel() }) {
		const auto needed = label->heightForWidth(label->width());
		EXPECT_GE(label->height(), std::max(needed, label->fontMetrics().height()))
			<< GetParam().code << ": " << label->text().toStdString();
		EXPECT_LE(
			label->y() + label->height(),
			cable->checkBox()->y())
			<< GetParam().code << ": " << label->text().toStdString();
	}
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	AboutTextFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
} // namespace test::dialogs
