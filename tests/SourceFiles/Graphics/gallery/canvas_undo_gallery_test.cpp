// The canvas page of the gallery as a user edits it: each edit is made on
// the shown view and recorded as the canvas records it, then every step is
// undone and redone through the view. The label must look as
// it did before the edits, and as it did after them.
#include "../graphics_fixture.h"
#include "Graphics/Item/Command/command_code.h"
#include "Graphics/Item/Command/command_exchange.h"
#include "Graphics/Item/Command/command_font.h"
#include "Graphics/Item/Command/command_placement.h"
#include "Graphics/Item/Command/command_size.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_text.h"
#include "gallery.h"
#include "support/pump_events.h"
#include "support/settle.h"

#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

constexpr auto kSampleKind = 92;

// An element that fills its content and names itself.
class Sample final : public Base {
public:
	explicit Sample(QString name)
	: Base(nullptr, false)
	, _name(std::move(name)) {
	}
	Sample(const nlohmann::json &record, const ReadContext &context)
	: Base(nullptr, context.mirror)
	, _name(Json::OptionalString(record, "name").value_or(QString())) {
		ApplyUsualGeometry(*this, ReadContentRect(record, context.ratio), ReadRotation(record));
		setZValue(ReadZIndex(record, ZBand::Text));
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
		painter->save();
		painter->fillRect(paintRect(), QColor(0xe8, 0xf4, 0xf3));
		painter->setPen(Qt::black);
		painter->drawRect(paintRect());
		painter->drawText(paintRect(), Qt::AlignCenter, _name);
		painter->restore();
		Base::paint(painter, option, widget);
	}

private:
	QString _name;

};

QImage Shot(Graphics::View *view, const QString &suffix) {
	view->scene()->clearSelection();
	// The repaint and the view's short follow-ups have run.
	test::FlushShortTimers(50);
	const auto shot = view->windowHandle()->screen()->grabWindow(view->winId()).toImage();
	if (const auto path = qgetenv("KORVID_GALLERY_SHOT"); !path.isEmpty()) {
		auto name = QString::fromLocal8Bit(path);
		const auto dot = name.lastIndexOf('.');
		name.insert((dot > name.lastIndexOf('/')) ? dot : name.size(), "-undo-" + suffix);
		shot.save(name);
	}
	return shot;
}

// The share of pixels that differ clearly between two shots.
double Difference(const QImage &a, const QImage &b) {
	if (a.size() != b.size()) {
		return 1.;
	}
	auto differ = 0;
	for (auto y = 0; y != a.height(); ++y) {
		for (auto x = 0; x != a.width(); ++x) {
			const auto p = QColor(a.pixel(x, y));
			const auto q = QColor(b.pixel(x, y));
			if (std::abs(p.red() - q.red()) > 48
				|| std::abs(p.green() - q.green()) > 48
				|| std::abs(p.blue() - q.blue()) > 48) {
				++differ;
			}
		}
	}
	return double(differ) / (a.width() * a.height());
}

