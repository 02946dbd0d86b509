/*
 * Computes offsets and sizes from plain rectangles and edge pairs, changing none of its inputs and
 * keeping no state between calls. AlignFor turns a tool-bar index into an AlignKind, which then
 * drives SingleOffset for one element or GroupOffsets for several. Both measure with LineOf and
 * answer through OnAxis, so an alignment shifts along one axis. GroupOffsets returns offsets in
 * the order of its input, while EquidistantOffsets sorts its spans and therefore hands back an
 * index with each offset. EditedSize stands apart and works on sizes alone.
 */
#include "Graphics/widgets/scene_arrange.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Graphics::Arrange {
namespace {

// Tells a real move from the rounding left by summing sizes and gaps.
constexpr auto kSpacingEpsilon = 1e-12;

[[nodiscard]] double LineOf(const QRectF &rect, AlignKind kind) {
	switch (kind) {
	case AlignKind::Left: return rect.x();
	case AlignKind::HorCenter: return rect.x() + rect.width() / 2.;
	case AlignKind::Right: return rect.x() + rect.width();
	case AlignKind::Top: return rect.y();
	case AlignKind::VerCenter: return rect.y() + rect.height() / 2.;
	case AlignKind::Bottom: return rect.y() + rect.height();
	}
	return 0.;
}

[[nodiscard]] QPointF OnAxis(AlignKind kind, double offset) {
	return IsHorizontal(kind) ? QPointF(offset, 0.) : QPointF(0., offset);
}

[[nodiscard]] bool IsCentre(AlignKind kind) {
	return (kind == AlignKind::HorCenter) || (kind == AlignKind::VerCenter);
}

} // namespace

std::optional<AlignChoice> AlignFor(ToolBar::Index index, int printDirection) {
	using Index = ToolBar::Index;
	// A turned label sends left to bottom and right to top, but top to left and bottom to right:
	// one pair of edges flips and the other does not.
	const auto turned = (printDirection == 1);
	const auto kind = [&]() -> std::optional<AlignKind> {
		switch (index) {
		case Index::AlignLeft:
			return turned ? AlignKind::Bottom : AlignKind::Left;
		case Index::AlignHorCenter:
			return turned ? AlignKind::VerCenter : AlignKind::HorCenter;
		case Index::AlignRight:
			return turned ? AlignKind::Top : AlignKind::Right;
		case Index::AlignTop:
			return turned ? AlignKind::Left : AlignKind::Top;
		case Index::AlignVerCenter:
			return turned ? AlignKind::HorCenter : AlignKind::VerCenter;
		case Index::AlignBottom:
			return turned ? AlignKind::Right : AlignKind::Bottom;
		default: return std::nullopt;
		}
	}();
	if (!kind) {
		return std::nullopt;
	}
	// Anchor and axis follow the turned kind, not the button: AlignLeft with direction 1 gives
	// Bottom, hence anchor 3 on axis 1. AnchorOf's number is cast directly, so its numbering must
	// stay in step with Scene::AlignDirection.
	return AlignChoice{
		*kind,
		Scene::AlignDirection(AnchorOf(*kind)),
		IsHorizontal(*kind) ? 0 : 1,
	};
}

bool IsHorizontal(AlignKind kind) {
	return (kind == AlignKind::Left)
		|| (kind == AlignKind::HorCenter)
		|| (kind == AlignKind::Right);
}

int AnchorOf(AlignKind kind) {
	switch (kind) {
	case AlignKind::Left:
	case AlignKind::Top: return 1;
	case AlignKind::HorCenter:
	case AlignKind::VerCenter: return 2;
	case AlignKind::Right:
	case AlignKind::Bottom: return 3;
	}
	return 0;
}

QPointF SingleOffset(
		AlignKind kind,
		const QRectF &label,
		const QRectF &content) {
	return OnAxis(kind, LineOf(label, kind) - LineOf(content, kind));
}

int ReferenceIndex(AlignKind kind, const std::vector<AlignElement> &elements) {
	auto result = -1;
	for (auto i = 0; i != int(elements.size()); ++i) {
		if (result < 0) {
			result = i;
			continue;
		}
		const auto &best = elements[result];
		const auto &candidate = elements[i];
		const auto better = [&] {
			switch (kind) {
			case AlignKind::Left:
				return candidate.bounds.left() < best.bounds.left();
			case AlignKind::Right:
				return candidate.bounds.x() + candidate.bounds.width()
					> best.bounds.x() + best.bounds.width();
			case AlignKind::Top:
				return candidate.content.top() < best.content.top();
			case AlignKind::Bottom:
				return candidate.bounds.y() + candidate.bounds.height()
					> best.bounds.y() + best.bounds.height();
			// A centre kind has no extreme element, so the first one stays; GroupOffsets handles
			// centres before it asks for a reference.
			default: return false;
			}
		}();
		if (better) {
			result = i;
		}
	}
	return result;
}

