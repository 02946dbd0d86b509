/*
 * A popup in which the user picks the element types a spreadsheet column feeds: text, a bar code,
 * a QR-style code or an RFID encoding. Each type but text pairs a check box with an exclusive
 * group of entries, and the two are kept in step from both sides. User clicks end in
 * columnTypeChange(), which rebuilds the whole list from the widgets and fires it with
 * columnIndex. setColumnTypeList() goes the other way, from a list to the widgets, with a flag
 * that holds those changes back.
 */
#include "dialogs/excel/select_column_types.h"

#include "core/core_settings.h"
#include "dialogs/dialog_hooks.h"
#include "lang/lang_instance.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_font.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace Dialog {
namespace {

// The position of a name in these arrays is the number carried in the column types, so reordering
// them changes the meaning of existing numbers.
const auto kBarCodes = std::array<const char*, 14>{
	"Code128", "Code39", "Code93", "EAN8", "EAN13", "Code128A",
	"Code128B", "Code128C", "UPC-A", "UPC-E", "GS1-128", "Codabar",
	"ITF-14", "Interleaved 2 of 5",
};
const auto kQrCodes = std::array<const char*, 3>{
	"QRCode", "PDF417", "DataMatrix",
};
const auto kRfids = std::array<const char*, 2>{ "ASCII", "HEX" };

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

// The widget's own font at the interface scale.
void ScaleFont(QWidget *widget) {
	widget->setFont(style::AtInterfaceScale(widget->font()));
}

template <size_t N>
QButtonGroup *MakeGroup(
		QWidget *parent,
		QVBoxLayout *layout,
		const std::array<const char*, N> &names) {
	const auto group = new QButtonGroup(parent);
	group->setExclusive(true);
	const auto entries = new QWidget(parent);
	const auto grid = new QGridLayout(entries);
	grid->setContentsMargins(S(24), 0, 0, 0);
	grid->setSpacing(S(4));
	for (auto i = 0; i != int(N); ++i) {
		const auto entry = new QPushButton(QString::fromLatin1(names[i]), entries);
		entry->setCheckable(true);
		entry->setCursor(Qt::PointingHandCursor);
		ScaleFont(entry);
		Ui::SetStyleSheet(entry, QStringLiteral(
			"QPushButton{background:#F5F5F5;border:%1px solid #EBEBEB;"
			"border-radius:%2px;padding:%3px %4px;color:#1F2124;}"
			"QPushButton:checked{background:#E6F7F6;border-color:#1FABA5;"
			"color:#1FABA5;}").arg(S(1)).arg(S(4)).arg(S(4)).arg(S(6)));
		// Ids start at 1 because CheckedNumber() takes only positive ids as a choice. In rows of
		// three, the fifth entry (i = 4) gets id 5 and sits at row 1, column 1.
		group->addButton(entry, i + 1);
		grid->addWidget(entry, i / 3, i % 3);
	}
	layout->addWidget(entries);
	return group;
}

// Turns the group's id back into an array position: id 3 gives 2. With nothing checked Qt reports
// -1, and the result is -1 too.
[[nodiscard]] int CheckedNumber(QButtonGroup *group) {
	const auto id = group->checkedId();
	return (id > 0) ? (id - 1) : -1;
}

} // namespace

// Only the first three values are permuted, the rest map to themselves.
// BarCodeTypeOfColumnNumber() is the exact inverse: type 0 becomes number 1, which it turns back
// into 0. Change both together.
int SelectColumnTypes::ColumnNumberOfBarCodeType(int type) {
	switch (type) {
	case 0: return 1;
	case 1: return 2;
	case 2: return 0;
	}
	return type;
}

int SelectColumnTypes::BarCodeTypeOfColumnNumber(int number) {
	switch (number) {
	case 0: return 2;
	case 1: return 0;
	case 2: return 1;
	}
	return number;
}

