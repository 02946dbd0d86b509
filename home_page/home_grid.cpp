/*
 * Fills the home page's card grid and keeps it in step with loads, searches, category presses,
 * renames and deletions. initData starts the load a section needs; showData then takes the list
 * and hands it to addItems or shows an empty or failed view, at once for plain loads and from a
 * callback for network searches. Each initData call raises _loadGeneration, so a late answer can't
 * replace a newer list. A category press holds _industryLoading until showData frees it. Once
 * cards stand, a single-shot timer loads their previews one by one, and clearItems stops it along
 * with the cards.
 */
#include "home_page/home_page.h"

#include "base/logs.h"
#include "core/global.h"
#include "crl/crl_main_queue.h"
#include "home_page/home_services.h"
#include "home_page/template_util.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "network/data_login.h"
#include "styles/style_Graphics.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/flow_layout.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

namespace Graphics {
namespace {

constexpr auto kHostInset = 23;
constexpr auto kFirstPreviewDelay = 20;
constexpr auto kPreviewDelay = 15;
// The category bar's least height: one row of buttons and its margins.
constexpr auto kLeastCategoryBar = 44;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

// Sections for which the grid itself ends the page's progress display: when their list is empty,
// or once enough previews are loaded.
[[nodiscard]] bool NetworkSection(int type) {
	return type == 2 || type == 3 || type == 6 || type == 7;
}

// Asks again for the industry categories and sizes that are not loaded.
void RequestMissingIndustryLists() {
	const auto catalogue = Data::Login::CurrentCatalogue();
	const auto request = [](
			const std::function<bool()> &missing,
			const std::function<void()> &load) {
		if (missing && load && missing()) {
			load();
		}
	};
	request(catalogue.sceneTypesMissing, catalogue.reqSceneTemplatType);
	request(catalogue.sceneSizesMissing, catalogue.reqSceneTemplatSize);
}

} // namespace

using RightView = HomePage::RightView;
using Grid = RightView::GridView;

Grid::GridView(RightView *parent)
: QWidget(parent)
, _rightView(parent) {
	_shadow = new QWidget(this);
	Ui::SetStyleSheet(_shadow, "QWidget{background: qlineargradient(x1: 0, "
		"y1: 0, x2: 0, y2: 1, stop: 0 #eeeeee, stop: 0.5 #f8f8f8, "
		"stop: 1 #ffffff); border: 0px;}");
	_shadow->setFixedHeight(Scaled(8));
	_shadow->hide();

	_categoryBar = new QWidget(this);
	_categoryLayout = new FlowLayout(_categoryBar, -1, -1, -1);
	_categoryLayout->setContentsMargins(0, Scaled(9), Scaled(9), Scaled(9));
	Ui::SetStyleSheet(_categoryBar, "QWidget{background: #FFFFFF; border: 0px;}");
	_categoryBar->hide();
	initTypeList();

	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 0px;}");

