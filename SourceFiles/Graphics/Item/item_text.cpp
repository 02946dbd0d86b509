// The text element: construction, the record, getters, setters, streams.
#include "Graphics/Item/item_text.h"

#include "Graphics/Item/item_emoji_worker.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_text_p.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "styles/style_Graphics.h"
#include "util/text_measure.h"
#include "util/text_util.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <cmath>

namespace Graphics::Item {
namespace {

// The text a plain-text document gives back for a text set into it: line
// and paragraph breaks (a CR LF pair is one) become LF, no-break spaces
// plain spaces.
[[nodiscard]] QString DocumentPlainText(const QString &text) {
	auto result = QString();
	// Each input character adds at most one character to the result, so this capacity is enough.
	result.reserve(text.size());
	for (auto i = 0; i != text.size(); ++i) {
		const auto ch = text[i];
		switch (ch.unicode()) {
		case '\r':
			// Skipping the LF here makes a CR LF pair count once while a lone CR still counts:
			// "a\r\n\rb" becomes "a\n\nb", one break for the pair and one for the second CR.
			if (i + 1 != text.size() && text[i + 1] == u'\n') {
				++i;
			}
			[[fallthrough]];
		case '\n':
		case 0xFDD0: // Beginning of a frame.
		case 0xFDD1: // End of a frame.
		case QChar::ParagraphSeparator:
		case QChar::LineSeparator:
			result.push_back(u'\n');
			break;
		case QChar::Nbsp:
			result.push_back(u' ');
			break;
		default:
			result.push_back(ch);
		}
	}
	return result;
}

// The value ID() returns. The two constants below are compared with the "type" key of a record:
// one leaves the alignment keys unread, the other gives missing serial-number keys a default.
constexpr auto kTextType = 4;
constexpr auto kTimeType = 3;
constexpr auto kSerialNumberType = 13;
constexpr auto kInitialPixelSize = 34;

// The tolerance is relative, so it scales with the values: 100 and 100 + 1e-11 are the same
// because the limit there is 1e-10. Zero matches nothing but zero, as the limit shrinks along with
// the other value.
[[nodiscard]] bool SameDouble(double a, double b) {
	return (a == b) || (std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b)));
}

// Vertical offset between the y of a record and the item position of a free text bound to Excel.
// readRecord() subtracts it and serialization() adds it back, so both must keep using the same
// value.
[[nodiscard]] double EditIconHalfHeight() {
	return st::defaultExcelTextItem.iconHeight / 2.;
}

// Truncated to a whole number twice, so a width of 15 gives 7. Reading subtracts this and writing
// adds it back, which keeps x stable over a save and load.
[[nodiscard]] int HalfHandle() {
	return int(Base::stretchSize().width()) / 2;
}

// Values outside 1 to 3 count as no alignment: 2 stays 2, while 7 or -1 becomes 0.
[[nodiscard]] int AlignFromFile(int value) {
	return (value >= 1 && value <= 3) ? value : 0;
}

} // namespace

Text::Impl::Impl(Text *owner, double ratio)
: q(owner)
, scene(CurrentScene())
, scaleRatio(ratio) {
}

Text::Impl::~Impl() {
	if (contextMenu) {
		// Deletion waits for the event loop, so a menu that is still handling an event is not
		// destroyed under it.
		contextMenu->deleteLater();
	}
}

// Creates the control on first use and returns the same one afterwards. The pointer is stored
// before the setup below, so a handler that runs during setup and asks for the control gets this
// one and does not build a second.
TextControl *Text::Impl::ensureControl() {
	if (control) {
		return control;
	}
	control = new TextControl(q);
	control->setTextInteractionFlags(Qt::NoTextInteraction);
	control->document()->setDocumentMargin(0);
	if (q->_printRendering) {
		// A null page: changes of a printed text lay nothing out.
		control->document()->setPageSize(QSizeF(0., 0.));
	}
	auto palette = QPalette();
	palette.setColor(QPalette::Text, textColor);
	control->setPalette(palette);
	// The element is the context object of these connections, so they end with it and the captured
	// pointers are not used after its destruction.
	QObject::connect(control, &QWidgetTextControl::textChanged, q, [=, this] {
		q->onContentsChanged();
	});
	QObject::connect(
		control,
		&QWidgetTextControl::documentSizeChanged,
		q,
		[=, this](const QSizeF &size) { documentSizeReported(size); });
	QObject::connect(
		control,
		&QWidgetTextControl::updateRequest,
		q,
		[=, this](const QRectF &rect) { update(rect); });
	QObject::connect(
		control,
		&QWidgetTextControl::visibilityRequest,
		q,
		[=, this](const QRectF &rect) { ensureVisible(rect); });
	control->editStatusChanged(
	) | rpl::start_with_next([=, this](bool editing) {
		q->onEditStatus(editing);
	}, q->lifetime());
	return control;
}

// Callers divide by this value, so a zero or negative scale counts as 1.
double Text::Impl::ratio() const {
	return (scaleRatio > 0.) ? scaleRatio : 1.;
}

// The scene captured at construction stands in while the element has not been added to a scene of
// its own.
QGraphicsScene *Text::Impl::measureScene() const {
	if (const auto own = q->scene()) {
		return own;
	}
	return scene.data();
}

