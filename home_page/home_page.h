#pragma once

#include "network/data_login.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class MainWidget;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class RoundImageButton;
class TemplateUtil;
class FlowLayout;

namespace Ui {
class CheckBox;
class IconButton;
class ProgressWidget;
class PushButton;
class SearchLineEdit;
} // namespace Ui

namespace ToolBar {
class LeftBarDeviceState;
} // namespace ToolBar

namespace Images {
class Decoder;
} // namespace Images

namespace Graphics {

class LabelAction;

// The start page of the editor window: the left column with the
// navigation, the right column with the user area, the sections and the
// template grid, and the waiting overlay of every long operation on it.
class HomePage : public Ui::RpWidget {
public:
	class LeftView;
	class RightView;

	explicit HomePage(QWidget *parent);
	~HomePage();

	// The main widget the page lives in, null in tests without one.
	static void SetMainWidget(MainWidget *widget);
	[[nodiscard]] static MainWidget *Main();

	void startProgress();
	void stopProgress();
	void checkProgress();
	void startHomePageGuide();

	[[nodiscard]] LeftView *leftView() const;
	[[nodiscard]] RightView *rightView() const;
	[[nodiscard]] Ui::ProgressWidget *progressWidget() const;
	[[nodiscard]] bool progressShown() const;
	[[nodiscard]] int progressTicks() const;
	[[nodiscard]] bool guideRunning() const;

	// Whether the user (id above 0) or anyone without an account has a
	// recently used template; the guide check's question.
	[[nodiscard]] static bool HasRecentTemplates(int userId);

protected:
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	void guideChecked(bool hasRecent);

	LeftView *_leftView = nullptr;
	RightView *_rightView = nullptr;
	rpl::lifetime _lifetime;
	QTimer _progressTimer;
	bool _guideRunning = false;
	int _progressTicks = 0;
	Ui::ProgressWidget *_progressWidget = nullptr;

};

// The left column: logo, printer indicator, navigation buttons.
class HomePage::LeftView : public QWidget {
public:
	explicit LeftView(QWidget *parent);
	~LeftView();

	void setHomePage(HomePage *page);
	void setManageBtnView(bool visible);
	void researchView();
	void setScrollAreaHeight();

	// 0 Home, 1 My Templates, 2 Industry, 3 Print History, 4 Feedback,
	// 5 template configuration.
	[[nodiscard]] Ui::IconButton *button(int index) const;
	void clickButton(int index);
	// Opens the tutorials page; the button rests for a second after.
	[[nodiscard]] Ui::IconButton *videoTutorialsButton() const;
	void openVideoTutorials();
	static constexpr auto kVideoButtonPause = 1000;
	// Least height of the navigation before the app entry gives way.
	static constexpr auto kNavigationLeast = 240;
	[[nodiscard]] ToolBar::LeftBarDeviceState *deviceState() const;
	[[nodiscard]] QWidget *surveyEntry() const;
	[[nodiscard]] QWidget *codeView() const;
	[[nodiscard]] QWidget *appView() const;

	// Whether the survey entry shows: a link from the back end in this
	// run, not closed by the user, and more than two print runs.
	[[nodiscard]] static bool SurveyWanted();
	// The survey link as it is opened: https only, empty when refused.
	[[nodiscard]] static QString SurveyLink(const QString &stored);

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	class AppView;
	class CodeView;
	class ResearchView;

	Ui::PlainLabel *_logo = nullptr;
	std::vector<Ui::IconButton*> _buttons;
	ToolBar::LeftBarDeviceState *_deviceState = nullptr;
	AppView *_appView = nullptr;
	CodeView *_codeView = nullptr;
	ResearchView *_surveyEntry = nullptr;
	rpl::lifetime _lifetime;
	QVBoxLayout *_layout = nullptr;
	HomePage *_homePage = nullptr;
	QScrollArea *_scroll = nullptr;
	QWidget *_scrollContent = nullptr;
	Ui::IconButton *_videoButton = nullptr;

};

class HomePage::RightView : public QWidget {
public:
	class topRightView;
	class NavigationRightView;
	class middleRightView;
	class NoDataView;
	class BottomView;
	class GridView;

