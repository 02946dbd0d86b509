/*
 * Checks the geometry that elements share: how setters change the rectangle, how much room the
 * handles take, and what rotation and locking do to the position. The setter tests start from the
 * same 100 by 50 rectangle at the origin and change it by one edge or corner, under size limits, a
 * ratio or an automatic width. Later tests put elements into a scene or pair them as mirror
 * partners. Two more cover which selections conflict and how line pattern numbers map to pen
 * styles.
 */
#include "graphics_fixture.h"

#include <QtWidgets/QGraphicsEllipseItem>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using Graphics::Item::Base;
using Graphics::Item::DirectPart;

// Counts the rectangle events of one element. The callback holds its own reference to the counter
// and none to this object, so it stays valid if the object is moved. The lifetime ends the
// subscription together with the object.
struct Counted {
	explicit Counted(Base &element) {
		element.rectChanges() | rpl::start_with_next([count = count](const QRectF &) {
			++*count;
		}, lifetime);
	}
	std::shared_ptr<int> count = std::make_shared<int>(0);
	rpl::lifetime lifetime;
};

std::unique_ptr<PlainElement> Element(ElementOptions options = {}) {
	auto result = std::make_unique<PlainElement>(options);
	// This first event comes before a test can subscribe, so counters start from 0.
	result->setRect(QRectF(0., 0., 100., 50.), true);
	return result;
}

TEST(ElementGeometry, EqualRectangleFiresNothing) {
	const auto element = Element();
	const auto counted = Counted(*element);
	// 100 + 1e-13 is a different double from 100, but within the tolerance of a QRectF comparison,
	// so it counts as the same rectangle.
	element->setRect(QRectF(0., 0., 100. + 1e-13, 50.), true);
	EXPECT_EQ(*counted.count, 0);
	// With false the change is made silently, so the one event counted at the end belongs to the
	// next call.
	element->setRect(QRectF(0., 0., 101., 50.), false);
	EXPECT_EQ(*counted.count, 0);
	element->setRect(QRectF(0., 0., 102., 50.), true);
	EXPECT_EQ(*counted.count, 1);
}

// A single edge that would break a limit is refused and the rectangle stays as it was. A corner is
// instead moved as far as the limits allow, while the opposite corner stays in place.
TEST(ElementGeometry, EdgeSettersRefuseCornerSettersClamp) {
	auto options = ElementOptions();
	options.minimum = QSizeF(20., 10.);
	options.maximum = QSizeF(200., 100.);
	struct Case {
		const char *name;
		std::function<void(Base&)> change;
		QRectF expected;
	};
	// The limits are 20 by 10 and 200 by 100. A left edge at 90 would leave a width of 10, so it
	// is refused. A top left corner at (95, 45) would leave 5 by 5, so the size becomes 20 by 10
	// measured back from (100, 50), which puts the corner at (80, 40). Negative sizes are clamped
	// likewise: a top right corner at (-50, 80) ends at (20, 40).
	const auto cases = std::vector<Case>{
		{ "left, too narrow", [](Base &e) { e.setLeft(90.); }, { 0., 0., 100., 50. } },
		{ "right, too wide", [](Base &e) { e.setRight(250.); }, { 0., 0., 100., 50. } },
		{ "top, too low", [](Base &e) { e.setTop(45.); }, { 0., 0., 100., 50. } },
		{ "bottom, too high", [](Base &e) { e.setBottom(150.); }, { 0., 0., 100., 50. } },
		{ "left, inside", [](Base &e) { e.setLeft(30.); }, { 30., 0., 70., 50. } },
		{ "top left, too narrow", [](Base &e) { e.setTopLeft({ 95., 45. }); }, { 80., 40., 20., 10. } },
		{ "bottom right, too big", [](Base &e) { e.setBottomRight({ 300., 300. }); }, { 0., 0., 200., 100. } },
		{ "top right, negative", [](Base &e) { e.setTopRight({ -50., 80. }); }, { 0., 40., 20., 10. } },
		{ "bottom left", [](Base &e) { e.setBottomLeft({ 40., 30. }); }, { 40., 0., 60., 30. } },
	};
	for (const auto &[name, change, expected] : cases) {
		SCOPED_TRACE(name);
		// A fresh element for each case keeps one result from becoming the next starting point.
		const auto element = Element(options);
		change(*element);
		EXPECT_EQ(element->rect(), expected);
	}
}

