// Alignment, equal spacing and position-bar sizes as pure functions.
#include "Graphics/widgets/scene_arrange.h"

#include <gtest/gtest.h>

namespace {

using namespace Graphics::Arrange;
using Index = ToolBar::Index;
using Direction = Graphics::Scene::AlignDirection;

// Direction 0 keeps each button's meaning; direction 1 turns it by a quarter, so Left acts as
// Bottom, Top as Left, and the centre buttons trade places. The anchor and axis (0 horizontal, 1
// vertical) belong to the resulting kind, not to the button pressed: AlignLeft in direction 1
// anchors at RightOrBottom on axis 1.
TEST(SceneArrange, ThePrintDirectionSwapsTheAxes) {
	struct Case {
		Index index;
		int direction;
		AlignKind kind;
		Direction anchor;
		int axis;
	};
	const auto cases = std::vector<Case>{
		{ Index::AlignLeft, 0, AlignKind::Left, Direction::LeftOrTop, 0 },
		{ Index::AlignHorCenter, 0, AlignKind::HorCenter, Direction::Center, 0 },
		{ Index::AlignRight, 0, AlignKind::Right, Direction::RightOrBottom, 0 },
		{ Index::AlignTop, 0, AlignKind::Top, Direction::LeftOrTop, 1 },
		{ Index::AlignVerCenter, 0, AlignKind::VerCenter, Direction::Center, 1 },
		{ Index::AlignBottom, 0, AlignKind::Bottom, Direction::RightOrBottom, 1 },
		{ Index::AlignLeft, 1, AlignKind::Bottom, Direction::RightOrBottom, 1 },
		{ Index::AlignHorCenter, 1, AlignKind::VerCenter, Direction::Center, 1 },
		{ Index::AlignRight, 1, AlignKind::Top, Direction::LeftOrTop, 1 },
		{ Index::AlignTop, 1, AlignKind::Left, Direction::LeftOrTop, 0 },
		{ Index::AlignVerCenter, 1, AlignKind::HorCenter, Direction::Center, 0 },
		{ Index::AlignBottom, 1, AlignKind::Right, Direction::RightOrBottom, 0 },
	};
	for (const auto &c : cases) {
		const auto choice = AlignFor(c.index, c.direction);
		// The checks below dereference the choice, which is undefined for an empty optional.
		ASSERT_TRUE(choice.has_value());
		EXPECT_EQ(choice->kind, c.kind) << int(c.index) << '/' << c.direction;
		EXPECT_EQ(choice->anchor, c.anchor) << int(c.index) << '/' << c.direction;
		EXPECT_EQ(choice->axis, c.axis) << int(c.index) << '/' << c.direction;
	}
	// A button that aligns nothing yields no choice rather than some default kind.
	EXPECT_FALSE(AlignFor(Index::Copy, 0).has_value());
}

// With toSelection each element moves by its own offset to a line taken from the selection;
// without it the group keeps its inner layout, and one shared offset brings its box to the label.
TEST(SceneArrange, SeveralElementsAlignToTheirReferenceOrMoveAsAGroup) {
	const auto label = QRectF(0., 0., 400., 200.);
	// Contents and bounding rectangles (4 units of handles around).
	const auto element = [](double x, double y, double w, double h) {
		const auto content = QRectF(x, y, w, h);
		// Edges are measured on the content: the group's left is 20, giving -20 to the label,
		// where the bounding rectangle would give -16.
		return AlignElement{ content, content.adjusted(-4., -4., 4., 4.) };
	};
	const auto elements = std::vector<AlignElement>{
		element(50., 60., 40., 20.),
		element(20., 30., 100., 10.),
		element(150., 10., 30., 80.),
	};
	using Offsets = std::vector<QPointF>;
	struct Case {
		AlignKind kind;
		bool toSelection;
		std::optional<Offsets> offsets;
	};
	// To the selection, Right takes the farthest edge, 180, so the right edges 90 and 120 move by
	// 90 and 60. To the label, the same edge goes to 400 and all three move by 220. Centres work
	// alike: the group's 100 by 50 goes to the label's 200 by 100.
	const auto cases = std::vector<Case>{
		{ AlignKind::Left, true, Offsets{ { -30., 0. }, { 0., 0. }, { -130., 0. } } },
		{ AlignKind::Left, false, Offsets(3, QPointF(-20., 0.)) },
		{ AlignKind::Right, true, Offsets{ { 90., 0. }, { 60., 0. }, { 0., 0. } } },
		{ AlignKind::Right, false, Offsets(3, QPointF(220., 0.)) },
		{ AlignKind::Top, true, Offsets{ { 0., -50. }, { 0., -20. }, { 0., 0. } } },
		{ AlignKind::Bottom, false, Offsets(3, QPointF(0., 110.)) },
		// The area spans 20..180 by 10..90.
		{ AlignKind::HorCenter, true, Offsets{ { 30., 0. }, { 30., 0. }, { -65., 0. } } },
		{ AlignKind::HorCenter, false, Offsets(3, QPointF(100., 0.)) },
		{ AlignKind::VerCenter, true, Offsets{ { 0., -20. }, { 0., 15. }, { 0., 0. } } },
		{ AlignKind::VerCenter, false, Offsets(3, QPointF(0., 50.)) },
	};
	for (const auto &c : cases) {
		const auto result = GroupOffsets(c.kind, label, elements, c.toSelection);
		EXPECT_EQ(result, c.offsets) << int(c.kind) << ' ' << c.toSelection;
	}
	// No unlocked element: nothing, for every kind and either way.
	for (const auto kind : { AlignKind::Left, AlignKind::HorCenter, AlignKind::Bottom }) {
		EXPECT_FALSE(GroupOffsets(kind, label, {}, true).has_value());
		EXPECT_FALSE(GroupOffsets(kind, label, {}, false).has_value());
	}
	// Equal edges: the first (topmost) is the reference.
	const auto tied = std::vector<AlignElement>{
		element(10., 0., 10., 10.),
		element(10., 50., 30., 10.),
	};
	EXPECT_EQ(ReferenceIndex(AlignKind::Left, tied), 0);
	// One element to the label, even when it is there already.
	EXPECT_EQ(SingleOffset(AlignKind::Left, label, QRectF(0., 5., 10., 10.)), QPointF());
	// The lower edge is at 15, so 185 brings it to 200; x is left alone.
	EXPECT_EQ(SingleOffset(AlignKind::Bottom, label, QRectF(0., 5., 10., 10.)), QPointF(0., 185.));
}

// The first and last elements stay put and those between are set at equal gaps. In the "four" case
// 100 units less 40 of elements leave 60, or 20 per gap, so the second starts at 30 (moved by 15)
// and the third at 60 (moved by 20).
TEST(SceneArrange, EqualSpacingKeepsTheEndsAndSharesTheRoom) {
	using Spacings = std::vector<std::pair<int, double>>;
	struct Case {
		const char *name;
		std::vector<Span> spans;
		Spacings result;
	};
	// An empty result means that nothing moves, as with fewer than three elements or places that
	// already fit. In "negative gaps" the room is 60 - 120, or -30 per gap, so the middle one
	// starts at 40 - 30 = 10 and moves by 5; in "overlaps" it is at 10 already.
	const auto cases = std::vector<Case>{
		// The middle one off-centre: gaps of (end - start - total) / 2.
		{ "middle off centre", { { 0., 10. }, { 20., 30. }, { 100., 110. } }, { { 0, 0. }, { 1, 30. }, { 2, 0. } } },
		// In selection order, sorted by near edge.
		{ "unsorted", { { 100., 110. }, { 0., 10. }, { 20., 30. } }, { { 1, 0. }, { 2, 30. }, { 0, 0. } } },
		// The leftmost also reaches farthest: nothing.
		{ "spanning first", { { 0., 200. }, { 20., 30. }, { 100., 110. } }, {} },
		// The farthest right edge starting second is treated as the last.
		{ "wide second", { { 0., 10. }, { 20., 300. }, { 100., 110. } }, { { 0, 0. }, { 2, -90. }, { 1, 0. } } },
		// Overlapping more than the span allows: equal negative gaps.
		{ "overlaps", { { 0., 40. }, { 10., 50. }, { 20., 60. } }, {} },
		{ "negative gaps", { { 0., 40. }, { 5., 45. }, { 20., 60. } }, { { 0, 0. }, { 1, 5. }, { 2, 0. } } },
		{ "two elements", { { 0., 10. }, { 50., 60. } }, {} },
		// Already equally spaced: nothing to push.
		{ "already equal", { { 0., 10. }, { 30., 40. }, { 60., 70. } }, {} },
		{ "four", { { 0., 10. }, { 15., 25. }, { 40., 50. }, { 90., 100. } }, { { 0, 0. }, { 1, 15. }, { 2, 20. }, { 3, 0. } } },
	};
	for (const auto &c : cases) {
		auto result = Spacings();
		for (const auto &spacing : EquidistantOffsets(c.spans)) {
			// The index points into the list as it was given, not as sorted. The order of entries
			// is compared too: near edge first, with the element that reaches farthest put last.
			result.emplace_back(spacing.index, spacing.offset);
		}
		EXPECT_EQ(result, c.result) << c.name;
	}
}

// Field 3 edits the width and field 4 the height; another number returns the size unchanged. Text
// and shapes change the edited side alone, while pictures carry the other side along.
TEST(SceneArrange, PositionBarSizesKeepTheShapeOfPicturesAndCodes) {
	using Type = Core::GraphicsType;
	struct Case {
		const char *name;
		Type kind;
		int format;
		QSizeF size;
		QSizeF minimum;
		int field;
		double value;
		QSizeF result;
	};
	// Codes of formats 0 and 2 stay square, so the edited value goes to both sides. An image of 80
	// by 40 set to height 30 becomes 60 by 30. With a zero minimum the ratio can only come from
	// the current size, so width 40 gives height 20.
	const auto cases = std::vector<Case>{
		{ "qr width", Type::QrCode, 0, { 60., 60. }, { 20., 20. }, 3, 80., { 80., 80. } },
		{ "data matrix height", Type::QrCode, 2, { 60., 60. }, { 20., 20. }, 4, 70., { 70., 70. } },
		{ "pdf417 width", Type::QrCode, 1, { 90., 30. }, { 60., 20. }, 3, 120., { 120., 120. } },
		{ "pdf417 height", Type::QrCode, 1, { 90., 30. }, { 60., 20. }, 4, 40., { 120., 40. } },
		{ "image height", Type::Image, 0, { 80., 40. }, { 40., 20. }, 4, 30., { 60., 30. } },
		{ "sticker width", Type::Sticker, 0, { 80., 40. }, { 40., 20. }, 3, 100., { 100., 50. } },
		{ "image without minimum", Type::Image, 0, { 80., 40. }, { 0., 0. }, 3, 40., { 40., 20. } },
		{ "text width", Type::Text, 0, { 80., 40. }, { 10., 10. }, 3, 120., { 120., 40. } },
		{ "shape height", Type::Shape, 0, { 80., 40. }, { 10., 10. }, 4, 10., { 80., 10. } },
		{ "other field", Type::Text, 0, { 80., 40. }, { 10., 10. }, 5, 10., { 80., 40. } },
	};
	for (const auto &c : cases) {
		// The minimum is an input of its own here: for format 1 the height 40 at a shape of 60 by
		// 20 gives the width 120.
		EXPECT_EQ(
			EditedSize(int(c.kind), c.format, c.size, c.minimum, c.field, c.value),
			c.result) << c.name;
	}
}

} // namespace
