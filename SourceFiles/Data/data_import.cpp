#include "Data/data_import.h"

#include "Storage/storage.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "util/json_util.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <algorithm>

namespace {

constexpr auto kCallbackDelay = 100;
const auto kEmptyHistory = QStringLiteral("{\"Data\": []}");

QString FileOf(const QJsonValue &entry) {
	return entry.toObject().value(QStringLiteral("File")).toString();
}

// The longest file name of Linux, in bytes.
constexpr auto kMaxNameBytes = 255;

bool FitsFileName(const QString &name) {
	// Each UTF-16 unit takes at most three bytes.
	return (name.size() * 3 <= kMaxNameBytes)
		|| (name.toUtf8().size() <= kMaxNameBytes);
}

// The display name of an entry; empty when it is missing or damaged: no
// file name is that long.
QString NameOf(const QJsonValue &entry) {
	auto result = entry.toObject().value(QStringLiteral("FileName")).toString();
	return FitsFileName(result) ? result : QString();
}

// The base name and the extension (from the last dot, empty without
// one) of a display name or of the file name of a path, split as text:
// QFileInfo loses names past 32,767 units. The base name ends at the last
// dot, so that names holding dots keep them.
std::pair<QString, QString> SplitName(const QString &path) {
	const auto name = QStringView(path).mid(path.lastIndexOf('/') + 1);
	const auto dot = name.lastIndexOf('.');
	return (dot < 0)
		? std::pair(name.toString(), QString())
		: std::pair(name.left(dot).toString(), name.mid(dot).toString());
}

// The extension as names are compared and numbered: "." followed by the
// suffix, also for a name without a dot.
QString ExtensionKey(const QString &extension) {
	return extension.isEmpty() ? QStringLiteral(".") : extension;
}

// The text cut at its end to the given count of UTF-8 bytes, never inside
// a character.
QString CutToBytes(QString text, int bytes) {
	// The bytes of each character as QString::toUtf8() writes it: a lone
	// surrogate becomes one '?'.
	auto total = 0;
	const auto size = text.size();
	for (auto i = 0; i < size;) {
		const auto ch = text.at(i);
		auto units = 1;
		auto length = 3;
		if (ch.unicode() < 0x80) {
			length = 1;
		} else if (ch.unicode() < 0x800) {
			length = 2;
		} else if (ch.isHighSurrogate()
			&& i + 1 < size
			&& text.at(i + 1).isLowSurrogate()) {
			units = 2;
			length = 4;
		} else if (ch.isSurrogate()) {
			length = 1;
		}
		if (total + length > bytes) {
			text.truncate(i);
			break;
		}
		total += length;
		i += units;
	}
	return text;
}

// A base name, a counter part and an extension as one name that fits a
// file name: the base name is cut, and the extension left out when the
// rest does not fit beside it. Empty when the counter alone does not fit.
QString FitName(
		const QString &base,
		const QString &counter,
		const QString &extension) {
	const auto whole = base + counter + extension;
	if (FitsFileName(whole)) {
		return whole;
	}
	const auto ending = FitsFileName(counter + extension)
		? (counter + extension)
		: counter;
	if (!FitsFileName(ending)) {
		return QString();
	}
	return CutToBytes(base, kMaxNameBytes - int(ending.toUtf8().size()))
		+ ending;
}

// The number after the dash of a display name, in decimal digits without
// leading zeros: empty for 0 and for what is no number. Names may hold
// numbers of any length, so they are counted as text.
QString Counter(QStringView text) {
	for (const auto ch : text) {
		if (ch < '0' || ch > '9') {
			return QString();
		}
	}
	auto first = qsizetype(0);
	while (first < text.size() && text[first] == '0') {
		++first;
	}
	return text.mid(first).toString();
}

// Counters compared as the numbers they write.
bool CounterLess(const QString &a, const QString &b) {
	return (a.size() != b.size()) ? (a.size() < b.size()) : (a < b);
}

// The counter after the given one.
QString CounterPlusOne(QString value) {
	auto at = value.size();
	while (at > 0 && value[at - 1] == '9') {
		value[--at] = '0';
	}
	if (at == 0) {
		value.prepend('1');
	} else {
		value[at - 1] = QChar(value[at - 1].unicode() + 1);
	}
	return value;
}

void CallLater(std::function<void()> callback) {
	if (callback) {
		QTimer::singleShot(kCallbackDelay, std::move(callback));
	}
}

} // namespace

