/*
 * Runs the first-run guide overlay: a dimmed layer over the main window with a hole around one
 * widget and a step panel beside it. showLayer is the way in: it puts the step aside while a
 * dialog is in the way, otherwise it hides the previous step, has refreshGuideWidget cut the hole
 * and place the panel, and shows the layer. The close button, Escape and the exit bubble's confirm
 * button meet in LeaveGuideEarly, which records the exit, saves the settings and hides the layer.
 * One overlay, one waiting step and one welcome box are kept in guarded pointers, so each reads as
 * null once its object is destroyed. When the overlay or the box goes, listeners hear of it on a
 * later event loop turn, and only if nothing else of the guide is up by then.
 */
#include "dialogs/guide/newbie_guide.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/guide/guide_environment.h"
#include "dialogs/guide/guide_steps.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "rpl/event_stream.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace Dialog::NewbieGuide {
namespace {

// Created by the first showLayer as a child of the dialog window, then hidden and reused between
// steps. If that window is destroyed this turns null, and the next showLayer makes a new overlay.
QPointer<NewbieGuideLayer> Layer;

QPointer<QWidget> &WelcomeBox() {
	static auto result = QPointer<QWidget>();
	return result;
}

rpl::event_stream<> &WelcomeComing() {
	static auto result = rpl::event_stream<>();
	return result;
}

rpl::event_stream<> &GuideEnded() {
	static auto result = rpl::event_stream<>();
	return result;
}

// A step that follows shows its panel at once: the end is told only when
// nothing is up on the next turn.
void NotifyGuideGone() {
	const auto app = QCoreApplication::instance();
	if (!app || QCoreApplication::closingDown()) {
		return;
	}
	// showLayer hides the old step and shows the new one in the same turn, so a check made right
	// here would report an end between two steps. By the time the zero timer runs, the next step
	// is up and isGuideUp holds the event back.
	QTimer::singleShot(0, app, [] {
		if (!isGuideUp()) {
			GuideEnded().fire({});
		}
	});
}

// A dialog over the window that the guide must not cover: a dialog
// layer (the welcome box, which hands over to the guide, aside) or a
// modal window of the application.
[[nodiscard]] bool DialogInTheWay() {
	// Tested before the welcome box, so a modal window blocks the guide even while that box is up.
	if (QApplication::activeModalWidget()) {
		return true;
	}
	if (!Window::DialogLayerShown()) {
		return false;
	}
	if (WelcomeBox()) {
		return false;
	}
	// With a dialog layer shown but no host widget to look into, the welcome box cannot be
	// recognised, so the layer counts as a foreign dialog.
	const auto top = Window::DialogToastHostWidget();
	if (!top) {
		return true;
	}
	// The box is no QObject class of its own: looked for by its type.
	if (dynamic_cast<HomePageGuide*>(top)) {
		return false;
	}
	for (const auto child : top->findChildren<QWidget*>()) {
		if (dynamic_cast<HomePageGuide*>(child)) {
			return false;
		}
	}
	return true;
}

// A step asked for while a dialog is in the way: shown once the dialogs
// are gone. A widget hidden anywhere is when one may have gone.
class PendingStep final : public QObject {
public:
	// Takes the panel out of its object_ptr into a guarded pointer, since the panel may be
	// destroyed by its Qt parent during the wait. The filter sits on the application because the
	// dialog waited for can be any widget.
	PendingStep(
		object_ptr<NewbieGuideLayerContent> content,
		NewbieGuideLayerOption option,
		int step)
	: _content(content.release())
	, _option(option)
	, _step(step) {
		if (_content) {
			_content->hide();
		}
		qApp->installEventFilter(this);
	}
	// Deletes the panel only if it was never handed over: take() clears the pointer first.
	~PendingStep() {
		if (_content) {
			delete _content.data();
		}
	}

