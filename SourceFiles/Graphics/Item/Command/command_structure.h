#pragma once

#include "Graphics/Item/Command/command_base.h"

#include <memory>

namespace Data {
class DataExcelSelected;
} // namespace Data

namespace Graphics::Item::Command {

// Elements the scene has just placed (id 0). The command owns an element
// while an undo keeps it out of every scene, and frees it when destroyed
// then.
class Add : public Base {
public:
	struct Item {
		Graphics::Item::Base *item = nullptr;
		bool removed = false;
	};

	Add(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<Item> &items,
		const QString &text,
		QString excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		Callback callback,
		Base *parent = nullptr);
	Add(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<Item> &items,
		QString excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		Callback callback,
		Base *parent = nullptr);
	~Add();

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

	// Whether the command holds the record's element out of the scene.
	[[nodiscard]] bool removed(int index) const;

private:
	struct Record {
		ElementPtr item;
		bool removed = false;
	};

	QList<Record> _records;
	QString _excelPath;
	std::shared_ptr<Data::DataExcelSelected> _selection;
	int _rowIndex = -1;
	bool _firstRedo = false;

};

// Elements made from the clipboard (id 2).
class Paste final : public Add {
public:
	// The form with a text is Add's; the short one gives Paste's text.
	using Add::Add;
	Paste(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<Item> &items,
		QString excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		Callback callback,
		Base *parent = nullptr);

	[[nodiscard]] int id() const override;

};

// Elements the scene has just removed (id 3). When destroyed it frees the
// elements it holds out of every scene.
class Delete : public Base {
public:
	Delete(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<QGraphicsItem*> &items,
		const QString &text,
		QString excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		Callback callback,
		Base *parent = nullptr);
	Delete(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<QGraphicsItem*> &items,
		QString excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		Callback callback,
		Base *parent = nullptr);
	~Delete();

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

private:
	QList<ElementPtr> _items;
	QString _excelPath;
	std::shared_ptr<Data::DataExcelSelected> _selection;
	int _rowIndex = -1;
	bool _firstRedo = false;

};

// Elements removed after being put on the clipboard (id 1).
class Cut final : public Delete {
public:
	// The form with a text is Delete's; the short one gives Cut's text.
	using Delete::Delete;
	Cut(
		gsl::not_null<Graphics::Scene*> scene,
		const QList<QGraphicsItem*> &items,
		QString excelPath,
		std::shared_ptr<Data::DataExcelSelected> selection,
		int rowIndex,
		Callback callback,
		Base *parent = nullptr);

	[[nodiscard]] int id() const override;

};

} // namespace Graphics::Item::Command
