#include "ui/rp_widget.h"

#include "rpl/qt_signal_producer.h"
#include "ui/widgets/tooltip_widget.h"

#include <QtGui/QPaintEvent>
#include <QtGui/QWindow>

#include <vector>

namespace Ui {

RpWidgetWrap::EventStreams &RpWidgetWrap::eventStreams() const {
	if (!_eventStreams) {
		_eventStreams = std::make_unique<EventStreams>();
	}
	return *_eventStreams;
}

rpl::producer<gsl::not_null<QEvent*>> RpWidgetWrap::events() const {
	return eventStreams().events.events();
}

rpl::producer<QRect> RpWidgetWrap::geometryValue() const {
	auto &stream = eventStreams().geometry;
	return rpl::single(rpWidget()->geometry()) | rpl::then(stream.events());
}

rpl::producer<QSize> RpWidgetWrap::sizeValue() const {
	return geometryValue()
		| rpl::map([](QRect geometry) { return geometry.size(); })
		| rpl::distinct_until_changed();
}

rpl::producer<int> RpWidgetWrap::widthValue() const {
	return geometryValue()
		| rpl::map([](QRect geometry) { return geometry.width(); })
		| rpl::distinct_until_changed();
}

rpl::producer<int> RpWidgetWrap::heightValue() const {
	return geometryValue()
		| rpl::map([](QRect geometry) { return geometry.height(); })
		| rpl::distinct_until_changed();
}

rpl::producer<QPoint> RpWidgetWrap::positionValue() const {
	return geometryValue()
		| rpl::map([](QRect geometry) { return geometry.topLeft(); })
		| rpl::distinct_until_changed();
}

rpl::producer<int> RpWidgetWrap::leftValue() const {
	return geometryValue()
		| rpl::map([](QRect geometry) { return geometry.left(); })
		| rpl::distinct_until_changed();
}

rpl::producer<int> RpWidgetWrap::topValue() const {
	return geometryValue()
		| rpl::map([](QRect geometry) { return geometry.top(); })
		| rpl::distinct_until_changed();
}

rpl::producer<int> RpWidgetWrap::desiredHeightValue() const {
	return heightValue();
}

rpl::producer<QRect> RpWidgetWrap::paintRequest() const {
	return eventStreams().paint.events();
}

rpl::producer<bool> RpWidgetWrap::shownValue() const {
	auto &stream = eventStreams().shown;
	return rpl::single(!rpWidget()->isHidden()) | rpl::then(stream.events());
}

rpl::producer<> RpWidgetWrap::alive() const {
	return eventStreams().alive.events();
}

rpl::producer<> RpWidgetWrap::windowDeactivateEvents() const {
	const auto window = rpWidget()->window()->windowHandle();
	Assert(window != nullptr);
	return base::qt_signal_producer(
		window,
		&QWindow::activeChanged
	) | rpl::filter([=](rpl::empty_value) {
		return !window->isActive();
	});
}

rpl::producer<> RpWidgetWrap::macWindowDeactivateEvents() const {
	return rpl::never<>();
}

bool RpWidgetWrap::handleEvent(QEvent *event) {
	Expects(event != nullptr);

	if (!_eventStreams) {
		return eventHook(event);
	}
	const auto that = QPointer<QWidget>(rpWidget());
	_eventStreams->events.fire_forward(gsl::not_null<QEvent*>(event));
	if (!that) {
		return true;
	}
	auto fired = false;
	switch (event->type()) {
	case QEvent::Paint:
		if (_eventStreams) {
			_eventStreams->paint.fire_forward(
				static_cast<QPaintEvent*>(event)->rect());
			fired = true;
		}
		break;
	case QEvent::Move:
	case QEvent::Resize:
		if (_eventStreams) {
			_eventStreams->geometry.fire_copy(rpWidget()->geometry());
			fired = true;
		}
		break;
	default:
		break;
	}
	if (fired && !that) {
		return true;
	}
	return eventHook(event);
}

void RpWidgetWrap::visibilityChangedHook(bool wasShown, bool nowShown) {
	if (wasShown != nowShown && _eventStreams) {
		_eventStreams->shown.fire_copy(nowShown);
	}
}

RpWidget::RpWidget(QWidget *parent) : RpWidgetBase<QWidget>(parent) {
}

void RpWidget::removeToolTip() {
	if (_toolTip) {
		_toolTip->setObjectWidget(nullptr);
		_toolTip->deleteLater();
		_toolTip = nullptr;
	}
}

void RpWidget::setToolTip(const QString &text, bool up) {
	if (text.isEmpty()) {
		removeToolTip();
		return;
	}
	const auto direction = up ? TipDirection::Up : TipDirection::Down;
	if (_toolTip && _toolTip->objectWidget() == this) {
		_toolTip->setTipText(text);
		_toolTip->setTipDirection(direction);
		return;
	}
	_toolTip = new ToolTipWidget(this);
	_toolTip->setTipText(text);
	_toolTip->setTipDirection(direction);
	_toolTip->setObjectWidget(this);
}

void RpWidget::setToolTip(QWidget *content, bool up) {
	if (!content) {
		removeToolTip();
		return;
	}
	const auto direction = up ? TipDirection::Up : TipDirection::Down;
	if (_toolTip && _toolTip->objectWidget() == this) {
		_toolTip->setTipDirection(direction);
		_toolTip->setTipWidget(content);
		return;
	}
	_toolTip = new ToolTipWidget(this);
	_toolTip->setTipDirection(direction);
	_toolTip->setTipWidget(content);
	_toolTip->setObjectWidget(this);
}

bool RpWidget::eventFilter(QObject *watched, QEvent *event) {
	if (watched == this && _toolTip) {
		switch (event->type()) {
		case QEvent::MouseButtonPress:
		case QEvent::Enter:
		case QEvent::HoverMove:
			_toolTip->showToolTip(QPoint());
			return false;
		case QEvent::ToolTip:
			_toolTip->showToolTip(QPoint());
			return true;
		case QEvent::Leave:
			_toolTip->closeToolTip();
			break;
		default:
			break;
		}
	}
	return QObject::eventFilter(watched, event);
}

void ResizeFitChild(
		gsl::not_null<RpWidget*> parent,
		gsl::not_null<RpWidget*> child) {
	parent->widthValue(
	) | rpl::start_with_next([=](int width) {
		child->resizeToWidth(width);
	}, child->lifetime());

	child->heightValue(
	) | rpl::start_with_next([=](int height) {
		parent->resize(parent->width(), height);
	}, child->lifetime());
}

void ToggleChildrenVisibility(gsl::not_null<QWidget*> widget, bool visible) {
	auto children = std::vector<QPointer<QWidget>>();
	for (const auto child : widget->children()) {
		if (const auto w = qobject_cast<QWidget*>(child)) {
			children.emplace_back(w);
		}
	}
	for (const auto &child : children) {
		if (child) {
			child->setVisible(visible);
		}
	}
}

} // namespace Ui