	// The panel, handed over once.
	[[nodiscard]] object_ptr<NewbieGuideLayerContent> take() {
		const auto result = _content.data();
		_content = nullptr;
		return object_ptr<NewbieGuideLayerContent>(result);
	}
	[[nodiscard]] NewbieGuideLayerOption option() const {
		return _option;
	}
	[[nodiscard]] int step() const {
		return _step;
	}
	// Both the panel and the widget it explains must have outlived the wait, or the step is
	// dropped.
	[[nodiscard]] bool alive() const {
		return _content && _guideWidget;
	}

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QPointer<NewbieGuideLayerContent> _content;
	NewbieGuideLayerOption _option;
	// Initialised from _option, so it must stay declared after it. The option holds a plain
	// pointer that cannot tell when the widget is deleted; this guarded copy can.
	QPointer<QWidget> _guideWidget = _option.guideWidget;
	int _step = 0;
	// Closing one dialog hides many child widgets, and each sends an event. The flag folds them
	// into one check per turn.
	bool _retryPosted = false;

};

QPointer<PendingStep> Pending;

void ShowPendingStep() {
	if (!Pending || DialogInTheWay()) {
		return;
	}
	const auto pending = Pending.data();
	// Cleared before showLayer runs, because showLayer deletes whatever Pending points at, and
	// this object's own timer callback is still on the stack. For the same reason it goes by
	// deleteLater below.
	Pending = nullptr;
	auto option = pending->option();
	const auto step = pending->step();
	auto content = pending->alive()
		? pending->take()
		: object_ptr<NewbieGuideLayerContent>(nullptr);
	pending->deleteLater();
	if (content) {
		showLayer(std::move(content), option, step);
	}
}

bool PendingStep::eventFilter(QObject *watched, QEvent *event) {
	if ((event->type() == QEvent::Hide || event->type() == QEvent::Close)
		&& watched->isWidgetType()
		&& !_retryPosted) {
		_retryPosted = true;
		// The event arrives while the widget is still being hidden, so the dialogs are looked at
		// on the next turn. With this object as the timer's context, the check is dropped if the
		// step is deleted first.
		QTimer::singleShot(0, this, [this] {
			_retryPosted = false;
			ShowPendingStep();
		});
	}
	return QObject::eventFilter(watched, event);
}

// Gives null for a panel not yet placed: it becomes a child of the overlay only in
// setShowDescriptionWidget.
[[nodiscard]] NewbieGuideLayer *ParentLayer(QWidget *widget) {
	return widget ? dynamic_cast<NewbieGuideLayer*>(widget->parentWidget()) : nullptr;
}

} // namespace

NewbieGuideLayerContent::NewbieGuideLayerContent(QWidget *parent)
: QWidget(parent)
, _closeButton(object_ptr<Ui::IconButton>(new Ui::IconButton(
	this,
	st::defaultNewbieGuideLayer.closeButton,
	QString(),
	Qt::AlignmentFlag(2),
	Ui::RadiusPosition(4)))) {
	initNewbieGuideLayerContent();
}

// The button's picture and place come from virtual methods, which a base constructor cannot reach
// in the derived class. It therefore stays hidden until showEvent asks for them.
void NewbieGuideLayerContent::initNewbieGuideLayerContent() {
	_closeButton->hide();
	_closeButton->assignClickCallback([=, this] {
		LeaveGuideEarly(this);
	});
}

Ui::IconButton *NewbieGuideLayerContent::closeButton() const {
	return _closeButton.data();
}

// An empty image keeps the button's look from the style.
style::internal::Image NewbieGuideLayerContent::closeButtonImage() const {
	return style::internal::Image();
}

// A null point means the top right corner. QPoint(0, 0) is null too, so an override returning it
// gets that corner as well.
QPoint NewbieGuideLayerContent::closeButtonPos() const {
	return QPoint();
}

QColor NewbieGuideLayerContent::clipBorderColor() const {
	return st::themeColor->c;
}

// The width used to place the panel beside or over the widget. A panel can answer with something
// other than its real width, while keeping inside the window still goes by width().
int NewbieGuideLayerContent::guideWidgetWidth() const {
	return width();
}

