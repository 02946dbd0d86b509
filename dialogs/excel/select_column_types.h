#pragma once

#include "Data/data_excel_selected.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtWidgets/QWidget>

#include <tuple>

class QButtonGroup;
class QCheckBox;
class QPushButton;

namespace Dialog {

// The pop-up of a column row that picks the element kinds the column
// feeds: text, one bar-code symbology, one two-dimensional format and one
// RFID data type. Reports the whole list after each change of the user.
class SelectColumnTypes final : public QWidget {
public:
	using ColumnTypes = Data::DataExcelSelected::ColumnTypes;

	SelectColumnTypes(QWidget *parent, bool rfidEnabled);

	// Shows the list; sends no report.
	void setColumnTypeList(ColumnTypes list);

	[[nodiscard]] rpl::producer<std::tuple<int, ColumnTypes>> columnTypeChanged() const {
		return _changes.events();
	}
	[[nodiscard]] rpl::producer<int> removeRfidFromOtherColumnEvent() const {
		return _rfidOn.events();
	}

	// The picker's bar-code number of a symbology and back: 0 Code 128,
	// 1 Code 39, 2 Code 93, the others equal.
	[[nodiscard]] static int ColumnNumberOfBarCodeType(int type);
	[[nodiscard]] static int BarCodeTypeOfColumnNumber(int number);

	[[nodiscard]] QCheckBox *textBox() const {
		return _text;
	}
	[[nodiscard]] QCheckBox *barCodeBox() const {
		return _barCode;
	}
	[[nodiscard]] QCheckBox *qrCodeBox() const {
		return _qrCode;
	}
	[[nodiscard]] QCheckBox *rfidBox() const {
		return _rfid;
	}
	[[nodiscard]] QPushButton *barCodeEntry(int number) const;
	[[nodiscard]] QPushButton *qrCodeEntry(int number) const;
	[[nodiscard]] QPushButton *rfidEntry(int number) const;
	[[nodiscard]] QWidget *rfidTip() const {
		return _tip;
	}
	[[nodiscard]] QPushButton *rfidTipClose() const {
		return _tipClose;
	}
	[[nodiscard]] bool rfidOffered() const {
		return _rfidEnabled;
	}

	int columnIndex = 0;

private:
	void textTypeChecked(bool on);
	void groupChecked(QButtonGroup *group, QCheckBox *box, bool on);
	void rfidTypeChecked(bool on);
	void entryToggled(QButtonGroup *group, QCheckBox *box, bool on);
	void columnTypeChange();
	void clearGroup(QButtonGroup *group, QCheckBox *box);
	void updateTip(bool rfidOn);
	void closeTip();

	bool _rfidEnabled = true;
	bool _isSettingColumnTypes = false;
	QCheckBox *_text = nullptr;
	QCheckBox *_barCode = nullptr;
	QCheckBox *_qrCode = nullptr;
	QCheckBox *_rfid = nullptr;
	QButtonGroup *_barCodes = nullptr;
	QButtonGroup *_qrCodes = nullptr;
	QButtonGroup *_rfids = nullptr;
	QWidget *_rfidSection = nullptr;
	QWidget *_tip = nullptr;
	QPushButton *_tipClose = nullptr;
	rpl::event_stream<std::tuple<int, ColumnTypes>> _changes;
	rpl::event_stream<int> _rfidOn;
	rpl::lifetime _lifetime;

};

} // namespace Dialog
