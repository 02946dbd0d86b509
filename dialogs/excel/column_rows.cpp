/*
 * Builds the rows of a column list, where a check box names a column and a field beside it shows
 * the chosen kinds as small closable tags. The row's owner pushes state in through refresh(),
 * which rebuilds the tags and keeps the types for the picker that a click on the field opens. User
 * actions go the other way as events: a click on the check box or on a tag's cross is only
 * reported, and the row's tags change at the next refresh(). Two free functions do the geometry on
 * plain numbers, one choosing how many tags fit before a "+N" tag, the other keeping the picker
 * inside the dialog. Sizes pass through S() to follow the interface scale.
 */
#include "dialogs/excel/column_rows.h"

#include "dialogs/dialog_content.h"
#include "dialogs/excel/select_column_types.h"
#include "lang/lang_instance.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"
#include "ui/plain_tool_tip.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QVariant>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <QtWidgets/QPushButton>

namespace Dialog {
namespace {

// Sizes at 100 %, taken at the interface scale.
constexpr auto kFieldWidth = 208;
constexpr auto kFieldHeight = 32;
constexpr auto kTagInset = 6;
constexpr auto kTagSpacing = 4;
// Strip at the field's right end that refresh() keeps free of tags.
constexpr auto kArrowWidth = 20;
constexpr auto kRowHeight = 44;
constexpr auto kCheckTextWidth = 116;

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

// The widget's own font at the interface scale.
void ScaleFont(QWidget *widget) {
	widget->setFont(style::AtInterfaceScale(widget->font()));
}

// The overflow tag has no name of its own and yields an empty string. With no default case, the
// compiler can warn when a new kind is left out.
[[nodiscard]] QString KindName(ButtonType kind) {
	switch (kind) {
	case ButtonType::Text: return Lang::details::Current(lng_leftbar_text);
	case ButtonType::BarCode: return Lang::details::Current(lng_leftbar_barcode);
	case ButtonType::QrCode: return Lang::details::Current(lng_leftbar_qrcode);
	case ButtonType::Rfid: return Lang::details::Current(lng_leftbar_rfid);
	case ButtonType::All: break;
	}
	return QString();
}

// Returns the first recognised kind in the map's key order, or -1 if there is none. The numbers
// must match ButtonType, because refresh() casts the slot straight to it.
[[nodiscard]] int SlotOf(const QMap<Core::GraphicsType, int> &map) {
	for (auto i = map.begin(); i != map.end(); ++i) {
		switch (i.key()) {
		case Core::GraphicsType::Text: return 0;
		case Core::GraphicsType::BarCode: return 1;
		case Core::GraphicsType::QrCode: return 2;
		case Core::GraphicsType::Rfid: return 3;
		default: break;
		}
	}
	return -1;
}

} // namespace

// Places a prefix of the tags, so a narrow tag after one that did not fit is not tried. With
// widths 80, 80, 60, room 178, spacing 4 and a "+N" width of 30, two tags take 164, but 164 + 4 +
// 30 = 198 is too wide. One tag is given up, 80 + 4 + 30 = 114 fits, and the result is 1 placed, 2
// overflowing.
TagPlacement LayoutColumnTags(
		const std::vector<int> &widths,
		int room,
		int spacing,
		const std::function<int(int count)> &overflowWidth) {
	auto placed = 0;
	auto total = 0;
	for (const auto width : widths) {
		const auto next = total + (placed ? spacing : 0) + width;
		if (next > room) {
			break;
		}
		total = next;
		++placed;
	}
	auto left = int(widths.size()) - placed;
	while (left > 0) {
		// The "+N" width is asked for again on each pass, since N grows as tags are given up. With
		// no tag left to give up the loop ends even if "+N" itself is too wide, so the result
		// still counts the tags.
		const auto fits = total + (placed ? spacing : 0) + overflowWidth(left)
			<= room;
		if (fits || placed == 0) {
			break;
		}
		--placed;
		++left;
		total = 0;
		for (auto i = 0; i != placed; ++i) {
			total += (i ? spacing : 0) + widths[i];
		}
	}
	return { placed, left };
}

TextWithCloseButton::TextWithCloseButton(
	QWidget *parent,
	ButtonType kind,
	const QString &text,
	bool closable)
: QWidget(parent)
, _kind(kind) {
	setAttribute(Qt::WA_StyledBackground);
	setMouseTracking(true);
	// The text's size in the sheet too: under the program's style sheet a
	// widget sheet of its own may put the font back to the sheet's.
	Ui::SetStyleSheet(this, QStringLiteral(
		"QWidget{background: #F2F3F5; border: none; border-radius: %1px;"
		"font-size: %2px;}"
	).arg(S(2)).arg(QFontInfo(style::AtInterfaceScale(font())).pixelSize()));
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(S(4), 0, S(4), 0);
	layout->setSpacing(S(2));
	// A column's title is the book's own text.
	_label = new Ui::PlainLabel(this);
	// An empty text selects the kind's name; refresh() relies on this for its kind tags.
	_label->setText(text.isEmpty() ? KindName(kind) : text);
	ScaleFont(_label);
	layout->addWidget(_label);
	if (closable) {
		_close = new QPushButton(QStringLiteral("\u00D7"), this);
		_close->setFlat(true);
		ScaleFont(_close);
		_close->setFixedSize(S(14), S(14));
		_close->setCursor(Qt::PointingHandCursor);
		layout->addWidget(_close);
		connect(_close, &QPushButton::clicked, this, [=, this] {
			_closed.fire({});
		});
	}
	// The width is fixed here, after the label's font is scaled, so refresh() can measure a tag
	// that was never shown. At 100 % the extra is 8 for the two margins, plus 16 for the cross and
	// its spacing: a 40 wide label gives 64 with a cross and 48 without.
	setFixedSize(
		_label->sizeHint().width() + S((closable ? 16 : 0) + 8),
		S(22));
}

QString TextWithCloseButton::text() const {
	return _label->text();
}

ColumnSelectionRow::ColumnSelectionRow(
	QWidget *parent,
	int column,
	const QString &name,
	bool enabled,
	bool rfidEnabled)
: QWidget(parent)
, _column(column)
, _enabled(enabled) {
	setObjectName(QStringLiteral("columnSelectionRow"));
	setProperty("columnIndex", QVariant(column));
	setFixedHeight(S(kRowHeight));
	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(S(12), S(4), S(12), S(4));
	layout->setSpacing(S(layout->spacing()));
	// A disabled column shows a message in place of its name.
	_check = new QCheckBox(
		enabled
			? name
			: Lang::details::Current(lng_msg_1_8_0_17),
		this);
	_check->setEnabled(enabled);
	_check->setCursor(Qt::PointingHandCursor);
	ScaleFont(_check);
	const auto metrics = QFontMetrics(_check->font());
	const auto checkRoom = S(kCheckTextWidth);
	if (metrics.horizontalAdvance(_check->text()) > checkRoom) {
		// The tool tip must be set before the text is cut, as it is read back from the check box.
		_check->setToolTip(Ui::PlainToolTip(_check->text()));
		_check->setText(
			metrics.elidedText(_check->text(), Qt::ElideRight, checkRoom));
	}
	layout->addWidget(_check, 1, Qt::AlignVCenter);
	const auto area = new QWidget(this);
	const auto fieldWidth = S(kFieldWidth);
	const auto fieldHeight = S(kFieldHeight);
	area->setFixedSize(fieldWidth, fieldHeight);
	_field = new QPushButton(area);
	_field->setObjectName(QStringLiteral("columnTypeDropDown"));
	_field->setFixedSize(fieldWidth, fieldHeight);
	ScaleFont(_field);
	_field->setEnabled(enabled);
	_field->setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(_field, QStringLiteral(
		"QPushButton{text-align:left;padding-left:%1px;background:#FFFFFF;"
		"border:%2px solid #EAEBEF;border-radius:%3px;color:#A0A3A8;}"
		"QPushButton:hover{border-color:#1FABA5;}"
	).arg(S(8)).arg(S(1)).arg(S(4)));
	// A sibling of the field laid over it, not its child, so a click on a tag's cross does not
	// also press the field.
	_tagArea = new QWidget(area);
	_tagArea->setObjectName(QStringLiteral("buttonContainer"));
	_tagArea->setAttribute(Qt::WA_TransparentForMouseEvents, false);
	const auto tags = new QHBoxLayout(_tagArea);
	tags->setContentsMargins(0, 0, 0, 0);
	tags->setSpacing(S(kTagSpacing));
	if (!enabled) {
		// Sized to its text inside the insets and centred; a text wider
		// than that is elided with the whole text as its tool tip.
		const auto text = Lang::details::Current(
			lng_import_column_type_error_tips);
		const auto notice = new Ui::PlainLabel(area);
		notice->setObjectName(QStringLiteral("columnTypeDisabledTips"));
		notice->setAlignment(Qt::AlignCenter);
		Ui::SetStyleSheet(notice, QStringLiteral("background:transparent;color:#A0A3A8;"));
		ScaleFont(notice);
		const auto room = fieldWidth - 2 * S(kTagInset);
		const auto noticeMetrics = QFontMetrics(notice->font());
		if (noticeMetrics.horizontalAdvance(text) > room) {
			notice->setToolTip(text);
			notice->setText(noticeMetrics.elidedText(text, Qt::ElideRight, room));
		} else {
			notice->setText(text);
		}
		// Centred by hand in the field: at 100 % a 100 wide notice starts at (208 - 100) / 2 = 54.
		const auto width = std::min(notice->sizeHint().width(), room);
		notice->setGeometry(
			(fieldWidth - width) / 2,
			0,
			width,
			fieldHeight);
		_notice = notice;
		_tagArea->hide();
	}
	layout->addWidget(area, 0, Qt::AlignVCenter);

	_picker = new SelectColumnTypes(this, rfidEnabled);
	_picker->columnIndex = column;
	_picker->hide();
	// Listens to clicked, which setChecked() does not emit, so the event stands for a click and
	// not for a state set by code.
	connect(_check, &QCheckBox::clicked, this, [=, this](bool on) {
		_checks.fire_copy(on);
	});
	connect(_field, &QPushButton::clicked, this, [=, this] { openPicker(); });
}

// QRect's right() and bottom() are the last pixels inside, hence the + 1. For an anchor at (180,
// 250) sized 208 x 32, a 240 x 120 popup and bounds of 400 x 300 from the origin, x moves left
// from 180 to 160. Below, 284 + 120 passes 300, so y becomes 250 - 2 - 120 = 128.
QPoint PlacePopupInside(QRect anchor, QSize size, QRect bounds) {
	constexpr auto kGap = 2;
	auto x = std::min(anchor.left(), bounds.right() + 1 - size.width());
	// Applied after the right edge limit, so a popup wider than the bounds keeps its left edge
	// visible.
	x = std::max(x, bounds.left());
	auto y = anchor.bottom() + 1 + kGap;
	if (y + size.height() > bounds.bottom() + 1) {
		const auto above = anchor.top() - kGap - size.height();
		// With room on neither side it ends at the dialog's bottom, over
		// the field, so that none of its entries stands past the edge.
		y = (above >= bounds.top())
			? above
			: std::max(bounds.top(), bounds.bottom() + 1 - size.height());
	}
	return QPoint(x, y);
}

void ColumnSelectionRow::openPicker() {
	if (!_enabled) {
		return;
	}
	// The list is filled and the size adjusted first, because the placement below uses the
	// picker's final size.
	_picker->setColumnTypeList(_types);
	_picker->adjustSize();
	// Inside the dialog the row belongs to, else inside its window.
	auto host = window();
	for (auto w = parentWidget(); w; w = w->parentWidget()) {
		if (dynamic_cast<Content*>(w)) {
			host = w;
			break;
		}
	}
	const auto anchor = QRect(_field->mapToGlobal(QPoint()), _field->size());
	const auto bounds = QRect(host->mapToGlobal(QPoint()), host->size());
	// These are global coordinates, which needs the picker to be a window of its own although the
	// row is its parent.
	_picker->move(PlacePopupInside(anchor, _picker->size(), bounds));
	_picker->show();
	_picker->raise();
}

std::vector<TextWithCloseButton*> ColumnSelectionRow::tags() const {
	auto result = std::vector<TextWithCloseButton*>();
	for (const auto child : _tagArea->findChildren<TextWithCloseButton*>(
			QString(),
			Qt::FindDirectChildrenOnly)) {
		// Skips tags that refresh() has hidden but the event loop has not deleted yet. isHidden(),
		// unlike isVisible(), still counts shown tags while the row itself is off screen. A "+N"
		// tag is included.
		if (!child->isHidden()) {
			result.push_back(child);
		}
	}
	return result;
}

void ColumnSelectionRow::refresh(bool checked, const ColumnTypes &types) {
	_types = types;
	{
		// Keeps listeners attached through checkBox() from taking this update for a change by the
		// user.
		const auto blocker = QSignalBlocker(_check);
		_check->setChecked(checked);
	}
	if (!_enabled) {
		_field->setText(QString());
		return;
	}
	const auto layout = _tagArea->layout();
	// takeAt() hands over the item but not its widget, so both are released here. The widget goes
	// through deleteLater() because refresh() may be running inside the click of the very tag
	// being removed.
	while (const auto item = layout->takeAt(0)) {
		if (const auto widget = item->widget()) {
			widget->hide();
			widget->deleteLater();
		}
		delete item;
	}
	// Flags per kind merge duplicates and put the tags in ButtonType order, whatever the order of
	// the types.
	auto used = std::array<bool, 4>{};
	for (const auto &map : types) {
		if (const auto slot = SlotOf(map); slot >= 0) {
			used[slot] = true;
		}
	}
	auto made = std::vector<TextWithCloseButton*>();
	for (auto slot = 0; slot != 4; ++slot) {
		if (!used[slot]) {
			continue;
		}
		const auto tag = new TextWithCloseButton(
			_tagArea,
			ButtonType(slot),
			QString(),
			true);
		const auto kind = slot;
		tag->closedEvent() | rpl::start_with_next([=, this](rpl::empty_value) {
			_tagClosed.fire_copy(kind);
		}, _lifetime);
		made.push_back(tag);
	}
	auto widths = std::vector<int>();
	for (const auto tag : made) {
		widths.push_back(tag->width());
	}
	// At 100 % this leaves 208 - 20 - 6 - 4 = 178 for the tags.
	const auto room = std::max(
		_field->width() - S(kArrowWidth) - S(kTagInset) - S(kTagSpacing),
		0);
	const auto overflowWidth = [&](int count) {
		// Measures a real, never shown tag, so the estimate follows the same font and margins as
		// the one added below.
		const auto probe = TextWithCloseButton(
			nullptr,
			ButtonType::All,
			QStringLiteral("+%1").arg(count),
			false);
		return probe.width();
	};
	const auto placement = LayoutColumnTags(
		widths,
		room,
		S(kTagSpacing),
		overflowWidth);
	for (auto i = 0; i != int(made.size()); ++i) {
		if (i < placement.placed) {
			layout->addWidget(made[i]);
			made[i]->show();
		} else {
			made[i]->hide();
			made[i]->deleteLater();
		}
	}
	if (placement.overflow > 0) {
		const auto more = new TextWithCloseButton(
			_tagArea,
			ButtonType::All,
			QStringLiteral("+%1").arg(placement.overflow),
			false);
		layout->addWidget(more);
		more->show();
	}
	// No recognised kind at all. The hint appears only for an empty list; types without a known
	// kind leave the field blank. The zero width keeps the tag area from covering the field.
	if (!placement.placed && !placement.overflow) {
		_tagArea->resize(0, _field->height());
		_field->setText(types.isEmpty()
			? Lang::details::Current(lng_import_column_type_commons_tips)
			: QString());
	} else {
		_field->setText(QString());
		// The area must take its size from the new tags before it can be centred: a 22 high tag in
		// the 32 high field sits 5 down.
		_tagArea->adjustSize();
		_tagArea->move(
			_field->x() + S(kTagInset),
			_field->y() + (_field->height() - _tagArea->height()) / 2);
		_tagArea->show();
		_tagArea->raise();
	}
}

} // namespace Dialog
