#pragma once

#include "dialogs/account/login_dialog.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPalette>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <optional>

class QHBoxLayout;
class QMovie;

namespace Ui {
class PushButton;
} // namespace Ui

namespace Dialog {

// The line edit of the login rows: 1 when it gains the focus, 2 when it
// loses it or its text changes.
class Login::CustomLineEdit final : public QLineEdit {
public:
	explicit CustomLineEdit(QWidget *parent = nullptr);
	~CustomLineEdit();

	[[nodiscard]] rpl::producer<int> mycustomEvent() const {
		return _events.events();
	}

protected:
	void focusInEvent(QFocusEvent *e) override;
	void focusOutEvent(QFocusEvent *e) override;

private:
	rpl::event_stream<int> _events;

};

// The account row: an e-mail address, or a mobile number behind "+86",
// checked against its pattern when editing ends.
class Login::UserView final : public QWidget {
public:
	UserView(int type, QFont font, QWidget *parent);
	~UserView();

	[[nodiscard]] QString text() const;
	[[nodiscard]] CustomLineEdit *edit() const {
		return _edit;
	}
	[[nodiscard]] bool invalid() const {
		return _invalid;
	}
	[[nodiscard]] const QRegularExpression &pattern() const {
		return *_pattern;
	}

	// 1 the account does not match its pattern, 0 it matches or is empty.
	rpl::event_stream<int> validity;

	static constexpr auto kEmailPattern
		= "^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$";
	static constexpr auto kMobilePattern = "^1[3-9]\\d{9}$";

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	void check();
	[[nodiscard]] Login *dialog() const;

	object_ptr<Ui::PlainLabel> _prefix;
	CustomLineEdit *_edit = nullptr;
	object_ptr<QHBoxLayout> _layout;
	int _type = 1;
	QFont _font;
	QPalette _palette;
	Ui::PlainLabel _separator;
	std::unique_ptr<QRegularExpression> _pattern;
	rpl::lifetime _lifetime;
	QWidget *_dialog = nullptr;
	bool _invalid = false;

};

// The code row: the one-time code, the button that asks for one and the
// 60-second countdown that replaces it afterwards.
class Login::PasswordView final : public QWidget {
public:
	PasswordView(int type, QFont font, QWidget *parent);
	~PasswordView();

	[[nodiscard]] QString text() const;
	[[nodiscard]] CustomLineEdit *edit() const {
		return _edit;
	}
	[[nodiscard]] Ui::PushButton *sendButton() const;
	[[nodiscard]] Ui::PlainLabel *countdownLabel() const {
		return _countdown.data();
	}
	void setUserView(UserView *view) {
		_userView = view;
	}
	void setCaptchaView(VerificationCodeView *view) {
		_captchaView = view;
	}
	void timerStart();
	void requestCheck();

	// 1 when a code may be requested.
	rpl::event_stream<int> codeRequests;

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	void tick();
	void scheduleTick();
	void setEditWidth(int width);
	[[nodiscard]] Login *dialog() const;

	object_ptr<Ui::PlainLabel> _countdown;
	object_ptr<Ui::PushButton> _send;
	CustomLineEdit *_edit = nullptr;
	object_ptr<QHBoxLayout> _layout;
	Ui::PlainLabel _separator;
	int _type = 1;
	QFont _font;
	QFont _buttonFont;
	QPalette _palette;
	rpl::lifetime _lifetime;
	int _remaining = 60;
	int _tickGeneration = 0;
	UserView *_userView = nullptr;
	VerificationCodeView *_captchaView = nullptr;
	QWidget *_dialog = nullptr;

};

// The confirmation shown when Login is pressed with the agreement box
// unchecked: "Agree and Login" accepts, Cancel rejects.
class Login::UserAgreement final : public QDialog {
public:
	UserAgreement(QFont font, QWidget *parent);
	~UserAgreement();

	[[nodiscard]] Ui::PushButton *agreeButton() const;
	[[nodiscard]] Ui::PushButton *cancelButton() const;
	[[nodiscard]] Ui::PlainLabel *textLabel() const {
		return _text.data();
	}
	[[nodiscard]] Ui::PlainLabel *separator() {
		return &_separator;
	}
	[[nodiscard]] Ui::PlainLabel *titleLabel() const {
		return _title.data();
	}

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	void openLink(const QString &link);