	explicit RightView(QWidget *parent);
	~RightView();

	void setHomePage(HomePage *page);
	[[nodiscard]] HomePage *homePage() const;

	void refreshData();
	void setNaviViewVisable(bool visible);
	void setNoticeViewState(bool visible);
	void setGridViewHeight();
	void setViewType(int type, bool reload);
	void searchTemplate(QString text);

	// The handlers of the cloud data's streams.
	void loginStateChanged(int code);
	void saveResult(int kind, int code, int rowId, int cloudId);
	void ticked(bool checked);
	void selectAllChanged(bool checked);
	void deleteSelected(bool templateToo);

	[[nodiscard]] int viewType() const;
	[[nodiscard]] int leftIndex() const;
	void setLeftIndex(int index);
	[[nodiscard]] int selectedCount() const;
	void setSelectedCount(int count);

	[[nodiscard]] topRightView *topView() const;
	[[nodiscard]] NavigationRightView *naviView() const;
	[[nodiscard]] middleRightView *header(int index) const;
	[[nodiscard]] QStackedWidget *headerStack() const;
	[[nodiscard]] GridView *gridView() const;
	[[nodiscard]] NoDataView *noDataView() const;
	[[nodiscard]] QWidget *feedbackPage() const;
	[[nodiscard]] QWidget *managePage() const;
	[[nodiscard]] BottomView *bottomView() const;

	// Where a toast of the page goes: the main widget, else this column.
	[[nodiscard]] QWidget *toastHost() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	void applyLoggedInLook();
	void applyLoggedOutLook();
	void refreshLists();

	int _leftIndex = 0;
	topRightView *_topView = nullptr;
	NavigationRightView *_naviView = nullptr;
	std::vector<middleRightView*> _headers;
	QStackedWidget *_headerStack = nullptr;
	GridView *_gridView = nullptr;
	NoDataView *_noDataView = nullptr;
	QWidget *_feedbackPage = nullptr;
	std::function<void()> _feedbackUserText;
	QWidget *_managePage = nullptr;
	BottomView *_bottomView = nullptr;
	QVBoxLayout *_layout = nullptr;
	rpl::lifetime _lifetime;
	int _selectedCount = 0;
	HomePage *_homePage = nullptr;
	int _viewType = 0;

};

// The user area: the search field and the log-in button or the avatar.
class HomePage::RightView::topRightView : public QWidget {
public:
	class LoginView;
	class LoginedOpt;

	explicit topRightView(QWidget *parent);
	~topRightView();

	void setRightView(RightView *view);
	void setUserState();
	void setLoginState(bool showLogin);
	[[nodiscard]] QString getSearchStr() const;
	void clearSearchStr();
	void openUserMenu();
	// Where the account menu opens, in screen coordinates.
	[[nodiscard]] QPoint userMenuPosition() const;

	[[nodiscard]] QWidget *loginView() const;
	[[nodiscard]] RoundImageButton *avatarButton() const;
	[[nodiscard]] Ui::SearchLineEdit *searchEdit() const;
	[[nodiscard]] LoginedOpt *userMenu() const;

	// The name of the user menu: the phone with its fourth to seventh
	// characters masked, else the e-mail's part before its last "@",
	// else the nickname.
	[[nodiscard]] static QString DisplayName(const Data::Login::UserInfo &user);
	// The local copy of an avatar address in the folder: a safe base name
	// of its last path segment; empty when it has none.
	[[nodiscard]] static QString AvatarPath(
		const QString &folder,
		const QString &url);
	// Writes a downloaded avatar through a temporary file; a body of 32
	// bytes or less is no picture.
	static bool WriteAvatar(const QString &path, const QByteArray &body);

private:
	QWidget *_loginView = nullptr;
	LoginedOpt *_userMenu = nullptr;
	object_ptr<RoundImageButton> _avatarButton;
	object_ptr<Ui::SearchLineEdit> _searchEdit;
	QHBoxLayout *_layout = nullptr;
	QWidget *_menuParent = nullptr;
	RightView *_rightView = nullptr;
	rpl::lifetime _lifetime;

};

class HomePage::RightView::topRightView::LoginedOpt : public QMenu {
public:
	explicit LoginedOpt(QWidget *parent);

