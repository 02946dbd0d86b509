/*
 * Sends synthetic enter and leave events to a push button and checks that the cursor turns into a
 * pointing hand and back into the arrow.
 */
#include "editor_bars/custom_push_button.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(CustomPushButtonTest, PointingHandWhileThePointerIsOver) {
	auto button = ToolBar::CustomPushButton();
	auto enter = QEvent(QEvent::Enter);
	QCoreApplication::sendEvent(&button, &enter);
	EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
	auto leave = QEvent(QEvent::Leave);
	QCoreApplication::sendEvent(&button, &leave);
	EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