	_host = new QWidget();
	Ui::SetStyleSheet(_host, "QWidget{background: transparent; border: 0px;}");
	_host->setFixedWidth(std::max(
		(parent ? parent->width() : 0) - kHostInset,
		0));
	_grid = new QGridLayout(_host);
	_grid->setContentsMargins(0, Scaled(25), 0, 0);
	_grid->setHorizontalSpacing(Scaled(25));
	_grid->setVerticalSpacing(Scaled(25));
	_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);

	_scroll = new QScrollArea(this);
	_scroll->setContentsMargins(0, 0, kHostInset, 0);
	// The scroll area takes ownership of _host, which has no parent until now.
	_scroll->setWidget(_host);
	_scroll->setWidgetResizable(true);
	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	Ui::SetStyleSheet(_scroll,
		"QScrollArea{background: transparent; border: 0px;}"
		"QScrollBar:vertical{width: 6px; background: #FFFFFF;}"
		"QScrollBar::handle:vertical{background: #D2D3D4; "
		"border-radius: 3px;}"
		"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
		"{height: 0px;}");

	_placeholder = new NoDataView(this, true);
	_placeholder->hide();
	_placeholder->setLabelTxt(8);

	_layout = new QVBoxLayout(this);
	_layout->setSpacing(0);
	_layout->setContentsMargins(0, 0, 0, 10);
	_layout->addWidget(_categoryBar);
	_layout->addWidget(_scroll);
	_layout->addWidget(_placeholder, 0, Qt::AlignCenter);
	_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);

	_menu = new PopupMenuView(this);

	if (const auto &downloads = CurrentHomeServices().previewDownloads) {
		const auto weak = QPointer<GridView>(this);
		downloads(
		) | rpl::start_with_next([=](std::tuple<int, int, int, QString> v) {
			const auto [kind, index, result, path] = v;
			if (kind != 2 || result != 0) {
				return;
			}
			// _lifetime ends the subscription but not work already queued for the main thread, so
			// the queued part checks weak.
			crl::on_main([=, index = index, path = path] {
				if (weak) {
					weak->refreshItemBg(index, path);
				}
			});
		}, _lifetime);
	} else {
		LogMissingHomeService("preview downloads");
	}
	_menu->renameRequests(
	) | rpl::start_with_next([=](MenuRequest request) {
		const auto card = std::get<6>(request);
		if (!card) {
			return;
		}
		const auto &show = CurrentHomeServices().showRename;
		if (!show) {
			LogMissingHomeService("rename dialog");
			return;
		}
		show(
			card->record().type,
			card->record().id,
			card->index(),
			std::get<5>(request));
	}, _lifetime);
	_menu->visibilityChanges(
	) | rpl::start_with_next([=, this](bool visible) {
		if (!visible) {
			clearItemOptFlage();
		}
	}, _lifetime);
	Global::generalNotificationEvents(
	) | rpl::start_with_next([=, this](std::tuple<int, int, int, QString> v) {
		const auto [code, a, b, text] = v;
		if (code == 4 && a == 0) {
			// The categories came: a row that holds only "All" takes them.
			initTypeList();
		} else if (code == 6) {
			if (_homePage) {
				_homePage->leftView()->researchView();
			}
		} else if (code == 2) {
			// Both the index and the record id must match, because after a reload another record
			// may stand at that index: a = 4, b = 120 renames card 4 only if its record has id
			// 120.
			auto renamed = false;
			for (const auto item : _items) {
				if (item->index() == a && item->record().id == b) {
					item->renameItem(text);
					renamed = true;
				}
			}
			if (renamed) {
				QTimer::singleShot(1000, this, [=, this] { reloadData(); });
			}
		}
	}, _lifetime);
	QObject::connect(
		_scroll->verticalScrollBar(),
		&QScrollBar::valueChanged,
		this,
		[=, this](int value) {
			_shadow->setVisible(value >= 1);
			if (value >= 1) {
				_shadow->raise();
			}
		});
	_previewTimer.setSingleShot(true);
	QObject::connect(&_previewTimer, &QTimer::timeout, this, [=, this] {
		asynLoadBg();
	});
}

Grid::~GridView() {
	_previewTimer.stop();
}

void Grid::setHomePage(HomePage *page) {
	_homePage = page;
}

HomePage *Grid::homePage() const {
	return _homePage;
}

RightView *Grid::rightView() const {
	return _rightView;
}

void Grid::setType(int type) {
	_sectionType = type;
	if (type == 7) {
		_categoryBar->show();
		// Comes before the bar's height is read below, because a rebuild can set a new height.
		initTypeList();
		_grid->setContentsMargins(0, 0, 0, 0);
		_shadow->move(0, _categoryBar->height());
	} else {
		_categoryBar->hide();
		_grid->setContentsMargins(0, Scaled(25), 0, 0);
		_shadow->move(0, 0);
	}
}

