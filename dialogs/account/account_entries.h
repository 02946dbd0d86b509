#pragma once

#include "dialogs/dialog_content.h"

class QWidget;

namespace Graphics {
class Feedback;
} // namespace Graphics

namespace Dialog {

// The login dialog over the main window; ReplaceShown closes the layers
// shown, KeepShown keeps them.
void ShowLogin(LayerOptions options = LayerOption::ReplaceShown);

// The log-out confirmation of a logged-in user, replacing the layers
// shown.
void ShowLoginedNotice();

} // namespace Dialog

namespace Graphics {

// The feedback page, a child of the parent.
[[nodiscard]] Feedback *CreateFeedback(QWidget *parent);

} // namespace Graphics
