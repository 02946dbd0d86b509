/*
 * Implements the operations that turn a panel edit into a command. An operation normally reports
 * itself to the call observer first, then checks the elements and canPush(), builds the records
 * and hands one command to push(). The report precedes the checks, so an observer also sees edits
 * that push nothing. Element commands are mostly picked by the type of the first element, whose
 * choice then holds for the whole list; table edits go through cells instead. While a size button
 * is held, the two size operations leave this path and go to the previews.
 */
#include "panels/property_change.h"

#include "Graphics/Item/Command/command_code.h"
#include "Graphics/Item/Command/command_code_content.h"
#include "Graphics/Item/Command/command_font.h"
#include "Graphics/Item/Command/command_image.h"
#include "Graphics/Item/Command/command_rfid.h"
#include "Graphics/Item/Command/command_table_cell.h"
#include "Graphics/Item/Command/command_time.h"
#include "Graphics/Item/item_text.h"
#include "core/graphics_type.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_scene.h"

#include <QtWidgets/QGraphicsItem>

namespace RightBar {
namespace {

// Turns one old value into the form a Call carries. Enums and alignments become plain ints, so an
// observer can compare them with the new value, which the operations also pass as an int.
template <typename Value>
[[nodiscard]] QVariant ToVariant(const Value &value) {
	// Qt::Alignment is a QFlags class, not an enum, so std::is_enum_v is false for it and it needs
	// a branch of its own. AlignRight with AlignVCenter, for example, becomes 2 + 128 = 130.
	if constexpr (std::is_same_v<Value, Qt::Alignment>) {
		return int(value);
	} else if constexpr (std::is_enum_v<Value>) {
		return int(value);
	} else {
		return QVariant::fromValue(value);
	}
}

} // namespace

// Replaces the previous observer; an empty function turns the reporting off, because record()
// tests for it.
void PropertyChange::setCallObserver(std::function<void(const Call&)> observer) {
	_observer = std::move(observer);
}

// Converts the old values and calls the observer synchronously, before the operation has pushed
// anything. The template body lives in this source file, so other source files cannot instantiate
// it.
template <typename Value>
void PropertyChange::record(
		const char *operation,
		const Items &items,
		const QList<Value> &oldValues,
		const QVariant &newValue) const {
	// Without an observer the conversion of the old values is skipped altogether.
	if (!_observer) {
		return;
	}
	auto olds = QVariantList();
	olds.reserve(oldValues.size());
	for (const auto &value : oldValues) {
		olds.push_back(ToVariant(value));
	}
	// The lists are passed on as the caller gave them: neither their lengths nor the element
	// pointers are checked here.
	_observer(Call{
		.operation = QString::fromLatin1(operation),
		.items = items,
		.oldValues = std::move(olds),
		.newValue = newValue,
	});
}

namespace {

namespace Command = Graphics::Item::Command;
using Core::GraphicsType;

// Gives -1 for an empty list or a null first element. Operations that compare the result with a
// kind therefore need no empty check of their own, which relies on no GraphicsType having the
// value -1.
[[nodiscard]] int FirstType(const QList<QGraphicsItem*> &items) {
	return (items.isEmpty() || !items.front()) ? -1 : items.front()->type();
}

// QGraphicsItem::type() returns a plain int, so the enum is converted for the comparison rather
// than the other way round.
[[nodiscard]] bool Is(int type, GraphicsType kind) {
	return type == int(kind);
}

// Time, text, address and serial-number elements are all texts.
[[nodiscard]] bool IsTextType(int type) {
	return Is(type, GraphicsType::Time)
		|| Is(type, GraphicsType::Text)
		|| Is(type, GraphicsType::Address)
		|| Is(type, GraphicsType::SerialNumber);
}

// Stickers share the image commands, so both image operations accept either kind as the first
// element.
[[nodiscard]] bool IsImageType(int type) {
	return Is(type, GraphicsType::Image) || Is(type, GraphicsType::Sticker);
}

// One record per element: element i pairs with old value i, every record
// gets the new value.
template <typename State, typename Old, typename New>
[[nodiscard]] QList<State> Records(
		const QList<QGraphicsItem*> &items,
		const QList<Old> &oldValues,
		const New &value) {
	auto result = QList<State>();
	result.reserve(items.size());
	for (auto i = 0; i != items.size(); ++i) {
		// value(i) yields a default value past the end of the list where operator[] would not be
		// allowed. With three elements and old sizes 10 and 12, the third record gets an old size
		// of 0. The braces fill State by position: element, old value, new value.
		result.push_back(State{ items[i], oldValues.value(i), value });
	}
	return result;
}

} // namespace

// Only the first element is looked at. With a text first and a bar code second, the text command
// receives the records of both; with any other kind first, nothing is pushed. Callers must have
// checked canPush(), since scene() is wrapped in gsl::not_null here and must not be null.
template <typename TextCommand, typename BarCodeCommand, typename State>
void PropertyChange::pushFontCommand(
		const Items &items,
		const QList<State> &states) const {
	const auto type = FirstType(items);
	if (IsTextType(type)) {
		push(new TextCommand(states, gsl::not_null(scene()), _callback));
	} else if (Is(type, GraphicsType::BarCode)) {
		push(new BarCodeCommand(states, gsl::not_null(scene()), _callback));
	}
}

// For properties without a bar-code command: a bar code in front pushes nothing here, unlike in
// pushFontCommand().
template <typename TextCommand, typename State>
void PropertyChange::pushTextCommand(
		const Items &items,
		const QList<State> &states) const {
	if (IsTextType(FirstType(items))) {
		push(new TextCommand(states, gsl::not_null(scene()), _callback));
	}
}

// Two texts with families A and B set to C give the records (first, A, C) and (second, B, C) in a
// single command, so they are undone together.
void PropertyChange::onFontFamilyChanged(
		const Items &items,
		const QList<QString> &oldFamilies,
		const QString &family) {
	record("onFontFamilyChanged", items, oldFamilies, family);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	pushFontCommand<Command::TextFontFamily, Command::BarCodeFontFamily>(
		items,
		Records<Command::FontFamily::FontFamilyState>(items, oldFamilies, family));
}

// Besides the sizes, a record may carry the automatic-size flag, because a new size can change
// that flag and undo needs the old one.
void PropertyChange::onFontSizeChanged(
		const Items &items,
		const QList<int> &oldSizes,
		int size,
		const QList<bool> &oldAutoSizes) {
	// This must come before record(): during a held button every tick lands here, and the ticks
	// neither reach the observer from this method nor push a command. The old sizes passed in are
	// dropped on this path.
	if (_repeat) {
		previewFontSize(items, size);
		return;
	}
	record("onFontSizeChanged", items, oldSizes, size);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	// A size typed for a fitted bound text of the cable editor switches
	// the fitting off, unless the size stays or the text is locked.
	const auto cable = isCableEditor();
	auto states = QList<Command::FontSize::FontSizeState>();
	states.reserve(items.size());
	for (auto i = 0; i != items.size(); ++i) {
		auto state = Command::FontSize::FontSizeState{
			.item = items[i],
			.oldSize = oldSizes.value(i),
			.newSize = size,
		};
		// The cast gives null for bar codes and other elements that are not texts; their records
		// keep only the two sizes and leave the automatic-size fields at their defaults.
		const auto text = dynamic_cast<Graphics::Item::Text*>(items[i]);
		if (cable && text && text->isBoundLayoutEnabled()) {
			const auto current = text->autoPixelSize();
			state.autoPixelSizeApplies = true;
			// The passed flags are used only when there is exactly one per element, as a list of
			// another length could not be paired reliably. Otherwise the flag the text has right
			// now counts as the old one.
			state.oldAutoPixelSize = (oldAutoSizes.size() == items.size())
				? oldAutoSizes[i]
				: current;
			// Fitting can only stay on here, never be turned on. A fitted, unlocked text of pixel
			// size 12 keeps the flag for size 12 and loses it for 14; a locked one keeps it for
			// both. The comparison uses the size the text has at this moment, not oldSizes.
			state.newAutoPixelSize = current
				&& (text->isLocked() || size == text->pixelSize());
		}
		states.push_back(state);
	}
	pushFontCommand<Command::TextFontSize, Command::BarCodeFontSize>(
		items,
		states);
}

// The flag operations for italic, bold and underline follow one pattern; an element without an old
// value in the list is recorded as false.
void PropertyChange::onFontItalicChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onFontItalicChanged", items, oldValues, value);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	pushFontCommand<Command::TextFontItalic, Command::BarCodeFontItalic>(
		items,
		Records<Command::FontItalic::FontItalicState>(items, oldValues, value));
}

