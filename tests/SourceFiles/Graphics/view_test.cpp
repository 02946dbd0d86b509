/*
 * Drives a view with its scene, rulers and top bar through direct calls, synthetic input and
 * hand-fired scene streams, and checks what comes out at the other end. Recorders subscribed to
 * the view's streams, a saver that holds its answers back and a bar that logs its calls show what
 * the view passed on and how often. Much of the view's work is queued or runs on short timers, so
 * several checks are valid only after the event loop has turned or a settle call has returned.
 * Saving goes through process-wide view services, which a fixture installs and resets around a
 * test.
 */
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/table_widget.h"
#include "Graphics/widgets/excel_preview.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_scene_p.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "Graphics/widgets/item_base_info.h"
#include "Graphics/widgets/ruler_bar.h"
#include "Graphics/widgets/view_services.h"
#include "Graphics/widgets/zoom_view.h"
#include "core/global.h"
#include "core/graphics_type.h"
#include "graphics_fixture.h"
#include "support/pump_events.h"
#include "support/settle.h"

#include <QtTest/QTest>
#include "styles/style_Graphics.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QUndoCommand>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using Graphics::SaveWay;

// Keeps the values a stream sends, in order. The handler holds this object's address, so a
// recorder must stay where it is once it listens. The lifetime is declared after the values and is
// destroyed first, which ends the subscription before the vector goes.
template <typename Value>
struct Recorder {
	std::vector<Value> values;
	rpl::lifetime lifetime;

	void listen(rpl::producer<Value> producer) {
		std::move(producer) | rpl::start_with_next([this](Value value) {
			values.push_back(value);
		}, lifetime);
	}
};

// The counterpart of Recorder for streams that carry no value; the same rule holds, it must not
// move after listen().
struct Count {
	int fired = 0;
	rpl::lifetime lifetime;

	void listen(rpl::producer<> producer) {
		std::move(producer) | rpl::start_with_next([this](rpl::empty_value) {
			++fired;
		}, lifetime);
	}
};

TEST(ViewZoomTest, FitsAndSteps) {
	struct Fit {
		double s;
		int present;
		int zoom;
	};
	// Below 1 the expected zoom is ten points under the scale in percent: 0.9 gives 90 - 10 = 80,
	// and 0.05 would give -5 but stops at the floor of 10. Above 1 the present zoom can matter:
	// 1.03 keeps the present 130, while 1.05 and 4.0 come back to 100.
	for (const auto &c : std::vector<Fit>{
			{ 0.9, 100, 80 },
			{ 0.5, 100, 40 },
			{ 0.05, 100, 10 },
			{ 1.03, 130, 130 },
			{ 1.05, 300, 100 },
			{ 4.0, 60, 100 } }) {
		EXPECT_EQ(Graphics::FitZoom(c.s, c.present), c.zoom) << c.s;
	}
	struct Step {
		int zoom;
		bool in;
		int result;
	};
	// A step is ten points from where the zoom stands, with no rounding to a multiple of ten: 95
	// goes to 105 or 85. At 500 and at 10 a further step returns the same value.
	for (const auto &c : std::vector<Step>{
			{ 95, true, 105 },
			{ 95, false, 85 },
			{ 500, true, 500 },
			{ 10, false, 10 } }) {
		EXPECT_EQ(Graphics::ZoomStep(c.zoom, c.in), c.result) << c.zoom;
	}
}

TEST(ViewZoomTest, SameValueFiresNothingAndCtrlWheelZooms) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	// Set before the recorders listen, so the wheel below starts from a known 100 and this change
	// is not recorded.
	view->setZoomValue(100);
	auto zooms = Recorder<int>();
	zooms.listen(view->zoomValueChanged());
	auto changes = Count();
	changes.listen(view->viewChanges());

	view->setZoomValue(view->zoomValue());
	EXPECT_TRUE(zooms.values.empty());
	EXPECT_EQ(changes.fired, 0);

	// An angle delta of -120 is one notch of a common wheel turned towards the user; with Ctrl
	// held it takes the zoom from 100 to 90.
	auto wheel = QWheelEvent(
		QPointF(10, 10),
		view->mapToGlobal(QPoint(10, 10)),
		QPoint(),
		QPoint(0, -120),
		Qt::NoButton,
		Qt::ControlModifier,
		Qt::NoScrollPhase,
		false);
	// Remembered to show that the turn which zooms does not scroll the canvas as well.
	const auto vertical = view->verticalScrollBar()->value();
	// A scroll area gets its wheel events through the viewport, so the event is sent there and not
	// to the view.
	QApplication::sendEvent(view->viewport(), &wheel);
	EXPECT_EQ(zooms.values, std::vector<int>{ 90 });
	EXPECT_EQ(changes.fired, 1);
	EXPECT_EQ(view->verticalScrollBar()->value(), vertical);
}

// A command that does nothing but count its living instances in an outside int, which shows when
// the stack deletes one. The int has to outlive the commands.
class Step final : public QUndoCommand {
public:
	explicit Step(int *alive) : _alive(alive) {
		++*_alive;
	}
	~Step() {
		--*_alive;
	}

private:
	int *_alive = nullptr;

};

