#pragma once

#include "device_fixture.h"
#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "dialogs/confirm_box.h"
#include "dialogs/print_preview.h"
#include "dialogs/print_rules.h"
#include "support/code_reading.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace test::dialogs {

// A printer whose head takes the 50 mm label at 300 dpi.
inline constexpr auto kPrintProductId = uint16_t(0xA4C3);
inline constexpr auto kPrintPrinterType = 9;

// The page as the printer rebuilt it: one bit a dot, black where it
// prints.
[[nodiscard]] inline QImage PageImage(const Ui::Platform::Testing::PrintedPage &page) {
	auto result = QImage(page.bytesPerLine * 8, page.height, QImage::Format_Mono);
	result.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
	for (auto y = 0; y != page.height; ++y) {
		std::memcpy(
			result.scanLine(y),
			page.bits.constData() + y * page.bytesPerLine,
			page.bytesPerLine);
	}
	return result.convertToFormat(QImage::Format_Grayscale8);
}

// The image of `area` with white around it: the quiet zone a reader needs.
[[nodiscard]] inline QImage QuietCrop(const QImage &page, const QRect &area, int margin) {
	auto result = QImage(
		area.size() + QSize(2 * margin, 2 * margin),
		QImage::Format_Grayscale8);
	result.fill(255);
	auto painter = QPainter(&result);
	painter.drawImage(QPoint(margin, margin), page.copy(area));
	painter.end();
	return result;
}

// The bounding box of the black dots inside `area`.
[[nodiscard]] inline QRect InkBox(const QImage &page, const QRect &area) {
	auto result = QRect();
	const auto inside = area.intersected(page.rect());
	for (auto y = inside.top(); y <= inside.bottom(); ++y) {
		const auto line = page.constScanLine(y);
		for (auto x = inside.left(); x <= inside.right(); ++x) {
			if (line[x] < 128) {
				result |= QRect(x, y, 1, 1);
			}
		}
	}
	return result;
}

// The dots each module of a printed symbol takes, when every module takes
// the same whole dots: the ink box is the modules' size and every change
// of colour along a row or a column falls on a module's edge.
[[nodiscard]] inline std::optional<int> EqualModuleDots(
		const QImage &page,
		const QRect &symbol,
		QSizeF modules) {
	const auto across = int(std::lround(modules.width()));
	const auto down = int(std::lround(modules.height()));
	if (symbol.isEmpty()
		|| symbol.width() % across
		|| symbol.height() % down
		|| symbol.width() / across != symbol.height() / down) {
		return std::nullopt;
	}
	const auto module = symbol.width() / across;
	for (auto y = 0; y != symbol.height(); ++y) {
		const auto line = page.constScanLine(symbol.top() + y) + symbol.left();
		const auto above = page.constScanLine(symbol.top() + std::max(y - 1, 0))
			+ symbol.left();
		for (auto x = 0; x != symbol.width(); ++x) {
			const auto black = line[x] < 128;
			if ((x % module && black != (line[x - 1] < 128))
				|| (y % module && black != (above[x] < 128))) {
				return std::nullopt;
			}
		}
	}
	return module;
}

[[nodiscard]] inline std::string ReadWithZXing(const QImage &image, ZXing::BarcodeFormat format) {
	// ZXing 1.4 misses some upright Data Matrix symbols that its
	// single-symbol mode finds.
	const auto matrix = (format == ZXing::BarcodeFormat::DataMatrix);
	return test::ReadCode(
		image,
		format,
		matrix ? test::PureRead::AfterMiss : test::PureRead::Never);
}

// A label in the editor, its view and scene, and the print preview once
// it is open.
class PreviewSceneTest : public DeviceTest {
public:
	void TearDown() override {
		closeScene();
		DeviceTest::TearDown();
	}

	// The preview reads the label's document through its view.
	void openScene(const Core::Label &stock) {
		header = std::make_shared<Graphics::Template>("label", stock);
		view = std::make_unique<Graphics::View>(nullptr, header);
		scene = view->Scene();
		scene->setCurrentLabel(stock);
	}

	void closeScene() {
		if (preview) {
			delete preview.data();
		}
		Flush();
		scene = nullptr;
		view = nullptr;
	}

	// Plugs a printer of that resolution in.
	Simulator &plug(int dpi) {
		auto &result = simulator();
		result.setModelName("K37");
		result.setHeadByte((dpi == 300) ? 1 : 0);
		result.setRasterSwapped(Ui::Platform::ExchangesRasterBytes(kPrintPrinterType));
		EXPECT_TRUE(connect("K37-0001", result, kPrintProductId));
		return result;
	}

	std::shared_ptr<Graphics::Template> header;
	std::unique_ptr<Graphics::View> view;
	Graphics::Scene *scene = nullptr;
	QPointer<Dialog::PrintPreview> preview;
};

// A label of codes printed through the preview to the printer simulator.
class PrintCodesTest : public PreviewSceneTest {
public:
	void SetUp() override {
		DeviceTest::SetUp();
		Graphics::Item::RegisterStandardKinds();
		openScene(label());
	}
	void TearDown() override {
		closeScene();
		Graphics::SetEditorHooks({});
		DeviceTest::TearDown();
	}

	[[nodiscard]] virtual Core::Label label() const = 0;

	// The connected printer reports another resolution.
	bool setResolution(Simulator &printer, int dpi) {
		printer.setHeadByte((dpi == 300) ? 1 : 0);
		return WaitLong([&] {
			return Dialog::CurrentPrinterDPI(QString()) == dpi;
		});
	}

	// Opens the print preview of the scene, as the Print button does.
	void openPreview() {
		const auto body = new Dialog::PrintPreview(scene);
		preview = body;
		Dialog::show(object_ptr<Dialog::Content>(body), Dialog::LayerOption::KeepShown);
		Flush();
	}

	Graphics::Item::Base *add(const nlohmann::json &record) {
		auto context = Graphics::Item::ReadContext();
		context.ratio = 1.;
		context.header = header;
		auto element = Graphics::Item::BuildFromRecord(record, context);
		if (!element) {
			return nullptr;
		}
		const auto result = element.release();
		scene->addItem(result);
		result->setSelected(false);
		return result;
	}

	void clear() {
		for (const auto item : scene->itemList(false)) {
			scene->removeItem(item);
			delete item;
		}
	}

	// Prints the label once; the page the printer rebuilt. The codes the
	// print check names go to `named`, and the print goes on as the user
	// lets it; without `named` a check is a failure.
	std::optional<QImage> print(Simulator &printer, QStringList *named = nullptr) {
		const auto before = printer.pages().size();
		openPreview();
		if (!preview) {
			return std::nullopt;
		}
		const auto asked = [&] {
			return dynamic_cast<Dialog::Confirm*>(topBody());
		};
		preview->printClicked();
		if (!WaitLong([&] { return !preview || asked(); })) {
			return std::nullopt;
		}
		if (asked()) {
			const auto names = preview->outgrownCodes();
			if (named) {
				*named = names;
			} else {
				ADD_FAILURE() << "the print check names "
					<< names.join("; ").toStdString();
			}
			const auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
			if (!frame || !frame->button(0)) {
				return std::nullopt;
			}
			Click(frame->button(0));
			if (!WaitLong([&] { return !preview; })) {
				return std::nullopt;
			}
		}
		const auto pages = printer.pages();
		if (pages.size() != before + 1) {
			return std::nullopt;
		}
		return PageImage(pages.back());
	}

	// The resolution the editor lays out at, where a test installs it.
	int layoutDpi = 203;
};

} // namespace test::dialogs