// Returns the font in the units of the record, before scaling. Lines broken with it must be given
// a width divided by ratio(), so that a label breaks at the same words at any scale.
Font Text::Impl::layoutFont() const {
	auto result = Font(font);
	result.setTextWrap(font.textWrap());
	const auto r = scaleRatio;
	if (r > 0. && !SameDouble(r, 1.)) {
		// The size from the record is preferred because dividing the scaled size back can lose
		// precision. Without it, 50 at a ratio of 1.5 gives floor(33.33 + 0.5) = 33, and the
		// result never drops below 1.
		result.setPixelSize((sourceFontSize > 0)
			? sourceFontSize
			: std::max(int(std::floor(font.pixelSize() / r + 0.5)), 1));
		result.setLetterSpacing((sourceFontSize > 0)
			? sourceLetterSpacing
			: (font.letterSpacing() / r));
	}
	return result;
}

void Text::Impl::setWrapMode(QTextOption::WrapMode mode) {
	const auto document = ensureControl()->document();
	auto option = document->defaultTextOption();
	// Setting a default option lays the document out again, so an unchanged mode is skipped.
	if (option.wrapMode() != mode) {
		option.setWrapMode(mode);
		document->setDefaultTextOption(option);
	}
}

// Goes through the element and not the control, because a printed text keeps its width outside the
// document.
void Text::Impl::setControlTextWidth(double width) {
	if (!SameDouble(q->textWidth(), width)) {
		q->setTextWidth(width);
	}
}

void Text::Impl::applyLineHeights() {
	const auto document = ensureControl()->document();
	const auto spacing = font.lineSpacing();
	// The block format takes the extra distance between lines, not a factor: a spacing of 1.5 with
	// a font height of 40 gives 20, and a spacing of 1 gives 0. The height comes from the
	// document's font, so setFont() has to run before this method.
	const auto height = (spacing - 1.)
		* QFontMetrics(document->defaultFont()).height();
	// The previous value is kept and put back at the end, so a call nested in another format
	// change does not clear the flag too early.
	const auto wasApplying = applyingFormat;
	applyingFormat = true;
	auto cursor = std::optional<QTextCursor>();
	for (auto block = document->begin(); block.isValid(); block = block.next()) {
		const auto format = block.blockFormat();
		if (format.lineHeightType() == QTextBlockFormat::LineDistanceHeight
			&& SameDouble(format.lineHeight(), height)) {
			continue;
		}
		// The cursor is made at the first block that differs. A document whose blocks already
		// match gets no edit block and so reports no change.
		if (!cursor) {
			cursor.emplace(document);
			cursor->beginEditBlock();
		}
		auto changed = format;
		changed.setLineHeight(height, QTextBlockFormat::LineDistanceHeight);
		cursor->setPosition(block.position());
		cursor->setBlockFormat(changed);
	}
	if (cursor) {
		// Closing the edit block reports all block changes as one. It happens before the flag is
		// restored, so handlers of that report still see applyingFormat set.
		cursor->endEditBlock();
	}
	applyingFormat = wasApplying;
}

void Text::Impl::initEmojiDetectWorker() {
	// A render-only text never gets a worker, which also turns feedEmojiWorker() into a no-op for
	// it.
	if (emojiDetectionAllowed && !emojiWorker && q) {
		emojiWorker = new EmojiDetectWorker(q);
	}
}

void Text::Impl::feedEmojiWorker() {
	if (emojiWorker && control) {
		emojiWorker->feed(control->document(), font.font(), control->lastText());
	}
}

Text::Text(
	const QPointF &pos,
	const QString &text,
	bool matchExcel,
	bool unused,
	bool matchSerialNumber,
	bool renderOnly,
	bool printRendering,
	QGraphicsItem *parent)
: Excel(parent, matchExcel, matchSerialNumber, false, false)
, d(std::make_unique<Impl>(this, 1.))
, _printRendering(printRendering)
, _renderOnly(renderOnly || printRendering) {
	(void)unused;
	setPos(pos);
	init();
	initTextAlignment(d->font.alignment());
	setPixelSize(kInitialPixelSize);
	// Called by hand because the font's update requests are not listened to until subscribe()
	// below.
	setFont(d->font.font());
	setRowSpacing(1.);
	setText(text);
	setAcceptedMouseButtons(Qt::LeftButton);
	// Comes after the initial font, spacing and text, so the rectangle handler, which can switch
	// the width to fixed, does not react to these starting values.
	subscribe();
	setDefaultTextColor(Qt::black);
}

Text::Text(
	const nlohmann::json &record,
	double ratio,
	bool matchExcel,
	bool matchSerialNumber,
	bool mirror,
	bool renderOnly,
	bool printRendering,
	QGraphicsItem *parent)
: Excel(parent, matchExcel, matchSerialNumber, false, false)
, d(std::make_unique<Impl>(this, ratio))
, _printRendering(printRendering)
, _renderOnly(renderOnly || printRendering) {
	init();
	// Unlike in the other constructor, this precedes the values: the font setters called by
	// readRecord() reach the document through this subscription.
	subscribe();
	readRecord(record, ratio, mirror);
}

