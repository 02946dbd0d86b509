/*
 * Holds the header of a label document, its stock record, directions and file name, and reads it
 * from JSON text or a file. Loading checks the limits, fills a record from the document, completes
 * it from the local stock list and builds the header. When the stock is not known locally, the
 * catalogue is asked and its answer is bound later, if the document still exists and still uses
 * that stock. Changes reach subscribers through the event streams in Impl. A failed load gives the
 * empty alternative of Loaded.
 */
#include "Graphics/graphics_template.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/label_file.h"
#include "Storage/storage.h"
#include "base/logs.h"
#include "crl/crl_main_queue.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "rpl/event_stream.h"
#include "util/json_util.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Graphics {
namespace {

constexpr auto kTemplateNameLimit = 30;

using nlohmann::json;

// The leading decimal integer of a text, as C's atoi reads it; 0 without
// one and outside the int range.
int LeadingInt(const QString &text) {
	const auto trimmed = text.trimmed();
	auto i = 0;
	if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) {
		++i;
	}
	const auto digits = i;
	// isDigit() also accepts digits of other scripts, hence the ASCII bound. "12.5mm" gives 12,
	// and "99999999999" fails the conversion and gives 0.
	while (i < trimmed.size() && trimmed[i].isDigit() && trimmed[i].unicode() < 128) {
		++i;
	}
	if (i == digits) {
		return 0;
	}
	auto ok = false;
	const auto result = trimmed.left(i).toInt(&ok, 10);
	return ok ? result : 0;
}

// The leading decimal number of a text, as C's atof reads it (without its
// hexadecimal and infinite forms); 0 without one.
double LeadingDouble(const QString &text) {
	const auto trimmed = text.trimmed().toLatin1();
	auto i = 0;
	const auto digitsFrom = [&] {
		const auto from = i;
		while (i < trimmed.size() && trimmed[i] >= '0' && trimmed[i] <= '9') {
			++i;
		}
		return i - from;
	};
	if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) {
		++i;
	}
	auto count = digitsFrom();
	if (i < trimmed.size() && trimmed[i] == '.') {
		++i;
		count += digitsFrom();
	}
	// Digits on either side of the point are enough: ".5" and "5." are numbers, "." and "-" are
	// not.
	if (!count) {
		return 0.;
	}
	if (i < trimmed.size() && (trimmed[i] == 'e' || trimmed[i] == 'E')) {
		const auto mantissa = i;
		++i;
		if (i < trimmed.size() && (trimmed[i] == '-' || trimmed[i] == '+')) {
			++i;
		}
		if (!digitsFrom()) {
			// An exponent without digits is not part of the number: "3em" goes back to "3".
			i = mantissa;
		}
	}
	auto ok = false;
	const auto result = trimmed.left(i).toDouble(&ok);
	return (ok && std::isfinite(result)) ? result : 0.;
}

// A JSON number truncated toward zero and held at the int range.
int TruncatedInt(const json &value) {
	if (value.is_number_integer()) {
		// Unsigned values are read as such first, since one above the signed 64-bit range would
		// turn negative when read as signed.
		if (value.is_number_unsigned()) {
			return int(std::min(
				value.get<std::uint64_t>(),
				std::uint64_t(std::numeric_limits<int>::max())));
		}
		return int(std::clamp(
			value.get<std::int64_t>(),
			std::int64_t(std::numeric_limits<int>::min()),
			std::int64_t(std::numeric_limits<int>::max())));
	}
	const auto number = value.get<double>();
	// The negated comparisons also catch NaN, so the cast below sees only values inside the int
	// range. 12.9 gives 12 and -3.7 gives -3.
	if (!(number > double(std::numeric_limits<int>::min()))) {
		return std::numeric_limits<int>::min();
	} else if (!(number < double(std::numeric_limits<int>::max()))) {
		return std::numeric_limits<int>::max();
	}
	return int(number);
}

// Null both for a missing key and for a value that is not an object, so callers need no type check
// of their own. The pointer leads into the object and lasts only as long as that element.
const json *Member(const json &object, const char *key) {
	if (!object.is_object()) {
		return nullptr;
	}
	const auto i = object.find(key);
	return (i != object.end()) ? &*i : nullptr;
}

