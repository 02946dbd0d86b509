#include "dialogs/identify/show_single_result.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "base/logs.h"
#include "core/graphics_type.h"
#include "dialogs/dialog_title.h"
#include "dialogs/identify/identify_images.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/text_edit.h"
#include "window/dialog_host.h"

#include <QtWidgets/QBoxLayout>

namespace Dialog {
namespace {

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

} // namespace

ShowSingleResult::ShowSingleResult(BarcodeResult result, QWidget *parent)
: Content(parent)
, _contentLabel(new Ui::Label(
	this,
	Text(lng_identify_single_result_label),
	st::identifyImages.captionLabel))
, _textBox(new Ui::TextEdit(this))
, _kindLabel(new Ui::Label(
	this,
	Text(lng_identify_single_result_type_label),
	st::identifyImages.captionLabel))
, _buttonRow(new QWidget(this))
, _textButton(new Ui::IconButton(
	_buttonRow,
	st::identifyImages.textButton,
	Text(lng_leftbar_text)))
, _barcodeButton(new Ui::IconButton(
	_buttonRow,
	st::identifyImages.barCodeKindButton,
	Text(lng_leftbar_barcode)))
, _qrcodeButton(new Ui::IconButton(
	_buttonRow,
	st::identifyImages.qrCodeKindButton,
	Text(lng_leftbar_qrcode)))
, _ok(new Ui::PushButton(Text(lng_ok), this, st::identifyImages.insertButton)) {
	setShowResult(std::move(result));
}

void ShowSingleResult::setShowResult(BarcodeResult result) {
	_result = std::move(result);
}

void ShowSingleResult::prepare() {
	const auto &st = st::identifyImages;
	setTitle(object_ptr<Title>(new IdentifySubTitle(
		Text(lng_identify_result_title),
		this,
		[=, this] { reBackLastWidget(); },
		nullptr)));
	setSize(st.singleSize);

	const auto left = st.singleValues[0];
	_contentLabel->adjustSize();
	_contentLabel->move(left, st.singleValues[1]);
	_textBox->setFixedSize(st.resultSize);
	Ui::SetStyleSheet(_textBox, "background: transparent;"
		"border: 1px solid #EAEBEF;border-radius: 4px");
	_textBox->move(
		left,
		_contentLabel->y() + _contentLabel->height() + st.singleValues[2]);
	_kindLabel->adjustSize();
	_kindLabel->move(
		left,
		_textBox->y() + _textBox->height() + st.singleValues[3]);

	const auto row = new QHBoxLayout(_buttonRow);
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(st.singleValues[4]);
	for (const auto button : {
			_textButton.data(),
			_barcodeButton.data(),
			_qrcodeButton.data() }) {
		button->setFixedSize(button->calcSize());
		button->setToggleOnRelease(true);
		row->addWidget(button, 0, Qt::AlignCenter);
		button->statusChanged(
		) | rpl::start_with_next([=, this](bool) {
			refreshOk();
		}, _lifetime);
	}
	_buttonRow->adjustSize();
	_buttonRow->move(
		left,
		_kindLabel->y() + _kindLabel->height() + st.singleValues[2]);

	_ok->move(
		st.singleSize.width() - left - _ok->width(),
		st.singleSize.height() - left - _ok->height());
	_ok->assignClickCallback([=, this] { applyAndClose(); });
}

void ShowSingleResult::showEvent(QShowEvent *e) {
	_textBox->setPlainText(_result.text);
	const auto kind = ClassifyFormat(_result.format);
	_textButton->setChecked(kind != FormatClass::BarCode
		&& kind != FormatClass::TwoDimensional);
	_qrcodeButton->setChecked(kind == FormatClass::TwoDimensional);
	_barcodeButton->setChecked(kind == FormatClass::BarCode);
	refreshOk();
	Content::showEvent(e);
}

void ShowSingleResult::refreshOk() {
	_ok->setEnabled(_textButton->isChecked()
		|| _barcodeButton->isChecked()
		|| _qrcodeButton->isChecked());
}

void ShowSingleResult::applyAndClose() {
	const auto text = _textBox->toPlainText();
	if (!text.isEmpty()) {
		const auto scene = Graphics::CurrentScene();
		const auto view = scene ? scene->view() : nullptr;
		if (!view) {
			LOG(("Identify Info: no open label to add the code to."));
		} else {
			struct Kind {
				Ui::IconButton *button;
				Core::GraphicsType type;
				bool edited;
			};
			const auto kinds = {
				Kind{ _textButton.data(), Core::GraphicsType::Text, true },
				Kind{ _barcodeButton.data(), Core::GraphicsType::BarCode, false },
				Kind{ _qrcodeButton.data(), Core::GraphicsType::QrCode, false },
			};
			for (const auto &kind : kinds) {
				if (kind.button->isChecked()) {
					view->onGraphicsApplies(kind.type, text, kind.edited);
				}
			}
		}
	}
	hide();
	Dialog::hideDialog();
}

void ShowSingleResult::reBackLastWidget() {
	IdentifyImages::Show();
}

Ui::TextEdit *ShowSingleResult::textBox() const {
	return _textBox.data();
}

Ui::IconButton *ShowSingleResult::textButton() const {
	return _textButton.data();
}

Ui::IconButton *ShowSingleResult::barcodeButton() const {
	return _barcodeButton.data();
}

Ui::IconButton *ShowSingleResult::qrcodeButton() const {
	return _qrcodeButton.data();
}

Ui::PushButton *ShowSingleResult::okButton() const {
	return _ok.data();
}

void ShowSingleResultPage(const BarcodeResult &result) {
	Dialog::show(
		object_ptr<Content>(new ShowSingleResult(result, Window::DialogWindow())),
		LayerOption::ReplaceShown);
}

} // namespace Dialog