Text::~Text() {
	if (_fitTimer) {
		_fitTimer->stop();
	}
}

void Text::init() {
	// Must be set before the worker is requested, since initEmojiDetectWorker() tests it.
	d->emojiDetectionAllowed = !_renderOnly;
	d->initEmojiDetectWorker();
	d->ensureControl();
	// Without this flag Qt does not report position changes of the item to itemChange().
	setFlag(ItemSendsGeometryChanges, true);
}

void Text::subscribe() {
	d->font.updateRequests(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		// Lines taken from the record were broken for the previous font, so they stop being
		// binding.
		releaseSharedTextList();
		setFont(d->font.font());
		// While a record is read for printing only the document's font is updated. readRecord()
		// works out the size itself once all values are in.
		if (d->reading) {
			return;
		}
		d->applyLineHeights();
		d->checkDocumentSizeChanged();
		d->updateBoundingRect(QSizeF());
		notifyBoundFollowerAppearance();
	}, lifetime());

	rectChanges(
	) | rpl::start_with_next([=, this](const QRectF &rect) {
		releaseSharedTextList();
		_textList.clear();
		// A rectangle of the user's makes the width fixed; undo and redo
		// give back the flag their command recorded, and a mirror copy
		// takes its source's.
		if (!FixedWidthKept() && !(getIsMirrorSelected() && mirrorItem())) {
			setIsFixedWidth(true);
		}
		// A free text gives up the width of its handles: a rectangle of 120 with a stretch width
		// of 20 leaves 100, and a narrower one leaves 0. A bound text uses its whole rectangle.
		const auto room = _boundLayout
			? rect.width()
			: std::max(rect.width() - stretchSize().width(), 0.);
		setTextWidth(room);
		// A width the text had already lays nothing out again: the lines
		// break for the new rectangle now, not only once it is painted.
		if (_textList.isEmpty() && !isEditing()) {
			// The painted width is scaled while the layout font is not, so the width is divided
			// first: 300 at a ratio of 1.5 breaks the text at 200.
			_textList = d->split(
				text(),
				paintRect().width() / d->ratio(),
				d->layoutFont());
		}
	}, lifetime());
}

