#pragma once

#include "printing/printer_base_info.h"

#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <string>
#include <tuple>

namespace ToolBar {

// What an entry of the printer list is, by the name it shows.
enum class DeviceEntryKind {
	Printer,
	NoPrinter,
	Placeholder,
};

// The printer type whose description stands for "no printer connected".
inline constexpr int kNothingConnectedType = 26;

// A fixed text field of a printer description as text.
template <size_t N>
[[nodiscard]] QString FieldText(const char (&field)[N]) {
	return QString::fromUtf8(field, int(strnlen(field, N)));
}

// The name a printer goes by: its display name when set, else its device
// name.
[[nodiscard]] QString PrinterDisplayName(const Ui::Platform::PrinterBaseInfo &info);

// The name an entry shows: the printer's name, or noPrinterText for the
// description of type 26.
[[nodiscard]] QString EntryDisplayName(
	const Ui::Platform::PrinterBaseInfo &info,
	const QString &noPrinterText);

// A shown name of fewer than 3 characters makes the placeholder.
[[nodiscard]] DeviceEntryKind ClassifyEntry(
	const Ui::Platform::PrinterBaseInfo &info,
	const QString &displayName);

// A connected printer reachable both over USB and over Bluetooth.
[[nodiscard]] bool EntryOffersSwitch(
	bool connected,
	const Ui::Platform::PrinterBaseInfo &info);

// The "Settings" button: connected printer rows only, not for the names
// "K54..." and "K24..." nor for the types 21, 22, 25 and 26.
[[nodiscard]] bool EntrySettingsShown(
	bool connected,
	const Ui::Platform::PrinterBaseInfo &info,
	const QString &displayName);
[[nodiscard]] bool EntrySettingsEnabled(const Ui::Platform::PrinterBaseInfo &info);

// The "new" badge of a description that carries newer firmware.
[[nodiscard]] bool EntryBadgeShown(const Ui::Platform::PrinterBaseInfo &info);

// The placeholder's own "Search Again" button.
[[nodiscard]] bool EntrySearchAgainShown(
	bool connected,
	bool otherPlaceholder,
	const QString &displayName);

// Width of a Connect, Disconnect or Settings button for its text's
// advance: the advance plus 8, at least 48 (scaled).
[[nodiscard]] int EntryButtonWidth(int textAdvance);

// The key of the model picture (getPrinterImage).
[[nodiscard]] QString EntryPictureKey(
	const Ui::Platform::PrinterBaseInfo &info,
	const QString &displayName);

// The size a model picture is scaled to for its label.
[[nodiscard]] QSize EntryPictureTarget(
	QSize label,
	QSize image,
	double devicePixelRatio);

// (device name, newest firmware version, download URL, machine type).
using FirmwareNoticeValue = std::tuple<std::string, std::string, std::string, int>;

// Takes a firmware notice for this printer into its description; false,
// and nothing changes, when it names another printer.
bool ApplyFirmwareNotice(
	Ui::Platform::PrinterBaseInfo &info,
	const FirmwareNoticeValue &notice);

// Whether an available entry shows itself connecting: the pending name of
// a switch is a device name, also matched against the shown name.
[[nodiscard]] bool EntryIsConnecting(
	const Ui::Platform::PrinterBaseInfo &info,
	const QString &displayName,
	const QString &connectingName);

// The top-left corner of the printer list popup in main-window
// coordinates, for its opener's position and offset.
[[nodiscard]] QPoint DeviceViewPosition(QPoint source, QPoint offset, bool homePage);

// The tool-bar indicator's width for its text label's width.
[[nodiscard]] int IndicatorWidth(int labelWidth, int presentWidth);

} // namespace ToolBar
