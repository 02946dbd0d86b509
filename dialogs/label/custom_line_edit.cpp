/*
 * Gives a one-line name field its look and a count of the typed characters. The constructor hands
 * over to prepare(), which sets the font, size, sheet and limit and lays the counter over the
 * right end of the field. From then on textChanged drives it: the sheet is applied again and the
 * counter rewritten, while setTotalChars() keeps the shown limit and the field's own limit equal.
 */
#include "dialogs/label/custom_line_edit.h"

#include "lang/lang_instance.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

namespace Ui {
namespace {

[[nodiscard]] QString Hex(const style::internal::Color &color) {
	return QString::asprintf("%06x", unsigned(color->c.rgb() & 0xFFFFFFu));
}

} // namespace

CustomLineEdit::CustomLineEdit(
	const style::CustomLineEdit &st,
	QWidget *parent)
: RpWidgetBase<QLineEdit, RpWidgetDefaultTraits>(parent)
, _counter(new Ui::PlainLabel(this))
, _st(st) {
	prepare();
}

CustomLineEdit::~CustomLineEdit() = default;

QString CustomLineEdit::StyleSheet(const style::CustomLineEdit &st) {
	// Each arg() fills the lowest marker left, wherever it stands, so the calls below follow the
	// numbers and not the order of the lines. The right padding adds 48 scaled pixels to the
	// margin to keep the text off the counter: a margin of 12 gives 60 at a scale of 100%.
	return QString::fromLatin1(
		"QLineEdit {\n"
		"                color: %1;\n"
		"                background: #ffffff;\n"
		"                border: %2px solid #%3;\n"
		"                border-radius: %4px;\n"
		"                padding-left: %6px;\n"
		"                padding-right: %7px;\n"
		"            }\n"
		"            QLineEdit[text=\"\"] {\n"
		"                color: #%5;\n"
		"                opacity: 1;\n"
		"            }\n"
		"            QLineEdit:focus {\n"
		"                border: %2px solid #%8;\n"
		"            }\n"
		"            QLineEdit:hover {\n"
		"                border: %2px solid #%8;\n"
		"            }"
	).arg(QStringLiteral("black"))
		.arg(st.borderWidth)
		.arg(Hex(st.borderFg))
		.arg(st.radius)
		.arg(Hex(st.placeholderFg))
		.arg(st.textMargins.left())
		.arg(st.textMargins.right() + style::ConvertScale(48))
		.arg(Hex(st.borderFgFocus));
}

void CustomLineEdit::prepare() {
	auto font = this->font();
	font.setPixelSize(style::ConvertScale(14));
	font.setWeight(QFont::Normal);
	setFont(font);
	setFixedSize(_st.width, _st.height);
	setPlaceholderText(
		Lang::details::Current(lng_label_modify_name_placeholder));
	Ui::SetStyleSheet(this, StyleSheet(_st));
	connect(this, &QLineEdit::textChanged, this, [=, this] {
		// The empty-text rule of the sheet follows the text.
		style()->unpolish(this);
		style()->polish(this);
		updateCounter();
	});
	_counter->setFont(font);
	Ui::SetStyleSheet(_counter, QStringLiteral(
		"QLabel { color: #CCCCCC; background: transparent; border: none; }"));
	setTotalChars(30);

	const auto row = new QHBoxLayout(this);
	row->setContentsMargins(_st.textMargins);
	row->addStretch();
	row->addWidget(_counter.data(), 0, Qt::AlignVCenter);
	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CustomLineEdit::setTotalChars(int count) {
	_limit = count;
	setMaxLength(count);
	updateCounter();
}

QString CustomLineEdit::counterText() const {
	return _counter->text();
}

// The size is in UTF-16 units, for the counter as for setMaxLength(): an emoji outside the basic
// plane counts as two.
void CustomLineEdit::updateCounter() {
	_counter->setText(QStringLiteral("%1/%2").arg(text().size()).arg(_limit));
}

} // namespace Ui