void PropertyChange::onFontBoldChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onFontBoldChanged", items, oldValues, value);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	pushFontCommand<Command::TextFontBold, Command::BarCodeFontBold>(
		items,
		Records<Command::FontBold::FontBoldState>(items, oldValues, value));
}

void PropertyChange::onFontUnderlineChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onFontUnderlineChanged", items, oldValues, value);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	pushFontCommand<Command::TextFontUnderline, Command::BarCodeFontUnderline>(
		items,
		Records<Command::FontUnderline::FontUnderlineState>(
			items,
			oldValues,
			value));
}

// The new value is cast for the observer only; the records keep the typed Qt::Alignment.
void PropertyChange::onFontAlignChanged(
		const Items &items,
		const QList<Qt::Alignment> &oldAlignments,
		Qt::Alignment alignment) {
	record("onFontAlignChanged", items, oldAlignments, int(alignment));
	if (items.isEmpty() || !canPush()) {
		return;
	}
	pushFontCommand<Command::TextFontAlign, Command::BarCodeFontAlign>(
		items,
		Records<Command::FontAlign::FontAlignState>(
			items,
			oldAlignments,
			alignment));
}

// Limited to a text in front: for a selection starting with a bar code the observer is still
// called, but no command follows.
void PropertyChange::onLetterSpacingChanged(
		const Items &items,
		const QList<double> &oldValues,
		double value) {
	record("onLetterSpacingChanged", items, oldValues, value);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	pushTextCommand<Command::LetterSpacing>(
		items,
		Records<Command::LetterSpacing::LetterSpacingState>(
			items,
			oldValues,
			value));
}

