#pragma once

#include "rpl/producer.h"
#include "ui/rp_widget.h"

#include <QtCore/QMargins>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <memory>

namespace style {
struct WindowTitle;
namespace internal {
class Font;
} // namespace internal
} // namespace style

namespace Graphics {
class View;
} // namespace Graphics

namespace Ui {

class RpWindow;

namespace Platform {

// What lies under a point of the window's title.
enum class HitTestResult : int {
	None = 0,
	Client = 1,
	Minimize = 2,
	MaximizeRestore = 3,
	Close = 4,
	Caption = 5,
};

struct HitTestRequest {
	QPoint point;
	HitTestResult result = HitTestResult::Client;
};

// The frame logic of a window. Every operation has a default that keeps
// the system's frame: the body is the window itself and sizes apply to the
// window unchanged.
class BasicWindowHelper {
public:
	explicit BasicWindowHelper(gsl::not_null<RpWidget*> window);
	virtual ~BasicWindowHelper();

	BasicWindowHelper(const BasicWindowHelper &) = delete;
	BasicWindowHelper &operator=(const BasicWindowHelper &) = delete;

	virtual void initInWindow(gsl::not_null<RpWindow*> window);
	[[nodiscard]] virtual gsl::not_null<RpWidget*> body();
	[[nodiscard]] virtual QMargins frameMargins();
	[[nodiscard]] virtual int additionalContentPadding() const;
	[[nodiscard]] virtual rpl::producer<int> additionalContentPaddingValue() const;
	[[nodiscard]] virtual auto hitTestRequests() const
		-> rpl::producer<gsl::not_null<HitTestRequest*>>;
	[[nodiscard]] virtual rpl::producer<HitTestResult> systemButtonOver() const;
	[[nodiscard]] virtual rpl::producer<HitTestResult> systemButtonDown() const;
	virtual void setTitle(const QString &title);
	virtual void setTitleStyle(const style::WindowTitle &st);
	virtual void setNativeFrame(bool enabled);
	virtual void setMinimumSize(QSize size);
	virtual void setFixedSize(QSize size);
	virtual void setStaysOnTop(bool enabled);
	virtual void setGeometry(QRect rect);
	virtual void showFullScreen();
	virtual void showNormal();
	virtual void showMaximized();
	virtual void close();
	[[nodiscard]] virtual int manualRoundingRadius() const;
	// The title's text font; the title itself paints no text.
	[[nodiscard]] virtual const style::internal::Font &titleTextStyle() const;
	virtual void updateTitleMenuBar(Graphics::View *view);

protected:
	[[nodiscard]] gsl::not_null<RpWidget*> window() const {
		return _window;
	}

	// The frame that the window system draws around the window.
	[[nodiscard]] QMargins nativeFrameMargins() const;

private:
	const gsl::not_null<RpWidget*> _window;

};

// The window's helper; on this platform always the one with its own title.
[[nodiscard]] std::unique_ptr<BasicWindowHelper> CreateSpecialWindowHelper(
	gsl::not_null<RpWidget*> window);

} // namespace Platform

// A top-level window whose frame, title and window-state operations are
// handled by its helper. It stays hidden until its owner shows it.
class RpWindow : public RpWidget {
public:
	explicit RpWindow(QWidget *parent = nullptr);
	~RpWindow();

	[[nodiscard]] gsl::not_null<RpWidget*> body();
	[[nodiscard]] gsl::not_null<const RpWidget*> body() const;
	[[nodiscard]] QMargins frameMargins() const;
	[[nodiscard]] int additionalContentPadding() const;
	[[nodiscard]] rpl::producer<int> additionalContentPaddingValue() const;
	[[nodiscard]] auto hitTestRequests() const
		-> rpl::producer<gsl::not_null<Platform::HitTestRequest*>>;
	[[nodiscard]] auto systemButtonOver() const
		-> rpl::producer<Platform::HitTestResult>;
	[[nodiscard]] auto systemButtonDown() const
		-> rpl::producer<Platform::HitTestResult>;

	void setTitle(const QString &title);
	void setTitleStyle(const style::WindowTitle &st);
	void setNativeFrame(bool enabled);
	void setMinimumSize(QSize size);
	void setFixedSize(QSize size);
	void setStaysOnTop(bool enabled);
	void setGeometry(QRect rect);
	void showFullScreen();
	void showNormal();
	void close();
	[[nodiscard]] int manualRoundingRadius() const;
	[[nodiscard]] const style::internal::Font &titleTextStyle() const;

	// Refreshes the title menu bar's actions for a canvas view.
	virtual void updateTitleMenuBar(Graphics::View *view);

private:
	const std::unique_ptr<Platform::BasicWindowHelper> _helper;

};

} // namespace Ui
