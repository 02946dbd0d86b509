#pragma once

#include "panels/property_change.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <utility>
#include <vector>

namespace RightBar {

// One content edit of code elements, from the input's focus-in to its
// focus-out: the elements it started on, each with its text and rectangle
// then. The command is built from these alone, so a lock change in between
// cannot pair one element's old text with another's new one.
template <typename Element>
class CodeContentEdit final {
public:
	void start(const QList<Element*> &elements) {
		_entries.clear();
		for (const auto element : elements) {
			_entries.push_back({ element, element->text(), element->rect() });
		}
		_active = true;
	}
	[[nodiscard]] bool active() const {
		return _active;
	}

	// Ends the edit; the entries of the elements still alive.
	struct Entry {
		QPointer<Element> element;
		QString text;
		QRectF rect;
	};
	[[nodiscard]] std::vector<Entry> finish() {
		_active = false;
		return std::exchange(_entries, {});
	}

	// One content command: the elements with their old texts and
	// rectangles, the new text, and each element's rectangle now.
	static void Push(
			PropertyChange *converter,
			const std::vector<Entry> &entries,
			const QString &text) {
		auto elements = QList<QGraphicsItem*>();
		auto oldTexts = QList<QString>();
		auto oldRects = QList<QRectF>();
		auto newRects = QList<QRectF>();
		for (const auto &entry : entries) {
			if (const auto element = entry.element.data()) {
				elements.push_back(element);
				oldTexts.push_back(entry.text);
				oldRects.push_back(entry.rect);
				newRects.push_back(element->rect());
			}
		}
		converter->onContentChanged(
			elements,
			oldTexts,
			text,
			oldRects,
			newRects);
	}

private:
	std::vector<Entry> _entries;
	bool _active = false;

};

} // namespace RightBar
