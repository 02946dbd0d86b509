/*
 * Compares painting a Ui::RoundRect with filling an antialiased path, at radii 4 and 20, and times
 * event delivery to a widget with 0, 1 and 8 listeners. The painting benchmarks read
 * st::themeColor, so main starts the style manager before it runs them and stops it after the last
 * one.
 */
#include "styles/style_widgets.h"
#include "ui/round_rect.h"
#include "ui/rp_widget.h"
#include "ui/style/style_core.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

namespace {

// Corners, sides and centre together cover the whole rectangle, as the filled path does.
constexpr auto kAllParts = RectPart::AllCorners
	| RectPart::Top
	| RectPart::Left
	| RectPart::Center
	| RectPart::Right
	| RectPart::Bottom;

// The rounded rectangle from its corner images, against the antialiased
// path it stands in for.
void BM_RoundRectFromCorners(benchmark::State &state) {
	auto target = QImage(320, 120, QImage::Format_ARGB32_Premultiplied);
	// Constructed outside the loop, so only paint() is timed; the path below is rebuilt on every
	// pass.
	const auto rect = Ui::RoundRect(int(state.range(0)), st::themeColor);
	for (auto _ : state) {
		auto p = QPainter(&target);
		rect.paint(p, target.rect(), kAllParts);
		p.end();
		benchmark::DoNotOptimize(target.bits());
	}
}
BENCHMARK(BM_RoundRectFromCorners)->Arg(4)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_RoundRectAntialiasedPath(benchmark::State &state) {
	auto target = QImage(320, 120, QImage::Format_ARGB32_Premultiplied);
	const auto radius = double(state.range(0));
	for (auto _ : state) {
		auto p = QPainter(&target);
		p.setRenderHint(QPainter::Antialiasing);
		auto path = QPainterPath();
		path.addRoundedRect(QRectF(target.rect()), radius, radius);
		p.fillPath(path, st::themeColor->b);
		p.end();
		benchmark::DoNotOptimize(target.bits());
	}
}
BENCHMARK(BM_RoundRectAntialiasedPath)->Arg(4)->Arg(20)->Unit(benchmark::kMicrosecond);

// An event through the reactive widget with and without listeners.
void BM_RpWidgetEvent(benchmark::State &state) {
	auto widget = Ui::RpWidget();
	// Holds the subscriptions; declared after the widget, it is destroyed first and ends them
	// while the widget still exists.
	auto lifetime = rpl::lifetime();
	auto seen = 0;
	for (auto i = 0; i != state.range(0); ++i) {
		widget.events() | rpl::start_with_next([&](gsl::not_null<QEvent*>) {
			++seen;
		}, lifetime);
	}
	// sendEvent delivers at once and does not take ownership, so one event on the stack serves
	// every pass.
	auto event = QEvent(QEvent::User);
	for (auto _ : state) {
		QCoreApplication::sendEvent(&widget, &event);
	}
	benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_RpWidgetEvent)->Arg(0)->Arg(1)->Arg(8);

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
		qputenv("QT_QPA_PLATFORM", "offscreen");
	}
	// Removes Qt's own options from argc and argv before the benchmark library parses the rest.
	QApplication app(argc, argv);
	style::startManager(style::Scale());
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	style::stopManager();
	return 0;
}
