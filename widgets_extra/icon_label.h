#pragma once

#include "styles/style_widgets.h"
#include "ui/rp_widget.h"

#include <QtGui/QFont>
#include <QtGui/QImage>

namespace Ui {

// An icon and a one-line text side by side on an optional rounded
// background, aligned left, centred or right.
class IconLabel : public RpWidget {
public:
	IconLabel(
		QWidget *parent,
		const QString &text,
		const QImage &icon,
		const style::IconLabel &st);

	void setText(const QString &text);
	void setIcon(const QImage &icon);
	[[nodiscard]] QString text() const {
		return _text;
	}
	[[nodiscard]] QImage icon() const {
		return _icon;
	}

	[[nodiscard]] QSize sizeHint() const override;

	// Where icon and text are drawn in a label of this width; a missing
	// icon or text counts -1 wide.
	struct Placement {
		int iconX = 0;
		int textX = 0;
	};
	[[nodiscard]] static Placement Place(
		int width,
		int iconWidth,
		int textWidth,
		int spacing,
		int alignment);

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	[[nodiscard]] QSize iconSize(QSize none) const;

	QString _text;
	QImage _icon;
	const style::IconLabel &_st;
	QFont _font;

};

} // namespace Ui
