/*
 * Declares a check box that works out its own size from style, text and maximum size, and
 * hit-tests presses against the area it last painted.
 */
#pragma once

#include "styles/style_widgets.h"
#include "ui/widgets/abstract_button.h"

#include <QtGui/QFont>

namespace Ui {

// A state image followed by a one-line (elided) or wrapped text. A left
// press inside the content toggles its own checked flag.
class CheckBox : public AbstractButton {
public:
	CheckBox(
		const QString &text,
		QWidget *parent,
		const style::CheckBox &st);

	[[nodiscard]] const QString &text() const {
		return _text;
	}
	void setText(const QString &text);

	void setChecked(bool checked) override;
	[[nodiscard]] bool isChecked() const override;
	void setCheckable(bool checkable);
	[[nodiscard]] bool isCheckable() const {
		return _checkable;
	}
	// When set, a press on a checked box does nothing, so only setChecked can clear it.
	void setAutoExclusive(bool autoExclusive) {
		_autoExclusive = autoExclusive;
	}

	void setMaximumWidth(int width);
	void setMaximumHeight(int height);

	[[nodiscard]] QSize sizeHint() const override;
	// Fires the new flag after a press has toggled it; setChecked changes the flag without firing
	// here.
	[[nodiscard]] rpl::producer<bool> clickedEvent() const {
		return _clicks.events();
	}

	[[nodiscard]] QSize textAreaSize() const;
	[[nodiscard]] QSize iconSize() const;
	[[nodiscard]] QSize measureTextSize(int availableWidth) const;
	[[nodiscard]] QSize calcSize() const;

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	[[nodiscard]] bool disabled() const;
	[[nodiscard]] static int FirstPositive(int a, int b);

	QString _text;
	const style::CheckBox _st;
	bool _checked = false;
	bool _checkable = true;
	bool _autoExclusive = false;
	// Content area inside the margins, refreshed by each paint and read by mousePressEvent and
	// textAreaSize.
	QRect _content;
	rpl::event_stream<bool> _clicks;
	QFont _font;

};

} // namespace Ui
