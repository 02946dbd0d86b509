#pragma once

#include "dialogs/dialog_content.h"
#include "ui/widgets/plain_label.h"


namespace Ui {
class IconButtonOld;
class SwitchButton;
} // namespace Ui

namespace Dialog {

// One switch: whether the program may use the user's data to improve
// the product (the usage-statistics setting). A flip takes effect at once;
// the close button also writes the settings file.
class PrivacySettings final : public Content {
public:
	explicit PrivacySettings(QWidget *parent = nullptr);

	[[nodiscard]] Ui::SwitchButton *switchButton() const {
		return _switch;
	}
	[[nodiscard]] Ui::IconButtonOld *closeButton() const {
		return _close;
	}
	[[nodiscard]] Ui::PlainLabel *descriptionLabel() const {
		return _description;
	}

protected:
	void prepare() override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	[[nodiscard]] int descriptionTop() const;

	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_subtitle = nullptr;
	Ui::PlainLabel *_description = nullptr;
	Ui::IconButtonOld *_close = nullptr;
	Ui::SwitchButton *_switch = nullptr;
	rpl::lifetime _switchLifetime;

};

} // namespace Dialog
