/*
 * Shows toasts on a 400 x 300 host through Toast's static calls, then looks for the result among
 * the host's child widgets, since the tests take no handle from the show call. Size, place, text
 * and parent are read from the toast that isn't hidden. Removal needs the event loop, so tests
 * that wait for it pump events themselves. The host resolver is shared by the process, so the
 * fixture resets it after each test.
 */
#include "ui/widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QFontMetrics>

#include <gtest/gtest.h>

namespace {

using Ui::Toast;

constexpr auto kLongText = "This message is far too long to fit on a single "
	"line of the toast bubble, so it has to wrap onto several lines.";

// The search is recursive, so a toast on a layer inside the host counts too. Hidden toasts are
// passed over because a replaced one can stay a child until it is deleted.
Toast *CurrentToast(QWidget *host) {
	for (const auto toast : host->findChildren<Toast*>()) {
		if (!toast->isHidden()) {
			return toast;
		}
	}
	return nullptr;
}

// Runs the event loop until the condition holds.
template <typename Condition>
bool WaitFor(Condition condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
		// With no outer loop running, processEvents() leaves deleteLater() requests pending;
		// without this line a closed toast could stay alive.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	}
	return condition();
}

class ToastTest : public testing::Test {
protected:
	void SetUp() override {
		host.setGeometry(100, 100, 400, 300);
		host.show();
	}
	void TearDown() override {
		Ui::SetToastHostResolver(nullptr);
		for (const auto toast : host.findChildren<Toast*>()) {
			delete toast;
		}
	}

	QWidget host;

};

TEST_F(ToastTest, NewToastReplacesTheCurrentOneAtOnce) {
	Toast::showToast(&host, "First", Toast::Success, 3000);
	const auto first = QPointer<Toast>(CurrentToast(&host));
	ASSERT_TRUE(first);
	EXPECT_TRUE(first->isVisible());

	Toast::showToast(&host, "Second", Toast::Fail, 3000);
	// The replaced toast may be gone already or only hidden; the QPointer is null in the first
	// case.
	EXPECT_TRUE(!first || first->isHidden());
	const auto second = CurrentToast(&host);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->text(), "Second");
	EXPECT_TRUE(WaitFor([&] { return !first; }));
}

// A toast names files and templates as they are: markup is text.
TEST_F(ToastTest, MarkupIsShownAsText) {
	const auto text = QString("<b>Shelf</b><img src='/nonexistent/8000x8000.png'>");
	Toast::showToast(&host, text, Toast::Fail, 3000);
	const auto toast = CurrentToast(&host);
	ASSERT_NE(toast, nullptr);
	EXPECT_EQ(toast->textFormat(), Qt::PlainText);
	EXPECT_EQ(toast->text(), text);
}

TEST_F(ToastTest, CentredAndFollowsTheHost) {
	Toast::showToast(&host, "Saved", Toast::Normal, 3000);
	const auto toast = CurrentToast(&host);
	ASSERT_NE(toast, nullptr);
	// QRect's centre is integral: 400 x 300 gives (199, 149). The event loop doesn't run after the
	// resize, so the toast has to move within resize() itself.
	const auto centred = [&] {
		return host.rect().center()
			- QPoint(toast->width() / 2, toast->height() / 2);
	};
	EXPECT_EQ(toast->pos(), centred());

	host.resize(300, 200);
	EXPECT_EQ(toast->pos(), centred());
}

TEST_F(ToastTest, WidthLimitComesFromTheHost) {
	struct Case {
		int hostWidth;
		Toast::IconType type;
		int width;
	};
	// 16 icon + 6 spacing are taken off again for a plain toast.
	for (const auto &[hostWidth, type, width] : {
			// The limit is the host's width less 20, so 200 gives 180. A host of 20 would leave
			// nothing, and 356 is expected instead.
			Case{ 200, Toast::Normal, 180 },
			Case{ 200, Toast::Plain, 180 - 22 },
			Case{ 20, Toast::Warning, 356 } }) {
		host.resize(hostWidth, 300);
		Toast::showToast(&host, kLongText, type, 3000);
		const auto toast = CurrentToast(&host);
		ASSERT_NE(toast, nullptr);
		EXPECT_EQ(toast->width(), width);
	}
}

TEST_F(ToastTest, OneLineSizeFromFontMetrics) {
	Toast::showToast(&host, "Done", Toast::Success, 3000);
	const auto toast = CurrentToast(&host);
	ASSERT_NE(toast, nullptr);
	auto font = toast->font();
	font.setPixelSize(14);
	const auto line = QFontMetrics(font).boundingRect(
		QRect(),
		Qt::TextSingleLine,
		"Done");
	// A text line of 30 x 17 would give 30 + 22 + 26 = 78 by 17 + 22 = 39.
	EXPECT_EQ(toast->size(), QSize(
		line.width() + 16 + 6 + 2 * 13,
		std::max(line.height(), 16) + 2 * 11));
}

TEST_F(ToastTest, LargerThanTheHostSitsAtItsCorner) {
	// The host's centre is (7, 9), so centring a much larger bubble would give negative
	// coordinates.
	host.resize(15, 20);
	Toast::showToast(&host, kLongText, Toast::Normal, 3000);
	const auto toast = CurrentToast(&host);
	ASSERT_NE(toast, nullptr);
	EXPECT_EQ(toast->pos(), QPoint(0, 0));
}

TEST_F(ToastTest, FadesOutAfterTheDisplayTime) {
	Toast::showToast(&host, "Bye", Toast::Normal, 50);
	const auto toast = QPointer<Toast>(CurrentToast(&host));
	ASSERT_TRUE(toast);
	EXPECT_TRUE(WaitFor([&] { return !toast; }));
}

TEST_F(ToastTest, ShownOnTheLayerAndMovedToIt) {
	auto layer = QWidget(&host);
	layer.setGeometry(10, 10, 300, 200);
	layer.show();

	Toast::showToast(&host, "Under", Toast::Normal, 3000);
	const auto toast = CurrentToast(&host);
	ASSERT_NE(toast, nullptr);
	EXPECT_EQ(toast->parentWidget(), &host);

	Toast::syncCurrentToastToParent(nullptr);
	EXPECT_EQ(toast->parentWidget(), &host);

	Ui::SetToastHostResolver([&](QWidget *window) {
		return (window == &host) ? &layer : nullptr;
	});
	Toast::syncCurrentToastToParent(&host);
	EXPECT_EQ(toast->parentWidget(), &layer);
	// Qt hides a widget when its parent changes, so the move has to show the toast again.
	EXPECT_TRUE(toast->isVisible());

	Toast::showToast(&host, "Over", Toast::Normal, 3000);
	const auto over = CurrentToast(&layer);
	ASSERT_NE(over, nullptr);
	EXPECT_EQ(over->text(), "Over");
	delete over;
}

TEST_F(ToastTest, CallFromAnotherThreadRunsOnTheGuiThread) {
	auto builtOn = static_cast<QThread*>(nullptr);
	const auto thread = QThread::create([&] {
		Toast::showToast(&host, "Elsewhere", Toast::Normal, 3000);
	});
	thread->start();
	// The GUI thread is blocked here, so the call must queue its work and return; waiting for the
	// GUI thread would deadlock. The toast appears once WaitFor runs the loop.
	thread->wait();
	delete thread;
	EXPECT_EQ(host.findChildren<Toast*>().size(), 0);

	EXPECT_TRUE(WaitFor([&] { return CurrentToast(&host) != nullptr; }));
	builtOn = CurrentToast(&host)->thread();
	EXPECT_EQ(builtOn, QCoreApplication::instance()->thread());
}

} // namespace
