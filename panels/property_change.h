#pragma once

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/Command/command_data.h"
#include "Graphics/Item/item_font.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <tuple>

class QGraphicsItem;
class QTableWidgetItem;

namespace Data {
class DataExcelSelected;
class Image;
} // namespace Data

namespace Core {
enum class GraphicsType : int;
} // namespace Core

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Graphics::Item {
class Table;
} // namespace Graphics::Item


namespace RightBar {

// The one place where a panel edit becomes an undoable change: each
// operation packs the elements, their old values and the new value into
// the state of one command class (chosen by the first element's type) and
// pushes it on the current scene's view. Every undo and redo of those
// commands comes back on undoCommandEvent(). Before the first setScene
// nothing is pushed.
class PropertyChange final {
public:
	using Action = Graphics::Item::Command::Action;
	using Items = QList<QGraphicsItem*>;
	using Selection = std::shared_ptr<Data::DataExcelSelected>;
	using SerialParm = Graphics::Item::Command::SerialNumber::ItemParm;

	PropertyChange();
	~PropertyChange();

	// One operation as a page called it, for whoever watches (tests).
	struct Call {
		QString operation;
		Items items;
		QVariantList oldValues;
		QVariant newValue;
	};
	void setCallObserver(std::function<void(const Call&)> observer);

	void setScene(gsl::not_null<Graphics::Scene*> scene);
	[[nodiscard]] Graphics::Scene *scene() const;
	[[nodiscard]] bool hasScene() const;

	[[nodiscard]] rpl::producer<std::tuple<int, Action>> undoCommandEvent();
	void onUndoCommandCallback(int id, Action action);
	// A copy of the callback that every command built here carries.
	[[nodiscard]] Graphics::Item::Command::Callback callback() const;

	// The held size button: previews until the release commits one
	// command.
	void beginFontSizeRepeat();
	void endFontSizeRepeat();
	[[nodiscard]] bool isFontSizeRepeat() const {
		return _repeat;
	}
	void previewFontSize(const Items &items, int size);
	void commitFontSizePreview();
	void previewTableFontSize(
		Graphics::Item::Table *table,
		bool wholeTable,
		const QList<QTableWidgetItem*> &cells,
		int size);
	void commitTableFontSizePreview();
	[[nodiscard]] bool isFontSizePreviewActive() const {
		return _previewActive;
	}

