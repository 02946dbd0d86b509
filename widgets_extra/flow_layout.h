#pragma once

#include <QtCore/QList>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStyle>

// Places its items left to right and wraps to a new row when the next item
// would cross the right edge; its height follows its width.
class FlowLayout : public QLayout {
public:
	FlowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing);
	FlowLayout(int margin, int hSpacing, int vSpacing);
	~FlowLayout();

	void addItem(QLayoutItem *item) override;
	[[nodiscard]] Qt::Orientations expandingDirections() const override;
	[[nodiscard]] QSize minimumSize() const override;
	void setGeometry(const QRect &rect) override;
	[[nodiscard]] QLayoutItem *itemAt(int index) const override;
	QLayoutItem *takeAt(int index) override;
	[[nodiscard]] int count() const override;
	[[nodiscard]] bool hasHeightForWidth() const override;
	[[nodiscard]] int heightForWidth(int width) const override;
	[[nodiscard]] QSize sizeHint() const override;

	// The stored spacing when it is 0 or more, else the style's.
	[[nodiscard]] int horizontalSpacing() const;
	[[nodiscard]] int verticalSpacing() const;

private:
	// The height used.
	int doLayout(const QRect &rect, bool testOnly) const;
	[[nodiscard]] QMargins resolvedMargins() const;
	[[nodiscard]] int smartSpacing(QStyle::PixelMetric metric) const;

	QList<QLayoutItem*> _items;
	int _hSpace = -1;
	int _vSpace = -1;

};
