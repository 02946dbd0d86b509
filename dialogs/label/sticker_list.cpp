/*
 * Shows a floating sticker picker with a category list, a grid of cards and an upload button, and
 * puts the chosen picture into the target element or the current document. Clicks, library updates
 * and changed recent images lead to reloadGridData(), which collects entries and builds cards in
 * batches; _generation stops the batches of an earlier page. Raster thumbnails are decoded apart,
 * kept by file state and matched to waiting cards by key. While _recent has entries, row 0 is the
 * recent page and categories shift down by one, so that row and _recent must stay in step.
 */
#include "dialogs/label/sticker_list.h"

#include "Data/DataImage/data_image.h"
#include "Data/DataImage/sticker.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_picture_refusal.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "panels/property_change.h"
#include "panels/right_bar.h"
#include "panels/sticker_control.h"
#include "rpl/never.h"
#include "ui/plain_text.h"
#include "ui/style/style_palette.h"
#include "ui/image/image_prepare.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QEasingCurve>
#include <QtCore/QFileInfo>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollArea>

#include <algorithm>

namespace Dialog {
namespace {

// Recent local pictures and uploads in the usage events.
const auto kUploadCategory = QString::fromUtf8("上传图片");
// These usage event values do not come from the language strings, so they stay the same whatever
// language the interface uses.
const auto kPictureName = QString::fromUtf8("图片");
const auto kStickerElement = QString::fromUtf8("贴纸");
const auto kUsageKey = QStringLiteral("sticker_add");

// Marks the recent row of the category list.
constexpr auto kRecentRole = Qt::UserRole + 1;
// Milliseconds. The delay puts the refresh in showWidget() behind its two zero-delay loading
// steps.
constexpr auto kRecentCheckDelay = 30;
constexpr auto kCardRadius = 4;
constexpr auto kThumbnailInset = 8;

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

// Null for local pictures and entries without data, so callers use the result both as a test and
// as the sticker. It is non-const because they load thumbnails through it.
[[nodiscard]] RightBar::Sticker::Sticker *StickerOf(const Data::Image &image) {
	const auto data = (image.hasData()
		&& image.type() == Data::Image::kStickerType)
		? image.stickerImage()
		: nullptr;
	return data
		? const_cast<RightBar::Sticker::Sticker*>(data->sticker())
		: nullptr;
}

[[nodiscard]] MainWidget *CurrentMain() {
	const auto &hooks = Graphics::InstalledEditorHooks();
	return dynamic_cast<MainWidget*>(
		hooks.mainWidget ? hooks.mainWidget() : nullptr);
}

[[nodiscard]] QString ChooseFile(
		const QString &caption,
		const QString &folder,
		const QString &filter) {
	const auto window = qobject_cast<::MainWindow*>(Window::DialogWindow());
	const auto controller = window ? window->windowController() : nullptr;
	return controller
		? controller->getFileDialog(caption, folder, filter)
		: Window::Controller::RunFileDialog(caption, folder, filter);
}

// The raster picture file of an entry, whose thumbnail can be made off the
// GUI thread; empty for SVG pictures and stickers not downloaded yet.
[[nodiscard]] QString RasterFile(const Data::Image &image) {
	if (!image.hasData()) {
		return QString();
	}
	const auto path = (image.type() == Data::Image::kLocalType)
		? image.localImage()->path()
		: StickerOf(image)
		? StickerOf(image)->loaclPath()
		: QString();
	const auto info = QFileInfo(path);
	// compare() gives 0 for equal text, so the negation means "is SVG", in any letter case. A
	// missing or zero-length file also yields an empty path, which sends addBatch() to the other
	// ways of loading.
	if (path.isEmpty()
		|| !info.suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive)
		|| !info.isFile()
		|| info.size() <= 0) {
		return QString();
	}
	return path;
}

// A file that changed on disk gets a new thumbnail.
[[nodiscard]] QString ThumbnailKey(const QString &path) {
	const auto info = QFileInfo(path);
	// The arg() overload with several strings fills all places at once, so a "%2" inside a path
	// stays as it is. If a.png grows from 2048 to 4096 bytes, its key changes and the old
	// thumbnail is no longer found.
	return QString("%1\n%2\n%3").arg(
		info.absoluteFilePath(),
		QString::number(info.size()),
		QString::number(info.lastModified().toMSecsSinceEpoch()));
}

// The picture read within the limits and scaled as the card shows it,
// its longer side the inset shorter than the card.
[[nodiscard]] Images::DecodeArgs ThumbnailArgs(
		const QString &path,
		QSize card,
		int inset,
		double pixelRatio) {
	// A card 100 wide with an inset of 16 gives an edge of 84, and at pixel ratio 2 a side of 168
	// pixels. If the inset leaves nothing, the full card width is used, and the side is at least
	// 1.
	auto edge = card.width() - inset;
	if (edge < 1) {
		edge = std::max(card.width(), 1);
	}
	const auto side = std::max(qRound(edge * pixelRatio), 1);
	return {
		.path = path,
		.fit = QSize(side, side),
		.pixelRatio = pixelRatio,
	};
}

// Before the application is launched the storage is not touched: the list is empty and the
// producer never fires. The check runs at each call, not when the source is made.
[[nodiscard]] StickerRecentSource StorageRecentSource() {
	return {
		.images = [] {
			return Core::IsAppLaunched()
				? Storage::instance().getRecentImages()
				: QList<std::shared_ptr<Storage::RecentImage>>();
		},
		.changes = []() -> rpl::producer<> {
			return Core::IsAppLaunched()
				? Storage::instance().recentImagesChanged()
				: rpl::never<>();
		},
	};
}

} // namespace

