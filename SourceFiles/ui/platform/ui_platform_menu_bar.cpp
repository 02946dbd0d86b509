/*
 * Builds the File, Settings and Help menus and turns a chosen entry into a MenuActionType value
 * sent through NotifyTriggered(); the command itself is not run here. The document entries depend
 * on two inputs that come separately: the page, through notifyMenuOption(), and the current view,
 * through updateActions(). Both end in Impl, where homepageSet() switches Save, the two Save as
 * entries and Print together and setSaveEnabled() then narrows all but Print. Submenu marks are
 * not stored but worked out from the settings each time a submenu opens.
 */
#include "ui/platform/ui_platform_menu_bar.h"

#include "core/application.h"
#include "core/core_settings.h"
#include "core/runtime_config.h"
#include "lang/lang_instance.h"
#include "ui/platform/ui_platform_menu_actions.h"
#include "ui/style/style_basic.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenu>

#include <array>
#include <vector>

namespace Ui::Platform {
namespace {

ViewProbe &Probe() {
	static auto result = ViewProbe();
	return result;
}

std::function<const Core::Settings*()> &SettingsSource() {
	static auto result = std::function<const Core::Settings*()>();
	return result;
}

[[nodiscard]] const Core::Settings *CurrentSettings() {
	// A source that is set takes precedence even when it returns null; callers have to expect
	// null, also while no application exists.
	if (const auto &source = SettingsSource()) {
		return source();
	}
	const auto app = Core::Application::Instance;
	return app ? &app->settings() : nullptr;
}

[[nodiscard]] QString Text(LangKey key) {
	return Lang::details::Current(key);
}

// The mark of the current choice in a submenu, drawn in the menu's text
// colour; the actions themselves are not checkable.
[[nodiscard]] QIcon CheckMark(gsl::not_null<QMenu*> menu) {
	auto pixmap = QPixmap(12, 12);
	// A new pixmap's content is undefined, so it is cleared before the two strokes are drawn.
	pixmap.fill(Qt::transparent);
	auto p = QPainter(&pixmap);
	p.setRenderHint(QPainter::Antialiasing);
	auto pen = QPen(menu->palette().color(QPalette::Current, QPalette::Text));
	pen.setWidthF(2.);
	pen.setCapStyle(Qt::RoundCap);
	pen.setJoinStyle(Qt::RoundJoin);
	p.setPen(pen);
	p.drawLine(QPointF(2., 6.5), QPointF(5., 9.));
	p.drawLine(QPointF(5., 9.), QPointF(10., 3.));
	p.end();
	return QIcon(pixmap);
}

// Gives every action of a submenu the mark or an empty icon each time the
// submenu is about to show.
void MarkOnShow(
		gsl::not_null<QMenu*> menu,
		std::vector<QAction*> actions,
		std::function<int(const Core::Settings&)> current) {
	// Drawn once as the menu is built, so it keeps the palette colour of that moment.
	const auto mark = CheckMark(menu);
	// The lambda keeps its own copies, as it runs long after the caller returned; with the menu as
	// context the connection ends with it.
	QObject::connect(menu, &QMenu::aboutToShow, menu, [=] {
		const auto settings = CurrentSettings();
		// Without settings the index is -1, which matches no entry and clears a mark left from
		// before.
		const auto index = settings ? current(*settings) : -1;
		for (auto i = 0; i != int(actions.size()); ++i) {
			actions[i]->setIcon((i == index) ? mark : QIcon());
		}
	});
}

} // namespace

void SetViewProbe(ViewProbe probe) {
	Probe() = std::move(probe);
}

void SetMenuSettingsSource(std::function<const Core::Settings*()> source) {
	SettingsSource() = std::move(source);
}

class MenuBar::Impl final {
public:
	// Filled by position in the lists below, so the field order matters; an entry without a third
	// value has no shortcut.
	struct Action {
		QString text;
		MenuActionType type = MenuActionType::NewFile;
		QString shortcut;
	};

	void addFileMenu(gsl::not_null<MenuBar*> bar);
	void addSettingsMenu(gsl::not_null<MenuBar*> bar);
	void addHelpMenu(gsl::not_null<MenuBar*> bar);
	void homepageSet(bool homepage);
	void setSaveEnabled(bool enabled);

private:
	[[nodiscard]] gsl::not_null<QMenu*> addMenu(
		gsl::not_null<QWidget*> parent,
		const QString &title);
	[[nodiscard]] QAction *makeAction(gsl::not_null<QMenu*> menu, Action action);
	std::vector<QAction*> addActions(
		gsl::not_null<QMenu*> menu,
		std::vector<Action> actions);

