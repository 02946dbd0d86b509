/*
 * Raises the render quality of a QPainter for the life of one object and then puts the hints back.
 */
#pragma once

#include <QtGui/QPainter>

// Switches the high-quality render hints on for its scope.
class PainterHighQualityEnabler {
public:
	explicit PainterHighQualityEnabler(QPainter &p) : _painter(p) {
		constexpr QPainter::RenderHint kHints[] = {
			QPainter::Antialiasing,
			QPainter::SmoothPixmapTransform,
			QPainter::TextAntialiasing,
		};
		const auto hints = _painter.renderHints();
		for (const auto hint : kHints) {
			// Hints already on are left out, so a nested enabler doesn't switch them off for the
			// outer one.
			if (!(hints & hint)) {
				_hints |= hint;
			}
		}
		if (_hints) {
			_painter.setRenderHints(_hints);
		}
	}
	PainterHighQualityEnabler(const PainterHighQualityEnabler &other) = delete;
	PainterHighQualityEnabler &operator=(
		const PainterHighQualityEnabler &other) = delete;

	~PainterHighQualityEnabler() {
		// The painter may have ended before this scope does.
		if (_hints && _painter.isActive()) {
			_painter.setRenderHints(_hints, false);
		}
	}

private:
	QPainter &_painter;
	QPainter::RenderHints _hints;

};