StickerCard::StickerCard(
	std::shared_ptr<Data::Image> image,
	QString categoryName,
	QString name,
	bool match,
	QWidget *parent,
	Callback callback)
: QWidget(parent)
, _image(std::move(image))
, _categoryName(std::move(categoryName))
, _name(std::move(name))
, _match(match)
, _callback(std::move(callback)) {
	setFixedSize(CardSize());
	// The subscription belongs to _lifetime and ends with the card, so a late download cannot
	// reach a deleted one.
	if (const auto sticker = _image ? StickerOf(*_image) : nullptr) {
		// Repaints once the sticker's picture is downloaded.
		sticker->update() | rpl::start_with_next([=, this](rpl::empty_value) {
			update();
		}, _lifetime);
	}
}

// cardMetrics is read by index: 0 and 1 are the font size and row height of the category list, 2
// is its width, 3 and 4 are the card's width and height.
QSize StickerCard::CardSize() {
	const auto &metrics = st::stickerList.cardMetrics;
	return QSize(metrics[3], metrics[4]);
}

void StickerCard::setIsMatch(bool match) {
	_match = match;
	update();
}

// A key marks the card as waiting: paintEvent() then starts no loading of its own, and
// thumbnailReady() finds the card by it. An empty key ends the wait.
void StickerCard::setThumbnailPending(const QString &key) {
	_pendingThumbnail = key;
	update();
}

void StickerCard::mousePressEvent(QMouseEvent *e) {
	// Accepted even if nothing is picked, so the press does not go on to the parent widget.
	e->accept();
	if (!_callback || !_image || _image->image(QSize(-1, -1)).isNull()) {
		return;
	}
	// The callback may rebuild the grid: copies, and this card goes later.
	const auto callback = _callback;
	callback(_image, _categoryName, _name);
}

void StickerCard::enterEvent(QEvent *e) {
	QWidget::enterEvent(e);
	_hover = true;
	update();
}

void StickerCard::leaveEvent(QEvent *e) {
	QWidget::leaveEvent(e);
	_hover = false;
	update();
}

void StickerCard::paintEvent(QPaintEvent *) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	const auto radius = double(style::ConvertScale(kCardRadius));
	auto shape = QPainterPath();
	shape.addRoundedRect(QRectF(rect()), radius, radius);
	p.fillPath(shape, QColor(_hover ? "#EBEBEB" : "#F7F7F7"));

	if (!_image) {
		return;
	}
	auto thumbnail = _image->listShowPixmap();
	// Skipped while a decode is pending, so the same picture is not also loaded during painting.
	// After a download the repaint comes through here, and the thumbnail is stored in the entry
	// for later paints.
	if (thumbnail.isNull() && _pendingThumbnail.isEmpty()) {
		if (const auto sticker = StickerOf(*_image)) {
			if (sticker->listShowPixmap().isNull()) {
				sticker->loadListShowImage(CardSize());
			}
			thumbnail = sticker->listShowPixmap();
			if (!thumbnail.isNull()) {
				_image->setListShowPixmap(thumbnail);
			}
		}
	}
	if (!thumbnail.isNull()) {
		// Sizes become logical pixels: a thumbnail 168 pixels wide with ratio 2 takes up 84.
		const auto ratio = thumbnail.devicePixelRatio();
		const auto w = qRound(thumbnail.width() / ratio);
		const auto h = qRound(thumbnail.height() / ratio);
		const auto inset = style::ConvertScale(kThumbnailInset);
		// Wide pictures start at the left inset and are centred vertically; square and tall ones
		// start at the top inset and are centred horizontally. In a 100 x 100 card with inset 8, a
		// picture of 84 x 42 goes to (8, 29).
		const auto position = (h < w)
			? QPoint(inset, (height() - h) / 2)
			: QPoint((width() - w) / 2, inset);
		p.drawPixmap(QRect(position, QSize(w, h)), thumbnail);
	}
	if (_match) {
		auto pen = QPen(
			st::themeColor->c,
			style::ConvertScale(1),
			Qt::SolidLine,
			Qt::SquareCap,
			Qt::BevelJoin);
		p.setPen(pen);
		p.setBrush(Qt::NoBrush);
		p.drawRoundedRect(
			QRect(QPoint(1, 1), QPoint(width() - 3, height() - 3)),
			radius,
			radius);
	}
}

StickerList::StickerList(
	QWidget *parent,
	ShowType type,
	QPoint position,
	Graphics::Item::Image *target)
: StickerList(
	parent,
	type,
	position,
	target,
	RightBar::Sticker::Control::instance(),
	StorageRecentSource()) {
}

