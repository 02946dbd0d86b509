#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Dialog {

// Which cutter items the print preview offers.
enum class CutterList {
	Unchanged,
	K28,
	Generic,
};

// The print preview's controls for the connected printer.
struct PrintControls {
	bool labelTypeShown = false;
	bool cutterShown = false;
	// Empty: the print mode keeps what it showed before.
	std::optional<bool> printModeShown;
	CutterList cutterList = CutterList::Unchanged;
	// A K28 with a cutter: its cutter choice is saved.
	bool manualCut = false;
};

// From the connected printer's device name, printer type and cutter flag.
[[nodiscard]] PrintControls ControlsForModel(
	const QString &deviceName,
	int printerType,
	bool hasCutter);

// The texts of a cutter list; empty for Unchanged.
[[nodiscard]] QStringList CutterItems(CutterList list);

// The darkness box: its bounds and first value.
struct DarknessRange {
	int minimum = 1;
	int maximum = 20;
	int value = 1;

	friend inline bool operator==(
		const DarknessRange &a,
		const DarknessRange &b) = default;
};

// printerName: the name the preview shows; density: status byte 7, bits
// 0-4; labelName: the label stock the printer reports.
[[nodiscard]] DarknessRange DarknessFor(
	const QString &printerName,
	int printerType,
	int density,
	const QString &labelName);

// The saved cutter choice of K28 printers lives in one integer setting:
// the top byte 23 marks it, bits 16-23 hold the index, the low 16 bits
// belong to others. The new value to store, or empty when it would not
// change the upper 16 bits.
[[nodiscard]] std::optional<int> SavedCutterChoice(int stored, int index);

// The saved index, or empty when none is saved or it is not below count.
[[nodiscard]] std::optional<int> RestoredCutterIndex(int stored, int count);

} // namespace Dialog