// Fills the category bar and can be called repeatedly. An empty bar gets at least "All"; a bar
// with one entry is rebuilt once categories exist, so 5 categories turn 1 button into 6; a bar
// with more entries stays as it is.
void Grid::initTypeList() {
	const auto &source = CurrentHomeServices().industryCategories;
	if (!source) {
		LogMissingHomeService("industry categories");
	}
	const auto categories = source
		? source()
		: std::vector<std::pair<int, QString>>();
	const auto count = _categoryLayout->count();
	if (count > 1 || (count == 1 && categories.empty())) {
		return;
	}
	// takeAt() gives up the layout item but not the widget, which stays a child of the bar. The
	// button is hidden at once since deleteLater() waits for the event loop.
	while (const auto item = _categoryLayout->takeAt(0)) {
		if (const auto widget = item->widget()) {
			widget->hide();
			widget->deleteLater();
		}
		delete item;
	}
	// "All" is 26 wider than its own style: the categories' padding. The
	// button sizes itself to its text on every check, so the wider style
	// stands in for a fixed width.
	const auto all = new Ui::PushButton(
		Text(lng_all),
		_categoryBar,
		st::homePage.typeButton);
	all->setChecked(true);
	all->clicks() | rpl::start_with_next([=, this](Qt::MouseButton) {
		btnPressed(-1, true);
		AddHomeUsageEvent("industry_template_classify", all->text());
	}, all->lifetime());
	_categoryLayout->addWidget(all);
	for (const auto &[id, name] : categories) {
		const auto button = new Ui::PushButton(
			name,
			_categoryBar,
			st::homePage.typeButton);
		button->clicks() | rpl::start_with_next([=, this, id = id](
				Qt::MouseButton) {
			btnPressed(id, true);
			AddHomeUsageEvent("industry_template_classify", button->text());
		}, button->lifetime());
		_categoryLayout->addWidget(button);
	}
	// Without a width the wrapping of the buttons can't be worked out; resizeEvent() sets the
	// height once there is one.
	if (_categoryBar->width() > 0) {
		_categoryBar->setFixedHeight(std::max(
			_categoryLayout->heightForWidth(_categoryBar->width()),
			Scaled(kLeastCategoryBar)));
	}
}

// Loads a section and shows it. Plain loads go straight on to showData(); searches in sections 2,
// 3 and 7, and section 7 with a filter, return early and are shown by their callback. Section -1
// loads the four lists 0 to 3, but with a search text it is treated as section 0.
void Grid::initData(int type, bool force, QString searchText, Filter filter) {
	setType(type);
	// Numbers this load. If load 5 is a slow search and load 6 begins, the answer to 5 finds
	// _loadGeneration at 6 and shows nothing.
	const auto generation = ++_loadGeneration;
	const auto login = Data::Login::instance();
	const auto weak = QPointer<Grid>(this);
	const auto homePage = QPointer<HomePage>(_homePage);
	const auto unfiltered = (std::get<0>(filter) == -1)
		&& (std::get<1>(filter) == "-1")
		&& (std::get<2>(filter) == "-1");
	// A search's answer comes later: the latest load of the grid shows it.
	const auto searched = [=](bool searchResult, bool stopProgress) {
		return [=] {
			// Comes before the generation check, so an outdated answer ends the progress display
			// too. Section 7 passes false: there showData() or the preview chain ends it.
			if (stopProgress && homePage) {
				homePage->stopProgress();
			}
			if (weak && weak->_loadGeneration == generation) {
				weak->showData(type, force, searchText, filter, true, searchResult);
			}
		};
	};
	if (searchText.isEmpty()) {
		switch (type) {
		case 0: login->initRecentlyUsed(QString()); break;
		case 1: login->initLocalTemplates(QString()); break;
		case 2: login->initCloudTemplates(QString(), true); break;
		case 3: login->initPrintTemplates(QString()); break;
		case -1:
			login->initRecentlyUsed(QString());
			login->initLocalTemplates(QString());
			login->initCloudTemplates(QString(), true);
			login->initPrintTemplates(QString());
			break;
		case 7:
			if (_homePage) {
				_homePage->startProgress();
			}
			if (unfiltered) {
				login->initSceneTemplates(QString());
				initTypeList();
			} else {
				login->searchSceneTemplates(
					QString(),
					filter,
					searched(true, false));
				return;
			}
			break;
		}
		showData(
			type,
			force,
			searchText,
			filter,
			true,
			(type == 7) && !unfiltered);
		return;
	}
	switch (type) {
	case 0:
	case -1: login->initRecentlyUsed(searchText); break;
	case 1: login->initLocalTemplates(searchText); break;
	case 2:
	case 3:
		if (_homePage) {
			_homePage->startProgress();
		}
		if (type == 2) {
			login->searchCloudTemplates(searchText, searched(true, true));
		} else {
			login->searchPrintTemplates(searchText, searched(true, true));
		}
		return;
	case 7:
		if (_homePage) {
			_homePage->startProgress();
		}
		login->searchSceneTemplates(searchText, filter, searched(true, false));
		return;
	default:
		// With show false this changes neither cards nor views, but it still frees the loading
		// lock at the end.
		showData(type, force, searchText, filter, false, false);
		return;
	}
	showData(type, force, searchText, filter, true, true);
}

