#include "dialogs/layer_widget.h"

#include "base/algorithm.h"
#include "dialogs/dialog_layer_widget.h"
#include "ui/style/style_palette.h"
#include "ui/twidget.h"
#include "ui/widgets/toast.h"
#include "ui/ui_utility.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>

#include <algorithm>

namespace Ui {

bool InFocusChain(gsl::not_null<const QWidget*> widget) {
	if (widget->isHidden()) {
		return false;
	}
	const auto focused = widget->window()->focusWidget();
	return focused
		&& (focused == widget.get() || widget->isAncestorOf(focused));
}

} // namespace Ui

namespace Dialog {

void LayerWidget::closeLayer() {
	if (const auto handler = base::take(_closeHandler)) {
		handler();
	}
}

void LayerWidget::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	if (_resizeHandler) {
		_resizeHandler();
	}
}

// The dim colour under the dialogs; dragging it moves the window.
class LayerStackWidget::BackgroundWidget final : public TWidget {
public:
	using TWidget::TWidget;

protected:
	void paintEvent(QPaintEvent *e) override {
		Q_UNUSED(e);
		auto p = QPainter(this);
		p.fillRect(rect(), st::layerBg->b);
	}
	void mousePressEvent(QMouseEvent *e) override {
		if (e->button() == Qt::LeftButton) {
			_dragging = true;
		}
		e->accept();
	}
	void mouseMoveEvent(QMouseEvent *e) override {
		if (_dragging && (e->buttons() & Qt::LeftButton)) {
			if (const auto handle = window()->windowHandle()) {
				handle->startSystemMove();
			}
		}
		e->accept();
	}
	void mouseReleaseEvent(QMouseEvent *e) override {
		if (e->button() == Qt::LeftButton) {
			_dragging = false;
		}
		e->accept();
	}

private:
	bool _dragging = false;

};

// Covers a still visible lower layer and swallows its mouse input.
class LayerStackWidget::LayerMaskWidget final : public TWidget {
public:
	using TWidget::TWidget;

protected:
	void paintEvent(QPaintEvent *e) override {
		Q_UNUSED(e);
		auto p = QPainter(this);
		p.fillRect(rect(), st::layerBg->b);
	}
	void mousePressEvent(QMouseEvent *e) override {
		e->accept();
	}
	void mouseMoveEvent(QMouseEvent *e) override {
		e->accept();
	}
	void mouseReleaseEvent(QMouseEvent *e) override {
		e->accept();
	}
	void mouseDoubleClickEvent(QMouseEvent *e) override {
		e->accept();
	}

};

LayerStackWidget::LayerStackWidget(QWidget *parent)
: RpWidget(parent)
, _background(new BackgroundWidget(this))
, _mask(new LayerMaskWidget(this)) {
	if (parent) {
		setGeometry(parent->rect());
	}
	_background->setGeometry(rect());
	_mask->hide();
	hide();
}

LayerStackWidget::~LayerStackWidget() {
	*_alive = false;
	_destroying = true;
	// The layers go before the background and the mask they sit on.
	clearLayers();
	for (const auto &layer : base::take(_retired)) {
		delete layer.data();
	}
}

void LayerStackWidget::retire(std::unique_ptr<LayerWidget> layer) {
	if (!layer) {
		return;
	} else if (_destroying) {
		layer = nullptr;
		return;
	}
	// A layer often goes from inside one of its own events (a press that
	// picks and closes): it is hidden now and freed once that event is
	// delivered.
	layer->setCloseHandler(nullptr);
	layer->setResizeHandler(nullptr);
	layer->hide();
	_retired.erase(
		std::remove(_retired.begin(), _retired.end(), nullptr),
		_retired.end());
	_retired.emplace_back(layer.get());
	layer.release()->deleteLater();
}

void LayerStackWidget::showBox(
		object_ptr<Content> content,
		LayerOptions options,
		anim::type animated) {
	showLayer(
		std::make_unique<DialogLayerWidget>(this, std::move(content)),
		options,
		animated);
}

