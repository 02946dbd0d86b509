/*
 * Asks for a label's new name and hands the result to callbacks given with show(). The edit keeps
 * its counter and look up to date, while the dialog limits what can be typed and disables the OK
 * button when a change leaves the text blank. The buttons lead to confirm() or cancel(), which run
 * the matching callback, if there is one, and then close. While shown, the dialog also filters the
 * events of the whole application, so that a press outside can close it.
 */
#include "Graphics/widgets/label_name.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QCursor>
#include <QtGui/QPainter>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace Graphics {
namespace {

// Drops the "#" of the "#rrggbb" form, because the style sheet text writes its own before each
// colour; any alpha is lost.
[[nodiscard]] QString Hex(const style::internal::Color &color) {
	return color->c.name(QColor::HexRgb).mid(1);
}

} // namespace

LabelName::LineEdit::LineEdit(QWidget *parent)
: RpWidgetBase<QLineEdit>(parent)
, _counter(new Ui::PlainLabel(this)) {
	prepare();
}

void LabelName::LineEdit::prepare() {
	const auto &st = st::labelName;
	setAttribute(Qt::WA_Hover);
	auto font = this->font();
	font.setPixelSize(12);
	font.setWeight(QFont::Normal);
	setFont(font);
	setFixedHeight(st.editHeight);
	setPlaceholderText(Lang::details::Current(lng_label_modify_name_placeholder));
	// Of the rules that match together the later one wins, so a field both focused and hovered
	// shows the hover border. The right padding is widened by a scaled 48 to keep typed text from
	// running under the counter.
	Ui::SetStyleSheet(this, QString(
		"QLineEdit { color: #000000; background: #ffffff; "
		"border: %1px solid #%2; border-radius: %3px; "
		"padding-left: %4px; padding-right: %5px; }"
		"QLineEdit[text=\"\"] { color: #%6; opacity: 1; }"
		"QLineEdit:focus { border: %1px solid #%7; }"
		"QLineEdit:hover { border: %1px solid #%8; }"
	).arg(st.borderWidth)
		.arg(Hex(st.border))
		.arg(st.radius)
		.arg(st.editMargins.left())
		.arg(st.editMargins.right() + style::ConvertScale(48))
		.arg(Hex(st.placeholderFg))
		.arg(Hex(st.borderFocus))
		.arg(Hex(st.borderOver)));

	_counter->setFont(st::normalFont);
	_counter->setText(QString("0/%1").arg(kMaxLength));
	auto palette = _counter->palette();
	palette.setBrush(QPalette::All, QPalette::Text, QColor(0xCC, 0xCC, 0xCC));
	palette.setBrush(QPalette::All, QPalette::WindowText, QColor(0xCC, 0xCC, 0xCC));
	_counter->setPalette(palette);
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(st.editMargins);
	layout->addStretch();
	layout->addWidget(_counter.data());

	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	connect(this, &QLineEdit::textChanged, this, [=, this](const QString &text) {
		// The [text=""] rule is matched again only when the widget is polished; without this the
		// placeholder colour would stay on after the first character is typed.
		style()->polish(this);
		// size() counts UTF-16 units, so a character outside the basic plane counts as 2.
		_counter->setText(QString("%1/%2").arg(text.size()).arg(kMaxLength));
	});
}

QString LabelName::LineEdit::counterText() const {
	return _counter->text();
}

LabelName::LabelName(const QString &name, QWidget *parent)
: RpWidgetBase<QDialog>(parent)
, _title(new Ui::Label(
	this,
	Lang::details::Current(lng_label_modify_name),
	st::defaultLabel))
, _edit(new LineEdit(this))
, _ok(new Ui::PushButton(
	Lang::details::Current(lng_ok),
	this,
	st::labelName.okButton))
