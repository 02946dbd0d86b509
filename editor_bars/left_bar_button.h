#pragma once

#include "core/graphics_type.h"
#include "ui/rp_widget.h"

#include <QtCore/QMetaType>

#include <functional>
#include <memory>

class QDrag;

namespace style {
struct LeftBarButton;
} // namespace style

namespace LeftBar {

// One entry of the element palette: an icon above a caption. A left click
// reports the button; a left press and a move drag the element type to
// the canvas.
class Button : public Ui::RpWidget {
	Q_OBJECT

public:
	Button(
		QWidget *parent,
		const Core::GraphicsType &type,
		const QString &caption,
		const style::LeftBarButton &st,
		int width);
	~Button();

	[[nodiscard]] Core::GraphicsType type() const;
	[[nodiscard]] QString caption() const;
	// True turns dragging off for this button.
	void setNotUseDragCursor(bool notUse);
	[[nodiscard]] bool dragDisabled() const;
	[[nodiscard]] bool isPressed() const;
	[[nodiscard]] bool isHovered() const;

	// The name of the drag data's property the scene reads.
	[[nodiscard]] static const char *propertyName();

	// Runs a prepared drag; QDrag::exec unless another runner was
	// installed (tests). Null restores QDrag::exec.
	static void SetDragRunner(std::function<void(QDrag*)> runner);

Q_SIGNALS:
	void pressed();
	void clicked();

protected:
	void enterEventHook(QEnterEvent *e) override;
	void leaveEventHook(QEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	struct Impl;

	void runDrag();

	const std::unique_ptr<Impl> _impl;

};

} // namespace LeftBar

Q_DECLARE_METATYPE(Core::GraphicsType)
