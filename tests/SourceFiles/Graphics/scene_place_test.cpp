/*
 * Puts elements on a scene the ways a user does, by palette click, drop, file chooser and paste,
 * and checks what arrives. A test builds a Canvas, drives its scene through one of these
 * entrances, then reads the result back from the item list, the undo stack and the toasts. A
 * refusal therefore shows as an unchanged list, an unchanged stack and a message. Tests that
 * replace the file chooser or the label opener install SceneServices whose lambdas refer to the
 * test's own locals, so their last line installs an empty set again.
 */
#include "scene_fixture.h"
#include "support/crafted_pictures.h"

#include "Data/DataImage/data_image.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/graphics_picture_refusal.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/scene_services.h"
#include "ui/widgets/toast.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;

// Drop's point at (10, 10) lies outside this rectangle, so a drop never lands on the element
// placed here.
constexpr auto kA = QRectF(40., 40., 60., 40.);

// The element is a plain solid that only reports the kind's number, which is enough for the limits
// to count it. It arrives without an undo step, so a test can expect an empty stack after a
// refusal.
SolidElement *AddKind(Canvas &canvas, Type kind) {
	auto options = SolidElement::Options();
	options.kind = int(kind);
	options.rfid = (kind == Type::Rfid);
	return AddSolid(canvas, kA, options);
}

// The label is changed as a copy, so the new type reaches the template only through bindLabel.
void MakeContinuous(Graphics::Scene *scene) {
	auto label = scene->Template()->label();
	label.labelType = 1;
	scene->Template()->bindLabel(label);
}

// Drops the data on the scene; whether the drop was accepted.
bool Drop(Graphics::Scene *scene, QMimeData *data, bool acceptedBefore = false) {
	// The event borrows the data and does not own it: the caller keeps it alive. Setting the
	// acceptance beforehand separates a scene that decides from one that leaves the flag as it
	// came.
	auto e = QGraphicsSceneDragDropEvent(QEvent::GraphicsSceneDrop);
	e.setMimeData(data);
	e.setScenePos(QPointF(10., 10.));
	e.setProposedAction(Qt::CopyAction);
	e.setPossibleActions(Qt::CopyAction);
	e.setAccepted(acceptedBefore);
	// sendEvent returns after the scene has handled the event, so an event on the stack is enough
	// and the flag read next is final.
	QCoreApplication::sendEvent(scene, &e);
	return e.isAccepted();
}

// The kind travels as a property of the mime object, not as one of its formats, so this data has
// neither text nor urls. The caller owns it and must keep it until Drop returns.
[[nodiscard]] std::unique_ptr<QMimeData> PaletteDrag(QVariant kind) {
	auto result = std::make_unique<QMimeData>();
	result->setProperty(Graphics::Scene::graphicsDragPropertyName(), kind);
	return result;
}

TEST(ScenePlacement, PaletteClicksKeepTheLimits) {
	struct Case {
		const char *name = "";
		Type present;
		bool continuous = false;
		Type applied;
		QString toast;
	};
	for (const auto &entry : {
			Case{ "second table", Type::Table, false, Type::Table, "Maximum one table allowed" },
			Case{ "second RFID", Type::Rfid, false, Type::Rfid, "Only one RFID allowed per label" },
			Case{ "RFID on a roll", Type::Text, true, Type::Rfid, "Continuous Labels Not Support RFID Print" } }) {
		// A new canvas for each case keeps the toasts and undo steps of one case out of the next.
		auto canvas = Canvas();
		const auto scene = canvas.scene();
		AddKind(canvas, entry.present);
		if (entry.continuous) {
			MakeContinuous(scene);
		}
		scene->onGraphicsApplies(entry.applied, QString(), false);
		// The one element left is the one AddKind placed; the click added none.
		EXPECT_EQ(scene->itemList(false).size(), 1) << entry.name;
		EXPECT_EQ(canvas.view()->undoStack()->count(), 0) << entry.name;
		EXPECT_EQ(ToastTexts(canvas.mainWidget()), QStringList{ entry.toast }) << entry.name;
	}
}

TEST(ScenePlacement, PaletteDropsKeepTheLimitsAndTheirAcceptance) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	AddKind(canvas, Type::Table);
	const auto table = PaletteDrag(int(Type::Table));
	// A second table is refused, the drop accepted.
	EXPECT_TRUE(Drop(scene, table.get()));
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ "Maximum one table allowed" });

	// An RFID element on a roll: refused, the acceptance as it came.
	MakeContinuous(scene);
	// The same data is dropped twice with opposite flags. False stays false and true stays true,
	// which one drop alone could not tell from a scene that sets the flag itself.
	const auto rfid = PaletteDrag(int(Type::Rfid));
	EXPECT_FALSE(Drop(scene, rfid.get(), false));
	EXPECT_TRUE(Drop(scene, rfid.get(), true));
	// After three refused drops the table from the start is still alone.
	EXPECT_EQ(scene->itemList(false).size(), 1);
	EXPECT_EQ(canvas.view()->undoStack()->count(), 0);
}

