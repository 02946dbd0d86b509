/*
 * Shows a searchable grid of templates and opens a pressed card in the main widget. clearItems
 * starts a load through Util::ManageTemplate, whose entries come back one at a time to placeItem;
 * a negative templateId marks the end of a load. _runningLoads and _supersededLoads tell the
 * entries of a replaced load from those of the current one. Cards read their previews away from
 * the main thread and drop a result that a newer read has overtaken. A resize lays the cards out
 * again after a delay, and only while the template manager's lock is free.
 */
#include "home_page/home_manage.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "base/logs.h"
#include "crl/crl_main_queue.h"
#include "dialogs/dialog_hooks.h"
#include "core/core_settings.h"
#include "home_page/home_page.h"
#include "home_page/home_services.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "styles/style_Dialog.h"
#include "crl/crl_async.h"
#include "ui/image/image_decoder.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/search_line_edit.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QPixmap>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace Graphics {
namespace {

constexpr auto kReflowDelay = 500;
constexpr auto kToastTime = 3000;

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QFont AppFont(int pixelSize) {
	auto result = Dialog::CurrentSettings().defaultFont();
	result.setPixelSize(pixelSize);
	result.setWeight(50);
	return result;
}

[[nodiscard]] QWidget *ToastHost(QWidget *fallback) {
	if (const auto main = HomePage::Main()) {
		return main;
	}
	return fallback;
}

void Toast(QWidget *fallback, const QString &text, Ui::Toast::IconType icon) {
	Ui::Toast::showToast(ToastHost(fallback), text, icon, kToastTime);
}

// One function shared by all cards, kept in a local static. While it is empty, open() fetches and
// loads the template itself.
std::function<bool(Manage::ManageItem*)> &Opener() {
	static auto opener = std::function<bool(Manage::ManageItem*)>();
	return opener;
}

} // namespace

Manage::Manage(QWidget *parent)
: QWidget(parent)
, _search(new Ui::SearchLineEdit(this, st::LabelList.searchEdit, 0, true)) {
	setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(this, "QWidget{background: #FFFFFF; border: 0px;}");
	_search->setFixedSize(Scaled(400), Scaled(40));
	_search->setPlaceholderText(
		Lang::details::Current(lng_homepae_login_message27));

	_content = new QWidget();
	Ui::SetStyleSheet(_content, "QWidget{background: #ffffff; border: 0px;}");
	_grid = new QGridLayout(_content);
	_grid->setContentsMargins(0, 0, 0, 0);
	_grid->setHorizontalSpacing(Scaled(12));
	_grid->setVerticalSpacing(Scaled(12));
	_grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

	_scroll = new QScrollArea(this);
	_scroll->setWidget(_content);
	_scroll->setWidgetResizable(true);
	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	Ui::SetStyleSheet(_scroll,
		"QScrollArea{background: #FFFFFF; border: 0px;}"
		"QScrollBar:vertical{width: 6px; background: #FFFFFF;}"
		"QScrollBar::handle:vertical{background: #D2D3D4; "
		"border-radius: 3px;}"
		"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
		"{height: 0px;}");

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(16, 16, 16, 10);
	layout->setSpacing(32);
	layout->addWidget(_search.data());
	layout->addWidget(_scroll);
	layout->addStretch();

	const auto weak = QPointer<Manage>(this);
	_manageTemplate.noticEvent(
	) | rpl::start_with_next([=](Util::ManageTemplate::TemplateListItem item) {
		// Widgets may be touched on the main thread only, so the entry is passed there; the page
		// may be gone by then.
		crl::on_main([=] {
			if (weak) {
				weak->addItem(item);
			}
		});
	}, _lifetime);
	Util::ManageTemplate::syncNoticEvent(
	) | rpl::start_with_next([=](std::tuple<int, int, int> result) {
		const auto [kind, status, id] = result;
		Q_UNUSED(id);
		if (kind != 1) {
			return;
		}
		crl::on_main([=, status = status] {
			if (!weak) {
				return;
			}
			if (status == 0) {
				Toast(weak, QString::fromUtf8("操作成功！"), Ui::Toast::Success);
			} else {
				Toast(weak, QString::fromUtf8("操作失败！"), Ui::Toast::Fail);
			}
		});
	}, _lifetime);
	if (const auto &downloads = CurrentHomeServices().previewDownloads) {
		downloads(
		) | rpl::start_with_next([=](std::tuple<int, int, int, QString> v) {
			const auto [kind, id, code, path] = v;
			// 5 is the kind that ManageItem::loadBg() passes with its download requests, and the
			// second field is the template id it passed along.
			if (kind != 5 || code != 0) {
				return;
			}
			crl::on_main([=, id = id, path = path] {
				if (weak) {
					weak->refreshItemBg(id, path);
				}
			});
		}, _lifetime);
	}
	_search->searchEvent() | rpl::start_with_next([=, this](QString text) {
		clearItems(true, text);
	}, _lifetime);
	_delayTimer.setSingleShot(true);
	QObject::connect(&_delayTimer, &QTimer::timeout, this, [=, this] {
		doDelayedWork();
	});
}