double NumberOr(const json &object, const char *key, double fallback) {
	const auto value = Member(object, key);
	return (value && value->is_number()) ? value->get<double>() : fallback;
}

int IntOr(const json &object, const char *key, int fallback) {
	const auto value = Member(object, key);
	return (value && value->is_number()) ? TruncatedInt(*value) : fallback;
}

QString StringOr(const json &object, const char *key) {
	const auto value = Member(object, key);
	return (value && value->is_string())
		? QString::fromStdString(value->get<std::string>())
		: QString();
}

// A length in mm: a number as it is, a text through `text`.
template <typename FromText>
float Length(const json &object, const char *key, FromText text) {
	const auto value = Member(object, key);
	if (!value) {
		return 0.f;
	} else if (value->is_number()) {
		return float(value->get<double>());
	} else if (value->is_string()) {
		return float(text(QString::fromStdString(value->get<std::string>())));
	}
	return 0.f;
}

// A missing or non-numeric entry counts as 0 and so as normal; a number that truncates to 0, such
// as 0.5, does too.
Direction DirectionOf(const json &document, const char *key) {
	return IntOr(document, key, 0) ? DirectionTurned : DirectionNormal;
}

} // namespace

struct Template::Impl {
	Impl(const QString &name, Direction direction)
	: direction(direction)
	, name(name) {
	}

	// Replaces the whole record and, when asked, tells the subscribers. The new record is in place
	// before the first event, so a handler that reads the header sees the new values. A switch is
	// announced first, and only when the stock name differs.
	void bindLabel(const Core::Label &record, bool notify) {
		// Compared before the assignment below overwrites the old name.
		const auto sameName = (record.labelName == label.labelName);
		label = record;
		if (label.templateName.size() > kTemplateNameLimit) {
			label.templateName = label.templateName.left(kTemplateNameLimit);
		}
		if (!notify) {
			return;
		} else if (!sameName) {
			labelSwitches.fire({});
		}
		updates.fire({});
		labelChanges.fire_copy(label);
	}

	Direction direction = DirectionNormal;
	QString name;
	rpl::event_stream<Direction> directionChanges;
	rpl::event_stream<QSizeF> sizeChanges;
	rpl::event_stream<> updates;
	rpl::event_stream<Core::Label> labelChanges;
	rpl::event_stream<> labelSwitches;
	Core::Label label;
	QString filename;

	// The catalogue request under way: when it was sent, for which stock.
	crl::time catalogueSent = 0;
};

Template::Template(
	const QString &name,
	const Core::Label &label,
	Direction direction,
	Direction pageDirection)
: _impl(std::make_unique<Impl>(name, direction))
, _pageDirection(pageDirection) {
	// Bound silently: nobody can have subscribed yet.
	_impl->bindLabel(label, false);
}

Template::~Template() = default;

QString Template::templateName() const {
	return _impl->label.templateName.isEmpty()
		? _impl->name
		: _impl->label.templateName;
}

void Template::setTemplateName(const QString &name) {
	_impl->label.templateName = name;
}

Core::Label Template::label() const {
	return _impl->label;
}

QSizeF Template::size() const {
	return QSizeF(_impl->label.width, _impl->label.height);
}

float Template::width() const {
	return _impl->label.width;
}

float Template::height() const {
	return _impl->label.height;
}

Direction Template::direction() const {
	return _impl->direction;
}

// Setting the current direction again fires nothing, so a handler may call this without starting a
// loop.
void Template::setDirection(Direction direction) {
	if (_impl->direction != direction) {
		_impl->direction = direction;
		_impl->directionChanges.fire_copy(direction);
	}
}

// Steps to the next enumerator and goes from DirectionTurned back to DirectionNormal.
void Template::autoSetDirection() {
	setDirection((_impl->direction == DirectionTurned)
		? DirectionNormal
		: Direction(_impl->direction + 1));
}

Direction Template::getPageDirect() const {
	return _pageDirection;
}

// Unlike setDirection(), this fires no event; a caller that needs a redraw must cause it.
void Template::setPageDirect(Direction direction) {
	_pageDirection = direction;
}