TEST(ViewUndoTest, FlagsFireTwiceAndTheLimitHolds) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	auto flags = Recorder<int>();
	flags.listen(view->undoChanges());
	// Declared after the canvas, so it goes out of scope first; the clear() calls at the end of
	// the test delete the remaining commands while the counter still exists.
	auto alive = 0;

	EXPECT_EQ(view->undoStackFlag(), 0);
	// Undo on an empty stack is allowed and sends no flag.
	view->undo();
	EXPECT_TRUE(flags.values.empty());
	view->push(new Step(&alive));
	EXPECT_EQ(view->undoStackFlag(), 1);
	view->undo();
	EXPECT_EQ(view->undoStackFlag(), 2);
	view->redo();
	EXPECT_EQ(view->undoStackFlag(), 1);
	// Three actions give six values: the flag is 1 after a push or a redo and 2 after an undo, and
	// it is sent twice for each, so a listener has to bear repeats.
	EXPECT_EQ(flags.values, (std::vector<int>{ 1, 1, 2, 2, 1, 1 }));

	const auto first = view->getUndoStack().front();
	// With the first command this makes 51 pushes; the oldest falls out at the last of them, and
	// the live count of 50 shows that it was deleted, not just unlisted.
	for (auto i = 0; i != 50; ++i) {
		view->push(new Step(&alive));
	}
	EXPECT_EQ(view->getUndoStack().size(), 50);
	// The command is gone by now, so its pointer is compared and never followed.
	EXPECT_FALSE(view->getUndoStack().contains(first));
	EXPECT_EQ(alive, 50);

	view->undo();
	const auto undone = view->getUndoStack().back();
	// An undone command stays in the list for a redo, so undoing does not shorten it; the next
	// push is what drops it.
	EXPECT_EQ(view->getUndoStack().size(), 50);
	// The new command is built before push() drops the undone one, so the two cannot share an
	// address and the pointer check below is sound.
	view->push(new Step(&alive));
	EXPECT_FALSE(view->getUndoStack().contains(undone));

	flags.values.clear();
	// Clearing a filled stack reports 0 twice like other changes, while clearing an empty one
	// reports nothing.
	view->undoStack()->clear();
	EXPECT_EQ(view->undoStackFlag(), 0);
	EXPECT_EQ(flags.values, (std::vector<int>{ 0, 0 }));
	flags.values.clear();
	view->undoStack()->clear();
	EXPECT_TRUE(flags.values.empty());
}

// Records the saves and answers them as told.
class FakeSaver final : public Graphics::TemplateSaver {
public:
	struct Call {
		Graphics::View *view = nullptr;
		SaveWay way = SaveWay::Dialog;
		Graphics::SaveRequest request;
	};

	// The callback is stored rather than run, so a save stays under way until the test answers it,
	// and the state in between can be checked.
	void save(
			Graphics::View *view,
			SaveWay way,
			Graphics::SaveRequest request,
			Done done) override {
		calls.push_back({ view, way, request });
		pending.push_back(std::move(done));
		if (answer) {
			answerAll(*answer);
		}
	}
	void answerAll(bool saved) {
		// The list is emptied before the callbacks run, so a callback that starts another save
		// adds to a fresh list and does not disturb this loop.
		for (auto &done : std::exchange(pending, {})) {
			done(saved);
		}
	}

	std::vector<Call> calls;
	std::vector<Done> pending;
	std::optional<bool> answer;

};

// Installs a recording saver and event log as the view services for as long as it lives. The
// services and the results recorder hold its address, so it is built in place and must not be
// moved.
struct SaveFixture {
	test::graphics::Canvas canvas;
	// Shared with the services, so the test can read the calls and answer them from its own side.
	std::shared_ptr<FakeSaver> saver = std::make_shared<FakeSaver>();
	Recorder<int> results;
	std::vector<std::pair<QString, QString>> events;

	SaveFixture() {
		auto services = Graphics::ViewServices();
		services.saver = saver;
		services.addUsageEvent = [this](const QString &key, const QString &value) {
			events.emplace_back(key, value);
		};
		Graphics::SetViewServices(std::move(services));
		// The result ids arrive on a global stream, not on one of the view's.
		results.listen(Global::notifySaveTemplateDialogClosed());
	}
	~SaveFixture() {
		// Takes the services back before the members die; otherwise the usage callback would keep
		// pointing to a destroyed fixture.
		Graphics::SetViewServices({});
	}
	void addElement() {
		canvas.add(
			std::make_unique<test::graphics::PlainElement>(),
			QRectF(0, 0, 40, 40));
	}
};