TEST(ElementGeometry, CornerSettersKeepTheRatioFirst) {
	// The ratio is width over height. Above 1 the width leads: 100 / 2 gives a height of 50,
	// though the corner asked for 10. Otherwise the height leads: 10 * 0.5 gives a width of 5, and
	// a ratio of 1 gives 10 by 10.
	for (const auto &[ratio, expected] : {
			std::pair{ 2., QSizeF(100., 50.) },
			std::pair{ 0.5, QSizeF(5., 10.) },
			std::pair{ 1., QSizeF(10., 10.) } }) {
		SCOPED_TRACE(ratio);
		auto options = ElementOptions();
		options.ratio = ratio;
		const auto element = Element(options);
		element->setBottomRight({ 100., 10. });
		EXPECT_EQ(element->rect(), QRectF(QPointF(), expected));
	}
}

TEST(ElementGeometry, EdgeSettersKeepTheCentreAcrossAndAutoWidthWins) {
	auto options = ElementOptions();
	options.ratio = 2.;
	const auto element = Element(options);
	element->setRight(200.);
	// A width of 200 at ratio 2 needs a height of 100, spread evenly about the old middle at 25,
	// so the top moves to -25.
	EXPECT_EQ(element->rect(), QRectF(0., -25., 200., 100.));

	options.autoWidth = 33.;
	const auto sized = Element(options);
	sized->setBottom(80.);
	// The height of 80 first asks for a width of 160 about the middle at 50, which puts the left
	// edge at -30. The automatic width then replaces 160 by 33 and leaves that edge where it is.
	EXPECT_EQ(sized->rect(), QRectF(-30., 0., 33., 80.));
}

TEST(ElementGeometry, ContentRectLeavesHalfAHandleWhereHandlesAre) {
	const auto half = Base::stretchSize().width() / 2.;
	auto options = ElementOptions();
	// With handles on the left and right alone, the content is inset on those two sides and keeps
	// its full height. The offset size is the sum of both insets.
	options.parts = DirectPart::Left | DirectPart::Right;
	const auto element = Element(options);
	EXPECT_EQ(element->contentRect(), QRectF(half, 0., 100. - 2 * half, 50.));
	EXPECT_EQ(element->paintRectOffsetSize(), QSizeF(2 * half, 0.));

	const auto full = Element();
	EXPECT_EQ(full->contentRect(), QRectF(half, half, 100. - 2 * half, 50. - 2 * half));
}

TEST(ElementGeometry, RotatesAboutItsCentre) {
	auto scene = QGraphicsScene();
	// The scene takes ownership of the element on addItem(), so the smart pointer has to let go of
	// it first.
	const auto element = Element().release();
	scene.addItem(element);
	element->setPos(30., 40.);
	const auto centre = element->mapToScene(element->boundingRect().center());
	// The fourth turn wraps to 0 instead of 360, and the backward turn from 0 below gives 270
	// instead of -90.
	for (const auto expected : { 90., 180., 270., 0. }) {
		element->rotate(true);
		EXPECT_DOUBLE_EQ(element->rotation(), expected);
		const auto now = element->mapToScene(element->boundingRect().center());
		EXPECT_NEAR(now.x(), centre.x(), 1e-9);
		EXPECT_NEAR(now.y(), centre.y(), 1e-9);
	}
	element->rotate(false);
	EXPECT_DOUBLE_EQ(element->rotation(), 270.);
	// The written corner stays the unrotated one.
	EXPECT_NEAR(element->getTopLeft().x(), 30., 1e-9);
	EXPECT_NEAR(element->getTopLeft().y(), 40., 1e-9);
}

TEST(ElementGeometry, LockedElementStaysInPlace) {
	const auto header = MakeHeader();
	auto scene = Graphics::Scene(header);
	const auto element = Element().release();
	scene.addItem(element);
	element->setLocked(true);
	element->setPos(10., 10.);
	element->moveBy(5., 5.);
	// Both the absolute and the relative move are refused, so the element is still at the origin.
	EXPECT_EQ(element->pos(), QPointF());
	EXPECT_FALSE(element->flags() & QGraphicsItem::ItemIsMovable);
	element->setLocked(false);
	element->setPos(10., 10.);
	EXPECT_EQ(element->pos(), QPointF(10., 10.));
	EXPECT_TRUE(element->flags() & QGraphicsItem::ItemIsMovable);
}