void PropertyChange::onRowSpacingChanged(
		const Items &items,
		const QList<double> &oldValues,
		double value) {
	record("onRowSpacingChanged", items, oldValues, value);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	pushTextCommand<Command::RowSpacing>(
		items,
		Records<Command::RowSpacing::RowSpacingState>(items, oldValues, value));
}

// The old directions become ints through the enum branch of ToVariant(), matching the cast of the
// new one.
void PropertyChange::onTextDirectionChanged(
		const Items &items,
		const QList<Graphics::Item::TextDirection> &oldValues,
		Graphics::Item::TextDirection value) {
	record("onTextDirectionChanged", items, oldValues, int(value));
	if (items.isEmpty() || !canPush()) {
		return;
	}
	pushTextCommand<Command::FontTextDirection>(
		items,
		Records<Command::FontTextDirection::FontTextDirectionState>(
			items,
			oldValues,
			value));
}

// Unlike the font operations this one does not look at the element type: a non-empty list and a
// scene are enough to push the command.
void PropertyChange::onTextHighlightChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value,
		const QList<bool> &oldEdited) {
	record("onTextHighlightChanged", items, oldValues, value);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	auto states = QList<Command::TextHighlight::TextHighlightState>();
	states.reserve(items.size());
	for (auto i = 0; i != items.size(); ++i) {
		// The flags are stored as ints so that oldEdited can have a third state: 1 or 0 when the
		// caller gave the flag, -1 when it did not. With two elements and oldEdited holding only
		// true, the records get 1 and -1.
		states.push_back({
			.item = items[i],
			.oldHighlight = oldValues.value(i) ? 1 : 0,
			.newHighlight = value ? 1 : 0,
			.oldEdited = (i < oldEdited.size()) ? (oldEdited[i] ? 1 : 0) : -1,
		});
	}
	push(new Command::TextHighlight(
		states,
		gsl::not_null(scene()),
		_callback));
}

void PropertyChange::onAutoPixelSizeChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onAutoPixelSizeChanged", items, oldValues, value);
	// The lengths must agree because the loop indexes oldValues directly; on a mismatch no command
	// is pushed, instead of filling gaps with defaults.
	if (items.isEmpty() || items.size() != oldValues.size() || !canPush()) {
		return;
	}
	auto states = QList<Command::AutoPixelSize::AutoPixelSizeState>();
	states.reserve(items.size());
	for (auto i = 0; i != items.size(); ++i) {
		const auto text = dynamic_cast<Graphics::Item::Text*>(items[i]);
		// The pixel size is read from the text at the time of the call, so it belongs to the state
		// the text is in when the page calls. Elements that are not texts get 0.
		states.push_back({
			.item = items[i],
			.oldAutoPixelSize = oldValues[i],
			.newAutoPixelSize = value,
			.pixelSize = text ? text->pixelSize() : 0,
		});
	}
	push(new Command::AutoPixelSize(
		states,
		gsl::not_null(scene()),
		_callback));
}

