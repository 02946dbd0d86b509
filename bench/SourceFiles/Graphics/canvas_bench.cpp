// The canvas under the pointer and the keyboard: a full label of 200
// elements (texts, Code 128, QR codes, rectangles, lines) on 100 x 60 mm in
// a 1200 x 800 view at 100 %, against the same label with 20. Each step is
// a real event sent to the viewport, timed until the view has painted the
// frame it leads to: one element dragged, every selected element dragged,
// a rubber-band sweep, a Ctrl+wheel zoom step, Select All until its frame
// has settled, and an arrow-key nudge of the whole selection. The counters
// give the median and the 95th percentile of a step in milliseconds.
#include "Graphics/Item/item_stroke_cache.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/item_base_info.h"
#include "Graphics/widgets/ruler_bar.h"
#include "lang/lang_instance.h"
#include "support/pump_events.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_font.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsItem>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

std::shared_ptr<Graphics::Template> Header() {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Bench";
	label.width = 100.f;
	label.height = 60.f;
	return std::make_shared<Graphics::Template>("Bench", label);
}

void Settle() {
	for (auto i = 0; i != 3; ++i) {
		QCoreApplication::processEvents(QEventLoop::AllEvents);
	}
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
	explicit PaintCounter(QWidget *widget) {
		widget->installEventFilter(this);
	}
	[[nodiscard]] int count() const {
		return _count;
	}

protected:
	bool eventFilter(QObject *watched, QEvent *e) override {
		if (e->type() == QEvent::Paint) {
			++_count;
		}
		return QObject::eventFilter(watched, e);
	}

private:
	int _count = 0;

};

// The label in a shown view, with the position bar the arrow keys go
// through.
class Canvas final {
public:
	explicit Canvas(int elements)
	: _view(std::make_unique<Graphics::View>(nullptr, Header())) {
		_view->setTopBar(object_ptr<Graphics::ViewTopBar>(
			new Graphics::ItemBaseInfo(nullptr)));
		_view->resize(1200, 800);
		_view->show();
		const auto s = scene();
		s->init(nlohmann::json::array(), 1.f, 0);
		_view->setZoomValue(100);
		const auto area = s->sceneRect();
		const auto columns = 20;
		const auto rows = (elements + columns - 1) / columns;
		const auto cellWidth = area.width() / columns;
		const auto cellHeight = area.height() / std::max(rows, 1);
		for (auto i = 0; i != elements; ++i) {
			const auto pos = QPointF(
				area.left() + (i % columns) * cellWidth + 2.,
				area.top() + (i / columns) * cellHeight + 2.);
			switch (i % 5) {
			case 0: s->addText(QString("Item %1").arg(i), pos); break;
			case 1: s->addBarCode(pos); break;
			case 2: s->addQrCode(pos); break;
			case 3: s->addShape(pos); break;
			case 4: s->addLine(pos); break;
			}
		}
		s->clearSelection(nullptr);
		// A new label finishes the work it starts on timers (the texts'
		// emoji runs among them): the steps measure dragging, not the start.
		test::PumpEventsFor(400);
		_paints = std::make_unique<PaintCounter>(viewport());
	}

	[[nodiscard]] Graphics::View *view() const {
		return _view.get();
	}
	[[nodiscard]] Graphics::Scene *scene() const {
		return _view->scene();
	}
	[[nodiscard]] QWidget *viewport() const {
		return _view->viewport();
	}
	// Paints of the viewport since the label was made.
	[[nodiscard]] int paints() const {
		return _paints->count();
	}
	[[nodiscard]] QPoint at(QPointF scenePoint) const {
		return _view->mapFromScene(scenePoint);
	}

