#pragma once

#include "dialogs/dialog_content.h"
#include "styles/style_Dialog.h"

#include <QtCore/QPointer>

#include <functional>

namespace Dialog {

// Everything a confirmation box shows.
struct ConfirmArgs {
	QString title;
	QString text;
	// A second text under the main one; empty for none.
	QString description;
	// The confirm button is always there.
	QString confirmText;
	// Empty: no cancel button.
	QString cancelText;
	// Empty: no check box.
	QString checkText;
	style::Confirm st;
	// A confirm-style title bar in place of the default one.
	bool confirmTitle = false;
	// The confirm button may show its loading animation.
	bool confirmLoading = false;
	LayerOptions options = LayerOption::ReplaceShown;
};

// The ready-made question box. Its buttons close it 5 ms after the click;
// their callbacks run at once, while the box is still shown. Closing it any
// other way calls neither callback.
class Confirm final : public Content {
public:
	Confirm(
		const QString &title,
		const QString &text,
		const QString &description,
		const QString &confirmText,
		const QString &cancelText,
		const QString &checkText,
		std::function<void(bool checked)> confirmed,
		std::function<void()> cancelled,
		const style::Confirm &st,
		bool confirmTitle,
		bool confirmLoading,
		QWidget *parent = nullptr);

	// The rectangles the two texts are drawn in (the second one empty
	// without a second text).
	[[nodiscard]] QRect textRect() const;
	[[nodiscard]] QRect descriptionRect() const;

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;

private:
	void closeSoon();
	[[nodiscard]] QRect textArea() const;
	void normalizeStretches();

	QString _title;
	QString _text;
	QString _description;
	QString _confirmText;
	QString _cancelText;
	QString _checkText;
	std::function<void(bool)> _confirmed;
	std::function<void()> _cancelled;
	style::Confirm _st;
	bool _confirmTitle = false;
	bool _confirmLoading = false;
	QPointer<Ui::CheckBox> _checkBox;

};

void showConfirm(
	const ConfirmArgs &args,
	std::function<void(bool checked)> confirmed,
	std::function<void()> cancelled);

} // namespace Dialog