void PropertyChange::onBarCodePositionChanged(
		const Items &items,
		const QList<int> &oldPositions,
		const QList<QRectF> &oldRects,
		const QList<QPointF> &oldPositionsInScene,
		int position) {
	record("onBarCodePositionChanged", items, oldPositions, position);
	// The type test also covers the empty list, for which FirstType() gives -1.
	if (!Is(FirstType(items), GraphicsType::BarCode) || !canPush()) {
		return;
	}
	using Position = Graphics::Item::BarCodeTextPos;
	auto states = QList<Command::BarCodeTextPos::BarCodeTextPosState>();
	states.reserve(items.size());
	for (auto i = 0; i != items.size(); ++i) {
		// The old rectangle and scene position travel with the old text position, as three
		// parallel lists indexed by element. A missing entry becomes position value 0, a null
		// rectangle or the point (0, 0).
		states.push_back({
			.item = items[i],
			.oldTextPos = Position(oldPositions.value(i)),
			.oldRect = oldRects.value(i),
			.oldPos = oldPositionsInScene.value(i),
			.newTextPos = Position(position),
		});
	}
	push(new Command::BarCodeTextPos(
		states,
		gsl::not_null(scene()),
		_callback));
}

// Applies to the first element only, and only when it is an Excel element with a matched column;
// otherwise it does nothing. It uses scene() unchecked, so it may run only after canPush() has
// succeeded.
void PropertyChange::bringColumnInLine(
		QGraphicsItem *first,
		Core::GraphicsType type) const {
	const auto excel = dynamic_cast<Graphics::Item::Excel*>(first);
	if (excel && excel->isMatchExcel()) {
		// The format is read from the element at this point, after the caller's push, and not
		// taken from the value the page requested.
		scene()->changeItemsCodeFormat(
			excel->excelTextColumn,
			type,
			excel->codeFormat());
	}
}

// Works in a fixed order: update the selection data for each element, push the command, then align
// the column. The selections before and after go into the command along with the type records.
void PropertyChange::onBarCodeTypeChanged(
		const Items &items,
		const QList<int> &oldTypes,
		int type,
		Selection before,
		Selection after) {
	record("onBarCodeTypeChanged", items, oldTypes, type);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	using Symbology = Graphics::Item::BarCodeType;
	auto states = QList<Command::BarCodeType::BarCodeTypeState>();
	states.reserve(items.size());
	for (auto i = 0; i != items.size(); ++i) {
		// Runs before the type check below, so the selection is updated even if the first element
		// is no bar code and no command follows. It also comes before the push, which hands the
		// same after object to the command.
		scene()->updateExcelItemCodeTypeToDataSelected(items[i], type, after);
		states.push_back({
			.item = items[i],
			.oldType = Symbology(oldTypes.value(i)),
			.newType = Symbology(type),
		});
	}
	if (!Is(FirstType(items), GraphicsType::BarCode)) {
		return;
	}
	push(new Command::BarCodeType(
		states,
		gsl::not_null(scene()),
		before,
		after,
		_callback));
	// Called after the push, and only on the path that pushed a command.
	bringColumnInLine(items.front(), GraphicsType::BarCode);
}

// The counterpart of onBarCodeTypeChanged() for QR codes. The command takes the element and format
// lists whole instead of one record per element, so the caller must keep their order in step.
void PropertyChange::onQrCodeFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format,
		Selection before,
		Selection after) {
	record("onQrCodeFormatChanged", items, oldFormats, format);
	if (items.isEmpty() || !canPush()) {
		return;
	}
	for (const auto item : items) {
		scene()->updateExcelItemCodeTypeToDataSelected(item, format, after);
	}
	// Leaves after the selection has been updated; a list with another kind in front gets no
	// command and no column change.
	if (!Is(FirstType(items), GraphicsType::QrCode)) {
		return;
	}
	push(new Command::QrCodeFormat(
		{ .items = items, .oldFormats = oldFormats, .newFormat = format },
		gsl::not_null(scene()),
		before,
		after,
		_callback));
	bringColumnInLine(items.front(), GraphicsType::QrCode);
}

