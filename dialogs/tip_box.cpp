/*
 * Builds a message box from an option and shows it as a layer of the window. The constructor lays
 * everything out once; later text changes only replace a label's text and adjust the size. The
 * confirm and cancel buttons close the box first and then run their callback, while the close
 * button just closes it. showTipBox hands the finished box over to the window layers, which own it
 * from then on.
 */
#include "dialogs/tip_box.h"

#include "dialogs/window_layers.h"
#include "styles/style_Dialog.h"
#include "ui/painter.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace Dialog {

Image::Image(QWidget *parent, const style::internal::Image &image)
: RpWidget(parent)
, _image(image) {
	setFixedSize(_image.size());
}

void Image::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	_image.paint(
		p,
		(width() - _image.width()) / 2,
		(height() - _image.height()) / 2,
		width());
}

// Holds the box's own copy of the option, so the caller's may go away after construction.
struct TipBox::Data {
	Option option;
};

TipBox::TipBox(
	const Option &option,
	QWidget *parent,
	std::function<void()> onConfirm,
	std::function<void()> onCancel)
: LayerWidget(parent)
, _data(std::make_unique<Data>(Data{ option }))
, _titleLabel(new Ui::PlainLabel(this))
, _infoLabel(new Ui::PlainLabel(this))
, _close(new Ui::IconButtonOld(this, st::defaultTipBox.closeButton))
, _onConfirm(std::move(onConfirm))
, _onCancel(std::move(onCancel)) {
	setupLayout();
}

// Defined here, where Data is complete, because destroying the unique_ptr needs the full type.
TipBox::~TipBox() = default;

void TipBox::setupLayout() {
	const auto &st = st::defaultTipBox;
	const auto &option = _data->option;
	// Types 1 and 4 share the warning icon, but only type 1 also gets the warning style on its
	// confirm button.
	const auto warning = (option.type == 1 || option.type == 4);

	setFixedWidth(st.width);

	_close->setFixedSize(st.closeButton.width, st.closeButton.height);
	_close->assignClickCallback([=, this] { closeLayer(); });

	_icon = new Image(this, warning ? st::tipBoxWarningImage : st.tipImage);
	const auto iconColumn = new QVBoxLayout();
	iconColumn->setContentsMargins(0, 0, 0, 0);
	iconColumn->setSpacing(0);
	iconColumn->addSpacing(style::ConvertScale(4));
	iconColumn->addWidget(_icon);

	_top = new QHBoxLayout();
	_top->setContentsMargins(0, 0, 0, 0);
	_top->setSpacing(0);
	_top->addLayout(iconColumn);
	_top->addStretch();
	_top->addWidget(_close, 0, Qt::AlignRight | Qt::AlignTop);

	_buttons = new QHBoxLayout();
	_buttons->setContentsMargins(0, 0, 0, 0);
	// Right to left, so the confirm button, added first, stands rightmost, cancel to its left, and
	// the stretch takes what remains.
	_buttons->setDirection(QBoxLayout::RightToLeft);
	_buttons->setSpacing(style::ConvertScale(16));
	// An empty text leaves the button out altogether, so a box may have two buttons, one or none.
	if (!option.confirmText.isEmpty()) {
		const auto &buttonSt = (option.type == 1)
			? st.warningButton
			: st.confirmButton;
		_confirm = new Ui::PushButton(option.confirmText, this, buttonSt);
		_confirm->setFixedHeight(buttonSt.height);
		_confirm->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
		_confirm->assignClickCallback([=, this] {
			clickedWith(_onConfirm);
		});
		_buttons->addWidget(_confirm);
	}
	if (!option.cancelText.isEmpty()) {
		_cancel = new Ui::PushButton(option.cancelText, this, st.cancelButton);
		_cancel->setFixedHeight(st.cancelButton.height);
		_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
		const auto textWidth = QFontMetrics(_cancel->font()).horizontalAdvance(
			option.cancelText);
		// A text wider than the button's current width fixes the width at the text plus a little
		// room, so that the layout can't squeeze it.
		if (textWidth > _cancel->width()) {
			_cancel->setFixedWidth(textWidth + style::ConvertScale(4));
		}
		_cancel->assignClickCallback([=, this] {
			clickedWith(_onCancel);
		});
		_buttons->addWidget(_cancel);
	}
	_buttons->addStretch();

	_titleLabel->setFont(st.titleFont);
	_titleLabel->setText(option.title);
	_titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	_infoLabel->setFont(st.textFont);
	_infoLabel->setText(option.info);
	_infoLabel->setWordWrap(true);
	_infoLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
	// The texts wrap inside the box, which keeps its width.
	const auto inner = st.width - st.padding.left() - st.padding.right();
	_titleLabel->setMaximumWidth(inner);
	_infoLabel->setMaximumWidth(inner);

	_main = new QVBoxLayout(this);
	_main->setContentsMargins(st.padding);
	_main->setSpacing(0);
	_main->addLayout(_top);
	_main->addSpacing(style::ConvertScale(10));
	_main->addWidget(_titleLabel);
	_main->addSpacing(style::ConvertScale(6));
	_main->addWidget(_infoLabel);
	_main->addSpacing(style::ConvertScale(30));
	_main->addLayout(_buttons);
	// SetFixedSize below sizes the box to the layout's hint, so the fixed width set at the start
	// would not hold by itself. This spacer keeps the content at least as wide as the box without
	// its padding, even when the texts are short.
	_main->addSpacerItem(new QSpacerItem(
		st.width - st.padding.left() - st.padding.right(),
		1,
		QSizePolicy::Fixed,
		QSizePolicy::Minimum));
	_main->setSizeConstraint(QLayout::SetFixedSize);
	setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());

	adjustSize();
}

