#pragma once

#include "dialogs/dialog_content.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QString>

#include <functional>

class QVBoxLayout;

namespace Ui {
class CheckBox;
class IconButtonOld;
class PushButton;
} // namespace Ui

namespace Dialog {

// The prompt shown when the printer holds another label than the current
// document expects: switch to it (optionally in every window) or ignore it;
// in the cable editor: open the general canvas, exit or continue. It
// decides nothing: every button closes it, then runs its callback.
class SwitchLabel final : public Content {
public:
	struct Option {
		QString titleText;
		bool showApplyToAll = false;
		QString installedLabelName;
		bool cableMismatch = false;
	};

	SwitchLabel(
		const Option &option,
		std::function<void(bool applyToAll)> onSwitch,
		std::function<void()> onKeep,
		QWidget *parent,
		std::function<void()> onExit,
		std::function<void()> onOpenGeneral);
	~SwitchLabel();

	// How long the catalogue lookup of the installed label may take.
	static constexpr auto kLookupTimeout = 5000;

	[[nodiscard]] QString titleText() const;
	[[nodiscard]] QString messageText() const;
	[[nodiscard]] Ui::CheckBox *checkBox() const;
	[[nodiscard]] Ui::PushButton *mainButton() const;
	[[nodiscard]] Ui::PushButton *secondButton() const;
	[[nodiscard]] Ui::PushButton *continueButton() const;
	[[nodiscard]] Ui::IconButtonOld *closeButton() const;

	void updateDialogSize();

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void startMirrorCheck();
	void answer(std::function<void()> callback);

	Option _option;
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_message = nullptr;
	object_ptr<Ui::CheckBox> _check;
	object_ptr<Ui::PushButton> _main;
	object_ptr<Ui::PushButton> _second;
	object_ptr<Ui::PushButton> _continue;
	object_ptr<Ui::IconButtonOld> _close;
	QVBoxLayout *_layout = nullptr;
	std::function<void(bool)> _onSwitch;
	std::function<void()> _onKeep;
	std::function<void()> _onExit;
	std::function<void()> _onOpenGeneral;

};

} // namespace Dialog
