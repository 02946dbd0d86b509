/*
 * Keeps address entries behind a text element and ties the element's text to the entry at the
 * current index. Both constructors store one entry and then call followText, whose subscription
 * copies later text changes back into the current entry. Moves go through setCurrentIndex, which
 * previous and next call after checking the ends; it changes the index, tells listeners and then
 * shows the entry's text. Impl holds the entries and the index, which must stay inside the list
 * because currentContact asserts it.
 */
#include "Graphics/Item/item_address.h"

#include "Graphics/Item/item_json.h"
#include "base/assertion.h"
#include "rpl/single.h"
#include "rpl/then.h"

namespace Graphics::Item {
namespace {

constexpr auto kAddressType = 12;

} // namespace

struct Address::Impl {
	std::vector<std::unique_ptr<Contact>> contacts;
	int currentIndex = 0;
	rpl::event_stream<int> currentIndexChanges;
	rpl::lifetime lifetime;
	rpl::event_stream<int> countChanges;
};

Address::Address(const QPointF &pos, const QString &text, QGraphicsItem *parent)
: Text(pos, text, false, false, false, false, false, parent)
, _impl(std::make_unique<Impl>()) {
	_impl->contacts.push_back(std::make_unique<Contact>(Contact{ text }));
	followText();
	setRect(boundingRect().adjusted(0., 0., 1., 0.), true);
}

Address::Address(const nlohmann::json &record, double ratio, QGraphicsItem *parent)
: Text(record, ratio, false, false, false, false, false, parent)
, _impl(std::make_unique<Impl>()) {
	const auto data = Json::RequiredString(record, "data");
	_impl->contacts.push_back(std::make_unique<Contact>(Contact{ data }));
	followText();
	// The text's reading gave the block the size it was written with (a
	// height typed for it included); laying its text out again keeps it.
	const auto written = rect();
	setTextWidth(boundingRect().width());
	setText(data);
	if (Json::OptionalBool(record, "isFixedWidth").value_or(false)) {
		setIsFixedWidth(true);
		setTextWidth(Json::RequiredNumber(record, "width") * ratio);
	}
	if (rect() != written) {
		setRect(written, false);
	}
}

Address::~Address() {
	_impl->countChanges.fire_done();
	_impl->lifetime.destroy();
	_impl->currentIndexChanges.fire_done();
	_impl->contacts.clear();
}

void Address::followText() {
	textChanged(
	) | rpl::start_with_next([=, this](const QString &text) {
		const auto index = _impl->currentIndex;
		if (index >= 0 && index < int(_impl->contacts.size())) {
			_impl->contacts[index]->text = text;
		}
	}, lifetime());
}

int Address::ID() const {
	return kAddressType;
}

int Address::count() const {
	return int(_impl->contacts.size());
}

int Address::currentIndex() const {
	return _impl->currentIndex;
}

bool Address::currentIsFirst() const {
	return _impl->currentIndex == 0;
}

bool Address::currentIsLast() const {
	// With a single entry this and currentIsFirst are both true, so previous and next do nothing.
	return _impl->currentIndex + 1 == count();
}

void Address::setCurrentIndex(int index) {
	if (index < 0 || index >= count()) {
		return;
	}
	_impl->lifetime.destroy();
	if (_impl->currentIndex != index) {
		// Set before the text: the subscription in followText writes to the entry at this index,
		// so under the old index the new text would overwrite the entry being left. Listeners that
		// ask for currentIndex() also get the new value.
		_impl->currentIndex = index;
		_impl->currentIndexChanges.fire_copy(index);
	}
	Excel *bindable = this;
	bindable->setText(currentContact());
}

void Address::previous() {
	if (!currentIsFirst()) {
		setCurrentIndex(_impl->currentIndex - 1);
	}
}

void Address::next() {
	if (!currentIsLast()) {
		setCurrentIndex(_impl->currentIndex + 1);
	}
}

rpl::producer<int> Address::currentIndexChanges() const {
	return _impl->currentIndexChanges.events();
}

rpl::producer<int> Address::currentIndexValue() const {
	// The first value is the index at the time of this call, not at the time the producer is
	// started.
	return rpl::single(_impl->currentIndex) | rpl::then(
		_impl->currentIndexChanges.events());
}

rpl::producer<int> Address::countChanged() const {
	return _impl->countChanges.events();
}

QString Address::currentContact() const {
	const auto index = _impl->currentIndex;
	Assert(index >= 0 && index < int(_impl->contacts.size()));
	return _impl->contacts[index]->text;
}

} // namespace Graphics::Item
