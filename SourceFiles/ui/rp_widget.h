#pragma once

#include "base/algorithm.h"
#include "base/assertion.h"
#include "gsl/gsl"
#include "rpl/rpl.h"
#include "ui/twidget.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QRect>

#include <memory>
#include <type_traits>

namespace Ui {

class ToolTipWidget;

// The lifetime and the event streams of a reactive widget, without a Qt
// base. The streams block exists only once somebody asks for a producer.
class RpWidgetWrap {
public:
	virtual QWidget *rpWidget() = 0;
	virtual const QWidget *rpWidget() const = 0;

	rpl::producer<gsl::not_null<QEvent*>> events() const;
	rpl::producer<QRect> geometryValue() const;
	rpl::producer<QSize> sizeValue() const;
	rpl::producer<int> widthValue() const;
	rpl::producer<int> heightValue() const;
	rpl::producer<QPoint> positionValue() const;
	rpl::producer<int> leftValue() const;
	rpl::producer<int> topValue() const;
	virtual rpl::producer<int> desiredHeightValue() const;
	rpl::producer<QRect> paintRequest() const;
	rpl::producer<bool> shownValue() const;
	rpl::producer<> alive() const;
	rpl::producer<> windowDeactivateEvents() const;
	rpl::producer<> macWindowDeactivateEvents() const;

	rpl::lifetime &lifetime() {
		return _lifetime;
	}

	virtual ~RpWidgetWrap() = default;

protected:
	bool handleEvent(QEvent *event);
	virtual bool eventHook(QEvent *event) = 0;
	virtual void callSetVisible(bool visible) = 0;

	void visibilityChangedHook(bool wasShown, bool nowShown);

	struct Initer {
		Initer(QWidget *parent, bool setZeroGeometry) {
			if (setZeroGeometry) {
				parent->setGeometry(0, 0, 0, 0);
			}
		}
	};

	// Ends the lifetime, then the streams: alive, shown, paint,
	// geometry, events.
	void destroyLifetimeAndStreams() {
		base::take(_lifetime).destroy();
		_eventStreams.reset();
	}

private:
	struct EventStreams {
		rpl::event_stream<gsl::not_null<QEvent*>> events;
		rpl::event_stream<QRect> geometry;
		rpl::event_stream<QRect> paint;
		rpl::event_stream<bool> shown;
		rpl::event_stream<> alive;
	};

	EventStreams &eventStreams() const;

	mutable std::unique_ptr<EventStreams> _eventStreams;
	rpl::lifetime _lifetime;

};

struct RpWidgetDefaultTraits {
	static constexpr bool kSetZeroGeometry = true;
};

template <typename Widget, typename Traits = RpWidgetDefaultTraits>
class RpWidgetBase
	: public std::conditional_t<
		std::is_same_v<Widget, QWidget>,
		TWidget,
		TWidgetHelper<Widget>>
	, public RpWidgetWrap {
	using Self = RpWidgetBase<Widget, Traits>;
	using Parent = std::conditional_t<
		std::is_same_v<Widget, QWidget>,
		TWidget,
		TWidgetHelper<Widget>>;

public:
	using Parent::Parent;

	QWidget *rpWidget() final override {
		return this;
	}
	const QWidget *rpWidget() const final override {
		return this;
	}
	void setVisible(bool visible) override {
		const auto wasShown = !this->isHidden();
		setVisibleHook(visible);
		visibilityChangedHook(wasShown, !this->isHidden());
	}

	~RpWidgetBase() {
		destroyLifetimeAndStreams();
	}

protected:
	bool event(QEvent *event) override {
		return handleEvent(event);
	}
	bool eventHook(QEvent *event) override {
		return Parent::event(event);
	}
	virtual void setVisibleHook(bool visible) {
		Parent::setVisible(visible);
	}

private:
	void callSetVisible(bool visible) override final {
		Self::setVisible(visible);
	}

	Initer _initer = { this, Traits::kSetZeroGeometry };

};

class RpWidget : public RpWidgetBase<QWidget> {
public:
	explicit RpWidget(QWidget *parent = nullptr);

	// true puts the bubble above the widget, false below it.
	void setToolTip(const QString &text, bool up = true);
	void setToolTip(QWidget *content, bool up = true);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void removeToolTip();

	ToolTipWidget *_toolTip = nullptr;

};

// The child takes the parent's width and the parent the child's height.
void ResizeFitChild(
	gsl::not_null<RpWidget*> parent,
	gsl::not_null<RpWidget*> child);

void ToggleChildrenVisibility(gsl::not_null<QWidget*> widget, bool visible);

} // namespace Ui