// The order matters. The font comes before the text, the text before the stored lines, the size
// before the position and the rotation centre. The lock comes after the formatting setters,
// because those return early on a locked element, and the edited flag comes last because several
// setters switch it on.
void Text::readRecord(const nlohmann::json &record, double ratio, bool mirror) {
	d->reading = _printRendering;
	// Clears the flag on every way out, including an exception thrown while the record is read.
	struct Done {
		bool &flag;
		~Done() { flag = false; }
	} done{ d->reading };
	setZValue(LiftZ(Json::RequiredInt(record, "zIndex"), ZBand::Text));
	if (const auto attribution = Json::OptionalObject(record, "textAttribution")) {
		const auto values = Font::ReadForText(*attribution, ratio);
		// Kept unscaled for layoutFont(), which then breaks lines with the exact size of the
		// record and not with one divided back.
		d->sourceFontSize = values.sourceFontSize;
		d->sourceLetterSpacing = values.sourceLetterSpacing;
		// Used in place of setAlignment(), which would return early on an equal value and would
		// send change notifications.
		initTextAlignment(values.alignment);
		setBold(values.bold);
		setFontId(values.fontId);
		setFamily(values.family);
		setItalic(values.italic);
		setLetterSpacing(values.letterSpacing);
		setPixelSize(values.pixelSize);
		setRowSpacing(values.lineSpacing);
		setUnderline(values.underline);
		setDirection(values.direction);
		setHighlightText(values.highlight);
		setFontUrl(values.fontUrl);
	}
	const auto mirrorKeys = ReadMirrorKeys(record, mirror);
	setIsMirrorSelected(mirrorKeys.isMirrorSelected);
	setMirrorId(mirrorKeys.mirrorId);
	if (isMatchExcel()) {
		if (const auto column = Json::OptionalInt(record, "excelTextColumn")) {
			excelTextColumn = *column;
		}
	}
	if (isMatchSerialNumber()) {
		// The serial-number element reads its own keys with defaults.
		const auto lenient = (Json::OptionalInt(record, "type") == kSerialNumberType);
		const auto number = [&](const char *key, int fallback) {
			return lenient
				? Json::OptionalInt(record, key).value_or(fallback)
				: Json::RequiredInt(record, key);
		};
		serialNoStart = number("serialNoStart", 0);
		serialNoIncrement = number("serialNoIncrement", 0);
		serialNoLength = number("serialNoLength", 1);
		serialNoPrefix = Json::OptionalString(record, "serialNoPrefix").value_or(QString());
		serialNoSuffix = Json::OptionalString(record, "serialNoSuffix").value_or(QString());
		// Falls back to the start value, so it has to be read after serialNoStart.
		serialNoCurrent = Json::OptionalInt(record, "serialNoCurrent").value_or(serialNoStart);
		if (Json::Find(record, "serialNoIndex")) {
			serialNoIndex = Json::OptionalInt(record, "serialNoIndex").value_or(0);
			updateSerialNumberText();
		}
	}
	setText(Json::RequiredString(record, "data"));

	// Must follow setText(): a changed text releases the shared lines, and laying it out may fill
	// the list with new ones.
	_textList.clear();
	_keepSharedTextList = false;
	if (const auto lines = Json::OptionalArray(record, "stringList")) {
		for (const auto &line : *lines) {
			// An entry that is not a string becomes an empty line, so the lines after it keep
			// their places.
			_textList.push_back(line.is_string()
				? QString::fromStdString(line.get_ref<const std::string&>())
				: QString());
		}
		_keepSharedTextList = !_textList.isEmpty();
	}
	const auto fileWidth = Json::RequiredNumber(record, "width");
	const auto fileHeight = Json::RequiredNumber(record, "height");
	if (Json::OptionalBool(record, "isFixedWidth").value_or(false)) {
		setIsFixedWidth(true);
		setTextWidth(fileWidth * ratio);
	}
	// A text placed as a serial number is not edited in place, wherever
	// it stands.
	_editable = Json::OptionalBool(record, "editable").value_or(true);
	if (Json::OptionalBool(record, "boundLayout").value_or(false)) {
		_boundLayout = true;
		// Out-of-range slots are pulled to the nearest valid one: 5 becomes 2 and -1 becomes 0.
		_boundSlot = BoundSlot(std::clamp(
			Json::OptionalInt(record, "boundSlot").value_or(0),
			0,
			2));
		_autoPixelSize = Json::OptionalBool(record, "autoPixelSize").value_or(false);
		applyBoundInteractionFlags();
		// A bound text is fixed in width even if its record does not say so. This precedes the
		// size branches below, which depend on the flag.
		setIsFixedWidth(true);
	}

	// The size.
	const auto text = this->text();
	auto width = 0.;
	auto height = 0.;
	// With stored lines, the size comes from measuring those lines and the text is not broken
	// again. Otherwise the text is split here and its measure is weighed against the recorded
	// size.
	if (!_textList.isEmpty()) {
		if (text.isEmpty() || getIsMirrorSelected()) {
			width = fileWidth * ratio;
			height = fileHeight * ratio;
		} else {
			// For example, lines measuring 310 with a recorded width of 200 at a ratio of 1.5 give
			// max(310, 300) = 310, so no line is wider than the text.
			const auto measured = Util::TextUtil::paintMeasureTextSize(
				_textList,
				d->font);
			height = measured.height();
			// The width shown when it was written: a free text's is its
			// lines' measure rounded up to the unit, or its least width.
			width = std::max(measured.width(), fileWidth * ratio);
			if (!_boundLayout) {
				// A free text opens at the height it was written with (a
				// handle drag or a typed height gives it one of its own
				// lines do not), never below the least size the editor
				// gives it.
				const auto least = minimumSize();
				height = (fileHeight > 0.) ? (fileHeight * ratio) : height;
				width = std::max(width, least.width() - stretchSize().width());
				height = std::max(height, least.height());
			}
		}
		// A width of -1 means no limit, which a text without a fixed width uses.
		setTextWidth(isFixedWidth() ? width : -1.);
	} else {
		const auto wc = std::ceil(fileWidth * ratio);
		const auto hc = std::ceil(fileHeight * ratio);
		const auto current = textWidth();
		// A fixed width gets one unit of slack over the rounded value: 100.2 is rounded up to 101
		// and breaks at 102. A free text uses the current width if it is positive, and otherwise
		// has no limit.
		const auto wrap = isFixedWidth()
			? (wc + 1.)
			: (current > 0.) ? current : -1.;
		const auto r = d->ratio();
		const auto lines = Util::TextUtil::autoSplitText(
			text,
			(wrap > 0.) ? (wrap / r) : -1.,
			d->layoutFont());
		auto measure = Util::TextMeasureContext(d->font);
		const auto total = measure.measureTextList(lines);
		// Finds the height of the shortest line, which serves as the threshold below.
		auto smallest = 0.;
		for (auto i = 0; i != lines.size(); ++i) {
			const auto line = measure.measureText(lines[i], i + 1 == lines.size());
			smallest = (i == 0) ? line.height() : std::min(smallest, line.height());
		}
		// The recorded size is kept only if it leaves room for at least one more of the shortest
		// line. With two lines of 40, a height of 130 leaves 50 and is kept, while a height of 100
		// leaves 20 and the measured height of 80 is used.
		if (hc - total.height() >= smallest) {
			width = wc;
			height = hc;
		} else {
			height = total.height();
			// When there is no limit wrap is -1, so the measured width wins.
			width = std::max(wrap, total.width());
			if (isFixedWidth()) {
				setTextWidth(width);
			}
		}
	}

	// The position.
	const auto x = Json::RequiredNumber(record, "x") * ratio;
	const auto y = Json::RequiredNumber(record, "y") * ratio;
	if (_boundLayout) {
		// A bound text has no handle margin, so its rectangle and position are the scaled record
		// values without an offset.
		setRect(QRectF(0., 0., width, height), false);
		_applyingBoundGeometry = true;
		setPos(x, y);
		_applyingBoundGeometry = false;
	} else {
		// The rectangle is widened for the handles and then moved left by half of that, which
		// keeps the text at the recorded x. With a stretch width of 14 and x at 100, the item
		// stands at 93 and serialization() adds the 7 back.
		setRect(QRectF(0., 0., width + stretchSize().width(), height), false);
		const auto e = isMatchExcel() ? EditIconHalfHeight() : 0.;
		setPos(x - HalfHandle(), y - e);
		setLocked(ReadLocked(record));
	}
	// The centre depends on the final rectangle and must be set before the rotation, or the
	// element would turn around another point.
	setTransformOriginPoint(boundingRect().center());
	setRotation(ReadRotation(record));

	const auto edited = Json::OptionalBool(record, "isEdited");
	// A missing key counts as edited, but an empty text never does. The call also replaces the
	// flag the setters above switched on, and picks the matching colour.
	setIsEdited(!text.isEmpty() && edited.value_or(true));
	if (Json::RequiredInt(record, "type") != kTimeType) {
		horizontalAlign = AlignFromFile(
			Json::OptionalInt(record, "horizontalAlign").value_or(0));
		verticalAlign = AlignFromFile(
			Json::OptionalInt(record, "verticalAlign").value_or(0));
		moveAlign();
	}
}

