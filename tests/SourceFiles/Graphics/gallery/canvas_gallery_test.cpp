// The canvas page of the gallery: label elements on a shown view of a
// real X server. Each element kind adds its samples to AddSamples().
#include "../graphics_fixture.h"
#include "../table_fixture.h"
#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/Item/item_time.h"
#include "Data/DataImage/data_image.h"
#include "Data/DataImage/sticker.h"
#include "Data/data_document.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_shape.h"
#include "Graphics/Item/item_top_button.h"
#include "Graphics/Item/table_overlay.h"
#include "Graphics/Item/table_parts.h"
#include "Graphics/Item/table_widget.h"
#include "lang/lang_instance.h"
#include "gallery.h"
#include "gsl/gsl"
#include "support/test_integration.h"
#include "ui/widgets/tooltip_widget.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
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

// ID() reports this number and AddSamples() registers the record reader under it, so the two must
// stay the same. The sample of the undo page registers under 92, which keeps the two readers
// apart.
constexpr auto kSampleKind = 91;

// The condition is tested before each pass, so one that already holds costs no event processing.
// It runs between passes and once more for the result, so it must be cheap and free of side
// effects.
bool Pump(const std::function<bool()> &done) {
	while (!done()) {
		QApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return done();
}

// Keeps handling events until the time is over, where a plain sleep would hold back repaints,
// timers and tooltips. The last pass may carry it slightly past the given time.
void PumpFor(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QApplication::processEvents(QEventLoop::AllEvents, 10);
	}
}

