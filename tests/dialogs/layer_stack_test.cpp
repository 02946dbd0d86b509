#include "dialog_fixture.h"

#include "rpl/rpl.h"
#include "support/seen_toasts.h"
#include "support/slowness.h"
#include "ui/widgets/abstract_button.h"
#include "ui/widgets/toast.h"

#include <QtTest/QTest>
#include <QtWidgets/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>

#include <functional>

#include <map>
#include <string>

namespace test::dialogs {
namespace {

using Dialog::LayerOption;
using Dialog::LayerOptions;

class LayerStackTest : public DialogsTest {
protected:
	// Names the shown bodies A, B, ... and the new one N.
	std::string names(const std::vector<Dialog::LayerWidget*> &list) const {
		auto result = std::string();
		for (const auto layer : list) {
			const auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(layer);
			const auto i = frame ? _names.find(frame->content()) : _names.end();
			result += (i != _names.end()) ? i->second : '?';
		}
		return result;
	}
	std::string all() const {
		return names(layers());
	}
	std::string visible() const {
		auto list = std::vector<Dialog::LayerWidget*>();
		for (const auto layer : layers()) {
			if (layer->isVisible()) {
				list.push_back(layer);
			}
		}
		return names(list);
	}
	void show(char name, LayerOptions options) {
		const auto body = showBody(options);
		_names[body.data()] = name;
	}

