/*
 * Implements a top-level window as a thin shell over a helper object. RpWindow creates the helper
 * in its constructor and forwards its frame, title, geometry and state calls to it; the helper
 * then acts on the window widget through plain Qt calls. The base helper defined here gives
 * neutral answers, such as zero paddings and silent streams, so a derived helper overrides just
 * the parts it handles itself. Helper and window are joined in two steps, first the helper's
 * constructor and then initInWindow.
 */
#include "ui/platform/ui_platform_window.h"

#include "rpl/never.h"
#include "rpl/single.h"
#include "styles/style_widgets.h"

namespace Ui {
namespace Platform {

BasicWindowHelper::BasicWindowHelper(gsl::not_null<RpWidget*> window)
: _window(window) {
}

BasicWindowHelper::~BasicWindowHelper() = default;

void BasicWindowHelper::initInWindow(gsl::not_null<RpWindow*> window) {
	Q_UNUSED(window);
}

gsl::not_null<RpWidget*> BasicWindowHelper::body() {
	return _window;
}

QMargins BasicWindowHelper::frameMargins() {
	return nativeFrameMargins();
}

int BasicWindowHelper::additionalContentPadding() const {
	return 0;
}

rpl::producer<int> BasicWindowHelper::additionalContentPaddingValue() const {
	// Fires zero on subscription, so a consumer that combines this value with others is not kept
	// waiting for it.
	return rpl::single(0);
}

auto BasicWindowHelper::hitTestRequests() const
-> rpl::producer<gsl::not_null<HitTestRequest*>> {
	// This stream neither fires nor finishes, so a subscriber needs no special case for a window
	// without its own title.
	return rpl::never<gsl::not_null<HitTestRequest*>>();
}

rpl::producer<HitTestResult> BasicWindowHelper::systemButtonOver() const {
	return rpl::never<HitTestResult>();
}

rpl::producer<HitTestResult> BasicWindowHelper::systemButtonDown() const {
	return rpl::never<HitTestResult>();
}

void BasicWindowHelper::setTitle(const QString &title) {
	_window->setWindowTitle(title);
}

void BasicWindowHelper::setTitleStyle(const style::WindowTitle &st) {
	Q_UNUSED(st);
}

void BasicWindowHelper::setNativeFrame(bool enabled) {
	Q_UNUSED(enabled);
}

void BasicWindowHelper::setMinimumSize(QSize size) {
	// _window is held as an RpWidget, so this name and those below do not resolve to RpWindow's
	// methods. Called through an RpWindow pointer, they would forward to this helper again and
	// recurse without end.
	_window->setMinimumSize(size);
}

void BasicWindowHelper::setFixedSize(QSize size) {
	_window->setFixedSize(size);
}

void BasicWindowHelper::setStaysOnTop(bool enabled) {
	Q_UNUSED(enabled);
}

void BasicWindowHelper::setGeometry(QRect rect) {
	_window->setGeometry(rect);
}

void BasicWindowHelper::showFullScreen() {
	_window->showFullScreen();
}

void BasicWindowHelper::showNormal() {
	_window->showNormal();
}

void BasicWindowHelper::showMaximized() {
	_window->showMaximized();
}

void BasicWindowHelper::close() {
	_window->close();
}

int BasicWindowHelper::manualRoundingRadius() const {
	return 0;
}

const style::internal::Font &BasicWindowHelper::titleTextStyle() const {
	return st::defaultWindowTitle.textFont;
}

void BasicWindowHelper::updateTitleMenuBar(Graphics::View *view) {
	Q_UNUSED(view);
}

QMargins BasicWindowHelper::nativeFrameMargins() const {
	// geometry() leaves the system's frame out and frameGeometry() includes it, so the differences
	// are the frame's thickness per side. For an 800x600 window at (101, 130) in an 802x631 frame
	// at (100, 100), the margins are left 1, top 30, right 901 - 900 = 1 and bottom 730 - 729 = 1.
	// QRect's right() and bottom() are one less than the true edge, which cancels out in the
	// subtraction.
	const auto inner = _window->geometry();
	const auto frame = _window->frameGeometry();
	return QMargins(
		inner.left() - frame.left(),
		inner.top() - frame.top(),
		frame.right() - inner.right(),
		frame.bottom() - inner.bottom());
}

} // namespace Platform

RpWindow::RpWindow(QWidget *parent)
: RpWidget(parent)
, _helper(Platform::CreateSpecialWindowHelper(this)) {
	Expects(_helper != nullptr);

	// Runs after _helper is set, so a helper may call back into the window's forwarding methods
	// here. In the helper's own constructor those methods would still find no helper.
	_helper->initInWindow(this);
	// An explicit hide also keeps Qt from showing this widget along with its parent.
	hide();
}

// The helper is a member, so it is destroyed before the RpWidget base that it points to.
RpWindow::~RpWindow() = default;

gsl::not_null<RpWidget*> RpWindow::body() {
	return _helper->body();
}

gsl::not_null<const RpWidget*> RpWindow::body() const {
	// A const unique_ptr does not make its target const, so the helper's non-const body() can be
	// called here; const is added to the result instead.
	return _helper->body().get();
}

QMargins RpWindow::frameMargins() const {
	return _helper->frameMargins();
}

int RpWindow::additionalContentPadding() const {
	return _helper->additionalContentPadding();
}

rpl::producer<int> RpWindow::additionalContentPaddingValue() const {
	return _helper->additionalContentPaddingValue();
}

auto RpWindow::hitTestRequests() const
-> rpl::producer<gsl::not_null<Platform::HitTestRequest*>> {
	return _helper->hitTestRequests();
}

auto RpWindow::systemButtonOver() const
-> rpl::producer<Platform::HitTestResult> {
	return _helper->systemButtonOver();
}

auto RpWindow::systemButtonDown() const
-> rpl::producer<Platform::HitTestResult> {
	return _helper->systemButtonDown();
}

void RpWindow::setTitle(const QString &title) {
	_helper->setTitle(title);
}

void RpWindow::setTitleStyle(const style::WindowTitle &st) {
	_helper->setTitleStyle(st);
}

void RpWindow::setNativeFrame(bool enabled) {
	_helper->setNativeFrame(enabled);
}

void RpWindow::setMinimumSize(QSize size) {
	_helper->setMinimumSize(size);
}

void RpWindow::setFixedSize(QSize size) {
	_helper->setFixedSize(size);
}

void RpWindow::setStaysOnTop(bool enabled) {
	_helper->setStaysOnTop(enabled);
}

void RpWindow::setGeometry(QRect rect) {
	_helper->setGeometry(rect);
}

void RpWindow::showFullScreen() {
	_helper->showFullScreen();
}

void RpWindow::showNormal() {
	_helper->showNormal();
}

void RpWindow::close() {
	_helper->close();
}

int RpWindow::manualRoundingRadius() const {
	return _helper->manualRoundingRadius();
}

const style::internal::Font &RpWindow::titleTextStyle() const {
	return _helper->titleTextStyle();
}

void RpWindow::updateTitleMenuBar(Graphics::View *view) {
	_helper->updateTitleMenuBar(view);
}

} // namespace Ui