// Turns the loaded list into cards, an empty view or, in section 7, a failed view. show is cleared
// on the way when _currentType and _nextPreview must stay as they are: after a failure, and when
// the cards already belong to this section and force is off.
void Grid::showData(
		int type,
		bool force,
		QString searchText,
		Filter filter,
		bool show,
		bool searchResult) {
	const auto login = Data::Login::instance();
	auto list = Data::Login::TemplateList();
	if (show) {
		login->getTemplatesData(type, list);
		_searchResult = searchResult;
	}
	if (show && type == 7 && login->sceneTemplatesFailed()) {
		// The back end gave no list: that is said, with a retry, and not
		// shown as a search without results.
		_placeholder->setRetry([=, this] {
			// Everything the page shows: its categories and sizes, which
			// come in their own time, and its list.
			RequestMissingIndustryLists();
			initData(7, true, searchText, filter);
		});
		_placeholder->setLabelTxt(9);
		_placeholder->show();
		_scroll->hide();
		clearItems();
		if (_homePage) {
			_homePage->stopProgress();
		}
		show = false;
	}
	if (show) {
		if (!list.empty()) {
			_scroll->show();
			_placeholder->hide();
			if (type == 7 && std::get<0>(filter) < 0) {
				// Marks the "All" button without a new search. If a category press still holds
				// _industryLoading, the call returns early; otherwise it takes the lock, which the
				// end of this method frees.
				btnPressed(-1, false);
				if (const auto header = _rightView->header(4);
					header
					&& (std::get<1>(filter) == "-1"
						|| std::get<2>(filter) == "-1")) {
					header->setDefaultSize();
				}
			}
			if (force || type != _currentType) {
				addItems(list);
				if (_viewSwitched) {
					_viewSwitched = false;
					_rightView->setViewType(type, false);
				}
			} else {
				show = false;
			}
		} else {
			if (type == 7) {
				_placeholder->setFeedbackText(NoResultText(searchText, filter));
				_placeholder->setLabelTxt(8);
				_placeholder->show();
				_scroll->hide();
			} else {
				_scroll->show();
				_rightView->setViewType(5, true);
				// Without a search the text number follows the section, so section 2 takes text 3;
				// a search without results takes text 0.
				_rightView->noDataView()->setLabelTxt(
					searchText.isEmpty() ? (type + 1) : 0);
				_viewSwitched = true;
			}
			clearItems();
			if (NetworkSection(type) && _homePage) {
				_homePage->stopProgress();
			}
		}
		if (show) {
			if (type == 2) {
				_rightView->header(1)->setCloudTemplateNum(
					Data::CurrentLogin().token().isEmpty()
						? -1
						: int(list.size()));
			}
			_currentType = type;
			_nextPreview = 0;
		}
	}
	// Ends unlocked whether a category press held it or not.
	[[maybe_unused]] const auto taken = _industryLoading.tryLock();
	// Unlocking a mutex that isn't locked is undefined, so the tryLock() above makes sure it is
	// held here, by a press or by this call.
	_industryLoading.unlock();
}

// Describes a search that found nothing. Searching "tea" with size 40 by 30 gives "tea" and
// "40x30"; an empty text, an empty category name or a size with both sides at "-1" reads 无.
QString Grid::NoResultText(const QString &search, const Filter &filter) {
	const auto none = QString::fromUtf8("无");
	const auto or_none = [&](QString text) {
		return text.isEmpty() ? none : text;
	};
	const auto width = std::get<1>(filter).trimmed();
	const auto height = std::get<2>(filter).trimmed();
	const auto size = (width != "-1" || height != "-1")
		? QString("%1x%2").arg(width, height)
		: QString();
	// The arg() overload that takes several strings replaces the markers in one pass, so a "%2"
	// typed into the search text stays as typed.
	return QString::fromUtf8(
		"搜索模板无结果，搜索内容：%1，分类：%2，尺寸：%3。").arg(
			or_none(search),
			or_none(std::get<3>(filter).trimmed()),
			or_none(size));
}

// Section 7 searches within the header's category and size and honours force. Other sections have
// no filter and are reloaded regardless of it.
void Grid::searchTemplate(QString text, bool force) {
	if (_currentType == 7) {
		if (!text.isEmpty()) {
			Global::setGeneralNotificationEvents(5, -1, 0, QString());
		}
		const auto header = _rightView->header(4);
		const auto filter = header
			? header->getSceneTemplateParm()
			: Filter{ _categoryId, "-1", "-1", _categoryName };
		initData(_currentType, force, text, filter);
	} else {
		initData(_currentType, true, text, { -1, "-1", "-1", "-1" });
	}
}

