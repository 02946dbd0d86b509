/*
 * Draws two kinds of style-driven buttons: one built on AbstractButton with its own size, checked
 * state and loading animation, the other on QPushButton. In the first, the movie copies each new
 * frame into _frame and asks for a repaint, and the paint code makes room for that frame beside
 * the text. A left click starts the animation, runs the click handlers, then emits a signal on the
 * shared PushButtonDelegate, whose single receiver stops the button named in it. The delegate is
 * created on first use and can be destroyed and created again, so buttons reconnect it when shown.
 */
#include "ui/widgets/push_button.h"

#include "ui/painter.h"
#include "ui/style/style_palette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMovie>
#include <QtGui/QPainter>

#include <cmath>
#include <memory>

namespace Ui {
namespace {

std::unique_ptr<PushButtonDelegate> &Delegate() {
	static auto result = std::unique_ptr<PushButtonDelegate>();
	return result;
}

// Keeps exactly one receiver on the delegate; it serves every button.
void ConnectDelegate() {
	const auto delegate = PushButtonDelegate::instance();
	// The lambda below has no receiver object to name, so every connection of this signal is
	// dropped first. Otherwise each button that is enabled for loading or shown would add one more
	// call to stopLoading().
	QObject::disconnect(
		delegate,
		&PushButtonDelegate::stopLoadingEvent,
		nullptr,
		nullptr);
	QObject::connect(
		delegate,
		&PushButtonDelegate::stopLoadingEvent,
		[](PushButton *button) {
			if (button) {
				button->stopLoading();
			}
		});
}

} // namespace

PushButtonDelegate *PushButtonDelegate::instance() {
	auto &delegate = Delegate();
	if (!delegate) {
		delegate = std::make_unique<PushButtonDelegate>();
	}
	return delegate.get();
}

// The next instance() call makes a new delegate, which has no receiver until ConnectDelegate()
// runs again.
void PushButtonDelegate::destroyInstance() {
	Delegate() = nullptr;
}

PushButton::PushButton(
	const QString &text,
	QWidget *parent,
	const style::PushButton &st,
	bool enableLoading)
: AbstractButton(parent)
, _st(st)
, _text(text) {
	setFont(_st.font);
	// Comes before initButtonSize(), which adds room for the animation only once _movie exists.
	if (enableLoading) {
		setEnableLoading();
	}
	initButtonSize();
}

PushButton::~PushButton() {
	// The delegate stays: the other buttons' animations still stop.
	delete base::take(_movie);
	_frame = QPixmap();
}

void PushButton::setText(const QString &text) {
	if (_text != text) {
		_text = text;
		initButtonSize();
		update();
	}
}

void PushButton::setChecked(bool checked) {
	AbstractButton::setChecked(checked);
	if (_checked != checked) {
		_checked = checked;
		// The checked font may have another width, so the size is worked out anew.
		initButtonSize();
		update();
	}
}

void PushButton::setOverrideFont(const QFont *font) {
	_useOverrideFont = true;
	_overrideFont = font;
	// The pointer is read here and again at each measuring and painting, so it must not be null.
	_font = *font;
	setFont(_font);
}

// Keeps the size and weight of the given font but takes the family from the widget.
QFont PushButton::withWidgetFamily(const QFont &font) const {
	auto result = font;
	result.setFamily(this->font().family());
	return result;
}

QFont PushButton::sizeFont() const {
	if (_checked) {
		return withWidgetFamily(_st.fontChecked);
	} else if (_useOverrideFont) {
		return withWidgetFamily(*_overrideFont);
	}
	return withWidgetFamily(_st.font);
}

QFont PushButton::paintFont() const {
	if (_useOverrideFont) {
		return *_overrideFont;
	}
	return withWidgetFamily(_checked ? _st.fontChecked : _st.font);
}

void PushButton::initButtonSize() {
	// A style with both sizes set fixes the button, whatever its text or animation.
	if (_st.width > 0 && _st.height > 0) {
		setFixedSize(_st.width, _st.height);
		return;
	}
	_font = sizeFont();
	const auto metrics = QFontMetricsF(_font);
	// The text width is rounded up so that it is not elided: 50.2 becomes 51, and paddings of 10
	// on both sides make 71.
	auto width = (_st.width >= 1)
		? _st.width
		: (int(std::ceil(metrics.horizontalAdvance(_text)))
			+ _st.padding.left()
			+ _st.padding.right());
	auto height = (_st.height >= 1)
		? _st.height
		: int(_st.padding.top() + metrics.height() + _st.padding.bottom());
	width = std::max(width, _st.minWidth);
	// Added after the minimum width, so the animation widens even a button of minimum size: a skip
	// of 4 and a width of 16 add 36.
	if (isEnableLoading()) {
		width += _st.loadingSkip + 2 * _st.loadingWidth;
	}
	height = std::max(height, _st.minHeight);
	setFixedSize(width, height);
}

void PushButton::setEnableLoading() {
	if (_movie) {
		return;
	}
	_movie = new QMovie();
	_movie->setFileName((_st.bg == st::themeColor)
		? QStringLiteral(":/Homepage/waiting.gif")
		: QStringLiteral(":/Create/waiting.gif"));
	_movie->setParent(this);
	// Keeps the current frame for paintEvent(), which draws _frame and not the movie.
	connect(_movie, &QMovie::frameChanged, this, [this] {
		_frame = _movie->currentPixmap();
		update();
	});
	ConnectDelegate();
}

void PushButton::restLoading(std::function<bool()> still) {
	setDisabled(true);
	// The button is the context of the queued call, so if it is destroyed first, the call is
	// dropped and still() does not run.
	QMetaObject::invokeMethod(this, [=, this] {
		if (still()) {
			startLoading();
		}
	}, Qt::QueuedConnection);
}

void PushButton::startLoading() {
	if (_movie && _movie->state() != QMovie::Running) {
		_movie->start();
	}
}

void PushButton::stopLoading() {
	if (_movie && _movie->state() != QMovie::NotRunning) {
		_movie->stop();
	}
	if (!_frame.isNull()) {
		// The last frame stays on screen until the button is painted again.
		_frame = QPixmap();
		update();
	}
}

void PushButton::setLoadingVisible(bool visible) {
	if (visible) {
		startLoading();
	} else {
		stopLoading();
	}
}

// Needs a first frame as well as a running movie, so the text does not move aside for an empty
// picture.
bool PushButton::isShowingLoading() const {
	return _movie
		&& (_movie->state() != QMovie::NotRunning)
		&& !_frame.isNull();
}

void PushButton::showEvent(QShowEvent *e) {
	initButtonSize();
	// The delegate may have been destroyed and made anew since loading was enabled.
	if (isEnableLoading()) {
		ConnectDelegate();
	}
	AbstractButton::showEvent(e);
}

void PushButton::clicked(
		Qt::KeyboardModifiers modifiers,
		Qt::MouseButton button) {
	if (button != Qt::LeftButton || !isEnableLoading()) {
		AbstractButton::clicked(modifiers, button);
		return;
	}
	startLoading();
	// A click handler may destroy the button, so it is checked before the stop signal carries its
	// pointer.
	const auto weak = QPointer<PushButton>(this);
	AbstractButton::clicked(modifiers, button);
	if (weak) {
		Q_EMIT PushButtonDelegate::instance()->stopLoadingEvent(this);
	}
}

void PushButton::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	p.save();
	const auto hq = PainterHighQualityEnabler(p);
	p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

