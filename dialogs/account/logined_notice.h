#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/round_image_button.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QFont>
#include <QtWidgets/QPushButton>

#include <functional>

class QVBoxLayout;

namespace Ui {
class IconButtonOld;
class PushButton;
} // namespace Ui

namespace Dialog {

// The confirmation before a logged-in user logs out: the avatar, the
// account (a masked phone number, else the e-mail address without its
// domain), Cancel and Log Out.
class LoginedNotice final : public Content {
public:
	LoginedNotice(int kind, QWidget *parent = nullptr);
	~LoginedNotice();

	void okBtnOption(int kind);

	// The account line of a user record: the phone with its 4th to 7th
	// characters masked, else the e-mail before its last "@".
	[[nodiscard]] static QString AccountLine(
		const QString &phone,
		const QString &email);

	// What Log Out does, in order; an empty step takes the program's.
	struct Steps {
		// Asks to save each changed cloud or print-record document; done
		// with false keeps the login.
		std::function<void(std::function<void(bool proceed)> done)> askToSave;
		std::function<void()> closeCloudDocuments;
		std::function<void()> logout;
		std::function<void()> clearStoredToken;
		std::function<void()> writeSettings;
	};
	static void SetSteps(Steps steps);

	[[nodiscard]] Ui::PlainLabel *accountLabel() const;
	[[nodiscard]] Ui::PushButton *cancelButton() const;
	[[nodiscard]] Ui::PushButton *confirmButton() const;
	[[nodiscard]] Ui::IconButtonOld *closeButton() const;
	[[nodiscard]] RoundImageButton *avatar() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void prepare() override;

private:
	int _kind = 1;
	QFont _font;
	object_ptr<RoundImageButton> _avatar;
	object_ptr<Ui::PlainLabel> _account;
	object_ptr<Ui::PlainLabel> _question;
	object_ptr<Ui::PushButton> _cancel;
	object_ptr<Ui::PushButton> _confirm;
	object_ptr<Ui::IconButtonOld> _close;
	object_ptr<QVBoxLayout> _layout;
	QFont _buttonFont;

};

} // namespace Dialog
