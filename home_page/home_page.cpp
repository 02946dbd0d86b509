/*
 * Lays out the home page, a left view beside a right view, with a progress ring that times out and
 * a guide check that queries the database on a worker thread. The right view is one column whose
 * rows setViewType shows or hides by a type number; the manage page lies over that column. Login
 * results, save results, card ticks and the selection bar's events arrive as streams tied to
 * _lifetime and meet in _viewType, _selectedCount and the grid's height. The feedback page and
 * save result services are read in the constructor, so they have to be installed before it.
 */
#include "home_page/home_page.h"

#include "Graphics/graphics_refresh.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "base/logs.h"
#include "core/core_settings.h"
#include "database/database.h"
#include "database/tables.h"
#include "editor_bars/device_state.h"
#include "dialogs/dialog_hooks.h"
#include "home_page/home_manage.h"
#include "home_page/home_services.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/progress_widget.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QFutureWatcher>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace Graphics {
namespace {

// checkProgress takes the ring down once the count exceeds 8, so on the ninth tick: 9 times 500
// ms, or 4.5 seconds after the last startProgress.
constexpr auto kProgressTick = 500;
constexpr auto kProgressTicks = 8;
constexpr auto kToastTime = 3000;

// The QPointer turns null when the main widget is destroyed, so Main() gives null then and before
// SetMainWidget; callers check it.
QPointer<MainWidget> &MainWidgetPointer() {
	static auto pointer = QPointer<MainWidget>();
	return pointer;
}

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

void Toast(QWidget *host, const QString &text, int icon) {
	Ui::Toast::showToast(
		host,
		text,
		Ui::Toast::IconType(icon),
		kToastTime);
}

} // namespace

HomePage::HomePage(QWidget *parent)
: RpWidget(parent) {
	_leftView = new LeftView(nullptr);
	_rightView = new RightView(nullptr);
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(_leftView);
	layout->addWidget(_rightView);
	_leftView->setHomePage(this);
	_rightView->setHomePage(this);

	Ui::SetStyleSheet(this, "QWidget{background: #F7F7F9; border: 0px;}");
	// Only arranges the widgets; with reload false no list is loaded yet.
	_rightView->setViewType(0, false);

	refreshDataEvents() | rpl::start_with_next([=, this](bool refresh) {
		if (refresh) {
			_rightView->refreshData();
		}
	}, _lifetime);

	// Created after the two views, so the ring is stacked above them.
	_progressWidget = new Ui::ProgressWidget(this, st::defaultProgressBar);
	_progressWidget->initProgress(
		0,
		Ui::ProgressStyle::Ring,
		false,
		false,
		false,
		true);
	_progressWidget->hide();

	_progressTimer.setSingleShot(true);
	QObject::connect(&_progressTimer, &QTimer::timeout, this, [=, this] {
		checkProgress();
	});
}

HomePage::~HomePage() = default;

void HomePage::SetMainWidget(MainWidget *widget) {
	MainWidgetPointer() = widget;
}

MainWidget *HomePage::Main() {
	return MainWidgetPointer().data();
}

void HomePage::startProgress() {
	if (!_progressWidget) {
		return;
	}
	// A ring already up is not started again, but its count goes back to zero, so a later load
	// extends the wait of an earlier one.
	if (_progressWidget->isHidden()) {
		_progressWidget->startProgress();
	}
	_progressTicks = 0;
	_progressTimer.start(kProgressTick);
}

void HomePage::checkProgress() {
	++_progressTicks;
	if (_progressTicks > kProgressTicks && progressShown()) {
		stopProgress();
	} else {
		_progressTimer.start(kProgressTick);
	}
}

void HomePage::stopProgress() {
	_progressTimer.stop();
	if (progressShown()) {
		_progressWidget->stopProgress();
	}
}

// isHidden asks for the ring's own flag, so this stays true while the whole page is out of sight;
// isVisible would not.
bool HomePage::progressShown() const {
	return _progressWidget && !_progressWidget->isHidden();
}

int HomePage::progressTicks() const {
	return _progressTicks;
}

bool HomePage::guideRunning() const {
	return _guideRunning;
}

HomePage::LeftView *HomePage::leftView() const {
	return _leftView;
}

HomePage::RightView *HomePage::rightView() const {
	return _rightView;
}

Ui::ProgressWidget *HomePage::progressWidget() const {
	return _progressWidget;
}

