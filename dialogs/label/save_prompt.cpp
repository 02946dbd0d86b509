/*
 * Builds and shows a three-button question about saving, then runs the callback that belongs to
 * the button pressed. The showSave() overloads wrap a Save in an object_ptr, parent it to the
 * dialog window and hand it to show(). The constructor settles the final texts, prepare() turns
 * them into a title and buttons, and paintEvent() draws the question itself, as it has no label
 * widget.
 */
#include "dialogs/label/save_prompt.h"

#include "dialogs/dialog_title.h"
#include "lang/lang_instance.h"
#include "ui/painter.h"
#include "ui/widgets/push_button.h"
#include "window/dialog_host.h"

#include <QtGui/QPainter>

namespace Dialog {
namespace {

// An empty text means the default phrase, so a caller may fill in just the texts it changes.
[[nodiscard]] QString Or(const QString &text, ushort key) {
	return text.isEmpty() ? Lang::details::Current(key) : text;
}

} // namespace

Save::Save(
	QString title,
	QString text,
	QString saveText,
	QString notSaveText,
	QString cancelText,
	std::function<void()> onSave,
	std::function<void()> onNotSave,
	const style::Save &st,
	bool confirmTitle,
	QWidget *parent)
: Content(parent)
, _title(Or(title, lng_default_title))
, _text(Or(text, lng_whether_save_desc))
, _saveText(Or(saveText, lng_save_title))
, _notSaveText(Or(notSaveText, lng_save_not))
, _cancelText(Or(cancelText, lng_cancel))
, _onSave(std::move(onSave))
, _onNotSave(std::move(onNotSave))
, _confirmTitle(confirmTitle) {
	// Every look comes from the one style of the prompt.
	Q_UNUSED(st);
}

Save::Save(
	std::function<void()> onSave,
	std::function<void()> onNotSave,
	QWidget *parent)
: Save(
	QString(),
	QString(),
	QString(),
	QString(),
	QString(),
	std::move(onSave),
	std::move(onNotSave),
	st::defalutSaveConfirm,
	false,
	parent) {
}

Save::~Save() = default;

QString Save::titleText() const {
	return _title;
}

QString Save::questionText() const {
	return _text;
}

// Index 0 is save, 1 is not save, and other values, -1 or 7 alike, give the cancel text.
QString Save::buttonText(int index) const {
	return (index == 0) ? _saveText : (index == 1) ? _notSaveText : _cancelText;
}

void Save::prepare() {
	const auto &st = st::defalutSaveConfirm;
	if (_confirmTitle) {
		setTitle(object_ptr<Title>(new ConfirmTitle(_title, this, nullptr)));
	} else {
		setTitle(object_ptr<Title>(new DefaultTitle(_title, this, nullptr)));
	}
	const auto add = [&](
			const QString &text,
			const style::PushButton &button,
			std::function<void()> callback) {
		// The button's closure copies the callback by value, since the parameters of add are gone
		// by the time of a click.
		addButton(
			object_ptr<Ui::AbstractButton>(
				new Ui::PushButton(text, this, button)),
			[=, this] {
				// Closed first: the answer may open another box.
				closeDialog();
				// Cancel passes nullptr, and calling an empty std::function would throw.
				if (callback) {
					callback();
				}
			});
	};
	add(_saveText, st.saveButton, _onSave);
	add(_notSaveText, st.discardButton, _onNotSave);
	add(_cancelText, st.cancelButton, nullptr);
	setButtonMargins(st.buttonMargins);
	setSize(st.size);
}

void Save::paintEvent(QPaintEvent *e) {
	// The base paints first, so that the question lands on top of whatever it draws.
	Content::paintEvent(e);
	const auto &st = st::defalutSaveConfirm;
	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	p.setPen(st.textFg->c);
	p.setFont(st.textFont);
	p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, _text);
}

void showSave(std::function<void()> onSave, std::function<void()> onNotSave) {
	show(
		object_ptr<Content>(new Save(
			std::move(onSave),
			std::move(onNotSave),
			Window::DialogWindow())),
		LayerOption::KeepShown);
}

void showSave(
		const SaveArgs &args,
		std::function<void()> onSave,
		std::function<void()> onNotSave) {
	// A null style turns into the default one here, because the next overload takes a reference.
	showSave(
		args.title,
		args.text,
		args.saveText,
		args.notSaveText,
		args.cancelText,
		std::move(onSave),
		std::move(onNotSave),
		args.st ? *args.st : st::defalutSaveConfirm,
		args.confirmTitle,
		args.options);
}

void showSave(
		QString title,
		QString text,
		QString saveText,
		QString notSaveText,
		QString cancelText,
		std::function<void()> onSave,
		std::function<void()> onNotSave,
		const style::Save &st,
		bool confirmTitle,
		LayerOptions options) {
	show(
		object_ptr<Content>(new Save(
			title,
			text,
			saveText,
			notSaveText,
			cancelText,
			std::move(onSave),
			std::move(onNotSave),
			st,
			confirmTitle,
			Window::DialogWindow())),
		options);
}

} // namespace Dialog
