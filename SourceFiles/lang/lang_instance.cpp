/*
 * Keeps one text per key and overwrites the built-in ones from a language file. loadFromCustomFile
 * reads the file, resets the table, then parses; each pair goes through applyValue, which finds
 * the key's index and converts its tags before storing. The free functions share a pointer to the
 * current table, not owned here, and Current() reads through it.
 */
#include "lang/lang_instance.h"

#include "lang/lang_file_parser.h"
#include "lang/lang_tag.h"
#include "base/assertion.h"
#include "base/logs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

// The embedded language files live in this static library, so their
// registration has to be asked for explicitly.
static void InitLanguageResources() {
	// The macro has to be used outside a namespace, hence the global function.
	Q_INIT_RESOURCE(langs);
}

namespace Lang {
namespace {

constexpr auto kCustomId = "#custom";

Instance *CurrentInstance = nullptr;

} // namespace

Instance::Instance() {
	InitLanguageResources();
	_values.reserve(kKeysCount);
	for (auto i = ushort(0); i != kKeysCount; ++i) {
		_values.push_back(GetOriginalValue(i));
	}
}

void Instance::switchToCustomFile(const QString &path) {
	loadFromCustomFile(path);
}

bool Instance::loadFromCustomFile(const QString &path) {
	const auto info = QFileInfo(path);
	const auto absolute = info.absoluteFilePath();
	// Resource paths start with a colon and are not made relative.
	const auto relative = path.startsWith(':')
		? path
		: QDir::current().relativeFilePath(absolute);
	const auto content = FileParser::ReadFile(absolute, relative);
	// An unreadable file leaves the table as it was; reset() comes after this test.
	if (content.isEmpty()) {
		return false;
	}
	reset();
	loadFromContent(content);
	return true;
}

QString Instance::id() const {
	return _id;
}

QString Instance::getValue(ushort key) const {
	Assert(key < _values.size());
	return _values[key];
}

void Instance::reset() {
	_id = QString::fromLatin1(kCustomId);
	for (auto i = ushort(0); i != kKeysCount; ++i) {
		_values[i] = GetOriginalValue(i);
	}
}

void Instance::loadFromContent(const QByteArray &content) {
	const auto parser = FileParser(content, [&](
			QLatin1String key,
			const QByteArray &value) {
		applyValue(key, value);
	});
	if (const auto &errors = parser.errors(); !errors.isEmpty()) {
		LOG(("Lang load errors: %1").arg(errors));
	}
}

void Instance::applyValue(QLatin1String key, const QByteArray &value) {
	const auto index = GetKeyIndex(key);
	if (index == kKeysCount) {
		if (!key.startsWith(QLatin1String("cloud_"))) {
			DEBUG_LOG(("Lang Warning: Unknown key '%1'").arg(key));
		}
		return;
	}
	// A value with a bad tag is dropped, and the text the key had before stays.
	if (auto converted = ConvertValue(key, index, value)) {
		_values[index] = std::move(*converted);
	}
}

void SetInstance(Instance *instance) {
	CurrentInstance = instance;
}

Instance &GetInstance() {
	Expects(CurrentInstance != nullptr);
	return *CurrentInstance;
}

namespace details {

QString Current(ushort key) {
	return GetInstance().getValue(key);
}

} // namespace details
} // namespace Lang
