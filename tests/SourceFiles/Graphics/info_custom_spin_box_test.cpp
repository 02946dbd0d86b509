/*
 * Drives a spin box widget with synthetic events and checks what can be seen from outside: the
 * application's override cursor, keys reaching the parent, focus reports, text, painted pixels and
 * its pointer in a QVariant. Events are sent synchronously, so each expectation can follow its
 * event directly. The override cursor stack and the quitting flag belong to the whole process, so
 * the tests that change them put them back for the tests after them.
 */
#include "Graphics/widgets/info_custom_spin_box.h"

#include "core/global.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Graphics::InfoCustomSpinBox;

// An empty stack also reads as an arrow, so checks for emptiness compare overrideCursor() with
// nullptr instead.
[[nodiscard]] Qt::CursorShape TopCursor() {
	const auto cursor = QApplication::overrideCursor();
	return cursor ? cursor->shape() : Qt::ArrowCursor;
}

void Send(QWidget *widget, QEvent::Type type) {
	auto e = QEvent(type);
	QCoreApplication::sendEvent(widget, &e);
}

TEST(InfoCustomSpinBoxTest, ForbiddenCursorComesAndGoesInPairs) {
	ASSERT_EQ(QApplication::overrideCursor(), nullptr);

	// Disabled: pushed at enter, popped at leave.
	{
		auto box = InfoCustomSpinBox();
		box.setEnabled(false);
		Send(&box, QEvent::Enter);
		EXPECT_EQ(TopCursor(), Qt::ForbiddenCursor);
		Send(&box, QEvent::Leave);
		EXPECT_EQ(QApplication::overrideCursor(), nullptr);

		box.setEnabled(true);
		Send(&box, QEvent::Enter);
		EXPECT_EQ(QApplication::overrideCursor(), nullptr);
		Send(&box, QEvent::Leave);
	}

	// Somebody else's cursor below stays where it is, whatever changes
	// while the pointer is inside.
	QApplication::setOverrideCursor(Qt::WaitCursor);
	{
		auto box = InfoCustomSpinBox();
		box.setEnabled(false);
		Send(&box, QEvent::Enter);
		EXPECT_EQ(TopCursor(), Qt::ForbiddenCursor);
		// Enabling under the pointer has to pop at once. The Leave that follows must not pop
		// again, or the wait cursor would go too.
		box.setEnabled(true);
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);
		Send(&box, QEvent::Leave);
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);

		Send(&box, QEvent::Enter);
		box.setEnabled(false);
		Send(&box, QEvent::Leave);
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);

		// Destroyed while the pointer is over the disabled box.
		auto inside = std::make_unique<InfoCustomSpinBox>();
		inside->setEnabled(false);
		Send(inside.get(), QEvent::Enter);
		EXPECT_EQ(TopCursor(), Qt::ForbiddenCursor);
		// No Leave is sent here, so destruction itself has to take the forbidden cursor off the
		// stack.
		inside = nullptr;
		EXPECT_EQ(TopCursor(), Qt::WaitCursor);
	}

	// Exactly the one cursor of the test is left.
	QApplication::restoreOverrideCursor();
	EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Records the keys that reach it.
class Parent final : public QWidget {
public:
	std::vector<int> pressed;
	std::vector<int> released;

protected:
	void keyPressEvent(QKeyEvent *e) override {
		pressed.push_back(e->key());
	}
	void keyReleaseEvent(QKeyEvent *e) override {
		released.push_back(e->key());
	}

};

TEST(InfoCustomSpinBoxTest, KeysStopAtTheBox) {
	auto parent = Parent();
	// Owned by the parent. Qt passes a key event the box ignores on to its parent widget, so empty
	// lists there mean the box accepted each key.
	const auto box = new InfoCustomSpinBox(&parent);
	const auto keys = {
		Qt::Key_Delete,
		Qt::Key_Backspace,
		Qt::Key_A,
		Qt::Key_Return,
		Qt::Key_Enter,
		Qt::Key_Escape,
	};
	for (const auto key : keys) {
		auto press = QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier);
		QCoreApplication::sendEvent(box, &press);
		auto release = QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier);
		QCoreApplication::sendEvent(box, &release);
	}
	EXPECT_TRUE(parent.pressed.empty());
	EXPECT_TRUE(parent.released.empty());
}

