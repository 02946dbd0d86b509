#pragma once

#include "main_widget/print_entry.h"
#include "panels/panel_services.h"

#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QObject;
class QWidget;
class QGraphicsItem;
class MainWidget;

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Main {

// The start page as the main widget uses it. The home-page layer installs
// its own; until then an empty page stands in.
class HomePage {
public:
	virtual ~HomePage() = default;

	[[nodiscard]] virtual QWidget *widget() = 0;
	// Reloads the template list.
	virtual void reloadData() = 0;
	// The first-run guide of the page.
	virtual void startGuide() = 0;
	// The printer indicator of the page follows the printer's state.
	virtual void updatePrinterIndicator() = 0;
};

// A tip box with up to two buttons; `answer` gets true for the confirm
// button, false for the cancel button; the box's close button calls
// neither.
struct TipBoxRequest {
	int kind = 0;
	QString title;
	QString text;
	QString confirm;
	QString cancel;
	std::function<void(bool confirmed)> answer;
};

// A confirmation box: style 0 the label mismatch, 1 the RFID refusal.
struct ConfirmRequest {
	int style = 0;
	QString title;
	QString text;
	QString confirm;
	QString cancel;
	std::function<void()> confirmed;
};

// The label-switch prompt. Normal mode: `text`, the advice line, the
// "Apply to all windows" box when `showApplyToAll`, and the buttons Switch
// (`onSwitch` with the box's state) and Ignore (`onSecond`). Cable mode: the
// incompatible-label text and the buttons Open General Canvas
// (`onOpenGeneral`), Exit (`onExit`) and Continue (`onSecond`). Every button
// closes the prompt before it calls; the close button only closes.
struct SwitchLabelRequest {
	QString text;
	bool showApplyToAll = false;
	QString labelName;
	bool cableMode = false;
	std::function<void(bool applyToAll)> onSwitch;
	std::function<void()> onSecond;
	std::function<void()> onExit;
	std::function<void()> onOpenGeneral;
};

// Services of the higher layers (dialogs, pages, the back end, the
// desktop) that the main widget uses. The program installs them at start;
// each one left empty is skipped or replaced by a plain stand-in.
struct Services {
	// The start page, made with the main widget.
	std::function<std::unique_ptr<HomePage>(QWidget *parent)> createHomePage;

	// Dialogs.
	std::function<void(TipBoxRequest request)> showTipBox;
	// The label picker: a new document on the label the user picks.
	std::function<void()> showLabelList;
	// The template-opening dialog.
	std::function<void()> showOpenTemplate;
	std::function<void()> showAbout;
	std::function<void()> showPrivacySettings;
	// The bar-code recognition from images.
	std::function<void()> showIdentifyImages;
	// The element palette's spreadsheet import list and its showing at a
	// position of the main window.
	std::function<QWidget*()> createExcelImportList;
	std::function<void(QWidget *list, QPoint position)> showExcelImportList;
	// The usage-policy dialog with its agreement kind; `destroyed` runs
	// when the dialog is gone.
	std::function<void(int kind, std::function<void()> destroyed)>
		showUsagePolicy;
	std::function<void()> showLogin;
	// The log-in dialog over the dialogs shown, which stay below it.
	std::function<void()> showLoginOverDialogs;
	// The modal prompt that cloud saving needs a log-in: 1 when the user
	// chose to log in.
	std::function<int()> showLoginNotice;
	// The sticker picker at a position of the main widget, for an image
	// element or none.
	std::function<void(int type, QPoint position, QGraphicsItem *image)>
		showStickerList;
	// The template save-as dialog: kind 1 local, 2 cloud.
	std::function<void(int kind, const QString &proposed)> showTemplateSaveAs;
	// A cloud save-as of the current document under the name, as a new
	// cloud template; the document stays as it is. False when it stopped
	// at once; else settled runs once on the GUI thread: true once the
	// request is made, false when it stopped before (its message shown).
	std::function<bool(
		const QString &name,
		std::function<void(bool went)> settled)> saveToCloud;

	std::function<void(ConfirmRequest request)> showConfirm;
	// The confirmation box a property page asks for.
	std::function<void(
		const RightBar::ConfirmRequest &request,
		std::function<void()> confirmed)> showPanelConfirm;
	// Shows the label-switch prompt over the main window, replacing any box
	// on screen; the result is the prompt (null when none could be shown).
	std::function<QWidget*(SwitchLabelRequest request)> showSwitchLabel;
	// Closes a prompt of showSwitchLabel without any answer.
	std::function<void(QWidget *prompt)> closeSwitchLabel;

	// Printing: the printer's state (the printer link's by default), the
	// printer list of the tool bar, the print preview.
	std::function<PrinterState()> printerState;
	std::function<void()> showPrinterList;
	std::function<void(Graphics::Scene *scene)> showPrintPreview;
	std::function<bool()> printPreviewOpen;
	// The label name of the override file in place of the printer's.
	std::function<QString(QString name)> customInputLabelName;

	// The catalogue worker.
	std::function<void()> saveCatalogueCache;
	std::function<void()> stopCatalogueDownloads;
	std::function<bool()> catalogueHasDownloadWork;

	// The back end and the account.
	std::function<QString()> baseUrl;
	std::function<void()> logout;

	// The desktop.
	// Opens a web address; false when the desktop could not.
	std::function<bool(const QString &url)> openUrl;
	// Starts a program detached; false when it could not be started.
	std::function<bool(
		const QString &program,
		const QStringList &arguments,
		const QString &workingDirectory)> startDetached;
	// Ends the program (Core::Quit by default).
	std::function<void()> quit;
	// Ends the event loop for a restart (QCoreApplication::exit by default).
	std::function<void()> exitForRestart;
	// Closes and reopens the single-instance channel around a restart.
	std::function<void()> closeSingleInstance;
	std::function<void()> reopenSingleInstance;
	// Writes the settings file.
	std::function<void()> writeSettings;
	// Whether the settings file is only read in this run (then a choice
	// that takes effect at the next start cannot be kept).
	std::function<bool()> settingsReadOnly;
	// The connected printer's details over the printer list popup.
	std::function<void(bool homePage, QWidget *popup)> showDeviceDetails;
	std::function<bool()> deviceDetailsShown;
	// The usage tracking: event key, chosen value, element kind, sub-kind.
	std::function<void(
		const QString &key,
		const QString &value,
		const QString &element,
		const QString &type)> addUsageEvent;
	// The software version check (true: asked from the menu).
	std::function<void(bool manual)> checkVersion;
	// The remote fonts of the property panels (the font folder, the
	// catalogue cache, the table of downloaded fonts, registration and
	// downloads); the panels' defaults without it.
	std::shared_ptr<RightBar::PanelServices> remoteFonts;
};

void SetServices(Services services);

// Every delay of the label checks goes through this, so that tests can run
// the delays when they choose.
class DelayRunner {
public:
	virtual ~DelayRunner() = default;

	// Calls back on the context's thread after ms, unless the context is
	// gone by then.
	virtual void callAfter(
		int ms,
		QObject *context,
		std::function<void()> callback) = 0;
};

// The printer's state through the installed reader, else the printer
// link's; whether a print preview is open.
[[nodiscard]] PrinterState CurrentPrinterState();
[[nodiscard]] bool PrintPreviewOpen();
// A toast over the dialog window (icon: Ui::Toast::IconType), 3000 ms.
void ShowWindowToast(const QString &text, int icon);

// Null restores the Qt timers.
void SetDelayRunner(std::shared_ptr<DelayRunner> runner);
void CallAfter(int ms, QObject *context, std::function<void()> callback);
[[nodiscard]] const Services &InstalledServices();

// Web addresses and the support e-mail address of the maker.
struct Links {
	QString shop = "https://shop.korvid.example/";
	QString support = "https://support.korvid.example/drivers";
	QString tutorials = "https://help.korvid.example/videos";
	QString email = "support@korvid.example";
};
void SetLinks(Links links);
[[nodiscard]] const Links &InstalledLinks();

} // namespace Main