	std::map<const QObject*, char> _names;
};

TEST_F(LayerStackTest, OptionsDecideWhatStaysWhatShowsAndWhatComesBack) {
	struct Case {
		int option = 0;
		int before = 0;
		const char *layers = "";
		const char *visible = "";
		bool mask = false;
		const char *afterClose = "";
	};
	const Case cases[] = {
		// An empty stack: every option just shows the dialog.
		{ 0, 0, "N", "N", false, "" },
		{ 1, 0, "N", "N", false, "" },
		{ 2, 0, "N", "N", false, "" },
		{ 6, 0, "N", "N", false, "" },
		{ 8, 0, "N", "N", false, "" },
		{ 9, 0, "N", "N", false, "" },
		{ 10, 0, "N", "N", false, "" },
		{ 16, 0, "N", "N", false, "" },
		{ 24, 0, "N", "N", false, "" },
		// One shown dialog A.
		{ 0, 1, "N", "N", false, "" },
		{ 1, 1, "N", "N", false, "" },
		{ 2, 1, "AN", "N", false, "A" },
		{ 6, 1, "NA", "A", false, "N" },
		{ 8, 1, "AN", "N", false, "A" },
		{ 9, 1, "N", "N", false, "" },
		{ 10, 1, "AN", "N", false, "A" },
		{ 16, 1, "AN", "AN", true, "A" },
		{ 24, 1, "AN", "AN", true, "A" },
		// A below B, both kept.
		{ 0, 2, "N", "N", false, "" },
		{ 1, 2, "N", "N", false, "" },
		{ 2, 2, "ABN", "N", false, "B" },
		{ 6, 2, "NAB", "B", false, "A" },
		{ 8, 2, "AN", "N", false, "A" },
		{ 9, 2, "N", "N", false, "" },
		{ 10, 2, "ABN", "N", false, "B" },
		{ 16, 2, "ABN", "BN", true, "B" },
		{ 24, 2, "ABN", "BN", true, "B" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message()
			<< "option " << c.option << " over " << c.before);
		for (auto i = 0; i != c.before; ++i) {
			show(char('A' + i), LayerOption::KeepShown);
		}
		show('N', LayerOptions::from_raw(c.option));
		Flush();
		EXPECT_EQ(all(), c.layers);
		EXPECT_EQ(visible(), c.visible);
		EXPECT_EQ(stack()->maskShown(), c.mask);

		Dialog::hideDialog();
		Flush();
		EXPECT_EQ(visible(), c.afterClose);
		EXPECT_FALSE(stack()->maskShown());
		EXPECT_EQ(stack()->isVisible(), stack()->layerShown());

		Key(stack(), Qt::Key_Escape);
		ASSERT_FALSE(stack()->layerShown());
	}
}

TEST_F(LayerStackTest, NullBodyChangesNothing) {
	show('A', LayerOption::KeepShown);
	EXPECT_EQ(Dialog::show(nullptr, LayerOption::ReplaceShown), 1);
	EXPECT_EQ(all(), "A");
	EXPECT_EQ(visible(), "A");
}

TEST_F(LayerStackTest, EscapeClosesEveryLayerAndHideDialogOnlyTheTop) {
	auto finished = 0;
	show('A', LayerOption::KeepShown);
	stack()->hideFinishEvents() | rpl::start_with_next([&](rpl::empty_value) {
		++finished;
	}, stack()->lifetime());
	show('B', LayerOption::KeepShown);
	show('C', LayerOption::KeepShown);

	Dialog::hideDialog();
	EXPECT_EQ(all(), "AB");
	EXPECT_EQ(visible(), "B");
	EXPECT_EQ(finished, 0);

	show('C', LayerOption::KeepShown);
	Key(stack(), Qt::Key_Escape);
	EXPECT_EQ(all(), "");
	EXPECT_FALSE(stack()->isVisible());
	EXPECT_EQ(finished, 1);

	// The stack is kept and shows the next dialog.
	const auto kept = stack();
	show('D', LayerOption::ReplaceShown);
	EXPECT_EQ(stack(), kept);
	EXPECT_TRUE(stack()->isVisible());
	EXPECT_EQ(visible(), "D");
}

// A modal dialog keeps the window's shortcuts (its menu bar's included)
// from running under it; the dialog's own shortcuts still run.
TEST_F(LayerStackTest, WindowShortcutsWaitWhileADialogIsShown) {
	const auto bar = new QMenuBar(window.get());
	const auto open = bar->addMenu("File")->addAction("Open");
	open->setShortcut(QKeySequence("Ctrl+O"));
	auto opened = 0;
	QObject::connect(open, &QAction::triggered, [&] { ++opened; });
	bar->show();
	window->activateWindow();
	ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
	QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
	ASSERT_EQ(opened, 1);

	auto inBody = 0;
	showBody(LayerOption::KeepShown, [&](Body *body) {
		const auto own = new QAction(body);
		own->setShortcut(QKeySequence("Ctrl+K"));
		body->addAction(own);
		QObject::connect(own, &QAction::triggered, [&] { ++inBody; });
		body->setSize(300, 200);
	});
	QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
	EXPECT_EQ(opened, 1);
	QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
	EXPECT_EQ(inBody, 1);

	Dialog::hideDialog();
	EXPECT_FALSE(stack()->layerShown());
	QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
	EXPECT_EQ(opened, 2);
}

TEST_F(LayerStackTest, EscapeInsideABodyLeavesTheDialogOpen) {
	auto field = QPointer<QLineEdit>();
	showBody(LayerOption::KeepShown, [&](Body *body) {
		field = new QLineEdit(body);
		body->setSize(300, 200);
	});
	field->setFocus();
	Key(field, Qt::Key_Escape);
	EXPECT_TRUE(stack()->layerShown());
	EXPECT_TRUE(field);
}

TEST_F(LayerStackTest, CloseDialogTwiceClosesOnce) {
	show('A', LayerOption::KeepShown);
	show('B', LayerOption::KeepShown);
	auto closes = 0;
	top()->setCloseHandler([&] { ++closes; });
	const auto body = topBody();
	body->closeDialog();
	body->closeDialog();
	EXPECT_EQ(closes, 1);

	// The stack's own handler: the layer goes, the one below comes back.
	show('C', LayerOption::KeepShown);
	topBody()->closeDialog();
	EXPECT_EQ(all(), "AB");
	EXPECT_EQ(visible(), "B");
}

TEST_F(LayerStackTest, ClosingALowerLayerKeepsTheTopsMaskFlag) {
	show('A', LayerOption::KeepShown);
	show('B', LayerOption::KeepShown);
	show('C', LayerOption::OverTop);
	ASSERT_TRUE(stack()->maskShown());
	const auto a = layers()[0];
	a->closeLayer();
	EXPECT_EQ(all(), "BC");
	EXPECT_EQ(visible(), "BC");
	EXPECT_TRUE(stack()->maskShown());

	// Over a single layer the mask goes with the one below.
	Key(stack(), Qt::Key_Escape);
	show('A', LayerOption::KeepShown);
	show('B', LayerOption::OverTop);
	ASSERT_TRUE(stack()->maskShown());
	layers()[0]->closeLayer();
	EXPECT_EQ(all(), "B");
	EXPECT_FALSE(stack()->maskShown());
}

TEST_F(LayerStackTest, MaskSwallowsClicksOnTheDimmedLayer) {
	auto clicks = 0;
	auto button = QPointer<Ui::AbstractButton>();
	showBody(LayerOption::KeepShown, [&](Body *body) {
		button = new Ui::AbstractButton(body);
		button->setGeometry(10, 10, 60, 30);
		button->assignClickCallback([&] { ++clicks; });
		body->setSize(500, 400);
	});
	Flush();
	const auto point = button->mapTo(window.get(), button->rect().center());
	ClickAt(window.get(), point);
	ASSERT_EQ(clicks, 1);

	// A small dialog over it leaves the button visible but masked.
	showBody(LayerOption::OverTop, [](Body *body) {
		body->setSize(50, 40);
	});
	Flush();
	ASSERT_TRUE(button->isVisible());
	ClickAt(window.get(), point);
	EXPECT_EQ(clicks, 1);
	EXPECT_EQ(all(), "??");

	// Back on top, the button takes clicks again.
	Dialog::hideDialog();
	ClickAt(window.get(), point);
	EXPECT_EQ(clicks, 2);
}

TEST_F(LayerStackTest, ClickingTheBackgroundClosesNothing) {
	show('A', LayerOption::KeepShown);
	ClickAt(window.get(), QPoint(5, 5));
	EXPECT_EQ(visible(), "A");
}

TEST_F(LayerStackTest, StackFollowsTheWindowAndRecentresTheLayers) {
	show('A', LayerOption::KeepShown);
	show('B', LayerOption::OverTop);
	const auto a = layers()[0];
	const auto b = layers()[1];
	EXPECT_EQ(stack()->geometry(), window->rect());
	EXPECT_EQ(b->pos(), QPoint((800 - 300) / 2, (600 - 200) / 2));

	window->resize(400, 100);
	Flush();
	EXPECT_EQ(stack()->geometry(), QRect(0, 0, 400, 100));
	// Higher than the window: centred with a negative top, truncated.
	EXPECT_EQ(a->pos(), QPoint(50, -50));
	EXPECT_EQ(b->pos(), QPoint(50, -50));
	window->resize(401, 101);
	Flush();
	EXPECT_EQ(b->pos(), QPoint(50, -49));
}

TEST_F(LayerStackTest, HideDialogsAndThenRunsOnceTheLayersHaveGone) {
	auto calls = std::vector<bool>();
	// Nothing shown: on the next turn of the event loop.
	Window::HideDialogsAndThen([&] { calls.push_back(Window::DialogLayerShown()); });
	EXPECT_TRUE(calls.empty());
	Flush();
	EXPECT_EQ(calls, std::vector<bool>{ false });

	show('A', LayerOption::KeepShown);
	show('B', LayerOption::KeepShown);
	Window::HideDialogsAndThen([&] { calls.push_back(Window::DialogLayerShown()); });
	EXPECT_EQ(calls, (std::vector<bool>{ false, false }));
	EXPECT_FALSE(stack()->isVisible());
	Flush();
	EXPECT_EQ(calls.size(), 2u);
}

TEST_F(LayerStackTest, ToastHostIsTheVisibleTopLayer) {
	EXPECT_EQ(Window::DialogToastHostWidget(), nullptr);
	show('A', LayerOption::KeepShown);
	EXPECT_EQ(Window::DialogToastHostWidget(), top());

	// Below-placed dialogs stay hidden: the top stays the host.
	show('B', LayerOption::KeepShown | LayerOption::ShowBelow);
	EXPECT_EQ(Window::DialogToastHostWidget(), top());
	EXPECT_EQ(visible(), "A");

	Key(stack(), Qt::Key_Escape);
	EXPECT_EQ(Window::DialogToastHostWidget(), nullptr);
}

// A toast given just before its dialog closes stays readable: on the
// dialog below, then on the window once the last dialog went.
TEST_F(LayerStackTest, AToastOutlivesTheDialogItWasShownOn) {
	show('A', LayerOption::KeepShown);
	show('B', LayerOption::KeepShown);
	// Shown for longer than the two closes take, however slow the run.
	Ui::Toast::showToast(window.get(), "Saved", Ui::Toast::Success, test::Scaled(3000));
	EXPECT_EQ(test::SeenToasts(window.get()), QStringList{ "Saved" });

	topBody()->closeDialog();
	Flush();
	EXPECT_EQ(visible(), "A");
	EXPECT_EQ(test::SeenToasts(window.get()), QStringList{ "Saved" });

	topBody()->closeDialog();
	Flush();
	EXPECT_FALSE(stack()->layerShown());
	EXPECT_EQ(test::SeenToasts(window.get()), QStringList{ "Saved" });
}

TEST_F(LayerStackTest, InstantHideOfTheLastDialogHidesTheStackAtOnce) {
	show('A', LayerOption::KeepShown);
	Window::HideDialog(anim::type::instant);
	EXPECT_FALSE(stack()->layerShown());
	EXPECT_FALSE(stack()->isVisible());
	// Without a window nothing is shown and the body goes.
	Window::SetDialogWindow(nullptr);
	auto body = QPointer<Body>(new Body());
	EXPECT_EQ(Dialog::show(object_ptr<Dialog::Content>(body.data()), LayerOption::KeepShown), 1);
	EXPECT_FALSE(body);
}

// A widget whose press runs an action, then goes on using itself, as a
// card does that reports its pick before its own handler returns.
class PressTarget final : public QWidget {
public:
	using QWidget::QWidget;