	// Save, Save as Cloud Template, Save as Local Template, Print.
	std::array<QAction*, 4> _documentActions = {};
	std::vector<QAction*> _languageActions;
	std::vector<QAction*> _apiEnvironmentActions;
	std::vector<QAction*> _unitActions;

};

gsl::not_null<QMenu*> MenuBar::Impl::addMenu(
		gsl::not_null<QWidget*> parent,
		const QString &title) {
	const auto result = new QMenu(title, parent);
	result->setFont(st::normalFont);
	return result;
}

QAction *MenuBar::Impl::makeAction(gsl::not_null<QMenu*> menu, Action action) {
	// Owned by its menu, so that the actions go with the window.
	const auto result = new QAction(action.text, menu);
	if (action.type == MenuActionType::About) {
		// Keeps Qt from moving the entry into the application menu on macOS.
		result->setMenuRole(QAction::NoRole);
	}
	if (!action.shortcut.isEmpty()) {
		result->setShortcut(QKeySequence(action.shortcut));
	}
	const auto type = action.type;
	// Only the type is captured, by value, so nothing here depends on the Action after it is gone.
	QObject::connect(result, &QAction::triggered, [=] {
		NotifyTriggered(type);
	});
	return result;
}

std::vector<QAction*> MenuBar::Impl::addActions(
		gsl::not_null<QMenu*> menu,
		std::vector<Action> actions) {
	auto result = std::vector<QAction*>();
	auto list = QList<QAction*>();
	// The result keeps the order of the given list; callers pick actions and place marks by index.
	for (auto &action : actions) {
		result.push_back(makeAction(menu, std::move(action)));
		list.push_back(result.back());
	}
	menu->addActions(list);
	return result;
}

void MenuBar::Impl::addFileMenu(gsl::not_null<MenuBar*> bar) {
	const auto menu = addMenu(bar, Text(lng_title_menu_file));
	const auto actions = addActions(menu, {
		{ Text(lng_title_file_action_new), MenuActionType::NewFile, "Ctrl+N" },
		{ Text(lng_title_file_action_open), MenuActionType::OpenFile, "Ctrl+O" },
		{ Text(lng_title_file_action_save), MenuActionType::Save, "Ctrl+S" },
		{ Text(lng_title_file_action_saveas_cloud), MenuActionType::SaveAsCloud },
		{ Text(lng_title_file_action_saveas_local), MenuActionType::SaveAsLocal },
		{ Text(lng_title_file_action_print), MenuActionType::Print, "Ctrl+P" },
	});
	// Indexes 2 to 5 are Save, the two Save as entries and Print; inserting an entry above them
	// shifts these. New and Open stay out and remain enabled.
	_documentActions = { actions[2], actions[3], actions[4], actions[5] };
	bar->addMenu(menu);
}

void MenuBar::Impl::addSettingsMenu(gsl::not_null<MenuBar*> bar) {
	using Language = Core::Settings::Language;

	const auto menu = addMenu(bar, Text(lng_title_menu_settings));
	addActions(menu, {
		{ Text(lng_title_settings_action_update), MenuActionType::Update },
	});

	const auto addSubmenu = [&](const QString &title) {
		const auto result = addMenu(menu, title);
		menu->addMenu(result)->setMenuRole(QAction::NoRole);
		return result;
	};

	const auto languages = addSubmenu(Text(lng_title_settings_action_language));
	struct LanguageEntry {
		LangKey key;
		MenuActionType type;
		Language language;
	};
	// The order here is the order on screen, and an index in it also finds the mark: German is
	// index 3, so the fourth entry is marked.
	const auto entries = std::vector<LanguageEntry>{
		{ lng_title_settings_action_lang_en, MenuActionType::SetEnglish, Language::English },
		{ lng_title_settings_action_lang_fr, MenuActionType::SetFrench, Language::French },
		{ lng_title_settings_action_lang_it, MenuActionType::SetItalian, Language::Italian },
		{ lng_title_settings_action_lang_de, MenuActionType::SetGerman, Language::German },
		{ lng_title_settings_action_lang_es, MenuActionType::SetSpanish, Language::Spanish },
		{ lng_title_settings_action_lang_pt, MenuActionType::SetPortugal, Language::Portuguese },
		{ lng_title_settings_action_lang_ja, MenuActionType::SetJapanese, Language::Japanese },
		{ lng_title_settings_action_lang_ko, MenuActionType::SetKorean, Language::Korean },
		{ lng_title_settings_action_lang_zh_cn, MenuActionType::SetZhCn, Language::Chinese },
	};
	auto languageActions = std::vector<Action>();
	auto languageIds = std::vector<Language>();
	for (const auto &entry : entries) {
		languageActions.push_back({ Text(entry.key), entry.type });
		languageIds.push_back(entry.language);
	}
	_languageActions = addActions(languages, std::move(languageActions));
	MarkOnShow(languages, _languageActions, [=](const Core::Settings &settings) {
		const auto language = settings.language();
		for (auto i = 0; i != int(languageIds.size()); ++i) {
			if (languageIds[i] == language) {
				return i;
			}
		}
		return -1;
	});

	const auto units = addSubmenu(Text(lng_msg_1_8_0_4));
	_unitActions = addActions(units, {
		{ QString("mm"), MenuActionType::UnitOfLengthMM },
		{ QString("inch"), MenuActionType::UnitOfLengthInch },
	});
	MarkOnShow(units, _unitActions, [](const Core::Settings &settings) {
		return settings.isUnitsOfLengthMM() ? 0 : 1;
	});

	// Read once, as the menu is built; a later change of the flag adds or removes nothing.
	if (gShowApiEnvironmentMenu) {
		const auto environments = addSubmenu(QString("API Environment"));
		_apiEnvironmentActions = addActions(environments, {
			{ QString("Auto"), MenuActionType::ApiEnvironmentAuto },
			{ QString("Production"), MenuActionType::ApiEnvironmentProduction },
			{ QString("Testing"), MenuActionType::ApiEnvironmentTesting },
			{ QString("PreRelease"), MenuActionType::ApiEnvironmentPreRelease },
			{ QString("Development"), MenuActionType::ApiEnvironmentDevelopment },
		});
		MarkOnShow(environments, _apiEnvironmentActions, [](const Core::Settings &settings) {
			// The enum's number serves as the index, so the five entries must stand in the enum's
			// order.
			return int(settings.apiEnvironment());
		});
	}
	bar->addMenu(menu);
}

void MenuBar::Impl::addHelpMenu(gsl::not_null<MenuBar*> bar) {
	const auto menu = addMenu(bar, Text(lng_title_menu_help));
	addActions(menu, {
		{ Text(lng_title_help_purchase), MenuActionType::Purchase },
		{ Text(lng_title_menu_operation_guide), MenuActionType::OperationGuide },
		{ Text(lng_title_menu_contact_us), MenuActionType::CopyEmail },
		{ Text(lng_msg_1_9_0_8), MenuActionType::PrivacySettings },
		{ Text(lng_title_settings_action_about_korvid), MenuActionType::About },
	});
	bar->addMenu(menu);
}

void MenuBar::Impl::homepageSet(bool homepage) {
	for (const auto action : _documentActions) {
		// Disabling an action also disables its shortcut, so Ctrl+S and Ctrl+P do nothing on the
		// home page.
		action->setEnabled(!homepage);
	}
}

void MenuBar::Impl::setSaveEnabled(bool enabled) {
	// Print is not a save entry: it follows the page only.
	for (auto i = 0; i != 3; ++i) {
		_documentActions[i]->setEnabled(enabled);
	}
}

MenuBar::MenuBar(QWidget *parent)
: RpWidgetBase(parent)
, _impl(std::make_unique<Impl>()) {
	// The file menu must be added before homepageSet(), which dereferences the document actions it
	// fills in.
	_impl->addFileMenu(this);
	_impl->addSettingsMenu(this);
	_impl->addHelpMenu(this);
	_impl->homepageSet(true);

	notifyMenuOption(
	) | rpl::start_with_next([=, this](int option) {
		if (option == kMenuOptionHomePage) {
			homepageSet(true);
		} else if (option == kMenuOptionEditor) {
			homepageSet(false);
		}
	}, lifetime());
}

// Defaulted here, where Impl is a complete type, as unique_ptr needs to delete it.
MenuBar::~MenuBar() = default;

void MenuBar::homepageSet(bool homepage) {
	_homepage = homepage;
	// Leaving the home page enables all four entries first, and updateActions() then takes the
	// three save entries back when the view does not allow them; it reads _homepage, which is
	// therefore set beforehand.
	_impl->homepageSet(homepage);
	if (!homepage) {
		updateActions(rememberedView());
	}
}

Graphics::View *MenuBar::rememberedView() const {
	return _viewGuard ? _view : nullptr;
}

void MenuBar::updateActions(Graphics::View *view) {
	const auto &probe = Probe();
	// Without a probe the view counts as absent, which disables saving.
	const auto object = (view && probe.object) ? probe.object(view) : nullptr;
	_view = object ? view : nullptr;
	_viewGuard = object;

	const auto current = rememberedView();
	// Each probe function is tested before it is called. Off the home page, a view of kind 1 with
	// items enables saving; without items, or with kind 2, only Print stays on.
	const auto enabled = !_homepage
		&& current
		&& probe.editorKind
		&& probe.hasItems
		&& (probe.editorKind(current) != 2)
		&& probe.hasItems(current);
	_impl->setSaveEnabled(enabled);
}

void MenuBar::resizeEvent(QResizeEvent *e) {
	QMenuBar::resizeEvent(e);
}

} // namespace Ui::Platform