void Grid::reloadData() {
	initData(_currentType, true, QString(), { -1, "-1", "-1", "-1" });
}

void Grid::btnPressed(int categoryId, bool search) {
	DEBUG_LOG(("HomePage::RightView::GridView::btnPressed %1   %2").arg(
		QString::number(categoryId),
		search ? "true" : "false"));
	// A second press on the same category is ignored, but "All" (-1) passes, so it can be used to
	// load again.
	if (categoryId == _lastCategory && categoryId >= 1) {
		return;
	}
	_lastCategory = categoryId;
	// The lock is held past this method until showData() frees it, so presses during a load are
	// dropped. A caller passing search as false has to reach that release itself, as showData()
	// does.
	if (!_industryLoading.tryLock()) {
		DEBUG_LOG(("HomePage::RightView::GridView::btnPressed~~~~   "
			"_isLoadingSceneTemplate  faile......"));
		return;
	}
	_categoryId = categoryId;
	if (search) {
		_rightView->topView()->clearSearchStr();
	}
	const auto &source = CurrentHomeServices().industryCategories;
	const auto categories = source
		? source()
		: std::vector<std::pair<int, QString>>();
	for (auto i = 0; i != _categoryLayout->count(); ++i) {
		const auto button = dynamic_cast<Ui::PushButton*>(
			_categoryLayout->itemAt(i)->widget());
		if (!button) {
			continue;
		}
		const auto text = button->text();
		// Buttons are compared by their text, so the id is first turned into a name through the
		// category list.
		const auto checked = (categoryId < 0)
			? (text == Text(lng_all))
			: std::any_of(begin(categories), end(categories), [&](
					const std::pair<int, QString> &category) {
				return category.first == categoryId
					&& category.second == text;
			});
		button->setChecked(checked);
		if (checked) {
			_categoryName = text;
		}
	}
	if (search) {
		searchTemplate(QString(), true);
	}
}

// Replaces the cards. The menu's lock is held meanwhile; if it is already taken, the call returns
// and the present cards stay.
void Grid::addItems(Data::Login::TemplateList &list) {
	if (!_menu->lock().tryLock()) {
		return;
	}
	_placeholder->hide();
	calcItemWidth();
	clearItems();
	auto opened = QList<int>();
	const auto main = HomePage::Main();
	if (_itemsAdded && main) {
		main->getAllTemplateID(opened);
	}
	_itemsAdded = true;
	auto i = 0;
	_items.reserve(list.size());
	for (const auto &[key, record] : list) {
		const auto item = new TemplateItem(
			i,
			_itemWidth,
			_itemHeight,
			record,
			_host,
			_rightView);
		item->setGrid(this);
		item->setHomePage(_homePage);
		item->setOpBtnVisible(true);
		_grid->addWidget(item, i / _columns, i % _columns);
		if (opened.contains(record.templateId)) {
			item->setOpened(true);
		}
		item->checkEvents() | rpl::start_with_next([=, this](bool checked) {
			ticks.fire_copy(checked);
		}, item->lifetime());
		item->deletedEvents() | rpl::start_with_next([=, this](int) {
			reloadData();
		}, item->lifetime());
		item->menuRequests() | rpl::start_with_next([=, this](MenuRequest r) {
			setPopupMenuParm(r, scrollOffset());
		}, item->lifetime());
		_items.push_back(item);
		++i;
	}
	_rightView->bottomView()->setNumber(0, int(list.size()));
	_rightView->bottomView()->hide();
	_rightView->setSelectedCount(0);
	_previewTimer.start(kFirstPreviewDelay);
	_menu->lock().unlock();
}

// Fits cards into a width. Columns are rounded up, with at least 3, so a card is at most 326 wide
// before scaling. Unscaled, a host of 1000 gives 1025 / 351, rounded up to 3, then a width of
// (1025 - 75) / 3 = 316 and a height of 316 / 326 * 241 = 233. A host of 1400 gives 5 columns of
// 260 by 192.
Grid::Columns Grid::ColumnsFor(int hostWidth) {
	const auto s = Scaled(25);
	const auto u = Scaled(351);
	auto result = Columns();
	// One extra gap is added so that each column can be counted as a card plus a gap.
	const auto total = hostWidth + s;
	result.columns = std::max(total / u + ((total % u) ? 1 : 0), 3);
	result.width = (total - result.columns * s) / result.columns;
	result.height = int(result.width / 326.0 * 241.0);
	return result;
}