Manage::~Manage() {
	_delayTimer.stop();
}

void Manage::setHomePage(HomePage *page) {
	_homePage = page;
}

Util::ManageTemplate &Manage::manageTemplate() {
	return _manageTemplate;
}

// 312 is a card's width of 300 plus the spacing of 12. Unscaled, a content width of 1000 gives 968
// / 312 = 3 columns; a width too small for one card still gives 1.
int Manage::ColumnsFor(int contentWidth) {
	return std::max(1, (contentWidth - 32) / Scaled(312));
}

void Manage::addItem(Util::ManageTemplate::TemplateListItem item) {
	placeItem(std::move(item));
}

// Takes one entry of a load on the main thread. The end marker is counted first, even for a
// replaced load, and the clamp keeps an end that was not counted here from pushing _runningLoads
// below 0.
void Manage::placeItem(Util::ManageTemplate::TemplateListItem item) {
	const auto end = (item.templateId < 0);
	if (end) {
		_runningLoads = std::max(_runningLoads - 1, 0);
	}
	// Suppose one load runs and a search starts another: _supersededLoads is 1 and _runningLoads
	// 2. Entries are dropped until the first end marker brings these to 0 and 1, and the next
	// entry belongs to the search. This relies on loads delivering their entries in the order they
	// were started.
	if (_supersededLoads > 0) {
		// An entry of a load that a later search replaced.
		if (end) {
			--_supersededLoads;
		}
		return;
	}
	if (end) {
		if (_homePage) {
			_homePage->stopProgress();
		}
		if (_items.empty()) {
			Toast(this, QString::fromUtf8("操作失败！"), Ui::Toast::Fail);
		}
		return;
	}
	const auto columns = ColumnsFor(_content->width());
	const auto card = new ManageItem(item, nullptr);
	card->loadBg(QString());
	// The cell follows the entry's own index, not the number of cards so far: index 4 in 3 columns
	// goes to row 1, column 1. The layout also makes the card a child of _content.
	_grid->addWidget(card, item.index / columns, item.index % columns);
	_items.push_back(card);
}

void Manage::clearItems(bool reload, QString text) {
	for (const auto card : _items) {
		_grid->removeWidget(card);
		card->hide();
		card->deleteLater();
	}
	_items.clear();
	while (const auto layoutItem = _grid->takeAt(0)) {
		delete layoutItem;
	}
	if (reload) {
		// Every load still running is superseded by this one.
		_supersededLoads = _runningLoads;
		// Comes after the line above, so that the new load is not counted as superseded, and
		// before initData(), so that its first entry meets the right counts.
		++_runningLoads;
		_manageTemplate.initData(text);
	}
}

// Lays the cards out again for the present width, by their order in _items. While the template
// manager's lock is held it tries again every 500 ms.
void Manage::doDelayedWork() {
	DEBUG_LOG(("Manage::doDelayedWork   %1").arg(_content->width()));
	if (!_manageTemplate.lock().tryLock()) {
		_delayTimer.start(kReflowDelay);
		return;
	}
	if (!_items.empty()) {
		const auto columns = ColumnsFor(_content->width());
		for (const auto card : _items) {
			_grid->removeWidget(card);
		}
		for (auto i = 0; i != int(_items.size()); ++i) {
			_grid->addWidget(_items[i], i / columns, i % columns, 1, 1);
		}
	}
	_manageTemplate.lock().unlock();
}

void Manage::refreshItemBg(int templateId, QString path) {
	for (const auto card : _items) {
		if (card->item().templateId == templateId) {
			card->loadBg(path);
		}
	}
}

int Manage::itemCount() const {
	return int(_items.size());
}

auto Manage::item(int index) const -> ManageItem* {
	return (index >= 0 && index < int(_items.size())) ? _items[index] : nullptr;
}

