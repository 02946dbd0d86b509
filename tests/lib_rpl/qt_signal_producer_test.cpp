/*
 * Connects base::qt_signal_producer to signals of a small QObject and checks what arrives while
 * the subscription lives, after it ends and after the object is gone. The listener behind a
 * subscription is a child of the emitting object, so the child list shows whether it was created
 * and removed. Signals without arguments arrive as rpl::empty_value.
 */
#include "rpl/qt_signal_producer.h"
// After Qt's headers, whose keyword macros the templates must survive.
#include "rpl/rpl.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>

#include <memory>
#include <vector>

namespace {

// Q_OBJECT in a .cpp file needs the .moc include at the end of it, below this class.
class Emitter final : public QObject {
	Q_OBJECT

public:
	using QObject::QObject;

Q_SIGNALS:
	void pinged();
	void counted(int value);

};

TEST(QtSignalProducer, DeliversUntilTheSubscriptionEnds) {
	auto emitter = Emitter();
	auto got = std::vector<int>();
	auto pings = 0;
	auto lifetime = rpl::lifetime();
	base::qt_signal_producer(
		&emitter,
		&Emitter::counted
	) | rpl::start_with_next([&](int value) {
		got.push_back(value);
	}, lifetime);
	base::qt_signal_producer(
		&emitter,
		&Emitter::pinged
	) | rpl::start_with_next([&](rpl::empty_value) {
		++pings;
	}, lifetime);
	EXPECT_EQ(emitter.children().size(), 2);

	Q_EMIT emitter.counted(1);
	Q_EMIT emitter.pinged();
	Q_EMIT emitter.counted(2);
	lifetime.destroy();
	Q_EMIT emitter.counted(3);
	EXPECT_EQ(got, (std::vector<int>{ 1, 2 }));
	EXPECT_EQ(pings, 1);
	EXPECT_TRUE(emitter.children().isEmpty());
}

TEST(QtSignalProducer, HandlerMayEndItsSubscription) {
	auto emitter = Emitter();
	auto got = 0;
	auto lifetime = rpl::lifetime();
	base::qt_signal_producer(
		&emitter,
		&Emitter::counted
	) | rpl::start_with_next([&](int value) {
		got += value;
		// Ends the subscription while its own signal is being delivered; the listener must be gone
		// once the emit returns.
		lifetime.destroy();
	}, lifetime);
	Q_EMIT emitter.counted(1);
	Q_EMIT emitter.counted(2);
	EXPECT_EQ(got, 1);
	EXPECT_TRUE(emitter.children().isEmpty());
}

TEST(QtSignalProducer, DeliversThroughTheIntegrationWithAnApplication) {
	test::InstallIntegration();
	// QCoreApplication keeps references to argc and argv, so these stay in scope as long as it
	// does.
	char name[] = "test_lib_rpl";
	char *argv[] = { name, nullptr };
	auto argc = 1;
	const auto application = QCoreApplication(argc, argv);
	auto emitter = Emitter();
	auto got = std::vector<int>();
	auto lifetime = rpl::lifetime();
	base::qt_signal_producer(
		&emitter,
		&Emitter::counted
	) | rpl::start_with_next([&](int value) {
		got.push_back(value);
	}, lifetime);
	Q_EMIT emitter.counted(5);
	EXPECT_EQ(got, (std::vector<int>{ 5 }));
}

TEST(QtSignalProducer, GoneObjectGivesNothingAndNoDone) {
	auto emitter = std::make_unique<Emitter>();
	auto calls = 0;
	// Built while the object lives but started after it has gone: neither a value nor a done may
	// come.
	auto late = base::qt_signal_producer(emitter.get(), &Emitter::pinged);
	auto lifetime = rpl::lifetime();
	base::qt_signal_producer(
		emitter.get(),
		&Emitter::counted
	) | rpl::start_with_next_done(
		[&](int) { ++calls; },
		[&] { ++calls; },
		lifetime);

	// The listener dies with the object; ending afterwards leaves it be.
	emitter = nullptr;
	lifetime.destroy();

	std::move(late) | rpl::start_with_next_done(
		[&](rpl::empty_value) { ++calls; },
		[&] { ++calls; },
		lifetime);
	EXPECT_EQ(calls, 0);
}

} // namespace

#include "qt_signal_producer_test.moc"
