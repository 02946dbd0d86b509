#pragma once

#include "styles/style_ToolBar.h"
#include "ui/widgets/abstract_button.h"

#include <functional>
#include <memory>

namespace ToolBar {

// A tool bar button: an icon above a one-line caption, a light rounded
// highlight while hovered or pressed, greyed while disabled.
class Button : public Ui::AbstractButton {
public:
	Button(QWidget *parent, const QString &text, const style::ToolBarButton &st);
	~Button();

	[[nodiscard]] const QString &text() const {
		return _text;
	}
	// The caption's advance in the caption font, at least the style's width
	// (or, compact, at least the icon with a small margin on each side).
	[[nodiscard]] int contentWidth() const;
	// Where the bar lacks room: as narrow as the icon and the caption allow.
	void setCompact(bool compact);
	[[nodiscard]] int widthFor(bool compact) const;

	// Called each time the pointer enters, also while disabled.
	std::function<void()> enterCallback;

protected:
	void paintEvent(QPaintEvent *e) override;
	void enterEventHook(QEnterEvent *e) override;
	void onStateChanged(State was, StateChangeSource source) override;

private:
	struct Impl;

	const std::unique_ptr<Impl> _impl;
	const style::ToolBarButton _st;
	const QString _text;

};

} // namespace ToolBar
