#include "core/core_settings.h"
#include "core/runtime_config.h"
#include "ui/platform/menu_widget.h"
#include "ui/platform/ui_platform_menu_actions.h"
#include "ui/platform/ui_platform_menu_bar.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Ui::Platform::MenuActionType;
using Ui::Platform::MenuBar;
using Language = Core::Settings::Language;
using Unit = Core::Settings::UnitOfLength;
using Environment = Core::Settings::ApiEnvironment;

// Stands in for a canvas view: its editor kind and whether its scene
// holds elements.
class FakeView final : public QObject {
public:
	FakeView(int kind, bool items) : kind(kind), items(items) {
	}

	[[nodiscard]] Graphics::View *view() {
		return reinterpret_cast<Graphics::View*>(this);
	}
	[[nodiscard]] static FakeView *from(Graphics::View *view) {
		return reinterpret_cast<FakeView*>(view);
	}

	int kind = 1;
	bool items = false;
};

class MenuBarTest : public testing::Test {
protected:
	void SetUp() override {
		Core::Settings::SetSystemLanguageSource([] {
			return QString("en_US");
		});
		Ui::Platform::SetMenuSettingsSource([=, this] {
			return &settings;
		});
		Ui::Platform::SetViewProbe({
			.object = [](gsl::not_null<Graphics::View*> view) -> QObject* {
				return FakeView::from(view);
			},
			.editorKind = [](gsl::not_null<Graphics::View*> view) {
				return FakeView::from(view)->kind;
			},
			.hasItems = [](gsl::not_null<Graphics::View*> view) {
				return FakeView::from(view)->items;
			},
		});
		gShowApiEnvironmentMenu = false;
	}
	void TearDown() override {
		bar = nullptr;
		gShowApiEnvironmentMenu = false;
		Ui::Platform::SetViewProbe({});
		Ui::Platform::SetMenuSettingsSource(nullptr);
		Core::Settings::SetSystemLanguageSource(nullptr);
	}

	void makeBar() {
		bar = std::make_unique<MenuBar>(nullptr);
	}

	[[nodiscard]] QMenu *menu(int index) const {
		return bar->actions().at(index)->menu();
	}
	[[nodiscard]] QMenu *submenu(QMenu *parent, const QString &title) const {
		for (const auto action : parent->actions()) {
			if (action->menu() && action->text() == title) {
				return action->menu();
			}
		}
		return nullptr;
	}
	[[nodiscard]] QAction *action(QMenu *parent, const QString &text) const {
		for (const auto action : parent->actions()) {
			if (action->text() == text) {
				return action;
			}
		}
		return nullptr;
	}
	// Save, Save as Cloud Template, Save as Local Template, Print.
	[[nodiscard]] std::vector<bool> documentState() const {
		const auto file = menu(0);
		return {
			action(file, "Save")->isEnabled(),
			action(file, "Save as Cloud Template")->isEnabled(),
			action(file, "Save as Local Template")->isEnabled(),
			action(file, "Print")->isEnabled(),
		};
	}
	// The one marked entry of a submenu as it shows, or none.
	[[nodiscard]] std::optional<QString> marked(QMenu *submenu) const {
		Q_EMIT submenu->aboutToShow();
		auto result = std::optional<QString>();
		for (const auto action : submenu->actions()) {
			if (!action->icon().isNull()) {
				EXPECT_FALSE(result.has_value());
				result = action->text();
			}
		}
		return result;
	}

	Core::Settings settings;
	std::unique_ptr<MenuBar> bar;

};