int NewbieGuideLayerContent::guideWidgetHeight() const {
	return height();
}

void NewbieGuideLayerContent::fitRoom(QSize room) {
	Q_UNUSED(room);
}

void NewbieGuideLayerContent::leaveEarly() {
	static const auto keys = std::array{
		"editGuide_add_element",
		"editGuide_move_element",
		"editGuide_setStyle_element",
		"editGuide_setAlign_element",
	};
	// Steps 0 to 3 have a usage key. Any other step, such as 4 or the initial -1, records no event
	// but still sets the guide state below.
	if (_guideStep >= 0 && _guideStep < int(keys.size())) {
		Guide::AddUsageEvent(
			QString::fromLatin1(keys[_guideStep]),
			QString::fromUtf8("跳过"));
	}
	CurrentSettings().setViewGuideState(1);
}

void NewbieGuideLayerContent::showEvent(QShowEvent *e) {
	const auto image = closeButtonImage();
	if (!image.empty()) {
		const auto pixmap = QPixmap::fromImage(image.ensureImage());
		_closeButton->setButtonImage(pixmap);
		_closeButton->update();
	}
	const auto position = closeButtonPos();
	const auto inset = st::defaultNewbieGuideLayer.closeMargin;
	// For a panel 300 wide, an inset of 10 and a button 20 wide, the default place is x = 300 - 10
	// - 20 = 270, y = 10.
	_closeButton->move(position.isNull()
		? QPoint(width() - inset - _closeButton->width(), inset)
		: position);
	_closeButton->show();
	// Derived panels create their children after this button, and later siblings stack above it,
	// so it has to be raised.
	_closeButton->raise();
	QWidget::showEvent(e);
}

void NewbieGuideLayerContent::mousePressEvent(QMouseEvent *e) {
	closeGuideTip();
	// The base handler ignores the press, so it travels on to the overlay, which finds the point
	// inside the panel and does nothing more.
	QWidget::mousePressEvent(e);
}

void NewbieGuideLayerContent::closeGuideTip() {
	if (const auto layer = ParentLayer(this)) {
		layer->closeGuideTip();
	}
}

NewbieGuideLayerTip::NewbieGuideLayerTip(QWidget *parent, QString text)
: QWidget(parent)
, _label(object_ptr<Ui::Label>(new Ui::Label(
	this,
	text,
	st::defaultNewbieGuideTip.textLabel)))
, _confirmButton(object_ptr<Ui::PushButton>(new Ui::PushButton(
	Lang::details::Current(lng_sure),
	this,
	st::defaultNewbieGuideTip.linkButton)))
, _separator(object_ptr<Ui::PlainLabel>(new Ui::PlainLabel(this)))
, _closeButton(object_ptr<Ui::IconButton>(new Ui::IconButton(
	this,
	st::defaultNewbieGuideTip.closeButton,
	QString(),
	Qt::AlignmentFlag(2),
	Ui::RadiusPosition(4)))) {
	initNewbieGuideLayerTip();
}

void NewbieGuideLayerTip::initNewbieGuideLayerTip() {
	const auto &st = st::defaultNewbieGuideTip;
	// The bubble grows with the confirm button, whose text depends on the language. Where
	// ConvertScale(32) is 32, a button 50 wide makes the bubble 18 wider than the style's size.
	setFixedSize(
		st.size.width() + _confirmButton->width() - style::ConvertScale(32),
		st.size.height());
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addSpacing(st.spacing);
	layout->addWidget(_label.data());
	layout->addSpacing(st.padding[1]);
	layout->addWidget(_confirmButton.data());
	layout->addSpacing(st.padding[0]);
	_separator->setFixedSize(st.lineWidth, st.lineHeight);
	auto color = st.lineFg->c;
	color.setAlpha(38);
	// HexArgb writes the alpha into the colour string; the default name would drop it and draw the
	// line opaque.
	Ui::SetStyleSheet(_separator,
		QString("QLabel{background:%1;}").arg(color.name(QColor::HexArgb)));
	layout->addWidget(_separator.data());
	layout->addSpacing(st.padding[1]);
	_closeButton->setFixedSize(
		st.closeButton.width,
		st.closeButton.height);
	layout->addWidget(_closeButton.data());
	layout->addStretch();

	// Dismisses the bubble only; the guide step stays up.
	_closeButton->assignClickCallback([=, this] { hide(); });
	_confirmButton->assignClickCallback([=, this] {
		const auto layer = ParentLayer(this);
		if (!layer) {
			closeLayer();
			return;
		}
		hide();
		if (const auto content = layer->getDescriptionWidget()) {
			LeaveGuideEarly(content);
		} else {
			closeLayer();
		}
	});
}

