/*
 * Declares the save question box and three ways to open it: from two callbacks alone, from a
 * SaveArgs or from a full list of values. The last two end in the same overload, which takes the
 * stacking options from its caller, while the short form keeps the dialogs already shown.
 */
#pragma once

#include "dialogs/dialog_content.h"
#include "styles/style_Dialog.h"

#include <QtCore/QString>

#include <functional>

namespace Dialog {

// Empty texts fall back to the standard phrases, so SaveArgs() is a complete request.
struct SaveArgs {
	QString title;
	QString text;
	QString saveText;
	QString notSaveText;
	QString cancelText;
	// Not owned; null selects the default style.
	const style::Save *st = nullptr;
	bool confirmTitle = false;
	LayerOptions options = LayerOption::KeepShown;
};

// Asks whether to save: Save, Don't Save and Cancel. Each button closes
// the prompt, then runs its callback.
class Save final : public Content {
public:
	Save(
		QString title,
		QString text,
		QString saveText,
		QString notSaveText,
		QString cancelText,
		std::function<void()> onSave,
		std::function<void()> onNotSave,
		const style::Save &st,
		bool confirmTitle,
		QWidget *parent);
	// Same as the long form with empty texts and the plain title.
	Save(
		std::function<void()> onSave,
		std::function<void()> onNotSave,
		QWidget *parent);
	~Save();

	[[nodiscard]] QString titleText() const;
	[[nodiscard]] QString questionText() const;
	[[nodiscard]] QString buttonText(int index) const;

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;

private:
	QString _title;
	QString _text;
	QString _saveText;
	QString _notSaveText;
	QString _cancelText;
	std::function<void()> _onSave;
	std::function<void()> _onNotSave;
	bool _confirmTitle = false;

};

void showSave(std::function<void()> onSave, std::function<void()> onNotSave);
void showSave(
	const SaveArgs &args,
	std::function<void()> onSave,
	std::function<void()> onNotSave);
void showSave(
	QString title,
	QString text,
	QString saveText,
	QString notSaveText,
	QString cancelText,
	std::function<void()> onSave,
	std::function<void()> onNotSave,
	const style::Save &st,
	bool confirmTitle,
	LayerOptions options);

} // namespace Dialog
