/*
 * Builds the side panel that edits the current selection: a title bar with two tabs above a stack
 * of property pages. A selection change enters through onSelectedItemsChanged, which picks a page
 * by the type of the first item, binds the items to it and makes it current. The bar and its title
 * bar call each other, so both the tabs and the selection can switch pages; the updateTitle flag
 * ends that loop. Pages are looked up by type in _pages, report through one shared PropertyChange,
 * and may be absent when the config leaves them out.
 */
#include "panels/right_bar.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"
#include "lang_auto.h"
#include "panels/data_pages.h"
#include "panels/label_info.h"
#include "panels/page_list.h"
#include "panels/panel_services.h"
#include "styles/style_RightBar.h"
#include "ui/widgets/button_group.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QStackedWidget>

namespace RightBar {

Config GeneralConfig() {
	return Config();
}

// Starts from the defaults and switches features off, so a flag not named here keeps its default.
// initPages then builds no spreadsheet, serial number, table or RFID page, and a selection that
// needs a page the bar lacks falls back to the label page.
Config CableConfig() {
	auto result = Config();
	result.address = false;
	result.image = false;
	result.shape = false;
	result.line = false;
	result.barCode = false;
	result.qrCode = false;
	result.time = false;
	result.serialNumber = false;
	result.excel = false;
	result.table = false;
	result.rfid = false;
	result.maxFontSize = 150;
	return result;
}

// A type without a case gets the label title, which setCurrentPageType compares with the label
// tab's text. The spreadsheet page is titled after the kind of element bound to it: with excelKind
// BarCode it reads as the barcode page does.
QString PageTitle(int type, Core::GraphicsType excelKind) {
	const auto key = [&]() -> ushort {
		switch (type) {
		case TextPage: return lng_leftbar_text;
		case TimePage: return lng_leftbar_time;
		case ImagePage: return lng_leftbar_sticker;
		case ShapePage: return lng_leftbar_shape;
		case LinePage: return lng_leftbar_line;
		case BarCodePage: return lng_leftbar_barcode;
		case QrCodePage: return lng_leftbar_qrcode;
		case SerialNumberPage: return lng_leftbar_serialNo;
		case ExcelPage:
			switch (excelKind) {
			case Core::GraphicsType::BarCode: return lng_leftbar_barcode;
			case Core::GraphicsType::Rfid: return lng_leftbar_rfid;
			case Core::GraphicsType::QrCode: return lng_leftbar_qrcode;
			default: return lng_leftbar_text;
			}
		case TablePage: return lng_leftbar_table;
		case RfidPage: return lng_leftbar_rfid;
		}
		return lng_leftbar_label;
	}();
	return Lang::details::Current(key);
}

RightBarTileBar::RightBarTileBar(RightBar *parent)
: RpWidget(parent)
, _group(new Ui::ButtonGroup(this))
, _labelTab(new Ui::PushButton(
	Lang::details::Current(lng_leftbar_label),
	this,
	st::defaultRightPageTitleBar.button))
, _pageTab(new Ui::PushButton(
	QString(),
	this,
	st::defaultRightPageTitleBar.button))
, _bar(parent) {
	initTitleBar();
}

void RightBarTileBar::initTitleBar() {
	_group->setExclusive(true);
	_group->addButton(_labelTab.data(), 0);
	_group->addButton(_pageTab.data(), 1);
	_labelTab->setChecked(true);
	setFixedSize(st::rightBarWidth, st::defaultRightPageTitleBar.height);
	// Connected after the label tab is checked, so the initial check does not reach
	// setCurrentPageType. The page tab carries no type of its own; it reopens whatever
	// _lastPageType holds.
	QObject::connect(
		_group.data(),
		&Ui::ButtonGroup::idToggled,
		this,
		[this](int id, bool) {
			setCurrentPageType((id == 1) ? _lastPageType : 0, true);
		});
	updateLayout();
}

Ui::PushButton *RightBarTileBar::labelTab() const {
	return _labelTab.data();
}

Ui::PushButton *RightBarTileBar::pageTab() const {
	return _pageTab.data();
}

QString RightBarTileBar::currentPageTitle() const {
	const auto excel = _bar
		? dynamic_cast<Excel*>(_bar->getPage(ExcelPage))
		: nullptr;
	return PageTitle(
		_currentPageType,
		excel ? excel->bindGraphicsType() : Core::GraphicsType::Text);
}

// With fromTab set, the page tab keeps its title and _lastPageType, so the user can return. For
// example, with the RFID page (12) open, the label tab sets the current type to 0 while
// _lastPageType stays 12, and the page tab then brings 12 back. Without fromTab, moving to the
// label page forgets the element page.
void RightBarTileBar::setCurrentPageType(int type, bool fromTab) {
	const auto previous = _currentPageType;
	_currentPageType = type;
	// Stored before the buttons change, because the toggle handler reads _lastPageType when the
	// page tab is toggled.
	if (type != 0) {
		_lastPageType = type;
	}
	const auto title = currentPageTitle();
	if (title == _labelTab->text()) {
		_group->setCheckedButton(0);
		if (!fromTab) {
			_pageTab->setText(QString());
			_lastPageType = 0;
		}
	} else {
		_pageTab->setText(title);
		_group->setCheckedButton(1);
	}
	updateLayout();
	update();
	// Skipped when the type is unchanged. The false keeps the bar from calling back into this
	// method.
	if (type != previous && _bar) {
		_bar->setCurrentPage(type, false);
	}
}

QRect RightBarTileBar::indicatorRect() const {
	const auto &st = st::defaultRightPageTitleBar;
	const auto tab = (_currentPageType == 0)
		? _labelTab.data()
		: _pageTab.data();
	// Centres the indicator under the tab of the current type. A tab at x 20 with width 61 spans
	// pixels 20 to 80, so its middle is 50, and an indicator 20 wide starts at 40.
	const auto left = tab->x();
	const auto right = tab->x() + tab->width() - 1;
	const auto x = (left + right) / 2 - st.indicatorWidth / 2;
	return QRect(
		x,
		height() - st.indicatorHeight,
		st.indicatorWidth,
		st.indicatorHeight);
}

// Each tab starts where the one before it ends, so the positions depend on the current widths and
// are worked out again after a title change.
void RightBarTileBar::updateLayout() {
	const auto &st = st::defaultRightPageTitleBar;
	auto x = st::rightPage.paddingLeft;
	for (const auto tab : { _labelTab.data(), _pageTab.data() }) {
		tab->move(x, (height() - tab->height()) / 2);
		x += tab->width() + st.buttonSpacing;
	}
}

void RightBarTileBar::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	updateLayout();
}

void RightBarTileBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::defaultRightPageTitleBar;
	auto p = QPainter(this);
	p.fillRect(rect(), Qt::white);
	p.fillRect(
		QRect(0, height() - st.lineWidth, width(), st.lineWidth),
		st.lineFg->c);
	p.setPen(Qt::NoPen);
	// Drawn after the bottom line, since both end at the lower edge and the indicator has to cover
	// the line.
	p.fillRect(indicatorRect(), st.indicatorFg->c);
}

RightBar::RightBar(QWidget *parent, Config config)
: RpWidget(parent)
, _config(config)
, _pageStack(new QStackedWidget(this))
, _titleBar(new RightBarTileBar(this)) {
	Services().ensureFontCacheReady(true);
	initPages();
	setFixedWidth(st::rightBarWidth);
}

RightBar::~RightBar() = default;

template <typename PageClass, typename ...Args>
Page *RightBar::createPage(QWidget *parent, Args &&...args) {
	const auto page = new PageClass(parent, std::forward<Args>(args)...);
	registerPage(page);
	return page;
}

// Adding the page to the stack reparents it, so the stack widget owns it from then on. The type is
// the lookup key: a second page of the same type would replace the first in _pages, though both
// would stay in the stack.
void RightBar::registerPage(Page *page) {
	page->setPropertyChange(&_propertyChange);
	_pageStack->addWidget(page);
	_pages.insert(page->type(), page);
}

void RightBar::initPages() {
	if (_config.labelInfo) {
		createPage<LabelInfo>(this);
	}
	CreateElementPages(this, _config, [=, this](Page *page) {
		registerPage(page);
	});
	if (_config.excel) {
		createPage<Excel>(this);
	}
	if (_config.serialNumber) {
		createPage<SerialNumber>(this);
	}
	if (_config.table) {
		createPage<Table>(this);
	}
	if (_config.rfid) {
		createPage<Rfid>(this);
	}
	_propertyChange.undoCommandEvent(
	) | rpl::start_with_next([=, this](
			std::tuple<int, PropertyChange::Action> event) {
		// Only the current page hears of undo and redo. For a bound element that is the
		// spreadsheet or serial number page, not the element page embedded in it.
		if (const auto page = getPage(_currentPageType)) {
			page->onUndoCommand(std::get<0>(event), std::get<1>(event));
		}
	}, lifetime());
}

