#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QWidget>

#include "ui/style/style_core.h"

#include <functional>

namespace RightBar {

// The elements a page is bound to, held by guarded pointers: an element
// deleted while it is bound drops out instead of dangling.
template <typename Element>
class BoundItems final {
public:
	BoundItems() = default;
	explicit BoundItems(const QList<Element*> &elements) {
		for (const auto element : elements) {
			if (element) {
				_list.push_back(QPointer<Element>(element));
			}
		}
	}

	// The elements still alive, in order.
	[[nodiscard]] QList<Element*> all() const {
		auto result = QList<Element*>();
		result.reserve(_list.size());
		for (const auto &element : _list) {
			if (element) {
				result.push_back(element.data());
			}
		}
		return result;
	}
	// The unlocked ones.
	[[nodiscard]] QList<Element*> unlocked() const {
		auto result = QList<Element*>();
		for (const auto &element : _list) {
			if (element && !element->isLocked()) {
				result.push_back(element.data());
			}
		}
		return result;
	}
	[[nodiscard]] Element *first() const {
		for (const auto &element : _list) {
			if (element) {
				return element.data();
			}
		}
		return nullptr;
	}
	[[nodiscard]] bool empty() const {
		return first() == nullptr;
	}
	// More than one element that is not a mirror copy.
	[[nodiscard]] bool isMultiple() const {
		auto count = 0;
		for (const auto &element : _list) {
			if (element && !element->getIsMirrorSelected() && ++count > 1) {
				return true;
			}
		}
		return false;
	}

private:
	QList<QPointer<Element>> _list;

};

// The items that are elements of the class, in order.
template <typename Element>
[[nodiscard]] QList<Element*> ElementsOf(const QList<QGraphicsItem*> &items) {
	auto result = QList<Element*>();
	for (const auto item : items) {
		if (const auto element = dynamic_cast<Element*>(item)) {
			result.push_back(element);
		}
	}
	return result;
}

// Places a plain widget from the left, mirrored right to left.
inline void MoveToLeft(QWidget *widget, int x, int y, int outerWidth) {
	if (style::RightToLeft()) {
		x = outerWidth - x - widget->width();
	}
	widget->move(x, y);
}

inline void SetGeometryToLeft(QWidget *widget, const QRect &r, int outerWidth) {
	auto x = r.x();
	if (style::RightToLeft()) {
		x = outerWidth - x - r.width();
	}
	widget->setGeometry(x, r.y(), r.width(), r.height());
}

template <typename Element>
[[nodiscard]] QList<QGraphicsItem*> ToItems(const QList<Element*> &elements) {
	auto result = QList<QGraphicsItem*>();
	result.reserve(elements.size());
	for (const auto element : elements) {
		result.push_back(element);
	}
	return result;
}

// The values of one getter over the elements.
template <typename Value, typename Element, typename Getter>
[[nodiscard]] QList<Value> ValuesOf(
		const QList<Element*> &elements,
		Getter &&getter) {
	auto result = QList<Value>();
	result.reserve(elements.size());
	for (const auto element : elements) {
		result.push_back(Value(getter(element)));
	}
	return result;
}

} // namespace RightBar