	object_ptr<QWidget> _body;
	object_ptr<Ui::PlainLabel> _title;
	object_ptr<Ui::PlainLabel> _text;
	object_ptr<Ui::PushButton> _agree;
	object_ptr<Ui::PushButton> _cancel;
	object_ptr<QVBoxLayout> _layout;
	Ui::PlainLabel _separator;
	QFont _font;
	QPalette _palette;

};

// The captcha row of the Chinese interface: an input and the picture,
// which fetches itself, refreshes on a left click and retries every 10 s
// after a failure. Hidden, and never fetching, in other languages.
class Login::VerificationCodeView final : public QWidget {
public:
	class CodeView;

	VerificationCodeView(QFont font, QWidget *parent);
	~VerificationCodeView();

	[[nodiscard]] QString getCode() const;
	[[nodiscard]] QString getUuid() const;
	bool updateCode();

	[[nodiscard]] CodeView *codeView() const {
		return _codeView;
	}
	[[nodiscard]] CustomLineEdit *edit() const {
		return _edit;
	}

private:
	[[nodiscard]] Login *dialog() const;

	CodeView *_codeView = nullptr;
	CustomLineEdit *_edit = nullptr;
	object_ptr<QHBoxLayout> _layout;
	QFont _font;
	QWidget *_dialog = nullptr;
	rpl::lifetime _lifetime;

};

class Login::VerificationCodeView::CodeView final : public QWidget {
public:
	explicit CodeView(QWidget *parent);
	~CodeView();

	// Asks for a new picture; the answer comes later. False when none
	// was asked (another fetch or the dialog's end holds the lock).
	bool updateCode();
	[[nodiscard]] QString getUuid() const {
		return _uuid;
	}
	[[nodiscard]] bool fetching() const {
		return _fetching;
	}
	[[nodiscard]] const QImage &image() const {
		return _image;
	}

	static constexpr auto kFirstFetch = 1000;
	static constexpr auto kRetry = 10000;

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	void startRefresh(int ms);
	void codeArrived(const QString &uuid, std::optional<QImage> image);
	void setFetching(bool fetching);

	QImage _image;
	QString _uuid;
	int _refreshGeneration = 0;
	bool _fetching = false;

};

// Shown in place of the QR frame while a code is fetched (the waiting
// animation) or when the request failed (the network-error picture).
class Login::NetErrorView final : public QWidget {
public:
	explicit NetErrorView(QWidget *parent);
	~NetErrorView();

	void playMovie(bool visible, bool waiting);

	[[nodiscard]] bool waiting() const;
	[[nodiscard]] Ui::PlainLabel *titleLabel() const {
		return _title.data();
	}
	[[nodiscard]] Ui::PlainLabel *iconLabel() const {
		return _icon.data();
	}
	[[nodiscard]] Ui::PlainLabel *movieLabel() const {
		return _movieLabel.data();
	}

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	QMovie *_movie = nullptr;
	object_ptr<Ui::PlainLabel> _icon;
	object_ptr<Ui::PlainLabel> _movieLabel;
	object_ptr<Ui::PlainLabel> _title;
	object_ptr<Ui::PlainLabel> _detail;

};

// The help icon after the scan instruction; the pointer on it shows the
// hover icon and a floating card with the scanning steps.
class Login::HelpIcoView final : public QWidget {
public:
	class ScanHelpView;

	explicit HelpIcoView(QWidget *parent);
	~HelpIcoView();

	[[nodiscard]] ScanHelpView *card() const {
		return _card;
	}
	// The card's picture for the interface language.
	[[nodiscard]] static QString CardPicture();

protected:
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::PlainLabel> _icon;
	object_ptr<Ui::PlainLabel> _iconHover;
	ScanHelpView *_card = nullptr;

};

class Login::HelpIcoView::ScanHelpView final : public QWidget {
public:
	explicit ScanHelpView(QWidget *parent);
	~ScanHelpView();

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	Ui::PlainLabel _picture;
	Ui::PlainLabel _text;
	QVBoxLayout _layout;

};

} // namespace Dialog
