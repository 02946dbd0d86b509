#include "dialogs/label/switch_label.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/painter.h"
#include "ui/rp_widget.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace Dialog {
namespace {

// A style picture at its own size, centred.
class Image final : public Ui::RpWidget {
public:
	Image(QWidget *parent, const style::internal::Image &image)
	: RpWidget(parent)
	, _image(image) {
		const auto &picture = _image.ensureImage();
		const auto ratio = std::max(picture.devicePixelRatio(), 1.);
		setFixedSize(
			int(picture.width() / ratio),
			int(picture.height() / ratio));
	}

protected:
	void paintEvent(QPaintEvent *e) override {
		Q_UNUSED(e);
		auto p = QPainter(this);
		const auto &picture = _image.ensureImage();
		const auto ratio = std::max(picture.devicePixelRatio(), 1.);
		const auto w = int(picture.width() / ratio);
		const auto h = int(picture.height() / ratio);
		p.drawImage(QPoint((width() - w) / 2, (height() - h) / 2), picture);
	}

private:
	const style::internal::Image &_image;

};

[[nodiscard]] int TextHeight(Ui::PlainLabel *label, int width) {
	const auto line = QFontMetrics(label->font()).height();
	return std::max(label->heightForWidth(width), line);
}

} // namespace

SwitchLabel::SwitchLabel(
	const Option &option,
	std::function<void(bool applyToAll)> onSwitch,
	std::function<void()> onKeep,
	QWidget *parent,
	std::function<void()> onExit,
	std::function<void()> onOpenGeneral)
: Content(parent)
, _option(option)
, _title(new Ui::PlainLabel(this))
, _message(new Ui::PlainLabel(this))
, _check(new Ui::CheckBox(
	Lang::details::Current(lng_label_switch_sync_label),
	this,
	st::defaultSwitchLabel.checkBox))
, _onSwitch(std::move(onSwitch))
, _onKeep(std::move(onKeep))
, _onExit(std::move(onExit))
, _onOpenGeneral(std::move(onOpenGeneral)) {
	const auto &st = st::defaultSwitchLabel;
	const auto cable = _option.cableMismatch;
	_title->setText(cable
		? Lang::details::Current(lng_cable_label_mismatch_title)
		: _option.titleText);
	_message->setText(Lang::details::Current(cable
		? lng_cable_label_mismatch_info
		: lng_label_switch_advice));
	_main = object_ptr<Ui::PushButton>(new Ui::PushButton(
		Lang::details::Current(cable
			? lng_cable_label_open_general
			: lng_switch),
		this,
		cable ? st.wideConfirmButton : st.confirmButton));
	_second = object_ptr<Ui::PushButton>(new Ui::PushButton(
		Lang::details::Current(cable ? lng_cable_label_exit : lng_ignore),
		this,
		st.cancelButton));
	_continue = object_ptr<Ui::PushButton>(new Ui::PushButton(
		Lang::details::Current(lng_cable_label_continue),
		this,
		st.cancelButton));
	_close = object_ptr<Ui::IconButtonOld>(
		new Ui::IconButtonOld(this, st.closeButton));
}

SwitchLabel::~SwitchLabel() = default;

Ui::CheckBox *SwitchLabel::checkBox() const {
	return _check.data();
}

Ui::PushButton *SwitchLabel::mainButton() const {
	return _main.data();
}

Ui::PushButton *SwitchLabel::secondButton() const {
	return _second.data();
}

Ui::PushButton *SwitchLabel::continueButton() const {
	return _continue.data();
}

Ui::IconButtonOld *SwitchLabel::closeButton() const {
	return _close.data();
}

QString SwitchLabel::titleText() const {
	return _title->text();
}

QString SwitchLabel::messageText() const {
	return _message->text();
}

void SwitchLabel::answer(std::function<void()> callback) {
	// Closed first: the callback may open another prompt.
	closeDialog();
	if (callback) {
		callback();
	}
}

