// A label document with every text-like kind and the RFID element: it
// loads, paints and writes back byte for byte. KORVID_WRITE_GOLDEN=1
// writes the document again from the element constructors.
#include "graphics_fixture.h"
#include "text_fixture.h"

#include "Graphics/Item/item_address.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/Item/item_time.h"
#include "Graphics/label_file.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>

#include <gtest/gtest.h>

namespace {

using namespace test::graphics;
using namespace Graphics::Item;

// Makes nine elements, writes them as a label document, and checks that reading the document and
// writing it again changes nothing. Elements pass through PlaceAndWrite, which puts them in a
// scene, renders them and serializes them, and through ReadLayers, which turns records back into
// elements. The writing test makes the file at this path and the other two tests read it, so it
// must exist before they run. Records keep their order throughout, because the tests compare them
// by index.
const auto kPath = QStringLiteral(KORVID_GRAPHICS_GOLDEN "/text_kinds.json");
// About 1.478, not a whole number, so scaled font sizes need rounding while positions keep their
// fraction.
constexpr auto kRatio = 300. / 203.;

// The writing test and the final comparison both use this header, so a change here means the
// golden file has to be written again.
Graphics::LabelFile::DocumentHeader Header() {
	auto result = Graphics::LabelFile::DocumentHeader();
	result.label = MakeHeader(50., 30.)->label();
	result.language = 3;
	return result;
}

// The elements of the document, topmost first.
std::vector<std::unique_ptr<Base>> MakeElements() {
	auto result = std::vector<std::unique_ptr<Base>>();
	// Takes the text over and hands it back, so each call can go straight into a variable. The
	// stacking values fall by one from element to element, which agrees with the topmost-first
	// order.
	const auto styled = [](std::unique_ptr<Text> text, QPointF pos, double z) {
		text->setPos(pos);
		text->setZValue(z);
		return text;
	};

	auto plain = styled(MakeText("Plain text\nsecond line", 22), { 16., 12. }, 2012.);
	plain->setAlignment(Qt::AlignLeft);
	plain->setLocked(true);
	result.push_back(std::move(plain));

	auto fixed = styled(MakeText("A fixed width text that wraps", 18), { 180., 20. }, 2011.);
	fixed->setIsFixedWidth(true);
	fixed->setTextWidth(120.);
	fixed->setItalic(true);
	fixed->setUnderline(true);
	fixed->setLetterSpacing(2.);
	fixed->setRowSpacing(1.25);
	// Comes after the width, font and spacing setters, so the size is worked out from the finished
	// settings.
	fixed->refreshSize();
	result.push_back(std::move(fixed));

	auto turned = styled(MakeText("Turned", 16), { 300., 120. }, 2010.);
	turned->setHighlightText(true);
	turned->setRotation(90.);
	result.push_back(std::move(turned));

	auto placeholder = styled(MakeText("Double click to Edit", 16), { 20., 200. }, 2009.);
	placeholder->setIsEdited(false);
	result.push_back(std::move(placeholder));

	auto numbered = std::make_unique<Text>(QPointF(20., 150.), "", false, false, true, false, false);
	numbered->setFamily(kFixtureFamily);
	numbered->setPixelSize(20);
	numbered->serialNoPrefix = "LOT-";
	numbered->serialNoLength = 3;
	numbered->serialNoIndex = 2;
	// The prefix, length and index above are assigned as plain fields, so the shown text has to be
	// rebuilt once they are set.
	numbered->updateSerialNumberText();
	numbered->setZValue(2008.);
	result.push_back(std::move(numbered));

	auto address = std::make_unique<Address>(QPointF(200., 150.), "Jane Doe\n1 Main Street");
	address->setFamily(kFixtureFamily);
	address->setPixelSize(14);
	address->setZValue(2007.);
	result.push_back(std::move(address));

	auto time = std::make_unique<Time>(QPointF(120., 90.));
	time->setFamily(kFixtureFamily);
	time->setPixelSize(14);
	// A fixed moment instead of the current one, so that repeated writes give the same record.
	time->setDateTime(QDateTime(QDate(2024, 1, 5), QTime(13, 45, 10), Qt::LocalTime));
	time->setDateFormat(DateFormat::cymd);
	time->setTimeFormat(TimeFormat::hhmm);
	time->setZValue(2006.);
	result.push_back(std::move(time));

	auto serial = std::make_unique<SerialNumber>(QPointF(120., 60.));
	serial->setFamily(kFixtureFamily);
	serial->setPixelSize(16);
	serial->serialNoPrefix = "No.";
	serial->serialNoLength = 4;
	serial->setStart(17);
	serial->setZValue(2005.);
	result.push_back(std::move(serial));

	auto rfid = std::make_unique<Rfid>(false, false);
	rfid->setText("E20034120A1B");
	rfid->setRfidDataType(Rfid::Hex);
	rfid->setRfidStorageArea(Rfid::User);
	result.push_back(std::move(rfid));
	return result;
}

// The elements in a scene of the header, painted, written back.
struct Written {
	nlohmann::json layers = nlohmann::json::array();
	QImage image;
};

// The scene owns the elements once they are added and deletes them when this function returns.
// Only the records and the image outlive the call.
Written PlaceAndWrite(
		std::vector<std::unique_ptr<Base>> elements,
		const std::shared_ptr<Graphics::Template> &header) {
	auto scene = Graphics::Scene(header);
	auto placed = std::vector<Base*>();
	for (auto &element : elements) {
		// The pointer is kept before release() empties the unique_ptr. Writing follows this list,
		// so the records come out in the order given, whatever order the scene stacks its items
		// in.
		placed.push_back(element.get());
		scene.addItem(element.release());
	}
	scene.clearSelection();
	auto result = Written();
	result.image = QImage(scene.sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
	result.image.fill(Qt::white);
	{
		// The inner block ends the painter before the image is handed on.
		auto painter = QPainter(&result.image);
		scene.render(&painter, QRectF(), scene.sceneRect());
	}
	for (const auto element : placed) {
		result.layers.push_back(element->serialization());
	}
	return result;
}

// A record that builds no element fails the test and is left out, so the result can be shorter
// than the input. The reading tests assert the sizes before they use an index.
std::vector<std::unique_ptr<Base>> ReadLayers(const nlohmann::json &layers, double ratio = 1.) {
	auto context = ReadContext();
	context.ratio = ratio;
	auto result = std::vector<std::unique_ptr<Base>>();
	for (const auto &record : layers) {
		auto element = BuildFromRecord(record, context);
		EXPECT_NE(element, nullptr) << record.dump();
		if (element) {
			result.push_back(std::move(element));
		}
	}
	return result;
}

TEST(TextKindsGolden, WriteDocument) {
	// Skipped unless asked for, because this test overwrites the file the others compare with. An
	// empty value counts as not set.
	if (qEnvironmentVariableIsEmpty("KORVID_WRITE_GOLDEN")) {
		GTEST_SKIP() << "KORVID_WRITE_GOLDEN not set";
	}
	const auto header = MakeHeader(50., 30.);
	auto layers = PlaceAndWrite(MakeElements(), header).layers;
	// Reading settles measured sizes once; the second pass is stable.
	for (auto i = 0; i != 2; ++i) {
		layers = PlaceAndWrite(ReadLayers(layers), header).layers;
	}
	const auto document = Graphics::LabelFile::WriteDocument(Header(), layers);
	auto file = QFile(kPath);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
	file.write(QByteArray::fromStdString(Json::Dump(document)));
	// This line break is not part of the dumped JSON; the loading test trims it before comparing.
	file.write("\n");
}

TEST(TextKindsGolden, LoadsPaintsAndWritesBackIdentically) {
	auto file = QFile(kPath);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto text = QString::fromUtf8(file.readAll()).trimmed();
	const auto loaded = Graphics::Template::loadFromJson("Golden", text);
	// The extra parentheses keep the comma between the template arguments from splitting the
	// macro's argument.
	ASSERT_TRUE((std::holds_alternative<
		std::tuple<std::shared_ptr<Graphics::Template>, nlohmann::json>>(loaded)));
	const auto &[header, document] = std::get<1>(loaded);
	const auto &layers = document["layers"];
	ASSERT_EQ(layers.size(), 9);

	const auto written = PlaceAndWrite(ReadLayers(layers), header);
	// A coarse check that the elements were drawn at all; the exact picture is not compared.
	EXPECT_GT(DarkPixels(written.image), 500);
	if (const auto shot = qgetenv("KORVID_GOLDEN_SHOT"); !shot.isEmpty()) {
		written.image.save(QString::fromLocal8Bit(shot));
	}
	ASSERT_EQ(written.layers.size(), layers.size());
	for (auto i = 0; i != int(layers.size()); ++i) {
		// Comparing record by record first names the index of an element that differs, which the
		// whole-document comparison below cannot do.
		EXPECT_EQ(Json::Dump(written.layers[i]), Json::Dump(layers[i])) << i;
	}
	EXPECT_EQ(
		Json::Dump(Graphics::LabelFile::WriteDocument(Header(), written.layers)),
		text.toStdString());
}

TEST(TextKindsGolden, ReadsScaledForPrinting) {
	auto file = QFile(kPath);
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	const auto document = nlohmann::json::parse(file.readAll().toStdString());
	const auto &layers = document["layers"];
	const auto scaled = ReadLayers(layers, kRatio);
	ASSERT_EQ(scaled.size(), layers.size());
	for (auto i = 0; i != int(layers.size()); ++i) {
		const auto &record = layers[i];
		const auto text = dynamic_cast<const Text*>(scaled[i].get());
		if (!text) {
			continue;
		}
		const auto &attribution = record["textAttribution"];
		// A font size of 22 gives 22 * 1.478 + 0.5, about 33.01, and so 33 pixels.
		EXPECT_EQ(
			text->pixelSize(),
			int(std::floor(attribution["fontSize"].get<int>() * float(kRatio) + 0.5f))) << i;
		const auto out = text->serialization();
		// Positions are scaled without rounding: an x of 16 becomes about 23.645.
		EXPECT_NEAR(out["x"].get<double>(), record["x"].get<double>() * kRatio, 1e-6) << i;
		EXPECT_NEAR(out["y"].get<double>(), record["y"].get<double>() * kRatio, 1e-6) << i;
		// Drawn from the lines of the file.
		EXPECT_EQ(out["stringList"], record["stringList"]) << i;
	}
}

} // namespace