TEST(CanvasGallery, EveryEditUndoesAndRedoesThroughTheView) {
	(void)gallery::TakeMessages();
	RegisterKind(kSampleKind, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Sample>(record, context);
	});
	auto canvas = Canvas(QSizeF(400., 240.));
	const auto view = canvas.view();
	const auto scene = canvas.scene();
	view->setWindowTitle("Canvas gallery: undo");
	view->setZoomValue(200);
	view->resize(900, 560);
	test::WaitFor([&] {
		return view->windowHandle() && view->windowHandle()->isExposed();
	});
	test::FlushShortTimers(50);

	const auto moved = canvas.add(std::make_unique<Sample>("Move"), QRectF(20., 20., 90., 40.));
	const auto sized = canvas.add(std::make_unique<Sample>("Size"), QRectF(150., 20., 90., 40.));
	const auto locked = canvas.add(std::make_unique<Sample>("Lock"), QRectF(280., 20., 90., 40.));
	const auto turned = canvas.add(std::make_unique<Sample>("Turn"), QRectF(30., 110., 90., 40.));
	const auto mirrored = canvas.add(std::make_unique<Sample>("Mirror"), QRectF(150., 100., 70., 30.));
	const auto text = new Graphics::Item::Text(QPointF(), "Font", false, false, false, false, false);
	text->setFamily("DejaVu Sans");
	text->setPixelSize(20);
	text->setPos(QPointF(260., 110.));
	text->setZValue(2001.);
	scene->addItem(text);
	text->setSelected(false);
	const auto code = canvas.add(
		std::make_unique<BarCode>(QPointF(), false, false, false, nullptr),
		QRectF(40., 170., 200., 50.));
	code->setCodeType(Graphics::Item::BarCodeType::code128);
	code->setText("KORVID-128");
	const auto callback = scene->undoCallback();
	const auto stack = view->undoStack();
	const auto before = Shot(view, "before");

	// Drag an element by its body; the canvas records the drag.
	const auto from = moved->sceneContentRect().center();
	const auto start = moved->pos();
	canvas.drag(from, from + QPointF(40., 30.));
	ASSERT_FALSE((moved->pos() - start).isNull());
	EXPECT_EQ(stack->count(), 1);

	// Drag the right handle of another; the canvas records that too.
	canvas.click(sized->sceneContentRect().center());
	const auto oldRect = sized->rect();
	const auto handle = QPointF(
		sized->sceneContentRect().right(),
		sized->sceneContentRect().center().y());
	canvas.drag(handle, handle + QPointF(30., 0.));
	ASSERT_NE(sized->rect(), oldRect);
	EXPECT_EQ(stack->count(), 2);

	// Lock one, turn one, mirror one.
	locked->setLocked(true);
	view->push(new Command::LockItem({ locked }, scene, callback));
	view->push(new Command::Rotate({ { turned }, true }, scene, callback));
	view->push(new Command::Mirror(scene, { mirrored }, nullptr, false, callback));
	ASSERT_NE(mirrored->mirrorItem(), nullptr);

	// Make a text bold, larger and serif, as the font page does.
	view->push(new Command::TextFontBold({ { text, false, true } }, scene, callback));
	view->push(new Command::TextFontSize({ { text, 20, 30 } }, scene, callback));
	view->push(new Command::TextFontFamily({ { text, "DejaVu Sans", "DejaVu Serif" } }, scene, callback));
	ASSERT_TRUE(text->bold());

	// Switch the bar code to another symbology, as the code page does.
	using Type = Graphics::Item::BarCodeType;
	view->push(new Command::BarCodeType(
		{ { code, Type::code128, Type::code39 } },
		scene,
		scene->excelSelected(),
		scene->excelSelected(),
		callback));
	ASSERT_EQ(code->codeType(), Type::code39);
	// The drags' frame of the label and their guides go a moment after
	// their release.
	test::WaitFor([&] {
		return !scene->isEditAreaBoundShown()
			&& !scene->isLabelHorCenterLineShown()
			&& !scene->isLabelVerCenterLineShown()
			&& scene->movingItemGuideLines().isEmpty()
			&& scene->beyondEdgeGuideLines().isEmpty();
	});
	const auto edited = Shot(view, "edited");
	EXPECT_GT(Difference(before, edited), 0.001);

	while (stack->canUndo()) {
		view->undo();
	}
	EXPECT_FALSE(locked->isLocked());
	EXPECT_EQ(mirrored->mirrorItem(), nullptr);
	EXPECT_FALSE(text->bold());
	EXPECT_EQ(code->codeType(), Graphics::Item::BarCodeType::code128);
	EXPECT_EQ(text->pixelSize(), 20);
	EXPECT_LT(Difference(before, Shot(view, "undone")), 0.0005);

	while (stack->canRedo()) {
		view->redo();
	}
	EXPECT_TRUE(locked->isLocked());
	EXPECT_NE(mirrored->mirrorItem(), nullptr);
	EXPECT_EQ(text->family(), "DejaVu Serif");
	EXPECT_LT(Difference(edited, Shot(view, "redone")), 0.0005);

	view->hide();
	test::PumpEventsFor(50);
	EXPECT_EQ(gallery::TakeMessages(), QStringList());
}

} // namespace