int Text::ID() const {
	return kTextType;
}

QString Text::text() const {
	return d->control ? d->control->lastText() : QString();
}

QString Text::toPlainText() const {
	return text();
}

int Text::part() const {
	return _boundLayout ? 0 : (DirectPart::Left | DirectPart::Right);
}

void Text::onLockChanged(bool locked) {
	Excel::onLockChanged(locked);
	// Runs on unlocking as well as locking, so an unlocked text does not become editable until
	// interaction flags are set again.
	setTextInteractionFlags(Qt::NoTextInteraction);
}

// Writes the current geometry, already scaled, with a scale of 1. The offsets added to x and y
// undo those readRecord() subtracts from a free text.
nlohmann::json Text::serialization() const {
	auto result = nlohmann::json::object();
	const auto corner = getTopLeft();
	const auto free = !_boundLayout;
	const auto partner = mirrorItem();
	result["type"] = type();
	result["x"] = double(corner.x() + (free ? HalfHandle() : 0));
	result["y"] = double(corner.y()
		+ ((free && isMatchExcel()) ? EditIconHalfHeight() : 0.));
	result["width"] = double(contentRect().width());
	result["height"] = double(paintRect().height());
	result["rotationAngle"] = double(rotation());
	result["locked"] = isLocked();
	result["zIndex"] = double(zValue());
	result["scale"] = 1;
	result["data"] = text().toStdString();
	result["textAttribution"] = d->font.textAttribution();
	result["isFixedWidth"] = isFixedWidth();
	result["isMirrorSelected"] = getIsMirrorSelected();
	// A source writes its mirror id only while its partner stands in a scene, so a saved label
	// does not refer to a copy that was taken off it. A mirror copy always writes its id.
	result["mirrorId"] = (getIsMirrorSelected() || (partner && partner->scene()))
		? mirrorId().toStdString()
		: std::string();
	result["isMatchExcel"] = isMatchExcel();
	result["excelTextColumn"] = excelTextColumn;
	result["horizontalAlign"] = horizontalAlign;
	result["verticalAlign"] = verticalAlign;
	auto lines = nlohmann::json::array();
	for (const auto &line : _textList) {
		lines.push_back(line.toStdString());
	}
	// These are the lines as currently broken. readRecord() takes them back and, if there are any,
	// marks them to be kept.
	result["stringList"] = std::move(lines);
	result["isEdited"] = isEdited();
	result["boundLayout"] = _boundLayout;
	result["boundSlot"] = int(_boundSlot);
	result["editable"] = _editable;
	result["autoPixelSize"] = _autoPixelSize;
	if (isMatchSerialNumber()) {
		result["serialNoType"] = QString::number(type()).toStdString();
		result["serialNoStart"] = serialNoStart;
		result["serialNoIncrement"] = serialNoIncrement;
		result["serialNoPrefix"] = serialNoPrefix.toStdString();
		result["serialNoSuffix"] = serialNoSuffix.toStdString();
		result["serialNoLength"] = serialNoLength;
		result["serialNoCurrent"] = serialNoCurrent;
		result["serialNoIndex"] = serialNoIndex;
	}
	return result;
}

bool Text::isInFocus() const {
	if (hasFocus()) {
		return true;
	}
	// An edit in either half of a mirror pair is passed to the other, so this one counts as
	// focused while its partner is being edited.
	const auto partner = partnerText();
	return partner && partner->isEditing();
}

void Text::rotate(bool clockwise) {
	if (!_boundLayout) {
		Excel::rotate(clockwise);
	}
}

QRectF Text::paintRect() const {
	return _boundLayout ? boundingRect() : Excel::paintRect();
}

void Text::updatePaintRect() {
	if (!_boundLayout) {
		Excel::updatePaintRect();
	}
}

bool Text::allowsSceneDragMove() const {
	return !_boundLayout;
}

bool Text::isFixedWidth() const {
	return d->control && d->control->isFixedWidth();
}

void Text::setIsFixedWidth(bool fixed) {
	// isFixedWidth() answers from the control, so the control is updated first and the base class
	// call already sees the new value.
	d->ensureControl()->setFixedWidth(fixed);
	Excel::setIsFixedWidth(fixed);
}

