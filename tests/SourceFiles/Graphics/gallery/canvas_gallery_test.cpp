// The canvas page of the gallery: label elements on a shown view of a
// real X server. Each element kind adds its samples to AddSamples().
#include "../graphics_fixture.h"
#include "../table_fixture.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_overlay.h"
#include "Graphics/Item/table_parts.h"
#include "Graphics/Item/table_widget.h"
#include "gallery.h"
#include "support/test_integration.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QStyleHints>
#include <QtGui/QWindow>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QUndoStack>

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
	Table *table = nullptr;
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
	result.table = new Table(QPointF(260., 160.), nullptr);
	result.table->setPos(QPointF(260., 150.) - result.table->contentRect().topLeft());
	canvas.scene()->addItem(result.table);
	result.table->setSelected(false);
	result.table->item(0, 0)->setText("Table");
	result.table->item(1, 1)->setText("2 x 2");
	// Text, codes, images, shapes, lines, time, serial numbers and RFID
	// add their samples here.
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

void SaveShot(const QImage &shot, const QString &suffix) {
	const auto path = qgetenv("KORVID_GALLERY_SHOT");
	if (path.isEmpty() || shot.isNull()) {
		return;
	}
	auto name = QString::fromLocal8Bit(path);
	const auto dot = name.lastIndexOf('.');
	name.insert((dot > name.lastIndexOf('/')) ? dot : name.size(), "-" + suffix);
	shot.save(name);
}

QImage Grab(QWidget *window) {
	PumpFor(150);
	const auto screen = window->windowHandle()->screen();
	return screen ? screen->grabWindow(window->winId()).toImage() : QImage();
}

TEST(CanvasGallery, TableCellsTypeMergeInsertDragAndUndo) {
	test::InstallIntegration().clear();
	(void)gallery::TakeMessages();

	auto canvas = Canvas(QSizeF(420., 300.));
	const auto view = canvas.view();
	view->setWindowTitle("Canvas gallery: table");
	view->setZoomValue(150);
	view->resize(760, 560);
	ASSERT_TRUE(Pump([&] {
		return view->windowHandle() && view->windowHandle()->isExposed();
	}));
	// Keys go to the active window, as a user's would.
	view->activateWindow();
	QApplication::setActiveWindow(view);
	EXPECT_TRUE(Pump([&] { return view->isActiveWindow(); }));
	const auto table = new Table(QPointF(), nullptr);
	table->setPos(QPointF(90., 110.) - table->contentRect().topLeft());
	canvas.scene()->addItem(table);
	CommitCellEdits(canvas.scene(), table);
	table->insertColumn(2, 1, 80);
	view->undoStack()->clear();
	table->setSelected(false);
	canvas.settle();
	const auto widget = table->tableWidget();
	const auto cell = [&](int row, int column) {
		const auto rect = widget->visualRect(widget->model()->index(row, column));
		return table->proxyWidget()->mapToScene(
			QPointF(rect.center() + widget->viewport()->pos()));
	};
	const auto interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

	// Select the table, then a cell, and type into it.
	canvas.click(cell(0, 0));
	PumpFor(interval + 100);
	ASSERT_TRUE(table->isSelected());
	canvas.click(cell(0, 0));
	PumpFor(interval + 100);
	QTest::keyClicks(view->viewport(), "Hi");

	canvas.settle();
	SaveShot(Grab(view), "table-typing");
	QTest::keyClick(view->viewport(), Qt::Key_Return);
	canvas.settle();
	EXPECT_EQ(table->item(0, 0)->text(), "Hi");
	EXPECT_EQ(view->undoStack()->count(), 1);

	// Select two cells with the rubber band and merge them through the
	// context menu.
	canvas.drag(cell(1, 0), cell(1, 1));
	EXPECT_EQ(widget->selectedRanges().front().columnCount(), 2);
	auto menuShot = QImage();
	QTimer::singleShot(300, [&] {
		const auto menu = Table::SharedMenu();
		ASSERT_NE(menu, nullptr);
		menuShot = menu->grab().toImage();
		for (const auto action : menu->actions()) {
			if (action->text() == "Merge cells" && action->isVisible()) {
				action->trigger();
				return;
			}
		}
		menu->close();
	});
	const auto at = canvas.at(cell(1, 1));
	QCursor::setPos(view->viewport()->mapToGlobal(at));
	auto context = QContextMenuEvent(
		QContextMenuEvent::Mouse,
		at,
		view->viewport()->mapToGlobal(at));
	QApplication::sendEvent(view->viewport(), &context);
	canvas.settle();
	SaveShot(menuShot, "table-menu");
	EXPECT_TRUE(table->isMergeStartCell(1, 0));
	EXPECT_EQ(table->columnSpan(1, 0), 2);
	SaveShot(Grab(view), "table-merged");

	// Insert a row with the badge under the last row.
	const auto overlay = table->overlayItem();
	const auto last = overlay->rowInsertPoints().back();
	canvas.hover(overlay->mapToScene(last.center()));
	canvas.settle();
	ASSERT_FALSE(overlay->hoverIconRect().isEmpty());
	SaveShot(Grab(view), "table-badge");
	canvas.click(overlay->mapToScene(overlay->hoverIconRect().center()));
	EXPECT_EQ(table->rowCount(), 3);

	// Drag the border between the first two columns.
	const auto first = widget->visualRect(widget->model()->index(0, 0));
	const auto border = table->proxyWidget()->mapToScene(QPointF(
		first.right() - 1 + widget->viewport()->x(),
		first.center().y() + widget->viewport()->y()));
	canvas.drag(border, border + QPointF(30., 0.));
	EXPECT_EQ(table->columnWidth(0), 110);
	SaveShot(Grab(view), "table-dragged");
	ASSERT_EQ(view->undoStack()->count(), 4);

	// Undo each step.
	view->undoStack()->undo();
	EXPECT_EQ(table->columnWidth(0), 80);
	view->undoStack()->undo();
	EXPECT_EQ(table->rowCount(), 2);
	view->undoStack()->undo();
	EXPECT_FALSE(table->isMergeStartCell(1, 0));
	view->undoStack()->undo();
	EXPECT_EQ(table->item(0, 0)->text(), QString());
	SaveShot(Grab(view), "table-undone");

	view->hide();
	PumpFor(50);
	EXPECT_EQ(gallery::TakeMessages(), QStringList());
	EXPECT_EQ(test::InstallIntegration().mainLines(), QStringList());
}

} // namespace