// Runs on a worker thread and so touches the database alone, no widget. For user 7 a row counts if
// its userId is 7, or if its userId is 0 or less and it is not a cloud row; for a userId of 0 or
// less just the second kind counts. No database counts as no recent template.
bool HomePage::HasRecentTemplates(int userId) {
	const auto instance = Database::Database::instance();
	const auto database = instance ? instance->database() : nullptr;
	if (!database) {
		return false;
	}
	using Orm::Column;
	const auto anonymous = (Column("userId") <= 0)
		&& (Column("isCloud") == false);
	const auto row = (userId > 0)
		? database->getFirstObject<Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable,
			(Column("userId") == userId) || anonymous)
		: database->getFirstObject<Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable,
			anonymous);
	return row.has_value();
}

// Runs at each show of the page. _guideRunning keeps a second query from starting while one is
// under way, and a nonzero policy or guide state ends it here.
void HomePage::startHomePageGuide() {
	auto &settings = Dialog::CurrentSettings();
	if (_guideRunning
		|| settings.usagePolicyState() != 0
		|| settings.homePageGuideState() != 0) {
		return;
	}
	_guideRunning = true;
	const auto watcher = new QFutureWatcher<bool>(this);
	// Connected before setFuture, so that a query which finishes at once is not missed.
	QObject::connect(
		watcher,
		&QFutureWatcher<bool>::finished,
		this,
		[=, this] {
			QObject::disconnect(watcher, nullptr, this, nullptr);
			const auto result = watcher->result();
			watcher->deleteLater();
			guideChecked(result);
		},
		Qt::QueuedConnection);
	// The user id is read here on the GUI thread and copied into the worker, which holds no
	// pointer to the page; the page may go while the query runs.
	const auto userId = Data::Login::instance()->userInfo().userId;
	watcher->setFuture(QtConcurrent::run([=] {
		return HasRecentTemplates(userId);
	}));
}

// A recent template stores state 1, which stops later checks. The other early returns store
// nothing, so the next show of the page tries again; they cover a page left, or a layer opened,
// while the query ran.
void HomePage::guideChecked(bool hasRecent) {
	_guideRunning = false;
	if (hasRecent) {
		Dialog::CurrentSettings().setHomePageGuideState(1);
		return;
	}
	const auto main = Main();
	if (!isVisible() || !main || !main->isShowingHomePage()) {
		return;
	}
	const auto &services = CurrentHomeServices();
	if (services.isShowingLayer && services.isShowingLayer()) {
		return;
	}
	if (!services.showWelcomeGuide) {
		LogMissingHomeService("welcome guide");
		return;
	}
	services.showWelcomeGuide(this, _leftView->deviceState());
}

void HomePage::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
}

void HomePage::showEvent(QShowEvent *e) {
	RpWidget::showEvent(e);
	startHomePageGuide();
}