TEST(ViewSaveTest, DecisionTable) {
	struct Case {
		int templateId;
		int kind;
		bool elements;
		bool force;
		bool returned;
		// Empty when the saver must not be called at all.
		std::optional<SaveWay> way;
	};
	// Without a template id the dialog is used for either kind. With id 5, kind 1 goes to the
	// local way. An empty document is refused with false unless the save is forced.
	const auto cases = std::vector<Case>{
		{ 0, 1, true, false, true, SaveWay::Dialog },
		{ 0, 2, true, false, true, SaveWay::Dialog },
		{ 5, 1, true, false, true, SaveWay::Local },
		// A cloud document while nobody is logged in.
		{ 5, 2, true, false, true, SaveWay::Dialog },
		{ 5, 1, false, false, false, std::nullopt },
		{ 5, 1, false, true, true, SaveWay::Local },
	};
	for (const auto &c : cases) {
		// A new fixture for each row, so the count of one call below cannot include a call from
		// the row before.
		auto fixture = SaveFixture();
		const auto view = fixture.canvas.view();
		view->Template()->templateId = c.templateId;
		view->Template()->templateKind = c.kind;
		if (c.elements) {
			fixture.addElement();
		}
		EXPECT_EQ(view->save(c.force, -1, false), c.returned);
		if (c.way) {
			// Stops here on a wrong count, since the next lines read the first call.
			ASSERT_EQ(fixture.saver->calls.size(), 1u);
			EXPECT_EQ(fixture.saver->calls[0].way, *c.way);
			EXPECT_EQ(fixture.saver->calls[0].view, view);
		} else {
			EXPECT_TRUE(fixture.saver->calls.empty());
		}
	}
}

TEST(ViewSaveTest, SavedAndResultOnlyOnSuccess) {
	auto fixture = SaveFixture();
	const auto view = fixture.canvas.view();
	view->Template()->templateId = 5;
	fixture.addElement();
	view->setSaved(false);
	EXPECT_FALSE(view->alreadySaved());
	EXPECT_TRUE(view->needCrashRecord());

	view->save(false, 9999, true);
	// The result id and the wait flag must reach the saver unchanged.
	EXPECT_EQ(fixture.saver->calls[0].request.resultId, 9999);
	EXPECT_TRUE(fixture.saver->calls[0].request.wait);
	// A failed save leaves the document unsaved and sends no result id, so whoever waits for 9999
	// is not told of a success.
	fixture.saver->answerAll(false);
	EXPECT_FALSE(view->alreadySaved());
	EXPECT_TRUE(fixture.results.values.empty());

	view->save(false, 9999, true);
	fixture.saver->answerAll(true);
	EXPECT_TRUE(view->alreadySaved());
	EXPECT_FALSE(view->needCrashRecord());
	EXPECT_EQ(fixture.results.values, std::vector<int>{ 9999 });
	// Counted over both saves so far, the failed one and the successful one.
	ASSERT_EQ(fixture.events.size(), 2u);
	EXPECT_EQ(fixture.events[0].first, "template_save");
	EXPECT_EQ(fixture.events[0].second, QString::fromUtf8("保存方式：本地模板"));

	// With -1 as the result id a successful save sends no result, so the list still holds the
	// single 9999.
	view->save(false, -1, false);
	fixture.saver->answerAll(true);
	EXPECT_EQ(fixture.results.values, std::vector<int>{ 9999 });
}

// The save a close asks for begins once while it is under way, and its
// mark goes with its end; settled hears each end once.
TEST(ViewSaveTest, ASaveBeforeCloseBeginsOnce) {
	auto fixture = SaveFixture();
	const auto view = fixture.canvas.view();
	view->Template()->templateId = 5;
	fixture.addElement();
	view->setSaved(false);
	auto settled = std::vector<bool>();
	// Writes into settled by reference, so settled has to outlive any save still under way; every
	// save here is answered before the test ends.
	const auto record = [&](bool saved) { settled.push_back(saved); };

	EXPECT_TRUE(view->saveBeforeClose(3, record));
	EXPECT_TRUE(view->closingAfterSave);
	// The second request is turned down while the first is pending, and its callback is not kept
	// either: the answer below adds one entry to settled, not two.
	EXPECT_FALSE(view->saveBeforeClose(3, record));
	ASSERT_EQ(fixture.saver->calls.size(), 1u);
	EXPECT_TRUE(fixture.saver->calls[0].request.wait);
	fixture.saver->answerAll(false);
	EXPECT_FALSE(view->closingAfterSave);
	EXPECT_EQ(settled, std::vector<bool>{ false });

	// The failure cleared the mark, so a new attempt is accepted; a mark left behind would block
	// later closes.
	EXPECT_TRUE(view->saveBeforeClose(3, record));
	fixture.saver->answerAll(true);
	EXPECT_EQ(settled, (std::vector<bool>{ false, true }));
	EXPECT_FALSE(view->closingAfterSave);
	EXPECT_TRUE(view->alreadySaved());
	// The first argument, 3, comes out as the result id, and only the successful attempt sends it.
	EXPECT_EQ(fixture.results.values, std::vector<int>{ 3 });
	EXPECT_EQ(fixture.saver->calls.size(), 2u);

	// Nothing to save: nothing begins, nothing is marked.
	auto empty = SaveFixture();
	EXPECT_FALSE(empty.canvas.view()->saveBeforeClose(3, record));
	EXPECT_FALSE(empty.canvas.view()->closingAfterSave);
	EXPECT_EQ(settled.size(), 2u);
}

