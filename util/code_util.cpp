#include "util/code_util.h"

#include <optional>
#include <vector>

namespace Util {
namespace {

constexpr auto kFnc1 = QChar(0x00F1);
constexpr auto kGs1MaxDisplay = 48;

[[nodiscard]] bool AllDigits(const QString &text) {
	if (text.isEmpty()) {
		return false;
	}
	for (const auto ch : text) {
		if (!ch.isDigit()) {
			return false;
		}
	}
	return true;
}

// GS1 modulo 10: weights 3 and 1 from the rightmost digit.
[[nodiscard]] QString Mod10CheckDigit(const QString &digits) {
	if (!AllDigits(digits)) {
		return QString();
	}
	auto sum = 0;
	auto weight = 3;
	for (auto i = digits.size(); i != 0; --i) {
		sum += digits[i - 1].digitValue() * weight;
		weight = 4 - weight;
	}
	return QString(QChar('0' + (10 - sum % 10) % 10));
}

// UPC-E (number system and six digits) expanded to eleven UPC-A digits.
[[nodiscard]] QString ExpandUpcE(const QString &digits) {
	const auto ns = digits.mid(0, 1);
	const auto d = [&](int i) { return digits.mid(i, 1); };
	switch (digits[6].digitValue()) {
	case 0: case 1: case 2:
		return ns + d(1) + d(2) + d(6) + "0000" + d(3) + d(4) + d(5);
	case 3:
		return ns + d(1) + d(2) + d(3) + "00000" + d(4) + d(5);
	case 4:
		return ns + d(1) + d(2) + d(3) + d(4) + "00000" + d(5);
	default:
		return ns + d(1) + d(2) + d(3) + d(4) + d(5) + "0000" + d(6);
	}
}

void Assign(QString *out, const QString &value) {
	if (out) {
		*out = value;
	}
}

// n data digits, optionally followed by their check digit.
bool DeriveWithCheckDigit(
		QString digits,
		int n,
		Graphics::Item::BarCodeType type,
		bool complete,
		bool fillLeft,
		bool checkInData,
		QString *display,
		QString *encoding) {
	if (!AllDigits(digits) || digits.size() > n + 1) {
		return false;
	}
	if (digits.size() < n) {
		if (!complete) {
			return false;
		}
		const auto zeros = QString(n - digits.size(), '0');
		digits = fillLeft ? (zeros + digits) : (digits + zeros);
	}
	if (digits.size() == n) {
		const auto check = CodeUtil::calcEanBarcodeChecksum(digits, type);
		if (check.isEmpty()) {
			return false;
		}
		Assign(display, digits + check);
		Assign(encoding, checkInData ? (digits + check) : digits);
		return true;
	}
	const auto data = digits.left(n);
	const auto check = CodeUtil::calcEanBarcodeChecksum(data, type);
	if (check.isEmpty() || digits[n].digitValue() != check[0].digitValue()) {
		return false;
	}
	Assign(display, digits);
	// zint adds the check digit itself, and reads eight EAN digits as an
	// EAN-13 text: it gets the data digits alone.
	Assign(encoding, checkInData ? digits : data);
	return true;
}

bool DeriveUpcE(
		const QString &content,
		bool complete,
		QString *display,
		QString *encoding) {
	auto digits = content.trimmed();
	if (!AllDigits(digits)) {
		return false;
	}
	const auto first = digits[0].digitValue();
	if (complete) {
		if (first != 0 && first != 1) {
			digits.prepend('0');
		}
		if (digits.size() <= 6) {
			digits += QString(7 - digits.size(), '0');
		}
	} else if ((first != 0 && first != 1) || digits.size() < 7) {
		return false;
	}
	if (digits.size() > 8) {
		return false;
	}
	return DeriveWithCheckDigit(
		digits,
		7,
		Graphics::Item::BarCodeType::upce,
		false,
		false,
		false,
		display,
		encoding);
}

[[nodiscard]] bool AllInRange(const QString &text, ushort from, ushort to) {
	for (const auto ch : text) {
		if (ch.unicode() < from || ch.unicode() > to) {
			return false;
		}
	}
	return true;
}

[[nodiscard]] bool IsCode39Char(QChar ch) {
	const auto u = ch.unicode();
	return ch.isDigit()
		|| (u >= 'A' && u <= 'Z')
		|| QStringView(u" $%+-./").contains(ch);
}

[[nodiscard]] bool IsCodabarStartStop(QChar ch) {
	return QStringView(u"ABCDabcd").contains(ch);
}

[[nodiscard]] bool IsCodabarBodyChar(QChar ch) {
	return ch.isDigit() || QStringView(u"$+-./:").contains(ch);
}

[[nodiscard]] bool IsGs1AlphanumericChar(QChar ch) {
	const auto u = ch.unicode();
	return ch.isDigit()
		|| (u >= 'A' && u <= 'Z')
		|| (u >= 'a' && u <= 'z')
		|| QStringView(u" !\"%&'()*+,./:;<=>?_-").contains(ch);
}

// Digits parsed as an even count, completed with a '0' where allowed.
bool ParseEvenDigits(
		const QString &content,
		bool complete,
		int maxLength,
		bool prepend,
		QString *result) {
	auto digits = content.trimmed();
	if (digits.size() > maxLength || !AllDigits(digits)) {
		return false;
	}
	if (digits.size() % 2) {
		if (!complete) {
			return false;
		}
		if (prepend) {
			digits.prepend('0');
		} else {
			digits.append('0');
		}
	}
	Assign(result, digits);
	return true;
}

enum class Gs1Kind {
	CheckDigit,
	Date,
	FixedNumeric,
	Numeric,
	Alphanumeric,
};

struct Gs1Rule {
	Gs1Kind kind = Gs1Kind::Numeric;
	int min = 0;
	int max = 0;
};

struct Gs1Row {
	Gs1Rule rule;
	std::vector<const char16_t*> identifiers;
};

const std::vector<Gs1Row> &Gs1Table() {
	using K = Gs1Kind;
	static const auto result = std::vector<Gs1Row>{
		{ { K::CheckDigit, 18, 18 }, { u"00" } },
		{ { K::CheckDigit, 14, 14 }, { u"01", u"02" } },
		{ { K::Date, 6, 6 }, { u"11", u"12", u"13", u"15", u"16", u"17" } },
		{ { K::FixedNumeric, 2, 2 }, { u"20" } },
		{ { K::FixedNumeric, 3, 3 }, { u"422", u"424", u"426" } },
		{ { K::FixedNumeric, 6, 6 }, { u"8005" } },
		{ { K::FixedNumeric, 10, 10 }, { u"7003" } },
		{ { K::FixedNumeric, 13, 13 }, {
			u"410", u"411", u"412", u"413", u"414", u"415", u"416", u"417",
			u"7001" } },
		{ { K::FixedNumeric, 14, 14 }, { u"8001" } },
		{ { K::FixedNumeric, 17, 17 }, { u"402" } },
		{ { K::FixedNumeric, 18, 18 }, { u"8006", u"8017", u"8018" } },
		{ { K::Numeric, 1, 4 }, { u"7004" } },
		{ { K::Numeric, 1, 6 }, { u"242" } },
		{ { K::Numeric, 1, 8 }, { u"30", u"37" } },
		{ { K::Numeric, 1, 10 }, { u"8019" } },
		{ { K::Numeric, 1, 12 }, { u"8011" } },
		{ { K::Numeric, 3, 15 }, { u"423", u"425" } },
		{ { K::Numeric, 8, 12 }, { u"8008" } },
		{ { K::Numeric, 13, 25 }, { u"255" } },
		{ { K::Alphanumeric, 1, 3 }, { u"427" } },
		{ { K::Alphanumeric, 4, 12 }, { u"421" } },
		{ { K::Alphanumeric, 1, 20 }, {
			u"10", u"21", u"22", u"243", u"254", u"420", u"8002",
			u"8012" } },
		{ { K::Alphanumeric, 1, 25 }, { u"8020" } },
		{ { K::Alphanumeric, 1, 28 }, { u"235" } },
		{ { K::Alphanumeric, 1, 30 }, {
			u"90", u"240", u"241", u"250", u"251", u"400", u"401", u"403",
			u"7002", u"8004", u"8010", u"8013" } },
		{ { K::Alphanumeric, 1, 34 }, { u"8007" } },
		{ { K::Alphanumeric, 1, 70 }, { u"8110" } },
		{ { K::Alphanumeric, 1, 90 }, {
			u"91", u"92", u"93", u"94", u"95", u"96", u"97", u"98",
			u"99" } },
		{ { K::Alphanumeric, 13, 30 }, { u"253" } },
		{ { K::Alphanumeric, 14, 30 }, { u"8003" } },
	};
	return result;
}

[[nodiscard]] std::optional<Gs1Rule> Gs1Lookup(const QString &identifier) {
	for (const auto &row : Gs1Table()) {
		for (const auto id : row.identifiers) {
			if (identifier == QStringView(id)) {
				return row.rule;
			}
		}
	}
	if (identifier.size() != 4) {
		return std::nullopt;
	}
	auto ok = false;
	const auto number = identifier.toInt(&ok, 10);
	if (!ok) {
		return std::nullopt;
	}
	using K = Gs1Kind;
	const auto in = [&](int from, int to) {
		return number >= from && number <= to;
	};
	if (in(3100, 3169) || in(3200, 3379) || in(3400, 3699)) {
		return Gs1Rule{ K::FixedNumeric, 6, 6 };
	} else if (in(3900, 3909) || in(3920, 3929)) {
		return Gs1Rule{ K::Numeric, 1, 15 };
	} else if (in(3910, 3919) || in(3930, 3939)) {
		return Gs1Rule{ K::Numeric, 4, 18 };
	} else if (in(3940, 3949)) {
		return Gs1Rule{ K::FixedNumeric, 4, 4 };
	}
	return std::nullopt;
}

// Length of the "(" digits ")" group starting at `from`, 0 when none.
[[nodiscard]] int Gs1GroupLength(const QString &text, int from) {
	if (from >= text.size() || text[from] != '(') {
		return 0;
	}
	auto i = from + 1;
	while (i < text.size() && text[i].isDigit() && i - from - 1 < 4) {
		++i;
	}
	const auto digits = i - from - 1;
	if (digits < 2 || i >= text.size() || text[i] != ')') {
		return 0;
	}
	return digits + 2;
}

// Checks and completes one element value; false rejects the content.
bool CheckGs1Value(const Gs1Rule &rule, bool complete, QString &value) {
	if (value.isEmpty()) {
		return false;
	}
	const auto fillLeft = [&](int length) {
		if (value.size() < length) {
			if (!complete) {
				return false;
			}
			value.prepend(QString(length - value.size(), '0'));
		}
		return true;
	};
	switch (rule.kind) {
	case Gs1Kind::Date:
		if (!AllDigits(value) || !fillLeft(6)) {
			return false;
		}
		break;
	case Gs1Kind::CheckDigit: {
		const auto m = rule.max;
		if (!AllDigits(value) || value.size() > m || !fillLeft(m - 1)) {
			return false;
		}
		const auto check = Mod10CheckDigit(value.left(m - 1));
		if (value.size() == m - 1) {
			value += check;
		} else if (value[m - 1].digitValue() != check[0].digitValue()) {
			return false;
		}
	} break;
	case Gs1Kind::FixedNumeric:
		if (!AllDigits(value)
			|| value.size() > rule.max
			|| !fillLeft(rule.max)) {
			return false;
		}
		break;
	case Gs1Kind::Numeric:
		if (!AllDigits(value)) {
			return false;
		}
		break;
	case Gs1Kind::Alphanumeric:
		for (const auto ch : value) {
			if (!IsGs1AlphanumericChar(ch)) {
				return false;
			}
		}
		break;
	}
	return value.size() >= rule.min && value.size() <= rule.max;
}

} // namespace

bool CodeUtil::deriveBarcode(
		const QString &content,
		BarCodeType type,
		bool complete,
		QString *display,
		QString *encoding) {
	if (content.isEmpty()) {
		return false;
	}
	const auto both = [&](const QString &value) {
		Assign(display, value);
		Assign(encoding, value);
		return true;
	};
	auto single = QString();
	switch (type) {
	case BarCodeType::code39:
	case BarCodeType::code93: {
		const auto upper = content.toUpper();
		if (upper.size() > 30) {
			return false;
		}
		for (const auto ch : upper) {
			if (!IsCode39Char(ch)) {
				return false;
			}
		}
		return both(upper);
	}
	case BarCodeType::code128:
	case BarCodeType::code128a:
	case BarCodeType::code128b: {
		const auto from = (type == BarCodeType::code128) ? 0x21 : 0x20;
		const auto to = (type == BarCodeType::code128a) ? 0x5F : 0x7E;
		if (content.size() > 70 || !AllInRange(content, from, to)) {
			return false;
		}
		return both(content);
	}
	case BarCodeType::code128c:
		return parseCode128C(content, complete, &single) && both(single);
	case BarCodeType::ean8:
	case BarCodeType::ean13:
	case BarCodeType::upca:
	case BarCodeType::itf14: {
		const auto itf = (type == BarCodeType::itf14);
		const auto n = (type == BarCodeType::ean8)
			? 7
			: (type == BarCodeType::upca)
			? 11
			: (type == BarCodeType::ean13)
			? 12
			: 13;
		return DeriveWithCheckDigit(
			content.trimmed(),
			n,
			type,
			complete,
			itf,
			itf,
			display,
			encoding);
	}
	case BarCodeType::upce:
		return DeriveUpcE(content, complete, display, encoding);
	case BarCodeType::gs1128:
		return parseGs1128(content, complete, display, encoding);
	case BarCodeType::codabar:
		return parseCodabar(content, complete, &single) && both(single);
	case BarCodeType::itf25:
		return parseItf25(content, complete, &single) && both(single);
	}
	return false;
}

bool CodeUtil::isValidBarcode(
		const QString &content,
		BarCodeType type,
		bool complete) {
	return deriveBarcode(content, type, complete, nullptr, nullptr);
}

int CodeUtil::barcodeMaxLength(BarCodeType type) {
	switch (type) {
	case BarCodeType::code39:
	case BarCodeType::code93:
	case BarCodeType::codabar: return 30;
	case BarCodeType::code128:
	case BarCodeType::code128a:
	case BarCodeType::code128b:
	case BarCodeType::code128c: return 70;
	case BarCodeType::ean8:
	case BarCodeType::upce: return 8;
	case BarCodeType::ean13: return 13;
	case BarCodeType::upca: return 12;
	case BarCodeType::gs1128: return 48;
	case BarCodeType::itf14: return 14;
	case BarCodeType::itf25: return 20;
	}
	return 70;
}

bool CodeUtil::parseGs1128(
		const QString &content,
		bool complete,
		QString *display,
		QString *encoding) {
	struct Element {
		QString identifier;
		QString value;
		bool fixed = false;
	};
	const auto text = content.trimmed();
	if (text.isEmpty()) {
		return false;
	}
	auto elements = std::vector<Element>();
	auto i = 0;
	while (i < text.size()) {
		while (i < text.size() && text[i].isSpace()) {
			++i;
		}
		if (i == text.size()) {
			break;
		}
		const auto group = Gs1GroupLength(text, i);
		if (!group) {
			return false;
		}
		const auto identifier = text.mid(i + 1, group - 2);
		const auto valueStart = i + group;
		auto end = valueStart;
		while (end < text.size() && !Gs1GroupLength(text, end)) {
			++end;
		}
		auto value = text.mid(valueStart, end - valueStart).trimmed();
		i = end;

		const auto rule = Gs1Lookup(identifier);
		if (!rule || !CheckGs1Value(*rule, complete, value)) {
			return false;
		}
		elements.push_back({ identifier, value, rule->min == rule->max });
	}
	if (elements.empty()) {
		return false;
	}
	auto shown = QString();
	auto data = QString(kFnc1);
	for (auto k = 0; k != int(elements.size()); ++k) {
		const auto &element = elements[k];
		shown += '(' + element.identifier + ')' + element.value;
		data += element.identifier + element.value;
		if (!element.fixed && k + 1 != int(elements.size())) {
			data += kFnc1;
		}
	}
	if (shown.size() > kGs1MaxDisplay) {
		return false;
	}
	Assign(display, shown);
	Assign(encoding, data);
	return true;
}

bool CodeUtil::parseGs1128(
		const QString &content,
		QString *display,
		QString *encoding) {
	return parseGs1128(content, true, display, encoding);
}

bool CodeUtil::parseCodabar(
		const QString &content,
		bool complete,
		QString *result) {
	const auto text = content.trimmed();
	if (text.isEmpty()) {
		return false;
	}
	const auto front = IsCodabarStartStop(text.front());
	const auto back = IsCodabarStartStop(text.back());
	auto start = QChar();
	auto stop = QChar();
	auto body = QString();
	if (text.size() >= 2 && front && back) {
		start = text.front().toUpper();
		stop = text.back().toUpper();
		body = text.mid(1, text.size() - 2);
	} else if (!front && !back) {
		if (!complete) {
			return false;
		}
		start = stop = 'A';
		body = text;
	} else if (complete && text.size() >= 2) {
		start = stop = (front ? text.front() : text.back()).toUpper();
		body = front ? text.mid(1) : text.left(text.size() - 1);
	} else {
		return false;
	}
	if (body.isEmpty()) {
		return false;
	}
	for (const auto ch : body) {
		if (!IsCodabarBodyChar(ch)) {
			return false;
		}
	}
	const auto full = start + body + stop;
	if (full.size() > 30) {
		return false;
	}
	Assign(result, full);
	return true;
}

bool CodeUtil::parseCodabar(const QString &content, QString *result) {
	return parseCodabar(content, true, result);
}

bool CodeUtil::parseItf25(
		const QString &content,
		bool complete,
		QString *result) {
	return ParseEvenDigits(content, complete, 20, true, result);
}

bool CodeUtil::parseItf25(const QString &content, QString *result) {
	return parseItf25(content, true, result);
}

bool CodeUtil::parseCode128C(
		const QString &content,
		bool complete,
		QString *result) {
	return ParseEvenDigits(content, complete, 70, false, result);
}

bool CodeUtil::parseCode128C(const QString &content, QString *result) {
	return parseCode128C(content, true, result);
}

QString CodeUtil::calcEanBarcodeChecksum(
		const QString &digits,
		const BarCodeType &type) {
	switch (type) {
	case BarCodeType::ean8:
	case BarCodeType::ean13:
	case BarCodeType::upca:
	case BarCodeType::itf14:
		return Mod10CheckDigit(digits);
	case BarCodeType::upce:
		if (digits.size() < 7 || !AllDigits(digits.left(7))) {
			return QString();
		}
		return Mod10CheckDigit(ExpandUpcE(digits));
	default:
		return QString();
	}
}

bool CodeUtil::isValidQrcode(const QString &content, QrcodeFormat) {
	return !content.isEmpty() && AllInRange(content, 0x20, 0x7E);
}

} // namespace Util
