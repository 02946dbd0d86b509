/*
 * Holds easing curves, the shared animation switches and a motionless loading picture. Each curve
 * takes a whole change and the elapsed share of its time and returns the part reached, from 0 at
 * share 0 to delta at share 1. The checks stop a NaN before it gets to a caller.
 */
#include "ui/effects/animation_value.h"

#include "base/assertion.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace anim {
namespace {

constexpr auto kPi = 3.141592653589793;

rpl::variable<bool> AnimationsDisabled = false;
int SlowMultiplierMinusOne = 0;

} // namespace

transition linear = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto result = delta * dt;

	Ensures(!std::isnan(result));
	return result;
};

transition sineInOut = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto result = -(delta * 0.5) * (std::cos(dt * kPi) - 1);

	Ensures(!std::isnan(result));
	return result;
};

transition halfSine = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto result = std::sin((dt * kPi) * 0.5) * delta;

	Ensures(!std::isnan(result));
	return result;
};

// Runs past the target and comes back: for delta 100 at dt 0.5, t is -0.5 and the result is about
// 108.8, so delta is no upper limit here.
transition easeOutBack = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto t = dt - 1;
	const auto result = ((2.70158 * t + 1.70158) * (t * t) + 1) * delta;

	Ensures(!std::isnan(result));
	return result;
};

// A dt above 1 puts a negative number under the root, which yields NaN and fails the check below.
// At dt 0.6 the result is 0.2 of delta.
transition easeInCirc = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto result = (std::sqrt(1 - dt * dt) - 1) * (-delta);

	Ensures(!std::isnan(result));
	return result;
};

transition easeOutCirc = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto t = dt - 1;
	const auto result = std::sqrt(1 - t * t) * delta;

	Ensures(!std::isnan(result));
	return result;
};

transition easeInCubic = [](double delta, double dt) {
	const auto result = ((delta * dt) * dt) * dt;

	Ensures(!std::isnan(result));
	return result;
};

transition easeOutCubic = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto t = dt - 1;
	const auto result = ((t * t) * t + 1) * delta;

	Ensures(!std::isnan(result));
	return result;
};

transition easeInQuint = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto square = dt * dt;
	const auto result = ((delta * square) * square) * dt;

	Ensures(!std::isnan(result));
	return result;
};

transition easeOutQuint = [](double delta, double dt) {
	Expects(!std::isnan(delta));
	Expects(!std::isnan(dt));

	const auto t = dt - 1;
	const auto square = t * t;
	const auto result = ((square * square) * t + 1) * delta;

	Ensures(!std::isnan(result));
	return result;
};

bool Disabled() {
	return AnimationsDisabled.current();
}

rpl::producer<bool> Disables() {
	return AnimationsDisabled.value();
}

// Simple reads this flag on each step, so setting it makes running animations jump to their end on
// the next one.
void SetDisabled(bool disabled) {
	AnimationsDisabled = disabled;
}

int SlowMultiplier() {
	return SlowMultiplierMinusOne + 1;
}

// Simple multiplies its duration by this value when it starts, so a change leaves running ones
// alone.
void SetSlowMultiplier(int multiplier) {
	Expects(multiplier > 0);

	SlowMultiplierMinusOne = multiplier - 1;
}

void DrawStaticLoading(
		QPainter &p,
		QRectF rect,
		double stroke,
		QPen pen,
		QBrush brush) {
	constexpr QPainter::RenderHint kHints[] = {
		QPainter::Antialiasing,
		QPainter::SmoothPixmapTransform,
		QPainter::TextAntialiasing,
	};
	// Collects just the hints that were off, so the reset at the end keeps those the caller had
	// set. The pen and brush stay changed.
	auto added = QPainter::RenderHints();
	for (const auto hint : kHints) {
		if (!p.testRenderHint(hint)) {
			added |= hint;
		}
	}
	p.setRenderHints(added, true);

	p.setBrush(brush);
	pen.setWidthF(stroke);
	pen.setCapStyle(Qt::RoundCap);
	pen.setJoinStyle(Qt::RoundJoin);
	p.setPen(pen);
	p.drawEllipse(rect);

	// Two clock hands: in a 30 by 30 rect at (0, 0) with stroke 2, one runs from (15, 3) down to
	// (15, 15), the other right to (23, 15). At a height of three strokes or less, d isn't
	// positive and they are left out.
	const auto center = rect.x() + 0.5 * rect.width();
	const auto top = rect.y() + 1.5 * stroke;
	const auto middle = rect.y() + 0.5 * rect.height();
	const auto d = middle - top;
	if (d > 0) {
		auto path = QPainterPath();
		path.moveTo(center, top);
		path.lineTo(center, middle);
		path.lineTo(center + 2. * d / 3., middle);
		p.drawPath(path);
	}
	p.setRenderHints(added, false);
}

} // namespace anim
