// Reads .xlsx books: a zip archive of XML parts, inflated part by part as
// the XML reader asks for bytes, so that no part is held whole in memory.
#include "Data/excel_book.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QIODevice>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QtDebug>

#include <zip.h>

#include <algorithm>
#include <map>
#include <utility>

namespace Data::Excel::details {
namespace {

// The archive is opened read-only, so it is discarded and not closed: nothing is ever written
// back. Part files opened from it have to be closed first, which holds because every XmlPart is a
// local of an XlsxReader method while the archive is a member.
struct ArchiveCloser {
	void operator()(zip_t *archive) const {
		zip_discard(archive);
	}
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// Bytes inflated over the life of one book, and what it costs.
struct Budget {
	// Summed over all parts, a part read twice counted twice, and checked against kMaxBookBytes.
	std::int64_t inflated = 0;
	BookBudget cost;
};

// Walks the bytes of a part ahead of the XML reader, whose time grows with
// the square of an element's attributes: an element with too many fails
// the part before the reader takes it.
class TagScanner final {
public:
	// False once an element passes the limit.
	bool scan(const char *data, qint64 size) {
		// All progress is kept in members, so a tag, a quoted value or a comment may be split
		// between two calls at any byte.
		for (auto i = qint64(0); i != size; ++i) {
			const auto ch = data[i];
			switch (_state) {
			case State::Text:
				if (ch == '<') {
					_state = State::Open;
					// Counts every '<' in text, so closing tags, comments and instructions are
					// charged as tags too.
					++_tags;
				}
				break;
			case State::Open:
				// The state stays Open, so the byte after the zero decides what kind of markup
				// this is.
				if (ch == '\0') {
					// The second byte of a UTF-16 '<'.
				} else if (ch == '!') {
					_state = State::Bang;
				} else if (ch == '?') {
					_state = State::Instruction;
				} else if (ch == '/') {
					_state = State::EndTag;
				} else {
					_state = State::Tag;
					_attributes = 0;
					_closed = false;
				}
				break;
			case State::EndTag:
				if (ch == '>') {
					_state = State::Text;
					_depth = std::max(_depth - 1, std::int64_t(0));
				}
				break;
			case State::Tag:
				if (ch == '"' || ch == '\'') {
					// Until this same character comes again, '=', '>', '/' and the other quote are
					// plain content of the value.
					_quote = ch;
					_state = State::Quoted;
					_closed = false;
				} else if (ch == '=') {
					// An '=' outside quotes stands for one attribute. Failing here keeps the bytes
					// of this read from the XML reader, since readData() then returns -1.
					if (++_attributes > kMaxAttributes) {
						return false;
					}
					_closed = false;
				} else if (ch == '>') {
					// An element with 3 attributes adds 3 * 4 / 2 = 6 pairs, one with 100 adds
					// 5050.
					_state = State::Text;
					// The reader compares each attribute with those
					// before it.
					_pairs += std::int64_t(_attributes) * (_attributes + 1) / 2;
					// And keeps the names of the open elements: the
					// deepest nesting is held.
					if (!_closed && ++_depth > _deepest) {
						// Only a new record of depth is charged: "<a><b></b><b></b></a>" raises
						// _deeper to 2, as the second "b" gets no deeper than the first. A
						// self-closed element never enters _depth, because the check of _closed
						// comes first.
						_deepest = _depth;
						++_deeper;
					}
				} else if (ch == '/') {
					// Holds only if '>' follows. White space and the zero bytes of UTF-16 may
					// stand between, any other byte takes the mark back.
					_closed = true;
				} else if (ch != '\0' && !QChar::isSpace(uchar(ch))) {
					_closed = false;
				}
				break;
			case State::Quoted:
				if (ch == _quote) {
					_state = State::Tag;
				}
				break;
			case State::Instruction:
			case State::Declaration:
				if (ch == '>') {
					_state = State::Text;
				}
				break;
			case State::Bang:
				// The '-' or '[' that picks the state is not remembered as a previous byte, so
				// "<!-->" does not yet end a comment.
				_last = _beforeLast = 0;
				_state = (ch == '-')
					? State::Comment
					: (ch == '[')
					? State::CharacterData
					: State::Declaration;
				break;
			case State::Comment:
			case State::CharacterData: {
				// A comment ends at "-->" and character data at "]]>". The last two bytes are
				// members, so the ending is found even when it is split between reads.
				const auto closing = (_state == State::Comment) ? '-' : ']';
				if (ch == '>' && _last == closing && _beforeLast == closing) {
					_state = State::Text;
				}
				_beforeLast = _last;
				_last = ch;
			} break;
			}
		}
		return true;
	}
	// The cost of the tags begun since the last call.
	[[nodiscard]] std::int64_t takeCost() {
		// The counters restart at zero, so no tag is charged twice. _depth, _deepest and
		// _attributes are left alone, since they describe the place in the part and not a cost.
		return std::exchange(_tags, 0) * BookBudget::kTagCost
			+ std::exchange(_pairs, 0) * BookBudget::kAttributePairCost
			+ std::exchange(_deeper, 0) * BookBudget::kOpenElementCost;
	}

private:
	enum class State {
		Text,
		Open,
		EndTag,
		Tag,
		Quoted,
		Instruction,
		Bang,
		Comment,
		CharacterData,
		Declaration,
	};

	State _state = State::Text;
	std::int64_t _tags = 0;
	std::int64_t _pairs = 0;
	std::int64_t _depth = 0;
	// Never goes down within a part.
	std::int64_t _deepest = 0;
	std::int64_t _deeper = 0;
	int _attributes = 0;
	bool _closed = false;
	char _quote = 0;
	char _last = 0;
	char _beforeLast = 0;

};

// Whether the XML declaration at the start of a part names no encoding, or
// UTF-8 or UTF-16: the markup is counted in the bytes, where '<' and '='
// of another encoding may be other bytes (EBCDIC). A part in UTF-16 has
// its declaration in UTF-16 too. Fed the part as it inflates, the check
// reads the whole declaration, however long its white space, and keeps
// only what is not white space.
class DeclarationCheck final {
public:
	// Pending means more bytes are needed. Any other verdict is final: feed() and finish() no
	// longer change it.
	enum class Verdict {
		Pending,
		ReadAsIs,
		Refused,
	};