void Text::setText(const QString &text) {
	setPlainText(text, true);
	// Setting plain text builds new blocks without the line distance, so it has to be applied
	// again.
	d->applyLineHeights();
	if (text.isEmpty()) {
		// An empty text has no lines to give it a size, so it falls back to the least size at the
		// same top-left corner.
		setRect(QRectF(rect().topLeft(), minimumSize()), false);
	}
}

void Text::setTextWidth(double width) {
	if (_printRendering) {
		// A printed text is never laid out by its document.
		d->printTextWidth = width;
		return;
	}
	d->ensureControl()->setTextWidth(width);
}

QPainterPath Text::shape() const {
	if (_boundLayout) {
		auto result = QPainterPath();
		result.addRect(boundingRect());
		return result;
	}
	return Excel::shape();
}

bool Text::isEditable() const {
	// A text that follows a bound element stays editable even if its record says otherwise.
	return _editable || isBoundTextFollower();
}

QTextDocument *Text::document() const {
	return d->ensureControl()->document();
}

Qt::TextInteractionFlags Text::textInteractionFlags() const {
	return d->control
		? d->control->textInteractionFlags()
		: Qt::TextInteractionFlags();
}

double Text::textWidth() const {
	if (_printRendering) {
		return d->printTextWidth;
	}
	// A value of -1 stands for no width limit, the same value setTextWidth() takes for it.
	return d->control ? d->control->textWidth() : -1.;
}

QFont Text::font() const {
	return document()->defaultFont();
}

Font &Text::getFont() {
	return d->font;
}

const Font &Text::getFont() const {
	return d->font;
}

QString Text::family() const {
	return d->font.family();
}

int Text::pixelSize() const {
	return d->font.pixelSize();
}

bool Text::bold() const {
	return d->font.bold();
}

bool Text::italic() const {
	return d->font.italic();
}

bool Text::underline() const {
	return d->font.underline();
}

double Text::rowSpacing() const {
	return d->font.lineSpacing();
}

double Text::letterSpacing() const {
	return d->font.letterSpacing();
}

TextDirection Text::direction() const {
	return d->font.direction();
}

bool Text::isHighlightText() const {
	return d->font.isHighlightText();
}

int Text::fontId() const {
	return d->font.fontId();
}

QString Text::fontUrl() const {
	return d->font.fontUrl();
}

Qt::Alignment Text::alignment() const {
	return document()->defaultTextOption().alignment();
}

QColor Text::defaultTextColor() const {
	return d->textColor;
}

bool Text::isEdited() const {
	return d->control && d->control->isEdited();
}

bool Text::isEditing() const {
	return d->control && d->control->isEditing();
}

QStringList Text::textList() const {
	return _textList;
}

// Stored lines are shown as they are until something that affects line breaking releases them,
// such as a change of text, font, direction or rectangle. Editing and bound layout set them aside
// without clearing the flag.
bool Text::shouldKeepSharedTextList() const {
	return _keepSharedTextList
		&& !_textList.isEmpty()
		&& !isEditing()
		&& !_boundLayout
		&& !(_printRendering && changesWithRow());
}

bool Text::changesWithRow() const {
	// The stored lines are those of the row the label was saved on: a
	// printed row is laid out from its own text, whichever row was first.
	const auto bound = [](const Base *element) {
		return element->isMatchExcel() || element->isMatchSerialNumber();
	};
	if (bound(this)) {
		return true;
	}
	// A copy shows the text of its source, so it changes with the row when the source does. A
	// source does not ask its copy.
	const auto source = getIsMirrorSelected() ? mirrorItem() : nullptr;
	return source && bound(source);
}

// Most formatting setters do nothing on a locked element. The setters for the font id, font url
// and automatic size do not ask, nor does setting the text.
bool Text::guarded() const {
	return isLocked();
}

void Text::setFamily(const QString &family, bool force) {
	// With force, the same family is applied again, but the lock still holds.
	if (guarded() || (!force && family == d->font.family())) {
		return;
	}
	setIsEdited(true);
	d->font.setFamily(family);
	notifyChanged();
}

void Text::setBold(bool bold) {
	if (guarded() || bold == d->font.bold()) {
		return;
	}
	setIsEdited(true);
	d->font.setBold(bold);
	notifyChanged();
}

void Text::setItalic(bool italic) {
	if (guarded() || italic == d->font.italic()) {
		return;
	}
	setIsEdited(true);
	d->font.setItalic(italic);
	notifyChanged();
}

void Text::setUnderline(bool underline) {
	if (guarded() || underline == d->font.underline()) {
		return;
	}
	setIsEdited(true);
	d->font.setUnderline(underline);
	notifyChanged();
}

void Text::setPixelSize(int size) {
	if (guarded() || size == d->font.pixelSize()) {
		return;
	}
	// A size set from outside ends automatic sizing. The fitting flag exempts the fit's own calls,
	// which would otherwise switch off the mode they serve.
	if (_boundLayout && _autoPixelSize && !_fittingPixelSize) {
		setAutoPixelSize(false);
	}
	setIsEdited(true);
	d->font.setPixelSize(size);
	notifyChanged();
}

