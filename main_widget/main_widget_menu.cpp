// The menu action table, the edit and arrange commands, the links, the
// switches that restart the program and the browse-only guard.
#include "main_widget/main_widget.h"

#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/application.h"
#include "core/sandbox.h"
#include "lang/lang_instance.h"
#include "lang/lang_tag.h"
#include "main_widget/main_services.h"
#include "ui/widgets/toast.h"

#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <nlohmann/json.hpp>

namespace {

using Type = Ui::Platform::MenuActionType;

// Without the service nothing is shown and the answer callback never runs, so promptRestart() then
// changes nothing.
void ShowTipBox(Main::TipBoxRequest request) {
	if (const auto &show = Main::InstalledServices().showTipBox) {
		show(std::move(request));
	}
}

// Without a browser the click would do nothing: the user is told, with
// the address to open elsewhere.
void OpenUrl(const QString &url) {
	// An installed opener replaces the desktop one completely: if it reports failure, the desktop
	// service is not tried.
	const auto &open = Main::InstalledServices().openUrl;
	const auto opened = open
		? open(url)
		: QDesktopServices::openUrl(QUrl(url));
	if (!opened) {
		ShowTipBox({
			.kind = 0,
			.title = Lang::details::Current(lng_default_title),
			.text = Lang::details::Current(lng_link_not_opened)
				+ '\n'
				+ url,
			.confirm = Lang::details::Current(lng_ok),
		});
	}
}

// Turns the numeric environment into the name shown in messages; every value outside 1 to 4 reads
// as Auto.
[[nodiscard]] QString EnvironmentName(int value) {
	switch (value) {
	case 1: return "Production";
	case 2: return "Testing";
	case 3: return "PreRelease";
	case 4: return "Development";
	}
	return "Auto";
}

void WriteSettings() {
	if (const auto &write = Main::InstalledServices().writeSettings) {
		write();
	}
}

} // namespace

// Fills the table that invokeMenuAction() looks up. The table is static, shared by all instances,
// and holds member pointers that are called on the widget receiving the action. Filling it again
// changes nothing.
void MainWidget::bind() {
	const auto add = [](Type type, Method method) {
		// An entry already there stays.
		_methods.emplace(type, method);
	};
	add(Type::NewFile, &MainWidget::newFile);
	add(Type::OpenFile, &MainWidget::openFile);
	add(Type::Save, &MainWidget::saveAction);
	add(Type::SaveAs, &MainWidget::saveAsAction);
	add(Type::SaveAsCloud, &MainWidget::saveAsCloud);
	add(Type::SaveAsLocal, &MainWidget::saveAsLocal);
	add(Type::Print, &MainWidget::print);
	add(Type::Quit, &MainWidget::quit);
	add(Type::Backout, &MainWidget::backout);
	add(Type::Recover, &MainWidget::recover);
	add(Type::Copy, &MainWidget::copy);
	add(Type::Paste, &MainWidget::paste);
	add(Type::Cut, &MainWidget::cut);
	add(Type::Remove, &MainWidget::remove);
	add(Type::SelectAll, &MainWidget::selectAll);
	add(Type::Reset, &MainWidget::reset);
	add(Type::Update, &MainWidget::update);
	add(Type::Rule, &MainWidget::rule);
	add(Type::Subline, &MainWidget::subline);
	add(Type::LockLabel, &MainWidget::lockLabel);
	add(Type::Inch, &MainWidget::inch);
	add(Type::Millimeter, &MainWidget::millimeter);
	add(Type::SetEnglish, &MainWidget::setEnglish);
	add(Type::SetZhCn, &MainWidget::setZhCn);
	add(Type::SetItalian, &MainWidget::setItalian);
	add(Type::SetFrench, &MainWidget::setFrench);
	add(Type::SetGerman, &MainWidget::setGerman);
	add(Type::SetSpanish, &MainWidget::setSpanish);
	add(Type::SetJapanese, &MainWidget::setJapanese);
	add(Type::SetPortugal, &MainWidget::setPortugal);
	add(Type::SetKorean, &MainWidget::setKorean);
	add(Type::UnitOfLengthMM, &MainWidget::unitOfLengthMM);
	add(Type::UnitOfLengthInch, &MainWidget::unitOfLengthInch);
	add(Type::ApiEnvironmentAuto, &MainWidget::setApiEnvironmentAuto);
	add(
		Type::ApiEnvironmentProduction,
		&MainWidget::setApiEnvironmentProduction);
	add(Type::ApiEnvironmentTesting, &MainWidget::setApiEnvironmentTesting);
	add(
		Type::ApiEnvironmentPreRelease,
		&MainWidget::setApiEnvironmentPreRelease);
	add(
		Type::ApiEnvironmentDevelopment,
		&MainWidget::setApiEnvironmentDevelopment);
	add(Type::Raise, &MainWidget::raise);
	add(Type::Lower, &MainWidget::lower);
	add(Type::Top, &MainWidget::top);
	add(Type::Bottom, &MainWidget::bottom);
	add(Type::Left, &MainWidget::left);
	add(Type::HorCenter, &MainWidget::horCenter);
	add(Type::Right, &MainWidget::right);
	add(Type::AlignTop, &MainWidget::alignTop);
	add(Type::VerCenter, &MainWidget::verCenter);
	add(Type::AlignBottom, &MainWidget::alignBottom);
	add(Type::Lock, &MainWidget::lock);
	add(Type::ZoomIn, &MainWidget::zoomIn);
	add(Type::ZoomOut, &MainWidget::zoomOut);
	add(Type::ActualSize, &MainWidget::actualSize);
	add(Type::AutoView, &MainWidget::autoView);
	add(Type::UserTrain, &MainWidget::userTrain);
	add(Type::About, &MainWidget::about);
	add(Type::Purchase, &MainWidget::purchase);
	add(Type::DriverDownload, &MainWidget::driverDownload);
	add(Type::OperationGuide, &MainWidget::operationGuide);
	add(Type::CopyEmail, &MainWidget::copyEmail);
	add(Type::PrivacySettings, &MainWidget::privacySettings);
	// A second action that leads to the same dialog, since each key holds one method.
	add(Type::AboutAgain, &MainWidget::about);
}

