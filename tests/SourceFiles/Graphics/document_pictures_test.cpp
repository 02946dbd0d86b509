// A document's pictures come as they are read off the GUI thread: the
// window goes on meanwhile.
#include "graphics_fixture.h"

#include "Data/DataImage/data_image.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_json.h"
#include "lang/lang_instance.h"
#include "support/pump_events.h"
#include "support/settle.h"
#include "ui/image/image_process.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <gsl/gsl>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <vector>

namespace {

using namespace test::graphics;
using Graphics::Item::Image;

constexpr auto kPictures = 24;

// The pictures read off the GUI thread wait until the test lets them go.
// What they wait on lives as long as a copy of the hook does: a reader
// still waking up in it when the test ends touches nothing gone.
class HeldPictures final {
public:
	HeldPictures() {
		Images::Outside::SetAskHook([state = _state](Images::Outside::Kind kind) {
			if (kind != Images::Outside::Kind::Picture
				|| QThread::currentThread() == qApp->thread()) {
				return;
			}
			auto lock = std::unique_lock(state->mutex);
			state->changed.wait(lock, [&] { return state->released; });
		});
	}
	~HeldPictures() {
		release();
		Images::Outside::SetAskHook(nullptr);
	}
	void release() {
		const auto lock = std::lock_guard(_state->mutex);
		_state->released = true;
		_state->changed.notify_all();
	}

private:
	struct State {
		std::mutex mutex;
		std::condition_variable changed;
		bool released = false;
	};
	const std::shared_ptr<State> _state = std::make_shared<State>();

};

// A picture element's record: the file at `rect`, `z` in the stack.
nlohmann::json PictureRecord(const QString &path, QRectF rect, int z) {
	return {
		{ "type", 0 },
		{ "x", rect.x() },
		{ "y", rect.y() },
		{ "width", rect.width() },
		{ "height", rect.height() },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", z },
		{ "data", path.toStdString() },
	};
}

std::vector<Image*> Images(const Canvas &canvas) {
	auto result = std::vector<Image*>();
	for (const auto item : canvas.scene()->items(Qt::AscendingOrder)) {
		if (const auto image = dynamic_cast<Image*>(item)) {
			result.push_back(image);
		}
	}
	return result;
}

TEST(DocumentPictures, TheWindowGoesOnWhileTheyAreRead) {
	const auto folder = QTemporaryDir();
	auto layers = nlohmann::json::array();
	for (auto i = 0; i != kPictures; ++i) {
		auto picture = QImage(800, 600, QImage::Format_RGB32);
		picture.fill(QColor::fromHsv(i * 15, 200, 200));
		const auto path = folder.filePath(QString("picture-%1.png").arg(i));
		ASSERT_TRUE(picture.save(path, "PNG"));
		Graphics::Item::RememberChosenImage(path);
		layers.push_back(PictureRecord(path, QRectF(4. * i, 10., 80., 60.), i + 1));
	}
	const auto replacement = folder.filePath("replacement.png");
	{
		auto picture = QImage(40, 40, QImage::Format_RGB32);
		picture.fill(Qt::red);
		ASSERT_TRUE(picture.save(replacement, "PNG"));
	}
	const auto document = nlohmann::json{ { "layers", layers } };
	auto held = std::make_unique<HeldPictures>();
	auto canvas = Canvas(QSizeF(400., 240.));
	canvas.scene()->init(document, 1.f, 0);

	// Every element is there at once, showing the placeholder, its record
	// the document's.
	auto images = Images(canvas);
	ASSERT_EQ(int(images.size()), kPictures);
	for (const auto image : images) {
		EXPECT_TRUE(image->pictureComing());
		EXPECT_EQ(image->imageData()->localPath(), Image::kPlaceholder);
	}
	auto written = std::vector<std::string>();
	for (const auto image : images) {
		written.push_back(image->serialization()["data"].get<std::string>());
	}
	std::sort(written.begin(), written.end());
	auto named = std::vector<std::string>();
	for (const auto &record : layers) {
		named.push_back(record["data"].get<std::string>());
	}
	std::sort(named.begin(), named.end());
	EXPECT_EQ(written, named);

	// Events are handled meanwhile, and the user is told how far the
	// reads are.
	auto handled = false;
	QTimer::singleShot(0, [&] { handled = true; });
	EXPECT_TRUE(test::WaitFor([&] { return handled; }));
	const auto reading = Lang::details::Current(lng_label_pictures_reading
		).arg(0
		).arg(kPictures);
	EXPECT_TRUE(test::WaitFor([&] {
		return ToastTexts(canvas.mainWidget()).contains(reading);
	}));
	EXPECT_EQ(PicturesComing(*canvas.scene()), kPictures);

	// The user puts another picture in one's place: it stays.
	const auto edited = images.front();
	edited->updateImageData(
		std::make_shared<Data::Image>(replacement),
		true,
		true);
	EXPECT_EQ(edited->imageData()->localPath(), replacement);
	const auto steps = canvas.view()->undoStack()->count();

	held->release();
	EXPECT_TRUE(test::WaitFor([&] { return !PicturesComing(*canvas.scene()); }));
	for (const auto image : images) {
		EXPECT_FALSE(image->pictureComing());
		if (image == edited) {
			EXPECT_EQ(image->imageData()->localPath(), replacement);
			continue;
		}
		EXPECT_NE(image->imageData()->localPath(), Image::kPlaceholder);
		EXPECT_EQ(image->blackgoundImage().size(), QSize(80, 60));
		EXPECT_TRUE(image->refusedWhy().isEmpty());
	}
	// Putting them in place made no step to undo.
	EXPECT_EQ(canvas.view()->undoStack()->count(), steps);
}

// A scene that goes while its pictures are read drops them.
TEST(DocumentPictures, ASceneClosedWhileTheyAreReadDropsThem) {
	const auto folder = QTemporaryDir();
	auto layers = nlohmann::json::array();
	for (auto i = 0; i != 4; ++i) {
		auto picture = QImage(200, 150, QImage::Format_RGB32);
		picture.fill(QColor::fromHsv(i * 60, 200, 200));
		const auto path = folder.filePath(QString("closed-%1.png").arg(i));
		ASSERT_TRUE(picture.save(path, "PNG"));
		Graphics::Item::RememberChosenImage(path);
		layers.push_back(PictureRecord(path, QRectF(10., 10., 40., 30.), i + 1));
	}
	auto held = std::make_unique<HeldPictures>();
	{
		auto canvas = Canvas(QSizeF(400., 240.));
		canvas.scene()->init(nlohmann::json{ { "layers", layers } }, 1.f, 0);
		EXPECT_EQ(PicturesComing(*canvas.scene()), 4);
		test::FlushEvents();
	}
	held->release();
	test::FlushEvents();
	held = nullptr;
}

} // namespace
