#pragma once

#include "dialogs/dialog_content.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QFont>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTextBrowser>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace Ui {
class PushButton;
class IconButtonOld;
} // namespace Ui

namespace Dialog {

// A browser of the back end's pages: their text and links are shown, and
// nothing they name is loaded (no file, no data: or remote picture, no
// style sheet); a picture stands as an empty one pixel.
class PageBrowser final : public QTextBrowser {
public:
	using QTextBrowser::QTextBrowser;

	QVariant loadResource(int type, const QUrl &name) override;

};

// The consent form (kind 0) and the withdrawal form (any other kind) of
// the user agreement and the privacy policy.
class UsagePolicy : public Content {
public:
	UsagePolicy(int kind, QWidget *parent);

	[[nodiscard]] int kind() const {
		return _kind;
	}
	[[nodiscard]] QTextBrowser *body() const {
		return _body;
	}

	// The buttons, by their role.
	enum class Button {
		UserAgreement,
		PrivacyPolicy,
		Agree,
		DeclineExit,
		DeclineBrowse,
		ConfirmWithdrawal,
		KeepConsent,
	};
	[[nodiscard]] Ui::PushButton *button(Button which) const;

	// The withdrawal itself; false when the back end refused it (then
	// nothing changed).
	bool withdraw();

	// Keeps the form within the window under it: the body gives up
	// height, the buttons stay in view.
	void parentResized() override;

protected:
	void prepare() override;
	// Whether the form gives up height where the window is lower than the
	// design; off screen the design's size is kept.
	[[nodiscard]] virtual bool fitsScreen() const;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void openAgreement(int kind);
	static void setState(int state);
	// The form's height with a body of only a few lines.
	[[nodiscard]] int leastHeight() const;

	const int _kind = 0;
	QFont _font;
	Ui::PlainLabel *_title = nullptr;
	QTextBrowser *_body = nullptr;
	Ui::PushButton *_userAgreement = nullptr;
	Ui::PushButton *_privacyPolicy = nullptr;
	Ui::PushButton *_agree = nullptr;
	Ui::PushButton *_declineExit = nullptr;
	Ui::PushButton *_declineBrowse = nullptr;
	Ui::PushButton *_confirmWithdrawal = nullptr;
	Ui::PushButton *_keepConsent = nullptr;

};

// One agreement text of the back end (4 the user agreement, 5 the privacy
// policy), run with exec(): 1 after Agree & Continue, 0 when closed.
class AgreementView final : public QDialog {
public:
	AgreementView(int kind, QFont font, QWidget *parent);

	// The "content" of the back end's agreement of the kind, empty when
	// none arrived.
	[[nodiscard]] static QString getAgreementMsg(int kind);

	[[nodiscard]] QTextBrowser *browser() const {
		return _browser;
	}
	[[nodiscard]] QPushButton *agreeButton() const {
		return _agree;
	}
	[[nodiscard]] Ui::PlainLabel *titleLabel() const {
		return _title;
	}

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	QFont _font;
	Ui::PlainLabel *_title = nullptr;
	QTextBrowser *_browser = nullptr;
	QPushButton *_agree = nullptr;
	Ui::IconButtonOld *_close = nullptr;

};

// Runs an agreement view centred over the main window.
void RunAgreementView(int kind, const QFont &font, QWidget *parent);

} // namespace Dialog
