/*
 * Decides what a printer list entry shows, from the printer's description and the name displayed
 * for it. EntryDisplayName gives the name that the classification, button and picture rules then
 * take as input, so it has to be computed first. The functions keep no state, and
 * ApplyFirmwareNotice alone changes the description it is given.
 */
#include "editor_bars/device_entry_rules.h"

#include "editor_bars/create_image.h"
#include "printing/printer_models.h"
#include "ui/style/style_core_scale.h"

#include <algorithm>
#include <cmath>

namespace ToolBar {

QString PrinterDisplayName(const Ui::Platform::PrinterBaseInfo &info) {
	const auto display = FieldText(info.serialNumber);
	return display.isEmpty() ? FieldText(info.deviceName) : display;
}

QString EntryDisplayName(
		const Ui::Platform::PrinterBaseInfo &info,
		const QString &noPrinterText) {
	return (info.type == kNothingConnectedType)
		? noPrinterText
		: PrinterDisplayName(info);
}

DeviceEntryKind ClassifyEntry(
		const Ui::Platform::PrinterBaseInfo &info,
		const QString &displayName) {
	// Length is tested before the type, so a description of type 26 with a shorter text is a
	// placeholder too.
	if (displayName.size() < 3) {
		return DeviceEntryKind::Placeholder;
	}
	return (info.type == kNothingConnectedType)
		? DeviceEntryKind::NoPrinter
		: DeviceEntryKind::Printer;
}

bool EntryOffersSwitch(bool connected, const Ui::Platform::PrinterBaseInfo &info) {
	return connected && info.foundByBluetooth && info.presentOnUsb;
}

bool EntrySettingsShown(
		bool connected,
		const Ui::Platform::PrinterBaseInfo &info,
		const QString &displayName) {
	if (!connected
		|| displayName.startsWith(QLatin1String("K54"))
		|| displayName.startsWith(QLatin1String("K24"))) {
		return false;
	}
	switch (info.type) {
	case Ui::Platform::PrinterType21:
	case Ui::Platform::PrinterK54:
	case Ui::Platform::PrinterK24:
	case kNothingConnectedType: return false;
	}
	return true;
}

bool EntrySettingsEnabled(const Ui::Platform::PrinterBaseInfo &info) {
	return info.type != Ui::Platform::PrinterK54
		&& info.type != Ui::Platform::PrinterK24
		&& info.type != kNothingConnectedType;
}

bool EntryBadgeShown(const Ui::Platform::PrinterBaseInfo &info) {
	return info.firmwareUpdateAvailable && info.newestFirmwareVersion[0] != '\0';
}

bool EntrySearchAgainShown(
		bool connected,
		bool otherPlaceholder,
		const QString &displayName) {
	// Stricter than the placeholder limit: a name of two characters makes a placeholder without
	// this button.
	return !connected && !otherPlaceholder && displayName.size() <= 1;
}

int EntryButtonWidth(int textAdvance) {
	return std::max(
		textAdvance + style::ConvertScale(8),
		style::ConvertScale(48));
}

QString EntryPictureKey(
		const Ui::Platform::PrinterBaseInfo &info,
		const QString &displayName) {
	return (info.type == Ui::Platform::PrinterType21)
		? QString("YBN%1").arg(displayName)
		: displayName;
}

QSize EntryPictureTarget(QSize label, QSize image, double devicePixelRatio) {
	if (image.isEmpty() || label.isEmpty()) {
		return QSize();
	}
	// The smaller ratio keeps the whole picture inside the label: 200x200 in 100x50 gives 0.25, so
	// 50x50, and 100x100 at a pixel ratio of 2.
	const auto factor = std::min(
		double(label.width()) / image.width(),
		double(label.height()) / image.height());
	const auto target = QSize(
		int(image.width() * factor),
		int(image.height() * factor));
	return target * PictureFactor(devicePixelRatio);
}

bool ApplyFirmwareNotice(
		Ui::Platform::PrinterBaseInfo &info,
		const FirmwareNoticeValue &notice) {
	const auto &[name, version, url, machineType] = notice;
	// The field may fill its array without a terminator, so its length is bounded. A notice
	// without a name matches no printer.
	if (name.empty() || QByteArray::fromStdString(name) != QByteArray(
			info.deviceName,
			int(strnlen(info.deviceName, sizeof(info.deviceName))))) {
		return false;
	}
	Ui::Platform::CopyText(info.newestFirmwareVersion, version.c_str());
	Ui::Platform::CopyText(info.firmwareUrl, url.c_str());
	// The flag is raised here but not lowered: a notice lacking the version or the URL leaves it
	// as it was.
	if (!version.empty() && !url.empty()) {
		info.firmwareUpdateAvailable = true;
	}
	// Keeps the low byte: 300 is stored as 44.
	info.machineType = uint8_t(machineType & 0xFF);
	return true;
}

bool EntryIsConnecting(
		const Ui::Platform::PrinterBaseInfo &info,
		const QString &displayName,
		const QString &connectingName) {
	// Without the empty check, no pending switch would match an entry whose name is empty.
	return !connectingName.isEmpty()
		&& (connectingName == displayName
			|| connectingName == FieldText(info.deviceName));
}

QPoint DeviceViewPosition(QPoint source, QPoint offset, bool homePage) {
	// At 100 % scale, source (300, 200) and offset (40, 10) give (94, 262) for the tool bar; the
	// home page ignores the offset and gives (316, 184).
	return homePage
		? QPoint(
			source.x() + style::ConvertScale(16),
			source.y() - style::ConvertScale(16))
		: QPoint(
			source.x() - offset.x() - style::ConvertScale(166),
			source.y() - offset.y() + style::ConvertScale(72));
}

int IndicatorWidth(int labelWidth, int presentWidth) {
	const auto least = style::ConvertScale(80);
	return (labelWidth > presentWidth && labelWidth > least) ? labelWidth : least;
}

} // namespace ToolBar