HomePage::RightView::RightView(QWidget *parent)
: QWidget(parent) {
	const auto recent = QList<QString>{ Text(lng_rightbar_recently_used_lab) };
	const auto templates = QList<QString>{
		Text(lng_tabbar_local_template),
		Text(lng_tabbar_cloud_template),
	};
	const auto print = QList<QString>{ Text(lng_tabbar_print_record) };
	const auto feedback = QList<QString>{ Text(lng_tabbar_Feedback) };
	const auto industry = QList<QString>{ Text(lng_msg_1_8_0_1) };

	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 0px;}");
	_layout = new QVBoxLayout(this);
	auto rows = std::vector<QHBoxLayout*>();
	// Hidden widgets take no room, so setViewType can swap the contents of these rows by
	// visibility alone.
	for (auto i = 0; i != 6; ++i) {
		rows.push_back(new QHBoxLayout());
	}

	_topView = new topRightView(this);
	_topView->setRightView(this);
	_naviView = new NavigationRightView(this);
	_naviView->show();

	const auto rights = std::array<int, 6>{ 25, 0, 0, 25, 2, 0 };
	for (auto i = 0; i != 6; ++i) {
		rows[i]->setContentsMargins(Scaled(25), 0, Scaled(rights[i]), 0);
		rows[i]->setSpacing(0);
	}
	_headerStack = new QStackedWidget(this);
	const auto lists = std::array<QList<QString>, 5>{
		recent, templates, print, feedback, industry,
	};
	// The first view type of each header. The templates header has two tabs for types 1 and 2, so
	// the print header after it starts at 3.
	const auto bases = std::array<int, 5>{ 0, 1, 3, 4, 5 };
	for (auto i = 0; i != 5; ++i) {
		const auto header = new middleRightView(
			lists[i],
			bases[i],
			this,
			_headerStack);
		_headers.push_back(header);
		_headerStack->addWidget(header);
	}

	const auto &services = CurrentHomeServices();
	if (services.createFeedbackPage) {
		const auto page = services.createFeedbackPage(this);
		_feedbackPage = page.widget;
		_feedbackUserText = page.setUserText;
	} else {
		LogMissingHomeService("feedback page");
	}
	// An empty widget fills in when there is no feedback page, so the code below can use
	// _feedbackPage without checks.
	if (!_feedbackPage) {
		_feedbackPage = new QWidget(this);
	}
	// Kept out of the layout: resizeEvent gives it the full area and setViewType raises it over
	// the column.
	const auto manage = new Manage(this);
	manage->hide();
	_managePage = manage;
	_bottomView = new BottomView(this, nullptr);
	_gridView = new GridView(this);
	_noDataView = new NoDataView(this, true);

	rows[0]->addWidget(_topView);
	rows[1]->addWidget(_naviView, 0, Qt::AlignLeft);
	rows[2]->addWidget(_headerStack, 0, Qt::AlignLeft);
	rows[3]->addWidget(_noDataView, 0, Qt::AlignCenter);
	rows[4]->addWidget(_gridView, 0, Qt::AlignLeft | Qt::AlignTop);
	rows[5]->addWidget(_feedbackPage, 0, Qt::AlignLeft | Qt::AlignTop);

	_layout->setContentsMargins(0, Scaled(25), 0, Scaled(2));
	_layout->setSpacing(0);
	// The grid's height follows the column's: its fixed height must not
	// become the column's minimum, or the column outgrows the window while
	// the selection bar comes up and keeps the bar's height ever after.
	_layout->setSizeConstraint(QLayout::SetNoConstraint);
	setSizePolicy(sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
	for (const auto row : rows) {
		_layout->addLayout(row);
	}
	_layout->addStretch();
	_layout->addWidget(_bottomView);

	Data::CurrentLogin().loginResEvent(
	) | rpl::start_with_next([=, this](int code) {
		loginStateChanged(code);
	}, _lifetime);
	if (services.saveResults) {
		services.saveResults(
		) | rpl::start_with_next([=, this](std::tuple<int, int, int, int> v) {
			const auto [kind, code, row, cloud] = v;
			saveResult(kind, code, row, cloud);
		}, _lifetime);
	} else {
		LogMissingHomeService("cloud-save results");
	}
	_gridView->ticks.events(
	) | rpl::start_with_next([=, this](bool checked) {
		ticked(checked);
	}, _lifetime);
	_bottomView->selectAllEvents(
	) | rpl::start_with_next([=, this](bool checked) {
		selectAllChanged(checked);
	}, _lifetime);
	_bottomView->deleteEvents(
	) | rpl::start_with_next([=, this](bool templateToo) {
		deleteSelected(templateToo);
	}, _lifetime);

	_noDataView->setLabelTxt(1);
	_noDataView->show();
	_gridView->hide();
	_feedbackPage->hide();
	_bottomView->hide();
}

HomePage::RightView::~RightView() = default;

void HomePage::RightView::setHomePage(HomePage *page) {
	_homePage = page;
	_gridView->setHomePage(page);
	// The cast holds because the constructor stores nothing but a Manage here.
	static_cast<Manage*>(_managePage)->setHomePage(page);
}

HomePage *HomePage::RightView::homePage() const {
	return _homePage;
}

void HomePage::RightView::refreshData() {
	_gridView->reloadData();
}

void HomePage::RightView::setNaviViewVisable(bool visible) {
	_naviView->setVisible(visible);
	// Showing or hiding the cards does not resize this view, so Qt sends it no event; this one,
	// with equal sizes, reruns the arithmetic of resizeEvent at once. The grid's height goes by
	// _leftIndex, so that has to be set before.
	auto event = QResizeEvent(size(), size());
	QCoreApplication::sendEvent(this, &event);
}

