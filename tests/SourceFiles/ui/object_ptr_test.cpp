/*
 * Checks a pointer that deletes its widget only while the widget has no parent, turns empty when
 * the widget dies elsewhere, and gives it up on a move.
 */
#include "ui/object_ptr.h"

#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

TEST(ObjectPtrTest, DeletesOnlyUnparentedLivingObjects) {
	auto destroyed = 0;
	const auto watch = [&](QObject *object) {
		QObject::connect(object, &QObject::destroyed, [&] { ++destroyed; });
	};

	{
		auto owned = object_ptr<QWidget>(new QWidget());
		watch(owned.data());
	}
	EXPECT_EQ(destroyed, 1);

	auto parent = QWidget();
	QPointer<QWidget> adopted;
	{
		auto child = object_ptr<QWidget>(new QWidget());
		watch(child.data());
		// From here the parent owns the widget, so leaving the scope must not delete it.
		child->setParent(&parent);
		adopted = child.data();
	}
	EXPECT_EQ(destroyed, 1);
	EXPECT_TRUE(adopted);

	auto gone = object_ptr<QWidget>(new QWidget());
	watch(gone.data());
	delete gone.data();
	EXPECT_EQ(destroyed, 2);
	EXPECT_FALSE(gone);
	EXPECT_EQ(gone.data(), nullptr);
}

TEST(ObjectPtrTest, MovesAndDestroysAtOnce) {
	auto parent = QWidget();
	auto first = object_ptr<QWidget>(new QWidget(&parent));
	EXPECT_EQ(first->parent(), &parent);

	auto second = std::move(first);
	EXPECT_FALSE(first);
	ASSERT_TRUE(second);

	const auto raw = QPointer<QWidget>(second.data());
	// An explicit destroy deletes at once even though the widget has a parent.
	second.destroy();
	EXPECT_FALSE(raw);
	EXPECT_FALSE(second);
}

} // namespace
