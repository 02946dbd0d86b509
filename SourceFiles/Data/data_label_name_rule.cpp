#include "Data/data_label_name_rule.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <functional>
#include <vector>

namespace Data {
namespace {

// The text before the last "/", or the whole name without one.
[[nodiscard]] QString Head(const QString &name) {
	const auto slash = name.lastIndexOf('/');
	return (slash >= 0) ? name.left(slash) : name;
}

// The name without a trailing count in brackets: up to its last ")" when
// that closes a bracket with a word in it, else the text before its last
// "(".
[[nodiscard]] QString Stem(const QString &name) {
	auto stem = QString();
	auto content = QString();
	const auto open = name.lastIndexOf('(');
	const auto close = name.lastIndexOf(')');
	if (open >= 0 && close > open) {
		content = name.mid(open + 1, close - open - 1);
		stem = name.left(close + 1);
	}
	static const auto digits = QRegularExpression("^\\d+$");
	if (content.isEmpty() || digits.match(content).hasMatch()) {
		stem = (open >= 0) ? name.left(open) : name;
	}
	return stem;
}

} // namespace

bool LabelCompartRule(QString first, QString second) {
	if (!first.isEmpty()
		&& !second.isEmpty()
		&& (first.startsWith(second, Qt::CaseInsensitive)
			|| second.startsWith(first, Qt::CaseInsensitive))) {
		return true;
	}
	const auto narrow = [](QString &text) {
		text.replace(QChar(0xFF08), QChar('('));
		text.replace(QChar(0xFF09), QChar(')'));
	};
	narrow(first);
	narrow(second);
	const auto firstHead = Head(first);
	const auto secondHead = Head(second);
	qDebug() << "LabelListTask::labelCompartRule  "
		<< first << second << firstHead << secondHead;
	if (first == second || firstHead == secondHead) {
		return true;
	}
	const auto firstStem = Stem(first);
	const auto secondStem = Stem(second);
	return !firstStem.isEmpty() && (firstStem == secondStem);
}

namespace {

int FindMachineTypeWith(
		const std::map<int, QString> &names,
		const std::map<int, QString> &prefixes,
		const QString &printerName,
		bool anywhere) {
	auto sorted = std::vector<QString>();
	sorted.reserve(prefixes.size());
	for (const auto &[id, prefix] : prefixes) {
		sorted.push_back(prefix);
	}
	std::sort(sorted.begin(), sorted.end(), std::greater<>());
	const auto found = std::find_if(
		sorted.begin(),
		sorted.end(),
		[&](const QString &prefix) {
			return !prefix.isEmpty()
				&& (anywhere
					? printerName.contains(prefix, Qt::CaseInsensitive)
					: printerName.startsWith(prefix, Qt::CaseInsensitive));
		});
	if (found != sorted.end()) {
		for (const auto &[id, prefix] : prefixes) {
			if (prefix == *found) {
				return id;
			}
		}
	}
	for (const auto &[id, name] : names) {
		if (!name.isEmpty() && printerName.contains(name, Qt::CaseInsensitive)) {
			return id;
		}
	}
	return -1;
}

} // namespace

int FindMachineTypeAnywhere(
		const std::map<int, QString> &names,
		const std::map<int, QString> &prefixes,
		const QString &printerName) {
	return FindMachineTypeWith(names, prefixes, printerName, true);
}

int FindMachineTypeAtStart(
		const std::map<int, QString> &names,
		const std::map<int, QString> &prefixes,
		const QString &printerName) {
	return FindMachineTypeWith(names, prefixes, printerName, false);
}

} // namespace Data
