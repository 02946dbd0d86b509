#pragma once

#include "core/core_settings.h"
#include "core/label.h"
#include "rpl/event_stream.h"
#include "ui/object_ptr.h"
#include "ui/platform/ui_platform_menu_actions.h"
#include "ui/rp_widget.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

class QGraphicsItem;

namespace TabBar {
class TabBar;
} // namespace TabBar

namespace Graphics {
namespace Item {
class Image;
} // namespace Item
class Scene;
class TabWidget;
class Template;
class View;
} // namespace Graphics

namespace ToolBar {
class ToolBar;
} // namespace ToolBar

namespace LeftBar {
class LeftBar;
class Button;
} // namespace LeftBar

namespace RightBar {
class RightBar;
} // namespace RightBar

namespace Workspace {
class EditorChrome;
} // namespace Workspace

namespace Editors::General {
class Chrome;
} // namespace Editors::General

namespace Editors::Cable {
class Chrome;
class LeftBar;
} // namespace Editors::Cable

namespace Main {
class ChromeServices;
class PanelServices;
struct PrinterState;
class HomePage;
class LocalTemplateSaver;
} // namespace Main

// The editor: the document tab strip, the document tabs, the home page and
// the editors' bars, and the switchboard between them.
class MainWidget : public Ui::RpWidget {
public:
	using Method = void (MainWidget::*)();

	MainWidget(
		QWidget *parent,
		std::function<void(Graphics::View*)> updateTitleMenu);
	~MainWidget();

	[[nodiscard]] TabBar::TabBar *tab() const;
	[[nodiscard]] Graphics::TabWidget *tabWidget() const;
	[[nodiscard]] Main::HomePage *homepage() const;
	[[nodiscard]] Graphics::Scene *currentScene() const;
	[[nodiscard]] Graphics::View *currentView() const;
	[[nodiscard]] int tabWidgetCount() const;
	[[nodiscard]] bool tabWidgetVisible() const;
	[[nodiscard]] bool isOpened(int templateId) const;
	[[nodiscard]] int getOpenedIndex(int templateId) const;
	[[nodiscard]] rpl::producer<std::tuple<int, int>> tabClosedEvent() const;
	[[nodiscard]] bool isSaved() const;
	bool saveView(bool flag);
	void restSize();
	void setIsShowingDeviceSearchDialog(bool shown);

	// The bars of the editor last chosen; the general editor's palette.
	[[nodiscard]] ToolBar::ToolBar *toolBar() const;
	[[nodiscard]] RightBar::RightBar *rightBar() const;
	[[nodiscard]] LeftBar::LeftBar *leftBar() const;
	[[nodiscard]] Editors::Cable::LeftBar *cableLeftBar() const;
	[[nodiscard]] QWidget *guideInsertLayer() const;
	void toolbarAlignView();
	void enableSave(bool enabled);

	// Editor kind: 0 home page, 1 general, 2 cable.
	[[nodiscard]] int currentKind() const;
	[[nodiscard]] int editorKind() const;
	[[nodiscard]] bool isShowingHomePage() const;
	[[nodiscard]] Workspace::EditorChrome *currentChrome() const;
	void setEditorKind(int kind);
	void showHomePage(bool show, bool reload);
	void applyWorkspaceLayout();

	// Closing and quitting.
	void requestCloseTab();
	void closeTabWithNotSave();
	void requestQuitApp();
	// The system asks the program to end (SIGTERM).
	void terminate();
	void requestRestartApp();
	void reStartApp();
	[[nodiscard]] bool exitPending() const;

	void clipboardDataChanged();
	void bindGeneralCanvasUi(Graphics::View *view);
	void bindSharedRightBar(RightBar::RightBar *bar);

	// The menu action table.
	static void bind();
	[[nodiscard]] static const std::map<
		Ui::Platform::MenuActionType,
		Method> &methods();
	void invokeMenuAction(Ui::Platform::MenuActionType action);

	// Documents.
	void newFile();
	void openFile();
	void addDefaultNewTable();
	// Opens a label file in a new tab once its remote fonts are in place:
	// the call returns at once and the tab comes from the event loop. Then
	// done, when given, gets the new tab's view, or null when nothing
	// opened (a refused file, which shows its message, or the window gone
	// meanwhile); never inside the call, and not when the program quits
	// first. Files handed over by another instance meanwhile open after it.
	void loadTemplateFromFile(
		const QString &path,
		int templateId,
		QString templateName,
		std::function<void(Graphics::View*)> done = nullptr);
	void loadTemplateFromJson(
		const QString &templateName,
		const QString &json,
		int templateId);
	int getAllTemplateID(QList<int> &ids) const;
	bool closeALLCloudTemplate();
	void createDocument(Core::Label label);
	void showLabelPicker();
	void recover();
	// After an unclean exit: offers to reopen the crash records as unsaved
	// documents, or to delete them.
	void offerCrashRecords(const QStringList &files);
	void recoverFiles(const QStringList &files);

