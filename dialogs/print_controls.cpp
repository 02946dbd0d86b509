#include "dialogs/print_controls.h"

#include "lang/lang_instance.h"

#include <algorithm>
#include <initializer_list>

namespace Dialog {
namespace {

constexpr auto kCutterMark = 23u;

bool StartsWithAny(
		const QString &name,
		std::initializer_list<const char*> prefixes) {
	for (const auto prefix : prefixes) {
		if (name.startsWith(QLatin1String(prefix), Qt::CaseSensitive)) {
			return true;
		}
	}
	return false;
}

} // namespace

PrintControls ControlsForModel(
		const QString &deviceName,
		int printerType,
		bool hasCutter) {
	auto result = PrintControls();
	if (deviceName.isEmpty()
		|| printerType == 21
		|| printerType == 22
		|| printerType == 25) {
		return result;
	}
	result.labelTypeShown = true;
	result.printModeShown = false;
	// These printers detect the label stock themselves.
	if (StartsWithAny(deviceName, {
			"K94", "K57", "K54", "V24", "K27U", "K7", "HK57", "HK25",
			"VT24T", "K37", "K59", "K28" })) {
		result.labelTypeShown = false;
	}
	if (hasCutter
		&& StartsWithAny(deviceName, { "V24", "K28", "K34", "J34", "V34" })) {
		result.cutterShown = true;
		if (deviceName.startsWith(QLatin1String("K28"))) {
			result.cutterList = CutterList::K28;
			result.manualCut = true;
		} else {
			result.cutterList = CutterList::Generic;
		}
	} else if (deviceName.startsWith(QLatin1String("K59"))) {
		result.printModeShown = true;
	}
	return result;
}

QStringList CutterItems(CutterList list) {
	using Lang::details::Current;
	switch (list) {
	case CutterList::K28:
		return {
			Current(lng_print_K28_cut_mode_single_cut),
			Current(lng_print_K28_cut_mode_Continuous_Cut),
			Current(lng_print_K28_cut_mode_task_cut),
			Current(lng_print_K28_cut_mode_close),
		};
	case CutterList::Generic:
		return {
			Current(lng_print_label_default),
			Current(lng_print_cut_mode_single_cut),
			Current(lng_print_cut_mode_task_cut),
			Current(lng_print_cut_mode_close),
		};
	case CutterList::Unchanged:
		break;
	}
	return {};
}

DarknessRange DarknessFor(
		const QString &printerName,
		int printerType,
		int density,
		const QString &labelName) {
	auto result = DarknessRange();
	result.minimum = printerName.startsWith(QLatin1String("K34")) ? 0 : 1;
	if (printerType == 21) {
		return { 0, 5, 1 };
	} else if (printerType == 22 || printerType == 25) {
		result.value = 14;
	} else {
		result.value = density & 0x1F;
		if (result.value <= 15 && labelName.contains(QLatin1String("IG"))) {
			result.value = 16;
		}
	}
	// The box holds its value inside its bounds.
	result.value = std::clamp(result.value, result.minimum, result.maximum);
	return result;
}

std::optional<int> SavedCutterChoice(int stored, int index) {
	const auto old = quint32(stored);
	const auto updated = (kCutterMark << 24)
		| ((quint32(index) & 0xFFu) << 16)
		| (old & 0xFFFFu);
	if ((updated >> 16) == (old >> 16)) {
		return std::nullopt;
	}
	return int(updated);
}

std::optional<int> RestoredCutterIndex(int stored, int count) {
	const auto value = quint32(stored);
	if ((value >> 24) != kCutterMark) {
		return std::nullopt;
	}
	const auto index = int((value >> 16) & 0xFFu);
	if (index >= count) {
		return std::nullopt;
	}
	return index;
}

} // namespace Dialog