	[[nodiscard]] Verdict verdict() const {
		return _verdict;
	}
	Verdict feed(const char *data, qint64 size) {
		// Stops at the deciding byte, so _head does not grow with the rest of the part.
		for (auto i = qint64(0); i != size && _verdict == Verdict::Pending; ++i) {
			take(data[i]);
		}
		return _verdict;
	}
	// The part ended: what it holds is the whole declaration.
	Verdict finish() {
		if (_verdict == Verdict::Pending) {
			// The size still counts a byte order mark that Judge() strips, which is why Judge()
			// limits the end to the text it has left.
			_verdict = Judge(_head, _head.size());
		}
		return _verdict;
	}

private:
	// Past this, what is not white space is no declaration of ours.
	static constexpr auto kMaxKept = 1024;

	void take(char byte) {
		// Without its zero bytes, a UTF-16 declaration reads like a single-byte one: 3C 00 3F 00
		// becomes "<?". The rest of the class then needs just one form of each comparison.
		if (byte == '\0') {
			return;
		}
		const auto space = (byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n');
		if (space) {
			// A run of white space is kept as one.
			if (_head.isEmpty() || _head.endsWith(' ')) {
				return;
			}
			_head.append(' ');
		} else {
			_head.append(byte);
		}
		const auto text = Unmarked(_head);
		const auto prefix = QByteArray("<?xml");
		// Too short to tell yet. "<?x" may still become "<?xml" and waits, while "<w" can't, so
		// the part has no declaration and is read as it is.
		if (text.size() < prefix.size()) {
			if (!prefix.startsWith(text) && !StartsLikeMark(_head)) {
				_verdict = Verdict::ReadAsIs;
			}
			return;
		} else if (!text.startsWith(prefix)) {
			_verdict = Verdict::ReadAsIs;
			return;
		}
		// Nothing is judged before the closing "?>", as the encoding may be the last thing named.
		// A declaration that keeps more than kMaxKept bytes without ending is refused.
		const auto end = text.indexOf("?>");
		if (end >= 0) {
			_verdict = Judge(text, end);
		} else if (_head.size() > kMaxKept) {
			_verdict = Verdict::Refused;
		}
	}

	// A byte order mark may still be coming.
	[[nodiscard]] static bool StartsLikeMark(const QByteArray &head) {
		// The comparison runs from the mark to the head, so the first one or two bytes of a mark
		// match as well.
		return QByteArray("\xEF\xBB\xBF").startsWith(head)
			|| QByteArray("\xFF\xFE").startsWith(head)
			|| QByteArray("\xFE\xFF").startsWith(head);
	}
	[[nodiscard]] static QByteArray Unmarked(const QByteArray &head) {
		if (head.startsWith("\xEF\xBB\xBF")) {
			return head.mid(3);
		} else if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
			return head.mid(2);
		}
		return head;
	}
	[[nodiscard]] static Verdict Judge(const QByteArray &head, int end) {
		const auto text = Unmarked(head);
		if (!text.startsWith("<?xml")) {
			return Verdict::ReadAsIs;
		}
		// Cut at the end of the declaration, so that the word "encoding" later in the part is not
		// taken for its attribute.
		const auto declaration = text.left(std::min(text.size(), end));
		const auto key = declaration.indexOf("encoding");
		// With no encoding named, XML allows only UTF-8 or UTF-16.
		if (key < 0) {
			return Verdict::ReadAsIs;
		}
		// Steps over the 8 letters of "encoding", then over '=' and blanks. Comparing with ' ' is
		// enough, because take() has turned every run of white space into one space.
		auto at = key + 8;
		while (at < declaration.size()
			&& (declaration[at] == '=' || declaration[at] == ' ')) {
			++at;
		}
		if (at >= declaration.size()
			|| (declaration[at] != '"' && declaration[at] != '\'')) {
			return Verdict::Refused;
		}
		// The value ends at the same quote that opened it. From encoding="UTF-8" the name is
		// "utf-8" after lowering the case.
		const auto close = declaration.indexOf(declaration[at], at + 1);
		if (close < 0) {
			return Verdict::Refused;
		}
		const auto name = declaration.mid(at + 1, close - at - 1).toLower();
		return ((name == "utf-8")
			|| (name == "utf8")
			|| (name == "utf-16")
			|| (name == "utf-16le")
			|| (name == "utf-16be"))
			? Verdict::ReadAsIs
			: Verdict::Refused;
	}

	QByteArray _head;
	Verdict _verdict = Verdict::Pending;

};

// One part of the archive as a sequential device that fails once the part
// inflates past its declared size or a limit.
class PartDevice final : public QIODevice {
public:
	// Takes ownership of the file and closes it in the destructor. The budget is held by reference
	// and has to outlive the device.
	PartDevice(zip_file_t *file, std::int64_t declared, Budget &budget)
	: _file(file)
	, _declared(declared)
	, _budget(budget) {
		open(QIODevice::ReadOnly);
	}
	~PartDevice() {
		zip_fclose(_file);
	}

