#pragma once

#include "ui/style/style_core.h"

#include <QtCore/QMargins>
#include <QtCore/QRect>
#include <QtGui/QEnterEvent>
#include <QtWidgets/QWidget>

#include <utility>

class TWidget;

// Sits between a Qt widget class and the program's widgets: margins,
// enter and leave hooks that tell a TWidget parent about its children,
// and positioning that mirrors itself in a right-to-left interface.
template <typename Base>
class TWidgetHelper : public Base {
public:
	template <typename ...Args>
	TWidgetHelper(Args &&...args) : Base(std::forward<Args>(args)...) {
	}

	virtual QMargins getMargins() const {
		return QMargins();
	}

	void moveToLeft(int x, int y, int outerWidth = 0) {
		const auto margins = getMargins();
		x -= margins.left();
		y -= margins.top();
		if (style::RightToLeft()) {
			x = outerWidthOr(outerWidth) - x - Base::width();
		}
		Base::move(x, y);
	}
	void moveToRight(int x, int y, int outerWidth = 0) {
		const auto margins = getMargins();
		x -= margins.right();
		y -= margins.top();
		if (!style::RightToLeft()) {
			x = outerWidthOr(outerWidth) - x - Base::width();
		}
		Base::move(x, y);
	}
	void setGeometryToLeft(int x, int y, int w, int h, int outerWidth = 0) {
		const auto margins = getMargins();
		x -= margins.left();
		y -= margins.top();
		w += margins.left() + margins.right();
		h += margins.top() + margins.bottom();
		if (style::RightToLeft()) {
			x = outerWidthOr(outerWidth) - x - w;
		}
		Base::setGeometry(x, y, w, h);
	}
	void setGeometryToLeft(const QRect &r, int outerWidth = 0) {
		setGeometryToLeft(r.x(), r.y(), r.width(), r.height(), outerWidth);
	}
	using Base::mapToGlobal;
	QRect mapToGlobal(const QRect &r) const {
		return QRect(Base::mapToGlobal(r.topLeft()), r.size());
	}

protected:
	void enterEvent(QEvent *e) final override;
	void leaveEvent(QEvent *e) final override;

	virtual void enterEventHook(QEnterEvent *e) {
		Base::enterEvent(e);
	}
	virtual void leaveEventHook(QEvent *e) {
		Base::leaveEvent(e);
	}
	virtual void leaveToChildEvent(QEvent *e, QWidget *child) {
		Q_UNUSED(e);
		Q_UNUSED(child);
	}
	virtual void enterFromChildEvent(QEvent *e, QWidget *child) {
		Q_UNUSED(e);
		Q_UNUSED(child);
	}

private:
	template <typename>
	friend class TWidgetHelper;

	int outerWidthOr(int outerWidth) const {
		return (outerWidth > 0) ? outerWidth : Base::parentWidget()->width();
	}

};

class TWidget : public TWidgetHelper<QWidget> {
	Q_OBJECT

public:
	explicit TWidget(QWidget *parent = nullptr);

	// Lays the content out for the given content width.
	void resizeToWidth(int newWidth);

	QRect rectNoMargins() const;
	int heightNoMargins() const {
		return rectNoMargins().height();
	}
	int bottomNoMargins() const {
		return y() + height() - getMargins().bottom();
	}

	// -1: no natural width, takes the width its container gives.
	virtual int naturalWidth() const {
		return -1;
	}

	// The visible vertical range, in the widget's own coordinates.
	virtual void visibleTopBottomUpdated(int visibleTop, int visibleBottom) {
		Q_UNUSED(visibleTop);
		Q_UNUSED(visibleBottom);
	}

protected:
	// Content height for the given content width.
	virtual int resizeGetHeight(int newWidth) {
		Q_UNUSED(newWidth);
		return heightNoMargins();
	}

};

template <typename Base>
void TWidgetHelper<Base>::enterEvent(QEvent *e) {
	if (const auto parent = qobject_cast<TWidget*>(Base::parent())) {
		parent->leaveToChildEvent(e, this);
	}
	enterEventHook(static_cast<QEnterEvent*>(e));
}

template <typename Base>
void TWidgetHelper<Base>::leaveEvent(QEvent *e) {
	if (const auto parent = qobject_cast<TWidget*>(Base::parent())) {
		parent->enterFromChildEvent(e, this);
	}
	leaveEventHook(e);
}
