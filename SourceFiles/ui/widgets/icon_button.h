#pragma once

#include "styles/style_widgets.h"
#include "ui/effects/animations.h"
#include "ui/widgets/abstract_button.h"

#include <QtGui/QFont>
#include <QtGui/QPixmap>

#include <array>

namespace Ui {

// Which corners of a bordered icon button are rounded; the two strip
// shapes paint only a bar of the radius' height along one edge.
enum class RadiusPosition {
	Left = 0,
	Bottom = 1,
	Right = 2,
	Top = 3,
	All = 4,
};

// A button painting a state image with an optional text beside it, or a
// replacement pixmap, over a background of its state. Copies its style.
class IconButton : public AbstractButton {
	Q_OBJECT

public:
	IconButton(
		QWidget *parent,
		const style::IconButton &st,
		const QString &text = QString(),
		Qt::AlignmentFlag align = Qt::AlignRight,
		RadiusPosition radius = RadiusPosition::All);

	[[nodiscard]] QSize calcSize() const;
	[[nodiscard]] QSize sizeHint() const override;

	void setChecked(bool checked) override;
	[[nodiscard]] bool isChecked() const override {
		return _checked;
	}

	// Fires the own checked flag while toggling on release.
	[[nodiscard]] rpl::producer<bool> statusChanged() const {
		return _status.events();
	}
	// 0 leave, 1 enter, 2 release.
	[[nodiscard]] rpl::producer<int> getMouseEvent() const {
		return _mouseEvents.events();
	}

	// A null pixmap is ignored.
	void setButtonImage(const QPixmap &pixmap);

	void setToggleOnRelease(bool toggle) {
		_toggleOnRelease = toggle;
	}
	void setIconPosition(QPoint position) {
		_iconPosition = position;
		_iconPositionSet = true;
	}
	void setForceOver(bool force) {
		_forceOver = force;
	}
	void setHoverEventsEnabled(bool enabled) {
		_hoverEventsEnabled = enabled;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;
	void enterEventHook(QEnterEvent *e) override;
	void leaveEventHook(QEvent *e) override;
	void onStateChanged(State was, StateChangeSource source) override;

private:
	enum class ImageState {
		Normal,
		Over,
		Down,
		Disabled,
	};

	[[nodiscard]] bool disabledLook() const;
	[[nodiscard]] ImageState chosenState() const;
	[[nodiscard]] const style::internal::Image &imageFor(
		ImageState state) const;
	[[nodiscard]] const style::internal::Color &backgroundFor(
		ImageState state) const;
	void paintBackground(QPainter &p, const style::internal::Color &bg);
	void paintReplacement(QPainter &p);
	void paintImageAlone(QPainter &p, ImageState state);
	void paintTextWithImage(QPainter &p, ImageState state);
	[[nodiscard]] const QPixmap &scaledImage(ImageState state) const;

	const RadiusPosition _radius = RadiusPosition::All;
	const Qt::AlignmentFlag _align = Qt::AlignRight;
	const style::IconButton _st;
	bool _checked = false;
	bool _toggleOnRelease = false;
	bool _iconPositionSet = false;
	QPoint _iconPosition = QPoint(-1, -1);
	bool _forceOver = false;
	QString _text;
	rpl::event_stream<int> _mouseEvents;
	bool _hoverEventsEnabled = true;
	rpl::event_stream<bool> _status;
	QFont _font;
	QPixmap _pixmap;

	// Scaled once: the replacement for the last area, each state image
	// for the image box.
	QPixmap _pixmapScaled;
	QSize _pixmapScaledFor;
	qreal _pixmapScaledRatio = 0.;
	mutable std::array<QPixmap, 4> _imagesScaled;

};

// An icon-only button that fades its hover icon in over the normal one.
class IconButtonOld : public AbstractButton {
public:
	IconButtonOld(QWidget *parent, const style::IconButtonOld &st);

	// Null restores the style's icon.
	void setIconOverride(
		const style::internal::Icon *icon,
		const style::internal::Icon *iconOver = nullptr);

	[[nodiscard]] double iconOverOpacity() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void onStateChanged(State was, StateChangeSource source) override;

private:
	[[nodiscard]] const style::internal::Icon &normalIcon() const;
	[[nodiscard]] const style::internal::Icon &overIcon() const;

	const style::IconButtonOld &_st;
	const style::internal::Icon *_iconOverride = nullptr;
	const style::internal::Icon *_iconOverrideOver = nullptr;
	Animations::Simple _overAnimation;

};

} // namespace Ui
