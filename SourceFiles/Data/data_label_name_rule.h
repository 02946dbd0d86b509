#pragma once

#include <QtCore/QString>

#include <map>

namespace Data {

// Whether two label stock names denote the same stock family: the name a
// printer reports and the name of a document's label. Names of one stock
// differ in letter case, in full-width brackets, in a suffix after the last
// "/" or in a count in brackets at the end. Safe on any thread.
[[nodiscard]] bool LabelCompartRule(QString first, QString second);

// The model of a printer's name within a model list: the longest
// serial-number prefix found anywhere in the name (any case), the smaller
// id on a tie; else the first model, by id, whose name occurs in the
// printer's name; -1 for none.
[[nodiscard]] int FindMachineTypeAnywhere(
	const std::map<int, QString> &names,
	const std::map<int, QString> &prefixes,
	const QString &printerName);

// The same lookup with the prefix at the start of the name only.
[[nodiscard]] int FindMachineTypeAtStart(
	const std::map<int, QString> &names,
	const std::map<int, QString> &prefixes,
	const QString &printerName);

} // namespace Data