const std::map<Ui::Platform::MenuActionType, MainWidget::Method>
		&MainWidget::methods() {
	return _methods;
}

// An action without an entry is ignored.
void MainWidget::invokeMenuAction(Ui::Platform::MenuActionType action) {
	const auto i = _methods.find(action);
	if (i != _methods.end()) {
		(this->*(i->second))();
	}
}

// Gives the table a method of the Method type that takes no arguments and forwards to save().
void MainWidget::saveAction() {
	save();
}

void MainWidget::saveAsAction() {
	saveAs();
}

// Edit, arrange and zoom.

void MainWidget::sceneCommand(int index) {
	if (currentView()) {
		currentScene()->onToolBarClicked(ToolBar::Index(index));
	}
}

void MainWidget::copy() {
	sceneCommand(int(ToolBar::Index::Copy));
}

void MainWidget::paste() {
	sceneCommand(int(ToolBar::Index::Paste));
}

void MainWidget::cut() {
	sceneCommand(int(ToolBar::Index::Cut));
}

void MainWidget::remove() {
	sceneCommand(int(ToolBar::Index::Delete));
}

// Calls the scene directly instead of going through a tool bar index.
void MainWidget::selectAll() {
	if (currentView()) {
		currentScene()->selectAll();
	}
}

// Locks through the scene of the current document, unlike lock(), which flips a program setting.
void MainWidget::lockLabel() {
	sceneCommand(int(ToolBar::Index::Lock));
}

// Hides QWidget::raise(): a call on a MainWidget moves the selected items, not the widget. To
// raise the widget itself, name the base class in the call.
void MainWidget::raise() {
	sceneCommand(int(ToolBar::Index::BringForward));
}

// Hides QWidget::lower() in the same way as raise().
void MainWidget::lower() {
	sceneCommand(int(ToolBar::Index::SendBackward));
}

void MainWidget::top() {
	sceneCommand(int(ToolBar::Index::BringToFront));
}

void MainWidget::bottom() {
	sceneCommand(int(ToolBar::Index::SendToBack));
}

void MainWidget::left() {
	sceneCommand(int(ToolBar::Index::AlignLeft));
}

void MainWidget::horCenter() {
	sceneCommand(int(ToolBar::Index::AlignHorCenter));
}

void MainWidget::right() {
	sceneCommand(int(ToolBar::Index::AlignRight));
}

void MainWidget::alignTop() {
	sceneCommand(int(ToolBar::Index::AlignTop));
}

void MainWidget::verCenter() {
	sceneCommand(int(ToolBar::Index::AlignVerCenter));
}

void MainWidget::alignBottom() {
	sceneCommand(int(ToolBar::Index::AlignBottom));
}

// Flips the stored flag for the whole program. It needs no open document, and the settings are not
// written here.
void MainWidget::lock() {
	if (Core::IsAppLaunched()) {
		auto &settings = Core::App().settings();
		settings.setLocked(!settings.locked());
	}
}

