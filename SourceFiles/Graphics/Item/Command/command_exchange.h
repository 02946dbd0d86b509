#pragma once

#include "Graphics/Item/Command/command_base.h"

#include <memory>
#include <optional>

namespace Data {
class DataExcelDocument;
class DataExcelSelected;
} // namespace Data

namespace Graphics::Item::Command {

// One element of an exchange: the command owns it while it is out of
// every scene because of the command.
struct ExchangeItem {
	Graphics::Item::Base *item = nullptr;
	bool removed = false;
};

// The records of an exchange, old and new elements, with their flags.
class ExchangeRecords final {
public:
	ExchangeRecords(
		const QList<ExchangeItem> &oldItems,
		const QList<ExchangeItem> &newItems);
	ExchangeRecords(const ExchangeRecords &other) = delete;
	ExchangeRecords &operator=(const ExchangeRecords &other) = delete;
	// Frees the elements held out of every scene.
	~ExchangeRecords();

	// Takes the side's elements that are in a scene out of it.
	void takeOut(Graphics::Scene *scene, bool newSide);
	// The side's elements that are out of every scene, to put back.
	[[nodiscard]] QList<QGraphicsItem*> outside(bool newSide) const;
	// Puts the side's elements that are out of every scene back, bound to
	// the spreadsheet row given (always when `bind`, else when one of them
	// is bound), and marks the side.
	void putBack(
		Graphics::Scene *scene,
		bool newSide,
		const QString &excelPath,
		const std::shared_ptr<Data::DataExcelSelected> &selection,
		int rowIndex,
		bool bind);
	// Marks each record of the side by whether its element is out of
	// every scene.
	void mark(bool newSide);
	void remap(const MirrorMap &map);
	[[nodiscard]] bool removed(bool newSide, int index) const;
	// Whether the element is one of the side's.
	[[nodiscard]] bool contains(bool newSide, const QGraphicsItem *item) const;

private:
	struct Record {
		ElementPtr item;
		bool removed = false;
	};

	[[nodiscard]] QList<Record> &side(bool newSide);
	[[nodiscard]] const QList<Record> &side(bool newSide) const;

	QList<Record> _old;
	QList<Record> _new;

};

// The selected elements exchanged for elements of another kind (id 27);
// the push changes nothing.
class ChangeType final : public Base {
public:
	using Item = ExchangeItem;

	ChangeType(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<Item> &oldItems,
		const QList<Item> &newItems,
		const QString &text,
		QString excelPath,
		std::shared_ptr<Data::DataExcelSelected> selectionBefore,
		std::shared_ptr<Data::DataExcelSelected> selectionAfter,
		int rowIndex,
		Callback callback,
		Base *parent = nullptr);
	ChangeType(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<Item> &oldItems,
		const QList<Item> &newItems,
		QString excelPath,
		std::shared_ptr<Data::DataExcelSelected> selectionBefore,
		std::shared_ptr<Data::DataExcelSelected> selectionAfter,
		int rowIndex,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

	[[nodiscard]] bool removed(bool newSide, int index) const;

private:
	ExchangeRecords _records;
	QString _excelPath;
	std::shared_ptr<Data::DataExcelSelected> _selectionBefore;
	std::shared_ptr<Data::DataExcelSelected> _selectionAfter;
	int _rowIndex = -1;
	bool _firstRedo = false;
	QList<ElementPtr> _oldItems;
	QList<ElementPtr> _newItems;
	int _lastAction = 1;

};

// The bound elements exchanged for those of an imported spreadsheet
// (id 55); the push changes nothing.
class ImportExcel final : public Base {
public:
	using Item = ExchangeItem;