void Text::setLetterSpacing(double spacing) {
	const auto current = d->font.letterSpacing();
	if (guarded()
		|| (!std::isnan(spacing) && !std::isnan(current) && spacing == current)) {
		return;
	}
	d->font.setLetterSpacing(spacing);
	notifyChanged();
}

void Text::setRowSpacing(double spacing) {
	if (guarded()) {
		return;
	}
	// Negative values become 0. The value is stored first because applyLineHeights() reads it from
	// the font.
	d->font.setLineSpacing(std::max(spacing, 0.));
	d->applyLineHeights();
	notifyChanged();
	notifyBoundFollowerAppearance();
}

void Text::setAlignment(Qt::Alignment alignment) {
	if (guarded() || alignment == d->font.alignment()) {
		return;
	}
	const auto document = this->document();
	auto option = document->defaultTextOption();
	option.setAlignment(alignment);
	document->setDefaultTextOption(option);
	d->font.setAlignment(alignment);
	// Tells the document's listeners to refresh although no character changed. Should this reach
	// onContentsChanged(), it stops there because the text equals the one last seen.
	Q_EMIT document->contentsChanged();
	update();
	notifyChanged();
	notifyBoundFollowerAppearance();
}

// Sets the alignment without the lock check or notifications, for use while an element is being
// built. It also turns off the document's own wrapping.
void Text::initTextAlignment(Qt::Alignment alignment) {
	const auto document = this->document();
	auto option = document->defaultTextOption();
	option.setAlignment(alignment);
	option.setWrapMode(QTextOption::NoWrap);
	document->setDefaultTextOption(option);
	d->font.setAlignment(alignment);
}

void Text::setDirection(TextDirection direction) {
	if (guarded() || direction == d->font.direction()) {
		return;
	}
	setIsEdited(true);
	releaseSharedTextList();
	d->font.setDirection(direction);
	// Skipped while reading for printing, when readRecord() computes the size itself.
	if (!d->reading) {
		d->checkDocumentSizeChanged();
		d->updateBoundingRect(QSizeF());
	}
	update();
	notifyChanged();
	notifyBoundFollowerAppearance();
}

void Text::setHighlightText(bool highlight) {
	if (guarded() || highlight == _highlightCopy) {
		return;
	}
	_highlightCopy = highlight;
	setIsEdited(true);
	d->font.setHighlightText(highlight);
	update();
	notifyChanged();
	notifyBoundFollowerAppearance();
}

void Text::setFontId(int id) {
	// Neither the lock nor the edited flag is involved here, and notifyChanged() is not called;
	// only a bound follower is told.
	if (id == _fontIdCopy) {
		return;
	}
	_fontIdCopy = id;
	d->font.setFontId(id);
	notifyBoundFollowerAppearance();
}

void Text::setFontUrl(const QString &url) {
	if (url == _fontUrlCopy) {
		return;
	}
	_fontUrlCopy = url;
	d->font.setFontUrl(url);
	notifyBoundFollowerAppearance();
}

void Text::setAutoPixelSize(bool autoPixelSize) {
	if (_autoPixelSize == autoPixelSize) {
		return;
	}
	// Stored and announced before the fit, so whatever the fit triggers already sees the new mode.
	// Switching it off keeps the pixel size last reached.
	_autoPixelSize = autoPixelSize;
	_autoPixelSizeChanges.fire_copy(autoPixelSize);
	if (autoPixelSize) {
		fitPixelSizeToRect();
	} else {
		notifyBoundFollowerAppearance();
	}
	update();
}

void Text::setIsEdited(bool edited) {
	d->ensureControl()->setEdited(edited);
	// Text that nobody has edited yet is shown in gray, edited text in black.
	setDefaultTextColor(edited ? QColor(Qt::black) : QColor(Qt::gray));
	syncBoundFollowerText();
	// A mirror copy shows its source's text, marked as the source is.
	if (!getIsMirrorSelected()) {
		// The comparison ends the exchange: the partner takes the flag, finds this element already
		// agreeing and goes no further.
		if (const auto partner = partnerText(); partner && partner->isEdited() != edited) {
			partner->setIsEdited(edited);
		}
	}
}

void Text::setPlainText(const QString &text, bool notify) {
	const auto control = d->ensureControl();
	// Setting an equal text does nothing, which also stops two mirrored texts from setting each
	// other endlessly.
	if (text == control->lastText()) {
		return;
	}
	d->settingText = true;
	d->forgetRowMeasures();
	if (_printRendering && !isEditing()) {
		// A printed text is drawn from its lines, never from its document:
		// the new text is laid out once, for the lines alone, as the
		// document would give it back.
		control->setPlainText(DocumentPlainText(text), false);
		// Called directly on this path. If the control reported the change too, the comparison
		// with seenText would end the second pass.
		onContentsChanged();
	} else {
		control->setPlainText(text, true);
	}
	d->settingText = false;
	if (notify) {
		notifyChanged();
	}
}

void Text::setFont(const QFont &font) {
	auto copy = font;
	if (_printRendering) {
		// Printed glyphs are drawn without smoothing. Only the document's copy of the font gets
		// this strategy, not the element's own font record.
		copy.setStyleStrategy(QFont::NoAntialias);
	}
	const auto control = d->ensureControl();
	const auto wasApplying = d->applyingFormat;
	d->applyingFormat = true;
	control->document()->setDefaultFont(copy);
	// Text already in the document carries its own character format, so it is brought in line with
	// the new default font.
	control->syncDocumentCharFormatToDocumentFont();
	d->applyingFormat = wasApplying;
}