void MainWidget::zoomIn() {
	if (const auto view = currentView()) {
		view->zoomCustom(true);
	}
}

void MainWidget::zoomOut() {
	if (const auto view = currentView()) {
		view->zoomCustom(false);
	}
}

// The zoom value is a percentage, so 100 shows the document unscaled.
void MainWidget::actualSize() {
	if (const auto view = currentView()) {
		view->setZoomValue(100);
	}
}

void MainWidget::autoView() {
	actualSize();
}

void MainWidget::backout() {
}

void MainWidget::reset() {
}

void MainWidget::rule() {
}

void MainWidget::subline() {
}

void MainWidget::inch() {
}

void MainWidget::millimeter() {
}

void MainWidget::userTrain() {
}

// Hides QWidget::update(): a plain update() on a MainWidget checks the version and does not
// schedule a repaint.
void MainWidget::update() {
	if (const auto &check = Main::InstalledServices().checkVersion) {
		check(true);
	}
}

// Dialogs and links.

void MainWidget::about() {
	if (const auto &show = Main::InstalledServices().showAbout) {
		show();
	}
}

void MainWidget::privacySettings() {
	if (const auto &show = Main::InstalledServices().showPrivacySettings) {
		show();
	}
}

void MainWidget::purchase() {
	OpenUrl(Main::InstalledLinks().shop);
}

void MainWidget::driverDownload() {
	OpenUrl(Main::InstalledLinks().support);
}

void MainWidget::videoTutorial() {
	OpenUrl(Main::InstalledLinks().tutorials);
}

// The guide and the video tutorials open the same link.
void MainWidget::operationGuide() {
	videoTutorial();
}

void MainWidget::copyEmail() {
	const auto email = Main::InstalledLinks().email;
	if (const auto clipboard = QGuiApplication::clipboard()) {
		// Sets the ordinary clipboard, not the mouse selection that some platforms keep beside it.
		clipboard->setText(email, QClipboard::Clipboard);
	}
	ShowTipBox({
		.kind = 0,
		.title = Lang::details::Current(lng_copied),
		.text = email,
		.confirm = Lang::details::Current(lng_sure),
	});
}

// Switches.

void MainWidget::promptRestart(
		const QString &text,
		std::function<void()> confirmed) {
	// A restart would come back with the old choice: say so instead.
	const auto &readOnly = Main::InstalledServices().settingsReadOnly;
	// Tested before the question is asked, so the user is not offered a change that could not be
	// kept. The callback is not run in this case.
	if (readOnly && readOnly()) {
		showToast(
			Lang::details::Current(lng_settings_not_saved),
			Ui::Toast::Warning);
		return;
	}
	ShowTipBox({
		.kind = 0,
		.title = Lang::details::Current(lng_default_title),
		.text = text,
		.confirm = Lang::details::Current(lng_ok),
		.cancel = Lang::details::Current(lng_cancel),
		.answer = [=](bool ok) {
			// Everything a switch changes belongs in the callback: after a cancel the program goes
			// on as before.
			if (ok) {
				confirmed();
			}
		},
	});
}

// Asks before changing the language and stores nothing until the user agrees. The id is the number
// the settings use for the language, so the callers below must pass the matching one.
void MainWidget::switchLanguage(int id, const QString &name) {
	if (!Core::IsAppLaunched()) {
		return;
	}
	if (int(Core::App().settings().language()) == id) {
		return;
	}
	// The loaded text holds its {lng} tag as a marker, not as "{lng}".
	const auto text = QString("%1\r\n%2").arg(
		Lang::ReplaceTag<QString>::Call(
			Lang::details::Current(lng_switch_which),
			lngtag_lng,
			name),
		Lang::details::Current(lng_language_title));
	promptRestart(text, [=, this] {
		// The order counts: the choice is written out before the restart is requested, and the
		// exit fields are set before it because the request may act on them at once. The other two
		// switches keep the same order.
		Core::App().settings().setRestartSetting("language", id);
		WriteSettings();
		_exitPending = true;
		_exitAction = 2;
		requestRestartApp();
	});
}

// Each language method pairs an id with the name shown in the question. The ids do not follow the
// order of the menu: English is 3, French 4 and Italian 5.
void MainWidget::setEnglish() {
	switchLanguage(3, Lang::details::Current(lng_title_settings_action_lang_en));
}

void MainWidget::setZhCn() {
	switchLanguage(
		1,
		Lang::details::Current(lng_title_settings_action_lang_zh_cn));
}