void HomePage::RightView::setNoticeViewState(bool visible) {
	_headers[1]->setNoticeViewState(visible);
	_headers[2]->setNoticeViewState(visible);
}

void HomePage::RightView::setGridViewHeight() {
	// The 27 are the column's margins, 25 above and 2 below. At a scale of 100%, a view of 800
	// with a top bar of 60, a header of 40 and cards of 150 leaves 800 - 60 - 40 - 27 - 150 = 523;
	// a selection bar of 50 cuts that to 473.
	auto h = height()
		- _topView->height()
		- _headers[0]->height()
		- (_bottomView->isVisible() ? _bottomView->height() : 0)
		- Scaled(27);
	if (_leftIndex <= 1) {
		h -= _naviView->height();
	}
	h = std::max(h, 0);
	// Both values are compared, because the height can match before it has been fixed. Skipping an
	// unchanged value avoids another layout pass.
	if (_gridView->height() != h || _gridView->minimumHeight() != h) {
		_gridView->setFixedHeight(h);
	}
}

void HomePage::RightView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// The rows indent by 25: a wider child would widen the column's
	// minimum on every resize and keep the window from shrinking.
	const auto inner = std::max(width() - Scaled(25), 0);
	_headerStack->setFixedWidth(inner);
	_bottomView->setFixedWidth(width());
	// The cards wrap first, so that the grid below leaves room for the
	// height they take now rather than the one they had.
	_naviView->setFixedWidth(inner);
	_naviView->fitHeight();
	// The top bar's row has margins of 25 on both sides and the grid's row 25 and 2, hence 23 more
	// for the grid.
	_gridView->setFixedWidth(_topView->width() + 23);
	setGridViewHeight();
	// The feedback page takes the column's height below the rows shown
	// with it.
	const auto above = _naviView->isVisibleTo(this) ? _naviView->height() : 0;
	_feedbackPage->setFixedSize(
		inner,
		std::max(height() - Scaled(25) - Scaled(2) - above, 0));
	_noDataView->setFixedHeight(_gridView->height());
	_managePage->setGeometry(0, 0, width(), height());
}

// Types 0 to 3 and 7 show the grid under their header, 4 the feedback page, 5 the no-data view and
// 6 the manage page. Types 4, 5 and 6 return early: they load nothing and leave _selectedCount
// alone.
void HomePage::RightView::setViewType(int type, bool reload) {
	_viewType = type;
	_managePage->hide();
	const auto showGrid = [&](int stackIndex) {
		if (stackIndex >= 0) {
			_headerStack->setCurrentIndex(stackIndex);
		}
		_headerStack->show();
		_topView->show();
		_gridView->show();
		_noDataView->hide();
		_feedbackPage->hide();
	};
	switch (type) {
	case -1:
	case 0: showGrid(0); break;
	case 1:
		showGrid(1);
		// Type 1 means the templates header with whichever tab is open: with the second,
		// currentTab() is 1 and the view type becomes 2.
		_viewType = _headers[1]->currentTab() + 1;
		break;
	case 2:
	case 3: showGrid(type == 2 ? 1 : 2); break;
	case 7: showGrid(4); break;
	case 4:
		// Set although the stack is hidden, because type 5 works out its view type from the
		// current header.
		_headerStack->setCurrentIndex(3);
		_headerStack->hide();
		_topView->hide();
		_gridView->hide();
		_noDataView->hide();
		_feedbackPage->show();
		_bottomView->hide();
		if (_feedbackUserText) {
			_feedbackUserText();
		}
		return;
	case 5: {
		// No-data is a look, not a list: _viewType goes back to the list of the header in place,
		// such as 3 for the print header or 2 for the templates header on its second tab.
		const auto header = static_cast<middleRightView*>(
			_headerStack->currentWidget());
		_viewType = header
			? (header->baseType() == 1
				? header->currentTab() + 1
				: header->baseType())
			: 0;
		_gridView->hide();
		_noDataView->show();
		_bottomView->hide();
	} return;
	case 6:
		_headerStack->hide();
		_topView->hide();
		_gridView->hide();
		_noDataView->hide();
		_feedbackPage->hide();
		_bottomView->hide();
		_managePage->show();
		_managePage->raise();
		return;
	default: showGrid(-1); break;
	}
	// Read after the switch, since type 1 may have become 2.
	const auto loading = _viewType;
	if (reload) {
		// The ring is raised here and lowered elsewhere, by a stopProgress call or by the tick
		// limit.
		if (loading == 2 || loading == 3 || loading == 7) {
			if (_homePage) {
				_homePage->startProgress();
			}
		}
		_gridView->initData(
			loading,
			true,
			QString(),
			{ -1, "-1", "-1", "-1" });
	}
	// ticked counts up and down from this value, so it has to start at zero for a new list.
	_selectedCount = 0;
	_bottomView->setNumber(0, _gridView->itemCount());
	_bottomView->setSectionType(std::max(loading, 0));
}

