/*
 * Checks that the spin box changes the application's override cursor in matched pairs, reports
 * focus with itself as the argument, and can be carried in a QVariant. Events are sent to the
 * widget directly, so no real mouse or active window is needed.
 */
#include "dialogs/custom_spin_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Without an override cursor Qt returns null, read here as the arrow.
[[nodiscard]] Qt::CursorShape TopCursor() {
	const auto cursor = QApplication::overrideCursor();
	return cursor ? cursor->shape() : Qt::ArrowCursor;
}

void Send(QWidget *widget, QEvent::Type type) {
	auto e = QEvent(type);
	QCoreApplication::sendEvent(widget, &e);
}

TEST(CustomSpinBoxTest, ForbiddenCursorComesAndGoesInPairs) {
	ASSERT_EQ(QApplication::overrideCursor(), nullptr);
	// A base cursor under the box's own: one restore too many would pop it, and TopCursor would
	// give the arrow.
	QApplication::setOverrideCursor(Qt::WaitCursor);
	{
		auto box = CustomSpinBox();
		box.setEnabled(false);
		Send(&box, QEvent::Enter);
		EXPECT_EQ(TopCursor(), Qt::ForbiddenCursor);
		Send(&box, QEvent::Leave);
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);

		// Enabled inside: restored at once, nothing more at the leave.
		Send(&box, QEvent::Enter);
		box.setEnabled(true);
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);
		Send(&box, QEvent::Leave);
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);

		// Disabled inside: nothing was set, nothing is restored.
		Send(&box, QEvent::Enter);
		box.setEnabled(false);
		Send(&box, QEvent::Leave);
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);

		auto inside = std::make_unique<CustomSpinBox>();
		inside->setEnabled(false);
		Send(inside.get(), QEvent::Enter);
		// Destroyed with the mouse still inside, so no leave event comes and the destructor has to
		// restore the cursor.
		inside = nullptr;
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);
	}
	// This one restore must empty the stack; a cursor left by the box would keep the wait cursor
	// in it.
	QApplication::restoreOverrideCursor();
	EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CustomSpinBoxTest, ReportsFocusInAndTravelsInVariants) {
	auto box = CustomSpinBox();
	auto reported = 0;
	QObject::connect(&box, &CustomSpinBox::focused, [&](CustomSpinBox *b) {
		EXPECT_EQ(b, &box);
		++reported;
	});
	auto in = QFocusEvent(QEvent::FocusIn, Qt::OtherFocusReason);
	QCoreApplication::sendEvent(&box, &in);
	auto out = QFocusEvent(QEvent::FocusOut, Qt::OtherFocusReason);
	QCoreApplication::sendEvent(&box, &out);
	EXPECT_EQ(reported, 1);

	// Qt returns 0 for a type name that was not registered.
	EXPECT_NE(QMetaType::type("CustomSpinBox*"), 0);
	EXPECT_EQ(QVariant::fromValue(&box).value<CustomSpinBox*>(), &box);
}

} // namespace
