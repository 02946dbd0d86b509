#include "dialogs/confirm_box.h"

#include "dialogs/dialog_title.h"
#include "lang/lang_instance.h"
#include "ui/painter.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>

namespace Dialog {
namespace {

constexpr auto kCloseDelay = 5;

} // namespace

Confirm::Confirm(
	const QString &title,
	const QString &text,
	const QString &description,
	const QString &confirmText,
	const QString &cancelText,
	const QString &checkText,
	std::function<void(bool checked)> confirmed,
	std::function<void()> cancelled,
	const style::Confirm &st,
	bool confirmTitle,
	bool confirmLoading,
	QWidget *parent)
: Content(parent)
, _title(title)
, _text(text)
, _description(description)
, _confirmText(confirmText)
, _cancelText(cancelText)
, _checkText(checkText)
, _confirmed(std::move(confirmed))
, _cancelled(std::move(cancelled))
, _st(st)
, _confirmTitle(confirmTitle)
, _confirmLoading(confirmLoading) {
}

void Confirm::prepare() {
	if (_confirmTitle) {
		setTitle(object_ptr<Title>(new ConfirmTitle(_title, this, nullptr)));
	} else {
		const auto text = _title.isEmpty()
			? Lang::details::Current(lng_default_title)
			: _title;
		setTitle(object_ptr<Title>(new DefaultTitle(text, this, nullptr)));
	}
	if (!_checkText.isEmpty()) {
		_checkBox = addCheckBox(
			object_ptr<Ui::CheckBox>(
				new Ui::CheckBox(_checkText, this, _st.checkBox)),
			nullptr);
		setCheckBoxLeftMargin(_st.checkBoxLeft);
		setCheckBoxBottomMargin(_st.checkBoxBottom);
		setCheckBoxButtonCenterOffsetY(_st.checkBoxCenterOffsetY);
	}
	addButton(
		object_ptr<Ui::AbstractButton>(new Ui::PushButton(
			_confirmText,
			this,
			_st.confirmButton,
			_confirmLoading)),
		[=, this] {
			closeSoon();
			const auto checked = _checkBox && _checkBox->isChecked();
			// A copy: the callback may replace the box, destroying it.
			if (const auto confirmed = _confirmed) {
				confirmed(checked);
			}
		});
	if (!_cancelText.isEmpty()) {
		addButton(
			object_ptr<Ui::AbstractButton>(new Ui::PushButton(
				_cancelText,
				this,
				_st.cancelButton,
				false)),
			[=, this] {
				closeSoon();
				if (const auto cancelled = _cancelled) {
					cancelled();
				}
			});
	}
	setButtonMargins(_st.buttonMargins);
	setSize(_st.size);
}

void Confirm::closeSoon() {
	// Bound to the box: a box destroyed meanwhile never sees the timer.
	QTimer::singleShot(kCloseDelay, this, [=, this] {
		if (!isHidden()) {
			closeDialog();
		}
	});
}

QRect Confirm::textArea() const {
	const auto sides = style::ConvertScale(20);
	const auto ends = style::ConvertScale(5);
	return rect().marginsRemoved(QMargins(sides, ends, sides, ends));
}

void Confirm::normalizeStretches() {
	if (_st.titleStretch < 1) {
		_st.titleStretch = 1;
	}
	if (_st.textStretch < 1) {
		_st.textStretch = 1;
	}
}

QRect Confirm::textRect() const {
	const auto area = textArea();
	if (_description.isEmpty()) {
		return area;
	}
	const auto text = std::max(_st.titleStretch, 1);
	const auto description = std::max(_st.textStretch, 1);
	const auto height = area.height() * text / (text + description)
		- style::ConvertScale(5);
	return QRect(area.x(), area.y(), area.width(), height);
}

QRect Confirm::descriptionRect() const {
	if (_description.isEmpty()) {
		return QRect();
	}
	const auto area = textArea();
	const auto main = textRect();
	const auto text = std::max(_st.titleStretch, 1);
	const auto description = std::max(_st.textStretch, 1);
	const auto height = area.height() * description / (text + description)
		- style::ConvertScale(5);
	return QRect(
		area.x(),
		main.bottom() + _st.textSkip,
		area.width(),
		height);
}

void Confirm::paintEvent(QPaintEvent *e) {
	Content::paintEvent(e);

	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	normalizeStretches();
	p.setFont(_st.titleFont);
	p.setPen(_st.titleFg->p);
	p.drawText(textRect(), _st.titleAlign | Qt::TextWordWrap, _text);
	if (!_description.isEmpty()) {
		p.setFont(_st.textFont);
		p.setPen(_st.textFg->p);
		p.drawText(
			descriptionRect(),
			_st.textAlign | Qt::TextWordWrap,
			_description);
	}
}

void showConfirm(
		const ConfirmArgs &args,
		std::function<void(bool checked)> confirmed,
		std::function<void()> cancelled) {
	show(
		object_ptr<Content>(new Confirm(
			args.title,
			args.text,
			args.description,
			args.confirmText,
			args.cancelText,
			args.checkText,
			std::move(confirmed),
			std::move(cancelled),
			args.st,
			args.confirmTitle,
			args.confirmLoading)),
		args.options);
}

} // namespace Dialog