	void setUserName();
	[[nodiscard]] QString userName() const;

private:
	LabelAction *_name = nullptr;
	QString _title;

};

// The two cards that start a new label and a new cable label.
class HomePage::RightView::NavigationRightView : public QWidget {
public:
	class ItemView;

	explicit NavigationRightView(QWidget *parent);

	void itemPressed(int type);
	[[nodiscard]] ItemView *card(int index) const;
	// Makes both cards as high as the texts of either need.
	void equalizeCards();
	// Takes the height the cards need at the current width.
	void fitHeight();

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	FlowLayout *_layout = nullptr;
	std::vector<ItemView*> _cards;

};

class HomePage::RightView::NavigationRightView::ItemView : public QWidget {
public:
	ItemView(int type, NavigationRightView *parent);

	[[nodiscard]] int type() const {
		return _type;
	}
	// Where the picture is drawn, and the width its texts take left of
	// its drawing.
	[[nodiscard]] QRect pictureRect() const;
	[[nodiscard]] int textWidth() const;
	// The height that holds the title and the subtitle, broken into
	// lines where they need, and at least that of the design.
	[[nodiscard]] int neededHeight() const;
	void setCardHeight(int height);
	[[nodiscard]] const QImage &icon() const {
		return _icon;
	}
	[[nodiscard]] const QImage &illustration() const {
		return _illustration;
	}
	[[nodiscard]] Ui::PlainLabel *titleLabel() const {
		return _title;
	}
	[[nodiscard]] Ui::PlainLabel *subtitleLabel() const {
		return _subtitle;
	}

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_subtitle = nullptr;
	int _type = 0;
	QImage _illustration;
	QImage _icon;
	NavigationRightView *_navigation = nullptr;

};

// The header of a section: its tabs and limit notices.
class HomePage::RightView::middleRightView : public QWidget {
public:
	middleRightView(
		QList<QString> titles,
		int baseType,
		RightView *view,
		QWidget *parent);

	void btnClick(int tab);
	void tabPressed(int tab);
	void setDefaultSize();
	void toggleSizePopup();
	void sizeChosen(QString width, QString height, QString text);
	[[nodiscard]] QPushButton *sizeButton() const;
	void setCloudTemplateNum(int count);
	void setNoticeViewState(bool visible);
	[[nodiscard]] Data::Login::SceneFilter getSceneTemplateParm() const;

	[[nodiscard]] int baseType() const;
	[[nodiscard]] int currentTab() const;
	[[nodiscard]] QPushButton *tab(int index) const;
	[[nodiscard]] QWidget *cloudNotice() const;
	[[nodiscard]] QWidget *printNotice() const;
	[[nodiscard]] QWidget *infoButton() const;

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	[[nodiscard]] QWidget *makeNotice(int type);

	QList<QString> _titles;
	int _baseType = 0;
	int _currentTab = 0;
	std::vector<QPushButton*> _tabs;
	QWidget *_cloudNotice = nullptr;
	QWidget *_printNotice = nullptr;
	Ui::IconButton *_info = nullptr;
	QPushButton *_sizeButton = nullptr;
	QString _width = "-1";
	QString _height = "-1";
	RightView *_rightView = nullptr;
	rpl::lifetime _lifetime;

};

// The placeholder of an empty list.
class HomePage::RightView::NoDataView : public QWidget {
public:
	NoDataView(QWidget *parent, bool loginLayer);

	void setLabelTxt(int kind);
	void setLoginState(bool loggedIn);
	void setIcoLabelHeight(int size);
	void setFeedbackText(const QString &text);
	void sendFeedback();
	void feedbackSent(int code);
	// What the retry button of a list that could not be loaded does.
	void setRetry(std::function<void()> retry);