	const auto disabled = isDisabled() || !isEnabled();
	// Checked or pressed wins over disabled here, while the text colour below tests disabled
	// first: a checked, disabled button has the checked background and the disabled text colour.
	const auto &bg = (_checked || isDown())
		? _st.bgChecked
		: disabled
		? _st.bgDisabled
		: isOver()
		? _st.bgHover
		: _st.bg;
	p.setPen(Qt::NoPen);
	if (bg) {
		p.setBrush(bg->b);
	} else {
		p.setBrush(Qt::NoBrush);
	}

	const auto b = _st.borderWidth;
	// A pen straddles its outline, so half its width is kept free on each side: a border of 2
	// starts 1 pixel in.
	const auto background = QRectF(
		b / 2.,
		b / 2.,
		width() - b,
		height() - b);
	if (b > 0 && _st.borderFg) {
		const auto &border = (_checked && _st.borderFgChecked)
			? _st.borderFgChecked
			: (isOver() && _st.borderFgHover)
			? _st.borderFgHover
			: _st.borderFg;
		p.setPen(QPen(border->c, b, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
	}
	p.drawRoundedRect(background, _st.radius, _st.radius);

	if (_checked && _st.bgChecked) {
		p.setPen(Qt::NoPen);
		const auto inset = _st.checkedInset;
		const auto inner = background.marginsRemoved(
			QMarginsF(inset, inset, inset, inset));
		if (_st.radius > 0) {
			p.drawRoundedRect(inner, _st.radius, _st.radius);
		} else {
			p.fillRect(inner, _st.bgChecked->b);
		}
	}

	const auto &fg = disabled
		? _st.textFgDisabled
		: (_checked || isDown())
		? _st.textFgChecked
		: isOver()
		? _st.textFgHover
		: _st.textFg;
	if (fg) {
		p.setPen(fg->p);
	}
	_font = paintFont();
	p.setFont(_font);

	auto textRect = rect().marginsRemoved(_st.padding);
	if (isShowingLoading()) {
		textRect = QRect(
			QPoint(_st.loadingSkip + _st.loadingWidth, 0),
			QPoint(rect().right(), rect().bottom()));
		const auto textBounds = QFontMetrics(_font).boundingRect(_text);
		// Shrinks the rectangle to short text, so that picture and text are centred as one group
		// and not spread over the button.
		if (textBounds.width() < textRect.width()) {
			textRect.setWidth(textBounds.width());
		}
		auto frameRect = QRect(
			0,
			(height() - _st.loadingHeight) / 2,
			_st.loadingWidth,
			_st.loadingHeight);
		const auto both = frameRect.united(textRect);
		// In a button 100 wide, with a picture of 16, a skip of 4 and a text of 40, the group
		// spans 0 to 59. Its left becomes 49 - 29 = 20, and the text starts at 35 + 4 = 39.
		const auto left = (rect().left() + rect().right()) / 2
			- (both.right() - both.left()) / 2;
		frameRect.moveLeft(left);
		textRect.moveLeft(frameRect.right() + _st.loadingSkip);
		p.drawPixmap(frameRect, _frame);
	}
	p.drawText(
		textRect,
		Qt::AlignCenter,
		QFontMetricsF(p.font()).elidedText(
			_text,
			Qt::ElideRight,
			textRect.width()));
	p.restore();
}

CheckableButton::CheckableButton(
	const QString &text,
	QWidget *parent,
	const style::PushButton &st)
: QPushButton(parent)
, _st(st)
, _text(text) {
	resize(_st.width, _st.height);
	setCheckable(true);
	setCursor(Qt::PointingHandCursor);
	// Follows toggled, so a change made in code through setChecked() is announced just like a
	// click.
	connect(this, &QPushButton::toggled, this, [this](bool checked) {
		Q_EMIT onClicked(checked);
	});
}

void CheckableButton::enterEvent(QEvent *e) {
	Q_UNUSED(e);
	if (!_hover) {
		_hover = true;
		update();
	}
}

void CheckableButton::leaveEvent(QEvent *e) {
	Q_UNUSED(e);
	if (_hover) {
		_hover = false;
		update();
	}
}

void CheckableButton::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	p.save();
	const auto hq = PainterHighQualityEnabler(p);

	const auto checked = isChecked();
	const auto disabled = !isEnabled();
	const auto &bg = checked
		? _st.bgChecked
		: disabled
		? _st.bgDisabled
		: _hover
		? _st.bgHover
		: _st.bg;
	p.setPen(Qt::NoPen);
	if (bg) {
		p.setBrush(bg->b);
	} else {
		p.setBrush(Qt::NoBrush);
	}
	const auto b = _st.borderWidth;
	const auto background = QRectF(b / 2., b / 2., width() - b, height() - b);
	if (b > 0 && _st.borderFg) {
		const auto &border = (checked && _st.borderFgChecked)
			? _st.borderFgChecked
			: (_hover && _st.borderFgHover)
			? _st.borderFgHover
			: _st.borderFg;
		p.setPen(QPen(border->c, b, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
	}
	p.drawRoundedRect(background, _st.radius, _st.radius);

	if (checked && _st.bgChecked) {
		const auto inset = _st.checkedInset;
		p.fillRect(
			QRect(
				int(background.x() + inset),
				int(background.y() + inset),
				int(background.width() - 2 * inset),
				int(background.height() - 2 * inset)),
			_st.bgChecked->b);
	}

	// Disabled comes first for the text, but checked comes first for the background above.
	const auto &fg = disabled
		? _st.textFgDisabled
		: checked
		? _st.textFgChecked
		: _hover
		? _st.textFgHover
		: _st.textFg;
	if (fg) {
		p.setPen(fg->p);
	}
	p.setFont(_st.font);
	p.drawText(
		rect(),
		Qt::AlignCenter,
		QFontMetricsF(p.font()).elidedText(_text, Qt::ElideRight, width()));
	p.restore();
}

} // namespace Ui