QPoint Manage::cellOf(int index) const {
	const auto card = item(index);
	const auto at = card ? _grid->indexOf(card) : -1;
	if (at < 0) {
		return QPoint(-1, -1);
	}
	auto row = 0, column = 0, rows = 0, columns = 0;
	_grid->getItemPosition(at, &row, &column, &rows, &columns);
	return QPoint(column, row);
}

Ui::SearchLineEdit *Manage::searchField() const {
	return _search.data();
}

void Manage::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_content->setFixedWidth(std::max(width() - 32, 0));
	// 58 is the sum of the layout's top margin 16, bottom margin 10 and spacing 32, and must
	// change with them.
	_scroll->setFixedHeight(std::max(height() - 58 - _search->height(), 0));
	if (!_items.empty()) {
		// Starting a running timer again resets it, so the cards are laid out once, 500 ms after
		// the last resize.
		_delayTimer.start(kReflowDelay);
	}
}

void Manage::showEvent(QShowEvent *e) {
	QWidget::showEvent(e);
	DEBUG_LOG(("Manage::showEvent   "));
	// The lock is only probed and given back at once. While someone holds it the page keeps its
	// cards and starts no new load.
	if (_manageTemplate.lock().tryLock()) {
		_manageTemplate.lock().unlock();
		clearItems(true, QString());
	}
}

void Manage::hideEvent(QHideEvent *e) {
	QWidget::hideEvent(e);
	DEBUG_LOG(("Manage::hideEvent   "));
}

// One card.

Manage::ManageItem::ManageItem(
	Util::ManageTemplate::TemplateListItem item,
	QWidget *parent)
: QWidget(parent)
, _previewRead(std::make_shared<int>(0))
, _item(std::move(item)) {
	_normalStyle = "QWidget#MTemplateItem {background: #FFFFFF; "
		"border: 1px solid #EEEEEE; border-radius: 8px;}";
	_hoverStyle = "QWidget#MTemplateItem {background: #FFFFFF; "
		"border: 1px solid #1FABA5; border-radius: 8px;}";
	// The style sheets select this name, so the border and its hover colour apply to the card and
	// not to its child widgets.
	setObjectName("MTemplateItem");
	setAttribute(Qt::WA_StyledBackground);
	setFixedSize(Scaled(300), Scaled(240));
	Ui::SetStyleSheet(this, _normalStyle);

	_previewArea = new QWidget(this);
	_previewArea->setAttribute(Qt::WA_StyledBackground);
	_previewArea->setFixedSize(width() - 2, height() - 50);
	Ui::SetStyleSheet(_previewArea, "QWidget {background: #FBFBFB; border: none; "
		"border-radius: 8px;}");
	_preview = new Ui::PlainLabel(_previewArea);
	// Leaves the layout's margin of 20 on each side. Unscaled, the card of 300 by 240 has a
	// preview area of 298 by 190 and a preview of 258 by 150.
	_preview->setFixedSize(
		_previewArea->width() - 40,
		_previewArea->height() - 40);
	_preview->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_preview, "QLabel{background: transparent;}");
	const auto previewLayout = new QHBoxLayout(_previewArea);
	previewLayout->setContentsMargins(20, 20, 20, 20);
	previewLayout->addWidget(_preview, 0, Qt::AlignCenter);

	const auto sheet = QString(
		"QLabel{background: transparent; border: none; color: %1;}");
	// Names come from the server: shown as they are, never as markup.
	_name = new Ui::PlainLabel(this);
	_name->setText(_item.templateName);
	_name->setFont(AppFont(Scaled(14)));
	_name->setFixedHeight(Scaled(20));
	Ui::SetStyleSheet(_name, sheet.arg("#1F2124"));
	_labelName = new Ui::PlainLabel(this);
	_labelName->setText(_item.labelName);
	_labelName->setFont(AppFont(Scaled(12)));
	_labelName->setFixedHeight(Scaled(17));
	Ui::SetStyleSheet(_labelName, sheet.arg("#999999"));
	_size = new Ui::PlainLabel(this);
	_size->setFont(AppFont(Scaled(12)));
	_size->setFixedHeight(Scaled(17));
	Ui::SetStyleSheet(_size, sheet.arg("#999999"));
	if (_item.width > 0 && _item.height > 0) {
		_size->setText(QString("%1*%2mm").arg(_item.width).arg(_item.height));
	}
	_separator = new Ui::PlainLabel(" | ", this);
	_separator->setFixedHeight(Scaled(17));
	Ui::SetStyleSheet(_separator, sheet.arg("#EBEBEB"));
	_separator->setVisible(!_labelName->text().isEmpty()
		&& !_size->text().isEmpty());

	const auto top = new QHBoxLayout();
	top->setContentsMargins(12, 0, 12, 0);
	top->setSpacing(4);
	top->addWidget(_name);
	top->addStretch();
	const auto bottom = new QHBoxLayout();
	bottom->setContentsMargins(12, 0, Scaled(36), 0);
	bottom->setSpacing(4);
	bottom->addWidget(_labelName, 0, Qt::AlignLeft);
	bottom->addWidget(_separator);
	bottom->addWidget(_size);
	bottom->addStretch();
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(1, 1, 1, 1);
	layout->setSpacing(0);
	layout->addWidget(_previewArea);
	layout->addSpacing(Scaled(4));
	layout->addLayout(top);
	layout->addSpacing(Scaled(4));
	layout->addLayout(bottom);
	layout->addStretch();
}

