/*
 * Holds two process-wide streams, one for commands and one for page options, each built on its
 * first use by either side, so that neither firing nor subscribing depends on the order of static
 * initialization.
 */
#include "ui/platform/ui_platform_menu_actions.h"

#include "rpl/event_stream.h"

namespace Ui::Platform {
namespace {

rpl::event_stream<MenuActionType> &TriggeredAction() {
	static auto result = rpl::event_stream<MenuActionType>();
	return result;
}

rpl::event_stream<int> &MenuOption() {
	static auto result = rpl::event_stream<int>();
	return result;
}

} // namespace

void NotifyTriggered(const MenuActionType &action) {
	TriggeredAction().fire_copy(action);
}

rpl::producer<MenuActionType> Triggered() {
	return TriggeredAction().events();
}

void setNotifyMenuOption(int option) {
	MenuOption().fire_copy(option);
}

rpl::producer<int> notifyMenuOption() {
	return MenuOption().events();
}

} // namespace Ui::Platform
