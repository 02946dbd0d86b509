#pragma once

#include "dialogs/dialog_content.h"
#include "gsl/gsl"
#include "rpl/event_stream.h"
#include "ui/rp_widget.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace Ui {

// The widget is shown and the keyboard focus of its window is on it or on
// one of its descendants.
[[nodiscard]] bool InFocusChain(gsl::not_null<const QWidget*> widget);

} // namespace Ui

namespace Dialog {

// One layer of the layer stack; the stack installs its handlers.
class LayerWidget : public Ui::RpWidget {
public:
	using RpWidget::RpWidget;

	// Places the layer in the stack.
	virtual void parentResized() = 0;
	virtual void showFinished() {
	}

	// Closes this layer at most once.
	void closeLayer();

	void setCloseHandler(std::function<void()> handler) {
		_closeHandler = std::move(handler);
	}
	void setResizeHandler(std::function<void()> handler) {
		_resizeHandler = std::move(handler);
	}

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	std::function<void()> _closeHandler;
	std::function<void()> _resizeHandler;

};

// The dim layer over the window holding the shown dialogs, bottom first.
class LayerStackWidget : public Ui::RpWidget {
public:
	explicit LayerStackWidget(QWidget *parent);
	~LayerStackWidget();

	void showBox(
		object_ptr<Content> content,
		LayerOptions options,
		anim::type animated);
	void showLayer(
		std::unique_ptr<LayerWidget> layer,
		LayerOptions options,
		anim::type animated);

	LayerWidget *pushLayer(
		std::unique_ptr<LayerWidget> layer,
		anim::type animated,
		bool hidePrevious);
	void appendLayer(std::unique_ptr<LayerWidget> layer, anim::type animated);
	void replaceLayer(std::unique_ptr<LayerWidget> layer, anim::type animated);
	void prependLayer(std::unique_ptr<LayerWidget> layer, anim::type animated);
	void addLayerAndRemoveTop(
		std::unique_ptr<LayerWidget> layer,
		anim::type animated);

	void closeLayer(gsl::not_null<LayerWidget*> layer);
	void hideTopLayer(anim::type animated);
	void hideCurrent(anim::type animated);
	void hideAll(anim::type animated);
	void hideLayers(anim::type animated);

	[[nodiscard]] bool layerShown() const;
	[[nodiscard]] LayerWidget *currentLayer() const;
	[[nodiscard]] QWidget *toastHostWidget() const;
	// Fires when the last layer has gone.
	[[nodiscard]] rpl::producer<> hideFinishEvents() const;

	// The layers bottom first, and whether the mask covers the one below.
	[[nodiscard]] std::vector<LayerWidget*> layers() const;
	[[nodiscard]] bool maskShown() const;

	class BackgroundWidget;
	class LayerMaskWidget;

protected:
	void keyPressEvent(QKeyEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void initChildLayer(gsl::not_null<LayerWidget*> layer);
	void prepareForAnimation();
	void animationDone();
	void showFinished();
	void updateLayerMask();
	void clearLayers();
	void startHiding(anim::type animated);
	// A toast on a layer that goes moves to the top layer left, or to the
	// window: a message given just before a dialog closes stays readable.
	void keepToastOf(QWidget *going);
	void retire(std::unique_ptr<LayerWidget> layer);

	const gsl::not_null<BackgroundWidget*> _background;
	const gsl::not_null<LayerMaskWidget*> _mask;
	rpl::event_stream<> _hideFinishStream;
	std::vector<std::unique_ptr<LayerWidget>> _layers;
	std::vector<bool> _belowVisible;
	// Gone from the stack, freed after the event that closed them.
	std::vector<QPointer<LayerWidget>> _retired;
	bool _destroying = false;
	// Cleared by the destructor: a resize loop stops when it is gone.
	std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

};

} // namespace Dialog
