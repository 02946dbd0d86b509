/*
 * Gives text tests what they need around an element: an application with a chosen interface
 * language, text items and their JSON records, painting into an image, and running the event loop.
 * The launcher is shared for the whole run, while the application lives only as long as its
 * ScopedInterface.
 */
#include "text_fixture.h"

#include "core/application.h"
#include "core/core_settings.h"
#include "core/launcher.h"
#include "lang/lang_instance.h"
#include "support/test_integration.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionGraphicsItem>

namespace test::graphics {
namespace {

// Made on the first call and released from its owner, so it is never deleted and later
// applications can use the same one. The argument arrays are static for the same reason.
Core::Launcher *Launcher() {
	static char program[] = "korvid";
	static char *argv[] = { program, nullptr };
	static const auto result = [] {
		const auto made = Core::Launcher::Create(1, argv).release();
		// The launcher installs its own log integration: the tests' one
		// keeps the lines later tests read.
		base::Integration::Set(&test::InstallIntegration());
		return made;
	}();
	return result;
}

} // namespace

struct ScopedInterface::Data {
	std::unique_ptr<Core::Application> application;
};

ScopedInterface::ScopedInterface(bool chinese)
: _data(std::make_unique<Data>()) {
	_data->application = std::make_unique<Core::Application>(Launcher());
	_data->application->settings().setStoredLanguage(chinese
		? Core::Settings::Language::Chinese
		: Core::Settings::Language::English);
	if (chinese) {
		// Loaded only after the application exists and its language is set.
		Lang::GetInstance().loadFromCustomFile(":/langs/lang_zh.strings");
	}
}

ScopedInterface::~ScopedInterface() {
	// The strings live in a shared instance, so the default ones are put back for whatever runs
	// next, before the application goes.
	Lang::GetInstance().loadFromCustomFile(":/langs/lang.strings");
	_data = nullptr;
}

std::unique_ptr<Graphics::Item::Text> MakeText(const QString &text, int pixelSize) {
	auto result = std::make_unique<Graphics::Item::Text>(
		QPointF(),
		text,
		false,
		false,
		false,
		false,
		false);
	result->setFamily(kFixtureFamily);
	result->setPixelSize(pixelSize);
	result->setSelected(false);
	return result;
}

// A full record with fixed values; a test changes the fields it cares about in the copy it gets.
nlohmann::json TextRecord(const QString &text, int fontSize) {
	auto attribution = nlohmann::json::object();
	attribution["alignment"] = 0;
	attribution["direct"] = 0;
	attribution["fontId"] = 0;
	attribution["fontName"] = kFixtureFamily;
	attribution["fontSize"] = fontSize;
	attribution["fontUrl"] = "";
	attribution["isBold"] = false;
	attribution["isHighlight"] = false;
	attribution["isItalic"] = false;
	attribution["isUnderLine"] = false;
	attribution["letterSpaces"] = 0.;
	attribution["lineSpacing"] = 1.;
	auto result = nlohmann::json::object();
	result["type"] = 4;
	result["x"] = 100.;
	result["y"] = 50.;
	result["width"] = 200.;
	result["height"] = 60.;
	result["rotationAngle"] = 0.;
	result["locked"] = false;
	result["zIndex"] = 5.;
	result["scale"] = 1;
	result["data"] = text.toStdString();
	result["textAttribution"] = attribution;
	result["isFixedWidth"] = false;
	result["isMirrorSelected"] = false;
	result["mirrorId"] = "";
	result["isMatchExcel"] = false;
	result["excelTextColumn"] = -1;
	result["horizontalAlign"] = 0;
	result["verticalAlign"] = 0;
	result["stringList"] = nlohmann::json::array();
	result["isEdited"] = true;
	result["boundLayout"] = false;
	result["boundSlot"] = 0;
	result["editable"] = true;
	result["autoPixelSize"] = false;
	return result;
}

QImage PaintElement(QGraphicsItem *item, double scale) {
	const auto bounds = item->boundingRect();
	// Rounded up so that a partial last pixel is kept: a width of 10.2 at scale 2 gives 21. The
	// minimum of 1 avoids a null image when the bounds are empty.
	auto result = QImage(
		std::max(int(std::ceil(bounds.width() * scale)), 1),
		std::max(int(std::ceil(bounds.height() * scale)), 1),
		QImage::Format_ARGB32_Premultiplied);
	result.fill(Qt::white);
	auto painter = QPainter(&result);
	painter.scale(scale, scale);
	// Comes after the scale, so the offset is in the item's own units and its top left corner
	// lands at 0, 0.
	painter.translate(-bounds.topLeft());
	auto option = QStyleOptionGraphicsItem();
	option.exposedRect = bounds;
	// Calls the item directly, without a scene, so child items are not drawn.
	item->paint(&painter, &option, nullptr);
	return result;
}

// Counts pixels with a gray value below 128, so the white background and faint edge pixels are
// left out.
int DarkPixels(const QImage &image) {
	auto result = 0;
	for (auto y = 0; y != image.height(); ++y) {
		for (auto x = 0; x != image.width(); ++x) {
			if (qGray(image.pixel(x, y)) < 128) {
				++result;
			}
		}
	}
	return result;
}

bool PumpUntil(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
	return condition();
}

// Handles events for at least this long, in passes of up to 5 ms; with 0 it handles none.
void PumpFor(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	while (timer.elapsed() < ms) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
	}
}

} // namespace test::graphics
