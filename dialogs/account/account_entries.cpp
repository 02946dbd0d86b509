#include "dialogs/account/account_entries.h"

#include "dialogs/account/feedback.h"
#include "dialogs/account/login_dialog.h"
#include "dialogs/account/logined_notice.h"
#include "window/dialog_host.h"

namespace Dialog {

void ShowLogin(LayerOptions options) {
	show(
		object_ptr<Content>(new Login(Window::DialogWindow())),
		options);
}

void ShowLoginedNotice() {
	show(
		object_ptr<Content>(new LoginedNotice(1, Window::DialogWindow())),
		LayerOption::ReplaceShown);
}

} // namespace Dialog

namespace Graphics {

Feedback *CreateFeedback(QWidget *parent) {
	return new Feedback(parent);
}

} // namespace Graphics