	void mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
		auto e = QMouseEvent(
			type,
			point,
			viewport()->mapToGlobal(point),
			(type == QEvent::MouseMove) ? Qt::NoButton : Qt::LeftButton,
			buttons,
			Qt::NoModifier);
		QCoreApplication::sendEvent(viewport(), &e);
	}
	void press(QPoint point) {
		mouse(QEvent::MouseButtonPress, point, Qt::LeftButton);
	}
	void move(QPoint point) {
		mouse(QEvent::MouseMove, point, Qt::LeftButton);
	}
	void release(QPoint point) {
		mouse(QEvent::MouseButtonRelease, point, Qt::NoButton);
		Settle();
	}
	void key(int key, Qt::KeyboardModifiers modifiers = {}) {
		auto e = QKeyEvent(QEvent::KeyPress, key, modifiers);
		QCoreApplication::sendEvent(_view.get(), &e);
		auto up = QKeyEvent(QEvent::KeyRelease, key, modifiers);
		QCoreApplication::sendEvent(_view.get(), &up);
	}
	void wheel(bool in) {
		const auto point = QPointF(viewport()->rect().center());
		auto e = QWheelEvent(
			point,
			QPointF(viewport()->mapToGlobal(point.toPoint())),
			QPoint(),
			QPoint(0, in ? 120 : -120),
			Qt::NoButton,
			Qt::ControlModifier,
			Qt::NoScrollPhase,
			false);
		QCoreApplication::sendEvent(viewport(), &e);
	}

	// The viewport point of the centre of the n-th element from the top of
	// the stacking order.
	[[nodiscard]] QPoint elementPoint(int n) const {
		const auto items = scene()->itemList(false);
		const auto item = items[n % items.size()];
		return at(item->sceneBoundingRect().center());
	}

	// Selects the first n elements of the stacking order.
	void select(int n) {
		scene()->clearSelection(nullptr);
		Settle();
		const auto items = scene()->itemList(false);
		for (auto i = 0; i != std::min(n, int(items.size())); ++i) {
			items[i]->setSelected(true);
		}
		Settle();
	}

private:
	std::unique_ptr<Graphics::View> _view;
	std::unique_ptr<PaintCounter> _paints;

};

// One timed step: the action, then every event it posted (the paint
// among them) until the queue is empty.
// Adds the viewport paints of the step to paints. Kept out of line so that
// a profiler can count one step.
[[gnu::noinline]] double TimeStep(
		const Canvas &canvas,
		int &paints,
		const std::function<void()> &action) {
	const auto before = canvas.paints();
	auto timer = QElapsedTimer();
	timer.start();
	action();
	Settle();
	const auto result = double(timer.nsecsElapsed()) / 1e9;
	paints += canvas.paints() - before;
	return result;
}

void Report(
		benchmark::State &state,
		std::vector<double> samples,
		int elements,
		int paints) {
	std::sort(samples.begin(), samples.end());
	const auto at = [&](double share) {
		return samples.empty()
			? 0.
			: samples[std::min(samples.size() - 1, size_t(share * double(samples.size())))];
	};
	state.counters["elements"] = elements;
	state.counters["p50_ms"] = at(0.5) * 1000.;
	state.counters["p95_ms"] = at(0.95) * 1000.;
	state.counters["paints_per_step"] = samples.empty()
		? 0.
		: double(paints) / double(samples.size());
}

// Arguments: elements on the label, elements selected before the press
// (0: the pressed element alone, nothing selected before).
void BM_DragStep(benchmark::State &state) {
	const auto elements = int(state.range(0));
	const auto selected = int(state.range(1));
	auto canvas = Canvas(elements);
	if (selected) {
		canvas.select(selected);
	}
	const auto from = canvas.elementPoint(0);
	canvas.press(from);
	Settle();
	auto samples = std::vector<double>();
	auto paints = 0;
	auto step = 0;
	for (auto _ : state) {
		// Back and forth over 40 pixels, a few pixels a step.
		const auto phase = step++ % 20;
		const auto dx = (phase < 10) ? phase * 4 : (20 - phase) * 4;
		const auto seconds = TimeStep(canvas, paints, [&] {
			canvas.move(from + QPoint(dx + 1, dx / 2 + 1));
		});
		state.SetIterationTime(seconds);
		samples.push_back(seconds);
	}
	state.counters["moved"] = double(canvas.scene()->selectedItemList(false).size());
	canvas.release(from);
	Report(state, std::move(samples), elements, paints);
}
BENCHMARK(BM_DragStep)
	->Args({ 20, 0 })
	->Args({ 20, 20 })
	->Args({ 200, 0 })
	->Args({ 200, 50 })
	->Args({ 200, 100 })
	->Args({ 200, 200 })
	->UseManualTime()
	->Unit(benchmark::kMillisecond);