// Keeps a reference to the library, which must therefore outlive the picker. The shorter
// constructor passes the shared control and the storage; this one accepts other sources.
StickerList::StickerList(
	QWidget *parent,
	ShowType,
	QPoint position,
	Graphics::Item::Image *target,
	RightBar::Sticker::Control &library,
	StickerRecentSource recent)
: Content(parent)
, _position(position)
, _st(st::stickerList)
, _library(library)
, _recentSource(std::move(recent))
, _target(target) {
	_title = new Ui::Label(this, Text(lng_leftbar_sticker), _st.titleLabel);
	_upload = new Ui::IconButton(
		this,
		_st.uploadButton,
		Text(lng_leftbar_sticker_upload_image),
		Qt::AlignRight,
		Ui::RadiusPosition::All);
	_list = new QListWidget(this);
	// Has no parent yet: _scroll->setWidget() takes ownership below, as _holder->setLayout() does
	// for _grid.
	_holder = new QWidget();
	_scroll = new QScrollArea(this);
	_grid = new QGridLayout();

	hide();
	setWindowOpacity(0.);
	setFixedSize(_st.size);
	setAttribute(Qt::WA_TranslucentBackground);
	setContentsMargins(0, 0, 0, 0);
	// Closing only hides the picker, so FindStickerList() can find it again with its kept
	// thumbnails.
	setAttribute(Qt::WA_DeleteOnClose, false);
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	hide();

	// Needs the fixed size set above. With a parent 800 high and a picker 600 high, a y of 300
	// becomes 200; a parent lower than the picker gives 0.
	if (parent && parent->height() < _position.y() + height()) {
		_position.setY(std::max(0, parent->height() - height()));
	}

	Ui::SetStyleSheet(_scroll, QStringLiteral("background: transparent;"));
	Ui::SetStyleSheet(_holder, QStringLiteral("background: transparent;"));
	_holder->setLayout(_grid);
	_scroll->setWidget(_holder);
	_scroll->setWidgetResizable(true);
	_scroll->setFrameShape(QFrame::NoFrame);
	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

	const auto spacing = style::ConvertScale(5);
	const auto margin = style::ConvertScale(15);
	_grid->setHorizontalSpacing(spacing);
	_grid->setVerticalSpacing(spacing);
	_grid->setContentsMargins(
		margin,
		margin,
		-margin,
		style::ConvertScale(35));
	_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);

	setupList();
	_upload->assignClickCallback([=, this] { uploadPicture(); });

	// Must come before categories arrive: categoriesArrived() looks at _recent to decide whether
	// the list gets a recent row.
	readRecentImages();

	_library.stickersChanged(
	) | rpl::start_with_next([=, this](RightBar::Sticker::Categories list) {
		categoriesArrived(std::move(list));
	}, lifetime());
	// Categories the library already holds are taken at once; the subscription above brings later
	// ones.
	if (auto current = _library.currentStickerDatas(); !current.empty()) {
		categoriesArrived(std::move(current));
	}

	if (_recentSource.changes) {
		_recentSource.changes(
		) | rpl::start_with_next([=, this](rpl::empty_value) {
			recentImagesChanged();
		}, lifetime());
	}
	// clicked comes from the mouse only. setCurrentRow() does not raise it, so code that selects a
	// row must also reload the grid itself.
	connect(_list, &QListWidget::clicked, this, [=, this](const QModelIndex &index) {
		rowClicked(index.row());
	});
}

// The application filter is still installed if the picker is destroyed without having been closed.
StickerList::~StickerList() {
	if (_filtering) {
		QCoreApplication::instance()->removeEventFilter(this);
	}
}

void StickerList::prepare() {
}

