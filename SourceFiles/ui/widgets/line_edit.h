#pragma once

#include "ui/rp_widget.h"

#include <QtWidgets/QLineEdit>

#include <functional>

namespace Ui {

// A one-line field with callbacks for gaining and losing keyboard focus;
// Return and Enter move the focus on, so they end in the focus-out work.
class LineEdit : public RpWidgetBase<QLineEdit, RpWidgetDefaultTraits> {
public:
	explicit LineEdit(QWidget *parent);
	~LineEdit();

	// Run after focus left the field, never while the application quits.
	std::function<void()> focusOutCallback;
	// Run after the field gained focus.
	std::function<void()> focusInCallback;

protected:
	void keyPressEvent(QKeyEvent *e) override;
	void focusInEvent(QFocusEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;

};

} // namespace Ui
