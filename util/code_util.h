#pragma once

#include "util/code_types.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace Util {

// Content rules of the bar codes: acceptance, completion, check digits.
// `complete` allows lenient completion (zero filling, check digits, default
// start and stop letters). Outputs are written only on success and may be
// null.
class CodeUtil : public QObject {
	Q_OBJECT

public:
	using BarCodeType = Graphics::Item::BarCodeType;
	using QrcodeFormat = Graphics::Item::QrcodeFormat;

	[[nodiscard]] static bool deriveBarcode(
		const QString &content,
		BarCodeType type,
		bool complete,
		QString *display,
		QString *encoding);
	[[nodiscard]] static bool isValidBarcode(
		const QString &content,
		BarCodeType type,
		bool complete);
	[[nodiscard]] static int barcodeMaxLength(BarCodeType type);

	static bool parseGs1128(
		const QString &content,
		bool complete,
		QString *display,
		QString *encoding);
	static bool parseGs1128(
		const QString &content,
		QString *display,
		QString *encoding);
	static bool parseCodabar(
		const QString &content,
		bool complete,
		QString *result);
	static bool parseCodabar(const QString &content, QString *result);
	static bool parseItf25(
		const QString &content,
		bool complete,
		QString *result);
	static bool parseItf25(const QString &content, QString *result);
	static bool parseCode128C(
		const QString &content,
		bool complete,
		QString *result);
	static bool parseCode128C(const QString &content, QString *result);

	// The check digit as a one-character text, empty when none applies.
	[[nodiscard]] static QString calcEanBarcodeChecksum(
		const QString &digits,
		const BarCodeType &type);

	[[nodiscard]] static bool isValidQrcode(
		const QString &content,
		QrcodeFormat format);

};

} // namespace Util