void StickerList::setupList() {
	// The font size and the row height are those of the style, scaled.
	Ui::SetStyleSheet(_list, QString(
		"QListWidget {"
		"    font-size: %1px;"
		"    outline: 0;"
		"    padding: 0;"
		"    margin: 0;"
		"}"
		"QListWidget::item {"
		"    height: %2px;"
		"    color: #53565A;"
		"    background: transparent;"
		"    border: none;"
		"    padding-left: 10;"
		"}"
		"QListWidget::item:hover {"
		"    background: #f5fcf8;"
		"}"
		"QListWidget::item:selected {"
		"    color: %3;"
		"    background: #f0f9f6;"
		"    border: none;"
		"}").arg(
			QString::number(_st.cardMetrics[0]),
			QString::number(_st.cardMetrics[1]),
			st::themeColor->c.name()));
	_list->setWordWrap(true);
	_list->setIconSize(QSize(0, 0));
	_list->setCursor(Qt::PointingHandCursor);
	_list->viewport()->setCursor(Qt::PointingHandCursor);
	_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Checked anew at each use, because the element can leave its scene or the shown document can
// change while the picker is open. Null means that a pick adds a new element.
Graphics::Item::Image *StickerList::target() const {
	const auto element = _target.data();
	if (!element || !element->scene()) {
		return nullptr;
	}
	// An element of another document than the shown one counts as none.
	if (const auto main = mainWidget()) {
		const auto view = main->currentView();
		if (!view || element->scene() != view->Scene()) {
			return nullptr;
		}
	}
	return element;
}

MainWidget *StickerList::mainWidget() const {
	return dynamic_cast<MainWidget*>(parentWidget());
}

void StickerList::updateContext(
		QPoint position,
		Graphics::Item::Image *target) {
	_position = position;
	_target = target;
}

// Either part is enough. The request survives a successful selection, so categories that arrive
// later are matched too; a clicked row or the next showWidget() clears it.
bool StickerList::pendingCategorySet() const {
	return (_pendingStickerId > 0) || !_pendingTypeIds.isEmpty();
}

void StickerList::showWidget(ShowType type) {
	_pendingTypeIds = QString();
	_pendingStickerId = 0;
	const auto element = target();
	const auto data = element ? element->imageData() : nullptr;
	// Opened for a sticker element, the picker goes to that sticker's category. From the left bar
	// there is no such request and the recent page is preferred.
	if (type != ShowType::LeftBar && data && data->type() == Data::Image::kStickerType) {
		if (const auto sticker = StickerOf(*data)) {
			_pendingTypeIds = sticker->typeIds();
			_pendingStickerId = sticker->stickerId();
		}
	}

	// If the picker was fading out, fade() below stops that animation and its callback never
	// clears the flag. Left set, it would keep presses outside from closing the picker.
	_dismissing = false;
	show();
	raise();
	moveToLeft(
		_position.x(),
		_position.y(),
		parentWidget() ? parentWidget()->width() : 0);

	const auto shown = [=, this] {
		return !isHidden();
	};
	const auto left = (type == ShowType::LeftBar);
	// Loading is posted so that showing the picker does not wait for it. Each step checks again
	// that the picker is still shown and that its data is still absent, as an earlier step may
	// have brought it.
	QTimer::singleShot(0, this, [=, this] {
		if (shown() && _list->count() == 0) {
			loadRecentlyStickers(left);
		}
	});
	QTimer::singleShot(0, this, [=, this] {
		if (shown() && _categories.empty()) {
			_library.loadLocalJsonSticker(false);
		}
	});
	QTimer::singleShot(kRecentCheckDelay, this, [=, this] {
		if (shown()) {
			refreshCurrentView();
			selectPendingCategory();
			_library.checkIsNeedToUpdateStickers();
		}
	});

	// Only marks the row; the grid is filled by the delayed refreshCurrentView(), which follows
	// the current row.
	if (left && !_recent.isEmpty()) {
		_list->setCurrentRow(0);
	}
	selectPendingCategory();
	fade(0., 1., nullptr);
}

void StickerList::dismiss() {
	if (_dismissing) {
		return;
	}
	// Further presses during the fade must not start it again; close() waits until the animation
	// has finished.
	_dismissing = true;
	fade(1., 0., [=, this] {
		_dismissing = false;
		close();
	});
}

void StickerList::fade(double from, double to, std::function<void()> done) {
	if (_fade) {
		// A stopped animation neither finishes nor calls back.
		_fade->stop();
	}
	// setGraphicsEffect() deletes the effect of the previous fade. The new fade starts at the
	// given opacity, not at the one reached so far.
	const auto effect = new QGraphicsOpacityEffect(this);
	effect->setOpacity(from);
	setGraphicsEffect(effect);
	const auto animation = new QPropertyAnimation(effect, "opacity", this);
	animation->setDuration(kFadeDuration);
	animation->setStartValue(from);
	animation->setEndValue(to);
	animation->setEasingCurve(QEasingCurve::InOutQuad);
	if (done) {
		connect(animation, &QPropertyAnimation::finished, this, std::move(done));
	}
	_fade = animation;
	animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Refills _recent only, leaving out entries that are not Data::Image or have no data. Callers must
// then add or remove the list's recent row themselves.
void StickerList::readRecentImages() {
	_recent.clear();
	if (!_recentSource.images) {
		return;
	}
	for (const auto &entry : _recentSource.images()) {
		auto image = std::dynamic_pointer_cast<Data::Image>(entry);
		if (image && image->hasData()) {
			_recent.push_back(std::move(image));
		}
	}
}

// Asks the list itself, not _recent: the two differ between a new read and the matching change of
// the row.
bool StickerList::hasRecentRow() const {
	const auto first = _list->item(0);
	return first && first->data(kRecentRole).toBool();
}

void StickerList::insertRecentRow() {
	const auto item = new QListWidgetItem(Text(lng_image_recently_used));
	item->setData(kRecentRole, true);
	_list->insertItem(0, item);
}

void StickerList::categoriesArrived(
		std::vector<std::shared_ptr<RightBar::Sticker::StickerData>> list) {
	// Read before clear(), which drops the current row.
	const auto remembered = _list->currentRow();
	_categories = std::move(list);
	_list->clear();
	if (!_recent.isEmpty()) {
		insertRecentRow();
	}
	for (const auto &category : _categories) {
		_list->addItem(category->typeName());
	}
	if (_list->count() == 0) {
		// Pages still being built stop as well.
		++_generation;
		clearGridLayout();
		return;
	}
	// With 5 rows, a remembered 7 becomes 4, and -1, meaning no selection, becomes 0. The list is
	// not empty here, so the upper bound is valid.
	const auto row = std::clamp(remembered, 0, _list->count() - 1);
	_list->setCurrentRow(row);
	reloadGridData(row);
	selectPendingCategory();
}

void StickerList::recentImagesChanged() {
	// Both facts describe the old state, so they must be taken before _recent is read again and
	// the row changes.
	const auto had = hasRecentRow();
	const auto wasShown = had && (_list->currentRow() == 0);
	readRecentImages();
	if (had && _recent.isEmpty()) {
		// takeItem() hands over ownership, so the item has to be deleted here.
		delete _list->takeItem(0);
	} else if (!had && !_recent.isEmpty()) {
		insertRecentRow();
	}
	if (_list->count() == 0) {
		++_generation;
		clearGridLayout();
	} else if (pendingCategorySet()) {
		selectPendingCategory();
	} else if (!_recent.isEmpty() && _list->currentRow() == 0) {
		refreshLocalStickers();
	} else if (wasShown && _recent.isEmpty()) {
		// The shown recent page is gone with its row.
		refreshCurrentView();
	}
}

void StickerList::rowClicked(int row) {
	// A choice by the user cancels the pending category; otherwise the next library update would
	// jump back to it.
	_pendingTypeIds = QString();
	_pendingStickerId = 0;
	if (!_recent.isEmpty() && row == 0) {
		refreshLocalStickers();
	}
	reloadGridData(row);
}

// With select set, the grid also moves to the recent page, as after a pick. Without recent images
// neither the list nor the grid changes.
void StickerList::loadRecentlyStickers(bool select) {
	readRecentImages();
	if (_recent.isEmpty()) {
		return;
	}
	if (!hasRecentRow()) {
		insertRecentRow();
	}
	if (select) {
		reloadGridData(0);
		_list->setCurrentRow(0);
	}
}

void StickerList::refreshLocalStickers() {
	readRecentImages();
	if (!_recent.isEmpty()) {
		reloadGridData(0);
	}
}

void StickerList::refreshCurrentView() {
	if (_list->count() == 0) {
		return;
	}
	auto row = _list->currentRow();
	if (row < 0) {
		_list->setCurrentRow(0);
		row = 0;
	}
	// Rows above 0 are categories in either case. Row 0 is the recent page only if _recent has
	// entries and the row is there, and its images are then read again; otherwise it is the first
	// category.
	if (row > 0) {
		reloadGridData(row);
	} else if (!_recent.isEmpty() && hasRecentRow()) {
		refreshLocalStickers();
	} else {
		reloadGridData(0);
	}
}

void StickerList::selectPendingCategory() {
	if (!pendingCategorySet()) {
		return;
	}
	static const auto separators = QRegularExpression(QStringLiteral("[^0-9]+"));
	// Any run of other characters separates ids: "12,7;3" gives 12, 7 and 3. They are compared as
	// whole strings, so category 1 does not match 12. The sticker's type name is a second way to
	// match, and the first fitting category wins.
	const auto ids = _pendingTypeIds.split(separators, Qt::SkipEmptyParts);
	const auto name = (_pendingStickerId >= 1)
		? _library.getStickerTypeName(_pendingStickerId)
		: QString();
	const auto i = std::find_if(
		_categories.begin(),
		_categories.end(),
		[&](const std::shared_ptr<RightBar::Sticker::StickerData> &category) {
			return ids.contains(QString::number(category->typeId()))
				|| (!name.isEmpty() && category->typeName() == name);
		});
	if (i == _categories.end()) {
		return;
	}
	// Category index 2 is row 3 when there is a recent row, and row 2 without one.
	const auto row = int(i - _categories.begin()) + (_recent.isEmpty() ? 0 : 1);
	if (row < _list->count()) {
		_list->setCurrentRow(row);
		reloadGridData(row);
	}
}

// The names are not drawn on the card; they go into the usage event when it is clicked. Local
// pictures have no library names and get fixed ones.
StickerList::Entry StickerList::recentEntry(
		const std::shared_ptr<Data::Image> &image) const {
	if (image->type() == Data::Image::kLocalType) {
		return { image, kUploadCategory, kPictureName };
	}
	const auto sticker = StickerOf(*image);
	return {
		image,
		sticker ? _library.getStickerTypeName(sticker->stickerId()) : QString(),
		sticker ? sticker->stickerName() : QString(),
	};
}

void StickerList::reloadGridData(int row) {
	// Batches already posted for the previous page carry the old number and stop in addBatch(), so
	// they cannot add cards to the new page.
	++_generation;
	_cards.clear();
	clearGridLayout();

	auto entries = std::vector<Entry>();
	auto category = row;
	if (!_recent.isEmpty()) {
		if (row == 0) {
			entries.reserve(_recent.size());
			for (const auto &image : _recent) {
				entries.push_back(recentEntry(image));
			}
		}
		// With recent images, row 3 is category 2 and row 0 gives -1, which the range check below
		// skips. That check also covers rows for which no category has arrived.
		category = (row > 0) ? (row - 1) : -1;
	}
	if (category >= 0 && category < int(_categories.size())) {
		const auto &data = _categories[category];
		// Stickers are requested when their page is first opened, not for all categories at once.
		if (data->stickers().empty()) {
			_library.loadStickersWithData(data.get());
		}
		entries.reserve(data->stickers().size());
		for (const auto &sticker : data->stickers()) {
			entries.push_back({
				std::make_shared<Data::Image>(sticker),
				data->typeName(),
				sticker->stickerName(),
			});
		}
	}
	// The entries sit in one shared constant vector, so passing them from batch to batch copies a
	// pointer, and they live until the last batch is done.
	postBatch(
		0,
		_generation,
		std::make_shared<const std::vector<Entry>>(std::move(entries)));
}

// Goes back to the event loop before each batch, so input and painting continue while a long page
// is built. The timer is bound to this and does not fire once the picker is gone.
void StickerList::postBatch(int start, int generation, Entries entries) {
	QTimer::singleShot(0, this, [=, this] {
		addBatch(start, generation, entries);
	});
}

void StickerList::addBatch(
		int start,
		int generation,
		const Entries &entries) {
	if (generation != _generation) {
		return;
	}
	const auto count = int(entries->size());
	// With a batch size of 10, a page of 25 entries is built as 0-9, 10-19 and 20-24; the last
	// call posts nothing more.
	const auto last = std::min(count, start + kBatch);
	const auto size = StickerCard::CardSize();
	const auto weak = QPointer<StickerList>(this);
	for (auto i = start; i < last; ++i) {
		const auto &entry = (*entries)[i];
		const auto card = new StickerCard(
			entry.image,
			entry.categoryName,
			entry.name,
			isMatchImageItem(entry.image),
			this,
			[=](
					std::shared_ptr<Data::Image> image,
					QString categoryName,
					QString name) {
				if (weak) {
					weak->cardClicked(std::move(image), categoryName, name);
				}
			});
		// The index counts through the whole page, so a new batch continues the grid. With 3
		// columns, entry 7 lands in row 2, column 1. The layout also makes _holder the card's
		// parent.
		_grid->addWidget(card, i / kColumns, i % kColumns);
		card->setCursor(Qt::PointingHandCursor);
		_cards.push_back(card);

		const auto &image = entry.image;
		// A thumbnail that is present or being decoded needs nothing more. The branches below
		// serve entries without a usable raster file: stickers load their own picture, and local
		// ones such as SVG are drawn at card size here.
		if (useKeptThumbnail(card)) {
		} else if (const auto sticker = StickerOf(*image)) {
			if (sticker->listShowPixmap().isNull()) {
				sticker->loadListShowImage(size);
			}
			image->setListShowPixmap(sticker->listShowPixmap());
		} else if (image->listShowPixmap().isNull()) {
			image->setListShowPixmap(size);
		}
		card->update();
	}
	if (last < count) {
		postBatch(last, generation, entries);
	}
}

// True means the thumbnail is there or on its way, so the caller must not load it. False is
// returned only when the entry has no raster file.
bool StickerList::useKeptThumbnail(StickerCard *card) {
	const auto &image = card->image();
	if (!image->listShowPixmap().isNull()) {
		return true;
	}
	const auto path = RasterFile(*image);
	if (path.isEmpty()) {
		return false;
	}
	const auto key = ThumbnailKey(path);
	const auto kept = _thumbnails.value(key);
	if (!kept.isNull()) {
		image->setListShowPixmap(kept);
	} else {
		card->setThumbnailPending(key);
		requestThumbnail(key, path);
	}
	return true;
}

void StickerList::requestThumbnail(const QString &key, const QString &path) {
	// Cards showing the same file share one decode; thumbnailReady() serves every card that waits
	// for the key.
	if (_decoding.contains(key)) {
		return;
	}
	_decoding.insert(key);
	const auto card = StickerCard::CardSize();
	// Twice the inset, for both sides of the card; paintEvent() uses the single value for the
	// position.
	const auto inset = style::ConvertScale(kThumbnailInset * 2);
	const auto ratio = double(style::DevicePixelRatio());
	_thumbnailDecoder.decode(
		ThumbnailArgs(path, card, inset, ratio),
		[this, key](Images::Decoded decoded) {
			thumbnailReady(key, std::move(decoded.image));
		});
}

void StickerList::thumbnailReady(const QString &key, QImage thumbnail) {
	// Removed even on failure, and a failed picture is not kept, so the file is tried again when a
	// page is next built.
	_decoding.remove(key);
	const auto pixmap = thumbnail.isNull()
		? QPixmap()
		: QPixmap::fromImage(std::move(thumbnail));
	if (!pixmap.isNull()) {
		_thumbnails.insert(key, pixmap);
	}
	// Cards of a page left in the meantime are no longer in _cards, but their thumbnail was still
	// kept above for the next visit.
	for (const auto card : std::as_const(_cards)) {
		if (card->pendingThumbnail() == key) {
			if (!pixmap.isNull()) {
				card->image()->setListShowPixmap(pixmap);
			}
			// A picture that does not decode keeps the plain card.
			card->setThumbnailPending(QString());
		}
	}
}

void StickerList::clearGridLayout() {
	// The pointers go first, so that nothing reaches a card already due for deletion.
	_cards.clear();
	while (const auto item = _grid->takeAt(0)) {
		if (const auto widget = item->widget()) {
			_grid->removeWidget(widget);
			widget->hide();
			// Deleted later because the grid may be cleared from within a card's own mouse press.
			// Hiding it at once keeps it from showing beside the new cards. Deleting the layout
			// item does not delete the widget.
			widget->deleteLater();
		}
		delete item;
	}
}

bool StickerList::isMatchImageItem(
		const std::shared_ptr<Data::Image> &image) const {
	const auto element = target();
	const auto current = element ? element->imageData() : nullptr;
	if (!current || !current->hasData() || !image || !image->hasData()) {
		return false;
	} else if (current->type() != image->type()) {
		return false;
	} else if (image->type() == Data::Image::kLocalType) {
		// Local pictures are the same if their paths are equal, stickers if their ids are, so a
		// copy placed in the document still marks its card.
		return current->localImage()->path() == image->localImage()->path();
	}
	const auto mine = StickerOf(*image);
	const auto theirs = StickerOf(*current);
	return mine && theirs && (mine->stickerId() == theirs->stickerId());
}

// A pick needs an element to change or an open document to add to.
bool StickerList::canPick() const {
	if (target()) {
		return true;
	}
	const auto main = mainWidget();
	return main && main->currentView();
}

void StickerList::addUsageEvent(
		const QString &value,
		const QString &type) const {
	if (const auto &add = Main::InstalledServices().addUsageEvent) {
		add(kUsageKey, value, kStickerElement, type);
	}
}

void StickerList::cardClicked(
		std::shared_ptr<Data::Image> image,
		const QString &categoryName,
		const QString &name) {
	if (!image || !canPick()) {
		return;
	}
	addUsageEvent(name, categoryName);
	if (const auto sticker = StickerOf(*image)) {
		// The document gets a copy of its own instead of the sticker object that the library and
		// the cards share.
		image = std::make_shared<Data::Image>(sticker->sourceCopy());
	}
	applyImage(std::move(image));
	// Needed when there are no recent images: the next call then returns early, and the cards on
	// show keep their place with new marks.
	updateMatches();
	loadRecentlyStickers(true);
}

void StickerList::applyImage(std::shared_ptr<Data::Image> image) {
	const auto main = mainWidget();
	if (const auto element = target()) {
		const auto bar = main ? main->rightBar() : nullptr;
		if (bar) {
			// With a target and a right bar the picture is replaced in the existing element; in
			// the other cases a new one is added to the centre of the current document.
			bar->propertyChange()->onImageChanged(
				{ element },
				{ element->imageData() },
				std::move(image));
			return;
		}
	}
	const auto view = main ? main->currentView() : nullptr;
	if (!view) {
		return;
	}
	const auto added = view->Scene()->addStickerInCenter(std::move(image));
	// The new element becomes the target, so the next pick replaces its picture instead of adding
	// another.
	_target = dynamic_cast<Graphics::Item::Image*>(added);
}

void StickerList::updateMatches() {
	for (const auto card : std::as_const(_cards)) {
		card->setIsMatch(isMatchImageItem(card->image()));
	}
}

void StickerList::uploadPicture() {
	if (!canPick()) {
		return;
	}
	auto folder = Core::IsAppLaunched()
		? Core::App().settings().lastImageFolder()
		: QString();
	if (folder.isEmpty()) {
		folder = QStandardPaths::writableLocation(
			QStandardPaths::PicturesLocation);
	}
	// The chooser runs its own event loop, in which the list may go.
	const auto weak = QPointer<StickerList>(this);
	const auto path = ChooseFile(
		Text(lng_image_choose),
		folder,
		QStringLiteral("Images (*.png *.bmp *.jpg *.jpeg *.svg)"));
	if (!weak || path.isEmpty()) {
		return;
	}
	// Read within the picture limits: a file beyond them is refused
	// before it could take the memory of the whole program.
	auto read = Images::Read({ .path = path });
	if (read.image.isNull()) {
		// And why, when the gate tells.
		const auto why = Graphics::PictureRefusalText(read.refusal);
		Ui::Toast::showToast(
			parentWidget() ? parentWidget() : this,
			Text(lng_leftbar_sticker_local_image_load_fail)
				+ (why.isEmpty() ? QString() : ('\n' + why)),
			Ui::Toast::Fail,
			3000);
		return;
	}
	if (Core::IsAppLaunched()) {
		Core::App().settings().setLastImageFolder(
			QFileInfo(path).absoluteDir().absolutePath());
	}
	// Reached only after a successful read, so a refused file changes neither the remembered
	// folder nor the usage events.
	addUsageEvent(kPictureName, kUploadCategory);
	auto image = std::make_shared<Data::Image>(path);
	if (QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) != 0) {
		// Raster pictures are not decoded a second time.
		image->setCachedImage(std::move(read.image));
	}
	applyImage(std::move(image));
	// Only the recent page can change through an upload, so a category on show is left as it is.
	if (_list->currentRow() == 0 && !_recent.isEmpty()) {
		refreshLocalStickers();
	}
}

void StickerList::paintEvent(QPaintEvent *) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	const auto radius = double(_st.radius);
	auto outer = QPainterPath();
	outer.addRoundedRect(QRectF(rect()), radius, radius);
	// The translucent outer shape stays visible as a border one pixel wide around the inner one.
	// The clip set below keeps the dividing lines out of the rounded corners.
	p.fillPath(outer, QColor(80, 80, 80, 20));
	auto inner = QPainterPath();
	inner.addRoundedRect(QRectF(rect().adjusted(1, 1, -1, -1)), radius, radius);
	p.fillPath(inner, _st.bg->c);
	p.setClipPath(inner);

	const auto header = _st.padding.bottom();
	// Without smoothing the one-pixel lines stay sharp.
	p.setRenderHint(QPainter::Antialiasing, false);
	p.setPen(QPen(_st.lineFg->c, 1));
	p.drawLine(0, header, width(), header);
	const auto x = _list->x() + _list->width();
	p.drawLine(x, header, x, height());
}