, _cancel(new Ui::PushButton(
	Lang::details::Current(lng_cancel),
	this,
	st::labelName.cancelButton)) {
	const auto &st = st::labelName;
	for (const auto button : { _ok.data(), _cancel.data() }) {
		button->setFixedHeight(button == _ok.data()
			? st.okButton.height
			: st.cancelButton.height);
		button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	}
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	setFixedSize(st.size);
	setAttribute(Qt::WA_TranslucentBackground);
	setObjectName("LabelNameClass");

	// The pattern must match the whole text, so "a.b" is refused at the dot. The star lets an
	// empty text through; blank names are held back by the button's state instead.
	_edit->setValidator(new QRegularExpressionValidator(
		QRegularExpression("[^.<>:/\\\\|?*]*"),
		_edit.data()));
	_edit->setMaxLength(kMaxLength);
	_edit->setText(name);
	connect(_edit.data(), &QLineEdit::textChanged, this, [=, this](
			const QString &text) {
		// Spaces alone count as blank, since confirm() trims the name before passing it on.
		if (text.trimmed().isEmpty()) {
			_ok->setDisabled(true);
		} else if (_ok->isDisabled()) {
			_ok->setDisabled(false);
		}
	});

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(st.margins);
	layout->setSpacing(0);
	layout->addWidget(_title.data());
	layout->addSpacing(st.rowSkip);
	layout->addWidget(_edit.data());
	layout->addSpacing(st.rowSkip);
	const auto row = new QHBoxLayout();
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(0);
	row->addStretch();
	row->addWidget(_cancel.data());
	row->addSpacing(st.buttonSkip);
	row->addWidget(_ok.data());
	layout->addLayout(row);

	_ok->assignClickCallback([=, this] { confirm(); });
	_cancel->assignClickCallback([=, this] { cancel(); });
}

// Covers a dialog destroyed while still shown; removing a filter that is already gone does
// nothing.
LabelName::~LabelName() {
	qApp->removeEventFilter(this);
}

void LabelName::show(
		std::function<void(const QString &)> onSave,
		std::function<void()> onCancel) {
	_onSave = std::move(onSave);
	_onCancel = std::move(onCancel);
	setVisible(true);
	QDialog::show();
}

LabelName::LineEdit *LabelName::edit() const {
	return _edit.data();
}

Ui::PushButton *LabelName::okButton() const {
	return _ok.data();
}

Ui::PushButton *LabelName::cancelButton() const {
	return _cancel.data();
}

void LabelName::confirm() {
	if (_onSave) {
		// The document changed its name; marked first, so that a callback
		// that saves the document under the name leaves it saved.
		if (const auto scene = CurrentScene()) {
			if (const auto view = scene->view()) {
				view->setSaved(false);
			}
		}
		_onSave(_edit->text().trimmed());
	}
	close();
}

void LabelName::cancel() {
	if (_onCancel) {
		_onCancel();
	}
	close();
}

void LabelName::showEvent(QShowEvent *e) {
	RpWidgetBase<QDialog>::showEvent(e);
	// Installing the same filter again only moves it to the front, so repeated shows do not stack
	// up.
	qApp->installEventFilter(this);
}

void LabelName::closeEvent(QCloseEvent *e) {
	qApp->removeEventFilter(this);
	e->accept();
}

bool LabelName::eventFilter(QObject *object, QEvent *e) {
	// A window's geometry() and the cursor position are both in screen coordinates, so they can be
	// compared directly. Presses sent to objects without a name are passed over. Neither callback
	// runs on this way out.
	if (e->type() == QEvent::MouseButtonPress
		&& !object->objectName().isEmpty()
		&& !geometry().contains(QCursor::pos())) {
		close();
	}
	return QDialog::eventFilter(object, e);
}

void LabelName::paintEvent(QPaintEvent*) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	// The window is translucent, so this shape is its visible body and the corners outside the
	// radius stay clear.
	p.setBrush(Qt::white);
	p.setPen(QPen(QColor(0xF8, 0xF8, 0xF8), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
	const auto radius = style::ConvertScale(8);
	p.drawRoundedRect(rect(), radius, radius);
}

} // namespace Graphics