	std::function<void()> onPress;
	int handled = 0;

protected:
	void mousePressEvent(QMouseEvent *e) override {
		onPress();
		++handled;
		setCursor(Qt::PointingHandCursor);
		QWidget::mousePressEvent(e);
	}

};

// Every way a press can take its own dialog away: the layer is hidden and
// out of the stack at once, and freed only after the press is delivered.
TEST_F(LayerStackTest, APressThatClosesItsOwnLayerIsDeliveredToTheEnd) {
	struct Case {
		const char *name;
		bool below;
		std::function<void()> close;
		const char *after;
	};
	const Case cases[] = {
		{ "hide the only dialog", false, [] { Dialog::hideDialog(); }, "" },
		{ "hide the top dialog", true, [] { Dialog::hideDialog(); }, "A" },
		{ "hide every dialog", true, [] {
			Window::HideDialogsAndThen([] {});
		}, "" },
		{ "replace by another", true, [this] {
			show('N', LayerOption::ReplaceShown);
		}, "N" },
		{ "replace the top", true, [this] {
			show('N', LayerOption::ReplaceTop);
		}, "AN" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		_names.clear();
		if (c.below) {
			show('A', LayerOption::KeepShown);
		}
		auto target = QPointer<PressTarget>();
		const auto body = showBody(LayerOption::KeepShown, [&](Body *body) {
			body->setSize({ 300, 200 });
			target = new PressTarget(body);
			target->setGeometry(10, 10, 60, 30);
		});
		ASSERT_TRUE(body && target);
		const auto layer = QPointer<Dialog::LayerWidget>(top());
		auto aliveInside = false;
		target->onPress = [&] {
			c.close();
			aliveInside = !body.isNull() && !target.isNull();
			EXPECT_TRUE(layer && layer->isHidden());
		};
		Mouse(target, QEvent::MouseButtonPress, QPoint(5, 5));
		EXPECT_TRUE(aliveInside);
		ASSERT_TRUE(target);
		EXPECT_EQ(target->handled, 1);
		EXPECT_EQ(all(), c.after);
		Flush();
		EXPECT_TRUE(body.isNull());
		EXPECT_TRUE(layer.isNull());
		Window::HideDialog(anim::type::instant);
		Window::HideDialog(anim::type::instant);
		Flush();
	}
}

// The stack going takes its closed but not yet freed layers with it.
TEST_F(LayerStackTest, AClosedLayerGoesWithTheStack) {
	show('A', LayerOption::KeepShown);
	const auto body = QPointer<Dialog::Content>(topBody());
	Dialog::hideDialog();
	ASSERT_TRUE(body);
	delete stack();
	EXPECT_TRUE(body.isNull());
}

} // namespace
} // namespace test::dialogs