	[[nodiscard]] int kind() const;
	[[nodiscard]] QString text() const;
	[[nodiscard]] QString feedbackText() const;
	[[nodiscard]] QWidget *loginButton() const;
	[[nodiscard]] QWidget *feedbackButton() const;
	[[nodiscard]] QWidget *retryButton() const;
	[[nodiscard]] QWidget *hint() const;
	[[nodiscard]] QWidget *picture() const;
	[[nodiscard]] QWidget *textLabel() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	// The picture at its size, or smaller when the view is too short for
	// it and the texts and buttons under it.
	void fitPicture();

	Ui::PlainLabel *_picture = nullptr;
	QString _picturePath;
	int _pictureSide = 0;
	Ui::PlainLabel *_text = nullptr;
	Ui::PlainLabel *_hint = nullptr;
	Ui::PushButton *_login = nullptr;
	Ui::PushButton *_feedback = nullptr;
	Ui::PushButton *_retry = nullptr;
	std::function<void()> _retryCallback;
	int _kind = 0;
	int _pictureSize = 180;
	bool _loginLayer = false;
	QString _feedbackText;

};

// The multi-select bar at the bottom of the right column.
class HomePage::RightView::BottomView : public QWidget {
public:
	BottomView(RightView *view, QWidget *parent);

	void setNumber(int selected, int total);
	void setSectionType(int type);
	void cancel();
	void askDelete();

	[[nodiscard]] QString countText() const;
	[[nodiscard]] Ui::CheckBox *selectAllBox() const;
	[[nodiscard]] rpl::producer<bool> selectAllEvents() const;
	[[nodiscard]] rpl::producer<bool> deleteEvents() const;

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	int _sectionType = 0;
	Ui::PlainLabel *_count = nullptr;
	Ui::CheckBox *_selectAll = nullptr;
	Ui::PushButton *_cancel = nullptr;
	Ui::PushButton *_delete = nullptr;
	rpl::lifetime _lifetime;
	rpl::event_stream<bool> _selectAllEvents;
	rpl::event_stream<bool> _deleteEvents;
	RightView *_rightView = nullptr;

};

// The scrolling grid of template cards.
class HomePage::RightView::GridView : public QWidget {
public:
	class TemplateItem;
	class PopupMenuView;

	// Record id, card index, cloud flag, menu anchor, preview corner,
	// name, card, anchored.
	using MenuRequest = std::tuple<
		int,
		int,
		bool,
		QPoint,
		QPoint,
		QString,
		TemplateItem*,
		bool>;
	using Filter = Data::Login::SceneFilter;

	explicit GridView(RightView *parent);
	~GridView();

	void setHomePage(HomePage *page);
	[[nodiscard]] HomePage *homePage() const;
	[[nodiscard]] RightView *rightView() const;

	void initData(int type, bool force, QString searchText, Filter filter);
	void searchTemplate(QString text, bool force);
	void reloadData();
	void btnPressed(int categoryId, bool search);
	void addItems(Data::Login::TemplateList &list);
	void delSelectedItem(bool templateToo);
	void calcItemWidth();
	void resetItemsSize(int columns, int width, int height);
	void asynLoadBg();
	void refreshItemBg(int index, QString path);

	void setType(int type);
	void initTypeList();
	void clearItems();
	int selectAll(bool select);
	void viewAllItemCheckbox(bool visible);
	void setPopupMenuParm(MenuRequest request, int scrollOffset);
	void clearItemOpt();
	void clearItemOptFlage();

	[[nodiscard]] int categoryId() const;
	[[nodiscard]] QString categoryName() const;
	[[nodiscard]] int categoryButtons() const;
	[[nodiscard]] int currentType() const;
	[[nodiscard]] int itemCount() const;
	[[nodiscard]] TemplateItem *item(int index) const;
	[[nodiscard]] int columns() const;
	[[nodiscard]] QSize itemSize() const;
	[[nodiscard]] bool searchResult() const;
	[[nodiscard]] PopupMenuView *popupMenu() const;
	[[nodiscard]] QWidget *host() const;
	[[nodiscard]] NoDataView *placeholder() const;
	[[nodiscard]] int scrollOffset() const;

