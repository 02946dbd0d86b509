#include "panels/property_change.h"

#include "Graphics/Item/Command/command_table_cell.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_scene.h"

#include <QtWidgets/QGraphicsItem>

namespace RightBar {
namespace {

template <typename Value>
[[nodiscard]] QVariant ToVariant(const Value &value) {
	if constexpr (std::is_same_v<Value, Qt::Alignment>) {
		return int(value);
	} else if constexpr (std::is_enum_v<Value>) {
		return int(value);
	} else {
		return QVariant::fromValue(value);
	}
}

} // namespace

void PropertyChange::setCallObserver(std::function<void(const Call&)> observer) {
	_observer = std::move(observer);
}

template <typename Value>
void PropertyChange::record(
		const char *operation,
		const Items &items,
		const QList<Value> &oldValues,
		const QVariant &newValue) const {
	if (!_observer) {
		return;
	}
	auto olds = QVariantList();
	olds.reserve(oldValues.size());
	for (const auto &value : oldValues) {
		olds.push_back(ToVariant(value));
	}
	_observer(Call{
		.operation = QString::fromLatin1(operation),
		.items = items,
		.oldValues = std::move(olds),
		.newValue = newValue,
	});
}

void PropertyChange::onFontFamilyChanged(
		const Items &items,
		const QList<QString> &oldFamilies,
		const QString &family) {
	record("onFontFamilyChanged", items, oldFamilies, family);
}

void PropertyChange::onFontSizeChanged(
		const Items &items,
		const QList<int> &oldSizes,
		int size,
		const QList<bool> &oldAutoSizes) {
	if (_repeat) {
		previewFontSize(items, size);
		return;
	}
	Q_UNUSED(oldAutoSizes);
	record("onFontSizeChanged", items, oldSizes, size);
}

void PropertyChange::onFontItalicChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onFontItalicChanged", items, oldValues, value);
}

void PropertyChange::onFontBoldChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onFontBoldChanged", items, oldValues, value);
}

void PropertyChange::onFontUnderlineChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onFontUnderlineChanged", items, oldValues, value);
}

void PropertyChange::onFontAlignChanged(
		const Items &items,
		const QList<Qt::Alignment> &oldAlignments,
		Qt::Alignment alignment) {
	record("onFontAlignChanged", items, oldAlignments, int(alignment));
}

void PropertyChange::onLetterSpacingChanged(
		const Items &items,
		const QList<double> &oldValues,
		double value) {
	record("onLetterSpacingChanged", items, oldValues, value);
}

void PropertyChange::onRowSpacingChanged(
		const Items &items,
		const QList<double> &oldValues,
		double value) {
	record("onRowSpacingChanged", items, oldValues, value);
}

void PropertyChange::onTextDirectionChanged(
		const Items &items,
		const QList<Graphics::Item::TextDirection> &oldValues,
		Graphics::Item::TextDirection value) {
	record("onTextDirectionChanged", items, oldValues, int(value));
}

void PropertyChange::onTextHighlightChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onTextHighlightChanged", items, oldValues, value);
}

void PropertyChange::onAutoPixelSizeChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value) {
	record("onAutoPixelSizeChanged", items, oldValues, value);
}

void PropertyChange::onBarCodePositionChanged(
		const Items &items,
		const QList<int> &oldPositions,
		const QList<QRectF> &oldRects,
		const QList<QPointF> &oldPositionsInScene,
		int position) {
	Q_UNUSED(oldRects);
	Q_UNUSED(oldPositionsInScene);
	record("onBarCodePositionChanged", items, oldPositions, position);
}

void PropertyChange::onBarCodeTypeChanged(
		const Items &items,
		const QList<int> &oldTypes,
		int type,
		Selection before,
		Selection after) {
	Q_UNUSED(before);
	Q_UNUSED(after);
	record("onBarCodeTypeChanged", items, oldTypes, type);
}

void PropertyChange::onQrCodeFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format,
		Selection before,
		Selection after) {
	Q_UNUSED(before);
	Q_UNUSED(after);
	record("onQrCodeFormatChanged", items, oldFormats, format);
}

void PropertyChange::onQrCodeErrLevelChanged(
		const Items &items,
		const QList<int> &oldLevels,
		int level) {
	record("onQrCodeErrLevelChanged", items, oldLevels, level);
}

void PropertyChange::onContentChanged(
		const Items &items,
		const QList<QString> &oldContents,
		const QString &content,
		const QList<QRectF> &oldRects,
		const QList<QRectF> &newRects) {
	Q_UNUSED(oldRects);
	Q_UNUSED(newRects);
	record("onContentChanged", items, oldContents, content);
}

void PropertyChange::onTimeFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format) {
	record("onTimeFormatChanged", items, oldFormats, format);
}

void PropertyChange::onDateFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format) {
	record("onDateFormatChanged", items, oldFormats, format);
}

void PropertyChange::onDateTimeChanged(
		const Items &items,
		const QList<QDateTime> &oldValues,
		const QList<int> &oldDateFormats,
		const QList<int> &oldTimeFormats,
		const QDateTime &value,
		int dateFormat,
		int timeFormat) {
	Q_UNUSED(oldDateFormats);
	Q_UNUSED(oldTimeFormats);
	Q_UNUSED(dateFormat);
	Q_UNUSED(timeFormat);
	record("onDateTimeChanged", items, oldValues, value);
}

void PropertyChange::onLineStyleChanged(
		const Items &items,
		const QList<int> &oldPatterns,
		int pattern) {
	record("onLineStyleChanged", items, oldPatterns, pattern);
}

void PropertyChange::onLineWidthChanged(
		const Items &items,
		const QList<double> &oldWidths,
		double width) {
	record("onLineWidthChanged", items, oldWidths, width);
}

void PropertyChange::onShapeChanged(
		const Items &items,
		const QList<int> &oldKinds,
		const QList<QRectF> &oldRects,
		int kind) {
	Q_UNUSED(oldRects);
	record("onShapeChanged", items, oldKinds, kind);
}

void PropertyChange::onImageChanged(
		const Items &items,
		const QList<std::shared_ptr<Data::Image>> &oldImages,
		std::shared_ptr<Data::Image> image) {
	Q_UNUSED(oldImages);
	Q_UNUSED(image);
	record("onImageChanged", items, QList<int>(), QVariant());
}

void PropertyChange::onImageStatusChanged(
		const Items &items,
		int kind,
		int newValue,
		int oldValue) {
	record(
		"onImageStatusChanged",
		items,
		QList<int>{ kind, oldValue },
		newValue);
}

void PropertyChange::onSerialNumberParamChanged(
		const QList<SerialParm> &items) {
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
	Q_UNUSED(oldStorageArea);
	Q_UNUSED(oldText);
	Q_UNUSED(newStorageArea);
	Q_UNUSED(before);
	Q_UNUSED(after);
	record(
		"onRfidPropertysChanged",
		item ? Items{ item } : Items(),
		QList<int>{ oldDataType },
		QVariantList{ newDataType, newText });
}

namespace {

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
		result.push_back({
			.item = cells[i],
			.oldValue = oldValues.value(i),
			.newValue = value,
		});
	}
	return result;
}

} // namespace

template <typename Command, typename Value>
void PropertyChange::pushTableCells(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<Value> &oldValues,
		const Value &value) const {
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
	if (_repeat) {
		previewTableFontSize(table, wholeTable, cells, value);
		return;
	}
	record("onTableFontSizeChanged", NoItems(), oldValues, value);
	pushTableCells<Graphics::Item::Command::Table::FontSize>(
		table, wholeTable, cells, oldValues, value);
}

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