	bool isSequential() const override {
		// Inflated data comes in one direction only, so the device offers no seeking.
		return true;
	}
	// Called after every token: the bytes of one token are limited.
	void markToken() {
		_sinceToken = 0;
	}
	[[nodiscard]] const QString &failure() const {
		return _failure;
	}

protected:
	qint64 readData(char *data, qint64 maxSize) override {
		// The first failure sticks: later reads fail at once and the reason is not overwritten.
		if (!_failure.isEmpty()) {
			return -1;
		}
		const auto read = zip_fread(_file, data, zip_uint64_t(maxSize));
		if (read < 0) {
			_failure = QString("the part can't be inflated: %1").arg(
				QString::fromUtf8(zip_file_strerror(_file)));
			return -1;
		}
		// The counters are raised before the checks, and the bytes already lie in the caller's
		// buffer. A failed check returns -1 in place of their count, so the XML reader never
		// parses them. A limit can be overshot by one read at most.
		_inflated += read;
		_budget.inflated += read;
		_sinceToken += read;
		using Verdict = DeclarationCheck::Verdict;
		// A read of zero bytes is the end of the part, so a check still pending has to decide on
		// what it holds. The verdict comes before the tag scan, because the scan can count markup
		// only in the encodings that pass here.
		const auto declaration = (_declaration.verdict() != Verdict::Pending)
			? _declaration.verdict()
			: (read > 0)
			? _declaration.feed(data, read)
			: _declaration.finish();
		if (declaration == Verdict::Refused) {
			_failure = "the part declares an encoding other than UTF-8 and UTF-16";
		} else if (!_scanner.scan(data, read)) {
			_failure = QString(
				"an element holds more than %1 attributes"
			).arg(kMaxAttributes);
		} else if (!_budget.cost.chargeDecoded(read)
			|| !_budget.cost.charge(_scanner.takeCost())) {
			// Both the bytes and the tags just scanned are charged before the XML reader spends
			// time on them.
			_failure = BookBudget::Refusal();
		} else if (_inflated > _declared) {
			// Reaching the declared size exactly is fine: of a part that declares 100 bytes, the
			// 101st fails it.
			_failure = QString(
				"the part inflates past its declared size of %1 bytes"
			).arg(_declared);
		} else if (_inflated > kMaxPartBytes) {
			_failure = QString(
				"the part inflates past the limit of %1 bytes"
			).arg(kMaxPartBytes);
		} else if (_budget.inflated > kMaxBookBytes) {
			_failure = QString(
				"the book inflates past the limit of %1 bytes"
			).arg(kMaxBookBytes);
		} else if (_sinceToken > kMaxTokenBytes) {
			// Counts from the last markToken(). XmlPart::text() and XmlPart::skip() mark only
			// after the whole element, so everything inside a skipped element counts as one token
			// here.
			_failure = QString(
				"an XML token passes the limit of %1 bytes"
			).arg(kMaxTokenBytes);
		}
		return _failure.isEmpty() ? read : -1;
	}
	qint64 writeData(const char *, qint64) override {
		return -1;
	}

private:
	zip_file_t *_file = nullptr;
	std::int64_t _declared = 0;
	Budget &_budget;
	std::int64_t _inflated = 0;
	// Includes bytes the XML reader has buffered ahead of the token it is parsing.
	std::int64_t _sinceToken = 0;
	TagScanner _scanner;
	DeclarationCheck _declaration;
	QString _failure;

};

// An XML part being read.
class XmlPart final {
public:
	// False with the reason in error() when the part is missing or can't
	// be read within the limits.
	bool open(
			zip_t *archive,
			zip_int64_t index,
			const QString &name,
			Budget &budget) {
		// Set before anything can fail, so that LogFailure() can name the part.
		_name = name;
		if (index < 0) {
			// Callers compare this exact text to tell an absent optional part from an unreadable
			// one: readRelationships(), readStyles() and readSharedStrings() have to change
			// together with it.
			_error = "the part is missing";
			return false;
		}
		auto stat = zip_stat_t();
		zip_stat_init(&stat);
		// An entry without a known size is refused, as the device needs the declared size for its
		// bound.
		if (zip_stat_index(archive, index, 0, &stat) != 0
			|| !(stat.valid & ZIP_STAT_SIZE)) {
			_error = "the part can't be read";
			return false;
		}
		if (stat.size > zip_uint64_t(kMaxPartBytes)) {
			_error = QString(
				"the part declares %1 bytes, past the limit of %2 bytes"
			).arg(stat.size).arg(kMaxPartBytes);
			return false;
		}
		const auto file = zip_fopen_index(archive, index, 0);
		if (!file) {
			_error = "the part can't be opened";
			return false;
		}
		// From here the device owns the opened file.
		_device = std::make_unique<PartDevice>(
			file,
			std::int64_t(stat.size),
			budget);
		_reader.setDevice(_device.get());
		return true;
	}

	[[nodiscard]] QXmlStreamReader &reader() {
		return _reader;
	}

	// The next token; false at the end of the part or on an error.
	bool next() {
		// Needs a successful open(), since the device is used without a check. Both the end of the
		// part and an error give false, so a caller has to ask failed() after its loop.
		const auto token = _reader.readNext();
		_device->markToken();
		// Stopping at this token means that no entity the document type defines is ever used in
		// the content.
		if (token == QXmlStreamReader::DTD) {
			_error = "the part declares a document type";
			return false;
		}
		return (token != QXmlStreamReader::Invalid)
			&& (token != QXmlStreamReader::EndDocument);
	}
	[[nodiscard]] bool isStart(QLatin1String name) const {
		return _reader.isStartElement() && _reader.name() == name;
	}
	[[nodiscard]] bool isEnd(QLatin1String name) const {
		return _reader.isEndElement() && _reader.name() == name;
	}

	// The text of a leaf element; its child elements are skipped.
	QString text() {
		// Leaves the reader on the end tag of the element. After an error the text may be partial,
		// and only failed() tells.
		auto result = _reader.readElementText(
			QXmlStreamReader::SkipChildElements);
		_device->markToken();
		return result;
	}
	void skip() {
		// Called on a start tag, ends on the matching end tag.
		_reader.skipCurrentElement();
		_device->markToken();
	}

