#include "panels/remote_font_item_delegate.h"

namespace RightBar {

RemoteFontStyledItemDelegate::RemoteFontStyledItemDelegate(QObject *parent)
: QStyledItemDelegate(parent)
, _st(st::fontPageStyle) {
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

} // namespace RightBar
