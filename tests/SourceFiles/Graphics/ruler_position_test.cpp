/*
 * Checks how ruler ticks and numbers are computed and painted, and how the position bar shows,
 * enables and reports the geometry of selected elements. The ruler tests go from pure functions on
 * a RulerScale to a live RulerBar: its range is set first, then a copy of its scale is adjusted
 * and handed to labels(). The painting test takes two rulers through the same steps, one with the
 * picture cache on and one with it off, and compares the images. The position bar tests share
 * BarFixture, which places elements on a canvas and gathers change notices; expected values follow
 * from 8 pixels per millimetre.
 */
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/item_base_info.h"
#include "Graphics/widgets/info_custom_spin_box.h"
#include "Graphics/widgets/ruler_bar.h"
#include "graphics_fixture.h"
#include "ui/style/style_core_scale.h"

#include <QtGui/QImage>
#include <QtWidgets/QGraphicsView>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Graphics::ItemBaseInfo;
using Graphics::RulerBar;
using Graphics::RulerLabel;
using Graphics::RulerScale;

// Pins the shortening to "k" to millimetres: 2000 becomes "2k", while 1000 and 2500 stay in full,
// and so does 2000 in inches. The 1e-12 and 12.000000000001 cases demand that floating-point
// residue from stepping never reaches the text.
TEST(RulerTest, LabelsFollowTheUnit) {
	struct Case {
		double value;
		bool mm;
		const char *text;
	};
	const auto cases = std::vector<Case>{
		{ 2000., true, "2k" },
		{ -3000., true, "-3k" },
		{ 1000., true, "1000" },
		{ 2500., true, "2500" },
		{ 2000., false, "2000" },
		{ 0., false, "0" },
		{ 1e-12, true, "0" },
		{ 0.25, false, "0.25" },
		{ 0.5, false, "0.5" },
		{ 0.75, false, "0.75" },
		{ -0.75, false, "-0.75" },
		{ 1.25, false, "1.25" },
		{ 2.25, false, "2.25" },
		{ -1.5, false, "-1.5" },
		{ 1., false, "1" },
		{ 12.000000000001, true, "12" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(RulerLabel(c.value, c.mm), c.text) << c.value;
	}
}

TEST(RulerTest, TicksOfAHundredMillimetres) {
	const auto ticks = Graphics::ComputeRulerTicks(RulerScale{
		.lower = 0.,
		.upper = 100.,
		.maxSize = 100.,
		.length = 800,
		.thickness = 16,
		.digitHeight = 14,
		.minStep = 5,
		.millimetres = true,
	});
	// Stops the test here on an empty result, because front() and back() below need at least one
	// tick.
	ASSERT_FALSE(ticks.empty());
	auto labeled = std::vector<double>();
	for (const auto &tick : ticks) {
		EXPECT_GE(tick.position, 0);
		// Both ends count as inside: at 8 pixels per millimetre the tick of 100 stands exactly on
		// pixel 800.
		EXPECT_LE(tick.position, 800);
		if (tick.labeled) {
			// Values are kept in the order they come, so the comparison below also fixes the order
			// of the labelled ticks.
			labeled.push_back(tick.value);
		}
	}
	// 8 pixels per mm; 3 digits of 14 need a step above 86 pixels: 25 mm.
	EXPECT_EQ(labeled, (std::vector<double>{ 0., 25., 50., 75., 100. }));
	// Coarser levels have longer ticks.
	EXPECT_GT(ticks.back().length, ticks.front().length);
}

TEST(RulerTest, ZeroIsAlwaysLabeledAndBadRangesDrawNothing) {
	// 200 pixels for 2000 units is a tenth of a pixel per unit, so few numbers fit, yet 0 has to
	// be among them. The minimum step is left at its default.
	auto crowded = RulerScale{
		.lower = -1000.,
		.upper = 1000.,
		.maxSize = 100000.,
		.length = 200,
		.thickness = 16,
		.digitHeight = 14,
		.millimetres = true,
	};
	auto zero = false;
	for (const auto &tick : Graphics::ComputeRulerTicks(crowded)) {
		// The comparison is exact: a zero reached by adding up steps and left at, say, 1e-13 would
		// fail.
		zero = zero || (tick.labeled && tick.value == 0.);
	}
	EXPECT_TRUE(zero);

	const auto infinity = std::numeric_limits<double>::infinity();
	// An empty, an infinite and a not-a-number range. The span computed from each is 0, infinity
	// and NaN in turn, and none may yield a tick or an endless loop.
	for (const auto &[lower, upper] : std::vector<std::pair<double, double>>{
			{ 0., 0. },
			{ -infinity, infinity },
			{ 0., std::nan("") } }) {
		auto scale = crowded;
		scale.lower = lower;
		scale.upper = upper;
		scale.maxSize = upper - lower;
		EXPECT_TRUE(Graphics::ComputeRulerTicks(scale).empty()) << lower;
	}
}

// An inch ruler at the zoom where every fourth quarter inch is labelled:
// each number reads the value where it stands, lies whole inside the
// ruler in the font it is painted in, and one that the ruler's start would
// cut is left out.
TEST(RulerTest, InchNumbersReadTheirValueAndAreNeverCut) {
	// Declared ahead of the rulers that take its address, so it outlives them.
	auto parent = QGraphicsView();
	for (const auto orientation : { Qt::Horizontal, Qt::Vertical }) {
		SCOPED_TRACE(orientation);
		auto ruler = RulerBar(orientation, &parent);
		const auto size = (orientation == Qt::Horizontal)
			? QSize(600, 16)
			: QSize(16, 600);
		ruler.resize(size);
		auto font = ruler.font();
		font.setPixelSize(style::ConvertScale(10));
		const auto metrics = QFontMetrics(font);
		struct Case {
			double lower;
			std::vector<QString> texts;
		};
		for (const auto &c : {
				Case{ -0.75, { "0", "1", "2" } },
				Case{ -0.6, { "0", "1", "2" } },
				Case{ -1.1, { "-1", "0", "1", "2" } } }) {
			SCOPED_TRACE(c.lower);
			// 3.35 inches on 600 pixels is about 179 pixels per inch. From -1.1 the tick of -1
			// stands about 18 pixels in, so "-1" is expected; from -0.75 it would fall about 45
			// pixels before the start.
			const auto upper = c.lower + 3.35;
			ruler.setRange(c.lower, upper, upper - c.lower);
			// A copy: the unit and digit height set on it reach labels() as an argument and leave
			// the ruler's own scale alone. The fixed digit height keeps the expected step from
			// depending on a measured font.
			auto scale = ruler.scale();
			scale.millimetres = false;
			scale.digitHeight = 15;
			auto texts = std::vector<QString>();
			for (const auto &[text, rect] : ruler.labels(scale)) {
				texts.push_back(text);
				// Numbers run along the ruler, so on the vertical one the text's advance is held
				// against the height of its rectangle.
				const auto along = (orientation == Qt::Horizontal)
					? rect.width()
					: rect.height();
				EXPECT_GE(along, metrics.horizontalAdvance(text)) << text.toStdString();
				EXPECT_TRUE(QRect(QPoint(), size).contains(rect))
					<< text.toStdString() << " at " << rect.x() << "," << rect.y();
			}
			EXPECT_EQ(texts, c.texts);
		}
	}
}

// The value a ruler's number reads.
[[nodiscard]] double ReadRulerLabel(const QString &text) {
	return text.endsWith('k')
		? text.chopped(1).toDouble() * 1000.
		: text.toDouble();
}

// At every zoom step of the view, in both units, on both rulers and with
// the label scrolled to a few places: every number reads the value at the
// tick it stands beside, the numbers follow in one even step that counts
// from 0, and no two of them overlap.
TEST(RulerTest, NumbersStandAtTheirPlaceAtEveryZoomAndUnit) {
	auto canvas = test::graphics::Canvas(QSizeF(400., 240.));
	const auto view = canvas.view();
	view->resize(900, 700);
	// The zoom control's steps, from the smallest to the largest.
	auto zooms = std::vector<int>{ Graphics::View::kMinZoom };
	// A step that returns its own argument marks the end of the zoom range; that is what ends the
	// loop.
	while (Graphics::ZoomStep(zooms.back(), true) != zooms.back()) {
		zooms.push_back(Graphics::ZoomStep(zooms.back(), true));
	}
	ASSERT_EQ(zooms.back(), Graphics::View::kMaxZoom);
	for (const auto zoom : zooms) {
		view->setZoomValue(zoom);
		for (const auto ruler : { view->horizontalRuler(), view->verticalRuler() }) {
			for (const auto millimetres : { true, false }) {
				for (const auto shift : { 0., 0.37, -0.61, 13.5 }) {
					SCOPED_TRACE(testing::Message()
						<< "zoom " << zoom
						<< (millimetres ? " mm " : " in ")
						<< ruler->orientation() << " shift " << shift);
					// Needed on each pass before the scale is read: setRange() below replaces the
					// ruler's range, and without this the shifts and divisions by 25.4 of earlier
					// passes would pile up.
					view->applyRulerRanges();
					auto scale = ruler->scale();
					const auto unit = millimetres ? 1. : 25.4;
					scale.millimetres = millimetres;
					// The shift is in millimetres and is added before the conversion, so 13.5
					// moves an inch ruler by about 0.53 inch.
					scale.lower = (scale.lower + shift) / unit;
					scale.upper = (scale.upper + shift) / unit;
					scale.maxSize /= unit;
					// Pixels per unit, taken after the conversion so that it matches the values
					// the numbers read.
					const auto increment = scale.length / (scale.upper - scale.lower);
					ruler->setRange(scale.lower, scale.upper, scale.maxSize);
					const auto labels = ruler->labels(scale);
					// The step below is taken from the first two numbers, so fewer than two must
					// stop the test.
					ASSERT_GE(labels.size(), 2u) << scale.lower << ".." << scale.upper
						<< " length " << scale.length << " h " << scale.digitHeight;
					auto values = std::vector<double>();
					// One before the first pixel, so that a number may start at 0. Ends are the
					// last pixel covered, as QRect::right() and bottom() give it, hence the strict
					// comparison lets two numbers touch but not share a pixel.
					auto previousEnd = -1;
					for (const auto &[text, rect] : labels) {
						const auto value = ReadRulerLabel(text);
						values.push_back(value);
						// The number stands 2 pixels after its tick.
						const auto start = (ruler->orientation() == Qt::Horizontal)
							? rect.x()
							: rect.y();
						const auto tick = (value - scale.lower) * increment;
						// The tolerance of one pixel covers the rounding of the tick to whole
						// pixels.
						EXPECT_NEAR(start - 2, tick, 1.) << text.toStdString();
						EXPECT_GT(start, previousEnd) << text.toStdString();
						previousEnd = (ruler->orientation() == Qt::Horizontal)
							? rect.right()
							: rect.bottom();
					}
					const auto step = values[1] - values[0];
					ASSERT_GT(step, 0.);
					for (auto i = std::size_t(0); i != values.size(); ++i) {
						// A number that counts from 0 is a whole multiple of the step: 75 at a
						// step of 25 gives index 3, while a row such as 10, 35, 60 would give
						// fractions.
						const auto index = values[i] / step;
						EXPECT_NEAR(index, std::round(index), 1e-6)
							<< "number " << values[i] << " off steps of " << step;
						if (i > 0) {
							EXPECT_NEAR(values[i] - values[i - 1], step, 1e-6)
								<< "after " << values[i - 1];
						}
					}
				}
			}
		}
	}
}

// A ruler painted from its pictures gives the pixels of one drawn anew, as
// the view scrolls and zooms and the selection's band moves, at 1 and 2
// device pixels per pixel.
TEST(RulerTest, PicturesGiveThePixelsOfDrawing) {
	struct Step {
		double lower;
		double upper;
		double start;
		double end;
	};
	// The order matters, since the cached ruler carries its pictures from one step to the next.
	// The band moves under a fixed range, sticks out at either end, shrinks to one pixel, comes
	// reversed (300 to 200) and is empty; the range changes between these.
	const auto steps = std::vector<Step>{
		{ -10., 120., 0., 0. },
		{ -10., 120., 120., 260. },
		{ -10., 120., 140., 300. },
		{ -10., 120., -30., 40. },
		{ -10., 120., 380., 900. },
		{ -10., 120., -50., 900. },
		{ -10., 120., 200., 201. },
		{ 5., 60., 200., 201. },
		{ 5., 60., 300., 200. },
		{ 5., 60., 0., 0. },
		{ -200., 2000., 10., 90. },
	};
	auto parent = QGraphicsView();
	for (const auto orientation : { Qt::Horizontal, Qt::Vertical }) {
		const auto size = (orientation == Qt::Horizontal)
			? QSize(420, 20)
			: QSize(20, 360);
		auto cached = RulerBar(orientation, &parent);
		auto drawn = RulerBar(orientation, &parent);
		cached.resize(size);
		drawn.resize(size);
		for (const auto ratio : { 1., 2. }) {
			// The counter is shared by all rulers, so only its growth from here on tells about
			// this round.
			const auto copies = RulerBar::Copies();
			for (const auto &step : steps) {
				// Each call sets the switch itself, so the order in which the comparison below
				// evaluates its two images does not matter.
				const auto paint = [&](RulerBar &ruler, bool pictures) {
					ruler.setRange(step.lower, step.upper, step.upper - step.lower);
					ruler.updatePojection(step.start, step.end);
					auto image = QImage(
						size * ratio,
						QImage::Format_ARGB32_Premultiplied);
					image.setDevicePixelRatio(ratio);
					// A new QImage has undefined pixels; one common background keeps those the
					// ruler leaves untouched from differing.
					image.fill(Qt::black);
					RulerBar::SetCacheEnabled(pictures);
					ruler.render(&image);
					// The switch is static, so leaving it off would disable pictures for later
					// rulers too.
					RulerBar::SetCacheEnabled(true);
					return image;
				};
				EXPECT_EQ(paint(cached, true), paint(drawn, false))
					<< orientation << " x" << ratio << " " << step.lower
					<< " " << step.start << ".." << step.end;
			}
			// Without this the images could agree merely because both rulers were drawn anew.
			EXPECT_GT(RulerBar::Copies(), copies) << orientation << " x" << ratio;
		}
	}
}

// 98.72 pixels are 12.34 mm and give 12.3; 0.4 pixels are 0.05 mm and round up to 0.1. The way
// back does not round to tenths: 0.1 inch is 0.1 * 25.4 * 8 = 20.32 pixels.
TEST(PositionBarTest, ConversionsRoundToTenthsOfMillimetres) {
	EXPECT_DOUBLE_EQ(ItemBaseInfo::PixelsToMM(12.34 * 8., true), 12.3);
	EXPECT_DOUBLE_EQ(ItemBaseInfo::PixelsToMM(25.4 * 8., false), 1.);
	EXPECT_DOUBLE_EQ(ItemBaseInfo::PixelsToMM(0.4, true), 0.1);
	EXPECT_DOUBLE_EQ(ItemBaseInfo::MmToPixels(0.1, true), 0.8);
	EXPECT_DOUBLE_EQ(ItemBaseInfo::MmToPixels(0.1, false), 20.32);
}

// The lifetime is declared last and so destroyed first, which ends the subscription before the
// list it writes to and the bar go. The handler holds this, so a fixture has to stay where it was
// built.
struct BarFixture {
	test::graphics::Canvas canvas;
	ItemBaseInfo bar = ItemBaseInfo(nullptr);
	std::vector<Graphics::BaseInfoChange> changes;
	rpl::lifetime lifetime;

	BarFixture() {
		bar.baseInfoChangedNotice(
		) | rpl::start_with_next([this](Graphics::BaseInfoChange change) {
			changes.push_back(change);
		}, lifetime);
	}
	// Ownership of the element passes on to the canvas; the returned pointer is only for use while
	// the canvas lives.
	[[nodiscard]] test::graphics::PlainElement *add(
			int kind,
			QRectF content,
			bool locked = false) {
		auto options = test::graphics::ElementOptions();
		options.kind = kind;
		const auto result = canvas.add(
			std::make_unique<test::graphics::PlainElement>(options),
			content);
		if (locked) {
			result->setLocked(true);
		}
		return result;
	}
	[[nodiscard]] std::array<bool, 4> enabled() const {
		auto result = std::array<bool, 4>();
		for (auto i = 0; i != 4; ++i) {
			result[i] = bar.field(ItemBaseInfo::Field(i))->isEnabled();
		}
		return result;
	}
};

TEST(PositionBarTest, ShowsAndNudgesTheSelection) {
	auto fixture = BarFixture();
	auto &bar = fixture.bar;
	// With nothing selected each field is disabled; the empty braces give four times false.
	EXPECT_EQ(fixture.enabled(), (std::array<bool, 4>{}));
	EXPECT_EQ(bar.lastValue(), 0.);

	const auto element = fixture.add(0, QRectF(12.34 * 8, 8., 160., 80.));
	bar.onSelectedItemsChanged({ element });
	EXPECT_EQ(bar.field(ItemBaseInfo::X)->text(), "12.3");
	EXPECT_EQ(fixture.enabled(), (std::array<bool, 4>{ true, true, true, true }));

	ASSERT_TRUE(bar.applyDeltaMM(0, 0.1));
	ASSERT_EQ(fixture.changes.size(), 1u);
	const auto [field, old, now] = fixture.changes.front();
	// Notices number the fields from 1: index 0 given to applyDeltaMM() comes back as 1, and the
	// width is reported as 3.
	EXPECT_EQ(field, 1);
	EXPECT_NEAR(now - old, 0.8, 1e-9);
	EXPECT_EQ(bar.field(ItemBaseInfo::X)->text(), "12.4");
	// Index 2 is refused although its field is enabled for this element.
	EXPECT_FALSE(bar.applyDeltaMM(2, 0.1));
}

TEST(PositionBarTest, EnablesByKindAndLock) {
	struct Case {
		int kind;
		bool locked;
		std::array<bool, 4> enabled;
	};
	const auto cases = std::vector<Case>{
		{ 0, false, { true, true, true, true } },
		{ 5, false, { true, true, true, true } },
		{ 15, false, { true, true, true, true } },
		{ 90, false, { true, true, true, true } },
		{ 4, false, { true, true, false, false } },
		{ 10, false, { true, true, false, false } },
		{ 14, false, { false, false, false, false } },
		{ 0, true, { false, false, false, false } },
	};
	for (const auto &c : cases) {
		// A new fixture per case, so that no enabled state is left over from the previous
		// selection.
		auto fixture = BarFixture();
		const auto element = fixture.add(c.kind, QRectF(0, 0, 80, 80), c.locked);
		fixture.bar.onSelectedItemsChanged({ element });
		EXPECT_EQ(fixture.enabled(), c.enabled) << c.kind;
	}
	auto fixture = BarFixture();
	const auto first = fixture.add(0, QRectF(0, 0, 80, 80));
	const auto second = fixture.add(4, QRectF(100, 0, 80, 80));
	fixture.bar.onSelectedItemsChanged({ first, second });
	// A field is enabled only if both elements allow it: kind 4 takes away the last two that kind
	// 0 has.
	EXPECT_EQ(fixture.enabled(), (std::array<bool, 4>{ true, true, false, false }));
}

// Several elements show the box they take together on the label, in
// whichever order they are listed; a turned element counts as it lies.
TEST(PositionBarTest, SeveralElementsShowTheirBox) {
	auto fixture = BarFixture();
	auto &bar = fixture.bar;
	const auto right = fixture.add(0, QRectF(240., 12., 120., 160.));
	const auto left = fixture.add(5, QRectF(8., 40., 80., 40.));
	const auto shown = [&] {
		auto result = QStringList();
		for (auto i = 0; i != 4; ++i) {
			result.push_back(bar.field(ItemBaseInfo::Field(i))->text());
		}
		return result.join(' ').toStdString();
	};
	for (const auto &list : {
			QList<QGraphicsItem*>{ right, left },
			QList<QGraphicsItem*>{ left, right } }) {
		bar.onSelectedItemsChanged(list);
		// Together they span x 8 to 360 and y 12 to 172, that is 352 by 160 pixels, or 44 by 20
		// mm.
		EXPECT_EQ(shown(), "1.0 1.5 44.0 20.0");
	}
	// Turned about its centre (48, 60) it stands from x 28 to 68 and from
	// y 20 to 100.
	left->setTransformOriginPoint(left->paintRect().center());
	left->setRotation(90.);
	// The same selection is handed in again after the turn. The box now starts at x 28, so 28 / 8
	// = 3.5 and (360 - 28) / 8 = 41.5; the taller element still sets y and height.
	bar.onSelectedItemsChanged({ right, left });
	EXPECT_EQ(shown(), "3.5 1.5 41.5 20.0");
}

TEST(PositionBarTest, WidthBelowTheMinimumReportsTheMinimumOnce) {
	auto fixture = BarFixture();
	auto options = test::graphics::ElementOptions();
	options.kind = 0;
	options.minimum = QSizeF(80., 8.);
	const auto element = fixture.canvas.add(
		std::make_unique<test::graphics::PlainElement>(options),
		QRectF(0, 0, 160, 80));
	auto &bar = fixture.bar;
	bar.onSelectedItemsChanged({ element });
	const auto width = bar.field(ItemBaseInfo::Width);
	const auto offset = element->paintRectOffsetSize().width();
	// Sent by hand, as the test gives the field no real keyboard focus.
	Q_EMIT width->focused(width);
	// 2 mm are 16 pixels, below the minimum of 80, so 80 is what gets reported.
	width->setValue(2.);
	ASSERT_EQ(fixture.changes.size(), 1u);
	EXPECT_EQ(std::get<0>(fixture.changes[0]), 3);
	// The notice carries the width with the paint offset included, while lastValue() holds it
	// without.
	EXPECT_DOUBLE_EQ(std::get<2>(fixture.changes[0]), 80. - offset + offset);
	EXPECT_DOUBLE_EQ(bar.lastValue(), 80. - offset);

	// Again below the minimum while at it: nothing more is reported.
	width->setValue(1.);
	EXPECT_EQ(fixture.changes.size(), 1u);
}

} // namespace