TEST_F(MenuBarTest, EntriesFireTheirCommandsInMenuOrder) {
	gShowApiEnvironmentMenu = true;
	makeBar();
	ASSERT_EQ(bar->actions().size(), 3);
	EXPECT_EQ(menu(0)->title(), QString("File"));
	EXPECT_EQ(menu(1)->title(), QString("Settings"));
	EXPECT_EQ(menu(2)->title(), QString("Help"));

	auto fired = std::vector<int>();
	auto lifetime = rpl::lifetime();
	Ui::Platform::Triggered() | rpl::start_with_next([&](MenuActionType type) {
		fired.push_back(int(type));
	}, lifetime);
	const auto triggerAll = [&](const auto &self, QMenu *menu) -> void {
		for (const auto action : menu->actions()) {
			if (action->menu()) {
				self(self, action->menu());
			} else {
				action->setEnabled(true);
				action->trigger();
			}
		}
	};
	for (auto i = 0; i != 3; ++i) {
		triggerAll(triggerAll, menu(i));
	}
	EXPECT_EQ(fired, (std::vector<int>{
		1, 2, 3, 5, 6, 7,
		17, 23, 26, 25, 27, 28, 30, 29, 31, 24, 32, 33, 34, 35, 36, 37, 38,
		57, 59, 60, 61, 56,
	}));

	const auto file = menu(0);
	EXPECT_EQ(action(file, "New")->shortcut(), QKeySequence("Ctrl+N"));
	EXPECT_EQ(action(file, "Open")->shortcut(), QKeySequence("Ctrl+O"));
	EXPECT_EQ(action(file, "Save")->shortcut(), QKeySequence("Ctrl+S"));
	EXPECT_EQ(action(file, "Print")->shortcut(), QKeySequence("Ctrl+P"));
	EXPECT_TRUE(action(file, "Save as Cloud Template")->shortcut().isEmpty());
	EXPECT_EQ(
		action(menu(2), "About Korvid Label Design")->menuRole(),
		QAction::NoRole);
}

TEST_F(MenuBarTest, ApiEnvironmentMenuOnlyWhenShownAtConstruction) {
	makeBar();
	const auto settingsMenu = menu(1);
	EXPECT_EQ(settingsMenu->actions().size(), 3);
	EXPECT_EQ(submenu(settingsMenu, "API Environment"), nullptr);
	gShowApiEnvironmentMenu = true;
	EXPECT_EQ(settingsMenu->actions().size(), 3);

	makeBar();
	EXPECT_EQ(menu(1)->actions().size(), 4);
	EXPECT_NE(submenu(menu(1), "API Environment"), nullptr);
}

TEST_F(MenuBarTest, DocumentCommandsFollowThePageAndTheView) {
	using State = std::vector<bool>;
	const auto off = State{ false, false, false, false };
	const auto printOnly = State{ false, false, false, true };
	const auto on = State{ true, true, true, true };

	auto general = std::make_unique<FakeView>(1, true);
	auto cable = FakeView(2, true);
	auto empty = FakeView(1, false);
	const auto editor = [] {
		Ui::Platform::setNotifyMenuOption(Ui::Platform::kMenuOptionEditor);
	};
	const auto home = [] {
		Ui::Platform::setNotifyMenuOption(Ui::Platform::kMenuOptionHomePage);
	};

	makeBar();
	struct Step {
		const char *name;
		std::function<void()> action;
		State state;
	};
	const auto steps = std::vector<Step>{
		{ "start", [] {}, off },
		{ "editor without a view", editor, printOnly },
		{ "cable view", [&] { bar->updateActions(cable.view()); }, printOnly },
		{ "empty scene", [&] { bar->updateActions(empty.view()); }, printOnly },
		{ "general view with elements", [&] { bar->updateActions(general->view()); }, on },
		{ "other option values", [] { Ui::Platform::setNotifyMenuOption(0); Ui::Platform::setNotifyMenuOption(3); }, on },
		{ "the scene empties", [&] { general->items = false; bar->updateActions(general->view()); }, printOnly },
		{ "the scene fills again", [&] { general->items = true; bar->updateActions(general->view()); }, on },
		{ "home page", home, off },
		{ "a view on the home page", [&] { bar->updateActions(general->view()); }, off },
		{ "back to the remembered view", editor, on },
		{ "no view", [&] { bar->updateActions(nullptr); }, printOnly },
		{ "the view again", [&] { bar->updateActions(general->view()); }, on },
		{ "the view goes", [&] { general = nullptr; editor(); }, printOnly },
	};
	for (const auto &[name, action, state] : steps) {
		SCOPED_TRACE(name);
		action();
		EXPECT_EQ(documentState(), state);
	}
	for (const auto &text : { "New", "Open" }) {
		EXPECT_TRUE(action(menu(0), text)->isEnabled());
	}
	EXPECT_TRUE(menu(1)->actions().front()->isEnabled());
	for (const auto entry : menu(2)->actions()) {
		EXPECT_TRUE(entry->isEnabled());
	}
}