void Grid::calcItemWidth() {
	const auto computed = ColumnsFor(_host->width());
	if (!_items.empty()
		&& (computed.columns != _columns
			|| computed.width != _itemWidth
			|| computed.height != _itemHeight)) {
		// Runs before the members change: resetItemsSize() compares the new column count with the
		// old one in _columns.
		resetItemsSize(computed.columns, computed.width, computed.height);
	}
	_columns = computed.columns;
	_itemWidth = computed.width;
	_itemHeight = computed.height;
}

void Grid::resetItemsSize(int columns, int width, int height) {
	if (_items.empty()) {
		return;
	}
	if (columns == _columns) {
		for (const auto item : _items) {
			item->resetSize(width, height);
		}
		return;
	}
	// With a new column count the cards leave the layout before the first is placed again, so that
	// no two share a cell on the way.
	for (const auto item : _items) {
		_grid->removeWidget(item);
	}
	for (auto i = 0; i != int(_items.size()); ++i) {
		_items[i]->resetSize(width, height);
		_grid->addWidget(_items[i], i / columns, i % columns);
	}
}

void Grid::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// Set first because calcItemWidth() reads it: a grid 1023 wide gives a host of 1000 and 3
	// columns.
	_host->setFixedWidth(std::max(width() - kHostInset, 0));
	calcItemWidth();
	const auto barHeight = std::max(
		_categoryLayout->heightForWidth(width()),
		Scaled(kLeastCategoryBar));
	_categoryBar->setFixedSize(width(), barHeight);
	_placeholder->setFixedHeight(std::max(height() - barHeight, 0));
	_shadow->setFixedWidth(width());
	_shadow->move(0, 0);
}

// Loads one preview for each run of the timer and starts it again, so input and painting get their
// turn between cards. One more run after the last card ends the chain.
void Grid::asynLoadBg() {
	if (!_items.empty() && _nextPreview < int(_items.size())) {
		_items[_nextPreview]->loadBg();
		++_nextPreview;
		// Progress ends from the 21st preview on, without waiting for the rest of a long list; a
		// list of 8 ends it in the closing run instead.
		if (NetworkSection(_sectionType) && _nextPreview > 20 && _homePage) {
			_homePage->stopProgress();
		}
		_previewTimer.start(kPreviewDelay);
	} else {
		_nextPreview = 0;
		if (NetworkSection(_sectionType) && _homePage) {
			_homePage->stopProgress();
		}
	}
}

void Grid::refreshItemBg(int index, QString path) {
	Q_UNUSED(path);
	for (const auto item : _items) {
		if (item->index() == index) {
			item->loadBg();
		}
	}
}

// A deletion of the chosen records, one after another.
struct Grid::BatchDeletion {
	std::vector<Data::Login::TemplateRecord> records;
	std::shared_ptr<TemplateUtil> util;
	bool templateToo = false;
	size_t next = 0;
	bool failed = false;
	// Counts answers, failed deletions included; batchDeleted() tests only whether there were any.
	int deleted = 0;
};

void Grid::delSelectedItem(bool templateToo) {
	// Each deletion's answer comes later, when a reload (a logout, a
	// finished download) may have freed the cards: the deletion walks a
	// copy of the chosen records, never the cards themselves.
	const auto batch = std::make_shared<BatchDeletion>();
	for (const auto item : _items) {
		if (item->isChecked()) {
			batch->records.push_back(item->record());
		}
	}
	batch->util = std::make_shared<TemplateUtil>();
	batch->templateToo = templateToo;
	// With nothing chosen the batch is empty and goes straight to batchDeleted() with a count of
	// 0, which shows no toast.
	deleteNext(batch);
}

