#pragma once

#include "rpl/lifetime.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/platform/ui_platform_window.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace style {
struct WindowTitle;
} // namespace style

namespace Ui {

class AbstractButton;
class IconButtonOld;

namespace Platform {

// The window buttons of a title bar.
enum class TitleControl : int {
	Minimize = 1,
	Maximize = 2,
	Close = 3,
};

// Makes the buttons of a title and gives them the icons of a state.
class AbstractTitleButtons {
public:
	[[nodiscard]] virtual object_ptr<AbstractButton> create(
		gsl::not_null<QWidget*> parent,
		TitleControl control,
		const style::WindowTitle &st) = 0;
	virtual void updateState(
		bool active,
		bool maximized,
		const style::WindowTitle &st) = 0;
	virtual void notifySynteticOver(TitleControl control, bool over) = 0;

	virtual ~AbstractTitleButtons() = default;
};

class IconTitleButtons final : public AbstractTitleButtons {
public:
	object_ptr<AbstractButton> create(
		gsl::not_null<QWidget*> parent,
		TitleControl control,
		const style::WindowTitle &st) override;
	void updateState(
		bool active,
		bool maximized,
		const style::WindowTitle &st) override;
	void notifySynteticOver(TitleControl control, bool over) override;

private:
	QPointer<IconButtonOld> _minimize;
	QPointer<IconButtonOld> _maximizeRestore;
	QPointer<IconButtonOld> _close;

};

// Minimize, maximize/restore and close, placed along a title from the
// title-controls layout and kept in step with the window's state.
class TitleControls final {
public:
	struct Layout {
		std::vector<TitleControl> left;
		std::vector<TitleControl> right;

		friend bool operator==(const Layout &, const Layout &) = default;
	};

	TitleControls(
		gsl::not_null<RpWidget*> parent,
		const style::WindowTitle &st,
		std::unique_ptr<AbstractTitleButtons> buttons,
		std::function<void(bool maximized)> maximize = nullptr);
	TitleControls(
		gsl::not_null<RpWidget*> parent,
		const style::WindowTitle &st,
		std::function<void(bool maximized)> maximize = nullptr);
	~TitleControls();

	TitleControls(const TitleControls &) = delete;
	TitleControls &operator=(const TitleControls &) = delete;

	[[nodiscard]] const style::WindowTitle *st() const {
		return _st;
	}
	void setStyle(const style::WindowTitle &st);
	void setResizeEnabled(bool enabled);
	// The point is in the parent's coordinates; buttons reach `extra`
	// pixels further up, and the close button also to both sides.
	[[nodiscard]] HitTestResult hitTest(QPoint point, int extra = 0) const;
	[[nodiscard]] AbstractButton *controlWidget(TitleControl control) const;

	[[nodiscard]] QWidget *parent() const;
	[[nodiscard]] QWidget *window() const;

private:
	void init(
		gsl::not_null<RpWidget*> parent,
		std::function<void(bool maximized)> maximize);
	void subscribeToStateChanges();
	void connectToNativeWindow();
	void handleWindowStateChanged(Qt::WindowState state);
	void updateButtonsState();
	void updateControlsPosition();
	void updateControlsPositionBySide(
		const std::vector<TitleControl> &controls,
		bool right);

	const style::WindowTitle *_st = nullptr;
	const std::unique_ptr<AbstractTitleButtons> _buttons;
	object_ptr<AbstractButton> _minimize;
	object_ptr<AbstractButton> _maximizeRestore;
	object_ptr<AbstractButton> _close;
	bool _maximized = false;
	bool _activeState = false;
	bool _resizeEnabled = true;

	QMetaObject::Connection _stateConnection;
	QPointer<QObject> _winIdFilter;
	rpl::lifetime _lifetime;

};

// The buttons of a title: on this platform none on the left and
// minimize, maximize and close on the right, close the rightmost.
[[nodiscard]] TitleControls::Layout TitleControlsLayout();
// The current layout at once, then every change.
[[nodiscard]] rpl::producer<TitleControls::Layout> TitleControlsLayoutValue();
[[nodiscard]] auto TitleControlsLayoutChanged()
-> rpl::producer<TitleControls::Layout>;
void NotifyTitleControlsLayoutChanged();

namespace details {

// The controls that a title shows on each side, gathered on one side,
// without maximize while resizing is off, each side counted from its own
// edge and every control once.
[[nodiscard]] TitleControls::Layout PlacedControls(
	TitleControls::Layout layout,
	bool resizeEnabled);

} // namespace details
} // namespace Platform
} // namespace Ui
