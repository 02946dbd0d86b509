/*
 * Keeps one shared host for the whole process. Don't hold the pointer from CurrentPopupHost across
 * a SetPopupHost call; check it for null.
 */
#include "widgets_extra/popup_host.h"

#include "styles/style_RightBar.h"

namespace Ui {
namespace {

std::shared_ptr<PopupHost> &Host() {
	static auto result = std::shared_ptr<PopupHost>();
	return result;
}

} // namespace

int PopupHost::rightBarTitleSkip() const {
	return st::defaultRightPageTitleBar.height
		+ st::defaultRightPageTitleBar.contentSkip;
}

void SetPopupHost(std::shared_ptr<PopupHost> host) {
	Host() = std::move(host);
}

PopupHost *CurrentPopupHost() {
	return Host().get();
}

} // namespace Ui
