// A label holding an element of every kind, placed on the editor canvas,
// written as a document, read back into a print scene and printed; the
// codes on the printed page read back to their content.
#include "code_pages.h"
#include "graphics_fixture.h"

#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"

#include <QtWidgets/QWidget>

#include <ZXing/BarcodeFormat.h>

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace test::graphics;
using Type = Core::GraphicsType;

constexpr auto kPrinterDpi = 300.;
constexpr auto kBarContent = "KORVID-0042";
constexpr auto kQrContent = "https://korvid.example/l?id=42";

// The editor canvas of a 100 x 80 mm label with one element of each kind
// from the palette.
struct EveryKindLabel {
	EveryKindLabel() {
		auto hooks = Graphics::EditorHooks();
		hooks.currentScene = [this] { return view.scene(); };
		hooks.mainWidget = [this] { return &main; };
		guard = std::make_unique<HooksGuard>(std::move(hooks));

		const auto scene = view.scene();
		scene->init(nlohmann::json::array(), 1.f, 0);
		const auto cell = [](int index) {
			return QPointF((index % 3) * 260. + 10., (index / 3) * 150. + 10.);
		};
		auto index = 0;
		scene->addText("Every kind", cell(index++));
		scene->addAddress(cell(index++));
		scene->addTime(cell(index++));
		scene->addSerialNo(cell(index++));
		bar = static_cast<Graphics::Item::BarCode*>(scene->addBarCode(cell(index++)));
		bar->setText(kBarContent);
		qr = static_cast<Graphics::Item::QrCode*>(scene->addQrCode(cell(index++)));
		qr->setText(kQrContent);
		scene->addShape(cell(index++));
		scene->addLine(cell(index++));
		scene->addTable(cell(index++));
		scene->addImage(cell(index++));
		scene->addRfid();
		scene->clearSelection();
	}

	QWidget main;
	Graphics::View view = Graphics::View(nullptr, MakeHeader(100., 80.));
	std::unique_ptr<HooksGuard> guard;
	Graphics::Item::BarCode *bar = nullptr;
	Graphics::Item::QrCode *qr = nullptr;
};

[[nodiscard]] std::multiset<int> Kinds(const QList<QGraphicsItem*> &items) {
	auto result = std::multiset<int>();
	for (const auto item : items) {
		result.insert(Graphics::Item::CovertBaseItem(item)->ID());
	}
	return result;
}

TEST(SceneEveryKind, LoadsPrintsAndItsCodesReadBack) {
	auto label = EveryKindLabel();
	const auto editor = label.view.scene();
	const auto placed = Kinds(editor->itemList(false));
	ASSERT_EQ(placed.size(), 11u);
	const auto document = editor->contentsJson(0, false);
	ASSERT_EQ(document["layers"].size(), 11u);

	const auto ratio = float(kPrinterDpi / Graphics::Scene::kEditorDpi);
	auto print = Graphics::Scene(
		MakeHeader(100., 80.),
		document,
		ratio,
		1,
		nullptr,
		false,
		true);
	EXPECT_EQ(Kinds(print.itemList(false)), placed);

	const auto page = print.toImage(
		1.,
		false,
		QImage(),
		print.printableImageRect().size());
	// The page is the label at the printer's resolution.
	EXPECT_NEAR(page.width(), 100. * kPrinterDpi / 25.4, 2.);
	EXPECT_NEAR(page.height(), 80. * kPrinterDpi / 25.4, 2.);
	const auto printed = PageForPrinter(page);

	// Each code read on its own part of the printed page.
	struct Code {
		Type type = Type::BarCode;
		ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
		const char *content = nullptr;
	};
	for (const auto &code : {
			Code{ Type::BarCode, ZXing::BarcodeFormat::Code128, kBarContent },
			Code{ Type::QrCode, ZXing::BarcodeFormat::QRCode, kQrContent } }) {
		auto element = static_cast<Graphics::Item::Base*>(nullptr);
		for (const auto item : print.itemList(false)) {
			if (Graphics::Item::CovertBaseItem(item)->ID() == int(code.type)) {
				element = Graphics::Item::CovertBaseItem(item);
			}
		}
		ASSERT_NE(element, nullptr) << int(code.type);
		const auto area = element->sceneBoundingRect().toAlignedRect().adjusted(-20, -20, 20, 20);
		const auto part = printed.copy(area.intersected(printed.rect()));
		EXPECT_EQ(ReadWithZXing(part, int(code.format)), code.content) << int(code.type);
	}
}

} // namespace