	// Element operations.
	void onFontFamilyChanged(
		const Items &items,
		const QList<QString> &oldFamilies,
		const QString &family);
	void onFontSizeChanged(
		const Items &items,
		const QList<int> &oldSizes,
		int size,
		const QList<bool> &oldAutoSizes);
	void onFontItalicChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value);
	void onFontBoldChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value);
	void onFontUnderlineChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value);
	void onFontAlignChanged(
		const Items &items,
		const QList<Qt::Alignment> &oldAlignments,
		Qt::Alignment alignment);
	void onLetterSpacingChanged(
		const Items &items,
		const QList<double> &oldValues,
		double value);
	void onRowSpacingChanged(
		const Items &items,
		const QList<double> &oldValues,
		double value);
	void onTextDirectionChanged(
		const Items &items,
		const QList<Graphics::Item::TextDirection> &oldValues,
		Graphics::Item::TextDirection value);
	// Each record gets its own element's old flag, and its edited flag
	// from before the page applied the highlight when given.
	void onTextHighlightChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value,
		const QList<bool> &oldEdited = {});
	void onAutoPixelSizeChanged(
		const Items &items,
		const QList<bool> &oldValues,
		bool value);
	void onBarCodePositionChanged(
		const Items &items,
		const QList<int> &oldPositions,
		const QList<QRectF> &oldRects,
		const QList<QPointF> &oldPositionsInScene,
		int position);
	void onBarCodeTypeChanged(
		const Items &items,
		const QList<int> &oldTypes,
		int type,
		Selection before,
		Selection after);
	void onQrCodeFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format,
		Selection before,
		Selection after);
	void onQrCodeErrLevelChanged(
		const Items &items,
		const QList<int> &oldLevels,
		int level);
	void onContentChanged(
		const Items &items,
		const QList<QString> &oldContents,
		const QString &content,
		const QList<QRectF> &oldRects,
		const QList<QRectF> &newRects);
	void onTimeFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format);
	void onDateFormatChanged(
		const Items &items,
		const QList<int> &oldFormats,
		int format);
	void onDateTimeChanged(
		const Items &items,
		const QList<QDateTime> &oldValues,
		const QList<int> &oldDateFormats,
		const QList<int> &oldTimeFormats,
		const QDateTime &value,
		int dateFormat,
		int timeFormat);
	void onLineStyleChanged(
		const Items &items,
		const QList<int> &oldPatterns,
		int pattern);
	void onLineWidthChanged(
		const Items &items,
		const QList<double> &oldWidths,
		double width);
	void onShapeChanged(
		const Items &items,
		const QList<int> &oldKinds,
		const QList<QRectF> &oldRects,
		int kind);
	void onImageChanged(
		const Items &items,
		const QList<std::shared_ptr<Data::Image>> &oldImages,
		std::shared_ptr<Data::Image> image);
	void onImageStatusChanged(
		const Items &items,
		int kind,
		int newValue,
		int oldValue);
	// The page has applied the values; the first redo does nothing.
	void onSerialNumberParamChanged(const QList<SerialParm> &items);
	void onRfidPropertysChanged(
		QGraphicsItem *item,
		int oldDataType,
		int oldStorageArea,
		const QString &oldText,
		int newDataType,
		int newStorageArea,
		const QString &newText,
		Selection before,
		Selection after);

	// Table operations: the cells, the old values (one per cell), the new
	// value. With the whole-table flag the table's defaults change too.
	using Cells = QList<QTableWidgetItem*>;
	void onTableContentChanged(
		Graphics::Item::Table *table,
		const Cells &cells,
		const QList<QString> &oldValues,
		const QString &value);
	void onTableFontFamilyChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<QString> &oldValues,
		const QString &value);
	void onTableFontSizeChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<int> &oldValues,
		int value);
	void onTableFontAlignChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<int> &oldValues,
		int value);
	void onTableLetterSpacingChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<int> &oldValues,
		int value);
	void onTableFontItalicChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<bool> &oldValues,
		bool value);
	void onTableFontBoldChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<bool> &oldValues,
		bool value);
	void onTableFontUnderlineChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<bool> &oldValues,
		bool value);
	void onTableRowSpacingChanged(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<double> &oldValues,
		double value);

private:
	struct TablePreview;

	template <typename Value>
	void record(
		const char *operation,
		const Items &items,
		const QList<Value> &oldValues,
		const QVariant &newValue) const;

	// The text command for texts first, the bar-code twin for a bar code
	// first, nothing else.
	template <typename TextCommand, typename BarCodeCommand, typename State>
	void pushFontCommand(const Items &items, const QList<State> &states) const;
	template <typename TextCommand, typename State>
	void pushTextCommand(const Items &items, const QList<State> &states) const;
	// A bound first element brings its column's code kind in line.
	void bringColumnInLine(QGraphicsItem *first, Core::GraphicsType type) const;
	template <typename Command, typename Value>
	void pushTableCells(
		Graphics::Item::Table *table,
		bool wholeTable,
		const Cells &cells,
		const QList<Value> &oldValues,
		const Value &value) const;

	// The view to push on and the callback; null before the first scene.
	[[nodiscard]] bool canPush() const;
	void push(QUndoCommand *command) const;
	[[nodiscard]] bool isCableEditor() const;

	QPointer<QObject> _sceneGuard;
	Graphics::Scene *_scene = nullptr;
	Graphics::Item::Command::Callback _callback;
	std::unique_ptr<rpl::event_stream<std::tuple<int, Action>>> _events;
	bool _repeat = false;
	bool _previewActive = false;
	QList<Graphics::Item::Command::ElementPtr> _previewItems;
	QList<int> _previewOldSizes;
	QList<bool> _previewOldAutoSizes;
	int _previewSize = 0;
	std::unique_ptr<TablePreview> _table;
	std::function<void(const Call&)> _observer;

};

} // namespace RightBar