// Touches neither the selection data nor the column, so it needs no before and after selections.
void PropertyChange::onQrCodeErrLevelChanged(
		const Items &items,
		const QList<int> &oldLevels,
		int level) {
	record("onQrCodeErrLevelChanged", items, oldLevels, level);
	if (!Is(FirstType(items), GraphicsType::QrCode) || !canPush()) {
		return;
	}
	push(new Command::QrCodeErrLevel(
		{ .items = items, .oldLevels = oldLevels, .newLevel = level },
		gsl::not_null(scene()),
		_callback));
}

// The rectangles before and after the edit go into the command but not to the observer, which gets
// only the contents.
void PropertyChange::onContentChanged(
		const Items &items,
		const QList<QString> &oldContents,
		const QString &content,
		const QList<QRectF> &oldRects,
		const QList<QRectF> &newRects) {
	record("onContentChanged", items, oldContents, content);
	// May be -1 for an empty list, in which case neither branch below matches and the state is
	// simply dropped.
	const auto type = FirstType(items);
	if (!canPush()) {
		return;
	}
	const auto state = Command::Content::ContentState{
		.items = items,
		.oldTexts = oldContents,
		.newText = content,
		.oldRects = oldRects,
		.newRects = newRects,
	};
	// Only codes are handled: an edit with a text element in front is reported but pushes nothing
	// here.
	if (Is(type, GraphicsType::BarCode)) {
		push(new Command::BarCodeContent(
			state,
			gsl::not_null(scene()),
			_callback));
	} else if (Is(type, GraphicsType::QrCode)) {
		push(new Command::QrCodeContent(
			state,
			gsl::not_null(scene()),
			_callback));
	}
}

void PropertyChange::onTimeFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format) {
	record("onTimeFormatChanged", items, oldFormats, format);
	if (!Is(FirstType(items), GraphicsType::Time) || !canPush()) {
		return;
	}
	push(new Command::TimeFormat(
		{ .items = items, .oldFormats = oldFormats, .newFormat = format },
		gsl::not_null(scene()),
		_callback));
}

void PropertyChange::onDateFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format) {
	record("onDateFormatChanged", items, oldFormats, format);
	if (!Is(FirstType(items), GraphicsType::Time) || !canPush()) {
		return;
	}
	push(new Command::DateFormat(
		{ .items = items, .oldFormats = oldFormats, .newFormat = format },
		gsl::not_null(scene()),
		_callback));
}

// A date-time edit stores the value and both formats in one command, so a single undo covers all
// three. The observer is given only the date-time values.
void PropertyChange::onDateTimeChanged(
		const Items &items,
		const QList<QDateTime> &oldValues,
		const QList<int> &oldDateFormats,
		const QList<int> &oldTimeFormats,
		const QDateTime &value,
		int dateFormat,
		int timeFormat) {
	record("onDateTimeChanged", items, oldValues, value);
	if (!Is(FirstType(items), GraphicsType::Time) || !canPush()) {
		return;
	}
	push(new Command::DateTime(
		{
			.items = items,
			.oldDateTimes = oldValues,
			.oldDateFormats = oldDateFormats,
			.oldTimeFormats = oldTimeFormats,
			.newDateTime = value,
			.newDateFormat = dateFormat,
			.newTimeFormat = timeFormat,
		},
		gsl::not_null(scene()),
		_callback));
}

void PropertyChange::onLineStyleChanged(
		const Items &items,
		const QList<int> &oldPatterns,
		int pattern) {
	record("onLineStyleChanged", items, oldPatterns, pattern);
	if (!canPush()) {
		return;
	}
	const auto type = FirstType(items);
	// One state serves both commands, as shapes and lines differ only in the command class that
	// applies it. A first element of another kind leaves it unused.
	const auto state = Command::LineStyle::LineStyleState{
		.items = items,
		.oldPatterns = oldPatterns,
		.newPattern = pattern,
	};
	if (Is(type, GraphicsType::Shape)) {
		push(new Command::ShapeLineStyle(
			state,
			gsl::not_null(scene()),
			_callback));
	} else if (Is(type, GraphicsType::Line)) {
		push(new Command::LineLineStyle(
			state,
			gsl::not_null(scene()),
			_callback));
	}
}

