#include "ui/window_shape.h"

#include <QtCore/QEvent>
#include <QtGui/QPainterPath>
#include <QtGui/QRegion>
#include <QtWidgets/QWidget>

#include <utility>

namespace Ui {
namespace {

std::function<bool()> &Check() {
	static auto result = std::function<bool()>();
	return result;
}

class RoundedShape final : public QObject {
public:
	RoundedShape(QWidget *popup, int radius)
	: QObject(popup)
	, _popup(popup)
	, _radius(radius) {
		popup->installEventFilter(this);
	}

	bool eventFilter(QObject *watched, QEvent *e) override {
		if (watched == _popup
			&& (e->type() == QEvent::Show || e->type() == QEvent::Resize)) {
			auto shape = QPainterPath();
			shape.addRoundedRect(QRectF(_popup->rect()), _radius, _radius);
			ApplyWindowShape(_popup, shape);
		}
		return false;
	}

private:
	QWidget *_popup = nullptr;
	int _radius = 0;

};

} // namespace

void SetTranslucentWindowsCheck(std::function<bool()> check) {
	Check() = std::move(check);
}

bool TranslucentWindows() {
	const auto &check = Check();
	return !check || check();
}

void ApplyWindowShape(QWidget *widget, const QPainterPath &shape) {
	if (!widget->isWindow() || TranslucentWindows()) {
		if (!widget->mask().isEmpty()) {
			widget->clearMask();
		}
		return;
	}
	const auto outline = shape.toFillPolygon().toPolygon();
	widget->setMask(QRegion(outline, Qt::WindingFill));
}

void KeepPopupRounded(QWidget *popup, int radius) {
	new RoundedShape(popup, radius);
}

} // namespace Ui