void SwitchLabel::prepare() {
	const auto &st = st::defaultSwitchLabel;
	const auto cable = _option.cableMismatch;
	_close->setFixedSize(st.closeButton.width, st.closeButton.height);
	_close->assignClickCallback([=, this] { closeDialog(); });

	for (const auto label : { _title, _message }) {
		label->setWordWrap(true);
		label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
	}
	_title->setFont(st.titleFont);
	_message->setFont(st.textFont);

	_main->assignClickCallback([=, this] {
		if (cable) {
			answer(_onOpenGeneral);
		} else {
			const auto all = _option.showApplyToAll && _check->isChecked();
			const auto onSwitch = _onSwitch;
			answer(onSwitch ? std::function<void()>([=] { onSwitch(all); })
				: nullptr);
		}
	});
	_second->assignClickCallback([=, this] {
		answer(cable ? _onExit : _onKeep);
	});
	_second->setFixedSize(st.cancelButton.width, st.cancelButton.height);
	_continue->assignClickCallback([=, this] { answer(_onKeep); });
	_continue->setFixedSize(st.cancelButton.width, st.cancelButton.height);
	_continue->setVisible(cable);

	_check->setFixedSize(240, 30);
	_check->setVisible(!cable && _option.showApplyToAll);
	_check->setChecked(!cable && _option.showApplyToAll);

	_layout = new QVBoxLayout(this);
	_layout->setSizeConstraint(QLayout::SetNoConstraint);
	_layout->setContentsMargins(st::defaultAboutApp.padding);
	_layout->setSpacing(10);
	const auto top = new QHBoxLayout();
	top->setContentsMargins(0, 0, 0, 0);
	top->setSpacing(0);
	const auto picture = new QVBoxLayout();
	picture->addSpacing(4);
	picture->addWidget(new Image(this, st.tipImage));
	top->addLayout(picture);
	top->addStretch();
	top->addWidget(_close.data(), 0, Qt::AlignRight | Qt::AlignTop);
	_layout->addLayout(top);
	_layout->addWidget(_title);
	_layout->addWidget(_message);
	_layout->addStretch();
	const auto buttons = new QHBoxLayout();
	buttons->setContentsMargins(0, 0, 0, 0);
	if (!cable) {
		buttons->addWidget(_check.data(), 0, Qt::AlignVCenter);
		buttons->addStretch();
		buttons->addWidget(_second.data());
		buttons->addSpacing(10);
		buttons->addWidget(_main.data());
	} else {
		_check->hide();
		buttons->setDirection(QBoxLayout::RightToLeft);
		buttons->setSpacing(0);
		buttons->addWidget(_main.data());
		buttons->addSpacing(10);
		buttons->addWidget(_continue.data());
		buttons->addSpacing(10);
		buttons->addWidget(_second.data());
		buttons->addStretch();
	}
	_layout->addLayout(buttons);

	updateDialogSize();
	if (!cable) {
		startMirrorCheck();
	}
}

void SwitchLabel::startMirrorCheck() {
	// The prompt is shown at once; the lookup may change its message.
	const auto &request = Graphics::InstalledEditorHooks().requestLabelDetail;
	if (!request || _option.installedLabelName.trimmed().isEmpty()) {
		return;
	}
	const auto weak = QPointer<SwitchLabel>(this);
	request(
		std::nullopt,
		_option.installedLabelName.trimmed(),
		kLookupTimeout,
		[=](std::optional<Graphics::LabelDetail> detail) {
			if (!weak || !detail || detail->labelType != 1) {
				return;
			}
			const auto &current = Graphics::InstalledEditorHooks().currentScene;
			const auto scene = current ? current() : nullptr;
			if (scene && scene->isExistMirrorItem()) {
				weak->_message->setText(
					Lang::details::Current(lng_label_switch_label));
				weak->updateDialogSize();
			}
		});
}

void SwitchLabel::updateDialogSize() {
	if (!_layout) {
		return;
	}
	const auto &st = st::defaultSwitchLabel;
	const auto margins = _layout->contentsMargins();
	const auto available = st.size.width() - margins.left() - margins.right();
	const auto titleLine = QFontMetrics(_title->font()).height();
	const auto messageLine = QFontMetrics(_message->font()).height();
	const auto titleHeight = TextHeight(_title, available);
	const auto messageHeight = TextHeight(_message, available);
	_title->setFixedHeight(titleHeight);
	_message->setFixedHeight(messageHeight);
	const auto extra = (titleHeight - titleLine) + (messageHeight - messageLine);
	const auto size = QSize(
		st.size.width(),
		std::max(st.size.height() + extra, _layout->minimumSize().height()));
	setFixedSize(size);
	setSize(size);
}

void SwitchLabel::resizeEvent(QResizeEvent *e) {
	setSize(size());
	Content::resizeEvent(e);
}

} // namespace Dialog