// A rubber band from outside the label growing and shrinking over it.
void BM_RubberBandStep(benchmark::State &state) {
	const auto elements = int(state.range(0));
	auto canvas = Canvas(elements);
	const auto area = canvas.scene()->sceneRect();
	const auto from = canvas.at(area.topLeft()) - QPoint(20, 20);
	canvas.press(from);
	Settle();
	const auto span = canvas.at(area.bottomRight()) - from;
	auto samples = std::vector<double>();
	auto paints = 0;
	auto step = 0;
	for (auto _ : state) {
		const auto phase = step++ % 40;
		const auto share = (phase < 20) ? phase : (40 - phase);
		const auto seconds = TimeStep(canvas, paints, [&] {
			canvas.move(from + span * (share + 1) / 21);
		});
		state.SetIterationTime(seconds);
		samples.push_back(seconds);
	}
	canvas.release(from);
	Report(state, std::move(samples), elements, paints);
}
BENCHMARK(BM_RubberBandStep)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ZoomWheelStep(benchmark::State &state) {
	const auto elements = int(state.range(0));
	auto canvas = Canvas(elements);
	auto samples = std::vector<double>();
	auto paints = 0;
	auto step = 0;
	for (auto _ : state) {
		const auto in = (step++ % 2 == 0);
		const auto seconds = TimeStep(canvas, paints, [&] { canvas.wheel(in); });
		state.SetIterationTime(seconds);
		samples.push_back(seconds);
	}
	Report(state, std::move(samples), elements, paints);
}
BENCHMARK(BM_ZoomWheelStep)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// Select All from nothing selected, until its frame has settled.
void BM_SelectAll(benchmark::State &state) {
	const auto elements = int(state.range(0));
	auto canvas = Canvas(elements);
	auto samples = std::vector<double>();
	auto paints = 0;
	for (auto _ : state) {
		canvas.scene()->clearSelection(nullptr);
		Settle();
		const auto seconds = TimeStep(canvas, paints, [&] { canvas.scene()->selectAll(); });
		state.SetIterationTime(seconds);
		samples.push_back(seconds);
	}
	state.counters["selected"] = double(canvas.scene()->selectedItemList(false).size());
	Report(state, std::move(samples), elements, paints);
}
BENCHMARK(BM_SelectAll)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// An arrow key with every element selected, right and left in turn.
void BM_NudgeAll(benchmark::State &state) {
	const auto elements = int(state.range(0));
	auto canvas = Canvas(elements);
	canvas.select(elements);
	canvas.view()->setFocus();
	auto samples = std::vector<double>();
	auto paints = 0;
	auto step = 0;
	for (auto _ : state) {
		const auto key = (step++ % 2 == 0) ? Qt::Key_Right : Qt::Key_Left;
		const auto seconds = TimeStep(canvas, paints, [&] { canvas.key(key); });
		state.SetIterationTime(seconds);
		samples.push_back(seconds);
	}
	Report(state, std::move(samples), elements, paints);
}
BENCHMARK(BM_NudgeAll)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	QApplication app(argc, argv);
	// For comparison: every outline stroked again in each frame.
	Graphics::Item::StrokeCache::SetEnabled(
		qEnvironmentVariableIsEmpty("KORVID_CANVAS_STROKE_EVERY_FRAME"));
	// For comparison: the rulers drawn again in each frame.
	Graphics::RulerBar::SetCacheEnabled(
		qEnvironmentVariableIsEmpty("KORVID_CANVAS_RULERS_EVERY_FRAME"));
	style::internal::StartFonts();
	style::startManager(style::Scale());
	auto lang = std::make_unique<Lang::Instance>();
	Lang::SetInstance(lang.get());
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	Lang::SetInstance(nullptr);
	lang = nullptr;
	style::stopManager();
	return 0;
}