// Press, release, double click and release, as a mouse sends them; the
// double click and its release go straight to the viewport (the window
// system would judge them by the time between the presses).
void DoubleClick(QWidget *viewport, QPoint point) {
	QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
	auto e = QMouseEvent(
		QEvent::MouseButtonDblClick,
		point,
		viewport->mapToGlobal(point),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	// sendEvent() delivers before it returns, so an event on the stack is enough here; a posted
	// one would have to be on the heap.
	QApplication::sendEvent(viewport, &e);
	// The buttons argument holds the state after the event: the left button is still down in the
	// double click above, and no button is down once it is released.
	auto release = QMouseEvent(
		QEvent::MouseButtonRelease,
		point,
		viewport->mapToGlobal(point),
		Qt::LeftButton,
		Qt::NoButton,
		Qt::NoModifier);
	QApplication::sendEvent(viewport, &release);
}

// A bindable element that fills its content and names itself, standing in
// for the content kinds.
class Sample final : public Excel {
public:
	Sample(QString name, bool excel, bool serial)
	: Excel(nullptr, excel, serial, false, false)
	, _name(std::move(name)) {
	}
	// Reads back what serialization() writes. A record without a name gives an empty one, and the
	// geometry comes from the record's content rectangle, scaled by the context's ratio.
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
	// The "name" key has to match the one the record constructor reads, or an element rebuilt from
	// its record would lose its label.
	nlohmann::json serialization() const override {
		auto result = nlohmann::json::object();
		WriteCommonKeys(result, UsualCommonKeys(*this));
		result["name"] = _name.toStdString();
		return result;
	}
	// The order matters: the fill covers the whole paint rectangle, so the background, the name
	// and whatever the base class paints must come after it to stay visible.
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

// Plain pointers without ownership, good only while the canvas lives. Those filled through
// AddRecord() are null when the record did not build the expected type, so the test checks the
// code pointers before it uses them.
struct Samples {
	Base *plain = nullptr;
	Base *bound = nullptr;
	Base *locked = nullptr;
	Base *mirrored = nullptr;
	Table *table = nullptr;
	Text *text = nullptr;
	Text *placeholder = nullptr;
	BarCode *barCode = nullptr;
	QrCode *qrCode = nullptr;
	Line *line = nullptr;
	Image *image = nullptr;
	Image *sticker = nullptr;
};

// Adds a text-like element at a scene point, deselected.
template <typename Element>
Element *Place(Canvas &canvas, std::unique_ptr<Element> element, QPointF pos, int pixelSize) {
	// From here the scene is to own the element: addItem() takes it over, and the returned pointer
	// is only for access.
	const auto result = element.release();
	result->setFamily("DejaVu Sans");
	result->setPixelSize(pixelSize);
	result->setPos(pos);
	result->setZValue(2001.);
	canvas.scene()->addItem(result);
	result->setSelected(false);
	return result;
}

// An element built from its record as a label file gives it, placed with
// its content at the scene point.
template <typename Element>
Element *AddRecord(Canvas &canvas, nlohmann::json record) {
	auto context = ReadContext();
	context.header = canvas.scene()->Template();
	auto built = BuildFromRecord(record, context);
	// The cast is tried while the unique pointer still owns the element. On a mismatch the
	// function returns null and the element is destroyed; ownership is given up only once the cast
	// has succeeded.
	const auto result = dynamic_cast<Element*>(built.get());
	if (!result) {
		return nullptr;
	}
	built.release();
	canvas.scene()->addItem(result);
	result->setSelected(false);
	canvas.settle();
	return result;
}

// The keys shared by the records of AddSamples(). The caller adds those of its own kind, such as
// "data" and "codes" for a code or "shape" for a shape, before it hands the record to AddRecord().
nlohmann::json CodeRecord(int kind, QPointF at, double width, double height) {
	return nlohmann::json{
		{ "type", kind },
		{ "x", at.x() },
		{ "y", at.y() },
		{ "width", width },
		{ "height", height },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 1 },
	};
}

// The sticker's picture, already in the sticker folder under the current
// folder, so that nothing is downloaded.
QString WriteStickerPicture(const QString &url) {
	const auto file = Data::Document::LocalPath(
		RightBar::Sticker::Sticker::Folder(),
		url);
	// Opening a file for writing does not create missing folders, so the path is made first. The
	// file's place is worked out from the address, so the sticker record must carry exactly the
	// same one.
	QDir().mkpath(QFileInfo(file).absolutePath());
	auto svg = QFile(file);
	if (svg.open(QIODevice::WriteOnly)) {
		svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100"><path d="M50 6l13 30 32 3-24 21 7 32-28-17-28 17 7-32L5 39l32-3z" fill="#1FABA5" stroke="#0B5F5B" stroke-width="4"/></svg>)");
	}
	return file;
}

// The reader for kSampleKind is registered before any Sample is added, so that a record of one can
// be turned back into an element. The test relies on the positions below: elements are clicked at
// their centres, and drags can snap to neighbours.
Samples AddSamples(Canvas &canvas) {
	RegisterKind(kSampleKind, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<Sample>(record, context);
	});
	auto result = Samples();
	// The RFID data lies under every other element.
	const auto rfid = new Rfid(false, false);
	canvas.scene()->addItem(rfid);
	rfid->setSelected(false);
	result.plain = canvas.add(std::make_unique<Sample>("Plain", false, false), QRectF(20., 20., 110., 50.));
	result.bound = canvas.add(std::make_unique<Sample>("Column", true, false), QRectF(160., 30., 110., 50.));
	canvas.add(std::make_unique<Sample>("Serial", false, true), QRectF(290., 30., 90., 50.));
	result.locked = canvas.add(std::make_unique<Sample>("Locked", false, false), QRectF(20., 110., 110., 50.));
	result.locked->setLocked(true);
	result.mirrored = canvas.add(std::make_unique<Sample>("Mirror", false, false), QRectF(160., 120., 60., 30.));
	canvas.scene()->addMirrorItem(result.mirrored);
	result.table = new Table(QPointF(260., 160.), nullptr);
	// An item's position is that of its origin, not of its content's corner. Taking the corner's
	// offset away puts the content itself at (260, 150): with a corner at (5, 5) the position
	// would be (255, 145).
	result.table->setPos(QPointF(260., 150.) - result.table->contentRect().topLeft());
	canvas.scene()->addItem(result.table);
	result.table->setSelected(false);
	result.table->item(0, 0)->setText("Table");
	result.table->item(1, 1)->setText("2 x 2");
	// Texts, date and time, serial number, address and the RFID data.
	const auto text = [](const QString &value) {
		return std::make_unique<Text>(QPointF(), value, false, false, false, false, false);
	};
	result.text = Place(canvas, text("Text"), QPointF(240., 96.), 18);
	result.placeholder = Place(
		canvas,
		text(Lang::details::Current(lng_draw_default_text)),
		QPointF(140., 158.),
		12);
	// Marks the text as still the default one. The test counts on this: the text empties when
	// editing starts and comes back when editing ends with nothing typed.
	result.placeholder->setIsEdited(false);
	const auto locked = Place(canvas, text("Locked text"), QPointF(20., 172.), 12);
	locked->setLocked(true);
	const auto time = Place(canvas, std::make_unique<Time>(QPointF()), QPointF(20., 200.), 12);
	// A fixed moment, not the current one, keeps the picture the same from run to run.
	time->setDateTime(QDateTime(QDate(2024, 1, 5), QTime(13, 45, 10), Qt::LocalTime));
	const auto serial = Place(canvas, std::make_unique<SerialNumber>(QPointF()), QPointF(150., 177.), 14);
	serial->serialNoPrefix = "No.";
	serial->serialNoLength = 4;
	serial->setStart(17);
	const auto address = Place(
		canvas,
		std::make_unique<Address>(QPointF(), "Jane Doe\n1 Main Street"),
		QPointF(22., 80.),
		10);
	address->setTextWidth(80.);
	address->refreshSize();

	// Pictures: a local image and a sticker, then a line.
	result.image = canvas.add(
		std::make_unique<Image>(QPointF(), canvas.scene()->Template(), nullptr),
		QRectF(480., 40., 80., 80.));
	auto sticker = CodeRecord(2, QPointF(590., 40.), 80., 80.);
	// The same address the test passes to WriteStickerPicture(), so the picture is found on disk.
	sticker["data"] = "https://stickers.example/star.svg";
	sticker["stickerId"] = 7;
	sticker["typeIds"] = "1";
	result.sticker = AddRecord<Image>(canvas, sticker);
	result.line = canvas.add(std::make_unique<Line>(QPointF(), nullptr), QRectF(830., 60., 120., 20.));

	// The three two-dimensional codes.
	for (const auto format : { 0, 1, 2 }) {
		// Format 0 stands at x 480 and format 2 at x 730, both 78 by 78; format 1 stands at x 590
		// and is only 30 high.
		auto record = CodeRecord(5, QPointF((format == 0) ? 480. : (format == 1) ? 590. : 730., 150.), 78., (format == 1) ? 30. : 78.);
		record["data"] = (format == 2) ? "KORVID-DM" : "https://korvid.example";
		record["codes"] = format;
		record["errorCorrectionLevel"] = 1;
		const auto code = AddRecord<QrCode>(canvas, record);
		if (format == 0) {
			result.qrCode = code;
		}
	}
	// Every symbology, as a label file carries them.
	const char *symbologies[] = {
		"code128", "code39", "code93", "ean8", "ean13", "code128a", "code128b",
		"code128c", "upca", "upce", "gs1128", "codabar", "itf14", "itf25",
	};
	// Paired with the symbologies by index, so both lists must keep the same order and length. The
	// EAN, UPC and ITF-14 entries leave out the check digit: 7 digits for ean8, 12 for ean13, 11
	// for upca, 13 for itf14.
	const char *contents[] = {
		"KORVID-128", "K39", "K93", "9638507", "400638133393", "ABC_12", "abc12",
		"12345678", "03600029145", "0123456", "(01)12345678901231", "A1234B",
		"1234567890123", "123456",
	};
	for (auto i = 0; i != 14; ++i) {
		// Four to a row, 245 apart across and 80 down. Entry 5 falls in column 1 of row 1, at
		// (265, 342); the last, 13, is at (265, 502) and ends at 560, above the shapes at 590.
		auto record = CodeRecord(9, QPointF(20. + (i % 4) * 245., 262. + (i / 4) * 80.), 170., 58.);
		record["data"] = contents[i];
		record["codes"] = symbologies[i];
		record["layout"] = "0";
		record["textAttribution"] = { { "fontSize", 16 } };
		const auto code = AddRecord<BarCode>(canvas, record);
		if (i == 0) {
			result.barCode = code;
		}
	}
	// Each shape.
	for (auto kind = 0; kind != 9; ++kind) {
		// The shape number also picks pattern and thickness, to vary them along the row: shape 7
		// stands at x 566 with pattern 2 and thickness 2.
		auto record = CodeRecord(11, QPointF(20. + kind * 78., 590.), 64., 44.);
		record["shape"] = std::to_string(kind);
		record["pattern"] = kind % 5;
		record["thickness"] = 1 + (kind % 3);
		AddRecord<Shape>(canvas, record);
	}
	return result;
}