	struct Columns {
		int columns = 3;
		int width = 306;
		int height = 231;
	};
	// Columns and card size for a host width (spacing and step scaled).
	[[nodiscard]] static Columns ColumnsFor(int hostWidth);
	// The text the feedback button of an empty industry result sends.
	[[nodiscard]] static QString NoResultText(
		const QString &search,
		const Filter &filter);

	rpl::event_stream<bool> ticks;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	struct BatchDeletion;

	void deleteNext(std::shared_ptr<BatchDeletion> batch);
	void batchDeleted(bool failed, int deleted);
	// Shows the list a load took; show false only ends the load.
	void showData(
		int type,
		bool force,
		QString searchText,
		Filter filter,
		bool show,
		bool searchResult);
	rpl::lifetime _lifetime;
	int _currentType = 0;
	int _itemWidth = 306;
	int _itemHeight = 231;
	int _columns = 3;
	bool _searchResult = false;
	bool _viewSwitched = false;
	bool _itemsAdded = false;
	RightView *_rightView = nullptr;
	QScrollArea *_scroll = nullptr;
	QWidget *_host = nullptr;
	QWidget *_categoryBar = nullptr;
	QGridLayout *_grid = nullptr;
	QVBoxLayout *_layout = nullptr;
	PopupMenuView *_menu = nullptr;
	HomePage *_homePage = nullptr;
	QTimer _previewTimer;
	int _nextPreview = 0;
	FlowLayout *_categoryLayout = nullptr;
	int _sectionType = -1;
	int _categoryId = -1;
	QString _categoryName;
	NoDataView *_placeholder = nullptr;
	QMutex _industryLoading;
	// The latest load: a search's answer shows only for it.
	int _loadGeneration = 0;
	QWidget *_shadow = nullptr;
	int _lastCategory = -9;
	std::vector<TemplateItem*> _items;

};

// One card of the grid.
class HomePage::RightView::GridView::TemplateItem : public QWidget {
public:
	TemplateItem(
		int index,
		int width,
		int height,
		Data::Login::TemplateRecord record,
		QWidget *parent,
		RightView *view);
	~TemplateItem();

	void setGrid(GridView *grid);
	void setHomePage(HomePage *page);

	void resetSize(int width, int height);
	void loadBg();
	void refreshBg();
	void setOpened(bool opened);
	void setOpBtnVisible(bool visible);
	void setOpBtnEnable(bool enabled);
	void setCheckboxVisible(bool visible);
	void setCheckboxEnable(bool enabled);
	void setSelected(bool selected);
	void setMultiSelect(bool multi);
	void checkBtnClicked();
	void setOptingState(bool opting);
	void requestMenu();

	void openItem();
	void copyItem();
	void downItem();
	void uploadItem();
	void deleteItem();
	// Sends the deletion; its outcome is told once it ends.
	void deleteItem(bool templateToo);
	void renameItem(QString name);

	[[nodiscard]] int index() const;
	[[nodiscard]] const Data::Login::TemplateRecord &record() const;
	[[nodiscard]] bool isChecked() const;
	[[nodiscard]] bool isOpened() const;
	[[nodiscard]] bool isOpting() const;
	[[nodiscard]] QString previewPath() const;
	[[nodiscard]] QString nameText() const;
	[[nodiscard]] QString sizeText() const;
	[[nodiscard]] QString typeText() const;
	[[nodiscard]] QPixmap preview() const;
	// Whether a decoded preview is still to come.
	[[nodiscard]] bool previewPending() const;
	[[nodiscard]] Ui::CheckBox *checkBox() const;
	[[nodiscard]] Ui::IconButton *opButton() const;
	[[nodiscard]] TemplateUtil *templateUtil() const;
	[[nodiscard]] rpl::lifetime &lifetime() {
		return _lifetime;
	}