SelectColumnTypes::SelectColumnTypes(QWidget *parent, bool rfidEnabled)
: QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
, _rfidEnabled(rfidEnabled) {
	// The style sheet below selects by this name, which keeps the border off the child widgets.
	setObjectName(QStringLiteral("selectColumnTypes"));
	Ui::SetStyleSheet(this, QStringLiteral(
		"QWidget#selectColumnTypes{background:#FFFFFF;border:%1px solid #EBEBEB;}"
	).arg(S(1)));
	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(S(14), S(12), S(14), S(12));
	layout->setSpacing(S(8));
	const auto title = new Ui::PlainLabel(
		Lang::details::Current(lng_import_column_type_title),
		this);
	ScaleFont(title);
	layout->addWidget(title);
	const auto section = [&](ushort key) {
		const auto box = new QCheckBox(Lang::details::Current(key), this);
		box->setCursor(Qt::PointingHandCursor);
		layout->addWidget(box);
		return box;
	};
	_text = section(lng_leftbar_text);
	_barCode = section(lng_leftbar_barcode);
	_barCodes = MakeGroup(this, layout, kBarCodes);
	_qrCode = section(lng_leftbar_qrcode);
	_qrCodes = MakeGroup(this, layout, kQrCodes);
	_rfidSection = new QWidget(this);
	const auto rfidLayout = new QVBoxLayout(_rfidSection);
	rfidLayout->setContentsMargins(0, 0, 0, 0);
	rfidLayout->setSpacing(S(8));
	_rfid = new QCheckBox(Lang::details::Current(lng_leftbar_rfid), _rfidSection);
	_rfid->setCursor(Qt::PointingHandCursor);
	rfidLayout->addWidget(_rfid);
	_rfids = MakeGroup(_rfidSection, rfidLayout, kRfids);
	_tip = new QWidget(_rfidSection);
	Ui::SetStyleSheet(_tip, QStringLiteral("background:#FFF4E5;border-radius:%1px")
		.arg(S(4)));
	const auto tipLayout = new QHBoxLayout(_tip);
	tipLayout->setContentsMargins(S(8), S(4), S(8), S(4));
	const auto tipText = new Ui::PlainLabel(
		Lang::details::Current(lng_rfid_add_error_msg),
		_tip);
	ScaleFont(tipText);
	tipLayout->addWidget(tipText, 1);
	_tipClose = new QPushButton(QStringLiteral("\u00D7"), _tip);
	ScaleFont(_tipClose);
	_tipClose->setFlat(true);
	_tipClose->setCursor(Qt::PointingHandCursor);
	tipLayout->addWidget(_tipClose);
	_tip->hide();
	rfidLayout->addWidget(_tip);
	layout->addWidget(_rfidSection);
	// The section is built even when RFID is off and merely hidden, so the methods can use its
	// widgets without null checks.
	_rfidSection->setVisible(_rfidEnabled);

	// The boxes use clicked, which only a user's click emits, so the setChecked() calls in the
	// handlers do not start them again.
	connect(_text, &QCheckBox::clicked, this, [=, this](bool on) {
		textTypeChecked(on);
	});
	connect(_barCode, &QCheckBox::clicked, this, [=, this](bool on) {
		groupChecked(_barCodes, _barCode, on);
	});
	connect(_qrCode, &QCheckBox::clicked, this, [=, this](bool on) {
		groupChecked(_qrCodes, _qrCode, on);
	});
	connect(_rfid, &QCheckBox::clicked, this, [=, this](bool on) {
		rfidTypeChecked(on);
	});
	// Unlike clicked, idToggled also reports changes made by code. Checking or clearing an entry
	// in groupChecked() therefore reaches entryToggled(), which does the publishing.
	const auto entries = [&](QButtonGroup *group, QCheckBox *box) {
		connect(
			group,
			&QButtonGroup::idToggled,
			this,
			[=, this](int, bool on) { entryToggled(group, box, on); });
	};
	entries(_barCodes, _barCode);
	entries(_qrCodes, _qrCode);
	entries(_rfids, _rfid);
	connect(_tipClose, &QPushButton::clicked, this, [=, this] { closeTip(); });
	adjustSize();
}

// The group knows no id beyond its entries, so a number past the last name, such as 14 here, gives
// null.
QPushButton *SelectColumnTypes::barCodeEntry(int number) const {
	return qobject_cast<QPushButton*>(_barCodes->button(number + 1));
}

QPushButton *SelectColumnTypes::qrCodeEntry(int number) const {
	return qobject_cast<QPushButton*>(_qrCodes->button(number + 1));
}

QPushButton *SelectColumnTypes::rfidEntry(int number) const {
	return qobject_cast<QPushButton*>(_rfids->button(number + 1));
}

void SelectColumnTypes::textTypeChecked(bool) {
	if (!_isSettingColumnTypes) {
		columnTypeChange();
	}
}

// Checking a box with no entry chosen picks the first one; an entry already chosen stays. Nothing
// is published here directly: the entry's own toggle does that.
void SelectColumnTypes::groupChecked(
		QButtonGroup *group,
		QCheckBox *box,
		bool on) {
	box->setChecked(on);
	if (on && !group->checkedButton()) {
		group->buttons().front()->setChecked(true);
	} else if (!on && group->checkedButton()) {
		const auto checked = group->checkedButton();
		// Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
		// for that one call.
		group->setExclusive(false);
		checked->setChecked(false);
		group->setExclusive(true);
	}
}