TEST(CanvasGallery, ElementsShowAndAnswerTheMouse) {
	// Emptied at the start, as the gallery's messages are, so that the checks at the end see only
	// what this test caused.
	test::InstallIntegration().clear();
	(void)gallery::TakeMessages();

	// The sticker's folder lies under the current folder.
	auto folder = QTemporaryDir();
	const auto previous = QDir::currentPath();
	QDir::setCurrent(folder.path());
	// Declared after the temporary folder, so it runs before that folder is removed: the process
	// is never left in a deleted directory, even when an ASSERT leaves the test early.
	const auto back = gsl::finally([&] { QDir::setCurrent(previous); });
	WriteStickerPicture("https://stickers.example/star.svg");

	auto canvas = Canvas(QSizeF(980., 660.));
	const auto view = canvas.view();
	view->setWindowTitle("Canvas gallery");
	view->resize(1000, 700);
	// The window handle may not exist yet, hence the first half of the condition. Clicks and
	// screen grabs below need a window that is really on the screen.
	ASSERT_TRUE(Pump([&] {
		return view->windowHandle() && view->windowHandle()->isExposed();
	}));
	const auto samples = AddSamples(canvas);
	canvas.settle();

	// The locked one answers at its lock icon only.
	auto clicks = 0;
	auto lifetime = rpl::lifetime();
	// The handler holds a reference to the counter. The lifetime is declared after the counter, so
	// the subscription ends before the counter goes away.
	samples.locked->lockIconClicked() | rpl::start_with_next([&](rpl::empty_value) {
		++clicks;
	}, lifetime);
	canvas.click(samples.locked->mapToScene(samples.locked->lockIconRect().center()));
	EXPECT_EQ(clicks, 1);

	// Drag the right handle of the plain one, then move the bound one.
	const auto content = samples.plain->sceneContentRect();
	// The click selects the element first, so that the drag which follows takes hold of its
	// handle.
	canvas.click(content.center());
	const auto handle = QPointF(content.right(), content.center().y());
	canvas.drag(handle, handle + QPointF(20., 0.));
	// The handle snaps to element lines within 5 units.
	EXPECT_NEAR(samples.plain->sceneContentRect().width(), content.width() + 20., 5.);
	const auto bound = samples.bound->sceneContentRect();
	// The top goes from 30 to 20, level with the plain element's top, so a snap to that line would
	// give the same place and the rectangles can be compared exactly.
	canvas.drag(bound.center(), bound.center() + QPointF(0., -10.));
	EXPECT_EQ(samples.bound->sceneContentRect(), bound.translated(0., -10.));
	// The mirror copy follows its source.
	const auto copy = samples.mirrored->mirrorItem()->sceneContentRect();
	samples.mirrored->moveBy(10., 0.);
	// The copy is reflected left to right, so a move of 10 to the right takes it 10 to the left.
	EXPECT_EQ(samples.mirrored->mirrorItem()->sceneContentRect(), copy.translated(-10., 0.));
	// Double-click the text and type, then drag its right handle. Without
	// a window manager the window is made active by hand, for the focus.
	const auto viewport = view->viewport();
	QApplication::setActiveWindow(view);
	viewport->setFocus();
	canvas.settle();
	const auto inText = canvas.at(samples.text->sceneContentRect().center());

	DoubleClick(viewport, inText);
	// The double click can leave the caret or a selection inside the word. End moves to the end of
	// the line, so the typed keys are appended and replace nothing.
	QTest::keyClick(viewport, Qt::Key_End);
	QTest::keyClicks(viewport, " typed");
	canvas.settle();
	EXPECT_TRUE(samples.text->isEditing());
	EXPECT_EQ(samples.text->text(), "Text typed");
	// A click outside the text ends its editing; the next click selects it again for the handle
	// drag. The rectangle is measured only after that, since the typed words changed the width.
	canvas.click(QPointF(380., 60.));
	EXPECT_FALSE(samples.text->isEditing());
	canvas.click(samples.text->sceneContentRect().center());
	const auto textRect = samples.text->sceneContentRect();
	const auto textHandle = QPointF(textRect.right(), textRect.center().y());
	canvas.drag(textHandle, textHandle + QPointF(30., 0.));
	// Dragging a side handle switches the text from a width that follows its content to one that
	// is kept.
	EXPECT_TRUE(samples.text->isFixedWidth());
	EXPECT_NEAR(samples.text->sceneContentRect().width(), textRect.width() + 30., 5.);

	// Start editing the placeholder: it empties.
	const auto inPlaceholder = canvas.at(samples.placeholder->sceneContentRect().center());
	DoubleClick(viewport, inPlaceholder);
	canvas.settle();
	EXPECT_EQ(samples.placeholder->text(), QString());
	canvas.click(QPointF(380., 60.));
	// Nothing was typed, so leaving the editor brings the default text back.
	EXPECT_EQ(samples.placeholder->text(), Lang::details::Current(lng_draw_default_text));


	// Resize the QR Code by its corner: it stays square, in whole
	// modules.
	const auto qr = samples.qrCode;
	ASSERT_NE(qr, nullptr);
	canvas.click(qr->sceneContentRect().center());
	const auto qrRect = qr->sceneContentRect();
	// 30 larger asked: 25 modules of four dots in place of three.
	canvas.drag(qrRect.bottomRight(), qrRect.bottomRight() + QPointF(30., 30.));
	// 25 modules take 75 at three dots and 100 at four. Asking for 30 more than 75 leaves 5 over,
	// too few for a fifth dot in each module, so only growth is checked and not the exact size
	// asked for.
	EXPECT_GT(qr->sceneContentRect().width(), qrRect.width());
	EXPECT_EQ(qr->sceneContentRect().width(), qr->sceneContentRect().height());
	// Widen the bar code: the bars are drawn again at the new width.
	const auto bar = samples.barCode;
	ASSERT_NE(bar, nullptr);
	canvas.click(bar->sceneContentRect().center());
	const auto barRect = bar->sceneContentRect();
	const auto right = QPointF(barRect.right(), barRect.center().y());
	canvas.drag(right, right + QPointF(16., 0.));
	EXPECT_GT(bar->sceneContentRect().width(), barRect.width());
	// An image merely stretched on painting would keep its old width. The cast drops the fraction:
	// a rectangle 186.7 wide goes with an image of 186.
	EXPECT_EQ(bar->image().width(), int(bar->paintRect().width()));
	// Drag the line's end down: it snaps upright on its other end.
	const auto line = samples.line;
	canvas.click(line->sceneContentRect().center());
	// The ends are kept in the item's own coordinates, which change their meaning when the item
	// moves or turns. They are compared in the scene, with the fixed end taken before the drag.
	const auto fixed = line->mapToScene(line->line().p1());
	const auto end = line->mapToScene(line->line().p2());
	// 30 across and 70 down is about 23 degrees off upright, close enough for the snap to bring
	// the end directly under the fixed one. The small tolerance below covers rounding in the
	// rotation.
	canvas.drag(end, fixed + QPointF(30., 70.));
	EXPECT_EQ(line->mapToScene(line->line().p1()), fixed);
	EXPECT_NEAR(line->mapToScene(line->line().p2()).x(), fixed.x(), 1e-6);
	// Hover the image's top button: its tip comes up.
	ASSERT_NE(samples.image, nullptr);
	canvas.click(samples.image->sceneContentRect().center());
	const auto button = samples.image->topButton();
	ASSERT_NE(button, nullptr);
	ASSERT_TRUE(button->isVisible());
	// The pointer stops outside the button first, so that the next move really enters it.
	canvas.hover(button->sceneBoundingRect().center() + QPointF(0., 30.));
	canvas.hover(button->sceneBoundingRect().center());
	// A tip the hover made is shown.
	EXPECT_TRUE(Pump([&] {
		// A null tip ends the wait at once; only a tip that exists is waited for until it is
		// visible.
		const auto tip = button->tipWidget();
		return !tip || tip->isVisible();
	}));
	canvas.hover(button->sceneBoundingRect().center() + QPointF(0., 60.));
	// The pointer has left the button, and now the bound element is the selected one. The wait
	// lets both changes reach the screen before the grab, which looks for its frame.
	canvas.click(samples.bound->sceneContentRect().center());
	PumpFor(300);

	const auto screen = view->windowHandle()->screen();
	ASSERT_NE(screen, nullptr);
	// Taken from the screen, so it holds what the window system really shows and not a fresh
	// rendering of the view.
	const auto shot = screen->grabWindow(view->winId()).toImage();
	ASSERT_FALSE(shot.isNull());
	if (const auto path = qgetenv("KORVID_GALLERY_SHOT"); !path.isEmpty()) {
		auto name = QString::fromLocal8Bit(path);
		const auto dot = name.lastIndexOf('.');
		// The suffix goes before the extension: "shots/out.png" becomes "shots/out-canvas.png". A
		// dot inside a folder name does not count: "a.b/out" has its last dot before the last
		// slash, so the suffix goes to the end, "a.b/out-canvas".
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
			// The grab covers the whole view in device pixels, so the point was mapped from the
			// viewport to the view and is now scaled. The 5 by 5 search allows for rounding and
			// for a thin frame line.
			const auto point = (corner + QPoint(dx, dy)) * shot.devicePixelRatio();
			if (shot.rect().contains(point)) {
				const auto color = QColor(shot.pixel(point));
				// Green must lead red by more than 60. White has no lead, and the sample's own
				// fill leads by only 12 (0xf4 against 0xe8), so neither passes for the frame.
				themed = themed || (color.green() > color.red() + 60);
			}
		}
	}
	EXPECT_TRUE(themed);
	// The two-dimensional code shows black modules on the screen.
	auto dark = 0;
	const auto code = qr->sceneContentRect();
	// Samples along the middle of the code, every 3 units from 2 inside the left edge: a code 100
	// wide gives 33 of them. Asking for more than 3 dark ones rules out a single stray pixel.
	for (auto x = code.left() + 2.; x < code.right(); x += 3.) {
		const auto at = view->viewport()->mapTo(view, view->mapFromScene(QPointF(x, code.center().y())))
			* shot.devicePixelRatio();
		if (shot.rect().contains(at) && QColor(shot.pixel(at)).lightness() < 60) {
			++dark;
		}
	}
	EXPECT_GT(dark, 3);

	// The image selected with its top button under the pointer.
	canvas.click(samples.image->sceneContentRect().center());
	canvas.hover(button->sceneBoundingRect().center());
	PumpFor(300);
	EXPECT_TRUE(button->isVisible());
	const auto buttonShot = screen->grabWindow(view->winId()).toImage();
	if (const auto path = qgetenv("KORVID_GALLERY_SHOT"); !path.isEmpty()) {
		auto name = QString::fromLocal8Bit(path);
		const auto dot = name.lastIndexOf('.');
		name.insert((dot > name.lastIndexOf('/')) ? dot : name.size(), "-canvas-button");
		buttonShot.save(name);
	}
	// The button is drawn in the theme colour.
	const auto middle = view->viewport()->mapTo(view, view->mapFromScene(button->sceneBoundingRect().center() + QPointF(0., 7.)))
		* buttonShot.devicePixelRatio();
	// Reading a pixel outside the image gives no usable colour, so the test stops here if the
	// button is off the shot.
	ASSERT_TRUE(buttonShot.rect().contains(middle));
	const auto themeColor = QColor(buttonShot.pixel(middle));
	EXPECT_GT(themeColor.green(), themeColor.red() + 60);

	// Hiding and a last round of events let anything reported while the window goes away arrive
	// before the two final checks.
	view->hide();
	PumpFor(50);
	EXPECT_EQ(gallery::TakeMessages(), QStringList());
	EXPECT_EQ(test::InstallIntegration().mainLines(), QStringList());
}