TEST(ViewSaveTest, CableViewsAndEmptyDocumentsCountAsSaved) {
	auto fixture = SaveFixture();
	const auto view = fixture.canvas.view();
	view->setSaved(false);
	// Nothing was added, so the document counts as saved although it was just marked unsaved.
	EXPECT_TRUE(view->alreadySaved());

	view->setSaved(true);
	fixture.addElement();
	view->editorKind = 2;
	view->setSaved(false);
	// The two queries are not opposites: with this editor kind a crash record is still wanted
	// while the document already counts as saved.
	EXPECT_TRUE(view->needCrashRecord());
	EXPECT_TRUE(view->alreadySaved());
}

// The viewport's margins inside the view's frame.
[[nodiscard]] QPoint Margins(Graphics::View *view) {
	const auto frame = view->frameWidth();
	return view->viewport()->geometry().topLeft() - QPoint(frame, frame);
}

TEST(ViewChromeTest, MarginsRulersAndPageDirection) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	const auto corner = st::cornerSize;
	EXPECT_EQ(Margins(view).x(), corner.width() + 1);
	EXPECT_EQ(Margins(view).y(), corner.height() + 1);

	auto bar = object_ptr<Graphics::ViewTopBar>(new Graphics::ItemBaseInfo(nullptr));
	// Read before the bar is handed over, because the pointer is empty after the move.
	const auto barHeight = bar->height();
	view->setTopBar(std::move(bar));
	EXPECT_EQ(Margins(view).y(), corner.height() + barHeight + 1);
	view->setRulersVisible(false);
	// Without rulers the left margin vanishes completely, but the top keeps the bar's height and
	// one pixel.
	EXPECT_EQ(Margins(view).x(), 0);
	EXPECT_EQ(Margins(view).y(), barHeight + 1);
	view->setRulersVisible(true);

	// The range of a rotated view stays finite.
	view->Template()->setDirection(Graphics::DirectionTurned);
	view->applyRulerRanges();
	EXPECT_TRUE(std::isfinite(view->horizontalRuler()->lower()));
	EXPECT_TRUE(std::isfinite(view->horizontalRuler()->upper()));
	EXPECT_LT(view->horizontalRuler()->lower(), view->horizontalRuler()->upper());

	const auto rect = canvas.scene()->sceneRect();
	view->setPageDirectValue(Graphics::DirectionNormal);
	EXPECT_EQ(canvas.scene()->sceneRect(), rect);
	// The direction is a state, not a quarter turn to add: a 60 by 40 page becomes 40 by 60, and
	// asking for the same direction again leaves it so.
	view->setPageDirectValue(Graphics::DirectionTurned);
	EXPECT_EQ(canvas.scene()->sceneRect().size(), rect.size().transposed());
	view->setPageDirectValue(Graphics::DirectionTurned);
	EXPECT_EQ(canvas.scene()->sceneRect().size(), rect.size().transposed());
	EXPECT_EQ(view->Template()->getPageDirect(), Graphics::DirectionTurned);
}

// A stock record with the margins of the catalogue's labels.
[[nodiscard]] Core::Label Stock(const QString &name, float width, float height) {
	auto result = Core::Label();
	result.labelId = name;
	result.labelName = name;
	result.width = width;
	result.height = height;
	result.editTop = result.editBottom = 1.5;
	result.editLeft = result.editRight = 1.5;
	return result;
}

// A view built as a document tab builds it: put into the stack of tabs
// between the editor's side bars of a shown window, with the position
// bar; the scene is read after the view.
struct TabView {
	static constexpr auto kSides = 2 * 250;

	// The window is shown and laid out before the view exists, so the view enters a stack that
	// already has its final size. The scene is filled last and the view has to follow that change.
	explicit TabView(Core::Label label, QSize size = QSize(1000, 700))
	: header(std::make_shared<Graphics::Template>("Test", label))
	, scene(new Graphics::Scene(header))
	, window(std::make_unique<QWidget>()) {
		const auto layout = new QHBoxLayout(window.get());
		layout->setContentsMargins(0, 0, 0, 0);
		layout->setSpacing(0);
		const auto side = [&] {
			const auto result = new QWidget(window.get());
			result->setFixedWidth(kSides / 2);
			return result;
		};
		layout->addWidget(side());
		const auto stack = new QStackedWidget(window.get());
		layout->addWidget(stack, 1);
		layout->addWidget(side());
		resize(size);
		window->show();
		settle();

		view = new Graphics::View(stack, gsl::not_null(scene));
		bar = new Graphics::ItemBaseInfo(view);
		view->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
		stack->addWidget(view);
		stack->setCurrentWidget(view);
		scene->init(nlohmann::json::array(), 1.f, 0);
		auto hooks = Graphics::EditorHooks();
		hooks.currentScene = [scene = scene] { return scene; };
		// The hook keeps the address of a member, so the struct must stay in place. The guard is
		// declared last and therefore destroyed first, before the window and the main widget.
		hooks.mainWidget = [main = &main] { return main; };
		guard = std::make_unique<test::graphics::HooksGuard>(std::move(hooks));
		settle();
	}