void SelectColumnTypes::rfidTypeChecked(bool on) {
	_rfid->setChecked(on);
	if (on) {
		_rfidOn.fire_copy(columnIndex);
	}
	groupChecked(_rfids, _rfid, on);
	updateTip(on);
}

void SelectColumnTypes::updateTip(bool rfidOn) {
	// The setting records that the user closed the tip, not that it was displayed, so until then
	// the tip returns whenever RFID is turned on.
	if (CurrentSettings().rfidTipShown()) {
		return;
	}
	_tip->setVisible(rfidOn && _rfidEnabled);
	adjustSize();
}

void SelectColumnTypes::closeTip() {
	// The tip has to be hidden here, since updateTip() returns early once the setting is on.
	_tip->hide();
	adjustSize();
	auto &settings = CurrentSettings();
	if (!settings.rfidTipShown()) {
		settings.setRfidTipShown(true);
	}
	Core::WriteSettings();
}

// Moving the choice within a group toggles the old entry off and the new one on, so this runs
// twice and the box ends up checked.
void SelectColumnTypes::entryToggled(
		QButtonGroup *group,
		QCheckBox *box,
		bool on) {
	box->setChecked(on);
	if (group == _rfids && on) {
		_rfidOn.fire_copy(columnIndex);
	}
	// The flag holds back only the column change; _rfidOn above fires while a list is being
	// applied as well.
	if (!_isSettingColumnTypes) {
		columnTypeChange();
	}
}

// Each chosen type becomes a map of its own, in the fixed order text, bar code, QR code, RFID.
// Text with EAN8 gives { Text: 0 } and { BarCode: 3 }; with nothing checked an empty list is
// fired.
void SelectColumnTypes::columnTypeChange() {
	auto list = ColumnTypes();
	if (_text->isChecked()) {
		list.push_back({ { Core::GraphicsType::Text, 0 } });
	}
	const auto add = [&](QCheckBox *box, QButtonGroup *group, Core::GraphicsType kind) {
		const auto number = CheckedNumber(group);
		if (box->isChecked() && number >= 0) {
			list.push_back({ { kind, number } });
		}
	};
	add(_barCode, _barCodes, Core::GraphicsType::BarCode);
	add(_qrCode, _qrCodes, Core::GraphicsType::QrCode);
	add(_rfid, _rfids, Core::GraphicsType::Rfid);
	_changes.fire({ columnIndex, list });
}

void SelectColumnTypes::clearGroup(QButtonGroup *group, QCheckBox *box) {
	box->setChecked(false);
	group->setExclusive(false);
	for (const auto button : group->buttons()) {
		button->setChecked(false);
	}
	group->setExclusive(true);
}

// Replaces the whole state: everything is cleared first, so types absent from the list end up
// unchecked. If a type occurs twice, the later number wins.
void SelectColumnTypes::setColumnTypeList(ColumnTypes list) {
	_isSettingColumnTypes = true;
	clearGroup(_barCodes, _barCode);
	clearGroup(_qrCodes, _qrCode);
	_text->setChecked(false);
	clearGroup(_rfids, _rfid);
	updateTip(false);
	const auto pick = [](QButtonGroup *group, int number, int count) {
		// A number outside the group falls back to the first entry: 5 among the two RFID names
		// selects index 0, the button with id 1.
		const auto index = (number >= 0 && number < count) ? number : 0;
		group->button(index + 1)->setChecked(true);
	};
	for (const auto &map : list) {
		for (auto i = map.begin(); i != map.end(); ++i) {
			switch (i.key()) {
			case Core::GraphicsType::Text:
				_text->setChecked(true);
				break;
			case Core::GraphicsType::QrCode:
				groupChecked(_qrCodes, _qrCode, true);
				pick(_qrCodes, i.value(), int(kQrCodes.size()));
				break;
			case Core::GraphicsType::BarCode:
				groupChecked(_barCodes, _barCode, true);
				pick(_barCodes, i.value(), int(kBarCodes.size()));
				break;
			case Core::GraphicsType::Rfid:
				rfidTypeChecked(true);
				pick(_rfids, i.value(), int(kRfids.size()));
				break;
			default:
				break;
			}
		}
	}
	// Has to come after the last pick(), as each toggle before it would otherwise publish a
	// half-applied list.
	_isSettingColumnTypes = false;
}

} // namespace Dialog