QString Template::filename() const {
	return _impl->filename;
}

void Template::setFilename(const QString &filename) {
	_impl->filename = filename;
}

// Both events fire even when the size is the same, the general update first. The edit margins stay
// as they were.
void Template::setSize(const QSizeF &size) {
	_impl->label.width = float(size.width());
	_impl->label.height = float(size.height());
	_impl->updates.fire({});
	_impl->sizeChanges.fire_copy(size);
}

// Does nothing for label types other than 1. It can be const because it writes through the _impl
// pointer, and no event tells of the change.
void Template::setLockLabel(bool locked) const {
	if (_impl->label.labelType == 1) {
		_impl->label.isLockLabel = locked ? 1 : 0;
	}
}

void Template::bindLabel(const Core::Label &label) {
	_impl->bindLabel(label, true);
}

// The editable area in dots, without the edit margins. At 254 dpi the scale is 10, so 50 x 30 mm
// without margins gives 500 x 300, and 300 x 500 when the page direction is not normal.
QRectF Template::rect(int dpi) const {
	const auto &label = _impl->label;
	// Narrowed to float before the multiplication, so the result carries single precision;
	// dropping the cast would shift the sizes slightly.
	const auto scale = double(float(dpi / 25.4));
	const auto width = (label.width - label.editLeft - label.editRight) * scale;
	const auto height = (label.height - label.editTop - label.editBottom) * scale;
	return (_pageDirection != DirectionNormal)
		? QRectF(0., 0., height, width)
		: QRectF(0., 0., width, height);
}

int Template::elementWidth() const {
	const auto &label = _impl->label;
	const auto width = label.width - label.editLeft - label.editRight;
	const auto height = label.height - label.editTop - label.editBottom;
	// Seven thirds of the shorter editable side in mm, truncated: 50 x 30 without margins gives 30
	// * 7 / 3 = 70.
	return int(std::min(width, height) * 7 / 3);
}

rpl::producer<> Template::update() const {
	return _impl->updates.events();
}

rpl::producer<QSizeF> Template::sizeChanges() const {
	return _impl->sizeChanges.events();
}

rpl::producer<Direction> Template::directionChanges() const {
	return _impl->directionChanges.events();
}

rpl::producer<Core::Label> Template::labelChanged() const {
	return _impl->labelChanges.events();
}

rpl::producer<> Template::labelSwitched() const {
	return _impl->labelSwitches.events();
}

Template::Loaded Template::loadFromJson(
		const QString &name,
		const QString &text) {
	auto refused = false;
	return LoadChecked(name, text, refused);
}

