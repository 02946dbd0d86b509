#pragma once

#include <QtCore/QString>

#include <array>
#include <cstdint>

namespace Ui::Platform {

// Printer types; the USB model table names the models of each value.
enum KorvidPrinter : int {
	PrinterNone = 0,
	PrinterV24 = 1,
	PrinterK57 = 2,
	PrinterK7 = 3,
	PrinterK27 = 4,
	PrinterK94 = 5,
	PrinterK34 = 6,
	PrinterHK57 = 7,
	PrinterHK25 = 8,
	PrinterHRK37 = 9,
	PrinterVT24T = 10,
	PrinterVT24 = 11,
	PrinterVT04T = 12,
	PrinterType13 = 13,
	PrinterJ34 = 14,
	PrinterWK24 = 15,
	PrinterRL04 = 16,
	PrinterType17 = 17,
	PrinterType18 = 18,
	PrinterK59 = 20,
	PrinterType21 = 21,
	PrinterK54 = 22,
	PrinterN7 = 24,
	PrinterK24 = 25,
	PrinterNothingConnected = 26,
};

struct UsbModelRow {
	int32_t type = 0;
	int32_t vendorId = 0;
	int32_t productId = 0;
	char modelName[8] = {};
};

inline constexpr int kUsbModelCount = 22;
inline constexpr int32_t kPrinterVendorId = 0x0525;

[[nodiscard]] const std::array<UsbModelRow, kUsbModelCount> &UsbModelTable();

// First row with these ids (row 0 never matches), or nullptr.
[[nodiscard]] const UsbModelRow *FindModelByIds(int vendorId, int productId);

// First row with a non-empty model name that the upper-cased name starts
// with, or nullptr.
[[nodiscard]] const UsbModelRow *FindModelByName(const QString &name);

// Frame family of a type.
[[nodiscard]] inline bool IsK34Family(int type) {
	return type == PrinterK34;
}
[[nodiscard]] inline bool IsBleFamily(int type) {
	return type == PrinterK54 || type == PrinterK24;
}

// The raster's 16-bit words are byte-swapped for every type but these.
[[nodiscard]] bool ExchangesRasterBytes(int type);

} // namespace Ui::Platform
