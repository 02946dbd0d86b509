#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

namespace Dialog {
struct ConfirmArgs;
} // namespace Dialog

namespace Graphics {

// The system dialogs a template card asks: the file chooser of an export
// and the delete confirmation. Empty members use the real ones.
struct TemplateCardHooks {
	// Parent, caption and proposed path; the chosen path, empty for none.
	std::function<QString(QWidget *parent, QString caption, QString proposed)>
		saveFileName;
	std::function<void(
		const Dialog::ConfirmArgs &args,
		std::function<void(bool checked)> confirmed)> showConfirm;
};

void SetTemplateCardHooks(TemplateCardHooks hooks);
[[nodiscard]] const TemplateCardHooks &CurrentTemplateCardHooks();

} // namespace Graphics