	[[nodiscard]] rpl::producer<bool> checkEvents() const;
	[[nodiscard]] rpl::producer<int> deletedEvents() const;
	[[nodiscard]] rpl::producer<MenuRequest> menuRequests() const;

	// The rename request body, written by a JSON writer.
	[[nodiscard]] static QByteArray RenameBody(const QString &name, int id);
	// The cached copy of a preview address in the folder, under the name
	// the catalogue worker downloads it to; empty for no address or one
	// naming a label file.
	[[nodiscard]] static QString CachedPreviewPath(
		const QString &folder,
		const QString &url);

protected:
	bool eventFilter(QObject *watched, QEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	// Tells the outcome of a rename: 0 done, 41116 a name taken, else failed.
	void renamed(int result);
	void applyStyle(bool highlighted);
	void updateNameText();
	void updateTypeText();
	void showPreview(QImage image);
	void showSize();

	int _index = 0;
	QWidget *_parent = nullptr;
	GridView *_grid = nullptr;
	Data::Login::TemplateRecord _record;
	QString _previewPath;
	Ui::PlainLabel *_excel = nullptr;
	Ui::PlainLabel *_name = nullptr;
	Ui::PlainLabel *_size = nullptr;
	Ui::PlainLabel *_type = nullptr;
	Ui::PlainLabel *_separator = nullptr;
	QWidget *_previewArea = nullptr;
	Ui::PlainLabel *_preview = nullptr;
	// Previews decode off the GUI thread; only the newest one shows.
	std::unique_ptr<Images::Decoder> _decoder;
	object_ptr<Ui::CheckBox> _checkBox;
	object_ptr<Ui::IconButton> _opButton;
	rpl::event_stream<bool> _checks;
	rpl::event_stream<int> _deleted;
	rpl::lifetime _lifetime;
	RightView *_rightView = nullptr;
	bool _opting = false;
	rpl::event_stream<MenuRequest> _menuRequests;
	QString _highlightedStyle;
	QString _normalStyle;
	bool _opened = false;
	bool _opening = false;
	bool _multiSelect = false;
	bool _watchingTabs = false;
	HomePage *_homePage = nullptr;
	std::shared_ptr<TemplateUtil> _util;
	QString _fullName;
	QString _fullType;

};

// The one operations menu of the grid's cards.
class HomePage::RightView::GridView::PopupMenuView : public QWidget {
public:
	// Open, Rename, Upload, Download, Share, Copy, Delete.
	enum Entry {
		Open,
		Rename,
		Upload,
		Download,
		Share,
		Copy,
		Delete,
		kEntries,
	};

	explicit PopupMenuView(GridView *parent);
	~PopupMenuView();

	void setParm(MenuRequest request, int scrollOffset);
	void choose(Entry entry);
	void share();

	[[nodiscard]] Ui::IconButton *entry(Entry entry) const;
	[[nodiscard]] int fullHeight() const;
	[[nodiscard]] int wideWidth() const;
	[[nodiscard]] TemplateItem *card() const;
	[[nodiscard]] QMutex &lock();
	[[nodiscard]] rpl::producer<MenuRequest> renameRequests() const;
	[[nodiscard]] rpl::producer<bool> visibilityChanges() const;

	// The share file of a name in the share folder: a safe base name.
	[[nodiscard]] static QString SharePath(
		const QString &folder,
		const QString &name);

protected:
	bool eventFilter(QObject *watched, QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	std::vector<Ui::IconButton*> _entries;
	QWidget *_lowerSpacer = nullptr;
	MenuRequest _request;
	QPointer<TemplateItem> _card;
	GridView *_grid = nullptr;
	rpl::event_stream<MenuRequest> _renameRequests;
	rpl::event_stream<bool> _visibility;
	QMutex _lock;
	std::shared_ptr<TemplateUtil> _util;
	Ui::ProgressWidget *_progress = nullptr;
	QString _sharePath;
	QString _shareName;
	int _fullHeight = 242;
	int _wideWidth = 160;
	rpl::lifetime _lifetime;

};

} // namespace Graphics