void HomePage::RightView::searchTemplate(QString text) {
	_gridView->searchTemplate(text, true);
}

void HomePage::RightView::applyLoggedInLook() {
	_topView->setUserState();
	_noDataView->setLoginState(true);
	_headers[1]->setCloudTemplateNum(0);
	setNoticeViewState(true);
}

void HomePage::RightView::applyLoggedOutLook() {
	_headers[1]->setCloudTemplateNum(-1);
	_topView->setLoginState(true);
}

QWidget *HomePage::RightView::toastHost() const {
	if (const auto main = HomePage::Main()) {
		return main;
	}
	return const_cast<RightView*>(this);
}

// Codes 0 and 1 give the logged-in look, 7 and 8 the logged-out one; 8 also resets the no-data
// view and the manage button. An unlisted code ends in the failure toast, so a new code that is no
// failure needs a case of its own.
void HomePage::RightView::loginStateChanged(int code) {
	const auto admin = [&] {
		if (Data::Login::instance()->userInfo().isAdmin && _homePage) {
			_homePage->leftView()->setManageBtnView(true);
		}
	};
	switch (code) {
	case 0:
		Toast(_topView, Text(lng_homepae_login_message8), 2);
		applyLoggedInLook();
		if (const auto main = HomePage::Main()) {
			main->closeALLCloudTemplate();
		}
		admin();
		return;
	case 1:
		applyLoggedInLook();
		admin();
		return;
	case 4:
		_gridView->clearItems();
		Data::Login::instance()->clearCacheData();
		return;
	case 7:
		applyLoggedOutLook();
		setNoticeViewState(false);
		Toast(_topView, Text(lng_homepae_login_message13), 2);
		return;
	case 8:
		applyLoggedOutLook();
		_noDataView->setLoginState(false);
		setNoticeViewState(false);
		if (_homePage) {
			_homePage->leftView()->setManageBtnView(false);
		}
		Toast(_topView, Text(lng_homepae_login_message14), 2);
		return;
	case 11:
		_topView->setLoginState(true);
		Toast(_topView, Text(lng_savetemplate_login_message8), 2);
		return;
	case 101:
		refreshLists();
		return;
	case 102:
	case 40203:
	case 40205:
		return;
	}
	Toast(_topView, Text(lng_homepae_login_fail), 3);
}

// Fills a list that is still empty when code 101 comes. The feedback page and a grid with cards in
// view are left alone.
void HomePage::RightView::refreshLists() {
	if (_viewType == 4) {
		return;
	}
	if (_noDataView->isHidden() && _gridView->itemCount() > 0) {
		return;
	}
	const auto login = Data::Login::instance();
	if (_viewType == 3) {
		if (_homePage) {
			_homePage->startProgress();
		}
		login->initPrintTemplates(QString());
	} else if (_viewType == 2) {
		if (_homePage) {
			_homePage->startProgress();
		}
		login->initCloudTemplates(QString(), true);
	}
	// The requests just started get 2.5 seconds to bring in data before the list is read.
	// _viewType is taken when the timer fires, so the list open by then is the one reloaded.
	if (_gridView->itemCount() == 0 && (_viewType == 2 || _viewType == 3)) {
		const auto weak = QPointer<RightView>(this);
		QTimer::singleShot(2500, this, [=, this] {
			if (!weak) {
				return;
			}
			setViewType(_viewType, true);
			if (_homePage) {
				_homePage->stopProgress();
			}
		});
	} else {
		setViewType(_viewType, true);
	}
}

