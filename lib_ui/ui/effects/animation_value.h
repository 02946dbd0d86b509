#pragma once

#include "rpl/rpl.h"

#include <QtGui/QBrush>
#include <QtGui/QPen>

#include <functional>

class QPainter;
class QRectF;

namespace anim {

// How a change appears: animated or at once.
enum class type {
	normal = 0,
	instant = 1,
};

// Part of delta reached at dt, the elapsed share of the duration.
using transition = std::function<double(double delta, double dt)>;

extern transition linear;
extern transition sineInOut;
extern transition halfSine;
extern transition easeOutBack;
extern transition easeInCirc;
extern transition easeOutCirc;
extern transition easeInCubic;
extern transition easeOutCubic;
extern transition easeInQuint;
extern transition easeOutQuint;

[[nodiscard]] bool Disabled();
[[nodiscard]] rpl::producer<bool> Disables();
void SetDisabled(bool disabled);

[[nodiscard]] int SlowMultiplier();
void SetSlowMultiplier(int multiplier);

void DrawStaticLoading(
	QPainter &p,
	QRectF rect,
	double stroke,
	QPen pen,
	QBrush brush);

} // namespace anim