void LayerStackWidget::showLayer(
		std::unique_ptr<LayerWidget> layer,
		LayerOptions options,
		anim::type animated) {
	if (options.value() == int(LayerOption::ReplaceTop)) {
		addLayerAndRemoveTop(std::move(layer), animated);
	} else if (options & LayerOption::OverTop) {
		pushLayer(std::move(layer), animated, false);
	} else if (!(options & LayerOption::KeepShown)) {
		replaceLayer(std::move(layer), animated);
	} else if (options & LayerOption::ShowBelow) {
		prependLayer(std::move(layer), animated);
	} else {
		appendLayer(std::move(layer), animated);
	}
}

LayerWidget *LayerStackWidget::pushLayer(
		std::unique_ptr<LayerWidget> layer,
		anim::type animated,
		bool hidePrevious) {
	Expects(layer != nullptr);

	const auto previous = currentLayer();
	if (previous && hidePrevious) {
		previous->hide();
	}
	const auto raw = layer.get();
	_layers.push_back(std::move(layer));
	_belowVisible.push_back(previous && !hidePrevious);
	initChildLayer(raw);
	updateLayerMask();
	raw->raise();
	if (_layers.size() > 1) {
		raw->show();
		showFinished();
	} else {
		Q_UNUSED(animated);
		prepareForAnimation();
		// The shown transition completes at once.
		animationDone();
	}
	return raw;
}

void LayerStackWidget::appendLayer(
		std::unique_ptr<LayerWidget> layer,
		anim::type animated) {
	pushLayer(std::move(layer), animated, true);
}

void LayerStackWidget::replaceLayer(
		std::unique_ptr<LayerWidget> layer,
		anim::type animated) {
	const auto raw = pushLayer(std::move(layer), animated, true);
	auto removed = std::vector<std::unique_ptr<LayerWidget>>();
	while (!_layers.empty() && _layers.front().get() != raw) {
		removed.push_back(std::move(_layers.front()));
		_layers.erase(_layers.begin());
		_belowVisible.erase(_belowVisible.begin());
	}
	updateLayerMask();
	for (auto &layer : removed) {
		keepToastOf(layer.get());
		retire(std::move(layer));
	}
}

void LayerStackWidget::prependLayer(
		std::unique_ptr<LayerWidget> layer,
		anim::type animated) {
	Expects(layer != nullptr);

	if (_layers.empty()) {
		replaceLayer(std::move(layer), animated);
		return;
	}
	const auto raw = layer.get();
	raw->hide();
	_layers.insert(_layers.begin(), std::move(layer));
	_belowVisible.insert(_belowVisible.begin(), false);
	initChildLayer(raw);
}

void LayerStackWidget::addLayerAndRemoveTop(
		std::unique_ptr<LayerWidget> layer,
		anim::type animated) {
	auto removed = std::unique_ptr<LayerWidget>();
	if (_layers.size() > 1) {
		removed = std::move(_layers.back());
		_layers.pop_back();
		_belowVisible.pop_back();
	}
	pushLayer(std::move(layer), animated, true);
	keepToastOf(removed.get());
	retire(std::move(removed));
}

void LayerStackWidget::closeLayer(gsl::not_null<LayerWidget*> layer) {
	const auto i = std::find_if(
		_layers.begin(),
		_layers.end(),
		[&](const auto &existing) { return existing.get() == layer; });
	if (i == _layers.end()) {
		return;
	}
	if (Ui::InFocusChain(layer)) {
		setFocus(Qt::OtherFocusReason);
	}
	const auto index = int(i - _layers.begin());
	const auto top = (index + 1 == int(_layers.size()));
	if (top && _layers.size() == 1) {
		hideCurrent(anim::type::instant);
		return;
	}
	auto removed = std::move(*i);
	_layers.erase(i);
	_belowVisible.erase(_belowVisible.begin() + index);
	if (top) {
		const auto current = currentLayer();
		current->parentResized();
		current->show();
		updateLayerMask();
		current->raise();
		showFinished();
	} else {
		updateLayerMask();
	}
	keepToastOf(removed.get());
	retire(std::move(removed));
}

void LayerStackWidget::hideTopLayer(anim::type animated) {
	if (_layers.size() < 2) {
		hideAll(animated);
	} else {
		closeLayer(currentLayer());
	}
}

void LayerStackWidget::hideCurrent(anim::type animated) {
	startHiding(animated);
}

void LayerStackWidget::hideAll(anim::type animated) {
	startHiding(animated);
}

void LayerStackWidget::hideLayers(anim::type animated) {
	startHiding(animated);
}