	// Rich text of a shared or inline string: the runs of "t" elements,
	// phonetic runs left out. Called on the start of the holding element.
	QString richText() {
		// Copied, because the reader's name changes with the next token.
		const auto holder = _reader.name().toString();
		auto result = QString();
		while (next()) {
			// Matches at any depth, so the runs need no handling of their own:
			// "<si><r><t>ab</t></r><r><t>c</t></r></si>" gives "abc".
			if (isStart(QLatin1String("t"))) {
				result += text();
			} else if (isStart(QLatin1String("rPh"))) {
				// A phonetic run has "t" elements too. Skipping it whole keeps them out of the
				// result.
				skip();
			} else if (_reader.isEndElement() && _reader.name() == holder) {
				break;
			}
		}
		return result;
	}

	[[nodiscard]] bool failed() const {
		// Errors come from three places: the checks of this class, the XML syntax and the limits
		// of the device.
		return !_error.isEmpty()
			|| _reader.hasError()
			|| (_device && !_device->failure().isEmpty());
	}
	[[nodiscard]] QString error() const {
		if (!_error.isEmpty()) {
			return _error;
		} else if (_device && !_device->failure().isEmpty()) {
			// Asked before the XML reader, which knows only that its input stopped and not which
			// limit stopped it.
			return _device->failure();
		}
		return _reader.errorString();
	}
	[[nodiscard]] const QString &name() const {
		return _name;
	}

private:
	QString _name;
	QString _error;
	std::unique_ptr<PartDevice> _device;
	QXmlStreamReader _reader;

};

void LogFailure(const QString &path, const XmlPart &part) {
	qDebug().noquote() << QString("xlsx %1: %2: %3").arg(
		path,
		part.name(),
		part.error());
}

int HexValue(QChar ch) {
	const auto code = ch.unicode();
	if (code >= u'0' && code <= u'9') {
		return code - u'0';
	} else if (code >= u'a' && code <= u'f') {
		return code - u'a' + 10;
	} else if (code >= u'A' && code <= u'F') {
		return code - u'A' + 10;
	}
	return -1;
}

// "_xHHHH_" escapes of characters that XML can't hold.
QString Unescape(QString text) {
	// Most strings hold no escape and are returned without a copy being built.
	if (!text.contains(QLatin1String("_x"))) {
		return text;
	}
	auto result = QString();
	result.reserve(text.size());
	const auto size = text.size();
	for (auto i = 0; i < size; ++i) {
		// An escape is 7 characters long, and the bound makes sure that the last '_' can be read.
		if (text[i] == u'_'
			&& i + 6 < size
			&& text[i + 1] == u'x'
			&& text[i + 6] == u'_') {
			// Four hex digits exactly: no sign, blank or "0x".
			auto code = 0;
			auto digits = 0;
			for (; digits != 4; ++digits) {
				const auto value = HexValue(text[i + 2 + digits]);
				if (value < 0) {
					break;
				}
				code = code * 16 + value;
			}
			if (digits == 4) {
				// Each escape gives one UTF-16 unit. In "a_x000D_b" the escape starts at 1 and
				// appends code 13, then 6 more plus the step of the loop lead to "b" at 8.
				// "_x005F_x000D_" becomes the plain text "_x000D_", as the scan goes on after the
				// first escape.
				result.append(QChar(char16_t(code)));
				i += 6;
				continue;
			}
		}
		result.append(text[i]);
	}
	return result;
}

// The folder of a part, with its trailing slash ("" at the root).
QString FolderOf(const QString &part) {
	const auto slash = part.lastIndexOf('/');
	return (slash < 0) ? QString() : part.left(slash + 1);
}

QString ResolveTarget(const QString &folder, const QString &target) {
	// From the folder "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
	// "../docProps/app.xml" gives "docProps/app.xml". A leading slash means the root of the
	// archive, so the folder is left out. A target that climbs above the root gives an empty
	// string.
	const auto path = target.startsWith('/')
		? target.mid(1)
		: QDir::cleanPath(folder + target);
	return path.startsWith(QLatin1String("../")) ? QString() : path;
}

QString RelationshipsOf(const QString &part) {
	// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the position is -1, so
	// the folder is empty and the whole name is kept: "workbook.xml" gives
	// "_rels/workbook.xml.rels".
	const auto slash = part.lastIndexOf('/');
	return part.left(slash + 1) + "_rels/" + part.mid(slash + 1) + ".rels";
}

struct Relationship {
	QString id;
	QString type;
	QString target;
};

QString AttributeValue(const QXmlStreamReader &reader, QLatin1String name) {
	return reader.attributes().value(name).toString();
}

bool BoolValue(const QStringRef &value) {
	// A missing attribute is an empty value and so reads as false.
	return value == QLatin1String("1") || value == QLatin1String("true");
}

// load() has to come first: it opens the archive, indexes its entries and lists the sheets, but
// reads no cells. Styles and shared strings are read by the first readSheet() and kept for the
// later ones. One budget covers the whole life of the reader, so every part opened adds to the
// same totals.
class XlsxReader final : public BookReader {
public:
	bool load(const QString &path) override;
	int sheetCount() const override {
		return int(_sheets.size());
	}
	QString sheetName(int index) const override {
		return (index >= 0 && index < sheetCount())
			? _sheets[index].name
			: QString();
	}
	std::optional<SheetCells> readSheet(int index) override;
	std::optional<DateParts> dateUnpack(double serial) const override {
		return UnpackSerialDate(serial, _date1904);
	}

private:
	struct SheetEntry {
		QString name;
		// Empty when the sheet's id leads to no part. The sheet is still listed, but readSheet()
		// fails for it.
		QString part;
	};

	bool checkDeclaredSizes();
	bool checkSheetParts();
	// The entry of a part by its name in any case; -1 when missing.
	[[nodiscard]] zip_int64_t partIndex(const QString &name) const;
	bool openPart(XmlPart &xml, const QString &name);
	bool readRelationships(
		const QString &part,
		std::vector<Relationship> &result,
		bool required);
	bool readWorkbook(const QString &part);
	bool readStyles();
	bool readSharedStrings();
	bool readCells(XmlPart &part, SheetCells &result);
	bool readCell(XmlPart &part, int row, int &column, SheetCells &result);
	[[nodiscard]] bool styleIsDate(const QStringRef &style) const;

