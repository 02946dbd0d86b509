#include "ui/window_shape.h"

#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

// Restores "see-through windows work" when the test ends.
struct CheckGuard {
	~CheckGuard() {
		Ui::SetTranslucentWindowsCheck(nullptr);
	}
};

[[nodiscard]] QPainterPath Rounded(QSize size) {
	auto result = QPainterPath();
	result.addRoundedRect(QRectF(QPointF(), size), 8., 8.);
	return result;
}

TEST(WindowShapeTest, CutOutOnlyForWindowsThatCannotBeSeeThrough) {
	const auto guard = CheckGuard();
	auto window = QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
	window.resize(100, 60);
	const auto child = new QWidget(&window);
	child->resize(40, 40);

	// No check installed: windows may be see-through, nothing is cut.
	EXPECT_TRUE(Ui::TranslucentWindows());
	Ui::ApplyWindowShape(&window, Rounded(window.size()));
	EXPECT_TRUE(window.mask().isEmpty());

	// Without a compositing manager the corners go, the middle stays.
	auto composited = false;
	Ui::SetTranslucentWindowsCheck([&] { return composited; });
	Ui::ApplyWindowShape(&window, Rounded(window.size()));
	const auto mask = window.mask();
	EXPECT_FALSE(mask.contains(QPoint(0, 0)));
	EXPECT_FALSE(mask.contains(QPoint(99, 59)));
	EXPECT_TRUE(mask.contains(QPoint(50, 30)));
	EXPECT_TRUE(mask.contains(QPoint(50, 1)));
	Ui::ApplyWindowShape(child, Rounded(child->size()));
	EXPECT_TRUE(child->mask().isEmpty());

	// A compositing manager that starts later: the mask goes again.
	composited = true;
	Ui::ApplyWindowShape(&window, Rounded(window.size()));
	EXPECT_TRUE(window.mask().isEmpty());
}

TEST(WindowShapeTest, RoundedPopupKeepsItsShapeOnShowAndResize) {
	const auto guard = CheckGuard();
	Ui::SetTranslucentWindowsCheck([] { return false; });
	auto popup = QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
	popup.resize(100, 60);
	Ui::KeepPopupRounded(&popup, 8);
	popup.show();
	EXPECT_FALSE(popup.mask().contains(QPoint(0, 0)));
	EXPECT_TRUE(popup.mask().contains(QPoint(50, 30)));
	popup.resize(200, 100);
	EXPECT_TRUE(popup.mask().contains(QPoint(150, 50)));
	EXPECT_FALSE(popup.mask().contains(QPoint(199, 99)));
	popup.hide();
}

} // namespace