	// Saving.
	bool save();
	bool saveAs();
	void saveAsCloud();
	void saveAsLocal();
	bool saveAsLocalProc(QString name);
	// The cloud kind of the name dialog: true once the save was sent,
	// false when the user had to log in first.
	bool saveAsCloudProc(
		QString name,
		std::function<void(bool went)> settled = nullptr);
	void saveAction();
	void saveAsAction();
	[[nodiscard]] Main::LocalTemplateSaver *saver() const;

	// Label stock changes: a switch of the current or every document, and
	// the label settings page's edits.
	void switchLabel(const Core::Label &label, bool all);
	void onLabelSizeEdited(const Core::Label &label);
	void onTemplateWidthEdited(int width);
	void onWidthAdaptiveEdited(bool adaptive);

	// The sticker picker: 0 from the palette, 1 from the right bar, 2 next
	// to an image element.
	void showStickerList(int type, Graphics::Item::Image *image = nullptr);

	// Label checks against the label stock installed in the printer.
	struct CableLabelCheck {
		QPointer<Graphics::View> view;
		QString labelName;
		std::function<void(bool continued)> onFinished;
		std::function<void(Core::Label, bool fromLocal)> onResolved;
		QPointer<QWidget> dialog;
		bool mismatchShown = false;
	};
	// The printer reported another label: a check runs on the GUI thread.
	// May be called from any thread.
	void printerLabelChanged();
	void checkLabel();
	void checkLabelAfterTemplateCreated();
	void closeLabelCheckDialog();
	// The deferred check of a view shown after a mismatch found while the
	// home page was on top.
	void checkLabelAgain();
	[[nodiscard]] bool labelNeedsCheckAgain() const;
	[[nodiscard]] QWidget *labelCheckDialog() const;
	[[nodiscard]] std::shared_ptr<CableLabelCheck> cableLabelCheck() const;
	void checkCableLabel(
		Graphics::View *view,
		const QString &labelName,
		std::function<void(Core::Label, bool)> onResolved,
		std::function<void(bool)> onFinished);
	void resolveCableLabel(
		const QString &labelName,
		std::function<void(Core::Label, bool)> onResolved,
		std::function<void()> onFailed);
	void finishCableLabelCheck(
		std::shared_ptr<CableLabelCheck> check,
		bool continued);
	void showCableLabelMismatch(
		const std::shared_ptr<CableLabelCheck> &check,
		const Core::Label &label);

	// Cable-label documents.
	bool openCableEditor();
	void openCableInGeneralEditor(Graphics::View *view, Core::Label label);

	// Printing.
	void print();
	void doPrint();
	[[nodiscard]] QString currentInstalledLabelName() const;
	// Switches the current document to the printer's label stock, fetched
	// from the catalogue when the local table lacks it.
	void switchToInstalledLabel(const QString &installed);
	[[nodiscard]] bool labelDetailPending() const;

	// Menu operations.
	void quit();
	void backout();
	void copy();
	void paste();
	void cut();
	void remove();
	void selectAll();
	void reset();
	void update();
	void rule();
	void subline();
	void lockLabel();
	void inch();
	void millimeter();
	void setEnglish();
	void setZhCn();
	void setItalian();
	void setFrench();
	void setGerman();
	void setSpanish();
	void setJapanese();
	void setPortugal();
	void setKorean();
	void unitOfLengthMM();
	void unitOfLengthInch();
	void setUnitOfLength(Core::Settings::UnitOfLength unit);
	void setApiEnvironmentAuto();
	void setApiEnvironmentProduction();
	void setApiEnvironmentTesting();
	void setApiEnvironmentPreRelease();
	void setApiEnvironmentDevelopment();
	void setApiEnvironment(Core::Settings::ApiEnvironment environment);
	void raise();
	void lower();
	void top();
	void bottom();
	void left();
	void horCenter();
	void right();
	void alignTop();
	void verCenter();
	void alignBottom();
	void lock();
	void zoomIn();
	void zoomOut();
	void actualSize();
	void autoView();
	void userTrain();
	void about();
	void purchase();
	void driverDownload();
	void videoTutorial();
	void operationGuide();
	void copyEmail();
	void privacySettings();

	// Browse-only guard.
	[[nodiscard]] bool isBrowseOnlyMode() const;
	void installBrowseOnlyGuard();
	void removeBrowseOnlyGuard();
	// What every end does first: the catalogue kept, its downloads stopped.
	void beginQuit();
	[[nodiscard]] bool isAllowedBrowseOnlyTarget(QObject *target) const;
	[[nodiscard]] bool browseOnlyGuardInstalled() const;
	void showUsagePolicyDialog();
	[[nodiscard]] bool usagePolicyShown() const;

