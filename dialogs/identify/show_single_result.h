#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/identify/decoder_thread.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"

namespace Ui {
class IconButton;
class Label;
class PushButton;
class TextEdit;
} // namespace Ui

namespace Dialog {

// The page of one recognised code: its text, editable, and the kinds of
// label element it becomes (text, bar code, 2-D code).
class ShowSingleResult final : public Content {
public:
	ShowSingleResult(BarcodeResult result, QWidget *parent = nullptr);

	void setShowResult(BarcodeResult result);
	// Adds one element of each chosen kind to the current label, each as
	// its own undo step, and closes the dialog.
	void applyAndClose();
	void reBackLastWidget();

	[[nodiscard]] Ui::TextEdit *textBox() const;
	[[nodiscard]] Ui::IconButton *textButton() const;
	[[nodiscard]] Ui::IconButton *barcodeButton() const;
	[[nodiscard]] Ui::IconButton *qrcodeButton() const;
	[[nodiscard]] Ui::PushButton *okButton() const;

protected:
	void prepare() override;
	void showEvent(QShowEvent *e) override;

private:
	void refreshOk();

	object_ptr<Ui::Label> _contentLabel;
	object_ptr<Ui::TextEdit> _textBox;
	object_ptr<Ui::Label> _kindLabel;
	object_ptr<QWidget> _buttonRow;
	object_ptr<Ui::IconButton> _textButton;
	object_ptr<Ui::IconButton> _barcodeButton;
	object_ptr<Ui::IconButton> _qrcodeButton;
	object_ptr<Ui::PushButton> _ok;
	BarcodeResult _result;
	rpl::lifetime _lifetime;

};

// Shows the page over the main window in place of the dialog shown.
void ShowSingleResultPage(const BarcodeResult &result);

} // namespace Dialog