	// The size of the view: the window is as much wider as its sides.
	void resize(QSize size) {
		// Both sides take 250 each, so a view 300 wide needs a window of 800.
		window->resize(size.width() + kSides, size.height());
	}

	// Past the rulers' delay and the queued selection follow-up: the
	// view's short timers have run.
	void settle() {
		test::FlushShortTimers(50);
	}

	// Where the rulers have their zero; a ruler's pixels count as the
	// viewport's along its axis.
	[[nodiscard]] QPointF rulerZero() const {
		// Maps the value 0 linearly from the ruler's range to its pixels: 500 pixels for -100 to
		// 400 put it at 500 * 100 / 500 = 100. The bounds must differ, and a zero outside the
		// range gives a point outside the ruler.
		const auto h = view->horizontalRuler();
		const auto v = view->verticalRuler();
		return QPointF(
			h->width() * (0. - h->lower()) / (h->upper() - h->lower()),
			v->height() * (0. - v->lower()) / (v->upper() - v->lower()));
	}

	// Where the label's printable corner is drawn in the viewport.
	[[nodiscard]] QPointF printableCorner() const {
		// mapFromScene() rounds to whole pixels, which is why the comparisons with the rulers
		// allow a difference of 1.
		return QPointF(view->mapFromScene(scene->sceneRect().topLeft()));
	}

	QWidget main;
	std::shared_ptr<Graphics::Template> header;
	Graphics::Scene *scene = nullptr;
	std::unique_ptr<QWidget> window;
	Graphics::View *view = nullptr;
	Graphics::ItemBaseInfo *bar = nullptr;
	std::unique_ptr<test::graphics::HooksGuard> guard;
};

TEST(ViewChromeTest, RulersFollowALabelSwitch) {
	auto tab = TabView(Stock("K57-60x40", 60.f, 40.f));
	const auto zoom = tab.view->zoomValue();
	const auto before = tab.printableCorner();
	EXPECT_NEAR(tab.rulerZero().x(), before.x(), 1.);
	EXPECT_NEAR(tab.rulerZero().y(), before.y(), 1.);

	// The same zoom fits the smaller label: only the switch can move the
	// rulers.
	tab.scene->setCurrentLabel(Stock("K57-40x30", 40.f, 30.f));
	tab.settle();
	// Guards the premise: a changed zoom would move the rulers by itself and the test would prove
	// nothing about the switch.
	ASSERT_EQ(tab.view->zoomValue(), zoom);
	const auto after = tab.printableCorner();
	// The corner has to move clearly, or rulers that stayed behind could still pass the check.
	ASSERT_GT(after.x() - before.x(), 40.);
	EXPECT_NEAR(tab.rulerZero().x(), after.x(), 1.);
	EXPECT_NEAR(tab.rulerZero().y(), after.y(), 1.);

	// New margins on a label of the same name and size move them too.
	auto margins = Stock("K57-40x30", 40.f, 30.f);
	margins.editLeft = margins.editRight = 5.f;
	// Id, name and size equal the current label's here, so a check on those alone would miss the
	// change from 1.5 to 5.
	tab.scene->setCurrentLabel(margins);
	tab.settle();
	const auto narrower = tab.printableCorner();
	ASSERT_GT(narrower.x() - after.x(), 10.);
	EXPECT_NEAR(tab.rulerZero().x(), narrower.x(), 1.);
}

// Whether the widget lies wholly inside the bar.
[[nodiscard]] bool InsideBar(QWidget *widget, QWidget *bar) {
	const auto rect = QRect(widget->mapTo(bar, QPoint()), widget->size());
	return bar->rect().contains(rect);
}

TEST(ViewChromeTest, PositionBarOfAFirstTab) {
	// The first tab is shown in a narrow window: the bar takes two rows
	// when it is shown, and the ruler stands right below them.
	auto tab = TabView(Stock("K57-60x40", 60.f, 40.f), QSize(300, 700));
	const auto bar = tab.bar;
	const auto ruler = tab.view->horizontalRuler();
	const auto corner = st::cornerSize;
	// Checked after each change of width: the ruler begins where the bar ends, and the viewport
	// begins one pixel past the ruler's corner.
	const auto placed = [&](const char *where) {
		EXPECT_EQ(ruler->y(), bar->height()) << where;
		EXPECT_EQ(Margins(tab.view).y(), bar->height() + corner.height() + 1)
			<< where;
	};
	EXPECT_TRUE(bar->twoRows());
	placed("first shown");
	// The window grows: one row, the ruler follows it up.
	tab.resize(QSize(1000, 700));
	tab.settle();
	EXPECT_FALSE(bar->twoRows());
	EXPECT_EQ(bar->height(), st::baseInfo.height);
	placed("grown");

	const auto element = new test::graphics::PlainElement();
	// The scene owns the element from here on.
	tab.scene->addItem(element);
	element->setRect(QRectF(0., 0., 80., 40.), true);
	element->setSelected(true);
	tab.settle();
	ASSERT_TRUE(bar->field(Graphics::ItemBaseInfo::Width)->isEnabled());
	const auto field = [&](int i) {
		return bar->field(Graphics::ItemBaseInfo::Field(i));
	};
	const auto geometry = [&](int i) {
		return QRect(field(i)->mapTo(bar, QPoint()), field(i)->size());
	};
	// The one-row places of the four fields, kept to compare with after the window has been
	// narrow.
	auto wide = std::vector<QRect>();
	for (auto i = 0; i != 4; ++i) {
		wide.push_back(geometry(i));
	}
	// The smallest window and back: one row again, where it was.
	for (const auto width : { 360, 1000 }) {
		tab.resize(QSize(width, 700));
		tab.settle();
		EXPECT_EQ(bar->twoRows(), width == 360) << width;
		placed(width == 360 ? "smallest" : "grown again");
		for (auto i = 0; i != 4; ++i) {
			EXPECT_TRUE(InsideBar(field(i), bar)) << width << " field " << i;
		}
	}
	for (auto i = 0; i != 4; ++i) {
		// Going to 360 and back must restore the exact places, so no shift may remain from the
		// two-row layout.
		EXPECT_EQ(geometry(i), wide[i]) << "field " << i;
		EXPECT_EQ(geometry(i).y(), wide[0].y()) << "field " << i;
	}
}