	// The tab-limit toast when 10 documents are open; true when refused.
	bool refuseAtTabLimit();

	bool eventFilter(QObject *watched, QEvent *event) override;

protected:
	void focusInEvent(QFocusEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void dragEnterEvent(QDragEnterEvent *e) override;
	void dropEvent(QDropEvent *e) override;

private:
	class Impl;

	// The tab of a label file read, once its fonts are in place.
	void openLoadedFile(
		const QString &path,
		int templateId,
		QString templateName,
		const std::shared_ptr<Graphics::Template> &header,
		const nlohmann::json &json,
		const std::function<void(Graphics::View*)> &done);
	void subscribeToTabs();
	void onSelectionChanged(const QList<QGraphicsItem*> &items);
	void onCurrentViewChanged();
	void updateTitleMenu();
	void sceneCommand(int index);
	void switchLanguage(int id, const QString &name);
	void promptRestart(const QString &text, std::function<void()> confirmed);
	void showToast(const QString &text, int icon);
	void saveFinished(Graphics::View *view, bool saved);
	void stopExit();
	// Goes on with the save-before-exit loop on the next turn of the event
	// loop, once the dialog or prompt that reported has closed.
	void continueExitLater();
	// A quit whose last steps stopped: the program goes on as before.
	void quitStopped();
	void bindSaver();
	void bindToolBar(ToolBar::ToolBar *bar);
	void updateToolBarForView(Graphics::View *view);
	void applyLabel(Graphics::View *view, Core::Label label);
	void updateToolBarForLabel(const Core::Label &label);
	void printContinue(
		QPointer<Graphics::View> view,
		const Main::PrinterState &printer,
		const QString &installed,
		bool skipLabelCompare);
	void downloadLabelPreview(
		Core::Label label,
		std::function<void(bool ok)> done);
	// Fetches the preview picture of a catalogue record, then switches.
	void switchAfterPreview(const Core::Label &label, bool all);
	void labelCheckStep(std::uint64_t serial, QPointer<Graphics::View> view);
	void labelCheckWatchdog(std::uint64_t serial, QPointer<QWidget> prompt);
	void abandonLabelCheck(Graphics::View *view, bool dropPending);
	void showSwitchPrompt(
		std::uint64_t serial,
		QPointer<Graphics::View> view,
		const QString &installed,
		const Core::Label &record,
		bool fromLocal);
	void switchPromptAnswered(
		std::uint64_t serial,
		QPointer<Graphics::View> view,
		const QString &installed,
		const Core::Label &record,
		bool fromLocal,
		bool all);
	void cableLabelResolved(
		const std::shared_ptr<CableLabelCheck> &check,
		const Core::Label &record,
		bool fromLocal);
	void cableLabelFailed(const std::shared_ptr<CableLabelCheck> &check);
	void dropCableCheckWithoutDialog(std::shared_ptr<CableLabelCheck> check);
	[[nodiscard]] bool isCurrent(const QPointer<Graphics::View> &view) const;

	static std::map<Ui::Platform::MenuActionType, Method> _methods;

	std::unique_ptr<Impl> _impl;
	object_ptr<TabBar::TabBar> _tabBar;
	object_ptr<Graphics::TabWidget> _tabWidget;
	std::unique_ptr<Main::HomePage> _homePage;
	std::shared_ptr<Main::PanelServices> _panelServices;
	std::unique_ptr<Main::ChromeServices> _chromeServices;
	std::unique_ptr<Editors::General::Chrome> _generalChrome;
	std::unique_ptr<Editors::Cable::Chrome> _cableChrome;
	std::function<void(Graphics::View*)> _updateTitleMenu;
	std::shared_ptr<Main::LocalTemplateSaver> _saver;
	bool _isShowingDeviceSearchDialog = false;
	bool _labelDetailPending = false;
	std::shared_ptr<CableLabelCheck> _cableLabelCheck;
	QPointer<QWidget> _labelCheckDialog;
	QPointer<Graphics::View> _labelCheckView;
	QString _labelCheckLabelName;
	std::uint64_t _labelCheckSerial = 0;
	bool _labelNeedsCheckAgain = false;
	bool _exitPending = false;
	int _exitAction = 1;
	bool _showingHomePage = false;
	bool _browseOnlyGuardInstalled = false;
	bool _usagePolicyShown = false;
	int _kind = 1;
	QList<QString> _droppedFiles;
	QPointer<Graphics::View> _exitSaving;
	// A prompt of the save-before-exit loop is on screen.
	bool _exitAsking = false;

};