TEST(InfoCustomSpinBoxTest, ReportsFocusBothWaysUnlessQuitting) {
	auto box = InfoCustomSpinBox();
	box.setCustomStyle("QDoubleSpinBox { color: red; }", "QDoubleSpinBox {}");
	EXPECT_EQ(box.styleSheet(), "QDoubleSpinBox {}");
	auto reported = std::vector<QString>();
	QObject::connect(&box, &InfoCustomSpinBox::focused, [&](auto sender) {
		EXPECT_EQ(sender, &box);
		// Reading the style inside the handler also pins the order: the new style sheet is set
		// before the signal goes out.
		reported.push_back(box.styleSheet());
	});
	const auto focus = [&](QEvent::Type type) {
		auto e = QFocusEvent(type, Qt::OtherFocusReason);
		QCoreApplication::sendEvent(&box, &e);
	};
	focus(QEvent::FocusIn);
	focus(QEvent::FocusOut);
	EXPECT_EQ(reported, (std::vector<QString>{
		"QDoubleSpinBox { color: red; }",
		"QDoubleSpinBox {}",
	}));

	// Two more focus events may add just one report, 2 + 1 = 3, yet the style still has to end as
	// the unfocused one.
	Global::setIsQuitingApp(1);
	focus(QEvent::FocusIn);
	focus(QEvent::FocusOut);
	Global::setIsQuitingApp(0);
	EXPECT_EQ(reported.size(), 3u);
	EXPECT_EQ(box.styleSheet(), "QDoubleSpinBox {}");
}

// A value shown while the user types in the field leaves the typing alone;
// once it is committed the field shows values again.
TEST(InfoCustomSpinBoxTest, ShownValuesWaitForTheTyping) {
	auto box = InfoCustomSpinBox();
	box.setRange(-100., 100.);
	box.showValue(3.);
	box.show();
	QApplication::setActiveWindow(&box);
	box.setFocus();
	ASSERT_TRUE(box.hasFocus());
	// Selects the whole text, so the typed "42" replaces "3.0" instead of being inserted into it.
	QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
	QTest::keyClicks(&box, "42");
	box.showValue(5.);
	EXPECT_EQ(box.text().toStdString(), "42");
	// Return commits without moving the focus, so the "5.0" below depends on the commit and not on
	// leaving the field.
	QTest::keyClick(&box, Qt::Key_Return);
	EXPECT_EQ(box.value(), 42.);
	box.showValue(5.);
	EXPECT_EQ(box.text().toStdString(), "5.0");
	box.clearFocus();
	box.showValue(6.);
	EXPECT_EQ(box.text().toStdString(), "6.0");
}

TEST(InfoCustomSpinBoxTest, StepButtonsOnlyWhileHovered) {
	auto box = InfoCustomSpinBox();
	box.resize(80, 24);
	const auto plain = box.grab().toImage();
	Send(&box, QEvent::Enter);
	const auto hovered = box.grab().toImage();
	Send(&box, QEvent::Leave);
	EXPECT_NE(plain, hovered);
	EXPECT_EQ(box.grab().toImage(), plain);
}

TEST(InfoCustomSpinBoxTest, PointerTravelsInVariants) {
	auto box = InfoCustomSpinBox();
	// The lookup by name gives 0 for an unregistered type, so the pointer must be registered under
	// its full namespace.
	EXPECT_NE(QMetaType::type("Graphics::InfoCustomSpinBox*"), 0);
	const auto variant = QVariant::fromValue(&box);
	EXPECT_EQ(variant.value<InfoCustomSpinBox*>(), &box);
}

} // namespace
