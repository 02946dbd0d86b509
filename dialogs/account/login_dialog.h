#pragma once

#include "dialogs/dialog_content.h"
#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtWidgets/QLabel>

#include <functional>
#include <optional>

class QHBoxLayout;
class QMovie;
class QPushButton;
class QVBoxLayout;

namespace Net {
class ScanToLogin;
} // namespace Net

namespace Ui {
class CheckBox;
class IconButtonOld;
} // namespace Ui

namespace Dialog {

// Held while the captcha row fetches its picture and while a QR code is
// fetched; both are only ever tried, never waited for.
extern QMutex _loginQuitMutex_code;
extern QMutex _loginQuitMutex_qr;

// The login dialog: a QR code to scan with the phone app on the left, the
// form on the right (account, in Chinese a picture captcha, the one-time
// code with its send button, the agreement box and Login). The account is
// an e-mail address, or a mobile number in the Chinese interface.
class Login final : public Content {
public:
	class CustomLineEdit;
	class UserView;
	class PasswordView;
	class UserAgreement;
	class VerificationCodeView;
	class NetErrorView;
	class HelpIcoView;

	explicit Login(QWidget *parent = nullptr);
	~Login();

	[[nodiscard]] QString getUser() const;
	[[nodiscard]] QString getPassword() const;
	void setLoingBtn(bool enabled);
	[[nodiscard]] bool boxIsSelected() const;
	// -1 code and captcha hints, 2 code hint with a text, 3 captcha hint
	// with a text, 11 account hint, 12 code hint, 13 captcha hint.
	void viewCodeHelp(int type, bool show, QString text);

	// The QR-code half.
	void getQrText();
	void setQrText(const QString &content);
	void setNetError();
	void quitScan();

	// Parts, for the tests and the screenshots.
	[[nodiscard]] UserView *userView() const {
		return _userView;
	}
	[[nodiscard]] PasswordView *passwordView() const {
		return _passwordView;
	}
	[[nodiscard]] VerificationCodeView *captchaView() const {
		return _captchaView;
	}
	[[nodiscard]] NetErrorView *netErrorView() const {
		return _netErrorView;
	}
	[[nodiscard]] QPushButton *loginButton() const;
	[[nodiscard]] Ui::CheckBox *agreementBox() const;
	[[nodiscard]] Ui::IconButtonOld *closeButton() const;
	[[nodiscard]] Ui::PlainLabel *formTitle() const;
	[[nodiscard]] Ui::PlainLabel *qrLabel() {
		return &_qrLabel;
	}
	[[nodiscard]] QWidget *qrFrame() const {
		return _qrFrame;
	}
	[[nodiscard]] Ui::PlainLabel *accountHint() const;
	[[nodiscard]] Ui::PlainLabel *codeHint() const;
	[[nodiscard]] Ui::PlainLabel *captchaHint() const;
	[[nodiscard]] const QImage &qrImage() const {
		return _qrImage;
	}
	[[nodiscard]] const QImage &scannedImage() const {
		return _scannedImage;
	}
	[[nodiscard]] Net::ScanToLogin *scanClient() const {
		return _scanClient;
	}
	[[nodiscard]] int loginType() const {
		return _loginType;
	}

	// Runs the agreement confirmation modally: true when it was accepted.
	// The confirmation itself by default.
	using AgreementConfirm = std::function<bool(const QFont &font, QWidget *parent)>;
	static void SetAgreementConfirm(AgreementConfirm confirm);

protected:
	void focusInEvent(QFocusEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void prepare() override;

private:
	// What the back end's answer to a QR-code request gave.
	struct QrAnswer {
		std::optional<QString> content;
		int retry = 0;
		bool failed = false;
	};

	void setupLayout();
	void setupConnections();
	void loginClicked();
	void loginDone(int result);
	void qrProbed(bool available);
	void qrAnswered(QrAnswer answer);
	void openAgreement(const QString &link);
	void codeRequested();
	void codeResult(int result);
	void loginEvent(int code);
	void closeClicked();
	// Ends the QR login: both locks taken with a try, else again 100 ms
	// later; then closes the dialog when asked to.
	void endQrLogin(bool clearCaches, bool close, bool fireClosed);
	void qrTimeout();
	void startQrTimer(int ms);
	void stopQrTimer();
	void scanStatus(int status);
	void showScaled(const QImage &image);
	void addUsageEvent(const QString &value);

	object_ptr<Ui::PlainLabel> _logo;
	object_ptr<Ui::PlainLabel> _title;
	object_ptr<Ui::PlainLabel> _userHint;
	object_ptr<Ui::PlainLabel> _codeHint;
	object_ptr<Ui::PlainLabel> _captchaHint;
	object_ptr<Ui::PlainLabel> _userHintIcon;
	object_ptr<Ui::PlainLabel> _codeHintIcon;
	object_ptr<Ui::PlainLabel> _captchaHintIcon;
	object_ptr<Ui::PlainLabel> _scanTitle;
	object_ptr<Ui::PlainLabel> _scanHelp;
	Ui::PlainLabel _qrLabel;
	UserView *_userView = nullptr;
	PasswordView *_passwordView = nullptr;
	NetErrorView *_netErrorView = nullptr;
	VerificationCodeView *_captchaView = nullptr;
	object_ptr<Ui::PlainLabel> _notice;
	object_ptr<Ui::CheckBox> _checkBox;
	object_ptr<QPushButton> _loginButton;
	object_ptr<QVBoxLayout> _formLayout;
	object_ptr<QVBoxLayout> _scanLayout;
	object_ptr<QHBoxLayout> _agreementRow;
	object_ptr<QHBoxLayout> _userHintRow;
	object_ptr<QHBoxLayout> _codeHintRow;
	object_ptr<QHBoxLayout> _captchaHintRow;
	object_ptr<QHBoxLayout> _mainLayout;
	object_ptr<QHBoxLayout> _helpRow;
	object_ptr<Ui::IconButtonOld> _close;
	object_ptr<QHBoxLayout> _qrFrameLayout;
	const QString _transparent;
	int _loginType = 1;
	QFont _font;
	QPalette _palette;
	QMovie *_movie = nullptr;
	rpl::lifetime _lifetime;
	Net::ScanToLogin *_scanClient = nullptr;
	QWidget *_scanPage = nullptr;
	QWidget *_formPage = nullptr;
	QWidget *_qrFrame = nullptr;
	HelpIcoView *_helpIcon = nullptr;
	QString _qrText;
	QImage _qrImage;
	QImage _scannedImage;
	bool _netErrorShown = false;
	QMutex _busy;
	bool _closing = false;
	bool _closeOnLogin = false;
	// A probe or a QR-code request is on its way.
	bool _qrFetching = false;

	// The QR timer: single-shot; a start replaces the pending time-out.
	int _qrTimerGeneration = 0;
	bool _qrTimerActive = false;
	// An end of the QR login waits for the process locks.
	bool _endPending = false;
	bool _prepared = false;

};

} // namespace Dialog
