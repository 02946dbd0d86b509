#pragma once

#include "dialogs/dialog_content.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QFont>

class QHBoxLayout;
class QVBoxLayout;

namespace Ui {
class IconButtonOld;
class PushButton;
} // namespace Ui

namespace Dialog {

// The program's name and version, with the links to the maker's web
// site, the user agreement, the privacy policy and the withdrawal of the
// consent to both.
class AboutApp final : public Content {
public:
	explicit AboutApp(QWidget *parent = nullptr);

	[[nodiscard]] Ui::PlainLabel *nameLabel() const {
		return _name;
	}
	[[nodiscard]] Ui::PlainLabel *versionLabel() const {
		return _version;
	}
	[[nodiscard]] Ui::PlainLabel *logoLabel() const {
		return _logo;
	}
	[[nodiscard]] Ui::IconButtonOld *closeButton() const {
		return _close;
	}
	[[nodiscard]] Ui::PushButton *websiteButton() const {
		return _website;
	}
	[[nodiscard]] Ui::PushButton *agreementButton() const {
		return _agreement;
	}
	[[nodiscard]] Ui::PushButton *privacyButton() const {
		return _privacy;
	}
	[[nodiscard]] Ui::PushButton *withdrawButton() const {
		return _withdraw;
	}

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	Ui::PlainLabel *_logo = nullptr;
	Ui::PlainLabel *_name = nullptr;
	Ui::PlainLabel *_version = nullptr;
	Ui::IconButtonOld *_close = nullptr;
	Ui::PushButton *_website = nullptr;
	Ui::PushButton *_agreement = nullptr;
	Ui::PushButton *_privacy = nullptr;
	Ui::PushButton *_withdraw = nullptr;
	QFont _font;

};

// The version line: the language text with the version in place of its
// tag; a text without the tag stands as it is.
[[nodiscard]] QString AboutVersionText(const QString &version);

// The narrowest width up to the widest given at which the label's
// word-wrapped text keeps the count of lines it takes there: the lines
// come out even, and the last one holds no lone word.
[[nodiscard]] int BalancedLineWidth(const Ui::PlainLabel *label, int widest);

} // namespace Dialog