void LayerStackWidget::startHiding(anim::type animated) {
	Q_UNUSED(animated);

	const auto alive = std::weak_ptr<bool>(_alive);
	_mask->hide();
	clearLayers();
	if (alive.expired()) {
		return;
	}
	prepareForAnimation();
	// The hidden transition completes at once.
	animationDone();
}

bool LayerStackWidget::layerShown() const {
	return !_layers.empty();
}

LayerWidget *LayerStackWidget::currentLayer() const {
	return _layers.empty() ? nullptr : _layers.back().get();
}

QWidget *LayerStackWidget::toastHostWidget() const {
	if (const auto top = currentLayer(); top && top->isVisible()) {
		return top;
	}
	return isVisible() ? const_cast<LayerStackWidget*>(this) : nullptr;
}

rpl::producer<> LayerStackWidget::hideFinishEvents() const {
	return _hideFinishStream.events();
}

std::vector<LayerWidget*> LayerStackWidget::layers() const {
	auto result = std::vector<LayerWidget*>();
	result.reserve(_layers.size());
	for (const auto &layer : _layers) {
		result.push_back(layer.get());
	}
	return result;
}

bool LayerStackWidget::maskShown() const {
	return !_mask->isHidden();
}

void LayerStackWidget::keyPressEvent(QKeyEvent *e) {
	if (e->key() == Qt::Key_Escape) {
		hideCurrent(anim::type::normal);
	}
	e->accept();
}

void LayerStackWidget::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	_background->setGeometry(rect());
	const auto alive = std::weak_ptr<bool>(_alive);
	// A layer may change the stack while it places itself.
	const auto snapshot = layers();
	const auto top = currentLayer();
	for (const auto layer : snapshot) {
		if (alive.expired()) {
			return;
		}
		const auto still = std::any_of(
			_layers.begin(),
			_layers.end(),
			[&](const auto &existing) { return existing.get() == layer; });
		if (still && (layer->isVisible() || layer == top)) {
			layer->parentResized();
		}
	}
	if (alive.expired()) {
		return;
	}
	_background->update();
	updateLayerMask();
}

void LayerStackWidget::initChildLayer(gsl::not_null<LayerWidget*> layer) {
	if (layer->parentWidget() != this) {
		layer->setParent(this);
	}
	const auto raw = layer.get();
	layer->setCloseHandler([=, this] { closeLayer(raw); });
	layer->setResizeHandler([=, this] { _background->update(); });
	Ui::SendPendingMoveResizeEvents(layer);
	layer->parentResized();
}

void LayerStackWidget::prepareForAnimation() {
	if (isHidden()) {
		show();
	}
	if (const auto top = currentLayer()) {
		if (Ui::InFocusChain(top)) {
			setFocus(Qt::OtherFocusReason);
		}
		top->hide();
	}
}

void LayerStackWidget::animationDone() {
	if (const auto top = currentLayer()) {
		top->show();
		showFinished();
	} else {
		_hideFinishStream.fire({});
	}
}

void LayerStackWidget::showFinished() {
	_background->update();
	updateLayerMask();
	if (const auto top = currentLayer()) {
		top->showFinished();
	}
}

void LayerStackWidget::updateLayerMask() {
	const auto count = _layers.size();
	const auto needed = (count > 1)
		&& _layers[count - 2]
		&& _layers[count - 1]
		&& _belowVisible[count - 1];
	if (needed) {
		_mask->setGeometry(rect());
		_mask->show();
		_mask->raise();
		_layers.back()->raise();
	} else {
		_mask->hide();
	}
}

void LayerStackWidget::clearLayers() {
	// Taken out first: a layer going may ask the stack about its layers.
	auto removed = base::take(_layers);
	_belowVisible.clear();
	updateLayerMask();
	for (const auto &layer : removed) {
		keepToastOf(layer.get());
	}
	while (!removed.empty()) {
		auto layer = std::move(removed.back());
		removed.pop_back();
		retire(std::move(layer));
	}
}

void LayerStackWidget::keepToastOf(QWidget *going) {
	if (!*_alive) {
		// The stack goes with its window.
		return;
	}
	const auto top = currentLayer();
	const auto to = (top && top != going && !top->isHidden())
		? static_cast<QWidget*>(top)
		: parentWidget();
	Ui::Toast::moveCurrentToastOff(going, to);
}

} // namespace Dialog
