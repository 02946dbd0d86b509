#pragma once

#include "styles/style_RightBar.h"

#include <QtCore/QMap>
#include <QtWidgets/QStyledItemDelegate>

namespace Data {
struct FontData;
} // namespace Data

namespace RightBar {

using FontData = Data::FontData;

// The rows of a cloud-font list: the cover picture and, until the font is
// on disk, a download button that becomes a progress ring while the file
// downloads.
class RemoteFontStyledItemDelegate : public QStyledItemDelegate {
	Q_OBJECT

public:
	explicit RemoteFontStyledItemDelegate(QObject *parent = nullptr);
	~RemoteFontStyledItemDelegate();

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;
	[[nodiscard]] QSize sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;
	bool editorEvent(
		QEvent *event,
		QAbstractItemModel *model,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) override;

	void setProgress(int row, int percent);
	[[nodiscard]] int progress(int row) const;

	// The button's place in a row rectangle.
	[[nodiscard]] QRect buttonRect(const QRect &row) const;

Q_SIGNALS:
	void buttonClicked(const QModelIndex &index);

private:
	const style::FontPageStyle &_st;
	QMap<int, int> _progress;

};

} // namespace RightBar