void MainWidget::setItalian() {
	switchLanguage(5, Lang::details::Current(lng_title_settings_action_lang_it));
}

void MainWidget::setFrench() {
	switchLanguage(4, Lang::details::Current(lng_title_settings_action_lang_fr));
}

void MainWidget::setGerman() {
	switchLanguage(6, Lang::details::Current(lng_title_settings_action_lang_de));
}

void MainWidget::setSpanish() {
	switchLanguage(7, Lang::details::Current(lng_title_settings_action_lang_es));
}

void MainWidget::setJapanese() {
	switchLanguage(9, Lang::details::Current(lng_title_settings_action_lang_ja));
}

void MainWidget::setPortugal() {
	switchLanguage(
		11,
		Lang::details::Current(lng_title_settings_action_lang_pt));
}

void MainWidget::setKorean() {
	switchLanguage(
		10,
		Lang::details::Current(lng_title_settings_action_lang_ko));
}

void MainWidget::unitOfLengthMM() {
	setUnitOfLength(Core::Settings::UnitOfLength::Millimetre);
}

void MainWidget::unitOfLengthInch() {
	setUnitOfLength(Core::Settings::UnitOfLength::Inch);
}

// Choosing the unit already in use does nothing and asks nothing.
void MainWidget::setUnitOfLength(Core::Settings::UnitOfLength unit) {
	if (!Core::IsAppLaunched()
		|| Core::App().settings().unitOfLength() == unit) {
		return;
	}
	const auto name = (unit == Core::Settings::UnitOfLength::Millimetre)
		? QString("mm")
		: QString("inch");
	const auto text = Lang::details::Current(lng_switch_UnitOfLength).arg(name);
	// The unit is captured by value, since the answer may come after this method has returned.
	promptRestart(text, [=, this] {
		Core::App().settings().setRestartSetting("unitOfLength", int(unit));
		WriteSettings();
		_exitPending = true;
		_exitAction = 2;
		requestRestartApp();
	});
}

void MainWidget::setApiEnvironmentAuto() {
	setApiEnvironment(Core::Settings::ApiEnvironment::Auto);
}

void MainWidget::setApiEnvironmentProduction() {
	setApiEnvironment(Core::Settings::ApiEnvironment::Production);
}

void MainWidget::setApiEnvironmentTesting() {
	setApiEnvironment(Core::Settings::ApiEnvironment::Testing);
}

void MainWidget::setApiEnvironmentPreRelease() {
	setApiEnvironment(Core::Settings::ApiEnvironment::PreRelease);
}

void MainWidget::setApiEnvironmentDevelopment() {
	setApiEnvironment(Core::Settings::ApiEnvironment::Development);
}

// Refuses with a toast in three cases, tested in this order: the environment is already in use, a
// process variable overrides it, or downloads are running. Only then is the user asked, and the
// change is made on agreement.
void MainWidget::setApiEnvironment(
		Core::Settings::ApiEnvironment environment) {
	if (!Core::IsAppLaunched()) {
		return;
	}
	const auto value = int(environment);
	auto &settings = Core::App().settings();
	if (settings.apiEnvironment() == environment) {
		showToast(
			QString::fromUtf8("API Environment 已是 ") + EnvironmentName(value),
			Ui::Toast::Warning);
		return;
	}
	// A variable that is set but empty counts as an override too, because only its presence is
	// tested.
	if (qEnvironmentVariableIsSet("KORVID_CONNECT_BASE_URL")
		|| qEnvironmentVariableIsSet("KORVID_CONNECT_ENV")) {
		showToast(
			QString::fromUtf8(
				"当前存在环境变量覆盖，移除后菜单切换才会生效"),
			Ui::Toast::Warning);
		return;
	}
	// Used twice: before the question, and again on the answer, because a download can start while
	// the box is open. Without the service nothing counts as running.
	const auto busy = [=, this] {
		const auto &check = Main::InstalledServices().catalogueHasDownloadWork;
		if (check && check()) {
			showToast(
				QString::fromUtf8(
					"当标签资源下载任务仍在执行中，暂不能切换接口环境，"
					"请稍后再试。"),
				Ui::Toast::Warning);
			return true;
		}
		return false;
	};
	if (busy()) {
		return;
	}
	// The address is read before the switch, so the question shows the one still in use.
	const auto &baseUrl = Main::InstalledServices().baseUrl;
	const auto text = QString::fromUtf8(
		"切换接口环境为 %1 后将自动重启，且需要重新登录。当前地址：%2").arg(
			EnvironmentName(value),
			baseUrl ? baseUrl() : QString());
	promptRestart(text, [=, this] {
		if (busy()) {
			return;
		}
		// Logging out comes first, while the old token and the old environment are still set.
		if (const auto &logout = Main::InstalledServices().logout) {
			logout();
		}
		// Fetched again on purpose: capturing the outer reference with [=] would copy the settings
		// object, and the changes would go to the copy.
		auto &settings = Core::App().settings();
		// The user has to log in again after the restart, as the question says.
		settings.setToken(QString());
		settings.setApiEnvironment(environment);
		WriteSettings();
		_exitPending = true;
		_exitAction = 2;
		requestRestartApp();
	});
}