// These drops start out accepted, so a false result means that the scene itself rejected them.
TEST(ScenePlacement, DropsOfNothingUsableAreRejected) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	auto empty = QMimeData();
	EXPECT_FALSE(Drop(scene, &empty, true));
	auto text = QMimeData();
	text.setText(QString());
	EXPECT_FALSE(Drop(scene, &text, true));

	// Missing files and other suffixes are skipped; label files open.
	auto opened = QStringList();
	// The service only records the path, so the label file's content is never read as a label and
	// "{}" will do.
	auto services = Graphics::SceneServices();
	services.openLabelFile = [&](const QString &path) { opened.push_back(path); };
	Graphics::SetSceneServices(services);
	const auto dir = QTemporaryDir();
	const auto label = dir.path() + "/a.korvid";
	const auto other = dir.path() + "/a.txt";
	for (const auto &path : { label, other }) {
		// The file closes at the end of each round, which puts its bytes on disk before the drop
		// looks at them.
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write("{}");
	}
	auto files = QMimeData();
	// The label comes last on purpose: it is reached only if the missing file and the .txt are
	// skipped and do not end the drop.
	files.setUrls({
		QUrl::fromLocalFile(dir.path() + "/missing.png"),
		QUrl::fromLocalFile(other),
		QUrl::fromLocalFile(label),
	});
	EXPECT_TRUE(Drop(scene, &files));
	EXPECT_EQ(opened, QStringList{ label });
	EXPECT_TRUE(scene->itemList(false).isEmpty());
	Graphics::SetSceneServices({});
}

// Null stands for no element as well as for two or more, so a caller's check against null also
// catches an element too many.
[[nodiscard]] Graphics::Item::Base *Only(Graphics::Scene *scene) {
	const auto all = scene->itemList(false);
	return (all.size() == 1) ? Graphics::Item::CovertBaseItem(all.front()) : nullptr;
}

TEST(ScenePlacement, APictureFromAFileIsOneUndoStep) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto dir = QTemporaryDir();
	const auto path = dir.path() + "/picture.png";
	auto picture = QImage(QSize(40, 20), QImage::Format_RGB32);
	picture.fill(Qt::black);
	ASSERT_TRUE(picture.save(path));
	auto chosen = path;
	auto services = Graphics::SceneServices();
	// The chooser answers with whatever the variable holds at the time of the call, so emptying it
	// later acts as a cancelled dialog without installing the services again.
	services.openFileName = [&](auto&&...) { return chosen; };
	Graphics::SetSceneServices(services);

	scene->onGraphicsChoose(Type::Image);
	const auto element = Only(scene);
	ASSERT_NE(element, nullptr);
	EXPECT_EQ(element->ID(), int(Type::Image));
	// Placing the picture ends the choosing mode.
	EXPECT_EQ(scene->chosenType(), Graphics::Scene::kNoChosenType);
	ASSERT_EQ(canvas.view()->undoStack()->count(), 1);
	canvas.view()->undo();
	EXPECT_TRUE(scene->itemList(false).isEmpty());

	// Nothing chosen: nothing placed, no step.
	chosen = QString();
	scene->onGraphicsChoose(Type::Image);
	EXPECT_TRUE(scene->itemList(false).isEmpty());
	// The count includes the undone step, which stays on the stack for redo; hence 1 and not 0.
	EXPECT_EQ(canvas.view()->undoStack()->count(), 1);
	Graphics::SetSceneServices({});
}