// Typing into a text element widens its box: the bar's width follows it
// while it is typed, not only at the next selection.
TEST(ViewChromeTest, PositionBarFollowsATextWhileItIsTyped) {
	auto tab = TabView(Stock("K57-60x40", 60.f, 40.f));
	const auto text = dynamic_cast<Graphics::Item::Text*>(
		tab.scene->addText("Ab", QPointF(24., 24.)));
	ASSERT_NE(text, nullptr);
	text->setSelected(true);
	const auto width = tab.bar->field(Graphics::ItemBaseInfo::Width);
	// Worked out anew from the text's present box at each call, with one decimal as in the field,
	// so it grows along with the typing.
	const auto shown = [&] {
		return QString::number(
			Graphics::ItemBaseInfo::PixelsToMM(text->paintRect().width(), true),
			'f',
			1);
	};
	// The selection reaches the bar later than setSelected(), so the field is polled and not read
	// at once.
	ASSERT_TRUE(test::WaitFor([&] { return width->text() == shown(); }))
		<< width->text().toStdString() << " " << shown().toStdString();

	const auto viewport = tab.view->viewport();
	// Typed keys need an active window and the focus on the canvas.
	QApplication::setActiveWindow(tab.window.get());
	viewport->setFocus();
	const auto point = tab.view->mapFromScene(
		text->sceneContentRect().center());
	QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
	QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
	ASSERT_TRUE(test::WaitFor([&] { return text->isEditing(); }));
	const auto before = text->paintRect().width();
	// Puts the cursor behind the present text, so the typed letters add to it and the box can only
	// widen.
	QTest::keyClick(viewport, Qt::Key_End);
	QTest::keyClicks(viewport, "cdefghijk lmnop");
	ASSERT_TRUE(test::WaitFor([&] {
		return text->paintRect().width() > before + 40.;
	}));
	// The element stayed selected throughout, so no new selection can have refreshed the width
	// field.
	EXPECT_TRUE(text->isSelected());
	EXPECT_EQ(width->text().toStdString(), shown().toStdString());
}

TEST(ViewStreamsTest, SelectionTwoTurnsLaterAndElementCount) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	auto selections = Recorder<QList<QGraphicsItem*>>();
	selections.listen(view->selectedChanges());
	auto counts = Recorder<int>();
	counts.listen(view->itemsNumsChanged());

	const auto element = canvas.add(
		std::make_unique<test::graphics::PlainElement>(),
		QRectF(0, 0, 40, 40));
	// Two turns of the event loop, because the report of a selection is queued twice over.
	QApplication::processEvents();
	QApplication::processEvents();
	EXPECT_EQ(counts.values, std::vector<int>{ 1 });
	// Drops what adding the element may have reported, so that the selection below is counted
	// alone.
	selections.values.clear();

	element->setSelected(true);
	// Nothing is sent from within setSelected() itself; a listener sees the change two turns
	// later.
	EXPECT_TRUE(selections.values.empty());
	QApplication::processEvents();
	QApplication::processEvents();
	ASSERT_EQ(selections.values.size(), 1u);
	EXPECT_EQ(selections.values[0], QList<QGraphicsItem*>{ element });

	// A scene change that leaves the number of elements as it was must not send the number again.
	canvas.scene()->update();
	QApplication::processEvents();
	EXPECT_EQ(counts.values, std::vector<int>{ 1 });

	EXPECT_FALSE(view->allSelectedContainLocked());
	element->setLocked(true);
	EXPECT_TRUE(view->allSelectedIsLocked());
	EXPECT_FALSE(view->cuttable());
	element->setSelected(false);
	// With nothing selected "all are locked" holds and "some are locked" does not, so a caller who
	// needs a locked element must also check that there is a selection.
	EXPECT_TRUE(view->allSelectedIsLocked());
	EXPECT_FALSE(view->allSelectedContainLocked());
}