// Deletes one record and goes on to the next from its answer. A failure is remembered but doesn't
// stop the rest. If the grid is gone when an answer comes, the chain ends there.
void Grid::deleteNext(std::shared_ptr<BatchDeletion> batch) {
	if (batch->next == batch->records.size()) {
		batchDeleted(batch->failed, batch->deleted);
		return;
	}
	const auto weak = QPointer<GridView>(this);
	// next moves on before the call, so the answer finds the following record even if it comes at
	// once.
	const auto record = batch->records[batch->next++];
	batch->util->deleteItem(record, this, batch->templateToo, true, [=](
			bool deleted) {
		if (!deleted) {
			batch->failed = true;
		}
		++batch->deleted;
		if (weak) {
			weak->deleteNext(batch);
		}
	});
}

void Grid::batchDeleted(bool failed, int deleted) {
	const auto weak = QPointer<GridView>(this);
	if (_homePage) {
		_homePage->stopProgress();
	}
	if (deleted > 0) {
		const auto host = _rightView->toastHost();
		if (failed) {
			Ui::Toast::showToast(
				host,
				Text(lng_savetemplate_login_message13),
				Ui::Toast::Fail,
				3000);
		} else {
			Ui::Toast::showToast(
				host,
				Text(lng_savetemplate_login_message12),
				Ui::Toast::Normal,
				3000);
		}
	}
	reloadData();
	QTimer::singleShot(200, this, [=] {
		if (weak) {
			weak->reloadData();
		}
	});
}

void Grid::clearItems() {
	for (const auto item : _items) {
		_grid->removeWidget(item);
		// Hiding takes effect at once, while deleteLater() waits for the event loop, since a
		// card's own deletion event may have led here through reloadData().
		item->hide();
		item->deleteLater();
	}
	_items.clear();
	_previewTimer.stop();
	_nextPreview = 0;
	_rightView->bottomView()->setNumber(0, 0);
	_rightView->bottomView()->hide();
	_rightView->setSelectedCount(0);
}

// Turns multi-selection on or off. Opened cards can't be chosen: they show a disabled check box
// and aren't counted, so 10 cards with 2 opened return 8. Turning it off counts each card and
// returns 10.
int Grid::selectAll(bool select) {
	auto count = 0;
	for (const auto item : _items) {
		if (select) {
			if (item->isOpened()) {
				item->setCheckboxEnable(false);
				item->setCheckboxVisible(true);
			} else {
				item->setSelected(true);
				++count;
			}
			item->setOpBtnEnable(false);
			item->setOpBtnVisible(false);
			item->setMultiSelect(true);
		} else {
			item->setSelected(false);
			item->setCheckboxVisible(false);
			item->setOpBtnEnable(true);
			item->setOpBtnVisible(true);
			item->setMultiSelect(false);
			++count;
		}
	}
	return count;
}

// A checked card keeps its check box after the others lose theirs, and an opened card stays
// without its op button.
void Grid::viewAllItemCheckbox(bool visible) {
	for (const auto item : _items) {
		item->setMultiSelect(visible);
		item->setCheckboxVisible(visible || item->isChecked());
		item->setOpBtnVisible(!visible && !item->isOpened());
	}
}

void Grid::setPopupMenuParm(MenuRequest request, int scrollOffset) {
	_menu->setParm(request, scrollOffset);
}

void Grid::clearItemOpt() {
	if (!_menu->isVisible()) {
		return;
	}
	_menu->hide();
	if (const auto card = _menu->card()) {
		card->setOptingState(false);
	}
}

void Grid::clearItemOptFlage() {
	for (const auto item : _items) {
		if (item->isOpting()) {
			item->setOptingState(false);
		}
	}
}

int Grid::categoryId() const {
	return _categoryId;
}

QString Grid::categoryName() const {
	return _categoryName;
}

// Counts the entries in the bar, "All" included.
int Grid::categoryButtons() const {
	return _categoryLayout->count();
}

int Grid::currentType() const {
	return _currentType;
}

int Grid::itemCount() const {
	return int(_items.size());
}

auto Grid::item(int index) const -> TemplateItem* {
	return (index >= 0 && index < int(_items.size())) ? _items[index] : nullptr;
}

int Grid::columns() const {
	return _columns;
}

QSize Grid::itemSize() const {
	return QSize(_itemWidth, _itemHeight);
}

bool Grid::searchResult() const {
	return _searchResult;
}

auto Grid::popupMenu() const -> PopupMenuView* {
	return _menu;
}

QWidget *Grid::host() const {
	return _host;
}

auto Grid::placeholder() const -> NoDataView* {
	return _placeholder;
}

int Grid::scrollOffset() const {
	return _scroll->verticalScrollBar()->value();
}

} // namespace Graphics
