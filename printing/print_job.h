#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>

namespace Ui::Platform {

enum LabelType : int {
	LabelGap = 0,
	LabelContinuous = 1,
	LabelBlackMark = 2,
	LabelPrinterSetting = 7,
};

// Cutter or print mode of the print preview: -1 none, 1, 2, 3, 4.
using CutOption = int;

struct RfidData {
	int32_t epcDataType = 0; // 1 hexadecimal digits, else plain text
	QString epcData;
	int32_t userDataType = 0;
	QString userData;
};

// One queued page job.
struct _PrinterData {
	int32_t copies = 1;
	uint8_t darkness = 0;
	LabelType labelType = LabelGap;
	CutOption cutOption = -1;
	int32_t printNumber = 0;
	int32_t printTotal = 0;
	int32_t reportNumber = 0;
	QImage image;
	bool rfidEnabled = false;
	RfidData rfidData;
	QString printerName;
	QSize labelSize;
	// Device name of the printer the job was queued for.
	QByteArray queuedFor;
};

// Texts of RFID data at most this long together are sent.
inline constexpr int kMaxRfidTextLength = 123;

// Builds the RFID block of the job header; returns its length, 0 when
// both texts are empty or the block would not fit.
int setRfidData(char *block, int capacity, RfidData *data);

} // namespace Ui::Platform