// A dropped picture is judged by what it holds: an icon named .png whose
// directory claims 16 x 16 is not decoded, a real picture beside it is.
TEST(ScenePlacement, DroppedPicturesThatClaimLittleAreRefused) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto dir = QTemporaryDir();
	const auto crafted = dir.path() + "/icon.png";
	{
		// The block closes the file before it is dropped.
		auto file = QFile(crafted);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// The picture inside has 256 million pixels, past the 108 million the message allows.
		// Decoded at 4 bytes a pixel it would take about 977 MiB, which is what the memory bound
		// below would reveal.
		file.write(test::IconAround(test::LargePng(16000, 16000)));
	}
	const auto real = dir.path() + "/real.png";
	auto picture = QImage(QSize(40, 20), QImage::Format_RGB32);
	picture.fill(Qt::black);
	ASSERT_TRUE(picture.save(real));

	auto files = QMimeData();
	files.setUrls({ QUrl::fromLocalFile(crafted) });
	const auto cost = test::Measure([&] { Drop(scene, &files); });
	std::printf(
		"[ cost     ] dropped icon: %.3f s, %lld KiB peak\n",
		cost.seconds,
		static_cast<long long>(cost.peak / 1024));
	// The peak is compared only where the measurement can show such a bound; elsewhere the cost is
	// just printed.
	if (test::PeakMemoryShowsBounds()) {
		EXPECT_LT(cost.peak, test::kCostBound);
	}
	const auto pictures = [&] {
		auto result = 0;
		for (const auto item : scene->itemList(false)) {
			result += (Graphics::Item::CovertBaseItem(item)->ID() == int(Type::Image));
		}
		return result;
	};
	EXPECT_EQ(pictures(), 0);
	// The user is told why.
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ "The picture is too large: at most 64 MB and 108 million pixels." });
	const auto damaged = dir.path() + "/damaged.png";
	{
		auto file = QFile(damaged);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// The PNG signature and header chunk take 8 + 25 = 33 bytes, so the 60 kept still state
		// the size while the pixels are cut off. The refusal must then speak of damage and not of
		// size.
		file.write(test::LargePng(400, 300).left(60));
	}
	// Toasts of the earlier drop are hidden so that the next comparison sees the new message
	// alone.
	for (const auto toast : canvas.mainWidget()->window()->findChildren<Ui::Toast*>()) {
		toast->hide();
	}
	files.setUrls({ QUrl::fromLocalFile(damaged) });
	Drop(scene, &files);
	EXPECT_EQ(pictures(), 0);
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ "The file is damaged or is not a picture that can be read." });

	// The refused icon comes first, so the count of one also shows that a refusal does not stop
	// the files after it.
	files.setUrls({ QUrl::fromLocalFile(crafted), QUrl::fromLocalFile(real) });
	EXPECT_TRUE(Drop(scene, &files));
	EXPECT_EQ(pictures(), 1);
}

// Dropped and pasted pictures are charged to the document's budget: one
// past it is not placed, and the user is told why.
TEST(ScenePlacement, DroppedAndPastedPicturesShareTheDocumentsBudget) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto dir = QTemporaryDir();
	// Each 2000 x 1500: 11.4 MiB read, as much again for printing.
	constexpr auto kDrops = 20;
	// All twenty placed would need about 455 MiB with their printing copies, and the test relies
	// on the budget running out before that.
	auto paths = QStringList();
	for (auto i = 0; i != kDrops; ++i) {
		paths.push_back(dir.path() + QString::fromLatin1("/screen-%1.gif").arg(i));
		auto file = QFile(paths.back());
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// The height falls from 1500 to 1481, so no two files hold the same picture.
		file.write(test::ScreenGif(2000, 1500 - i));
	}
	// Counts the image elements that hold a real picture and adds up the bytes of both versions
	// each one keeps. Elements still on the placeholder are left out, as they hold no picture of
	// the user's.
	const auto held = [&] {
		auto result = std::pair<int, qint64>();
		for (const auto item : scene->itemList(false)) {
			const auto image = dynamic_cast<Graphics::Item::Image*>(item);
			if (image && image->imageData()->localPath() != Graphics::Item::Image::kPlaceholder) {
				++result.first;
				result.second += image->blackgoundImage().sizeInBytes()
					+ image->imageData()->image(QSize(-1, -1)).sizeInBytes();
			}
		}
		return result;
	};
	auto files = QMimeData();
	const auto cost = test::Measure([&] {
		for (const auto &path : paths) {
			// One file per drop, so that the undo steps can be compared with the number of
			// pictures placed.
			files.setUrls({ QUrl::fromLocalFile(path) });
			Drop(scene, &files);
		}
	});
	std::printf(
		"[ cost     ] %d dropped pictures: %.3f s, %lld KiB peak\n",
		kDrops,
		cost.seconds,
		static_cast<long long>(cost.peak / 1024));
	if (test::PeakMemoryShowsBounds()) {
		// Beyond the budget itself there is room for the working memory of reading, but not for
		// all the refused pictures at once.
		EXPECT_LT(cost.peak, Graphics::kDocumentPictureBytes + test::kCostBound);
	}
	const auto [placed, bytes] = held();
	// Both ends matter: some pictures must fit and at least one must be refused, or the budget was
	// never tested.
	EXPECT_GT(placed, 1);
	EXPECT_LT(placed, kDrops);
	EXPECT_LE(bytes, Graphics::kDocumentPictureBytes);
	// Only what was placed, each one undo step.
	EXPECT_EQ(int(scene->itemList(false).size()), placed);
	EXPECT_EQ(canvas.view()->undoStack()->count(), placed);
	// With 2 to 19 pictures placed, 1 to 18 were refused and may have left several toasts, so the
	// reason is looked for among them.
	const auto why = Graphics::PictureOverBudgetText();
	ASSERT_FALSE(why.isEmpty());
	EXPECT_TRUE(ToastTexts(canvas.mainWidget()).contains(why));

	// Pasted copies, read at the size they take, share the same budget.
	scene->selectAll();
	scene->copySelectedItem();
	scene->paste();
	const auto [after, afterBytes] = held();
	// At least one copy must come in, while the total with the copies still keeps to the budget.
	EXPECT_GT(after, placed);
	EXPECT_LE(afterBytes, Graphics::kDocumentPictureBytes);
}