DataImport::DataImport()
: _excelFolder(Core::IsAppLaunched()
	? Core::App().settings().excelFolder()
	: (gWorkingDir + "Korvid/File/Excel"))
, _historyPath(gWorkingDir + "Korvid/DataHistory") {
	while (_excelFolder.endsWith('/') && _excelFolder.size() > 1) {
		_excelFolder.chop(1);
	}
	load();
}

void DataImport::load() {
	const auto text = Storage::instance().readTemplate(_historyPath);
	_entries = QJsonArray();
	if (text.isEmpty()) {
		if (QFile::exists(_historyPath)) {
			// The working copies stay: labels may still name them.
			write();
		}
		return;
	}
	auto error = QJsonParseError();
	const auto document = Util::JsonUtil::readDocument(text.toUtf8(), &error);
	if (error.error == QJsonParseError::NoError) {
		_entries = document.object().value(QStringLiteral("Data")).toArray();
	}
}

bool DataImport::write() const {
	const auto text = _entries.isEmpty()
		? kEmptyHistory
		: QString::fromUtf8(QJsonDocument(QJsonObject{
			{ QStringLiteral("Data"), _entries },
		}).toJson(QJsonDocument::Compact));
	return Storage::instance().writeTemplate(_historyPath, text);
}

void DataImport::removeWorkingCopy(const QString &path) const {
	if (path.isEmpty()) {
		return;
	}
	// A copy that another entry still lists stays.
	for (const auto &entry : _entries) {
		if (FileOf(entry) == path) {
			return;
		}
	}
	const auto info = QFileInfo(path);
	if (!info.exists() && !info.isSymLink()) {
		return;
	}
	// Only the folder's own entries go, whatever the history names.
	const auto folder = QDir(_excelFolder).canonicalPath();
	const auto parent = QDir(info.absolutePath()).canonicalPath();
	if (folder.isEmpty() || parent != folder || info.fileName() == "..") {
		return;
	}
	QFile::remove(info.absoluteFilePath());
}

void DataImport::removeEntry(int position) {
	_entries.removeAt(position);
}

QString DataImport::renameHistoryFileName(const QString &importedPath) const {
	const auto [base, extension] = SplitName(importedPath);
	const auto key = ExtensionKey(extension);
	auto number = QString();
	auto taken = QSet<QString>();
	for (const auto &entry : _entries) {
		const auto name = NameOf(entry);
		if (name.isEmpty()) {
			continue;
		}
		taken.insert(name);
		const auto [entryBase, entryExtension] = SplitName(name);
		if (ExtensionKey(entryExtension) != key) {
			continue;
		}
		const auto dash = entryBase.lastIndexOf('-');
		if (dash >= 0 && entryBase.left(dash) == base) {
			const auto counted = Counter(QStringView(entryBase).mid(dash + 1));
			number = CounterPlusOne(std::max(number, counted, CounterLess));
		} else if (entryBase == base) {
			number = CounterPlusOne(number);
		}
	}
	// Built in one pass: the base name may hold "%1" and the like. A name
	// cut to fit a file name may be one given before: the counter goes on
	// until it is not.
	auto result = number.isEmpty()
		? FitName(base, QString(), extension)
		: FitName(base, '-' + number, key);
	for (auto i = 0; (result.isEmpty() || taken.contains(result))
			&& i <= taken.size(); ++i) {
		number = CounterPlusOne(number);
		result = FitName(base, '-' + number, key);
	}
	// Only counters of some 250 digits get here.
	for (auto i = 1; result.isEmpty() || taken.contains(result); ++i) {
		result = FitName(base, '-' + QString::number(i), key);
	}
	return result;
}

void DataImport::addHistoryFile(
		QString importedPath,
		QString copyPath,
		std::function<void(const QString&)> callback,
		bool direct) {
	load();
	const auto name = renameHistoryFileName(importedPath);
	_entries.push_back(QJsonObject{
		{ QStringLiteral("Index"), _entries.size() + 1 },
		{
			QStringLiteral("Time"),
			QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm")),
		},
		{ QStringLiteral("File"), copyPath },
		{ QStringLiteral("FileName"), name },
	});
	write();
	if (!callback) {
		return;
	} else if (direct) {
		callback(name);
	} else {
		CallLater([=] { callback(name); });
	}
}

QList<QString> DataImport::initHistoryFileList() const {
	auto result = QList<QString>();
	for (auto i = _entries.size(); i > 0;) {
		const auto &entry = _entries[--i];
		const auto file = FileOf(entry);
		if (file.isEmpty()) {
			continue;
		}
		auto name = NameOf(entry);
		if (name.isEmpty()) {
			name = QFileInfo(file).fileName();
		}
		result.push_back(file + '|' + name);
	}
	return result;
}