void Text::setDefaultTextColor(const QColor &color) {
	const auto control = d->ensureControl();
	const auto changed = (d->textColor != color);
	d->textColor = color;
	auto palette = control->palette();
	palette.setColor(QPalette::Text, color);
	control->setPalette(palette);
	if (changed) {
		update();
	}
}

void Text::setTextInteractionFlags(Qt::TextInteractionFlags flags) {
	const auto any = (flags != Qt::NoTextInteraction);
	// Focus is given up before the item stops being focusable, so an editing session ends while
	// the item can still handle it.
	if (!any && hasFocus()) {
		clearFocus();
	}
	setFlag(ItemIsFocusable, any);
	setFlag(ItemAcceptsInputMethod, any);
	d->ensureControl()->setTextInteractionFlags(flags);
}

void Text::setDocument(QTextDocument *document) {
	const auto control = d->ensureControl();
	control->setDocument(document);
	// The size is read from the document the control now holds, not from the argument.
	d->updateBoundingRect(control->document()->size());
}

void Text::setTextList(const QStringList &lines) {
	if (lines != _textList) {
		_textList = lines;
	}
}

auto Text::committedLines() const -> const Lines & {
	return _committedLines;
}

void Text::commitLines() {
	// The text is stored with its lines so that restoreLines() can tell whether they still belong
	// together.
	_committedLines = { text(), _textList };
}

void Text::restoreLines(const Lines &lines) {
	// Lines are taken back only for the very text they were broken from; for another text they
	// would show the wrong words.
	if (!lines.lines.isEmpty() && lines.text == text() && lines.lines != _textList) {
		_textList = lines.lines;
		update();
	}
}

void Text::releaseSharedTextList() {
	_keepSharedTextList = false;
}

void Text::restoreSharedTextList(const QStringList &lines) {
	// An empty list is ignored, so the flag is not raised by a list with nothing to keep.
	if (!lines.isEmpty()) {
		_textList = lines;
		_keepSharedTextList = true;
	}
}

void Text::onContentsChanged() {
	const auto control = d->control;
	if (!control) {
		return;
	}
	const auto &text = control->lastText();
	// Format changes can be reported as content changes too. Comparing with the last seen text
	// lets only real edits through.
	if (text == d->seenText) {
		return;
	}
	// Recorded before the steps below, because those can lead back here and must then find nothing
	// new.
	d->seenText = text;
	if (!isEdited()) {
		setIsEdited(true);
	}
	releaseSharedTextList();
	// While reading for printing, listeners are still told of the text, but layout, emoji
	// detection and mirroring are left out.
	if (d->reading) {
		d->textChanging.fire_copy(text);
		return;
	}
	d->checkDocumentSizeChanged();
	// While typing, the size follows the document; otherwise the bounding rectangle is updated
	// without a reported size.
	if (isEditing()) {
		d->documentSizeReported(control->document()->size());
	} else {
		d->updateBoundingRect(QSizeF());
	}
	d->feedEmojiWorker();

	d->textChanging.fire_copy(text);
	// Follows the layout above because a printed source also hands its line breaks to its copy.
	syncTextToMirror();
	// With automatic sizing a new fit is scheduled; otherwise the follower's text is synced at
	// once.
	if (_boundLayout && _autoPixelSize) {
		scheduleFitPixelSizeToRect();
	} else {
		syncBoundFollowerText();
	}
}

void Text::syncTextToMirror() {
	const auto partner = dynamic_cast<Text*>(mirrorItem());
	// Setting the partner's text makes it call this method in turn. It then finds equal texts,
	// which ends the exchange after one round.
	if (partner && partner->text() != text()) {
		partner->setText(text());
	}
	// A printed copy is read in the dots of the page, its source in the
	// units of the label: it breaks the text where its source does.
	if (partner
		&& _printRendering
		&& partner->getIsMirrorSelected()
		&& !getIsMirrorSelected()) {
		// Goes from source to copy only, and takes effect only if the copy now holds the same
		// text.
		partner->restoreLines({ text(), _textList });
	}
}

Text *Text::partnerText() const {
	return dynamic_cast<Text*>(mirrorItem());
}

rpl::producer<QString> Text::textChanging() const {
	return d->textChanging.events();
}

rpl::producer<QString> Text::textChanged() const {
	// The same stream as textChanging(), so subscribers of either are called at the same moment
	// and in the order they subscribed.
	return d->textChanging.events();
}

rpl::producer<bool> Text::editStatusChanged() const {
	return d->ensureControl()->editStatusChanged();
}

rpl::producer<bool> Text::autoPixelSizeChanges() const {
	return _autoPixelSizeChanges.events();
}

rpl::producer<Qt::Alignment> Text::alignmentChanges() const {
	return d->font.alignmentChanges();
}

rpl::producer<TextDirection> Text::textDirectionChange() const {
	return d->font.textDirectionChange();
}

} // namespace Graphics::Item