Manage::ManageItem::~ManageItem() = default;

void Manage::ManageItem::SetOpener(std::function<bool(ManageItem*)> opener) {
	Opener() = std::move(opener);
}

// Opens the template and reports the outcome to done. With an opener set, done runs before this
// returns; otherwise it runs after the fetch, and not at all if the card is gone by then.
void Manage::ManageItem::open(std::function<void(bool opened)> done) {
	if (Opener()) {
		done(Opener()(this));
		return;
	}
	const auto weak = QPointer<ManageItem>(this);
	const auto id = _item.templateId;
	// The card waits for the template with a busy cursor.
	setCursor(Qt::BusyCursor);
	Util::ManageTemplate().getAdminTemplateById(id, [=](bool fetched) {
		if (weak) {
			weak->setCursor(Qt::PointingHandCursor);
			done(weak->openFetched(fetched));
		}
	});
}

bool Manage::ManageItem::openFetched(bool fetched) {
	const auto weak = QPointer<ManageItem>(this);
	const auto id = _item.templateId;
	const auto group = fetched
		? Util::ManageTemplate::getGroupTemplate(id)
		: nullptr;
	const auto main = HomePage::Main();
	if (!group || !main) {
		Toast(this, QString::fromUtf8("操作失败！"), Ui::Toast::Fail);
		return false;
	}
	const auto json = Util::ManageTemplate::getJson(group->startLanguage, *group);
	// The tab count is how success is seen: loading has to raise it, say from 2 to 3, or the card
	// counts as not opened.
	const auto before = main->tabWidgetCount();
	main->loadTemplateFromJson(_item.templateName, json, -1);
	if (!weak || main->tabWidgetCount() <= before) {
		return false;
	}
	const auto scene = main->currentScene();
	const auto header = scene ? scene->Template() : nullptr;
	if (!header) {
		return false;
	}
	header->templateId = id;
	header->templateKind = 3;
	if (const auto view = main->currentView()) {
		view->setManageView(true, group->startLanguage);
	}
	return true;
}

// Chooses the preview file and shows it. A given path is used as it is. An empty one stands for
// the cached file of the image's address; if that isn't there yet, a download is requested and
// refreshItemBg() calls again with its path. Until then the placeholder is shown.
void Manage::ManageItem::loadBg(QString path) {
	_bgPath = path;
	if (path.isEmpty() && !_item.imageUrl.isEmpty()) {
		// Where the catalogue worker puts the download.
		_bgPath = HomePage::RightView::GridView::TemplateItem::CachedPreviewPath(
			Dialog::CurrentSettings().userFolder(),
			_item.imageUrl);
		if (_bgPath.isEmpty() || !QFileInfo::exists(_bgPath)) {
			if (const auto &download = CurrentHomeServices().downloadPreview) {
				download(5, _item.templateId, _item.imageUrl);
			} else {
				LogMissingHomeService("preview download queue");
			}
		}
	}
	refreshBg();
}

