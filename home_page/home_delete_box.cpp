/*
 * Words and asks the question that precedes a deletion on the home page: the arguments built for
 * the list kind go, with a callback that first hides the dialogs, to an installed showConfirm hook
 * or else to the standard confirm dialog.
 */
#include "home_page/home_delete_box.h"

#include "home_page/template_card_hooks.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "window/dialog_host.h"

namespace Graphics {
namespace {

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

} // namespace

Dialog::ConfirmArgs HomeDeletionArgs(int kind, bool offerTemplateToo) {
	auto result = Dialog::ConfirmArgs{
		.confirmText = Text(lng_ok),
		.cancelText = Text(lng_cancel),
		.st = st::clearConfirm,
		.confirmTitle = true,
		.confirmLoading = true,
		.options = Dialog::LayerOption::KeepShown,
	};
	// A kind outside 0 to 3 gets the buttons but no text of its own.
	switch (kind) {
	case 0:
		result.text = Text(lng_homepae_login_message21);
		result.description = Text(lng_homepae_login_message22);
		// The check box belongs to kind 0 alone; kinds 1 to 3 ignore offerTemplateToo.
		if (offerTemplateToo) {
			result.checkText = Text(lng_homepae_login_message20);
		}
		break;
	case 1:
	case 2:
		result.text = Text(lng_homepae_login_message23);
		result.description = Text(lng_homepae_login_message24);
		break;
	case 3:
		result.text = Text(lng_homepae_login_message25);
		result.description = Text(lng_homepae_login_message26);
		break;
	}
	return result;
}

void AskHomeDeletion(
		int kind,
		bool offerTemplateToo,
		std::function<void(bool templateToo)> confirmed,
		std::function<void()> cancelled) {
	const auto args = HomeDeletionArgs(kind, offerTemplateToo);
	auto done = [confirmed = std::move(confirmed)](bool checked) {
		Window::HideDialogsAndThen([=] {
			// Calling an empty std::function throws, so an unset callback ends quietly here.
			if (confirmed) {
				confirmed(checked);
			}
		});
	};
	if (const auto &show = CurrentTemplateCardHooks().showConfirm) {
		show(args, std::move(done));
	} else {
		Dialog::showConfirm(args, std::move(done), std::move(cancelled));
	}
}

} // namespace Graphics