Ui::PushButton *NewbieGuideLayerTip::confirmButton() const {
	return _confirmButton.data();
}

Ui::IconButton *NewbieGuideLayerTip::closeButton() const {
	return _closeButton.data();
}

void NewbieGuideLayerTip::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(st::defaultNewbieGuideTip.bg->c);
	const auto radius = st::defaultNewbieGuideTip.radius;
	p.drawRoundedRect(rect(), radius, radius);
}

NewbieGuideLayer::NewbieGuideLayer(QWidget *parent)
: QWidget(parent)
, _tip(object_ptr<NewbieGuideLayerTip>(new NewbieGuideLayerTip(
	this,
	Lang::details::Current(lng_user_guidance_msg11)))) {
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_TranslucentBackground);
	setMouseTracking(true);
	initNewbieGuideLayer();
}

void NewbieGuideLayer::initNewbieGuideLayer() {
	_maskColor = QColor(0, 0, 0, 77);
	_clipBorderColor = st::themeColor->c;
	// Children not hidden explicitly appear together with their parent, so without this the bubble
	// would open with the first step.
	_tip->hide();
	// Follows the window's size changes.
	if (const auto window = parentWidget()) {
		window->installEventFilter(this);
	}
	// Hears Escape wherever the focus is in the window.
	qApp->installEventFilter(this);
}

// Escape counts only for widgets of this window, and is left to the dialog when one is in the way.
// Returning true keeps the focused widget from handling the key as well. A resize is passed on
// after the overlay has adjusted.
bool NewbieGuideLayer::eventFilter(QObject *watched, QEvent *event) {
	if (event->type() == QEvent::KeyPress
		&& isVisible()
		&& static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
		&& watched->isWidgetType()
		&& static_cast<QWidget*>(watched)->window() == window()
		&& !DialogInTheWay()) {
		// Escape leaves the guide as its close button does.
		if (const auto content = _descriptionWidget.data()) {
			LeaveGuideEarly(content);
		} else {
			closeLayer();
		}
		return true;
	}
	if (watched == parentWidget() && event->type() == QEvent::Resize) {
		const auto content = _descriptionWidget.data();
		if (content && content->isVisible()) {
			fitToWindow();
			// Places the step again with the stored option, but takes the widget from the panel's
			// guarded pointer. If the widget is gone it is null and the refresh returns at once.
			refreshGuideWidget(_option, content->guideWidget(), content);
		}
	}
	return QWidget::eventFilter(watched, event);
}

void NewbieGuideLayer::fitToWindow() {
	if (_showMaskArea) {
		if (const auto window = parentWidget()) {
			resize(window->size());
		}
	} else if (const auto content = _descriptionWidget.data()) {
		resize(content->size());
	}
}

void NewbieGuideLayer::setClipArea(QRectF area) {
	_clipArea = area;
	update();
}

// Reaches only the panel currently set, so it has no effect before setShowDescriptionWidget has
// run.
void NewbieGuideLayer::setGuideStep(int step) {
	if (const auto content = _descriptionWidget.data()) {
		content->setGuideStep(step);
	}
}

// Gives 0 without a panel, the same answer as for the first step.
int NewbieGuideLayer::getGuideStep() const {
	const auto content = _descriptionWidget.data();
	return content ? content->guideStep() : 0;
}

