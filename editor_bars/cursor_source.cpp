/*
 * Keeps one replaceable position function for the whole process; while it is empty, readers get
 * the real pointer position.
 */
#include "editor_bars/cursor_source.h"

#include <QtGui/QCursor>

namespace ToolBar {
namespace {

std::function<QPoint()> &Source() {
	static auto result = std::function<QPoint()>();
	return result;
}

} // namespace

QPoint CursorPosition() {
	const auto &source = Source();
	return source ? source() : QCursor::pos();
}

void SetCursorSource(std::function<QPoint()> source) {
	Source() = std::move(source);
}

} // namespace ToolBar