void StickerList::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	// The style's padding holds, in order, the upload button's top, the
	// title's left, the upload button's right margin and the header.
	const auto uploadTop = _st.padding.left();
	const auto titleLeft = _st.padding.top();
	const auto uploadRight = _st.padding.right();
	const auto header = _st.padding.bottom();
	const auto listWidth = _st.cardMetrics[2];

	moveToLeft(
		_position.x(),
		_position.y(),
		parentWidget() ? parentWidget()->width() : 0);
	_title->resizeWidget();
	_title->moveToLeft(titleLeft, 0, width());

	const auto text = Text(lng_leftbar_sticker_upload_image);
	const auto &font = _st.uploadButton.font;
	// The width follows the translated text, while the right edge stays in place.
	const auto uploadWidth = int(std::ceil(
		font->metrics.horizontalAdvance(text))) + style::ConvertScale(30);
	_upload->setGeometry(
		width() - uploadRight - uploadWidth,
		uploadTop,
		uploadWidth,
		_st.uploadButton.height);

	// One pixel goes to the line under the header and one to the bottom border: at height 600 and
	// header 50, the list covers 51 to 598.
	const auto listHeight = height() - header - 2;
	_list->setGeometry(1, header + 1, listWidth, listHeight);
	_list->setFixedSize(listWidth, listHeight);

	_scroll->setGeometry(
		_list->x() + _list->width() + 2,
		_list->y(),
		width() - listWidth,
		listHeight);
}