// A drop takes a picture of every format the picture reader reads, by
// what the file holds; a file it does not read is named with why.
TEST(ScenePlacement, DropsTakeEveryPictureFormatOrSayWhyNot) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	const auto dir = QTemporaryDir();
	// The file closes when the lambda returns, so the path handed back names a finished file.
	// EXPECT is used because ASSERT cannot stand in a function that returns a value.
	const auto write = [&](const QString &name, const QByteArray &bytes) {
		const auto path = dir.path() + "/" + name;
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
		return path;
	};
	// Encodes in memory with the format given by name, so the suffix has no say in it and a PNG
	// can be stored under .jpg.
	const auto saved = [&](const QString &name, const char *format) {
		auto picture = QImage(QSize(40, 20), QImage::Format_RGB32);
		picture.fill(Qt::black);
		auto bytes = QByteArray();
		auto buffer = QBuffer(&bytes);
		buffer.open(QIODevice::WriteOnly);
		EXPECT_TRUE(picture.save(&buffer, format));
		return write(name, bytes);
	};
	const auto pictures = [&] {
		auto result = 0;
		for (const auto item : scene->itemList(false)) {
			result += (Graphics::Item::CovertBaseItem(item)->ID() == int(Type::Image));
		}
		return result;
	};
	const auto taken = QStringList{
		write("a.gif", test::ScreenGif(40, 20)),
		write("b.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
			"<rect width='40' height='20'/></svg>"),
		write("c.ppm", "P6 4 2 255\n" + QByteArray(4 * 2 * 3, '\x10')),
		saved("d.xpm", "XPM"),
		saved("png named.jpg", "PNG"),
	};
	for (const auto &path : taken) {
		SCOPED_TRACE(path.toStdString());
		// The pictures pile up on one scene, so each file is judged by the increase. After the
		// loop there are five, the number the refused file must leave unchanged.
		const auto before = pictures();
		auto files = QMimeData();
		files.setUrls({ QUrl::fromLocalFile(path) });
		EXPECT_TRUE(Drop(scene, &files));
		EXPECT_EQ(pictures(), before + 1);
	}

	const auto webp = write("e.webp", "RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10"
		"\x07\x10\x11\x11\x88\x88\xfe\x07\0");
	for (const auto toast : canvas.mainWidget()->window()->findChildren<Ui::Toast*>()) {
		toast->hide();
	}
	auto files = QMimeData();
	files.setUrls({ QUrl::fromLocalFile(webp) });
	// The drop is accepted although its only file is refused; the count and the message carry the
	// refusal.
	EXPECT_TRUE(Drop(scene, &files));
	EXPECT_EQ(pictures(), int(taken.size()));
	EXPECT_EQ(
		ToastTexts(canvas.mainWidget()),
		QStringList{ QString::fromUtf8(
			"“e.webp” was not added: it is not a picture in a format that can be read.") });
}

// The file chooser runs an event loop of its own: a label closed while it
// is open is not touched after it.
TEST(ScenePlacement, LabelClosedWhileItsPictureChooserIsOpen) {
	// The canvas is on the heap so that the chooser can destroy it in mid-call, and the QPointer
	// turns null when that takes the scene with it.
	auto canvas = std::make_unique<Canvas>();
	const auto scene = QPointer<Graphics::Scene>(canvas->scene());
	auto services = Graphics::SceneServices();
	services.openFileName = [&](auto&&...) {
		// The scene is destroyed while its onGraphicsChoose is still running. The path returned is
		// not empty, so the call cannot end early just because nothing was chosen.
		canvas.reset();
		return QString("/nonexistent/picture.png");
	};
	Graphics::SetSceneServices(services);
	scene->onGraphicsChoose(Type::Image);
	EXPECT_TRUE(scene.isNull());
	Graphics::SetSceneServices({});
}