// The browse-only guard.

bool MainWidget::isBrowseOnlyMode() const {
	return Core::IsAppLaunched()
		&& !Core::Quitting()
		&& Core::App().settings().usagePolicyState() == 1;
}

// Installed on the application object, the filter sees the events of every object in the main
// thread before they are delivered. It is therefore asked very often and must pass on what it does
// not block.
void MainWidget::installBrowseOnlyGuard() {
	if (_browseOnlyGuardInstalled) {
		return;
	}
	QCoreApplication::instance()->installEventFilter(this);
	_browseOnlyGuardInstalled = true;
}

void MainWidget::removeBrowseOnlyGuard() {
	if (!_browseOnlyGuardInstalled) {
		return;
	}
	QCoreApplication::instance()->removeEventFilter(this);
	_browseOnlyGuardInstalled = false;
	// Without the filter nothing else would notice a change of the policy state and reset this
	// flag.
	_usagePolicyShown = false;
}

bool MainWidget::browseOnlyGuardInstalled() const {
	return _browseOnlyGuardInstalled;
}

bool MainWidget::usagePolicyShown() const {
	return _usagePolicyShown;
}

// Decides whether a click may pass in browse-only mode. While the policy dialog is shown
// everything passes; otherwise the target must lie in the window's close button or in an
// application-modal window other than our own.
bool MainWidget::isAllowedBrowseOnlyTarget(QObject *target) const {
	if (_usagePolicyShown) {
		return true;
	}
	// Must come before the cast below, which is valid only for widgets.
	if (!target || !target->isWidgetType()) {
		return false;
	}
	const auto own = window();
	// Starts at the clicked widget and climbs its parents: a click on a text inside a modal box
	// reaches the box and is allowed, while one on the editor ends at our own window and is not.
	for (auto widget = static_cast<QWidget*>(target)
		; widget
		; widget = widget->parentWidget()) {
		if (widget->objectName() == QLatin1String("window_close_button")) {
			return true;
		}
		if (widget->isWindow()
			&& widget->windowModality() == Qt::ApplicationModal
			&& widget != own) {
			return true;
		}
	}
	return false;
}

// In browse-only mode, swallows presses and double clicks outside the allowed targets and shows
// the policy instead. Keys, wheel and releases pass.
bool MainWidget::eventFilter(QObject *watched, QEvent *event) {
	if (Core::IsAppLaunched() && !Core::Quitting()) {
		if (Core::App().settings().usagePolicyState() == 1) {
			const auto type = event->type();
			if ((type == QEvent::MouseButtonPress
					|| type == QEvent::MouseButtonDblClick)
				&& !isAllowedBrowseOnlyTarget(watched)) {
				showUsagePolicyDialog();
				// Returning true keeps the event from its target, even when no dialog could be
				// shown.
				return true;
			}
		} else if (_usagePolicyShown) {
			// The policy state changed while the dialog was marked as shown, so the mark is
			// cleared for the next time.
			_usagePolicyShown = false;
		}
	}
	return RpWidget::eventFilter(watched, event);
}

// Shows the policy once at a time; further clicks return early until the dialog reports that it is
// done.
void MainWidget::showUsagePolicyDialog() {
	if (_usagePolicyShown || !isBrowseOnlyMode()) {
		return;
	}
	const auto &show = Main::InstalledServices().showUsagePolicy;
	if (!show) {
		return;
	}
	// Set before the call, since the dialog needs clicks of its own and the filter lets them
	// through only with this flag. If it were set afterwards, a dialog that blocks inside show()
	// would get none.
	_usagePolicyShown = true;
	const auto weak = QPointer<MainWidget>(this);
	// The dialog may outlive the widget, so the flag is cleared only if the widget still exists.
	show(0, [=] {
		if (weak) {
			weak->_usagePolicyShown = false;
		}
	});
}