TEST(ViewNudgeTest, ArrowKeysMoveThroughTheBar) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	const auto bar = new Graphics::ItemBaseInfo(nullptr);
	view->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
	auto changes = Recorder<Graphics::BaseInfoChange>();
	changes.listen(bar->baseInfoChangedNotice());

	// Without a selection the key changes nothing.
	QTest::keyClick(view, Qt::Key_Right);
	EXPECT_TRUE(changes.values.empty());

	const auto element = canvas.add(
		std::make_unique<test::graphics::PlainElement>(),
		QRectF(80, 80, 40, 40));
	element->setSelected(true);
	// Handed over directly, since the view's own report of the selection would come only some
	// turns later.
	bar->onSelectedItemsChanged({ element });
	QTest::keyClick(view, Qt::Key_Down);
	ASSERT_EQ(changes.values.size(), 1u);
	const auto [field, old, now] = changes.values[0];
	EXPECT_EQ(field, 2);
	// The nudge is 0.1 mm, as the recording bar shows for the Left key; in the notice it appears
	// as 0.8, which is 8 units to the millimetre.
	EXPECT_NEAR(now - old, 0.8, 1e-9);
}

// A press through the window system, as the pointer would give it.
void ClickThroughWindow(QWidget *widget) {
	const auto window = widget->window();
	const auto at = widget->mapTo(window, widget->rect().center());
	QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

// Samples near the left edge at half height, far enough in to miss a thin border.
[[nodiscard]] QColor FieldBackground(QWidget *field) {
	return field->grab().toImage().pixelColor(3, field->height() / 2);
}

TEST(ViewBarKeysTest, LineFieldsKeepTheirKeysAndReadOnlyOnesLookIt) {
	auto canvas = test::graphics::Canvas();
	const auto view = canvas.view();
	const auto bar = new Graphics::ItemBaseInfo(nullptr);
	view->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));
	view->activateWindow();
	// Focus is only given in an active window, so the checks below would mean nothing without
	// this.
	ASSERT_TRUE(QTest::qWaitForWindowActive(view));
	auto options = test::graphics::ElementOptions();
	options.kind = int(Core::GraphicsType::Line);
	const auto line = canvas.add(
		std::make_unique<test::graphics::PlainElement>(options),
		QRectF(80, 80, 40, 4));
	line->setSelected(true);
	canvas.settle();
	const auto x = bar->field(Graphics::ItemBaseInfo::X);
	const auto width = bar->field(Graphics::ItemBaseInfo::Width);
	ASSERT_TRUE(x->isEnabled());
	ASSERT_FALSE(width->isEnabled());
	// Keys go to the window and from there to whatever has the focus, which is exactly what is
	// under test.
	const auto window = view->window()->windowHandle();
	const auto deleteKeys = { Qt::Key_Backspace, Qt::Key_Delete };

	// The position field takes the focus; what is typed stays there.
	view->setFocus();
	ClickThroughWindow(x);
	EXPECT_TRUE(x->hasFocus());
	for (const auto key : deleteKeys) {
		QTest::keyClick(window, key);
	}
	QTest::keyClick(window, Qt::Key_Return);
	QTest::keyClick(window, Qt::Key_Escape);
	canvas.settle();
	// Still being in the scene is the sign that none of the keys deleted the line.
	EXPECT_EQ(line->scene(), canvas.scene());

	// A press on the read-only width takes the focus from the canvas, so
	// the keys that follow delete nothing either.
	view->setFocus();
	ClickThroughWindow(width);
	EXPECT_FALSE(view->hasFocus());
	for (const auto key : deleteKeys) {
		QTest::keyClick(window, key);
	}
	canvas.settle();
	EXPECT_EQ(line->scene(), canvas.scene());

	// Read-only fields are drawn so, editable ones plain white.
	EXPECT_EQ(FieldBackground(x), QColor(Qt::white));
	EXPECT_NE(FieldBackground(width), QColor(Qt::white));

	// The canvas itself still deletes the selection.
	view->setFocus();
	QTest::keyClick(window, Qt::Key_Delete);
	canvas.settle();
	// Deleting takes the line out of the scene without destroying it, so the pointer may still be
	// read here.
	EXPECT_EQ(line->scene(), nullptr);
}

// A top bar that records what the view hands it.
class RecordingBar final : public Graphics::ViewTopBar {
public:
	using ViewTopBar::ViewTopBar;

	void onSelectedItemsChanged(const QList<QGraphicsItem*> &items) override {
		lists.push_back(items);
	}
	bool applyDeltaMM(int axis, double delta) override {
		nudges.push_back({ axis, delta });
		// Reports each nudge as handled.
		return true;
	}

	std::vector<QList<QGraphicsItem*>> lists;
	std::vector<std::pair<int, double>> nudges;

};