void NewbieGuideLayer::setGuideWidget(QWidget *widget) {
	if (const auto content = _descriptionWidget.data()) {
		content->setGuideWidget(widget);
	}
}

void NewbieGuideLayer::setShowDescriptionWidget(
		NewbieGuideLayerContent *content,
		const QPointF &position) {
	if (_descriptionWidget && _descriptionWidget != content) {
		// A replaced panel goes once its own handlers have returned.
		_descriptionWidget->hide();
		_descriptionWidget->deleteLater();
	}
	_descriptionWidget = content;
	_descriptionPos = position;
	if (!content) {
		return;
	}
	if (content->parentWidget() != this) {
		// Changing the parent hides a widget, which is why show() at the end is needed even for a
		// panel that was visible.
		content->setParent(this);
	}
	const auto truncated = QPoint(int(position.x()), int(position.y()));
	if (_showMaskArea) {
		content->move(truncated);
	} else {
		// Without the mask the overlay is only as large as the panel, so the overlay itself moves
		// and the panel sits at its origin. The stored position becomes zero to match, as
		// mousePressEvent compares it with points in overlay coordinates.
		_descriptionPos = QPointF();
		content->move(0, 0);
		move(truncated);
	}
	content->show();
}

NewbieGuideLayerContent *NewbieGuideLayer::getDescriptionWidget() const {
	return _descriptionWidget.data();
}

void NewbieGuideLayer::setShowMaskArea(bool show) {
	_showMaskArea = show;
	if (show) {
		// Undoes the offset an unmasked step may have left on the reused overlay.
		move(0, 0);
	}
	update();
}

void NewbieGuideLayer::setGuideLayerOption(NewbieGuideLayerOption option) {
	_option = option;
}

// Only hides the panel. It stays the current one until the next step replaces and deletes it.
void NewbieGuideLayer::closeGuideWidget() {
	if (const auto content = _descriptionWidget.data()) {
		if (content->isVisible()) {
			content->hide();
		}
	}
}

void NewbieGuideLayer::closeGuideTip() {
	if (_tip) {
		_tip->hide();
	}
}

NewbieGuideLayerTip *NewbieGuideLayer::tip() const {
	return _tip.data();
}

// Works in this order: cut the hole, let the panel adjust its size, compute its place, then show
// it. It serves both a new step and a window resize.
void NewbieGuideLayer::refreshGuideWidget(
		NewbieGuideLayerOption option,
		QWidget *widget,
		NewbieGuideLayerContent *content) {
	if (!widget || !content) {
		return;
	}
	const auto window = parentWidget();
	const auto m = option.useClipMargin
		? double(st::defaultNewbieGuideLayer.guideSkip)
		: 0.;
	auto hole = QRectF();
	if (option.showClipArea) {
		const auto topLeft = window
			? widget->mapTo(window, QPoint(0, 0))
			: widget->pos();
		// A widget at (100, 50) of 40 by 30 with a margin of 8 gives a hole at (92, 42) of 56 by
		// 46.
		hole = QRectF(
			topLeft.x() - m,
			topLeft.y() - m,
			widget->width() + 2 * m,
			widget->height() + 2 * m);
	}
	setClipArea(hole);
	if (window) {
		// Must come before the sizes below are read, since the panel may change its size here.
		content->fitRoom(window->size());
	}

	const auto g = double(st::defaultNewbieGuideLayer.margin);
	const auto gW = double(content->guideWidgetWidth());
	const auto cH = double(content->height());
	const auto cx = hole.x();
	const auto cy = hole.y();
	const auto cw = hole.width();
	const auto ch = hole.height();
	auto position = QPointF();
	const auto keepInsideWindow = [&] {
		// The upper limit is applied first and zero last, so a panel larger than the window keeps
		// its top left corner in view. In a window 800 wide, a panel 300 wide wanted at 600 goes
		// to 500; one 900 wide gives -100 and ends at 0.
		position.setX(std::max(0., std::min(
			position.x(),
			double(window->width() - content->width()))));
		position.setY(std::max(0., std::min(
			position.y(),
			double(window->height() - content->height()))));
	};
	if (option.showClipArea) {
		// With a hole at (92, 42) of 56 by 46 and a gap of 10, the default case gives x = 92 + 56
		// + 10 = 158 and y = 42. A panel 200 wide on the left would start at 92 - 10 - 200 = -118,
		// which the clamp turns into 0.
		switch (option.placement) {
		case 0: position = { cx + (cw - gW) / 2, cy - g - cH }; break;
		case 1: position = { cx + (cw - gW) / 2, cy + ch + g }; break;
		case 2: position = { cx - g - gW, cy + (ch - cH) / 2 }; break;
		case 3: position = { cx - g - gW, cy }; break;
		default: position = { cx + cw + g, cy }; break;
		}
		if (window) {
			// Beside a part near the window's edge (the palette's lower
			// buttons at a high interface scale) the panel, its buttons
			// and all, stays inside the window.
			keepInsideWindow();
		}
	} else {
		// Negative when the panel is larger than the widget: 200 against 300 gives -50, which
		// still centres it.
		const auto local = QPoint(
			(widget->width() - content->guideWidgetWidth()) / 2,
			(widget->height() - content->guideWidgetHeight()) / 2);
		position = window ? widget->mapTo(window, local) : local;
		if (window && option.showMaskArea) {
			// A panel wider than the room beside the centred part stays
			// inside the window.
			keepInsideWindow();
		}
	}
	setShowDescriptionWidget(content, position);
}