// Chooses between the shape and the line command in the same way as onLineStyleChanged().
void PropertyChange::onLineWidthChanged(
		const Items &items,
		const QList<double> &oldWidths,
		double width) {
	record("onLineWidthChanged", items, oldWidths, width);
	if (!canPush()) {
		return;
	}
	const auto type = FirstType(items);
	const auto state = Command::LineWidth::LineWidthState{
		.items = items,
		.oldWidths = oldWidths,
		.newWidth = width,
	};
	if (Is(type, GraphicsType::Shape)) {
		push(new Command::ShapeLineWidth(
			state,
			gsl::not_null(scene()),
			_callback));
	} else if (Is(type, GraphicsType::Line)) {
		push(new Command::LineLineWidth(
			state,
			gsl::not_null(scene()),
			_callback));
	}
}

// The old rectangles are kept beside the old kinds in the command; the observer sees only the
// kinds.
void PropertyChange::onShapeChanged(
		const Items &items,
		const QList<int> &oldKinds,
		const QList<QRectF> &oldRects,
		int kind) {
	record("onShapeChanged", items, oldKinds, kind);
	if (!Is(FirstType(items), GraphicsType::Shape) || !canPush()) {
		return;
	}
	push(new Command::Shape(
		{
			.items = items,
			.oldKinds = oldKinds,
			.oldRects = oldRects,
			.newKind = kind,
		},
		gsl::not_null(scene()),
		_callback));
}

void PropertyChange::onImageChanged(
		const Items &items,
		const QList<std::shared_ptr<Data::Image>> &oldImages,
		std::shared_ptr<Data::Image> image) {
	// The observer learns which elements changed but not the images: the old values are an empty
	// list and the new value is an invalid QVariant.
	record("onImageChanged", items, QList<int>(), QVariant());
	if (!IsImageType(FirstType(items)) || !canPush()) {
		return;
	}
	push(new Command::Image(
		{ .items = items, .oldImages = oldImages, .newImage = image },
		gsl::not_null(scene()),
		_callback));
}

// A single old value stands for all elements, so the call fits a selection whose elements shared
// that value before the edit.
void PropertyChange::onImageStatusChanged(
		const Items &items,
		int kind,
		int newValue,
		int oldValue) {
	// The old-value list is not one per element here: it holds the kind and then the old value.
	// Kind 2 going from 0 to 1 is reported as old values (2, 0) and new value 1.
	record(
		"onImageStatusChanged",
		items,
		QList<int>{ kind, oldValue },
		newValue);
	if (!IsImageType(FirstType(items)) || !canPush()) {
		return;
	}
	push(new Command::ImageParm(
		{
			.items = items,
			.kind = kind,
			.oldValue = oldValue,
			.newValue = newValue,
		},
		gsl::not_null(scene()),
		_callback));
}

void PropertyChange::onSerialNumberParamChanged(
		const QList<SerialParm> &items) {
	// The elements are collected only for the report, in the order of the entries; the command
	// gets the original entries, which already hold their parameters.
	auto elements = Items();
	for (const auto &entry : items) {
		elements.push_back(static_cast<QGraphicsItem*>(entry.item));
	}
	record("onSerialNumberParamChanged", elements, QList<int>(), QVariant());
	if (items.isEmpty() || !canPush()) {
		return;
	}
	push(new Graphics::Item::Command::SerialNumber(
		items,
		gsl::not_null(scene()),
		_callback));
}

// Works on one element and does not test its type, so the caller must pass an element that the
// RFID command can handle.
void PropertyChange::onRfidPropertysChanged(
		QGraphicsItem *item,
		int oldDataType,
		int oldStorageArea,
		const QString &oldText,
		int newDataType,
		int newStorageArea,
		const QString &newText,
		Selection before,
		Selection after) {
	// The report is a short form: old data type, then new data type with new text. The storage
	// areas and the old text go only into the command. A null element is reported as an empty list
	// before the check below returns.
	record(
		"onRfidPropertysChanged",
		item ? Items{ item } : Items(),
		QList<int>{ oldDataType },
		QVariantList{ newDataType, newText });
	if (!item || !canPush()) {
		return;
	}
	push(new Command::RfidProperty(
		{
			.item = item,
			.oldDataType = oldDataType,
			.oldStorageArea = oldStorageArea,
			.oldText = oldText,
			.newDataType = newDataType,
			.newStorageArea = newStorageArea,
			.newText = newText,
		},
		gsl::not_null(scene()),
		before,
		after,
		_callback));
}