// The argument refers to a member of the box, so after closeLayer only the local copy may be used,
// and nothing else of this object. The callback therefore runs with the box already closed and
// must not count on it. An empty callback just closes.
void TipBox::clickedWith(const std::function<void()> &callback) {
	// Closing destroys the box: the callback is copied first.
	const auto copy = callback;
	closeLayer();
	if (copy) {
		copy();
	}
}

void TipBox::setTitle(const QString &text) {
	_titleLabel->setText(text);
	adjustSize();
}

void TipBox::setInfo(const QString &text) {
	_infoLabel->setText(text);
	// The text wraps at its maximum width, so a longer one makes the box higher, not wider.
	adjustSize();
}

void TipBox::parentResized() {
	if (const auto parent = parentWidget()) {
		// Centres the box: 400 wide in a parent of 1000 starts at x = 300. One larger than its
		// parent gets a negative position and overhangs both sides alike.
		move(
			(parent->width() - width()) / 2,
			(parent->height() - height()) / 2);
	}
	update();
}

Image *TipBox::icon() const {
	return _icon;
}

Ui::IconButtonOld *TipBox::closeButton() const {
	return _close;
}

Ui::PushButton *TipBox::confirmButton() const {
	return _confirm;
}

Ui::PushButton *TipBox::cancelButton() const {
	return _cancel;
}

void TipBox::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	auto path = QPainterPath();
	path.addRoundedRect(QRectF(rect()), st::boxRadius, st::boxRadius);
	p.fillPath(path, st::windowBg->b);
}

void TipBox::resizeEvent(QResizeEvent *e) {
	LayerWidget::resizeEvent(e);
}

void showTipBox(std::unique_ptr<TipBox> box, LayerOptions options) {
	// A null box is ignored, so nothing is shown.
	if (!box) {
		return;
	}
	// The caller's pointer is empty after the move; whatever it needs from the box has to be set
	// up before.
	WindowLayers::Instance().showLayer(
		std::move(box),
		options,
		anim::type::normal);
}

} // namespace Dialog
