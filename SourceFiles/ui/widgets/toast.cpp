/*
 * Shows one message bubble at a time over a host widget, fades it in, and after its time fades it
 * out and closes it. A request from another thread is queued to the application's thread; there
 * the old bubble is closed, the host resolved, and the new one sized, placed and timed. The bubble
 * is a child of its host and watches it through an event filter, so parent, host pointer and
 * filter have to change together. The shown bubble is kept in a weak pointer, which turns null by
 * itself when closing deletes the widget.
 */
#include "ui/widgets/toast.h"

#include "ui/style/style_core.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>

namespace Ui {
namespace {

constexpr auto kFadeDuration = 300;
constexpr auto kBackgroundAlpha = 242;

struct Look {
	QColor background;
	QColor text;
	QString image;
};

Look LookFor(Toast::IconType type) {
	const auto plain = Look{ QColor(0xF4, 0xF5, 0xF5), QColor(0x1F, 0x21, 0x24) };
	switch (type) {
	case Toast::Plain: return plain;
	case Toast::Normal:
		return { plain.background, plain.text, QStringLiteral(":/Toast/normal") };
	case Toast::Success:
		return {
			QColor(0xE7, 0xF5, 0xF1),
			QColor(0x1F, 0xAB, 0xA5),
			QStringLiteral(":/Toast/success"),
		};
	case Toast::Fail:
		return {
			QColor(0xFB, 0xEB, 0xEB),
			QColor(0xD4, 0x30, 0x30),
			QStringLiteral(":/Toast/fail"),
		};
	case Toast::Warning:
		return {
			QColor(0xFE, 0xF5, 0xE6),
			QColor(0xF5, 0x9A, 0x00),
			QStringLiteral(":/Toast/warning"),
		};
	}
	// Reached only by a number cast to the enum that matches none of its values.
	return plain;
}

// A QPointer in a function static: created at first use, and null again once the toast is
// destroyed.
QPointer<Toast> &Current() {
	static auto result = QPointer<Toast>();
	return result;
}

ToastHostResolver &Resolver() {
	static auto result = ToastHostResolver();
	return result;
}

} // namespace

QString imageName(const QString &base) {
	// The scale is a percentage, so the product is too: pixel ratio 1 at 100 gives 100 and the
	// plain file, 1 at 125 gives the 2x file, and 2 at 150 gives 300 and the 3x file.
	const auto ratio = style::DevicePixelRatio() * style::Scale();
	const auto format = (ratio <= 100)
		? QStringLiteral("%1.png")
		: (ratio <= 200)
		? QStringLiteral("%1-2x.png")
		: QStringLiteral("%1-3x.png");
	return format.arg(base);
}

void SetToastHostResolver(ToastHostResolver resolver) {
	Resolver() = std::move(resolver);
}

QWidget *Toast::ToastHost(QWidget *widget) {
	if (!widget) {
		return nullptr;
	}
	if (const auto &resolver = Resolver()) {
		// The resolver receives the top-level window. If it has no layer to offer, the widget
		// itself becomes the host.
		if (const auto layer = resolver(widget->window())) {
			return layer;
		}
	}
	return widget;
}

void Toast::showToast(
		QWidget *parent,
		const QString &text,
		IconType type,
		int displayTime) {
	const auto app = QCoreApplication::instance();
	if (app && QThread::currentThread() != app->thread()) {
		// The parent may be destroyed before the queued call runs; the weak pointer then reads
		// null and no toast appears. The text is captured by value for the same delay.
		const auto weak = QPointer<QWidget>(parent);
		QMetaObject::invokeMethod(app, [=] {
			if (weak) {
				showOnMain(weak, text, type, displayTime);
			}
		}, Qt::QueuedConnection);
		return;
	}
	showOnMain(parent, text, type, displayTime);
}

void Toast::showOnMain(
		QWidget *parent,
		const QString &text,
		IconType type,
		int displayTime) {
	// Closing comes before the host check, so a request without a usable host still dismisses the
	// present toast.
	if (const auto current = Current().data()) {
		current->close();
	}
	const auto host = ToastHost(parent);
	if (!host) {
		return;
	}
	const auto toast = new Toast(host);
	Current() = toast;
	toast->raise();
	// The type and the text go in before calSize(), which depends on both, and the size before
	// updatePosition(), which centres by it.
	toast->_iconType = type;
	toast->setText(text);
	toast->resize(toast->calSize());
	host->installEventFilter(toast);
	toast->updatePosition();
	// The fade-in counts as display time: with 2000 ms the toast is opaque from about 300, starts
	// fading at 2000 and closes near 2300.
	toast->_hideTimer->start(displayTime);
	toast->show();
}

void Toast::syncCurrentToastToParent(QWidget *widget) {
	const auto current = Current().data();
	if (!current || !widget) {
		return;
	}
	if (const auto host = ToastHost(widget)) {
		// Only the host changes; the hide timer keeps running and the text stays.
		current->rehost(host);
	}
}

void Toast::moveCurrentToastOff(QWidget *going, QWidget *to) {
	const auto current = Current().data();
	// If `to` lies inside `going` it would disappear along with it, so the toast is left where it
	// is.
	if (!current || !going || !to || going == to || going->isAncestorOf(to)) {
		return;
	}
	const auto host = current->parentWidget();
	if (host && (host == going || going->isAncestorOf(host))) {
		// Unlike syncCurrentToastToParent(), this takes `to` as it is, without asking the
		// resolver.
		current->rehost(to);
	}
}

Toast::Toast(QWidget *host) : Ui::PlainLabel(host), _host(host) {
	setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_ShowWithoutActivating);
	// close() at the end of the fade therefore also deletes the toast, which empties Current().
	setAttribute(Qt::WA_DeleteOnClose);
	setupUI();
	// Has to follow setupUI(), which creates the timer and the opacity effect used here.
	setupAnimations();
}

