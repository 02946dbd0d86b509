// The canvas page of the gallery: label elements on a shown view of a
// real X server. Each element kind adds its samples to AddSamples().
#include "../graphics_fixture.h"
#include "Graphics/Item/item_json.h"
#include "gallery.h"
#include "support/test_integration.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

constexpr auto kSampleKind = 91;

bool Pump(const std::function<bool()> &done, int ms = 10000) {
	auto timer = QElapsedTimer();
	timer.start();
	while (!done() && timer.elapsed() < ms) {
		QApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return done();
}

void PumpFor(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QApplication::processEvents(QEventLoop::AllEvents, 10);
	}
}

// A bindable element that fills its content and names itself, standing in
// for the content kinds.
class Sample final : public Excel {
public:
	Sample(QString name, bool excel, bool serial)
	: Excel(nullptr, excel, serial, false, false)
	, _name(std::move(name)) {
	}
	Sample(const nlohmann::json &record, const ReadContext &context)
	: Excel(nullptr, false, false, context.mirror, false)
	, _name(Json::OptionalString(record, "name").value_or(QString())) {
		ApplyUsualGeometry(*this, ReadContentRect(record, context.ratio), ReadRotation(record));
		setZValue(ReadZIndex(record, ZBand::Text));
		setLocked(ReadLocked(record));
	}

	int ID() const override {
		return kSampleKind;
	}
	nlohmann::json serialization() const override {
		auto result = nlohmann::json::object();
		WriteCommonKeys(result, UsualCommonKeys(*this));
		result["name"] = _name.toStdString();
		return result;
	}
	void paint(
			QPainter *painter,
			const QStyleOptionGraphicsItem *option,
			QWidget *widget) override {
		painter->fillRect(paintRect(), QColor(0xe8, 0xf4, 0xf3));
		drawCustomBackground(painter);
		painter->setPen(Qt::black);
		painter->drawText(paintRect(), Qt::AlignCenter, _name);
		Excel::paint(painter, option, widget);
	}

private:
	QString _name;

};

struct Samples {
	Base *plain = nullptr;
	Base *bound = nullptr;
	Base *locked = nullptr;
	Base *mirrored = nullptr;
};

Samples AddSamples(Canvas &canvas) {
	RegisterKind(kSampleKind, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Sample>(record, context);
	});
	auto result = Samples();
	result.plain = canvas.add(std::make_unique<Sample>("Plain", false, false), QRectF(20., 20., 110., 50.));
	result.bound = canvas.add(std::make_unique<Sample>("Column", true, false), QRectF(160., 30., 110., 50.));
	canvas.add(std::make_unique<Sample>("Serial", false, true), QRectF(290., 30., 90., 50.));
	result.locked = canvas.add(std::make_unique<Sample>("Locked", false, false), QRectF(20., 110., 110., 50.));
	result.locked->setLocked(true);
	result.mirrored = canvas.add(std::make_unique<Sample>("Mirror", false, false), QRectF(160., 120., 60., 30.));
	canvas.scene()->addMirrorItem(result.mirrored);
	// Text, codes, images, shapes, lines, time, serial numbers, RFID and
	// tables add their samples here.
	return result;
}

TEST(CanvasGallery, ElementsShowAndAnswerTheMouse) {
	test::InstallIntegration().clear();
	(void)gallery::TakeMessages();

	auto canvas = Canvas(QSizeF(400., 240.));
	const auto view = canvas.view();
	view->setWindowTitle("Canvas gallery");
	view->setZoomValue(200);
	view->resize(900, 560);
	ASSERT_TRUE(Pump([&] {
		return view->windowHandle() && view->windowHandle()->isExposed();
	}));
	const auto samples = AddSamples(canvas);
	canvas.settle();

	// The locked one answers at its lock icon only.
	auto clicks = 0;
	auto lifetime = rpl::lifetime();
	samples.locked->lockIconClicked() | rpl::start_with_next([&](rpl::empty_value) {
		++clicks;
	}, lifetime);
	canvas.click(samples.locked->mapToScene(samples.locked->lockIconRect().center()));
	EXPECT_EQ(clicks, 1);

	// Drag the right handle of the plain one, then move the bound one.
	const auto content = samples.plain->sceneContentRect();
	canvas.click(content.center());
	const auto handle = QPointF(content.right(), content.center().y());
	canvas.drag(handle, handle + QPointF(20., 0.));
	EXPECT_DOUBLE_EQ(samples.plain->sceneContentRect().width(), content.width() + 20.);
	const auto bound = samples.bound->sceneContentRect();
	canvas.drag(bound.center(), bound.center() + QPointF(0., -10.));
	EXPECT_EQ(samples.bound->sceneContentRect(), bound.translated(0., -10.));
	// The mirror copy follows its source.
	const auto copy = samples.mirrored->mirrorItem()->sceneContentRect();
	samples.mirrored->moveBy(10., 0.);
	EXPECT_EQ(samples.mirrored->mirrorItem()->sceneContentRect(), copy.translated(-10., 0.));
	canvas.click(samples.bound->sceneContentRect().center());
	PumpFor(300);

	const auto screen = view->windowHandle()->screen();
	ASSERT_NE(screen, nullptr);
	const auto shot = screen->grabWindow(view->winId()).toImage();
	ASSERT_FALSE(shot.isNull());
	if (const auto path = qgetenv("KORVID_GALLERY_SHOT"); !path.isEmpty()) {
		auto name = QString::fromLocal8Bit(path);
		const auto dot = name.lastIndexOf('.');
		name.insert((dot > name.lastIndexOf('/')) ? dot : name.size(), "-canvas");
		shot.save(name);
	}
	// The bound element shows its selection frame in the theme colour.
	const auto corner = view->viewport()->mapTo(
		view,
		view->mapFromScene(samples.bound->sceneContentRect().topRight()));
	auto themed = false;
	for (auto dx = -2; dx <= 2; ++dx) {
		for (auto dy = -2; dy <= 2; ++dy) {
			const auto point = (corner + QPoint(dx, dy)) * shot.devicePixelRatio();
			if (shot.rect().contains(point)) {
				const auto color = QColor(shot.pixel(point));
				themed = themed || (color.green() > color.red() + 60);
			}
		}
	}
	EXPECT_TRUE(themed);

	view->hide();
	PumpFor(50);
	EXPECT_EQ(gallery::TakeMessages(), QStringList());
	EXPECT_EQ(test::InstallIntegration().mainLines(), QStringList());
}

} // namespace
