/*
 * Shows a card with a title, a subtitle beside a switch, a description and a close button. The
 * constructor styles the texts at their design widths. prepare then fixes the text heights before
 * the card's size, because that size is computed from them, and connects the controls. resizeEvent
 * places the children by the same measures, and paintEvent draws only the card behind them.
 */
#include "dialogs/privacy_settings.h"

#include "core/core_settings.h"
#include "dialogs/about_app.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "styles/style_Dialog.h"
#include "ui/painter.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/switch_button.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace Dialog {
namespace {

void StyleLabel(
		Ui::PlainLabel *label,
		const QString &text,
		int pixelSize,
		const QColor &color,
		int width) {
	auto font = CurrentSettings().defaultFont();
	// Callers pass unscaled design pixels; the font size and the width are both scaled here.
	font.setPixelSize(style::ConvertScale(pixelSize));
	font.setWeight(QFont::Normal);
	label->setFont(font);
	auto palette = label->palette();
	palette.setColor(QPalette::WindowText, color);
	label->setPalette(palette);
	const auto scaled = style::ConvertScale(width);
	label->setFixedWidth(scaled);
	label->setMaximumWidth(scaled);
	label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	label->setText(text);
}

} // namespace

PrivacySettings::PrivacySettings(QWidget *parent)
: Content(parent)
, _title(new Ui::PlainLabel(this))
, _subtitle(new Ui::PlainLabel(this))
, _description(new Ui::PlainLabel(this))
, _close(new Ui::IconButtonOld(this, st::privacySettings.closeButton))
, _switch(new Ui::SwitchButton(this, st::privacySettings.switchButton)) {
	StyleLabel(
		_title,
		Lang::details::Current(lng_msg_1_9_0_8),
		20,
		QColor(0x1F, 0x21, 0x24),
		330);
	StyleLabel(
		_subtitle,
		Lang::details::Current(lng_msg_1_9_0_9),
		16,
		QColor(0x20, 0x20, 0x20),
		330);
	StyleLabel(
		_description,
		Lang::details::Current(lng_msg_1_9_0_10),
		14,
		QColor(0x84, 0x84, 0x84),
		390);
}

void PrivacySettings::prepare() {
	const auto &about = st::defaultAboutApp.closeButton;
	_close->setFixedSize(about.width, about.height);
	_close->assignClickCallback([=, this] {
		Core::WriteSettings();
		closeDialog();
	});

	// Each text as high as its lines at its fixed width, descenders
	// included: a word-wrapped label's own size hint guesses another width.
	for (const auto label : { _subtitle, _description }) {
		label->ensurePolished();
		label->setWordWrap(true);
		if (label == _subtitle) {
			// The width must be settled before the height is asked for below, since heightForWidth
			// depends on it.
			label->setFixedWidth(BalancedLineWidth(label, label->width()));
		}
		label->setFixedHeight(label->heightForWidth(label->width()));
	}
	// Texts longer than the design's card make the card taller rather
	// than cut.
	const auto &size = st::privacySettings.size;
	// At 100% scale, a subtitle 40 high puts the description at 125; with a description 100 high
	// the card needs 125 + 100 + 20 = 245. The design's height stays if it is larger.
	setFixedSize(
		size.width(),
		std::max(
			size.height(),
			descriptionTop()
				+ _description->height()
				+ style::ConvertScale(20)));

	{
		// The stored value is shown before the subscription below starts, with Qt signals blocked,
		// so that it is not taken for a flip. Any value other than 1 shows as off.
		const auto blocker = QSignalBlocker(_switch);
		_switch->setChecked(CurrentSettings().dataCollection() == 1);
	}
	_switch->statusChanged(
	) | rpl::start_with_next([](bool on) {
		// Captures nothing and changes the settings in memory only; the close callback above
		// writes them out.
		CurrentSettings().setDataCollection(on ? 1 : 0);
	}, _switchLifetime);
}

// prepare and resizeEvent both use this, so the card's height and the description's place agree.
// The subtitle starts at 77 with 8 left below it: at 100% scale a height of 20 gives 105, so 115
// holds, while 40 gives 125.
int PrivacySettings::descriptionTop() const {
	// Below a subtitle that takes more than one line.
	return std::max(
		style::ConvertScale(115),
		style::ConvertScale(77 + 8) + _subtitle->height());
}

void PrivacySettings::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	const auto radius = st::privacySettings.radius;
	auto card = QPainterPath();
	card.setFillRule(Qt::WindingFill);
	card.addRoundedRect(QRectF(rect()), radius, radius);
	p.fillPath(card, st::windowBg->b);

	auto outline = QPainterPath();
	outline.addRoundedRect(
		QRectF(0.5, 0.5, width() - 1., height() - 1.),
		radius,
		radius);
	auto pen = QPen(
		QColor(0xEE, 0xEE, 0xEE),
		style::ConvertScale(1),
		Qt::SolidLine,
		Qt::SquareCap,
		Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	p.drawPath(outline);
}

void PrivacySettings::resizeEvent(QResizeEvent *e) {
	setSize(size());
	const auto skip = style::ConvertScale(20);
	_title->move(skip, skip);
	_subtitle->move(skip, style::ConvertScale(77));
	_description->move(skip, descriptionTop());
	_close->move(width() - skip - _close->width(), skip);
	_switch->move(width() - skip - _switch->width(), style::ConvertScale(75));
	Content::resizeEvent(e);
}

} // namespace Dialog