// Reads a document and sets `refused` when a limit stopped it, in which case the user has already
// seen a toast. Other failures return empty without a message and leave the flag alone, so the
// caller must start it at false and can word those itself.
Template::Loaded Template::LoadChecked(
		const QString &name,
		const QString &text,
		bool &refused) {
	if (text.isEmpty()) {
		return {};
	}
	const auto refuse = [&](LabelFile::DocumentLimit limit) {
		refused = true;
		LOG(("Template: \"%1\" passes the limits of a label document (%2)."
			).arg(name
			).arg(int(limit)));
		ShowToast(LabelFile::LimitMessage(limit, false), Ui::Toast::Fail, 3000);
	};
	const auto utf8 = text.toUtf8();
	// The raw bytes are checked before parsing, so a document past these limits never reaches the
	// parser; the parsed tree is checked again below.
	if (const auto limit = LabelFile::PassedLimitBeforeReading(utf8);
			limit != LabelFile::DocumentLimit::None) {
		refuse(limit);
		return {};
	}
	auto parsed = Util::JsonUtil::readJson(utf8);
	if (!parsed || !parsed->is_object()) {
		return {};
	}
	auto &document = *parsed;
	if (const auto limit = LabelFile::PassedLimit(utf8.size(), &document);
			limit != LabelFile::DocumentLimit::None) {
		refuse(limit);
		return {};
	}
	const auto size = Member(document, "size");
	if (!size) {
		return {};
	}
	const auto direction = DirectionOf(document, "direct");
	const auto pageDirection = DirectionOf(document, "pageDirect");

	auto record = Core::Label();
	if (const auto custom = Member(*size, "isCustom")) {
		record.isCustom = custom->is_boolean() && custom->get<bool>();
	}
	record.labelId = StringOr(*size, "labelId");
	// The id may be a text or a number: 57 becomes "57". With neither, it becomes "0".
	if (record.labelId.isEmpty()) {
		record.labelId = QString::number(IntOr(*size, "labelId", 0));
	}
	record.labelName = StringOr(*size, "labelName");
	record.labelSize = StringOr(*size, "labelSize");
	record.editTop = NumberOr(*size, "editTop", 0.);
	record.editBottom = NumberOr(*size, "editBottom", 0.);
	record.editLeft = NumberOr(*size, "editLeft", 0.);
	record.editRight = NumberOr(*size, "editRight", 0.);
	record.direction = IntOr(*size, "direction", 0);
	record.isLockLabel = IntOr(document, "isLockLabel", record.isLockLabel);
	record.labelType = IntOr(document, "editorType", record.labelType);
	// The size of type 1 stands at the top level of the document and is cut to whole mm, so 40.7
	// gives 40 as a number or as a text. Other types keep it in the "size" member, where a number
	// keeps its fraction.
	if (record.labelType == 1) {
		const auto whole = [](const QString &text) { return LeadingInt(text); };
		const auto truncated = [&](const char *key) {
			const auto value = Member(document, key);
			return (value && value->is_number())
				? float(TruncatedInt(*value))
				: Length(document, key, whole);
		};
		record.width = truncated("width");
		record.height = truncated("height");
	} else {
		record.width = Length(*size, "width", [](const QString &text) {
			return LeadingInt(text);
		});
		record.height = Length(*size, "height", [](const QString &text) {
			return LeadingDouble(text);
		});
	}
	if (const auto machine = Member(*size, "machineType");
			machine && machine->is_string()) {
		record.machineType = LeadingInt(
			QString::fromStdString(machine->get<std::string>()));
	}

	// Member() gives null inside a "size" that is not an object, so the fields above kept their
	// defaults. The explicit test is needed because type 1 takes its width and height from
	// elsewhere and could still pass the second check.
	if (!size->is_object() || !LabelFile::CanLayOut(record)) {
		LOG(("Template: \"%1\" gives no label size that can be laid out."
			).arg(name));
		return {};
	}
	// The local record wins over the document for these fields, the label type included. It comes
	// after the size was read, because the document's own type decides where the size stands.
	auto found = Global::findLabelById(record.labelId);
	if (found) {
		record.previewUrl = found->previewUrl;
		record.previewLocalPath = found->previewLocalPath;
		record.printBackground = found->printBackground;
		record.labelType = found->labelType;
		record.sceneType = found->sceneType;
		record.elementSelectColor = found->elementSelectColor;
		record.labelSize = found->labelSize;
		record.savedLabelSize = found->labelSize;
	}
	record.templateName = name;
	// Made up only when neither the document nor the local record gave one: 40 by 30 becomes
	// "40mm*30mm".
	if (record.labelSize.isEmpty()) {
		record.labelSize = QString("%1mm*%2mm")
			.arg(double(record.width))
			.arg(double(record.height));
	}
	auto header = std::make_shared<Template>(
		name,
		record,
		direction,
		pageDirection);
	// Asked only once the header is owned by a shared pointer, since the answer finds its way back
	// through a weak one.
	if (!found) {
		RequestCatalogue(header);
	}
	return std::make_tuple(std::move(header), std::move(document));
}

void Template::RequestCatalogue(const std::shared_ptr<Template> &header) {
	const auto &request = InstalledEditorHooks().requestLabelDetail;
	if (!request) {
		return;
	}
	// A copy, so the strings given to the hook and kept for the answer do not depend on later
	// changes of the header.
	const auto label = header->_impl->label;
	header->_impl->catalogueSent = crl::now();
	// Holds the header weakly: a pending request does not keep a closed document alive, and its
	// answer is then dropped. The id and name sent go along to be compared on arrival.
	auto done = [
		weak = std::weak_ptr<Template>(header),
		labelId = label.labelId,
		labelName = label.labelName
	](std::optional<LabelDetail> detail) {
		if (const auto strong = weak.lock(); strong && detail) {
			strong->applyCatalogue(*detail, labelId, labelName);
		}
	};
	request(
		label.machineType ? std::make_optional(label.machineType) : std::nullopt,
		label.labelName.trimmed(),
		kCatalogueTimeout,
		std::move(done));
}

