#pragma once

#include "Graphics/Item/Command/command_records.h"

#include <memory>

namespace Data {
class DataExcelSelected;
} // namespace Data

namespace Graphics::Item::Command {

// The data, storage area and data type of an RFID element, with the
// scene's spreadsheet selection when the element is bound (id 74).
class RfidProperty final : public ElementCommand {
public:
	struct RfidPropertyState {
		QGraphicsItem *item = nullptr;
		int oldDataType = 0; // 0 ASCII, 1 hexadecimal.
		int oldStorageArea = 0;
		QString oldText;
		int newDataType = 0;
		int newStorageArea = 0;
		QString newText;
	};

	RfidProperty(
		const RfidPropertyState &state,
		gsl::not_null<Graphics::Scene*> scene,
		std::shared_ptr<Data::DataExcelSelected> oldExcelSelected,
		std::shared_ptr<Data::DataExcelSelected> newExcelSelected,
		Callback callback,
		Base *parent = nullptr);
	RfidProperty(
		const RfidPropertyState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		std::shared_ptr<Data::DataExcelSelected> oldExcelSelected,
		std::shared_ptr<Data::DataExcelSelected> newExcelSelected,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	void apply(bool redo);

	RfidPropertyState _state;
	std::shared_ptr<Data::DataExcelSelected> _oldExcelSelected;
	std::shared_ptr<Data::DataExcelSelected> _newExcelSelected;

};

} // namespace Graphics::Item::Command
