#pragma once

#include "dialogs/dialog_content.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QString>
#include <QtGui/QFont>


namespace Ui {
class CustomLineEdit;
class IconButtonOld;
class PushButton;
} // namespace Ui

namespace Dialog {

// Asks the name under which the current document is saved as a new
// template: kind 1 local, any other kind cloud.
class TemplateSaveAs final : public Content {
public:
	TemplateSaveAs(int kind, QString name, QWidget *parent);
	~TemplateSaveAs();

	[[nodiscard]] Ui::CustomLineEdit *nameField() const {
		return _field;
	}
	[[nodiscard]] Ui::PushButton *okButton() const {
		return _ok;
	}
	[[nodiscard]] Ui::PushButton *cancelButton() const {
		return _cancel;
	}
	[[nodiscard]] Ui::IconButtonOld *closeButton() const {
		return _close;
	}
	[[nodiscard]] QString titleText() const;

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void confirm();
	// The cloud save went ahead or stopped before its request.
	void cloudSettled(bool went);

	QFont _font;
	const int _kind = 1;
	Ui::PlainLabel *_caption = nullptr;
	Ui::PlainLabel *_title = nullptr;
	Ui::CustomLineEdit *_field = nullptr;
	Ui::IconButtonOld *_close = nullptr;
	Ui::PushButton *_ok = nullptr;
	Ui::PushButton *_cancel = nullptr;
	// A cloud save is under way; OK rests with its loading mark.
	bool _cloudWaiting = false;

};

// Opens the box over the dialog window, stacked over the dialogs shown.
void ShowTemplateSaveAs(int kind, const QString &name);

} // namespace Dialog