TEST(ScenePlacement, PaletteClicksAndPlacementsMakeTheirKinds) {
	struct Case {
		const char *name = "";
		Type kind;
		// True goes through onGraphicsApplies with the text and the edited flag; false goes
		// through addByType, which takes only a kind and a point.
		bool palette = true;
		QString text;
		bool edited = false;
		// The kind made can differ from the kind asked for: a click on SerialNumber gives a Text
		// element reading "1" that matches serial numbers and cannot be edited, while addByType
		// keeps the SerialNumber kind.
		Type made;
		// Left empty, the text of the new element is not compared.
		QString madeText;
		bool serial = false;
		bool editable = true;
	};
	const auto placeholder = QString("Double click to Edit");
	for (const auto &entry : {
			Case{ "text, no text", Type::Text, true, QString(), true, Type::Text, placeholder },
			Case{ "text given", Type::Text, true, "Name", false, Type::Text, "Name" },
			Case{ "serial click", Type::SerialNumber, true, QString(), false, Type::Text, "1", true, false },
			Case{ "serial placed", Type::SerialNumber, false, QString(), false, Type::SerialNumber, QString(), true, false },
			Case{ "text placed", Type::Text, false, QString(), false, Type::Text, placeholder } }) {
		auto canvas = Canvas();
		const auto scene = canvas.scene();
		if (entry.palette) {
			scene->onGraphicsApplies(entry.kind, entry.text, entry.edited);
		} else {
			scene->addByType(entry.kind, QPointF(20., 20.));
		}
		const auto element = Only(scene);
		ASSERT_NE(element, nullptr) << entry.name;
		EXPECT_EQ(element->ID(), int(entry.made)) << entry.name;
		EXPECT_EQ(canvas.view()->undoStack()->count(), 1) << entry.name;
		EXPECT_EQ(scene->selectedItemList(false).size(), 1) << entry.name;
		EXPECT_EQ(element->isMatchSerialNumber(), entry.serial) << entry.name;
		const auto text = dynamic_cast<Graphics::Item::Text*>(element);
		ASSERT_NE(text, nullptr) << entry.name;
		if (!entry.madeText.isEmpty()) {
			EXPECT_EQ(text->text(), entry.madeText) << entry.name;
		}
		EXPECT_EQ(text->isEditable(), entry.editable) << entry.name;
		// Only palette text is compared with the flag passed in; in the first case it is true even
		// though the element shows the placeholder.
		if (entry.palette && entry.kind == Type::Text) {
			EXPECT_EQ(text->isEdited(), entry.edited) << entry.name;
		}
		EXPECT_EQ(scene->chosenType(), Graphics::Scene::kNoChosenType) << entry.name;
	}
}

TEST(ScenePlacement, NewElementsTakeTheSelectionAndTheirBands) {
	auto canvas = Canvas();
	const auto scene = canvas.scene();
	// The order of placing differs from the stacking expected below: the table and the RFID
	// element come after the text and must still lie under it.
	scene->onGraphicsApplies(Type::Text, "A", true);
	scene->onGraphicsApplies(Type::Table, QString(), false);
	scene->onGraphicsApplies(Type::Rfid, QString(), false);
	scene->onGraphicsApplies(Type::Time, QString(), false);
	const auto all = scene->itemList(false);
	ASSERT_EQ(all.size(), 4);
	auto z = std::map<int, double>();
	// Keyed by kind, which works because the four elements are of four different kinds.
	for (const auto item : all) {
		z[Graphics::Item::CovertBaseItem(item)->ID()] = item->zValue();
	}
	EXPECT_EQ(z[int(Type::Rfid)], 0.);
	EXPECT_GT(z[int(Type::Table)], 1.);
	EXPECT_LE(z[int(Type::Table)], 1000.);
	EXPECT_GT(z[int(Type::Text)], 2001.);
	// These two share a band, and there the later one lies higher.
	EXPECT_GT(z[int(Type::Time)], z[int(Type::Text)]);

	// The last one placed is the only selected element.
	const auto selected = scene->selectedItemList(false);
	ASSERT_EQ(selected.size(), 1);
	EXPECT_EQ(selected.front()->type(), int(Type::Time));
	EXPECT_EQ(canvas.view()->undoStack()->count(), 4);

	// Undoing the placements takes them off the label again.
	while (canvas.view()->undoStack()->canUndo()) {
		canvas.view()->undoStack()->undo();
	}
	EXPECT_TRUE(scene->itemList(false).isEmpty());
}

} // namespace