void NewbieGuideLayer::showEvent(QShowEvent *e) {
	// showLayer hides the overlay before showing the next step, so a new step passes through here
	// and brings its own size and border colour.
	fitToWindow();
	if (const auto content = _descriptionWidget.data()) {
		_clipBorderColor = content->clipBorderColor();
	}
	QWidget::showEvent(e);
}

void NewbieGuideLayer::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	if (!_showMaskArea) {
		return;
	}
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	const auto radius = double(st::defaultNewbieGuideLayer.radius);
	auto hole = QPainterPath();
	hole.addRoundedRect(_clipArea, radius, radius);
	auto whole = QPainterPath();
	whole.addRect(QRectF(rect()));
	p.setPen(Qt::NoPen);
	// The hole is cut from the filled path, so the widget beneath shows through undimmed.
	p.fillPath(whole.subtracted(hole), _maskColor);

	if (_clipArea.isEmpty()) {
		return;
	}
	const auto width = style::ConvertScale(1.5, style::Scale());
	auto faded = _clipBorderColor;
	faded.setAlpha(77);
	p.setBrush(Qt::NoBrush);
	p.setPen(QPen(faded, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
	p.drawPath(hole);
	// The border is drawn twice: a faint stroke across the hole's edge, then a full one clipped to
	// the inside and inset by half a pixel. The clip keeps the strong colour off the darkened
	// area.
	p.setClipPath(hole, Qt::ReplaceClip);
	p.setPen(QPen(
		_clipBorderColor,
		width,
		Qt::SolidLine,
		Qt::SquareCap,
		Qt::BevelJoin));
	const auto bounds = hole.boundingRect();
	p.drawRoundedRect(
		QRectF(
			bounds.x() + 0.5,
			bounds.y() + 0.5,
			bounds.width() - 1,
			bounds.height() - 1),
		radius,
		radius);
}

// Decides in order: the bubble, the panel, the hole, then the dark area, where a press opens the
// exit bubble. The event is accepted first, so the widgets under the overlay never receive it.
void NewbieGuideLayer::mousePressEvent(QMouseEvent *e) {
	const auto p = QPoint(
		int(std::lround(e->localPos().x())),
		int(std::lround(e->localPos().y())));
	e->accept();
	if (_tip->isVisible()) {
		if (_tip->geometry().contains(p)) {
			return;
		}
		// Falls through on purpose: a press on the dark area closes the bubble and opens it again
		// at the new point.
		_tip->hide();
	}
	const auto content = _descriptionWidget.data();
	if (content) {
		const auto panel = QRect(
			QPoint(int(_descriptionPos.x()), int(_descriptionPos.y())),
			content->size());
		if (panel.contains(p)) {
			return;
		}
	}
	if (_clipArea.contains(QPointF(p))) {
		// Swallowed: the highlighted widget gets nothing while shown.
		return;
	}
	auto x = p.x();
	auto y = p.y() + style::ConvertScale(20);
	// Keeps the bubble inside the right and bottom edges. With an overlay 800 wide and a bubble
	// 250 wide, a press at x = 700 gives min(950, 800) - 250 = 550.
	x = std::min(x + _tip->width(), width()) - _tip->width();
	y = std::min(y + _tip->height(), height()) - _tip->height();
	_tip->move(x, y);
	_tip->show();
	_tip->raise();
}

void showLayer(
		object_ptr<NewbieGuideLayerContent> content,
		NewbieGuideLayerOption option,
		int step) {
	if (!option.guideWidget || !content) {
		return;
	}
	if (Pending) {
		// A later step replaces the one that waited.
		delete Pending.data();
	}
	if (DialogInTheWay()) {
		// Takes down the step on screen while the new one waits. closeLayer also deletes a waiting
		// step, so Pending is set only after it.
		closeLayer();
		Pending = new PendingStep(std::move(content), option, step);
		return;
	}
	if (!Layer) {
		const auto window = Window::DialogWindow();
		if (!window) {
			return;
		}
		Layer = new NewbieGuideLayer(window);
		Layer->hide();
	}
	closeLayer();
	// From here the panel belongs to the overlay, which becomes its Qt parent while it is being
	// placed.
	const auto panel = content.release();
	// The step decides the panel's texts, and they its size: known before
	// the panel is placed.
	panel->setGuideStep(step);
	// The mask flag comes before the refresh, which reads it to choose between moving the panel
	// and moving the overlay. The setters that go through the panel come after, once it is the
	// current one.
	Layer->setShowMaskArea(option.showMaskArea);
	Layer->refreshGuideWidget(option, option.guideWidget, panel);
	Layer->setGuideWidget(option.guideWidget);
	Layer->setGuideStep(step);
	Layer->setGuideLayerOption(option);
	Layer->show();
	Layer->raise();
}

// Drops a waiting step as well as the visible one. The end is announced only if the overlay was
// really showing, so a repeated call stays silent.
void closeLayer() {
	if (Pending) {
		delete Pending.data();
	}
	if (Layer && Layer->isVisible()) {
		Layer->closeGuideWidget();
		Layer->closeGuideTip();
		Layer->hide();
		NotifyGuideGone();
	}
}

void setWelcomeBox(QWidget *box) {
	// Stored before the event fires, so listeners already find isGuideUp() true. Passing null only
	// clears the pointer.
	WelcomeBox() = box;
	if (!box) {
		return;
	}
	WelcomeComing().fire({});
	QObject::connect(box, &QObject::destroyed, [] { NotifyGuideGone(); });
}

void closeWelcomeBox() {
	if (const auto box = dynamic_cast<Content*>(WelcomeBox().data())) {
		box->closeDialog();
	}
}

bool isGuideUp() {
	// A step that is still waiting does not count as up; isStepWaiting tells about that.
	return isShowingLayer() || WelcomeBox();
}

rpl::producer<> welcomeBoxComing() {
	return WelcomeComing().events();
}

rpl::producer<> guideEnded() {
	return GuideEnded().events();
}

bool isShowingLayer() {
	return Layer && Layer->isVisible();
}

bool isStepWaiting() {
	return Pending != nullptr;
}

NewbieGuideLayer *currentLayer() {
	return Layer.data();
}

// The panel sets its state first, the settings are written next, and the overlay is hidden last.
// Without a panel nothing is recorded and the guide just closes.
void LeaveGuideEarly(NewbieGuideLayerContent *content) {
	if (content) {
		content->leaveEarly();
		Core::WriteSettings();
	}
	closeLayer();
}

} // namespace Dialog::NewbieGuide
