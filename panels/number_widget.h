#pragma once

#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QPointer>

class QLineEdit;

namespace style {
struct NumberWidget;
} // namespace style

namespace Ui {
class IconButton;
} // namespace Ui

namespace RightBar {

// A small counter from 1 to 10: minus, an editable number and plus in one
// rounded frame. Every value the user settles on (a step, the end of an
// edit) is fired on numChanges(), also when it equals the shown one.
class NumberWidget : public Ui::RpWidget {
public:
	NumberWidget(QWidget *parent, const style::NumberWidget &st);
	~NumberWidget();

	// Shows n as given (also outside the range) and enables the buttons
	// by it; fires n when asked to.
	void setNumber(int n, bool notify);
	[[nodiscard]] rpl::producer<int> numChanges() const;

	[[nodiscard]] int minimum() const {
		return _minimum;
	}
	[[nodiscard]] int maximum() const {
		return _maximum;
	}
	[[nodiscard]] Ui::IconButton *minusButton() const;
	[[nodiscard]] Ui::IconButton *plusButton() const;
	[[nodiscard]] QLineEdit *field() const;
	[[nodiscard]] bool focused() const {
		return _focused;
	}
	[[nodiscard]] bool hovered() const {
		return _hovered;
	}
	// The colour of the frame as painted now.
	[[nodiscard]] QColor borderColor() const;

protected:
	void mouseMoveEvent(QMouseEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void enterEventHook(QEnterEvent *e) override;
	void leaveEventHook(QEvent *e) override;

private:
	[[nodiscard]] int typed() const;
	void stepDown();
	void stepUp();
	void finishEdit();
	void show(int n);
	void updateHovered(QPoint position);

	const style::NumberWidget &_st;
	object_ptr<Ui::IconButton> _minus;
	QPointer<QLineEdit> _field;
	object_ptr<Ui::IconButton> _plus;
	rpl::event_stream<int> _numChanges;
	QPointer<QObject> _focusFilter;
	int _minimum = 1;
	int _maximum = 10;
	bool _hovered = false;
	bool _focused = false;

};

} // namespace RightBar
