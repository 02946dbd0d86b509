#include "editor_bars/left_bar_button.h"

#include "Graphics/label_file.h"
#include "editor_bars/create_image.h"
#include "styles/style_GeneralLeftBar.h"
#include "ui/style/style_core_scale.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <cmath>

namespace LeftBar {
namespace {

const auto kCaptionColor = QColor(0x53, 0x56, 0x5A);

std::function<void(QDrag*)> DragRunner;

[[nodiscard]] int RegisterGraphicsType() {
	static const auto id = [] {
		const auto result = qRegisterMetaType<Core::GraphicsType>(
			"Core::GraphicsType");
		// The scene reads the kind's number from the drag property.
		QMetaType::registerConverter<Core::GraphicsType, int>(
			[](Core::GraphicsType type) { return int(type); });
		return result;
	}();
	return id;
}

[[nodiscard]] QCursor GripCursor() {
	const auto image = createImage(QStringLiteral(":/LeftBar/mouseGrip"));
	if (image.isNull()) {
		return QCursor(Qt::ClosedHandCursor);
	}
	auto pixmap = QPixmap::fromImage(image);
	pixmap.setDevicePixelRatio(style::DevicePixelRatio());
	return QCursor(pixmap);
}

} // namespace

struct Button::Impl {
	QString caption;
	QFont font;
	style::LeftBarButton st;
	QSize size;
	QPixmap dragImage;
	bool hover = false;
	bool pressed = false;
	QPoint pressPosition;
	Core::GraphicsType type = Core::GraphicsType::Image;
	bool noDrag = false;
};

Button::Button(
	QWidget *parent,
	const Core::GraphicsType &type,
	const QString &caption,
	const style::LeftBarButton &st,
	int width)
: RpWidget(parent)
, _impl(std::make_unique<Impl>(Impl{ .st = st })) {
	[[maybe_unused]] const auto registered = RegisterGraphicsType();
	_impl->caption = caption;
	_impl->font = QFont(st.font);
	_impl->font.setWeight(QFont::Normal);
	_impl->size = QSize(std::max(st.size.width(), width), st.size.height());
	if (!st.iconDown.empty()) {
		_impl->dragImage = QPixmap::fromImage(st.iconDown.ensureImage());
	}
	_impl->type = type;
	setFixedSize(_impl->size);
	setMouseTracking(true);
}

Button::~Button() = default;

Core::GraphicsType Button::type() const {
	return _impl->type;
}

QString Button::caption() const {
	return _impl->caption;
}

void Button::setNotUseDragCursor(bool notUse) {
	_impl->noDrag = notUse;
}

bool Button::dragDisabled() const {
	return _impl->noDrag;
}

bool Button::isPressed() const {
	return _impl->pressed;
}

bool Button::isHovered() const {
	return _impl->hover;
}

const char *Button::propertyName() {
	return Graphics::LabelFile::kDragProperty;
}

void Button::SetDragRunner(std::function<void(QDrag*)> runner) {
	DragRunner = std::move(runner);
}

void Button::enterEventHook(QEnterEvent *e) {
	Q_UNUSED(e);
	_impl->hover = true;
	setCursor(Qt::PointingHandCursor);
	update();
}

void Button::leaveEventHook(QEvent *e) {
	Q_UNUSED(e);
	_impl->hover = false;
	setCursor(Qt::ArrowCursor);
	update();
}

void Button::mousePressEvent(QMouseEvent *e) {
	if (e->button() != Qt::LeftButton) {
		return;
	}
	_impl->pressPosition = e->pos();
	if (!_impl->noDrag) {
		setCursor(GripCursor());
	}
	_impl->pressed = true;
	update();
	Q_EMIT pressed();
}

void Button::mouseMoveEvent(QMouseEvent *e) {
	if (!(e->buttons() & Qt::LeftButton)) {
		return;
	}
	const auto distance = (e->pos() - _impl->pressPosition).manhattanLength();
	if (distance < QApplication::startDragDistance()) {
		return;
	}
	runDrag();
	_impl->pressed = false;
	update();
}

void Button::mouseReleaseEvent(QMouseEvent *e) {
	if (e->button() != Qt::LeftButton) {
		return;
	}
	setCursor(Qt::PointingHandCursor);
	_impl->pressed = false;
	update();
	Q_EMIT clicked();
}

void Button::runDrag() {
	if (_impl->noDrag) {
		setCursor(Qt::ForbiddenCursor);
		return;
	}
	const auto drag = new QDrag(this);
	const auto data = new QMimeData();
	data->setProperty(propertyName(), QVariant::fromValue(_impl->type));
	drag->setMimeData(data);
	drag->setPixmap(_impl->dragImage);
	drag->setDragCursor(GripCursor().pixmap(), Qt::MoveAction);
	if (DragRunner) {
		DragRunner(drag);
	} else {
		drag->exec(Qt::CopyAction | Qt::MoveAction);
	}
}

void Button::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::SmoothPixmapTransform
		| QPainter::TextAntialiasing);

	const auto &st = _impl->st;
	const auto &icon = _impl->pressed
		? st.iconDown
		: _impl->hover
		? st.iconOver
		: st.icon;
	const auto iconWidth = icon.empty() ? 0 : icon.width();
	const auto iconHeight = icon.empty() ? 0 : icon.height();
	const auto iconTop = st.iconPosition.y();
	const auto metrics = QFontMetrics(_impl->font);
	const auto minGap = std::max(
		1,
		int(std::round(2. * style::Scale() / 100. - 0.01)));
	const auto gap = std::max(st.textTop - (iconTop + iconHeight), minGap);
	const auto block = iconHeight + gap + metrics.height();
	const auto room = height() - block;
	const auto y0 = (room > 1) ? (room / 2) : 0;
	if (!icon.empty()) {
		icon.paint(p, (width() - iconWidth) / 2, y0, width());
	}
	p.setFont(_impl->font);
	p.setPen(kCaptionColor);
	p.drawText(
		QRect(0, y0 + iconHeight + gap, width(), metrics.height()),
		Qt::AlignCenter,
		_impl->caption);
}

} // namespace LeftBar
