#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

namespace Lang {

inline constexpr auto kLangFileLimit = qint64(1024 * 1024);

// Reads a language file as a list of "key" = "value"; pairs, delivering each
// pair to the callback as soon as it has been read. Parsing stops at the
// first error; the pairs before it stay delivered.
class FileParser {
public:
	using Callback = std::function<void(
		QLatin1String key,
		const QByteArray &value)>;

	FileParser(const QByteArray &content, Callback callback);

	// The whole file as UTF-8 bytes, decoded from UTF-8 or UTF-16; empty
	// (and the reason logged) when it can't be read.
	[[nodiscard]] static QByteArray ReadFile(
		const QString &absolutePath,
		const QString &relativePath);

	// The error messages joined by line feeds, empty when there was none.
	[[nodiscard]] const QString &errors() const;

private:
	void parse();
	bool readKeyValue(const char *&from, const char *end);
	bool error(const QString &text);

	const QByteArray _content;
	const Callback _callback;
	QStringList _errorsList;
	mutable QString _errors;
	mutable bool _errorsJoined = false;

};

} // namespace Lang
