#pragma once

#include "Graphics/Item/item_text.h"

#include <memory>
#include <vector>

namespace Graphics::Item {

// One address entry: its whole text, lines separated by line breaks.
struct Contact {
	QString text;
};

// The address element: a text element whose text is the current entry of
// its contacts.
class Address final : public Text {
	Q_OBJECT

public:
	Address(const QPointF &pos, const QString &text, QGraphicsItem *parent = nullptr);
	Address(const nlohmann::json &record, double ratio, QGraphicsItem *parent = nullptr);
	~Address();

	[[nodiscard]] int ID() const override;

	[[nodiscard]] int count() const;
	[[nodiscard]] int currentIndex() const;
	[[nodiscard]] bool currentIsFirst() const;
	[[nodiscard]] bool currentIsLast() const;
	void setCurrentIndex(int index);
	void previous();
	void next();

	[[nodiscard]] rpl::producer<int> currentIndexChanges() const;
	[[nodiscard]] rpl::producer<int> currentIndexValue() const;
	[[nodiscard]] rpl::producer<int> countChanged() const;

	// The text of the current entry.
	[[nodiscard]] QString currentContact() const;

private:
	struct Impl;

	void followText();

	const std::unique_ptr<Impl> _impl;

};

} // namespace Graphics::Item