// Presses outside the picker are not sent to it, so it watches those of the whole application
// while open. The flag pairs each installation with one removal.
void StickerList::showEvent(QShowEvent *e) {
	Content::showEvent(e);
	if (!_filtering) {
		_filtering = true;
		QCoreApplication::instance()->installEventFilter(this);
	}
}

void StickerList::closeEvent(QCloseEvent *e) {
	if (_filtering) {
		_filtering = false;
		QCoreApplication::instance()->removeEventFilter(this);
	}
	Content::closeEvent(e);
}

bool StickerList::eventFilter(QObject *watched, QEvent *e) {
	if (e->type() == QEvent::MouseButtonPress
		&& !_dismissing
		&& !isHidden()) {
		const auto mouse = static_cast<QMouseEvent*>(e);
		// The filter may see the press on an object that is not a widget, so the widget is looked
		// up by screen position first; the watched object is only the fallback.
		auto widget = QApplication::widgetAt(mouse->globalPos());
		if (!widget) {
			widget = qobject_cast<QWidget*>(watched);
		}
		// Presses in other windows (a file dialog, a box) keep it open.
		const auto inside = widget
			&& (widget == this || isAncestorOf(widget));
		const auto elsewhere = !widget || (widget->window() != window());
		if (!inside && !elsewhere) {
			dismiss();
		}
	}
	// The press is not consumed here: the click that dismisses the picker also reaches the widget
	// under it.
	return Content::eventFilter(watched, e);
}

