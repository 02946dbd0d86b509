#pragma once

#include "ui/widgets/plain_label.h"

#include <QtGui/QFont>
#include <QtWidgets/QDialog>


namespace Ui {
class IconButtonOld;
class PushButton;
} // namespace Ui

namespace Dialog {

// The modal prompt that cloud saving needs a log-in. It deletes itself
// when it closes: make it on the heap and read only exec()'s result
// (accepted: the caller opens the log-in dialog).
class LoginNotice final : public QDialog {
public:
	LoginNotice(QFont font, QWidget *parent);
	~LoginNotice();

	[[nodiscard]] Ui::PushButton *loginButton() const {
		return _login;
	}
	[[nodiscard]] Ui::PushButton *cancelButton() const {
		return _cancel;
	}
	[[nodiscard]] Ui::IconButtonOld *closeButton() const {
		return _close;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_message = nullptr;
	Ui::PushButton *_login = nullptr;
	Ui::PushButton *_cancel = nullptr;
	Ui::IconButtonOld *_close = nullptr;
	QFont _font;

};

// Runs the prompt over the dialog window; its result (0 without a window).
int RunLoginNotice();

} // namespace Dialog