namespace {

// Table cells are QTableWidgetItem objects, not graphics items, so a table operation reports an
// empty element list and its old values cannot be matched to elements by an observer.
[[nodiscard]] QList<QGraphicsItem*> NoItems() {
	return {};
}

// One record per cell: cell i pairs with old value i.
template <typename Value>
[[nodiscard]] QList<Graphics::Item::Command::Table::CellState<Value>> CellStates(
		const QList<QTableWidgetItem*> &cells,
		const QList<Value> &oldValues,
		const Value &value) {
	auto result = QList<Graphics::Item::Command::Table::CellState<Value>>();
	result.reserve(cells.size());
	for (auto i = 0; i != cells.size(); ++i) {
		// As with the elements, a missing old value becomes a default: an empty string, 0 or
		// false, depending on the value type.
		result.push_back({
			.item = cells[i],
			.oldValue = oldValues.value(i),
			.newValue = value,
		});
	}
	return result;
}

} // namespace

// Shared end of the table font and spacing operations, which name the command class and let the
// value type be deduced. Inside this template Command means that class and hides the namespace
// alias of the same name, which is why table commands are written with their full namespace.
template <typename Command, typename Value>
void PropertyChange::pushTableCells(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<Value> &oldValues,
		const Value &value) const {
	// Applies to a whole-table edit too: without cells nothing is pushed, even when wholeTable is
	// set.
	if (cells.isEmpty() || !canPush()) {
		return;
	}
	push(new Command(
		table,
		CellStates(cells, oldValues, value),
		wholeTable,
		gsl::not_null(scene()),
		_callback));
}

void PropertyChange::onTableContentChanged(
		Graphics::Item::Table *table,
		const Cells &cells,
		const QList<QString> &oldValues,
		const QString &value) {
	record("onTableContentChanged", NoItems(), oldValues, value);
	if (cells.isEmpty() || !canPush()) {
		return;
	}
	// Built directly because this command takes no whole-table flag, so it does not fit the
	// constructor call in pushTableCells(). Content therefore changes per cell only.
	push(new Graphics::Item::Command::Table::Content(
		table,
		CellStates(cells, oldValues, value),
		gsl::not_null(scene()),
		_callback));
}

void PropertyChange::onTableFontFamilyChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<QString> &oldValues,
		const QString &value) {
	record("onTableFontFamilyChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::FontFamily>(
		table, wholeTable, cells, oldValues, value);
}

void PropertyChange::onTableFontSizeChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<int> &oldValues,
		int value) {
	// As for elements, a held button turns the change into a preview before anything is recorded.
	// The old values are not passed on, but the whole-table flag is.
	if (_repeat) {
		previewTableFontSize(table, wholeTable, cells, value);
		return;
	}
	record("onTableFontSizeChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::FontSize>(
		table, wholeTable, cells, oldValues, value);
}

// Alignments arrive as ints here, unlike in onFontAlignChanged(), so no conversion is needed for
// the report.
void PropertyChange::onTableFontAlignChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<int> &oldValues,
		int value) {
	record("onTableFontAlignChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::FontAlign>(
		table, wholeTable, cells, oldValues, value);
}

// Table letter spacing is an int, whereas the element operation uses a double; the deduced value
// type follows the argument, so both lists and the new value must agree on it.
void PropertyChange::onTableLetterSpacingChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<int> &oldValues,
		int value) {
	record("onTableLetterSpacingChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::LetterSpacing>(
		table, wholeTable, cells, oldValues, value);
}

void PropertyChange::onTableFontItalicChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<bool> &oldValues,
		bool value) {
	record("onTableFontItalicChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::FontItalic>(
		table, wholeTable, cells, oldValues, value);
}

void PropertyChange::onTableFontBoldChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<bool> &oldValues,
		bool value) {
	record("onTableFontBoldChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::FontBold>(
		table, wholeTable, cells, oldValues, value);
}

void PropertyChange::onTableFontUnderlineChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<bool> &oldValues,
		bool value) {
	record("onTableFontUnderlineChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::FontUnderline>(
		table, wholeTable, cells, oldValues, value);
}

// Row spacing stays a double in the cell records, so fractions such as 1.5 are kept.
void PropertyChange::onTableRowSpacingChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<double> &oldValues,
		double value) {
	record("onTableRowSpacingChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::RowSpacing>(
		table, wholeTable, cells, oldValues, value);
}

} // namespace RightBar