void RightBar::onSelectedItemsChanged(QList<QGraphicsItem*> items) {
	if (items.isEmpty() || Graphics::Item::conflict(items)) {
		// If the bar has no label page, this does nothing and the previous page stays current.
		setCurrentPage(LabelInfoPage, true);
		return;
	}
	const auto first = items.front();
	const auto base = Graphics::Item::CovertBaseItem(first);
	const auto type = first ? first->type() : -1;
	// Gives the page type and whether an element of this kind may be shown inside the spreadsheet
	// or serial number page. When the flag is false, the bindings of the item are not looked at.
	const auto lookup = [&]() -> std::pair<int, bool> {
		switch (Core::GraphicsType(type)) {
		case Core::GraphicsType::Image:
		case Core::GraphicsType::Sticker: return { ImagePage, false };
		case Core::GraphicsType::Time: return { TimePage, false };
		case Core::GraphicsType::Text: return { TextPage, true };
		case Core::GraphicsType::QrCode: return { QrCodePage, true };
		case Core::GraphicsType::BarCode: return { BarCodePage, true };
		case Core::GraphicsType::Line: return { LinePage, false };
		case Core::GraphicsType::Shape: return { ShapePage, false };
		case Core::GraphicsType::Address: return { AddressPage, false };
		case Core::GraphicsType::SerialNumber:
			return { SerialNumberPage, false };
		case Core::GraphicsType::Rfid: return { RfidPage, true };
		case Core::GraphicsType::Table: return { TablePage, false };
		default: return { LabelInfoPage, false };
		}
	}();
	auto target = static_cast<Page*>(nullptr);
	const auto own = getPage(lookup.first);
	// Shows the element page by itself. Both parents are cleared first, because the same page
	// object may have been embedded for an earlier selection.
	const auto plain = [&] {
		if (own) {
			own->setExcelParent(nullptr);
			own->setSerialNumberParent(nullptr);
			target = own;
		}
	};
	if (!lookup.second) {
		// A bound barcode, for instance, has its barcode page placed inside the spreadsheet page,
		// and the spreadsheet page becomes the target. Without a spreadsheet page the barcode page
		// is shown alone; without a barcode page the target stays null and the label page takes
		// over.
		target = own;
	} else if (base && base->isMatchExcel()) {
		if (const auto excel = dynamic_cast<Excel*>(getPage(ExcelPage))) {
			if (own) {
				excel->setCurrentPage(own);
				target = excel;
			}
		} else {
			plain();
		}
	} else if (base && base->isMatchSerialNumber()) {
		const auto serial = dynamic_cast<SerialNumber*>(
			getPage(SerialNumberPage));
		if (serial) {
			if (own) {
				serial->setCurrentPage(own);
				target = serial;
			}
		} else {
			plain();
		}
	} else {
		plain();
	}
	if (!target) {
		target = getPage(LabelInfoPage);
		if (!target) {
			return;
		}
	}
	// Binding comes before the switch, because the switch computes the title, and for the
	// spreadsheet page that title is read from the page itself.
	target->bind(items);
	// setCurrentPage raises only a page that the stack holds, so a target that has left it is put
	// back first.
	if (_pageStack->indexOf(target) < 0) {
		_pageStack->addWidget(target);
	}
	setCurrentPage(target, true);
}

void RightBar::onSelectedSceneChanged(gsl::not_null<Graphics::Scene*> scene) {
	_propertyChange.setScene(scene);
	if (_scene != scene.get()) {
		// Ends the subscription to the former scene, so its imports no longer refresh this bar.
		// Selecting the same scene again keeps the existing subscription.
		_sceneLifetime.destroy();
		_scene = scene.get();
		// A spreadsheet imported again, bound or unbound changes what the
		// page of a bound element shows: its file, its row, its kind.
		scene->importExcelNotify(
		) | rpl::start_with_next([=, this](bool) {
			queueSelectionRefresh();
		}, _sceneLifetime);
	}
	const auto header = scene->Template();
	if (!header) {
		return;
	}
	if (const auto page = dynamic_cast<LabelInfo*>(getPage(LabelInfoPage))) {
		page->setLabelInfo(header->label());
	}
}

