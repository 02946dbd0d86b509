/*
 * Prepares the application, fonts and styles that the tests need, runs them, and stops the styles
 * while the application object still exists. Listing the tests returns before any of that setup.
 */
#include "base/invoke_queued.h"
#include "support/decoder_bounds.h"
#include "support/test_integration.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// Runs the callables posted with base::InvokeQueued, as the program's
// application object does.
class Application final : public QApplication {
public:
	using QApplication::QApplication;

	bool notify(QObject *receiver, QEvent *e) override {
		// Such an event ends here and does not reach the receiver's own event handler.
		if (e->type() == base::InvokeQueuedEvent::kType) {
			static_cast<base::InvokeQueuedEvent*>(e)->invoke();
			return true;
		}
		return QApplication::notify(receiver, e);
	}

};

} // namespace

int main(int argc, char *argv[]) {
	testing::InitGoogleTest(&argc, argv);
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	if (GTEST_FLAG_GET(list_tests)) {
		return RUN_ALL_TESTS();
	}
	// Qt picks its platform plugin while the application is constructed, so this must come first;
	// a value set outside wins.
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	test::InstallIntegration().setEchoToStderr(true);
	Application app(argc, argv);
	Images::Outside::Configure(test::ScaledDecoderSettings());
	style::internal::StartFonts();
	style::startManager(style::Scale());
	const auto result = RUN_ALL_TESTS();
	style::stopManager();
	return result;
}