void Manage::ManageItem::refreshBg() {
	const auto exists = !_bgPath.isEmpty() && QFileInfo::exists(_bgPath);
	const auto ratio = devicePixelRatioF();
	const auto target = _preview->size() * ratio;
	// Raised before the early return below, so that clearing the preview also outdates a read
	// still running. If read 3 is pending when read 4 starts, the result of 3 finds 4 in the
	// counter and is dropped.
	const auto read = ++*_previewRead;
	if (!exists || target.isEmpty()) {
		_previewPending = false;
		showPreview(QImage());
		return;
	}
	_previewPending = true;
	// The token lives as long as the card, which ends on this thread.
	const auto weak = std::weak_ptr<int>(_previewRead);
	const auto card = this;
	crl::async([=, path = _bgPath] {
		// Only the reading happens on the worker; the pixmap is made in showPreview(), back on the
		// main thread.
		auto image = Images::Read({ .path = path, .maxSize = target }).image;
		crl::on_main([=, image = std::move(image)]() mutable {
			// Shown when the card is there and asked for nothing newer.
			const auto strong = weak.lock();
			if (!strong || *strong != read) {
				return;
			}
			card->_previewPending = false;
			image.setDevicePixelRatio(ratio);
			card->showPreview(std::move(image));
		});
	});
}

// Shows the image or, when it is null, the placeholder: first under the name Ui::imageName()
// gives, then the plain file. If neither can be read, the label keeps what it had.
void Manage::ManageItem::showPreview(QImage image) {
	const auto ratio = devicePixelRatioF();
	const auto target = _preview->size() * ratio;
	if (target.isEmpty()) {
		return;
	}
	if (image.isNull()) {
		// A preview missing or refused: the page's own placeholder.
		const auto placeholder = [&](const QString &path) {
			return Images::Decode({
				.path = path,
				.fit = target,
				.pixelRatio = ratio,
			}).image;
		};
		image = placeholder(Ui::imageName(":/Homepage/background"));
		if (image.isNull()) {
			image = placeholder(":/Homepage/background.png");
		}
	}
	if (!image.isNull()) {
		_preview->setPixmap(QPixmap::fromImage(std::move(image)));
	}
}

auto Manage::ManageItem::item() const
-> const Util::ManageTemplate::TemplateListItem & {
	return _item;
}

bool Manage::ManageItem::opened() const {
	return _opened;
}

QString Manage::ManageItem::sizeText() const {
	return _size->text();
}

bool Manage::ManageItem::separatorShown() const {
	// isHidden() gives the separator's own setting, whereas isVisible() would also be false while
	// the page isn't shown.
	return !_separator->isHidden();
}

QString Manage::ManageItem::previewPath() const {
	return _bgPath;
}

QPixmap Manage::ManageItem::preview() const {
	return _preview->pixmap(Qt::ReturnByValue);
}

bool Manage::ManageItem::previewPending() const {
	return _previewPending;
}

void Manage::ManageItem::mousePressEvent(QMouseEvent *e) {
	Q_UNUSED(e);
	if (!_opened) {
		// Set before the template is fetched, so a second press during the fetch gets the toast
		// below instead of opening it twice. openDone() takes it back on failure.
		_opened = true;
		const auto weak = QPointer<ManageItem>(this);
		// A delay of 0 lets the press event finish before the opening starts.
		QTimer::singleShot(0, this, [=, this] {
			if (weak) {
				open([=](bool opened) {
					if (weak) {
						weak->openDone(opened);
					}
				});
			}
		});
		return;
	}
	if (_item.templateId > 0) {
		Toast(
			this,
			QString::fromUtf8("已打开：%1_%2").arg(
				_item.templateName,
				QString::number(_item.templateId)),
			Ui::Toast::Fail);
	} else {
		Toast(
			this,
			QString::fromUtf8("操作失败！") + QString::number(_item.templateId),
			Ui::Toast::Fail);
	}
}

// Ends an attempt to open. A failure makes the card pressable again. The first success subscribes
// to closed tabs, once for the card's life through _closeWatched, so that closing the tab with
// this template id allows it to be opened again.
void Manage::ManageItem::openDone(bool opened) {
	if (!opened) {
		_opened = false;
	}
	const auto main = HomePage::Main();
	if (_opened && !_closeWatched && main) {
		_closeWatched = true;
		main->tabClosedEvent(
		) | rpl::start_with_next([=, this](std::tuple<int, int> v) {
			if (std::get<1>(v) == _item.templateId) {
				_opened = false;
			}
		}, _lifetime);
	}
}

void Manage::ManageItem::enterEvent(QEvent *e) {
	Q_UNUSED(e);
	setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(this, _hoverStyle);
}

void Manage::ManageItem::leaveEvent(QEvent *e) {
	Q_UNUSED(e);
	setCursor(Qt::ArrowCursor);
	Ui::SetStyleSheet(this, _normalStyle);
}

} // namespace Graphics