std::optional<std::vector<QPointF>> GroupOffsets(
		AlignKind kind,
		const QRectF &label,
		const std::vector<AlignElement> &elements,
		bool toSelection) {
	auto result = std::vector<QPointF>();
	if (IsCentre(kind)) {
		// Uniting with a null rectangle yields the other one, so the empty start adds no point at
		// the origin.
		auto area = QRectF();
		for (const auto &element : elements) {
			area |= element.content;
		}
		if (toSelection) {
			if (area.width() <= 0. || area.height() <= 0.) {
				return std::nullopt;
			}
			const auto centre = LineOf(area, kind);
			for (const auto &element : elements) {
				result.push_back(
					OnAxis(kind, centre - LineOf(element.content, kind)));
			}
		} else {
			// isNull needs both width and height to be zero, so a flat area can still be centred
			// on the label, unlike in the selection branch.
			if (area.isNull()
				|| label.width() <= 0.
				|| label.height() <= 0.) {
				return std::nullopt;
			}
			const auto offset = OnAxis(
				kind,
				LineOf(label, kind) - LineOf(area, kind));
			result.assign(elements.size(), offset);
		}
		return result;
	}
	const auto reference = ReferenceIndex(kind, elements);
	if (reference < 0) {
		return std::nullopt;
	}
	// The line is read from the content even where the bounding rectangles chose the reference.
	// With Left, a target of 5 and another content at 12, that other element gets -7.
	const auto target = LineOf(elements[reference].content, kind);
	if (toSelection) {
		for (auto i = 0; i != int(elements.size()); ++i) {
			result.push_back((i == reference)
				? QPointF()
				: OnAxis(kind, target - LineOf(elements[i].content, kind)));
		}
	} else {
		// One shared offset keeps the distances within the group.
		result.assign(
			elements.size(),
			OnAxis(kind, LineOf(label, kind) - target));
	}
	return result;
}

std::vector<Spacing> EquidistantOffsets(const std::vector<Span> &spans) {
	// The two end elements stay put, so there must be a third to move; this also keeps the gap's
	// divisor above zero.
	if (spans.size() <= 2) {
		return {};
	}
	auto order = std::vector<int>(spans.size());
	std::iota(order.begin(), order.end(), 0);
	std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
		return spans[a].nearEdge < spans[b].nearEdge;
	});
	auto farthest = order.begin();
	for (auto i = order.begin(); i != order.end(); ++i) {
		if (spans[*i].farEdge > spans[*farthest].farEdge) {
			farthest = i;
		}
	}
	// The element that starts first also reaches farthest, so it would have to be both fixed ends.
	if (farthest == order.begin()) {
		return {};
	}
	// Moves the farthest-reaching element to the back and keeps the others in near-edge order.
	std::rotate(farthest, farthest + 1, order.end());
	const auto size = [&](int index) {
		return spans[index].farEdge - spans[index].nearEdge;
	};
	const auto start = spans[order.front()].nearEdge;
	const auto end = spans[order.back()].farEdge;
	const auto total = std::accumulate(
		order.begin(),
		order.end(),
		0.,
		[&](double sum, int index) { return sum + size(index); });
	// Spans 0-10, 12-20 and 40-50 leave 50 - 28 = 22 over two gaps, 11 each, so the middle one
	// starts at 21 and moves by 9. The gap turns negative when the sizes exceed the range, giving
	// equal overlaps.
	const auto gap = (end - start - total) / double(order.size() - 1);
	auto result = std::vector<Spacing>();
	result.push_back({ order.front(), 0. });
	auto position = spans[order.front()].farEdge + gap;
	auto moves = false;
	for (auto i = 1; i + 1 < int(order.size()); ++i) {
		const auto index = order[i];
		const auto offset = position - spans[index].nearEdge;
		moves = moves || (std::abs(offset) > kSpacingEpsilon);
		result.push_back({ index, offset });
		position += size(index) + gap;
	}
	result.push_back({ order.back(), 0. });
	return moves ? result : std::vector<Spacing>();
}

QSizeF EditedSize(
		int kind,
		int codeFormat,
		QSizeF size,
		QSizeF minimum,
		int field,
		double value) {
	using Type = Core::GraphicsType;
	const auto width = (field == 3);
	if (!width && field != 4) {
		return size;
	}
	const auto code = (kind == int(Type::QrCode));
	const auto picture = (kind == int(Type::Image))
		|| (kind == int(Type::Sticker));
	const auto ratio = [&] {
		const auto from = [](QSizeF s) {
			return (s.width() > 0. && s.height() > 0.)
				? (s.width() / s.height())
				: 0.;
		};
		// A kind without a minimum shape keeps its present one.
		const auto minimal = from(minimum);
		return (minimal > 0.) ? minimal : from(size);
	}();
	if (code && width) {
		return QSizeF(value, value);
	} else if (code && codeFormat != 1) {
		return QSizeF(value, value);
	} else if ((picture || code) && ratio > 0.) {
		// With a minimum of 40 by 20 the ratio is 2: a width of 60 gives 60 by 30, a height of 60
		// gives 120 by 60.
		return width
			? QSizeF(value, value / ratio)
			: QSizeF(ratio * value, value);
	}
	// Also reached by a picture with no usable ratio; the other side then stays as it is.
	return width
		? QSizeF(value, size.height())
		: QSizeF(size.width(), value);
}

} // namespace Graphics::Arrange
