#pragma once

#include "dialogs/confirm_box.h"

#include <functional>

namespace Graphics {

// The question before entries of a list kind are deleted (0 recently
// used, 1 local, 2 cloud, 3 print records): its title, text and, when
// offered, the check box that deletes the templates of recently used
// entries as well.
[[nodiscard]] Dialog::ConfirmArgs HomeDeletionArgs(
	int kind,
	bool offerTemplateToo);

// Asks it; confirmed gets the check box's state once the box is gone, so
// that the outcome's toast is not hidden with it; cancelled runs when the
// box is refused.
void AskHomeDeletion(
	int kind,
	bool offerTemplateToo,
	std::function<void(bool templateToo)> confirmed,
	std::function<void()> cancelled);

} // namespace Graphics
