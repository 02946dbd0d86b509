#pragma once

#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/style/style_core_image.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

namespace Dialog::NewbieGuide {

class NewbieGuideLayer;

// How a guide panel stands over the main window.
struct NewbieGuideLayerOption {
	// The widget to highlight; nothing is shown without one.
	QWidget *guideWidget = nullptr;
	// A hole around the widget with the panel beside it; without it the
	// panel is centred over the widget.
	bool showClipArea = true;
	// The hole is larger than the widget by the clip margin.
	bool useClipMargin = true;
	// 0 above, 1 below, 2 left centred, 3 left top-aligned, else right.
	int placement = 4;
	// Darkens the whole window; without it the overlay is only as large as
	// the panel.
	bool showMaskArea = true;
};

// The base of every step panel: its close button and the five layout
// answers.
class NewbieGuideLayerContent : public QWidget {
public:
	explicit NewbieGuideLayerContent(QWidget *parent);

	void initNewbieGuideLayerContent();

	[[nodiscard]] virtual style::internal::Image closeButtonImage() const;
	[[nodiscard]] virtual QPoint closeButtonPos() const;
	[[nodiscard]] virtual QColor clipBorderColor() const;
	[[nodiscard]] virtual int guideWidgetWidth() const;
	[[nodiscard]] virtual int guideWidgetHeight() const;

	// Fits the panel into the room the window leaves (the window's size):
	// a panel larger than its design room gives way, the rest keep their
	// size.
	virtual void fitRoom(QSize room);

	// What leaving the guide early records and stores for this panel.
	virtual void leaveEarly();

	[[nodiscard]] int guideStep() const {
		return _guideStep;
	}
	void setGuideStep(int step) {
		_guideStep = step;
	}
	[[nodiscard]] QWidget *guideWidget() const {
		return _guideWidget;
	}
	void setGuideWidget(QWidget *widget) {
		_guideWidget = widget;
	}
	[[nodiscard]] Ui::IconButton *closeButton() const;

protected:
	void showEvent(QShowEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;

	// Closes the exit tip of the overlay the panel stands on.
	void closeGuideTip();

private:
	object_ptr<Ui::IconButton> _closeButton;
	int _guideStep = -1;
	QPointer<QWidget> _guideWidget;

};

// The "Exit tutorial?" bubble.
class NewbieGuideLayerTip final : public QWidget {
public:
	NewbieGuideLayerTip(QWidget *parent, QString text);

	void initNewbieGuideLayerTip();

	[[nodiscard]] Ui::PushButton *confirmButton() const;
	[[nodiscard]] Ui::IconButton *closeButton() const;

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	object_ptr<Ui::Label> _label;
	object_ptr<Ui::PushButton> _confirmButton;
	object_ptr<Ui::PlainLabel> _separator;
	object_ptr<Ui::IconButton> _closeButton;

};

// The one full-window overlay: darkens the window, cuts the hole, places
// the panel and follows the window's size.
class NewbieGuideLayer final : public QWidget {
public:
	explicit NewbieGuideLayer(QWidget *parent);

	void setClipArea(QRectF area);
	[[nodiscard]] QRectF clipArea() const {
		return _clipArea;
	}
	void setGuideStep(int step);
	[[nodiscard]] int getGuideStep() const;
	void setGuideWidget(QWidget *widget);
	void setShowDescriptionWidget(
		NewbieGuideLayerContent *content,
		const QPointF &position);
	[[nodiscard]] NewbieGuideLayerContent *getDescriptionWidget() const;
	[[nodiscard]] QPointF descriptionPos() const {
		return _descriptionPos;
	}
	void setShowMaskArea(bool show);
	[[nodiscard]] bool showMaskArea() const {
		return _showMaskArea;
	}
	void setGuideLayerOption(NewbieGuideLayerOption option);
	void closeGuideWidget();
	void closeGuideTip();
	void refreshGuideWidget(
		NewbieGuideLayerOption option,
		QWidget *widget,
		NewbieGuideLayerContent *content);
	void initNewbieGuideLayer();

	[[nodiscard]] NewbieGuideLayerTip *tip() const;
	[[nodiscard]] QColor borderColor() const {
		return _clipBorderColor;
	}

protected:
	void showEvent(QShowEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void fitToWindow();

	QRectF _clipArea;
	QPointer<NewbieGuideLayerContent> _descriptionWidget;
	QPointF _descriptionPos;
	object_ptr<NewbieGuideLayerTip> _tip;
	NewbieGuideLayerOption _option;
	bool _showMaskArea = true;
	QColor _maskColor;
	QColor _clipBorderColor;

};

// Shows the panel as the given step of a guide; nothing without a widget
// to highlight.
void showLayer(
	object_ptr<NewbieGuideLayerContent> content,
	NewbieGuideLayerOption option,
	int step);
void closeLayer();
[[nodiscard]] bool isShowingLayer();
// A step asked for while a dialog was over the window, shown once it is
// gone.
[[nodiscard]] bool isStepWaiting();
// The overlay, null before the first showLayer.
[[nodiscard]] NewbieGuideLayer *currentLayer();

// The welcome box of the home page is about to be shown (it replaces the
// dialogs shown); it counts as the guide until it is gone.
void setWelcomeBox(QWidget *box);
// Closes the welcome box without an answer (it comes again at the next
// start); nothing when none is shown.
void closeWelcomeBox();
// The first-run guide is up: the welcome box or the overlay.
[[nodiscard]] bool isGuideUp();
// Right before the welcome box replaces the dialogs shown.
[[nodiscard]] rpl::producer<> welcomeBoxComing();
// On the turn after the welcome box or the overlay went, when nothing of
// the guide is up any more.
[[nodiscard]] rpl::producer<> guideEnded();

// Leaving the guide early by the close button or the exit tip.
void LeaveGuideEarly(NewbieGuideLayerContent *content);

} // namespace Dialog::NewbieGuide