QString DataImport::getLastHistoryFileName() const {
	if (_entries.isEmpty()) {
		return QString();
	}
	const auto &entry = _entries.last();
	if (const auto name = NameOf(entry); !name.isEmpty()) {
		return name;
	}
	const auto file = FileOf(entry);
	return (!file.isEmpty() && QFileInfo::exists(file))
		? QFileInfo(file).fileName()
		: QString();
}

QString DataImport::readExcelRealName(QString copyPath) const {
	if (copyPath.isEmpty()) {
		return QString();
	}
	for (const auto &entry : _entries) {
		if (FileOf(entry) == copyPath) {
			return NameOf(entry);
		}
	}
	return QString();
}

QString DataImport::ReadExcelRealNameBeside(const QString &copyPath) {
	// A work folder keeps its copies in "Korvid/File/Excel" and their
	// names in "Korvid/DataHistory".
	const auto folder = QFileInfo(copyPath).absolutePath();
	const auto suffix = QStringLiteral("/Korvid/File/Excel");
	if (copyPath.isEmpty() || !folder.endsWith(suffix)) {
		return QString();
	}
	const auto history = folder.left(folder.size() - suffix.size())
		+ QStringLiteral("/Korvid/DataHistory");
	if (!QFileInfo(history).isFile()) {
		return QString();
	}
	const auto text = Storage::instance().readTemplate(history);
	auto error = QJsonParseError();
	const auto document = Util::JsonUtil::readDocument(text.toUtf8(), &error);
	if (error.error != QJsonParseError::NoError) {
		return QString();
	}
	const auto entries = document.object().value(QStringLiteral("Data")).toArray();
	const auto file = QFileInfo(copyPath).fileName();
	for (const auto &entry : entries) {
		// Listed by the path it had there: compared within the folder.
		const auto listed = FileOf(entry);
		if (listed == copyPath
			|| (QFileInfo(listed).fileName() == file
				&& QFileInfo(listed).absolutePath().endsWith(suffix))) {
			return NameOf(entry);
		}
	}
	return QString();
}

void DataImport::deleteHistoryFile(
		const int &position,
		std::function<void()> callback) {
	load();
	if (position < 0 || position >= _entries.size()) {
		return;
	}
	// The history goes first: a copy whose removal is cut short is left
	// unlisted, never listed and gone.
	const auto file = FileOf(_entries[position]);
	removeEntry(position);
	if (write()) {
		removeWorkingCopy(file);
	}
	CallLater(std::move(callback));
}

void DataImport::deleteHistoryFile(
		const QString &copyPath,
		std::function<void()> callback) {
	if (copyPath.isEmpty()) {
		return;
	}
	load();
	for (auto i = _entries.size(); i > 0;) {
		if (FileOf(_entries[--i]) == copyPath) {
			removeEntry(i);
			break;
		}
	}
	if (write()) {
		removeWorkingCopy(copyPath);
	}
	CallLater(std::move(callback));
}

void DataImport::deleteLastHistoryFile(std::function<void()> callback) {
	load();
	if (!_entries.isEmpty()) {
		deleteHistoryFile(_entries.size() - 1, std::move(callback));
	}
}

void DataImport::deleteHistoryFileList(
		const QList<int> &positions,
		std::function<void()> callback) {
	load();
	if (_entries.isEmpty()) {
		return;
	}
	auto listed = std::vector<int>();
	for (const auto position : positions) {
		if (position >= 0 && position < _entries.size()) {
			listed.push_back(position);
		}
	}
	std::sort(begin(listed), end(listed), std::greater<>());
	listed.erase(std::unique(begin(listed), end(listed)), end(listed));
	auto files = QStringList();
	for (const auto position : listed) {
		files.push_back(FileOf(_entries[position]));
		removeEntry(position);
	}
	if (write()) {
		for (const auto &file : files) {
			removeWorkingCopy(file);
		}
	}
	CallLater(std::move(callback));
}

void DataImport::clearHistoryFile(std::function<void()> callback) {
	_entries = QJsonArray();
	const auto folder = QDir(_excelFolder);
	if (write() && folder.exists()) {
		const auto files = folder.entryInfoList(
			QDir::Files | QDir::Hidden | QDir::System);
		for (const auto &file : files) {
			QFile::remove(file.absoluteFilePath());
		}
	}
	CallLater(std::move(callback));
}