void Toast::setupUI() {
	// Scales the design sizes in place, so this must run just once per toast; a second run would
	// scale the scaled values.
	for (const auto value : {
			&_iconSize,
			&_maxWidth,
			&_paddingX,
			&_paddingY,
			&_iconSpacing,
			&_fontPixelSize,
			&_radius,
			&_hostMargin }) {
		*value = style::ConvertScale(*value);
	}
	_textFont = font();
	_textFont.setPixelSize(_fontPixelSize);
	_hideTimer = new QTimer(this);
	_hideTimer->setSingleShot(true);
	_opacityEffect = new QGraphicsOpacityEffect(this);
	setGraphicsEffect(_opacityEffect);
}

void Toast::fade(double from, double to, std::function<void()> finished) {
	const auto animation = new QPropertyAnimation(
		_opacityEffect,
		"opacity",
		this);
	animation->setDuration(kFadeDuration);
	animation->setEasingCurve(QEasingCurve::InOutQuad);
	animation->setStartValue(from);
	animation->setEndValue(to);
	if (finished) {
		// With the toast as context, the callback is dropped if the toast is destroyed first.
		connect(animation, &QPropertyAnimation::finished, this, finished);
	}
	// The animation deletes itself when done, so each fade makes a new one.
	animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Toast::setupAnimations() {
	fade(0., 1., nullptr);
	connect(_hideTimer, &QTimer::timeout, this, [this] {
		fade(1., 0., [this] { close(); });
	});
}

// Chooses between one line and wrapped text, reserving room for the icon in both and taking it off
// at the end for Plain. At scale 100 an advance of 200 needs 200 + 26 + 16 + 6 = 248, which fits
// in 356. An advance of 400 needs 448, so the text wraps at 356 - 48 = 308 and the toast is 356
// wide, or 334 for Plain, which leaves the same 308 for the text.
QSize Toast::calSize() const {
	const auto metrics = QFontMetrics(_textFont);
	const auto advance = metrics.horizontalAdvance(text());
	auto limit = _maxWidth;
	// A visible host narrows the limit: a width of 300 leaves 280. A hidden host is not consulted,
	// as its size may not be final.
	if (_host && _host->isVisible()) {
		const auto w = _host->width() - 2 * _hostMargin;
		if (w > 0 && w < limit) {
			limit = w;
		}
	}
	const auto iconHeight = (_iconType != Plain) ? _iconSize : 0;
	auto result = QSize();
	if (advance + 2 * _paddingX + _iconSize + _iconSpacing > limit) {
		const auto wrapped = metrics.boundingRect(
			QRect(0, 0, limit - _iconSize - 2 * _paddingX - _iconSpacing, 0),
			Qt::TextWordWrap,
			text());
		result = QSize(
			limit,
			std::max(wrapped.height(), iconHeight) + 2 * _paddingY);
	} else {
		const auto line = metrics.boundingRect(
			QRect(),
			Qt::TextSingleLine,
			text());
		result = QSize(
			line.width() + _iconSize + _iconSpacing + 2 * _paddingX,
			std::max(line.height(), iconHeight) + 2 * _paddingY);
	}
	if (_iconType == Plain) {
		result.rwidth() -= _iconSpacing + _iconSize;
	}
	return result;
}

// Centres the toast in its host, then pushes it into the usable screen area and last into the
// host, so the host has the final word. A toast larger than the host ends at 0, keeping its top
// left corner visible.
void Toast::updatePosition() {
	if (!_host || !_host->isVisible()) {
		return;
	}
	auto position = _host->rect().center() - QPoint(width() / 2, height() / 2);
	const auto hostGlobal = _host->mapToGlobal(QPoint());
	const auto centre = _host->mapToGlobal(_host->rect().center());
	// There is no screen when the centre of the host lies outside all of them; that step is then
	// skipped.
	if (const auto screen = QGuiApplication::screenAt(centre)) {
		const auto available = screen->availableGeometry();
		auto global = position + hostGlobal;
		// The left and top edges are applied last and win if the toast is larger than the screen
		// area.
		global.setX(std::max(
			std::min(global.x(), available.right() - width()),
			available.left()));
		global.setY(std::max(
			std::min(global.y(), available.bottom() - height()),
			available.top()));
		position = global - hostGlobal;
	}
	if (position.x() + width() > _host->width()) {
		position.setX(_host->width() - width());
	}
	if (position.y() + height() > _host->height()) {
		position.setY(_host->height() - height());
	}
	position.setX(std::max(position.x(), 0));
	position.setY(std::max(position.y(), 0));
	move(position);
}

void Toast::rehost(QWidget *widget) {
	if (!widget) {
		return;
	}
	if (widget == _host) {
		raise();
		updatePosition();
		return;
	}
	if (_host) {
		// Otherwise the old host's moves and resizes would still be delivered here.
		_host->removeEventFilter(this);
	}
	// Changing the parent hides a widget in Qt, hence the show() at the end.
	setParent(widget);
	_host = widget;
	_host->installEventFilter(this);
	raise();
	updatePosition();
	show();
}

bool Toast::eventFilter(QObject *watched, QEvent *event) {
	if (watched == _host
		&& (event->type() == QEvent::Move
			|| event->type() == QEvent::Resize)) {
		updatePosition();
	}
	// The event is only observed, never consumed, so the host still handles its own move or
	// resize.
	return false;
}

void Toast::showEvent(QShowEvent *e) {
	QWidget::showEvent(e);
	// updatePosition() does nothing while the host is hidden, so a toast made early gets its place
	// here.
	updatePosition();
}

void Toast::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::SmoothPixmapTransform
		| QPainter::TextAntialiasing);

	const auto look = LookFor(_iconType);
	auto background = look.background;
	background.setAlpha(kBackgroundAlpha);
	p.setPen(Qt::NoPen);
	p.setBrush(background);
	p.drawRoundedRect(rect(), _radius, _radius, Qt::AbsoluteSize);

	if (!look.image.isEmpty()) {
		const auto pixmap = QPixmap(imageName(look.image));
		// A picture that fails to load is left out, but the text keeps its offset, since that
		// depends on the type alone.
		if (!pixmap.isNull()) {
			p.drawPixmap(
				QRect(
					_paddingX,
					(height() - _iconSize) / 2,
					_iconSize,
					_iconSize),
				pixmap);
		}
	}

	const auto iconRoom = (_iconType != Plain) ? (_iconSpacing + _iconSize) : 0;
	p.setFont(_textFont);
	p.setPen(look.text);
	// Uses the same paddings, icon room and wrapping as calSize(); a change in one needs the same
	// change in the other.
	p.drawText(
		rect().marginsRemoved(
			QMargins(_paddingX + iconRoom, _paddingY, _paddingX, _paddingY)),
		Qt::AlignCenter | Qt::TextWordWrap,
		text());
}

} // namespace Ui
