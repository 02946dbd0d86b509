/*
 * Draws the rows of a cloud font list and detects presses on their download button. The view asks
 * for a size, then paints; the font record comes from the index's user role, and its state decides
 * between progress ring, download icon and no button. Painting and hit testing both take the
 * button's place from buttonRect, so the active area matches the picture. The delegate only
 * reports a press through buttonClicked and draws whatever percentage setProgress stored for the
 * row.
 */
#include "panels/remote_font_item_delegate.h"

#include "Data/data_document.h"
#include "panels/panel_services.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace RightBar {
namespace {

// Returns null when the role holds no font record; paint then stops after the standard row.
[[nodiscard]] FontData *RecordOf(const QModelIndex &index) {
	const auto data = index.data(Qt::UserRole);
	return data.canConvert<FontData*>() ? data.value<FontData*>() : nullptr;
}

} // namespace

RemoteFontStyledItemDelegate::RemoteFontStyledItemDelegate(QObject *parent)
: QStyledItemDelegate(parent)
, _st(st::fontPageStyle) {
}

RemoteFontStyledItemDelegate::~RemoteFontStyledItemDelegate() = default;

// Limits the row to the list width, then places the button at the right edge, centred vertically.
// QRect::right() is left + width - 1, hence the corrections by one: a row from 0 to 299 in a list
// 200 wide ends at 199.
QRect RemoteFontStyledItemDelegate::buttonRect(const QRect &row) const {
	auto clipped = row;
	clipped.setRight(std::min(
		row.right(),
		row.left() + _st.cloudListSize.width() - 1));
	const auto size = _st.downloadIconSize;
	const auto right = clipped.right() - _st.cloudItemPadding - 1;
	return QRect(
		right - size.width() + 1,
		clipped.top() + (clipped.height() - size.height()) / 2,
		size.width(),
		size.height());
}

void RemoteFontStyledItemDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	QStyledItemDelegate::paint(painter, option, index);
	const auto record = RecordOf(index);
	if (!record) {
		return;
	}
	auto clipped = option.rect;
	clipped.setRight(std::min(
		clipped.right(),
		clipped.left() + _st.cloudListSize.width() - 1));

	// The view shares this painter between rows, so the changed pen, brush and hints have to be
	// restored at the end.
	painter->save();
	painter->setRenderHints(
		QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	if (record->cover) {
		const auto size = _st.progressSize;
		const auto cover = QRect(
			clipped.left() + _st.cloudItemPadding,
			clipped.top() + (clipped.height() - size.height()) / 2,
			size.width(),
			size.height());
		const auto image = record->cover->image(QSize(), false, 1, false);
		if (!image.isNull()) {
			painter->drawImage(cover, image.scaled(
				cover.size() * image.devicePixelRatio(),
				Qt::KeepAspectRatio,
				Qt::SmoothTransformation));
		}
	}
	const auto button = buttonRect(option.rect);
	if (record->isDownloading) {
		painter->setPen(Qt::NoPen);
		painter->setBrush(Qt::white);
		painter->drawEllipse(button);
		auto pen = QPen(st::fontPageStyle.progressFg->c);
		pen.setWidth(_st.progressWidth);
		painter->setPen(pen);
		painter->setBrush(Qt::NoBrush);
		// Qt measures arcs in sixteenths of a degree, and a negative span runs clockwise. 50
		// percent gives 50 * 3.6 * 16 = 2880, half a circle from the start at twelve o'clock.
		const auto span = -int(progress(index.row()) * 3.6 * 16);
		painter->drawArc(
			button.adjusted(1, 1, -1, -1),
			90 * 16,
			span);
	} else if (!FontFileExists(*record)) {
		const auto image = _st.downloadIcon.ensureImage();
		if (!image.isNull()) {
			painter->drawImage(button, image);
		}
	}
	painter->restore();
}

QSize RemoteFontStyledItemDelegate::sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	// The remote (cloud) list's width is the width of its rows.
	const auto width = _st.cloudListSize.width();
	if (width < option.rect.width()) {
		return QSize(width, option.rect.height());
	}
	return QStyledItemDelegate::sizeHint(option, index);
}

bool RemoteFontStyledItemDelegate::editorEvent(
		QEvent *event,
		QAbstractItemModel *model,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) {
	// A press on the button is consumed here, so the standard handling does not see it.
	if (event->type() == QEvent::MouseButtonPress) {
		const auto mouse = static_cast<QMouseEvent*>(event);
		if (buttonRect(option.rect).contains(mouse->localPos().toPoint())) {
			Q_EMIT buttonClicked(index);
			return true;
		}
	}
	return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Stores the value without requesting a repaint.
void RemoteFontStyledItemDelegate::setProgress(int row, int percent) {
	_progress.insert(row, percent);
}

int RemoteFontStyledItemDelegate::progress(int row) const {
	// A row without a stored value counts as 0 percent.
	return _progress.value(row, 0);
}

} // namespace RightBar