StickerList *FindStickerList(QWidget *mainWidget) {
	if (!mainWidget) {
		return nullptr;
	}
	// Looks at direct children only, which is where ShowStickerList() creates the picker.
	for (const auto child : mainWidget->children()) {
		if (const auto picker = dynamic_cast<StickerList*>(child)) {
			return picker;
		}
	}
	return nullptr;
}

void ShowStickerList(int type, QPoint position, QGraphicsItem *image) {
	const auto main = CurrentMain();
	if (!main) {
		return;
	}
	const auto element = dynamic_cast<Graphics::Item::Image*>(image);
	// Out-of-range values are brought in before the cast: -1 becomes 0 and 7 becomes 2.
	const auto kind = ShowType(std::clamp(type, 0, 2));
	auto picker = FindStickerList(main);
	if (!picker) {
		picker = new StickerList(main, kind, position, element);
	} else {
		// An existing picker is reused with a new position and target. If the item is not an image
		// element, the cast gives null and a pick adds a new element.
		picker->updateContext(position, element);
	}
	picker->showWidget(kind);
}

void InstallStickerList() {
	// Changes one entry in a copy of the current services and sets the whole back, so the services
	// installed before are kept.
	auto services = Main::InstalledServices();
	services.showStickerList = ShowStickerList;
	Main::SetServices(std::move(services));
}

} // namespace Dialog