	ImportExcel(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<Item> &oldItems,
		const QList<Item> &newItems,
		const QString &text,
		QString excelPathBefore,
		std::shared_ptr<Data::DataExcelSelected> selectionBefore,
		int rowIndexBefore,
		QString excelPathAfter,
		std::shared_ptr<Data::DataExcelSelected> selectionAfter,
		QList<QGraphicsItem*> selectAfterUndo,
		Callback callback,
		Base *parent = nullptr);
	ImportExcel(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<Item> &oldItems,
		const QList<Item> &newItems,
		QString excelPathBefore,
		std::shared_ptr<Data::DataExcelSelected> selectionBefore,
		int rowIndexBefore,
		QString excelPathAfter,
		std::shared_ptr<Data::DataExcelSelected> selectionAfter,
		QList<QGraphicsItem*> selectAfterUndo,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;
	[[nodiscard]] bool made(const QGraphicsItem *item) const override;

	[[nodiscard]] bool removed(bool newSide, int index) const;

	// A bound element that stays through the binding: its text and place
	// before and after it.
	struct Kept {
		Graphics::Item::Base *item = nullptr;
		QString textBefore;
		QString textAfter;
		QPointF posBefore;
		QPointF posAfter;
		// A code's frame asked (a bar code's width), empty for others,
		// and the printer's dots a unit a two-dimensional code's was
		// asked at (0 at the printer of the moment, and for others).
		QSizeF frameBefore;
		QSizeF frameAfter;
		double dotsBefore = 0.;
		double dotsAfter = 0.;
	};
	// The frame a code was asked, as the last step left it and as it is,
	// and the dots a unit a two-dimensional code's was asked at (0 at
	// the printer of the moment, and for others).
	[[nodiscard]] static QSizeF CommittedFrame(const Graphics::Item::Base *item);
	[[nodiscard]] static QSizeF AskedFrame(const Graphics::Item::Base *item);
	[[nodiscard]] static double CommittedDots(const Graphics::Item::Base *item);
	[[nodiscard]] static double AskedDots(const Graphics::Item::Base *item);
	// What a binding to another book changes besides the elements it
	// exchanges: the book itself, the row shown and the elements kept,
	// whose texts and geometry undo and redo give back.
	struct Binding {
		std::shared_ptr<Data::DataExcelDocument> documentBefore;
		std::shared_ptr<Data::DataExcelDocument> documentAfter;
		int rowIndexAfter = 0;
		QList<Kept> kept;
		TextGeometry geometry;
	};
	void setBinding(Binding binding);

private:
	// Whether the elements put back are bound whatever they are.
	[[nodiscard]] bool headerChanged() const;
	void restoreKept(bool after);

	ExchangeRecords _records;
	QString _excelPathBefore;
	std::shared_ptr<Data::DataExcelSelected> _selectionBefore;
	int _rowIndexBefore = -1;
	QString _excelPathAfter;
	std::shared_ptr<Data::DataExcelSelected> _selectionAfter;
	bool _firstRedo = false;
	QList<ElementPtr> _selectAfterUndo;
	QList<ElementPtr> _selectAfterRedo;
	int _lastAction = 1;
	std::optional<Binding> _binding;
	QList<ElementPtr> _kept;

};

// Mirror copies added to or removed from elements (id 52); the push
// performs it. A copy that a removal took out belongs to the command until
// an add has made its replacement and pointed the whole undo stack at it;
// then it is freed.
class Mirror final : public Base {
public:
	Mirror(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<Graphics::Item::Base*> &elements,
		std::shared_ptr<Data::DataExcelSelected> selection,
		bool removeMode,
		Callback callback);
	~Mirror();

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

	void add();
	void remove();

	// The copies the last removal took out and still holds.
	[[nodiscard]] int heldCopies() const;

private:
	void freeHeld();

	QList<ElementPtr> _elements;
	bool _removeMode = false;
	std::shared_ptr<Data::DataExcelSelected> _selection;
	// From the id of an element to the id of the copy the last removal
	// took from it.
	QMap<ItemKey, ItemKey> _removedCopies;
	// What the last add found on an element: its mirror id, and whether
	// its copy was out of every scene (held by another command, which the
	// add pointed at the new copy). Undoing the add gives both back.
	struct Pairing {
		QString mirrorId;
		bool heldCopy = false;
	};
	QMap<ItemKey, Pairing> _before;
	QList<ElementPtr> _held;

};

} // namespace Graphics::Item::Command