TEST(ElementGeometry, LockReachesTheMirrorPartnerOnce) {
	const auto source = Element();
	const auto copy = Element();
	// The link is set from one side, yet a lock on the copy reaches the source. One event on each
	// side shows that the partners do not pass the change back and forth.
	source->setMirrorItem(copy.get());
	auto fired = std::vector<int>{ 0, 0 };
	auto lifetime = rpl::lifetime();
	source->lockedChanges() | rpl::start_with_next([&](bool) { ++fired[0]; }, lifetime);
	copy->lockedChanges() | rpl::start_with_next([&](bool) { ++fired[1]; }, lifetime);
	copy->setLocked(true);
	EXPECT_TRUE(source->isLocked());
	EXPECT_EQ(fired, (std::vector<int>{ 1, 1 }));
}

// A selection conflicts when its items cannot be treated as one kind. Nothing selected and a null
// item count as conflicts, as do two images or two tables. Two unbound texts agree, but a bound
// and an unbound one do not, and an image agrees with its own mirror copy.
TEST(ElementGeometry, ConflictOfSelections) {
	const auto text = [](bool bound) {
		auto options = ElementOptions();
		options.kind = 4;
		return std::make_unique<BoundElement>(options, bound);
	};
	const auto plain = [](int kind, bool mirror = false) {
		auto options = ElementOptions();
		options.kind = kind;
		return std::make_unique<PlainElement>(options, mirror);
	};
	const auto unbound = text(false);
	const auto unbound2 = text(false);
	const auto bound = text(true);
	const auto image = plain(0);
	const auto image2 = plain(0);
	const auto imageCopy = plain(0, true);
	const auto table = plain(15);
	const auto table2 = plain(15);
	// Qt gives ellipse items the type number 4, the same as the kind used for the texts here, so
	// this foreign item passes the comparison of types.
	auto ellipse = QGraphicsEllipseItem();
	using Items = QList<QGraphicsItem*>;
	struct Case {
		const char *name;
		Items items;
		bool conflict;
	};
	for (const auto &[name, items, expected] : std::vector<Case>{
			{ "empty", {}, true },
			{ "one table", { table.get() }, false },
			{ "two tables", { table.get(), table2.get() }, true },
			{ "bound and unbound texts", { unbound.get(), bound.get() }, true },
			{ "two unbound texts", { unbound.get(), unbound2.get() }, false },
			{ "image and its copy", { image.get(), imageCopy.get() }, false },
			{ "two images", { image.get(), image2.get() }, true },
			{ "text and image", { unbound.get(), image.get() }, true },
			{ "text and a foreign item of its type", { unbound.get(), &ellipse }, false },
			{ "missing item", { unbound.get(), nullptr }, true } }) {
		SCOPED_TRACE(name);
		EXPECT_EQ(Graphics::Item::conflict(items), expected);
	}
}

TEST(ElementGeometry, LinePatterns) {
	using namespace Graphics::Item::LinePattern;
	// Numbers outside the known patterns, here 5 and -1, fall back to a solid line.
	for (const auto &[pattern, style] : {
			std::pair{ 0, Qt::SolidLine },
			std::pair{ 1, Qt::DashLine },
			std::pair{ 4, Qt::DashDotDotLine },
			std::pair{ 5, Qt::SolidLine },
			std::pair{ -1, Qt::SolidLine } }) {
		EXPECT_EQ(toPenStyle(pattern), style) << pattern;
	}
	// In the other direction, pen styles without a pattern number, such as no pen or a custom
	// dash, become 0.
	EXPECT_EQ(fromLinePenStyle(Qt::NoPen), 0);
	EXPECT_EQ(fromLinePenStyle(Qt::DotLine), 2);
	EXPECT_EQ(fromLinePenStyle(Qt::CustomDashLine), 0);
}

} // namespace
