#include "printer_models.h"

namespace Ui::Platform {

const std::array<UsbModelRow, kUsbModelCount> &UsbModelTable() {
	static const std::array<UsbModelRow, kUsbModelCount> table = { {
		{ 0, 0, 0, "" },
		{ 1, 0x0525, 0xA4B6, "V24" },
		{ 5, 0x0525, 0xA4B0, "K94" },
		{ 2, 0x0525, 0xA4AC, "K57" },
		{ 20, 0x0525, 0xA4AC, "K59" },
		{ 3, 0x0525, 0xA4C1, "K7" },
		{ 4, 0x0525, 0xA4AE, "K27" },
		{ 6, 0x0525, 0xA4A9, "K34" },
		{ 7, 0x0525, 0xA4C5, "HK57" },
		{ 8, 0x0525, 0xA4C4, "HK25" },
		{ 9, 0x0525, 0xA4C3, "HRK37" },
		{ 10, 0x0525, 0xA4BE, "VT24T" },
		{ 11, 0x0525, 0xA4AF, "VT24" },
		{ 12, 0x0525, 0xA4BF, "VT04T" },
		{ 16, 0x0525, 0xA4AA, "RL04" },
		{ 14, 0x0525, 0xA4B9, "J34" },
		{ 15, 0x0525, 0xA4AB, "WK24" },
		{ 1, 0x0525, 0xA4B6, "K28" },
		{ 9, 0x0525, 0xA4C3, "K37" },
		{ 24, 0x0525, 0, "N7" },
		{ 25, 0xAAAA, 0xAAAA, "K24" },
		{ 22, 0xAAAA, 0xAAAA, "K54" },
	} };
	return table;
}

const UsbModelRow *FindModelByIds(int vendorId, int productId) {
	for (const auto &row : UsbModelTable()) {
		if (row.vendorId != 0
			&& row.vendorId == vendorId
			&& row.productId == productId) {
			return &row;
		}
	}
	return nullptr;
}

const UsbModelRow *FindModelByName(const QString &name) {
	const auto upper = name.toUpper();
	for (const auto &row : UsbModelTable()) {
		if (row.modelName[0] != '\0'
			&& upper.startsWith(QLatin1String(row.modelName))) {
			return &row;
		}
	}
	return nullptr;
}

bool ExchangesRasterBytes(int type) {
	switch (type) {
	case PrinterType13:
	case PrinterJ34:
	case PrinterWK24:
	case PrinterK54:
	case PrinterK24: return false;
	}
	return true;
}

} // namespace Ui::Platform