// Does nothing when the variable is unset or the shot is null, so the test runs the same with or
// without pictures being kept. The suffix is placed as in the test above.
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

// The wait lets pending repaints reach the screen first. The window must have been shown, since
// its handle is used unchecked; without a screen the result is a null image, which SaveShot()
// skips.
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
	// Whatever the setup recorded is dropped, so the counts below start from zero: typing,
	// merging, inserting a row and dragging a border then make one step each.
	view->undoStack()->clear();
	table->setSelected(false);
	canvas.settle();
	const auto widget = table->tableWidget();
	// visualRect() is relative to the table's viewport, so the viewport's offset inside the widget
	// is added before the proxy maps to the scene. It is worked out on each call because the cells
	// change size during the test.
	const auto cell = [&](int row, int column) {
		const auto rect = widget->visualRect(widget->model()->index(row, column));
		return table->proxyWidget()->mapToScene(
			QPointF(rect.center() + widget->viewport()->pos()));
	};
	const auto interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

	// Select the table, then a cell, and type into it.
	canvas.click(cell(0, 0));
	// Waiting longer than the double click interval keeps the two clicks on one cell apart: the
	// first selects the table, the second the cell.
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
	// Set before the event that opens the menu is sent, so it fires while the menu is up even if
	// opening it blocks in a loop of its own. An ASSERT in here leaves only the lambda, not the
	// test.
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
		// Reached only when no visible merge action was found: the menu is closed so that the test
		// can go on and fail at the checks below.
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
	// The badge has a rectangle only while the pointer is at an insert point. An empty one would
	// send the next click to a meaningless place.
	ASSERT_FALSE(overlay->hoverIconRect().isEmpty());
	SaveShot(Grab(view), "table-badge");
	canvas.click(overlay->mapToScene(overlay->hoverIconRect().center()));
	EXPECT_EQ(table->rowCount(), 3);

	// Drag the border between the first two columns.
	const auto first = widget->visualRect(widget->model()->index(0, 0));
	// One pixel inside the right edge of the first cell, which is near enough to take hold of the
	// border. The viewport's offset is added as in the cell helper.
	const auto border = table->proxyWidget()->mapToScene(QPointF(
		first.right() - 1 + widget->viewport()->x(),
		first.center().y() + widget->viewport()->y()));
	canvas.drag(border, border + QPointF(30., 0.));
	// The drag is measured in scene units, so 30 of them widen the column from 80 to 110 whatever
	// the view's zoom of 150.
	EXPECT_EQ(table->columnWidth(0), 110);
	SaveShot(Grab(view), "table-dragged");
	// Each undo below is matched to one step, so a missing or extra one would shift every check
	// after it.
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