void HomePage::RightView::saveResult(
		int kind,
		int code,
		int rowId,
		int cloudId) {
	if (_homePage) {
		_homePage->stopProgress();
	}
	const auto host = toastHost();
	if (kind == 10) {
		if (code == 0) {
			Toast(host, Text(lng_saved_success), 2);
		} else if (code == 41116) {
			Toast(host, Text(lng_homepae_login_message30), 1);
		} else if (code == 2) {
			Toast(host, Text(lng_import_data_upload_file_success), 2);
		} else {
			Toast(host, Text(lng_saved_fail), 3);
		}
		if (code != 0 || rowId <= 0 || cloudId <= 0) {
			return;
		}
		// The cloud data has given the saved document its id already: only
		// the recent row learns it.
		const auto instance = Database::Database::instance();
		const auto database = instance ? instance->database() : nullptr;
		if (!database) {
			return;
		}
		auto row = Database::Dao::RecentlyUsed();
		row.templateId = unsigned(cloudId);
		row.userId = Data::Login::instance()->userInfo().userId;
		using Orm::Column;
		// The two column names limit the update: the rest of row holds defaults that must not
		// reach the table.
		database->updateRows(
			Database::kRecentlyUsedTable,
			row,
			{ "templateId", "userId" },
			Column("id") == rowId);
	} else if (kind == 11) {
		if (code == 0) {
			Toast(host, Text(lng_savetemplate_login_message12), 2);
		} else if (code == 41116) {
			Toast(host, Text(lng_homepae_login_message30), 1);
		} else {
			Toast(host, Text(lng_savetemplate_login_message13), 3);
		}
		// The grid is reloaded after a failure as well.
		_gridView->reloadData();
	}
}

// The first tick brings up the bar and the cards' check boxes, and a count back at 0 hides both.
// The bar changes the room left for the grid, hence the new height at the end.
void HomePage::RightView::ticked(bool checked) {
	_selectedCount += checked ? 1 : -1;
	_bottomView->setNumber(_selectedCount, _gridView->itemCount());
	if (_selectedCount <= 0) {
		_bottomView->hide();
		_gridView->viewAllItemCheckbox(false);
	} else {
		_bottomView->show();
		if (_selectedCount == 1) {
			_gridView->viewAllItemCheckbox(true);
		}
	}
	setGridViewHeight();
}

void HomePage::RightView::selectAllChanged(bool checked) {
	const auto n = _gridView->selectAll(checked);
	// Set from the returned number rather than added, so it replaces whatever ticked counted
	// during the call.
	_selectedCount = checked ? n : 0;
	_bottomView->setNumber(_selectedCount, _gridView->itemCount());
}

void HomePage::RightView::deleteSelected(bool templateToo) {
	if (_homePage) {
		_homePage->startProgress();
	}
	// The view may be gone when delSelectedItem returns, so no member is touched before the check.
	const auto weak = QPointer<RightView>(this);
	_gridView->delSelectedItem(templateToo);
	if (!weak) {
		return;
	}
	_selectedCount = 0;
	_bottomView->setNumber(0, _gridView->itemCount());
	if (_homePage) {
		_homePage->stopProgress();
	}
}

int HomePage::RightView::viewType() const {
	return _viewType;
}

int HomePage::RightView::leftIndex() const {
	return _leftIndex;
}

void HomePage::RightView::setLeftIndex(int index) {
	// Only stored: setGridViewHeight reads it on its next run, where an index of 0 or 1 leaves
	// room for the navigation cards.
	_leftIndex = index;
}

int HomePage::RightView::selectedCount() const {
	return _selectedCount;
}

void HomePage::RightView::setSelectedCount(int count) {
	_selectedCount = count;
}

auto HomePage::RightView::topView() const -> topRightView* {
	return _topView;
}

auto HomePage::RightView::naviView() const -> NavigationRightView* {
	return _naviView;
}

auto HomePage::RightView::header(int index) const -> middleRightView* {
	return (index >= 0 && index < int(_headers.size()))
		? _headers[index]
		: nullptr;
}

QStackedWidget *HomePage::RightView::headerStack() const {
	return _headerStack;
}

auto HomePage::RightView::gridView() const -> GridView* {
	return _gridView;
}

auto HomePage::RightView::noDataView() const -> NoDataView* {
	return _noDataView;
}

QWidget *HomePage::RightView::feedbackPage() const {
	return _feedbackPage;
}

QWidget *HomePage::RightView::managePage() const {
	return _managePage;
}

auto HomePage::RightView::bottomView() const -> BottomView* {
	return _bottomView;
}

} // namespace Graphics