	QString _path;
	Archive _archive;
	// By the name in lower case: no two entries share one.
	QHash<QString, zip_int64_t> _parts;
	Budget _budget;
	bool _date1904 = false;
	std::vector<SheetEntry> _sheets;
	QString _stylesPart;
	QString _sharedStringsPart;
	// Also set when the part is absent, so that it is not looked for again. After a failure it
	// stays false.
	bool _stylesRead = false;
	bool _sharedStringsRead = false;
	// By the position of an "xf" in "cellXfs", which is what the "s" attribute of a cell holds.
	std::vector<bool> _dateStyles;
	std::vector<QString> _sharedStrings;
	// The last cell read shares its text with the shared strings.
	bool _sharedStringCell = false;

};

bool XlsxReader::load(const QString &path) {
	_path = path;
	// A path that doesn't exist has size 0 here and fails in zip_open() below.
	if (const auto size = QFileInfo(path).size(); size >= kMaxFileBytes) {
		qDebug().noquote() << QString(
			"xlsx %1: the file of %2 bytes is not below the limit of %3 bytes"
		).arg(path).arg(size).arg(kMaxFileBytes);
		return false;
	}
	auto error = 0;
	const auto utf8 = QFile::encodeName(path);
	_archive.reset(zip_open(utf8.constData(), ZIP_RDONLY, &error));
	if (!_archive) {
		auto detail = zip_error_t();
		zip_error_init_with_code(&detail, error);
		qDebug().noquote() << QString("xlsx %1: not a zip archive: %2").arg(
			path,
			QString::fromUtf8(zip_error_strerror(&detail)));
		// Frees the text that zip_error_strerror() gave, so it has to follow the logging.
		zip_error_fini(&detail);
		return false;
	}
	// Has to run before any part is opened: besides checking the sizes it fills _parts, without
	// which every part would be missing.
	if (!checkDeclaredSizes()) {
		return false;
	}
	auto package = std::vector<Relationship>();
	// These relationships are optional: without them the workbook is looked for under its usual
	// name.
	if (!readRelationships("_rels/.rels", package, false)) {
		return false;
	}
	auto workbook = QString("xl/workbook.xml");
	for (const auto &relationship : package) {
		// Only the ending is compared, since the strict and transitional forms of the format begin
		// their relationship types differently.
		if (relationship.type.endsWith(QLatin1String("/officeDocument"))
			&& !relationship.target.isEmpty()) {
			workbook = relationship.target;
			break;
		}
	}
	return readWorkbook(workbook) && checkSheetParts();
}

zip_int64_t XlsxReader::partIndex(const QString &name) const {
	// XmlPart::open() takes -1 as a missing part.
	return _parts.value(name.toLower(), -1);
}

bool XlsxReader::openPart(XmlPart &xml, const QString &name) {
	return xml.open(_archive.get(), partIndex(name), name, _budget);
}

bool XlsxReader::checkSheetParts() {
	// A part read as two sheets would be read and kept twice.
	auto seen = QHash<QString, int>();
	for (auto i = 0; i != int(_sheets.size()); ++i) {
		// In lower case like the keys of _parts, since two spellings of one name lead to the same
		// entry.
		const auto key = _sheets[i].part.toLower();
		// Sheets without a part hold nothing to read twice, so several of them are allowed.
		if (key.isEmpty()) {
			continue;
		} else if (const auto j = seen.constFind(key); j != seen.cend()) {
			qDebug().noquote() << QString(
				"xlsx %1: sheets %2 and %3 are both the part %4"
			).arg(_path).arg(*j + 1).arg(i + 1).arg(_sheets[i].part);
			// After a failure the reader reports no sheets.
			_sheets.clear();
			return false;
		}
		seen.insert(key, i);
	}
	return true;
}

bool XlsxReader::checkDeclaredSizes() {
	const auto count = zip_get_num_entries(_archive.get(), 0);
	auto total = std::int64_t(0);
	_parts.clear();
	for (auto i = zip_int64_t(0); i < count; ++i) {
		// Which of two entries of one name is the part is a guess:
		// readers differ, and names differ in case only on some systems.
		const auto raw = zip_get_name(_archive.get(), i, 0);
		const auto name = raw ? QString::fromUtf8(raw) : QString();
		const auto key = name.toLower();
		// Keys are in lower case, so "xl/Styles.xml" beside "xl/styles.xml" is refused as well.
		if (const auto j = _parts.constFind(key); j != _parts.cend()) {
			qDebug().noquote() << QString(
				"xlsx %1: entries %2 and %3 are both named \"%4\""
			).arg(_path).arg(*j + 1).arg(i + 1).arg(name.left(64));
			return false;
		}
		_parts.insert(key, i);
		auto stat = zip_stat_t();
		zip_stat_init(&stat);
		if (zip_stat_index(_archive.get(), i, 0, &stat) == 0
			&& (stat.valid & ZIP_STAT_SIZE)) {
			// Each size is cut to one byte past the limit. The total was within the limit before,
			// so the sum can't overflow, yet one oversized entry is still enough to fail. Entries
			// without a size add nothing here, and XmlPart::open() refuses them later.
			total += std::int64_t(std::min(
				stat.size,
				zip_uint64_t(kMaxBookBytes) + 1));
		}
		if (total > kMaxBookBytes) {
			qDebug().noquote() << QString(
				"xlsx %1: the archive declares more than "
				"the limit of %2 bytes"
			).arg(_path).arg(kMaxBookBytes);
			return false;
		}
	}
	return true;
}

bool XlsxReader::readRelationships(
		const QString &part,
		std::vector<Relationship> &result,
		bool required) {
	auto xml = XmlPart();
	if (!openPart(xml, part)) {
		// Only a missing part is forgiven, and only when it isn't required: the result then stays
		// as it was. A part that is there but can't be read is an error either way.
		if (required || xml.error() != QLatin1String("the part is missing")) {
			LogFailure(_path, xml);
			return false;
		}
		return true;
	}
	// Targets are relative to the folder of the part the relationships
	// belong to, the one above "_rels/".
	auto folder = FolderOf(part);
	if (folder.endsWith(QLatin1String("_rels/"))) {
		// Removes the 6 characters of "_rels/": "xl/_rels/" becomes "xl/", and "_rels/" becomes
		// the root.
		folder.chop(6);
	}
	while (xml.next()) {
		if (!xml.isStart(QLatin1String("Relationship"))) {
			continue;
		}
		const auto &reader = xml.reader();
		// External targets point outside the archive and name no part.
		if (AttributeValue(reader, QLatin1String("TargetMode"))
			== QLatin1String("External")) {
			continue;
		}
		result.push_back({
			.id = AttributeValue(reader, QLatin1String("Id")),
			.type = AttributeValue(reader, QLatin1String("Type")),
			.target = ResolveTarget(
				folder,
				AttributeValue(reader, QLatin1String("Target"))),
		});
		// Kept, and found again by its id while the book is read.
		const auto &added = result.back();
		// Charged twice because readWorkbook() puts the relationships into a hash besides this
		// list.
		if (!_budget.cost.charge(2 * BookBudget::kEntryCost)
			|| !_budget.cost.chargeText(added.id)
			|| !_budget.cost.chargeText(added.type)
			|| !_budget.cost.chargeText(added.target)) {
			qDebug().noquote() << QString("xlsx %1: %2: %3").arg(
				_path,
				xml.name(),
				BookBudget::Refusal());
			result.clear();
			return false;
		}
	}
	if (xml.failed()) {
		LogFailure(_path, xml);
		return false;
	}
	return true;
}

bool XlsxReader::readWorkbook(const QString &part) {
	auto relationships = std::vector<Relationship>();
	// Required here, as the sheets name their parts only by the ids of these relationships.
	if (!readRelationships(RelationshipsOf(part), relationships, true)) {
		return false;
	}
	const auto folder = FolderOf(part);
	// The usual names beside the workbook, used unless a relationship below names other parts.
	_stylesPart = folder + "styles.xml";
	_sharedStringsPart = folder + "sharedStrings.xml";
	// Targets by id; of two with one id the last counts.
	auto targets = QHash<QString, QString>();
	targets.reserve(int(relationships.size()));
	for (const auto &relationship : relationships) {
		targets.insert(relationship.id, relationship.target);
		if (relationship.type.endsWith(QLatin1String("/styles"))) {
			_stylesPart = relationship.target;
		} else if (relationship.type.endsWith(QLatin1String("/sharedStrings"))) {
			_sharedStringsPart = relationship.target;
		}
	}
	auto xml = XmlPart();
	if (!openPart(xml, part)) {
		LogFailure(_path, xml);
		return false;
	}
	while (xml.next()) {
		const auto &reader = xml.reader();
		if (xml.isStart(QLatin1String("workbookPr"))) {
			_date1904 = BoolValue(
				reader.attributes().value(QLatin1String("date1904")));
		} else if (xml.isStart(QLatin1String("sheet"))) {
			auto entry = SheetEntry{
				.name = AttributeValue(reader, QLatin1String("name")),
			};
			for (const auto &attribute : reader.attributes()) {
				// The name is compared without its prefix, which a book may choose freely. Asking
				// for a namespace tells the relationship id from a plain "id" attribute.
				if (attribute.name() != QLatin1String("id")
					|| attribute.namespaceUri().isEmpty()) {
					continue;
				}
				const auto i = targets.constFind(attribute.value().toString());
				if (i != targets.cend()) {
					entry.part = *i;
				}
			}
			// Added even when no part was found, so that sheet indexes follow the order in the
			// workbook.
			_sheets.push_back(std::move(entry));
			if (!_budget.cost.charge(BookBudget::kEntryCost)
				|| !_budget.cost.chargeText(_sheets.back().name)) {
				qDebug().noquote() << QString("xlsx %1: %2: %3").arg(
					_path,
					xml.name(),
					BookBudget::Refusal());
				_sheets.clear();
				return false;
			}
		}
	}
	if (xml.failed()) {
		LogFailure(_path, xml);
		_sheets.clear();
		return false;
	}
	return true;
}

bool XlsxReader::readStyles() {
	if (_stylesRead) {
		return true;
	}
	auto xml = XmlPart();
	if (!openPart(xml, _stylesPart)) {
		// A book without styles is valid: _dateStyles stays empty and styleIsDate() says false for
		// every cell.
		if (xml.error() == QLatin1String("the part is missing")) {
			_stylesRead = true;
			return true;
		}
		LogFailure(_path, xml);
		return false;
	}
	// Number formats defined by the book, by id: whether each shows a date.
	auto defined = std::map<int, bool>();
	// "xf" elements also occur in other lists of the part. Counting those would shift the indexes
	// that cells refer to.
	auto inCellFormats = false;
	auto formats = std::vector<int>();
	while (xml.next()) {
		const auto &reader = xml.reader();
		if (xml.isStart(QLatin1String("numFmt"))) {
			const auto attributes = reader.attributes();
			const auto code = attributes.value(QLatin1String("formatCode"));
			defined[attributes.value(QLatin1String("numFmtId")).toInt()]
				= IsDateFormatCode(QStringView(code));
		} else if (xml.isStart(QLatin1String("cellXfs"))) {
			inCellFormats = true;
		} else if (xml.isEnd(QLatin1String("cellXfs"))) {
			inCellFormats = false;
		} else if (inCellFormats && xml.isStart(QLatin1String("xf"))) {
			formats.push_back(reader.attributes().value(
				QLatin1String("numFmtId")).toInt());
		}
	}
	if (xml.failed()) {
		LogFailure(_path, xml);
		return false;
	}
	// Resolved only after the whole part is read, so formats may be defined before or after the
	// cell formats that use them. A definition in the book goes before the built-in meaning of the
	// same id.
	_dateStyles.reserve(formats.size());
	for (const auto id : formats) {
		const auto i = defined.find(id);
		_dateStyles.push_back((i != end(defined))
			? i->second
			: IsBuiltInDateFormat(id));
	}
	_stylesRead = true;
	return true;
}

bool XlsxReader::readSharedStrings() {
	if (_sharedStringsRead) {
		return true;
	}
	auto xml = XmlPart();
	if (!openPart(xml, _sharedStringsPart)) {
		if (xml.error() == QLatin1String("the part is missing")) {
			_sharedStringsRead = true;
			return true;
		}
		LogFailure(_path, xml);
		return false;
	}
	while (xml.next()) {
		if (xml.isStart(QLatin1String("si"))) {
			// Every "si" adds an entry, even an empty one, since cells refer to strings by
			// position. Escapes are resolved here once, so cells take the text as it is.
			_sharedStrings.push_back(Unescape(xml.richText()));
			if (!_budget.cost.charge(sizeof(QString))
				|| !_budget.cost.chargeText(_sharedStrings.back())) {
				qDebug().noquote() << QString("xlsx %1: %2: %3").arg(
					_path,
					xml.name(),
					BookBudget::Refusal());
				// Strings are added while reading, so a partial list has to go: a later attempt
				// would append after it and shift every index.
				_sharedStrings.clear();
				return false;
			}
		}
	}
	if (xml.failed()) {
		LogFailure(_path, xml);
		_sharedStrings.clear();
		return false;
	}
	// The list lives as long as the reader, so the spare room left from its growth is given back.
	_sharedStrings.shrink_to_fit();
	_sharedStringsRead = true;
	return true;
}

bool XlsxReader::styleIsDate(const QStringRef &style) const {
	// A cell that names no style has style 0. An index outside the list means no date.
	const auto index = style.isEmpty() ? 0 : style.toInt();
	return (index >= 0)
		&& (std::size_t(index) < _dateStyles.size())
		&& _dateStyles[index];
}

std::optional<SheetCells> XlsxReader::readSheet(int index) {
	if (index < 0 || index >= sheetCount() || !_archive) {
		return std::nullopt;
	}
	// Both come before the cells, because readCell() looks up styles and strings while it walks
	// the sheet.
	if (!readStyles() || !readSharedStrings()) {
		return std::nullopt;
	}
	auto xml = XmlPart();
	if (!openPart(xml, _sheets[index].part)) {
		LogFailure(_path, xml);
		return std::nullopt;
	}
	// The cells are not kept by the reader: reading the same sheet again inflates its part and
	// charges the budget again.
	auto result = SheetCells();
	if (!readCells(xml, result)) {
		return std::nullopt;
	}
	return result;
}

bool XlsxReader::readCells(XmlPart &xml, SheetCells &result) {
	auto &cells = result.cells;
	auto row = -1;
	auto column = -1;
	// Elements named "row" or "c" outside "sheetData" are not cells.
	auto inData = false;
	while (xml.next()) {
		const auto &reader = xml.reader();
		if (xml.isStart(QLatin1String("sheetData"))) {
			inData = true;
		} else if (xml.isEnd(QLatin1String("sheetData"))) {
			inData = false;
		} else if (!inData || !reader.isStartElement()) {
			continue;
		} else if (xml.isStart(QLatin1String("row"))) {
			auto ok = false;
			const auto value = reader.attributes().value(
				QLatin1String("r")).toInt(&ok);
			// Numbers in the book start at 1, indexes at 0. A row without a usable number follows
			// the previous one: after r="5", which is index 4, it gets index 5.
			row = (ok && value >= 1) ? (value - 1) : (row + 1);
			column = -1;
			if (row >= kMaxRows) {
				qDebug().noquote() << QString(
					"xlsx %1: %2: a row past the last one of a sheet"
				).arg(_path, xml.name());
				return false;
			}
		} else if (xml.isStart(QLatin1String("c"))) {
			// readCell() may succeed without adding a cell, so the sizes tell whether there is
			// something to charge.
			const auto before = cells.size();
			// A cell before any "row" element goes to the first row.
			if (!readCell(xml, std::max(row, 0), column, result)) {
				return false;
			}
			// Text taken from the shared strings was charged when they were read, so here it costs
			// only the cell itself.
			const auto owned = (cells.size() > before)
				&& (cells.back().type == CellType::Text)
				&& !_sharedStringCell;
			if (cells.size() > before
				&& (!_budget.cost.charge(BookBudget::kCellCost)
					|| (owned && !_budget.cost.chargeText(cells.back().text)))) {
				qDebug().noquote() << QString("xlsx %1: %2: %3").arg(
					_path,
					xml.name(),
					BookBudget::Refusal());
				return false;
			}
			if (std::int64_t(cells.size()) > kMaxSheetCells) {
				qDebug().noquote() << QString(
					"xlsx %1: %2: the sheet holds more than "
					"the limit of %3 cells"
				).arg(_path, xml.name()).arg(kMaxSheetCells);
				return false;
			}
		}
	}
	if (xml.failed()) {
		LogFailure(_path, xml);
		return false;
	}
	// Cells may carry their own references and come in any order. The first and last rows below
	// are taken from the ends of the sorted list.
	SortCells(cells);
	if (cells.empty()) {
		return true;
	}
	// The ends of the list say nothing about columns, so these need a pass over all cells.
	auto firstColumn = cells.front().column;
	auto lastColumn = cells.front().column;
	for (const auto &cell : cells) {
		firstColumn = std::min(firstColumn, cell.column);
		lastColumn = std::max(lastColumn, cell.column);
	}
	// The last row and column are one past the used ones: cells in rows 2 to 4 of column 1 give
	// rows 2 to 5 and columns 1 to 2, a range of 3 * 1 = 3 cells.
	result.firstRow = cells.front().row;
	result.lastRow = cells.back().row + 1;
	result.firstColumn = firstColumn;
	result.lastColumn = lastColumn + 1;
	const auto range = std::int64_t(result.lastRow - result.firstRow)
		* std::int64_t(result.lastColumn - result.firstColumn);
	// A few cells can span a huge range: two of them, at row 0, column 0 and at row 999, column
	// 99, make 1000 * 100 = 100000 cells. The count of cells read doesn't catch this.
	if (range > kMaxSheetCells) {
		qDebug().noquote() << QString(
			"xlsx %1: %2: the used range of %3 cells passes "
			"the limit of %4 cells"
		).arg(_path, xml.name()).arg(range).arg(kMaxSheetCells);
		return false;
	}
	return true;
}

bool XlsxReader::readCell(
		XmlPart &xml,
		int row,
		int &column,
		SheetCells &result) {
	const auto &reader = xml.reader();
	// A copy, since the type below refers to strings inside it and is still used after the reader
	// has moved on.
	const auto attributes = reader.attributes();
	const auto reference = attributes.value(QLatin1String("r"));
	auto cell = Cell{ .row = row, .column = column + 1 };
	if (!reference.isEmpty()) {
		const auto parsed = ParseCellReference(QStringView(reference));
		if (!parsed) {
			qDebug().noquote() << QString(
				"xlsx %1: %2: a bad cell reference \"%3\""
			).arg(_path, xml.name(), reference.left(16).toString());
			return false;
		}
		// The reference wins over the counted position. Its row holds for this cell only, while
		// its column is where the next cell without a reference continues.
		cell.row = parsed->row;
		cell.column = parsed->column;
	} else if (cell.column >= kMaxColumns) {
		qDebug().noquote() << QString(
			"xlsx %1: %2: a cell past the last column of a sheet"
		).arg(_path, xml.name());
		return false;
	}
	// Set before the value is looked at, so that an empty cell still takes its place: after "C1"
	// without a value, the next cell is in column index 3.
	column = cell.column;
	const auto type = attributes.value(QLatin1String("t"));
	const auto date = styleIsDate(attributes.value(QLatin1String("s")));

	_sharedStringCell = false;
	auto value = QString();
	auto hasValue = false;
	auto inlineText = QString();
	auto hasInline = false;
	while (xml.next()) {
		// This can only be the end of the cell itself, because text(), richText() and skip() each
		// read up to the end of the child they start on.
		if (reader.isEndElement()) {
			break;
		} else if (!reader.isStartElement()) {
			continue;
		} else if (xml.isStart(QLatin1String("v"))) {
			value = xml.text();
			hasValue = true;
		} else if (xml.isStart(QLatin1String("is"))) {
			inlineText = xml.richText();
			hasInline = true;
		} else {
			xml.skip();
		}
	}
	// Checked before the value is used, so that text cut off by an error never becomes a cell.
	if (xml.failed()) {
		LogFailure(_path, xml);
		return false;
	}

	if (type == QLatin1String("inlineStr")) {
		if (!hasInline) {
			return true;
		}
		cell.type = CellType::Text;
		cell.text = Unescape(std::move(inlineText));
	} else if (!hasValue) {
		// No value: an empty, styled cell or a formula without a result.
		return true;
	} else if (type == QLatin1String("s")) {
		auto ok = false;
		const auto index = value.toLongLong(&ok);
		// A reference to no shared string drops the cell and keeps the rest of the sheet readable.
		// The same goes for dates and numbers below that can't be parsed.
		if (!ok || index < 0 || std::size_t(index) >= _sharedStrings.size()) {
			return true;
		}
		cell.type = CellType::Text;
		// QString shares its data on copying, so many cells with one string hold its text once.
		cell.text = _sharedStrings[std::size_t(index)];
		_sharedStringCell = true;
	} else if (type == QLatin1String("str")) {
		cell.type = CellType::Text;
		cell.text = Unescape(std::move(value));
	} else if (type == QLatin1String("b")) {
		cell.type = CellType::Boolean;
	} else if (type == QLatin1String("e")) {
		cell.type = CellType::Error;
	} else if (type == QLatin1String("d")) {
		const auto text = value.trimmed();
		auto parts = DateParts();
		// A '-' means there is a day, as in "2024-01-31T12:30:00". Text like "12:30:00" is a time
		// alone and leaves the day fields at their defaults.
		if (text.contains('-')) {
			const auto stamp = QDateTime::fromString(text, Qt::ISODateWithMs);
			// When day and time can't be parsed together, the text is tried as a day alone and the
			// time fields keep their defaults.
			const auto day = stamp.isValid()
				? stamp.date()
				: QDate::fromString(text, Qt::ISODate);
			if (!day.isValid()) {
				return true;
			}
			parts.year = day.year();
			parts.month = day.month();
			parts.day = day.day();
			if (stamp.isValid()) {
				parts.hour = stamp.time().hour();
				parts.minute = stamp.time().minute();
				parts.second = stamp.time().second();
				parts.millisecond = stamp.time().msec();
			}
		} else {
			const auto time = QTime::fromString(text, Qt::ISODateWithMs);
			if (!time.isValid()) {
				return true;
			}
			parts.hour = time.hour();
			parts.minute = time.minute();
			parts.second = time.second();
			parts.millisecond = time.msec();
		}
		// Stored as a serial number in the book's own date system, the same one dateUnpack() uses
		// to turn it back. Such a cell is a date whatever its style says.
		const auto serial = SerialDate(parts, _date1904);
		if (!serial) {
			return true;
		}
		cell.date = true;
		cell.number = *serial;
	} else {
		// Reached without a type and with any type not named above. Dates are mostly stored this
		// way, as plain numbers that only the style marks as dates.
		auto ok = false;
		cell.number = value.toDouble(&ok);
		if (!ok) {
			return true;
		}
		cell.date = date;
	}
	result.cells.push_back(std::move(cell));
	return true;
}

} // namespace

std::unique_ptr<BookReader> CreateXlsxReader() {
	// The new reader holds no book until load() succeeds.
	return std::make_unique<XlsxReader>();
}

} // namespace Data::Excel::details
