#pragma once

#include "styles/style_RightBar.h"

#include <QtWidgets/QStyledItemDelegate>

namespace RightBar {

// The item delegate of the remote-font list: rows as wide as the list's
// width in the font page style.
class RemoteFontStyledItemDelegate : public QStyledItemDelegate {
	Q_OBJECT

public:
	explicit RemoteFontStyledItemDelegate(QObject *parent = nullptr);

	[[nodiscard]] QSize sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

private:
	const style::FontPageStyle &_st;

};

} // namespace RightBar