void Template::applyCatalogue(
		const LabelDetail &detail,
		const QString &labelId,
		const QString &labelName) {
	auto label = _impl->label;
	// The hook is given the same time limit; this check holds even when it answers late.
	if (crl::now() - _impl->catalogueSent > kCatalogueTimeout) {
		LOG(("Template: a stock catalogue answer came after the time-out."));
		return;
	} else if (label.labelId != labelId || label.labelName != labelName) {
		// The document was switched to another stock meanwhile.
		return;
	}
	// Takes over what describes the stock; the size, margins and template name stay those of the
	// document.
	label.labelType = detail.labelType;
	label.labelId = detail.labelId;
	label.previewUrl = detail.previewUrl;
	label.printBackground = detail.printBackground;
	label.sceneType = detail.sceneType;
	label.elementSelectColor = detail.elementSelectColor;
	// An empty size from the catalogue must not wipe the one already shown.
	if (!detail.labelSize.isEmpty()) {
		label.labelSize = detail.labelSize;
		label.savedLabelSize = detail.labelSize;
	}
	// The stock name is unchanged here, so subscribers get the update and the new record but no
	// labelSwitched() event.
	bindLabel(label);
}

// Gives the text of a label file, or nothing after telling the user why. A missing file has size 0
// for QFileInfo and so passes the first check.
std::optional<QString> Template::ReadFile(const QString &path) {
	// The file's own size first: a document past the limit is not read.
	if (QFileInfo(path).size() > LabelFile::kDocumentMaxBytes) {
		LOG(("Template: a label file of %1 bytes is not read."
			).arg(QFileInfo(path).size()));
		ShowToast(
			LabelFile::LimitMessage(LabelFile::DocumentLimit::Size, false),
			Ui::Toast::Fail,
			3000);
		return std::nullopt;
	}
	const auto text = Storage::instance().readTemplate(path);
	if (text.isEmpty()) {
		ShowToast(
			Lang::details::Current(lng_homepae_login_fail),
			Ui::Toast::Fail,
			3000);
		return std::nullopt;
	}
	return text;
}

Template::Loaded Template::LoadFileText(
		const QString &path,
		const QString &text) {
	// The name ends at the first point, not the last: "shelf.v2.json" gives "shelf".
	const auto name = QFileInfo(path).fileName().section('.', 0, 0);
	auto refused = false;
	auto result = LoadChecked(name, text, refused);
	// A refused document has had its own toast, so the general one is left to the other failures.
	if (!refused && std::holds_alternative<std::monostate>(result)) {
		ShowToast(
			Lang::details::Current(lng_homepae_login_fail),
			Ui::Toast::Fail,
			3000);
	}
	return result;
}

Template::Loaded Template::loadFromFile(const QString &path) {
	const auto text = ReadFile(path);
	return text ? LoadFileText(path, *text) : Loaded();
}

// Reads the file at once but hands the result over later, also on failure, so the caller can
// finish its own set-up before `done` runs. A failed read gives an empty Loaded.
void Template::loadFromFile(
		const QString &path,
		std::function<void(Loaded)> done) {
	const auto text = ReadFile(path);
	if (!text) {
		crl::on_main([done = std::move(done)] {
			done(Loaded());
		});
		return;
	}
	// Captures path and text by value, because it runs after this call has returned.
	auto parse = [=, done = std::move(done)] {
		done(LoadFileText(path, *text));
	};
	// With the hook, parsing waits until the fonts the text names were fetched; without it,
	// parsing is just queued on the main thread.
	if (const auto &download = InstalledEditorHooks().downloadFonts) {
		download({ *text }, std::move(parse));
	} else {
		crl::on_main(std::move(parse));
	}
}

} // namespace Graphics
