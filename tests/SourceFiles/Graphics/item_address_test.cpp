// The address element and its single contact.
#include "text_fixture.h"

#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_factory.h"

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// Builds on the shared text record and overrides the type with 12. The width of 100 is in the
// record's own units, so the element's width also depends on the context's ratio.
nlohmann::json AddressRecord(bool fixed) {
	auto result = TextRecord("Jane Doe\n1 Main Street");
	result["type"] = 12;
	result["isFixedWidth"] = fixed;
	result["width"] = 100.;
	return result;
}

TEST(AddressElement, ReadsItsWidth) {
	auto context = ReadContext();
	// A ratio of 2 separates scaled from raw values: the recorded width of 100 has to come out as
	// 200.
	context.ratio = 2.;
	auto built = BuildFromRecord(AddressRecord(true), context);
	const auto fixed = dynamic_cast<Address*>(built.get());
	ASSERT_NE(fixed, nullptr);
	EXPECT_EQ(fixed->type(), 12);
	EXPECT_TRUE(fixed->isFixedWidth());
	EXPECT_DOUBLE_EQ(fixed->textWidth(), 200.);
	EXPECT_EQ(fixed->currentContact(), "Jane Doe\n1 Main Street");
	EXPECT_EQ(fixed->serialization()["type"], 12);

	// With the flag off the recorded width is not taken over, so the text width must differ from
	// the scaled 200.
	built = BuildFromRecord(AddressRecord(false), context);
	const auto free = dynamic_cast<Address*>(built.get());
	EXPECT_FALSE(free->isFixedWidth());
	EXPECT_NE(free->textWidth(), 200.);
}

TEST(AddressElement, OneContactFollowsTheText) {
	auto address = Address(QPointF(), "Jane Doe\n1 Main Street");
	EXPECT_EQ(address.count(), 1);
	auto indices = std::vector<int>();
	auto lifetime = rpl::lifetime();
	address.currentIndexValue() | rpl::start_with_next([&](int index) {
		indices.push_back(index);
	}, lifetime);

	address.setText("John Roe");
	EXPECT_EQ(address.currentContact(), "John Roe");
	// With a count of 1 there is no neighbour to step to, so both calls leave the index at 0,
	// which is first and last at once.
	address.next();
	address.previous();
	EXPECT_EQ(address.currentIndex(), 0);
	EXPECT_TRUE(address.currentIsFirst());
	EXPECT_TRUE(address.currentIsLast());

	// Index 0 again sets the text from the contact, without an index event.
	address.setPlainText("Typed", false);
	EXPECT_EQ(address.currentContact(), "Typed");
	address.setCurrentIndex(0);
	// Index 5 lies outside the single contact and is ignored: the text stays as typed and no index
	// event follows.
	address.setCurrentIndex(5);
	EXPECT_EQ(address.text(), "Typed");
	// One 0 is all that arrives over the subscription, both text changes, the two steps and the
	// two index calls.
	EXPECT_EQ(indices, std::vector<int>({ 0 }));
}

} // namespace
