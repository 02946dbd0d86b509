#pragma once

#include "Graphics/Item/Command/command_base.h"

namespace Graphics::Item {
class Excel;
} // namespace Graphics::Item

namespace Graphics::Item::Command {

// The numbering of elements that show a serial number (id 53); the push
// changes nothing (the page has applied the values).
class SerialNumber final : public Base {
public:
	// Each field pair: the new value, then the old one.
	struct SerialNumberParms {
		int newStart = 1;
		int oldStart = 1;
		int newIncrement = 1;
		int oldIncrement = 1;
		QString newPrefix;
		QString oldPrefix;
		QString newSuffix;
		QString oldSuffix;
		int newLength = 1;
		int oldLength = 1;
	};
	struct ItemParm {
		Graphics::Item::Excel *item = nullptr;
		SerialNumberParms parms;
	};

	SerialNumber(
		const QList<ItemParm> &items,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	SerialNumber(
		const QList<ItemParm> &items,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

private:
	struct Record {
		ElementPtr item;
		SerialNumberParms parms;
	};

	void apply(bool redo);

	QList<Record> _records;
	bool _firstRedo = false;

};

} // namespace Graphics::Item::Command