// Merges a burst of notices into one refresh on the next pass of the event loop: three imports in
// a row rebind the page once.
void RightBar::queueSelectionRefresh() {
	if (_refreshQueued) {
		return;
	}
	_refreshQueued = true;
	QTimer::singleShot(0, this, [=, this] {
		// Cleared before the work, so a notice raised during the refresh can queue another one.
		_refreshQueued = false;
		if (!_scene) {
			return;
		}
		const auto items = _scene->selectedItemList(false);
		if (!items.isEmpty()) {
			onSelectedItemsChanged(items);
		}
	});
}

void RightBar::setLabel(Core::Label label) {
	if (const auto page = dynamic_cast<LabelInfo*>(getPage(LabelInfoPage))) {
		page->setLabelInfo(std::move(label));
	}
}

void RightBar::setLabelSize(const QSizeF &size) {
	if (const auto page = dynamic_cast<LabelInfo*>(getPage(LabelInfoPage))) {
		page->setLabelSize(size);
	}
}

void RightBar::setExcelPreviewContent(const QString &text) {
	const auto page = dynamic_cast<Excel*>(getPage(ExcelPage));
	// A hidden spreadsheet page ignores the preview; the text is not kept for later.
	if (page && page->isVisible()) {
		page->setExcelContent(text);
	}
}

void RightBar::setExcelCodeType(Core::GraphicsType type, int codeType) {
	const auto page = dynamic_cast<Excel*>(getPage(ExcelPage));
	if (page && page->isVisible()) {
		page->setExcelCodeType(type, codeType);
	}
}

auto RightBar::labelInfoChangeEvent() const
-> rpl::producer<std::tuple<int, Core::Label>> {
	if (const auto page = dynamic_cast<LabelInfo*>(getPage(LabelInfoPage))) {
		return page->labelInfoChangeEvent();
	}
	// Lets callers subscribe without checking for the page. Such a producer stays silent even if
	// labelInfoPage creates the page afterwards.
	return rpl::never<std::tuple<int, Core::Label>>();
}

// Creates the label page on demand, even when the config left it out; from then on it also serves
// as the fallback for selections.
LabelInfo *RightBar::labelInfoPage() {
	if (!getPage(LabelInfoPage)) {
		createPage<LabelInfo>(this);
	}
	return dynamic_cast<LabelInfo*>(getPage(LabelInfoPage));
}

PropertyChange *RightBar::propertyChange() {
	return &_propertyChange;
}

Page *RightBar::getPage(int type) const {
	return _pages.value(type, nullptr);
}

Page *RightBar::currentPage() const {
	return getPage(_currentPageType);
}

RightBarTileBar *RightBar::titleBar() const {
	return _titleBar.data();
}

QStackedWidget *RightBar::pageStack() const {
	return _pageStack.data();
}

void RightBar::setCurrentPage(int type, bool updateTitle) {
	if (const auto page = getPage(type)) {
		setCurrentPage(page, updateTitle);
	}
}

void RightBar::setCurrentPage(Page *page, bool updateTitle) {
	if (!page) {
		return;
	}
	// Selecting a page of the same type again sends no deselect, only another
	// onSelectChanged(true).
	if (page->type() != _currentPageType) {
		if (const auto previous = getPage(_currentPageType)) {
			previous->onSelectChanged(false);
		}
	}
	page->onSelectChanged(true);
	if (_pageStack->indexOf(page) >= 0) {
		_pageStack->setCurrentWidget(page);
	}
	// Set before the title bar is told, since the title bar may call back with the same type, and
	// that call must not deselect the previous page a second time.
	_currentPageType = page->type();
	if (updateTitle) {
		_titleBar->setCurrentPageType(_currentPageType, false);
	}
}

void RightBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), Qt::white);
}

void RightBar::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	_titleBar->setGeometry(0, 0, width(), _titleBar->height());
	const auto top = _titleBar->height()
		+ st::defaultRightPageTitleBar.contentSkip;
	// The height is clamped at zero for a bar shorter than its title bar and skip: 30 minus 50
	// gives 0, not -20.
	_pageStack->setGeometry(0, top, width(), std::max(height() - top, 0));
}

} // namespace RightBar