TEST_F(MenuBarTest, WithoutAProbeNoViewCounts) {
	Ui::Platform::SetViewProbe({});
	makeBar();
	auto view = FakeView(1, true);
	Ui::Platform::setNotifyMenuOption(Ui::Platform::kMenuOptionEditor);
	bar->updateActions(view.view());
	EXPECT_EQ(documentState(), (std::vector<bool>{ false, false, false, true }));
}

TEST_F(MenuBarTest, CheckMarksFollowLanguageUnitAndEnvironment) {
	gShowApiEnvironmentMenu = true;
	makeBar();
	const auto languages = submenu(menu(1), "Switch Language");
	const auto units = submenu(menu(1), "Switch Units");
	const auto environments = submenu(menu(1), "API Environment");
	ASSERT_NE(languages, nullptr);
	ASSERT_NE(units, nullptr);
	ASSERT_NE(environments, nullptr);
	for (const auto action : languages->actions()) {
		EXPECT_FALSE(action->isCheckable());
	}

	struct Case {
		const char *name;
		Language language;
		Unit unit;
		Environment environment;
		std::optional<QString> language_mark;
		QString unit_mark;
		std::optional<QString> environment_mark;
	};
	const auto cases = std::vector<Case>{
		{ "system English, unit by language", Language::System, Unit::ByLanguage, Environment::Auto, "English", "inch", "Auto" },
		{ "German by language", Language::German, Unit::ByLanguage, Environment::Testing, "Deutsch", "mm", "Testing" },
		{ "Chinese, inch", Language::Chinese, Unit::Inch, Environment::Development, QString::fromUtf8("中文简体"), "inch", "Development" },
		{ "English, millimetres", Language::English, Unit::Millimetre, Environment::Production, "English", "mm", "Production" },
		{ "Korean, pre-release", Language::Korean, Unit::ByLanguage, Environment::PreRelease, QString::fromUtf8("한국어"), "mm", "PreRelease" },
		{ "no menu entry, value out of range", Language::Russian, Unit::ByLanguage, Environment(9), std::nullopt, "mm", std::nullopt },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		settings.setStoredLanguage(c.language);
		settings.setUnitOfLength(c.unit);
		settings.setApiEnvironment(c.environment);
		EXPECT_EQ(marked(languages), c.language_mark);
		EXPECT_EQ(marked(units), std::make_optional(c.unit_mark));
		EXPECT_EQ(marked(environments), c.environment_mark);
	}
}

TEST(MenuWidgetTest, KeepsItsDesignMinimumAndWidensForLongShortcuts) {
	auto menu = Ui::MenuWidget();
	const auto minimum = style::ConvertScale(192);
	EXPECT_EQ(menu.metaObject()->className(), QByteArray("Ui::MenuWidget"));
	menu.adjustLayout();
	EXPECT_EQ(menu.minimumWidth(), minimum);
	menu.addSeparator();
	EXPECT_EQ(menu.minimumWidth(), minimum);

	const auto action = menu.addAction(QString("Go"));
	EXPECT_EQ(menu.minimumWidth(), minimum);
	action->setShortcut(QKeySequence(
		"Ctrl+Shift+Alt+Meta+PgDown, Ctrl+Shift+Alt+Meta+PgUp, Ctrl+Shift+Alt+Meta+Backspace"));
	const auto metrics = QFontMetrics(menu.font());
	const auto shortcut = metrics.horizontalAdvance(
		action->shortcut().toString(QKeySequence::NativeText));
	ASSERT_GT(shortcut, minimum);
	EXPECT_GT(menu.minimumWidth(), shortcut);

	menu.removeAction(action);
	EXPECT_EQ(menu.minimumWidth(), minimum);
}

} // namespace