TEST(ViewStreamsTest, SceneStreamsReachTheChrome) {
	// Much larger than the 400 by 300 view, so both scroll bars have a range to pan in.
	auto canvas = test::graphics::Canvas(QSizeF(3000., 3000.));
	const auto view = canvas.view();
	view->resize(400, 300);
	canvas.settle();
	// The streams are fired by hand in place of the scene's own mouse handling.
	auto &impl = canvas.scene()->impl();
	const auto bar = new RecordingBar(nullptr);
	view->setTopBar(object_ptr<Graphics::ViewTopBar>(bar));

	// A placement cursor is taken, the scene's no-choice cursor is not.
	impl.chooseChanged.fire(QCursor(Qt::CrossCursor));
	EXPECT_EQ(view->viewport()->cursor().shape(), Qt::CrossCursor);
	impl.chooseChanged.fire(canvas.scene()->makeCursor());
	EXPECT_EQ(view->viewport()->cursor().shape(), Qt::CrossCursor);
	auto shape = QPixmap(8, 8);
	shape.fill(Qt::black);
	impl.chooseChanged.fire(QCursor(shape));
	EXPECT_EQ(view->viewport()->cursor().shape(), Qt::BitmapCursor);

	// Panning moves the scroll bars against the offset, not below 0.
	const auto h = view->horizontalScrollBar();
	const auto v = view->verticalScrollBar();
	// A shorter range would cut setValue(100) down and spoil the sums below.
	ASSERT_GT(h->maximum(), 100);
	ASSERT_GT(v->maximum(), 100);
	h->setValue(100);
	v->setValue(100);
	// The offset is subtracted: 100 - 30 = 70 across and 100 + 20 = 120 down. The next one would
	// give -430 and -380, and both bars stop at 0.
	impl.pressedMouseMoved.fire(QPoint(30, -20));
	EXPECT_EQ(h->value(), 70);
	EXPECT_EQ(v->value(), 120);
	impl.pressedMouseMoved.fire(QPoint(500, 500));
	EXPECT_EQ(h->value(), 0);
	EXPECT_EQ(v->value(), 0);

	const auto element = canvas.add(
		std::make_unique<test::graphics::PlainElement>(),
		QRectF(80, 80, 40, 40));
	// Leaves out lists that came with the adding, so the one counted below is from the geometry
	// stream.
	bar->lists.clear();
	impl.itemsGeometryChanging.fire(QList<QGraphicsItem*>{ element });
	ASSERT_EQ(bar->lists.size(), 1u);
	EXPECT_EQ(bar->lists[0], QList<QGraphicsItem*>{ element });

	// The row pager follows the binding's row count and shown row.
	const auto pager = view->excelPreview();
	EXPECT_TRUE(pager->isHidden());
	impl.selectExcelRowCountChanged.fire(5);
	EXPECT_FALSE(pager->isHidden());
	EXPECT_EQ(pager->count(), 5);
	impl.rowIndexEvents.fire(3);
	EXPECT_EQ(pager->index(), 3);
	// A count of 0 hides the pager again.
	impl.selectExcelRowCountChanged.fire(0);
	EXPECT_TRUE(pager->isHidden());

	// No nudge without a selection or while a text is edited in place.
	QTest::keyClick(view, Qt::Key_Left);
	element->setSelected(true);
	canvas.scene()->setTextEditing(true);
	QTest::keyClick(view, Qt::Key_Left);
	// Covers both presses so far: the first had no selection, the second had one while a text was
	// being edited.
	EXPECT_TRUE(bar->nudges.empty());
	canvas.scene()->setTextEditing(false);
	QTest::keyClick(view, Qt::Key_Left);
	ASSERT_EQ(bar->nudges.size(), 1u);
	// Axis 0 is the horizontal one, and Left gives a negative step.
	EXPECT_EQ(bar->nudges[0].first, 0);
	EXPECT_DOUBLE_EQ(bar->nudges[0].second, -0.1);

	// A table with a cell range selected keeps the arrow keys for its cells.
	element->setSelected(false);
	const auto table = new Graphics::Item::Table(QPointF(200., 200.), nullptr);
	canvas.scene()->addItem(table);
	table->setSelected(true);
	// Row 0, columns 0 to 1: two cells, enough to count as a selected range.
	table->tableWidget()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
	ASSERT_TRUE(table->isSelectedRange());
	QTest::keyClick(view, Qt::Key_Down);
	EXPECT_EQ(bar->nudges.size(), 1u);
	table->tableWidget()->clearSelection();
	// Once the cells are released the same key moves the selected table again, so the count rises
	// from 1 to 2.
	QTest::keyClick(view, Qt::Key_Down);
	EXPECT_EQ(bar->nudges.size(), 2u);
}

TEST(ViewStreamsTest, CentreGuideThreshold) {
	// Below 100 the threshold grows as the zoom falls, 0.4 * 100 / zoom: 50 gives 0.8 and 10 gives
	// 4. From 100 up it stays at 0.4, and a zoom of 0 gives 0.4 as well instead of a division by
	// zero.
	for (const auto &[zoom, threshold] : std::vector<std::pair<int, double>>{
			{ 100, 0.4 },
			{ 50, 0.8 },
			{ 10, 4. },
			{ 99, 0.4 * 100. / 99. },
			{ 500, 0.4 },
			{ 0, 0.4 },
		}) {
		EXPECT_DOUBLE_EQ(Graphics::CentreGuideThreshold(zoom), threshold) << zoom;
	}
}

} // namespace
