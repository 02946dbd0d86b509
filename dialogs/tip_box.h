#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/layer_widget.h"
#include "ui/rp_widget.h"
#include "ui/widgets/plain_label.h"

#include <functional>
#include <memory>

class QHBoxLayout;
class QVBoxLayout;

namespace style::internal {
class Image;
} // namespace style::internal

namespace Ui {
class IconButtonOld;
class PushButton;
} // namespace Ui

namespace Dialog {

// One style image at its natural size, centred.
class Image final : public Ui::RpWidget {
public:
	Image(QWidget *parent, const style::internal::Image &image);

	[[nodiscard]] const style::internal::Image &image() const {
		return _image;
	}

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	const style::internal::Image &_image;

};

// The message box: an icon, a title, a message and up to two buttons on
// a rounded card in the middle of the layers. Every button closes it; the
// confirm and cancel callbacks run after that.
class TipBox final : public LayerWidget {
public:
	struct Option {
		// 0 notice, 1 warning, 4 warning with an ordinary confirm button.
		int type = 0;
		QString title;
		QString info;
		// Empty: no such button.
		QString confirmText;
		QString cancelText;
	};

	TipBox(
		const Option &option,
		QWidget *parent,
		std::function<void()> onConfirm,
		std::function<void()> onCancel);
	~TipBox();

	void setTitle(const QString &text);
	void setInfo(const QString &text);

	void parentResized() override;

	[[nodiscard]] Image *icon() const;
	[[nodiscard]] Ui::IconButtonOld *closeButton() const;
	[[nodiscard]] Ui::PushButton *confirmButton() const;
	[[nodiscard]] Ui::PushButton *cancelButton() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	struct Data;

	void setupLayout();
	void clickedWith(const std::function<void()> &callback);

	const std::unique_ptr<Data> _data;
	QVBoxLayout *_main = nullptr;
	QHBoxLayout *_top = nullptr;
	QHBoxLayout *_buttons = nullptr;
	Ui::PlainLabel *_titleLabel = nullptr;
	Ui::PlainLabel *_infoLabel = nullptr;
	Ui::IconButtonOld *_close = nullptr;
	Ui::PushButton *_confirm = nullptr;
	Ui::PushButton *_cancel = nullptr;
	Image *_icon = nullptr;
	std::function<void()> _onConfirm;
	std::function<void()> _onCancel;

};

// The layers own the box from here on.
void showTipBox(std::unique_ptr<TipBox> box, LayerOptions options);

} // namespace Dialog
