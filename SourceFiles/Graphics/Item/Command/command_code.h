#pragma once

#include "Graphics/Item/Command/command_records.h"
#include "Graphics/Item/barcode_render.h"
#include "util/code_types.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <memory>

namespace Data {
class DataExcelSelected;
} // namespace Data

namespace Graphics::Item::Command {
namespace details {

struct BarCodeTextPosState {
	QGraphicsItem *item = nullptr;
	Graphics::Item::BarCodeTextPos oldTextPos = Graphics::Item::BarCodeTextPos::Below;
	// Item coordinates and QGraphicsItem::pos() before the edit.
	QRectF oldRect;
	QPointF oldPos;
	Graphics::Item::BarCodeTextPos newTextPos = Graphics::Item::BarCodeTextPos::Below;
};

struct BarCodeTypeState {
	QGraphicsItem *item = nullptr;
	Graphics::Item::BarCodeType oldType = Graphics::Item::BarCodeType::code128;
	Graphics::Item::BarCodeType newType = Graphics::Item::BarCodeType::code128;
};

} // namespace details

// Where a bar code shows its text (id 38). Undo puts back the geometry
// recorded before the edit; redo leaves the geometry to the element.
class BarCodeTextPos final
	: public PropertyCommand<details::BarCodeTextPosState, Id::BarCodeTextPos> {
public:
	using BarCodeTextPosState = details::BarCodeTextPosState;
	using PropertyCommand::PropertyCommand;

	void undo() override;
	void redo() override;

private:
	void apply(bool redo);
};

// The symbology of bar codes (id 37), with the spreadsheet selection the
// change of a bound element's kind goes with.
class BarCodeType final : public StateCommand<details::BarCodeTypeState> {
public:
	using BarCodeTypeState = details::BarCodeTypeState;

	BarCodeType(
		const QList<BarCodeTypeState> &states,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		std::shared_ptr<Data::DataExcelSelected> before,
		std::shared_ptr<Data::DataExcelSelected> after,
		Callback callback,
		Base *parent = nullptr);
	BarCodeType(
		const QList<BarCodeTypeState> &states,
		gsl::not_null<Graphics::Scene*> scene,
		std::shared_ptr<Data::DataExcelSelected> before,
		std::shared_ptr<Data::DataExcelSelected> after,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	void apply(bool redo);

	std::shared_ptr<Data::DataExcelSelected> _before;
	std::shared_ptr<Data::DataExcelSelected> _after;

};

// The kind of two-dimensional codes (id 39): 0 QR code, 1 PDF417, 2 Data
// Matrix; with the spreadsheet selections as BarCodeType.
class QrCodeFormat final : public FormatCommand<Id::QrCodeFormat> {
public:
	using QrCodeFormatState = FormatState;

	QrCodeFormat(
		const QrCodeFormatState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		std::shared_ptr<Data::DataExcelSelected> before,
		std::shared_ptr<Data::DataExcelSelected> after,
		Callback callback,
		Base *parent = nullptr);
	QrCodeFormat(
		const QrCodeFormatState &state,
		gsl::not_null<Graphics::Scene*> scene,
		std::shared_ptr<Data::DataExcelSelected> before,
		std::shared_ptr<Data::DataExcelSelected> after,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;

private:
	void apply(bool redo) const;

	std::shared_ptr<Data::DataExcelSelected> _before;
	std::shared_ptr<Data::DataExcelSelected> _after;

};

// The error-correction level of two-dimensional codes (id 40).
class QrCodeErrLevel final : public ValueListCommand<int> {
public:
	struct QrCodeErrLevelState {
		QList<QGraphicsItem*> items;
		QList<int> oldLevels;
		int newLevel = 0;
	};

	QrCodeErrLevel(
		const QrCodeErrLevelState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	QrCodeErrLevel(
		const QrCodeErrLevelState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

};

} // namespace Graphics::Item::Command
