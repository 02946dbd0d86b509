/*
 * Drives the sticker picker against a generated catalogue and a list of recent images that the
 * test keeps itself. load() writes the pictures and the cached catalogue, make() builds the picker
 * on the library and the recent list, and settle() lets its queued steps finish before cards are
 * read. Picks are sent as mouse events and checked on the label's scene, the undo stack, the
 * recent list and the recorded usage events. A pick also changes the recent list, which can add a
 * row at the top and turn the page, so row and card numbers hold just for the page shown at that
 * time.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "Data/DataImage/data_image.h"
#include "Data/DataImage/sticker.h"
#include "Data/data_document.h"
#include "Graphics/Item/item_image.h"
#include "rpl/event_stream.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Storage/storage.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/label/sticker_list.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "panels/sticker_control.h"
#include "support/settle.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/toast.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QUndoStack>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using test::label::Flush;
using test::label::Mouse;
using test::label::Spin;
using Dialog::ShowType;
using Dialog::StickerCard;
using Dialog::StickerList;

struct Category {
	// Ids stay distinct while a category has no more than 1000 stickers: category 12 with two
	// stickers gives 12001 and 12002.
	int typeId = 0;
	std::string name;
	int stickers = 0;
	// The type ids of the category's stickers; its own id when empty.
	std::string stickerTypeIds;
};

// Sticker ids are the category id times 1000 plus their place; their
// pictures are on 127.0.0.1 and written beforehand, so nothing downloads.
[[nodiscard]] std::string StickerUrl(int id) {
	return "http://127.0.0.1:9/sticker/" + std::to_string(id) + ".png";
}

// Builds the JSON that the library reads from its cache. A category's own id is a number, while a
// sticker's type ids are a string, since one sticker can list several, as in "3,12". Places count
// from 1, so no sticker id is a plain multiple of 1000 in these short lists.
[[nodiscard]] nlohmann::json Catalogue(const std::vector<Category> &list) {
	auto result = nlohmann::json::array();
	for (const auto &category : list) {
		auto stickers = nlohmann::json::array();
		for (auto j = 1; j <= category.stickers; ++j) {
			const auto id = category.typeId * 1000 + j;
			stickers.push_back({
				{ "stickerId", id },
				{ "typeId", category.stickerTypeIds.empty()
					? std::to_string(category.typeId)
					: category.stickerTypeIds },
				{ "stickerName", QString("S%1").arg(id).toStdString() },
				{ "imageUrl", StickerUrl(id) },
			});
		}
		result.push_back({
			{ "typeId", category.typeId },
			{ "typeName", category.name },
			{ "typeIcon", "" },
			{ "stickerOpenDTOList", stickers },
		});
	}
	return result;
}

void WritePng(const QString &path, QSize size, QColor color) {
	QDir().mkpath(QFileInfo(path).absolutePath());
	auto image = QImage(size, QImage::Format_ARGB32);
	image.fill(color);
	// ASSERT_TRUE leaves just this function: a failed write is reported, but the calling test goes
	// on.
	ASSERT_TRUE(image.save(path, "PNG"));
}

// The CRC-32 that PNG uses, worked out bit by bit without a table. It starts from all ones and is
// inverted at the end, as the format demands.
[[nodiscard]] std::uint32_t Crc(const QByteArray &bytes) {
	auto crc = 0xFFFFFFFFu;
	for (const auto byte : bytes) {
		crc ^= std::uint8_t(byte);
		for (auto k = 0; k != 8; ++k) {
			// The subtraction makes a mask of the lowest bit: 1 becomes all ones and lets the
			// polynomial in, 0 stays 0 and leaves a plain shift.
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
		}
	}
	return ~crc;
}

// One PNG chunk: length, type, data, checksum, with numbers in big-endian order. The length counts
// the data alone, while the checksum covers type and data. `type` must have four characters, as
// four bytes are read from it. An empty IEND chunk thus takes 12 bytes.
[[nodiscard]] QByteArray Chunk(const char *type, const QByteArray &data) {
	auto result = QByteArray(4, 0);
	qToBigEndian(quint32(data.size()), result.data());
	const auto body = QByteArray(type, 4) + data;
	auto crc = QByteArray(4, 0);
	qToBigEndian(quint32(Crc(body)), crc.data());
	return result + body + crc;
}

// A valid black-and-white PNG of that size, small on disk.
[[nodiscard]] QByteArray BlankPng(int width, int height) {
	auto header = QByteArray(13, 0);
	qToBigEndian(quint32(width), header.data());
	qToBigEndian(quint32(height), header.data() + 4);
	// One bit per pixel. The bytes after it stay 0, which PNG reads as greyscale, the standard
	// compression and filter methods, and no interlacing.
	header[8] = 1;
	// Each row has a filter byte and then its pixels, eight to a byte and rounded up: a width of
	// 10 gives 1 + 2 = 3 bytes, 20000 gives 2501.
	const auto row = 1 + (width + 7) / 8;
	// All zeros mean no filter and black pixels, which pack very small. The product is taken in
	// qsizetype to keep large pictures out of int arithmetic: 20000 by 20000 needs 50,020,000
	// bytes.
	const auto raw = QByteArray(qsizetype(row) * height, 0);
	// Without the length that qCompress puts in front of the zlib stream.
	const auto packed = qCompress(raw, 9).mid(4);
	return QByteArray("\x89PNG\r\n\x1a\n", 8)
		+ Chunk("IHDR", header)
		+ Chunk("IDAT", packed)
		+ Chunk("IEND", QByteArray());
}

// Null for an image without data and for a local picture, so the sticker is asked for just where
// the type says there is one.
[[nodiscard]] RightBar::Sticker::Sticker *StickerOf(const Data::Image &image) {
	const auto data = (image.hasData()
		&& image.type() == Data::Image::kStickerType)
		? image.stickerImage()
		: nullptr;
	return data
		? const_cast<RightBar::Sticker::Sticker*>(data->sticker())
		: nullptr;
}

// 0 means no image or no sticker; it cannot be mistaken for a catalogue id, as the lowest one used
// here is 1001.
[[nodiscard]] int StickerIdOf(const std::shared_ptr<Data::Image> &image) {
	const auto sticker = image ? StickerOf(*image) : nullptr;
	return sticker ? sticker->stickerId() : 0;
}

[[nodiscard]] QString ShownToast(QWidget *window) {
	for (const auto toast : window->findChildren<Ui::Toast*>()) {
		// A hidden toast can still be a child of the window, so visibility decides and not mere
		// presence.
		if (toast->isVisible()) {
			return toast->text();
		}
	}
	return QString();
}

struct UsageEvent {
	QString key;
	QString value;
	QString element;
	QString type;
};

class StickerListTest : public ::testing::Test {
protected:
	// The picker takes a reference to `library`, and the library takes the application's settings,
	// so the fixture comes first and the picker is left to make(). The window is really shown,
	// because tests ask whether the picker is visible and press at points inside the main widget.
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		auto services = Main::InstalledServices();
		services.addUsageEvent = [this](
				const QString &key,
				const QString &value,
				const QString &element,
				const QString &type) {
			events.push_back({ key, value, element, type });
		};
		Main::SetServices(std::move(services));
		// The picks go to the test's own list of recent images.
		Graphics::Item::SetImageServices({
			.pushRecent = [this](std::shared_ptr<Data::Image> image) {
				pushRecent(std::move(image));
			},
		});
		fixture->window()->resize(1200, 800);
		fixture->window()->show();
		fixture->open();
		library = std::make_unique<RightBar::Sticker::Control>(
			Core::App().settings());
		pictures = QDir(fixture->folder.path()).filePath("pictures");
	}
	void TearDown() override {
		Window::Controller::SetFileDialogs(nullptr, nullptr);
		// The fixture takes the window and the picker inside it down while `library` still exists,
		// since the picker refers to it. The image service captures `this` and is cleared too.
		// Removing the cache file keeps this catalogue from the next test.
		fixture = nullptr;
		Flush();
		library = nullptr;
		Graphics::Item::SetImageServices({});
		QFile::remove(RightBar::Sticker::Control::CacheFilePath());
	}

	// Keeps the list newest first and free of repeats: pushing 1001, 1003 and 1001 again leaves
	// 1001, 1003. A sticker is stored as a copy, so later changes to the pushed object do not
	// reach the list. The event is fired last, when the list is complete. `image` must not be
	// null.
	void pushRecent(std::shared_ptr<Data::Image> image) {
		if (image->isSticker()) {
			image = std::dynamic_pointer_cast<Data::Image>(image->stickerCopy());
		}
		// Stickers are compared as stickers and files by path; a sticker and a local file do not
		// match, whatever their paths.
		const auto same = [&](const std::shared_ptr<Storage::RecentImage> &entry) {
			return (entry->isSticker() == image->isSticker())
				&& (image->isSticker()
					? image->sameSticker(*entry)
					: (image->localPath() == entry->localPath()));
		};
		recent.erase(std::remove_if(recent.begin(), recent.end(), same), recent.end());
		recent.push_front(image);
		recentChanges.fire({});
	}

	// The catalogue through the library's cache, with every sticker's
	// picture on disk.
	void load(const std::vector<Category> &list) {
		// The pictures are written before the catalogue is loaded, at the paths where
		// Data::Document looks for these addresses. The height of 20 + j differs from sticker to
		// sticker within a category. A second call replaces the catalogue under an open picker.
		for (const auto &category : list) {
			for (auto j = 1; j <= category.stickers; ++j) {
				const auto id = category.typeId * 1000 + j;
				WritePng(
					Data::Document::LocalPath(
						RightBar::Sticker::Sticker::Folder(),
						QString::fromStdString(StickerUrl(id))),
					QSize(40, 20 + j),
					Qt::darkGreen);
			}
		}
		Storage::instance().writeStickers(
			RightBar::Sticker::Control::CacheFilePath(),
			QString::fromStdString(Catalogue(list).dump()));
		library->loadLocalJsonSticker(true);
	}

	StickerList *make(
			ShowType type = ShowType::LeftBar,
			Graphics::Item::Image *target = nullptr,
			QPoint position = QPoint(60, 100)) {
		// The picker becomes a child of the main widget, which deletes it; `picker` is just a way
		// to reach it. It is built here but not shown. The recent source hands out a copy of the
		// list at each call, so the picker sees changes when it asks again after an event.
		picker = new StickerList(
			fixture->main(),
			type,
			position,
			target,
			*library,
			Dialog::StickerRecentSource{
				.images = [this] { return recent; },
				.changes = [this] { return recentChanges.events(); },
			});
		return picker;
	}

	// Runs the batch steps and the 30 ms step of the showing, until the
	// cards stay where they are.
	void settle() {
		Flush();
		test::Settle(fixture->main()->window(), 60);
		Flush();
	}

	// Recent files are told apart by path, so two different pictures need two names.
	[[nodiscard]] QString local(const QString &name, QSize size = QSize(30, 30)) {
		const auto path = QDir(pictures).filePath(name);
		WritePng(path, size, Qt::blue);
		return path;
	}

	[[nodiscard]] Graphics::View *view() const {
		return fixture->main()->currentView();
	}
	// Looks at the scene itself, so an element taken off by an undo is no longer counted, even if
	// the undo stack still holds it.
	[[nodiscard]] QList<Graphics::Item::Image*> images() const {
		auto result = QList<Graphics::Item::Image*>();
		for (const auto item : view()->Scene()->itemList(false)) {
			if (const auto image = dynamic_cast<Graphics::Item::Image*>(item)) {
				result.push_back(image);
			}
		}
		return result;
	}
	[[nodiscard]] Graphics::Item::Image *addElement(
			std::shared_ptr<Data::Image> image) {
		return dynamic_cast<Graphics::Item::Image*>(
			view()->Scene()->addStickerInCenter(std::move(image)));
	}

	// `index` counts within the page shown now. The press and the release both go to the card, and
	// settle() follows because a pick may rebuild the grid and delete the cards, so card pointers
	// taken earlier must not be used afterwards.
	void pick(int index) {
		ASSERT_LT(index, picker->cards().size());
		const auto card = picker->cards()[index];
		Mouse(card, QEvent::MouseButtonPress, card->rect().center());
		Mouse(card, QEvent::MouseButtonRelease, card->rect().center());
		settle();
	}
	void clickRow(int row) {
		// The row's rectangle is in viewport coordinates, so the events go to the viewport and not
		// to the list.
		const auto list = picker->categoryList();
		const auto rect = list->visualItemRect(list->item(row));
		Mouse(list->viewport(), QEvent::MouseButtonPress, rect.center());
		Mouse(list->viewport(), QEvent::MouseButtonRelease, rect.center());
		settle();
	}

	// Waits until no card has a thumbnail pending. That also holds for a picture that cannot be
	// read, so a test must still check the pixmap; false means the wait ran out.
	[[nodiscard]] bool thumbnailsMade() const {
		return test::label::WaitUntil([&] {
			for (const auto card : picker->cards()) {
				if (!card->pendingThumbnail().isEmpty()) {
					return false;
				}
			}
			return true;
		});
	}

	[[nodiscard]] QStringList rows() const {
		auto result = QStringList();
		for (auto i = 0; i != picker->categoryList()->count(); ++i) {
			result.push_back(picker->categoryList()->item(i)->text());
		}
		return result;
	}
	// In grid order, with 0 for a local picture.
	[[nodiscard]] QList<int> stickerIds() const {
		auto result = QList<int>();
		for (const auto card : picker->cards()) {
			result.push_back(StickerIdOf(card->image()));
		}
		return result;
	}

	std::unique_ptr<test::main::Fixture> fixture;
	std::unique_ptr<RightBar::Sticker::Control> library;
	// Newest first. The picker reads it through make()'s source, and a direct change stays
	// unnoticed until `recentChanges` fires.
	QList<std::shared_ptr<Storage::RecentImage>> recent;
	rpl::event_stream<> recentChanges;
	std::vector<UsageEvent> events;
	QString pictures;
	StickerList *picker = nullptr;
};

// Counts the cards at each queued step delivered to the picker.
class StepProbe final : public QObject {
public:
	StepProbe(StickerList *picker, std::function<void(int step)> atStep = nullptr)
	: _picker(picker)
	, _atStep(std::move(atStep)) {
		picker->installEventFilter(this);
	}

	// Runs before the picker gets the event, so each count is what the earlier steps left. False
	// lets the event through to the picker. Steps passed to `_atStep` are numbered from 1.
	bool eventFilter(QObject *watched, QEvent *e) override {
		if (watched == _picker && e->type() == QEvent::MetaCall) {
			counts.push_back(_picker->cards().size());
			if (_atStep) {
				_atStep(int(counts.size()));
			}
		}
		return false;
	}

	std::vector<int> counts;

private:
	StickerList *_picker = nullptr;
	std::function<void(int)> _atStep;

};

TEST_F(StickerListTest, PagesAreBuiltSixCardsPerStepInFourColumns) {
	load({ { 1, "Animals", 13 }, { 2, "Food", 3 } });
	make();
	settle();
	ASSERT_EQ(rows(), QStringList({ "Animals", "Food" }));

	auto probe = StepProbe(picker);
	picker->reloadGridData(0);
	EXPECT_TRUE(picker->cards().isEmpty());
	settle();
	// Thirteen cards take three steps of at most six. The probe counts before each one: 0, then 6,
	// then 12, and the last step adds the remaining card.
	EXPECT_EQ(probe.counts, (std::vector<int>{ 0, 6, 12 }));
	ASSERT_EQ(picker->cards().size(), 13);
	ASSERT_TRUE(thumbnailsMade());
	auto perRow = std::vector<int>(4, 0);
	for (auto i = 0; i != 13; ++i) {
		const auto card = picker->cards()[i];
		EXPECT_EQ(StickerIdOf(card->image()), 1001 + i);
		EXPECT_EQ(card->categoryName(), "Animals");
		EXPECT_EQ(card->size(), StickerCard::CardSize());
		EXPECT_FALSE(card->image()->listShowPixmap().isNull()) << i;
		int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
		picker->grid()->getItemPosition(
			picker->grid()->indexOf(card),
			&row,
			&column,
			&rowSpan,
			&columnSpan);
		// Four columns filled row by row: card 12 lands in column 0 of the fourth row, which gives
		// rows of 4, 4, 4 and 1.
		EXPECT_EQ(column, i % 4);
		ASSERT_LT(row, 4);
		++perRow[row];
	}
	EXPECT_EQ(perRow, (std::vector<int>{ 4, 4, 4, 1 }));
	EXPECT_EQ(picker->grid()->count(), 13);
}

TEST_F(StickerListTest, ThumbnailsAreMadeAtTheCardSizeAndKept) {
	const auto wide = local("wide.png", QSize(1000, 600));
	const auto tall = local("tall.png", QSize(400, 1000));
	const auto broken = QDir(pictures).filePath("broken.png");
	{
		auto file = QFile(broken);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// Forty bytes hold the 8-byte signature, the 25-byte header chunk and 7 bytes of the next
		// chunk, so the size can be read but the pixels are missing.
		file.write(BlankPng(10, 10).left(40));
	}
	// Pushed in reverse, because each push goes to the front: the cards come as wide, tall,
	// broken.
	for (const auto &path : { broken, tall, wide }) {
		pushRecent(std::make_shared<Data::Image>(path));
	}
	make();
	picker->showWidget(ShowType::LeftBar);
	settle();
	ASSERT_EQ(picker->cards().size(), 3);
	ASSERT_TRUE(thumbnailsMade());

	const auto edge = StickerCard::CardSize().width() - style::ConvertScale(16);
	// Pixmaps are measured in device pixels, so they are divided by their ratio before being
	// compared with the card size, which is logical.
	const auto logical = [](const QPixmap &pixmap) {
		return QSize(
			qRound(pixmap.width() / pixmap.devicePixelRatio()),
			qRound(pixmap.height() / pixmap.devicePixelRatio()));
	};
	const auto &cards = picker->cards();
	// The longer side fills the card less its inset, the proportions kept.
	EXPECT_EQ(
		logical(cards[0]->image()->listShowPixmap()),
		QSize(edge, edge * 600 / 1000));
	EXPECT_EQ(
		logical(cards[1]->image()->listShowPixmap()),
		QSize(edge * 400 / 1000, edge));
	// The unreadable picture is no longer pending, yet has no pixmap: failing ends the wait as
	// well.
	EXPECT_TRUE(cards[2]->image()->listShowPixmap().isNull());

	// New images of the same files: their thumbnails come with the cards.
	recent.clear();
	for (const auto &path : { tall, wide }) {
		pushRecent(std::make_shared<Data::Image>(path));
	}
	picker->refreshLocalStickers();
	// Only the step of the picker runs, nothing from the workers.
	QCoreApplication::sendPostedEvents(picker, QEvent::MetaCall);
	ASSERT_EQ(picker->cards().size(), 2);
	for (const auto card : picker->cards()) {
		EXPECT_TRUE(card->pendingThumbnail().isEmpty());
		EXPECT_FALSE(card->image()->listShowPixmap().isNull());
	}
	settle();
}

TEST_F(StickerListTest, ANewerPageStopsTheOlderOne) {
	load({ { 1, "Animals", 13 }, { 2, "Food", 3 } });
	make();
	settle();

	// The second category is asked for once the first six cards of the
	// first one are there.
	auto first = QList<QPointer<StickerCard>>();
	auto probe = StepProbe(picker, [&](int step) {
		// At the second step the probe sees six cards, and the picker has not yet handled the
		// event. The step of the older page therefore still arrives after the newer page was asked
		// for, and must add nothing.
		if (step == 2) {
			for (const auto card : picker->cards()) {
				first.push_back(card);
			}
			picker->reloadGridData(1);
		}
	});
	picker->reloadGridData(0);
	settle();
	ASSERT_EQ(first.size(), 6);
	EXPECT_EQ(stickerIds(), QList<int>({ 2001, 2002, 2003 }));
	EXPECT_EQ(picker->grid()->count(), 3);
	for (const auto &card : first) {
		// The guards show that the six older cards were deleted, not just taken out of the grid.
		EXPECT_TRUE(card.isNull());
	}
}

TEST_F(StickerListTest, ShowingFromTheLeftBarTurnsToTheRecentPage) {
	load({ { 1, "Animals", 2 } });
	const auto photo = local("photo.png");
	pushRecent(std::make_shared<Data::Image>(photo));
	make();
	settle();
	ASSERT_EQ(rows(), QStringList({ "Recently Used", "Animals" }));
	// Leaves the recent page first, so the showing below has a row to change.
	picker->categoryList()->setCurrentRow(1);
	picker->reloadGridData(1);
	settle();

	picker->showWidget(ShowType::LeftBar);
	// Checked before settle(): the row turns at once, while the cards come in later steps.
	EXPECT_EQ(picker->categoryList()->currentRow(), 0);
	settle();
	ASSERT_EQ(picker->cards().size(), 1);
	const auto card = picker->cards()[0];
	EXPECT_EQ(card->image()->localPath(), photo);
	EXPECT_EQ(card->categoryName(), QString::fromUtf8("上传图片"));
	EXPECT_EQ(card->name(), QString::fromUtf8("图片"));
	EXPECT_FALSE(card->isMatch());
	EXPECT_TRUE(picker->isVisible());
}

TEST_F(StickerListTest, AnElementsStickerSelectsItsCategoryAndIsFramed) {
	// The sticker lists the types 3 and 12, and 12 comes first.
	load({
		{ 12, "Animals", 2, "3,12" },
		{ 3, "Food", 2 },
		{ 5, "Plants", 1 },
	});
	pushRecent(std::make_shared<Data::Image>(local("photo.png")));
	const auto &categories = library->currentStickerDatas();
	ASSERT_EQ(categories.size(), 3u);
	const auto element = addElement(
		std::make_shared<Data::Image>(categories[0]->stickers()[1]));
	ASSERT_NE(element, nullptr);

	make(ShowType::Element, element);
	picker->showWidget(ShowType::Element);
	settle();
	// Row 0 is the recent page, so row 1 is Animals. The order of the categories decides, not the
	// order in the sticker's "3,12"; otherwise Food in row 2 would be chosen.
	EXPECT_EQ(picker->categoryList()->currentRow(), 1);
	EXPECT_EQ(stickerIds(), QList<int>({ 12001, 12002 }));
	ASSERT_EQ(picker->cards().size(), 2);
	EXPECT_FALSE(picker->cards()[0]->isMatch());
	EXPECT_TRUE(picker->cards()[1]->isMatch());

	// The category stays chosen when the catalogue comes again.
	load({
		{ 5, "Plants", 1 },
		{ 12, "Animals", 2, "3,12" },
		{ 3, "Food", 2 },
	});
	settle();
	// Plants now comes first, so Animals moved from row 1 to row 2 and the selection moved with
	// it.
	EXPECT_EQ(picker->categoryList()->currentRow(), 2);
	EXPECT_EQ(stickerIds(), QList<int>({ 12001, 12002 }));

	// Opened from the left bar nothing is pending.
	picker->updateContext(QPoint(60, 100), nullptr);
	picker->showWidget(ShowType::LeftBar);
	settle();
	EXPECT_EQ(picker->categoryList()->currentRow(), 0);
}

TEST_F(StickerListTest, ARecentLocalPictureMatchesItsElementOnly) {
	load({ { 1, "Animals", 2 } });
	const auto photo = local("photo.png");
	const auto other = local("other.png");
	pushRecent(std::make_shared<Data::Image>(other));
	pushRecent(std::make_shared<Data::Image>(
		library->currentStickerDatas()[0]->stickers()[0]));
	pushRecent(std::make_shared<Data::Image>(photo));
	// Adding an element pushes its picture as well. The photo is in the list already, so it moves
	// to the front without a repeat, and the order is photo, sticker 1001, other.
	const auto element = addElement(std::make_shared<Data::Image>(photo));
	ASSERT_NE(element, nullptr);
	// The element's own picture went first among the recent ones.
	ASSERT_EQ(recent.size(), 3);

	make(ShowType::Element, element);
	picker->showWidget(ShowType::Element);
	picker->categoryList()->setCurrentRow(0);
	picker->refreshCurrentView();
	settle();
	ASSERT_EQ(picker->cards().size(), 3);
	auto matches = QList<bool>();
	for (const auto card : picker->cards()) {
		matches.push_back(card->isMatch());
	}
	// Just the element's own file is framed; the other local picture must not match merely for
	// being a local file too.
	EXPECT_EQ(matches, QList<bool>({ true, false, false }));
	EXPECT_EQ(picker->cards()[1]->categoryName(), "Animals");
	EXPECT_EQ(picker->cards()[1]->name(), "S1001");
}

TEST_F(StickerListTest, FirstPickAddsSecondSwapsAndTwoUndosRestore) {
	load({ { 1, "Animals", 3 } });
	make();
	picker->showWidget(ShowType::LeftBar);
	settle();
	ASSERT_EQ(picker->cards().size(), 3);
	const auto before = view()->undoStack()->count();

	pick(0);
	ASSERT_EQ(images().size(), 1);
	const auto element = images()[0];
	EXPECT_EQ(picker->target(), element);
	EXPECT_EQ(StickerIdOf(element->imageData()), 1001);
	// The grid turned to the recent page, with the pick first and framed.
	EXPECT_EQ(picker->categoryList()->currentRow(), 0);
	ASSERT_FALSE(picker->cards().isEmpty());
	EXPECT_EQ(StickerIdOf(picker->cards()[0]->image()), 1001);
	EXPECT_TRUE(picker->cards()[0]->isMatch());

	// The first pick brought the recent row in at the top, so Animals is now row 1, where it was
	// row 0 before.
	clickRow(1);
	ASSERT_EQ(picker->cards().size(), 3);
	EXPECT_TRUE(picker->cards()[0]->isMatch());
	pick(2);
	ASSERT_EQ(images().size(), 1);
	EXPECT_EQ(images()[0], element);
	EXPECT_EQ(StickerIdOf(element->imageData()), 1003);
	// One command for adding the element and one for swapping its picture, so each pick can be
	// undone alone.
	EXPECT_EQ(view()->undoStack()->count(), before + 2);
	EXPECT_EQ(stickerIds().mid(0, 2), QList<int>({ 1003, 1001 }));

	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].key, "sticker_add");
	EXPECT_EQ(events[0].value, "S1001");
	EXPECT_EQ(events[0].element, QString::fromUtf8("贴纸"));
	EXPECT_EQ(events[0].type, "Animals");
	EXPECT_EQ(events[1].value, "S1003");

	view()->undo();
	ASSERT_EQ(images().size(), 1);
	// The first undo gives the element its old picture back; the second takes the element off.
	EXPECT_EQ(StickerIdOf(images()[0]->imageData()), 1001);
	view()->undo();
	EXPECT_TRUE(images().isEmpty());

	// Opened again from the left bar, a pick adds a new element.
	picker->updateContext(QPoint(60, 100), nullptr);
	picker->showWidget(ShowType::LeftBar);
	settle();
	clickRow(1);
	pick(1);
	ASSERT_EQ(images().size(), 1);
	EXPECT_NE(picker->target(), nullptr);
	EXPECT_EQ(StickerIdOf(images()[0]->imageData()), 1002);
}

TEST_F(StickerListTest, ATargetGoneBetweenPicksCountsAsNone) {
	load({ { 1, "Animals", 3 } });
	make();
	picker->showWidget(ShowType::LeftBar);
	settle();
	pick(0);
	ASSERT_EQ(images().size(), 1);

	// Taken off the label (undone): the next pick adds a new element.
	view()->undo();
	EXPECT_TRUE(images().isEmpty());
	EXPECT_EQ(picker->target(), nullptr);
	// The undo left the recent list as it was, so Animals is still row 1.
	clickRow(1);
	pick(1);
	ASSERT_EQ(images().size(), 1);
	const auto second = images()[0];
	EXPECT_EQ(StickerIdOf(second->imageData()), 1002);

	// Deleted outright: the same.
	view()->undoStack()->clear();
	delete second;
	EXPECT_EQ(picker->target(), nullptr);
	clickRow(1);
	pick(2);
	ASSERT_EQ(images().size(), 1);
	EXPECT_EQ(StickerIdOf(images()[0]->imageData()), 1003);
	EXPECT_EQ(picker->target(), images()[0]);
}

TEST_F(StickerListTest, WithoutADocumentAPickDoesNothing) {
	load({ { 1, "Animals", 2 } });
	make();
	picker->showWidget(ShowType::LeftBar);
	settle();
	// The cards are built while a document is open, so there is still something to click once it
	// is closed.
	ASSERT_EQ(picker->cards().size(), 2);
	fixture->main()->closeTabWithNotSave();
	Flush();
	ASSERT_EQ(fixture->main()->currentView(), nullptr);
	auto asked = 0;
	// The count shows that the upload stops before the file dialog, not after an empty answer from
	// it.
	Window::Controller::SetFileDialogs([&](QString, QString, QString) {
		++asked;
		return QString();
	}, nullptr);

	pick(0);
	picker->uploadPicture();
	EXPECT_TRUE(events.empty());
	EXPECT_TRUE(recent.isEmpty());
	EXPECT_EQ(asked, 0);
}

TEST_F(StickerListTest, UploadedPicturesWithinTheLimitsOnly) {
	QDir().mkpath(pictures);
	const auto good = local("good.png", QSize(50, 40));
	const auto huge = QDir(pictures).filePath("huge.png");
	{
		auto file = QFile(huge);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// 400 million pixels in a small file: the pixel limit must refuse it, as the file is far
		// below 64 MB.
		file.write(BlankPng(20000, 20000));
	}
	const auto text = QDir(pictures).filePath("notes.png");
	{
		auto file = QFile(text);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		// The name ends in .png, so the refusal has to come from the content.
		file.write("not a picture");
	}
	load({ { 1, "Animals", 1 } });
	make();
	picker->showWidget(ShowType::LeftBar);
	settle();

	auto &settings = Core::App().settings();
	// The settings belong to the application, so the folder is emptied here and again at the end
	// of the test.
	settings.setLastImageFolder(QString());
	auto chosen = QString();
	auto asked = QStringList();
	Window::Controller::SetFileDialogs([&](
			QString caption,
			QString folder,
			QString filter) {
		// Keeps the three arguments for the checks and answers with `chosen`, which each case sets
		// before the upload.
		asked = QStringList{ caption, folder, filter };
		return chosen;
	}, nullptr);

	// A refusal says why.
	struct Case {
		QString path;
		bool added = false;
		QString why;
	};
	// The good picture comes last: until then the scene must stay empty, and the checks after the
	// loop rely on it being the one added. An empty path stands for a cancelled file dialog.
	const auto cases = std::vector<Case>{
		{ QString(), false },
		{ huge, false, "The picture is too large: at most 64 MB and 108 million pixels." },
		{ text, false, "The file is damaged or is not a picture that can be read." },
		{ good, true },
	};
	for (const auto &[path, added, why] : cases) {
		SCOPED_TRACE(path.toStdString());
		// Hides the toast of the case before, so ShownToast finds just what this upload raised.
		for (const auto toast : fixture->window()->findChildren<Ui::Toast*>()) {
			toast->hide();
		}
		chosen = path;
		events.clear();
		picker->uploadPicture();
		Flush();
		EXPECT_EQ(asked.value(0), "Select Image");
		EXPECT_EQ(asked.value(2), "Images (*.png *.bmp *.jpg *.jpeg *.svg)");
		EXPECT_EQ(images().size(), added ? 1 : 0);
		EXPECT_EQ(events.size(), added ? 1u : 0u);
		// A cancelled dialog is no failure and must raise no toast.
		const auto failed = !added && !path.isEmpty();
		EXPECT_EQ(
			ShownToast(fixture->window()),
			failed ? ("Image loading failed\n" + why) : QString());
		EXPECT_EQ(
			settings.lastImageFolder(),
			added ? QFileInfo(good).absolutePath() : QString());
	}
	ASSERT_EQ(images().size(), 1);
	EXPECT_EQ(images()[0]->imageData()->localPath(), good);
	EXPECT_EQ(images()[0]->naturalSize(), QSize(50, 40));
	EXPECT_EQ(events[0].value, QString::fromUtf8("图片"));
	EXPECT_EQ(events[0].type, QString::fromUtf8("上传图片"));
	EXPECT_EQ(picker->target(), images()[0]);

	// The next upload starts in the folder of the last one.
	chosen = QString();
	picker->uploadPicture();
	EXPECT_EQ(asked.value(1), QFileInfo(good).absolutePath());
	settings.setLastImageFolder(QString());
}

TEST_F(StickerListTest, TheRecentRowComesAndGoes) {
	load({ { 1, "Animals", 2 }, { 2, "Food", 1 } });
	make();
	picker->showWidget(ShowType::LeftBar);
	settle();
	ASSERT_EQ(rows(), QStringList({ "Animals", "Food" }));
	clickRow(1);
	EXPECT_EQ(stickerIds(), QList<int>({ 2001 }));

	const auto photo = local("photo.png");
	pushRecent(std::make_shared<Data::Image>(photo));
	settle();
	EXPECT_EQ(rows(), QStringList({ "Recently Used", "Animals", "Food" }));
	clickRow(0);
	ASSERT_EQ(picker->cards().size(), 1);
	EXPECT_EQ(picker->cards()[0]->image()->localPath(), photo);
	// With the recent row on top, Food moved from row 1 to row 2.
	clickRow(2);
	EXPECT_EQ(stickerIds(), QList<int>({ 2001 }));

	recent.clear();
	// Clearing the list tells nobody, so the event is fired by hand; pushRecent does both.
	recentChanges.fire({});
	settle();
	EXPECT_EQ(rows(), QStringList({ "Animals", "Food" }));
	clickRow(0);
	EXPECT_EQ(stickerIds(), QList<int>({ 1001, 1002 }));

	// The shown recent page goes with its row.
	pushRecent(std::make_shared<Data::Image>(photo));
	// No settle() after the push: the row has to be there as soon as the event has been fired.
	clickRow(0);
	ASSERT_EQ(picker->cards().size(), 1);
	recent.clear();
	recentChanges.fire({});
	settle();
	EXPECT_EQ(stickerIds(), QList<int>({ 1001, 1002 }));
}

TEST_F(StickerListTest, APressOutsideFadesItOutAndReopeningReusesIt) {
	load({ { 1, "Animals", 2 } });
	const auto main = fixture->main();
	ASSERT_GT(main->height(), 500);
	const auto low = QPoint(60, main->height() - 100);
	make(ShowType::LeftBar, nullptr, low);
	// The picker is raised to keep 500 pixels below its top: with a main widget 700 high, y would
	// be 600 and becomes 200.
	EXPECT_EQ(picker->position(), QPoint(60, main->height() - 500));
	picker->showWidget(ShowType::LeftBar);
	settle();
	ASSERT_TRUE(picker->isVisible());
	EXPECT_EQ(picker->pos(), picker->position());

	// A press inside keeps it.
	Mouse(picker->categoryList()->viewport(), QEvent::MouseButtonPress, QPoint(5, 5));
	EXPECT_FALSE(picker->dismissing());

	const auto outside = QPoint(main->width() - 20, main->height() - 20);
	// Makes sure the press really lands outside, or the check after it would prove nothing.
	ASSERT_FALSE(picker->geometry().contains(outside));
	Mouse(main, QEvent::MouseButtonPress, outside);
	// The fade starts with the press and takes time, so the picker is dismissing first and hidden
	// later; once hidden, the flag is clear again.
	EXPECT_TRUE(picker->dismissing());
	EXPECT_TRUE(fixture->waitFor([&] { return picker->isHidden(); }));
	EXPECT_FALSE(picker->dismissing());

	// The service finds the same picker and moves it as it is told.
	Dialog::InstallStickerList();
	const auto element = addElement(std::make_shared<Data::Image>(local("p.png")));
	Main::InstalledServices().showStickerList(2, low, element);
	EXPECT_EQ(Dialog::FindStickerList(main), picker);
	// Counted among the direct children of the main widget, where a second picker would show up
	// too.
	const auto pickers = std::count_if(
		main->children().begin(),
		main->children().end(),
		[](QObject *child) { return dynamic_cast<StickerList*>(child) != nullptr; });
	EXPECT_EQ(pickers, 1);
	EXPECT_TRUE(picker->isVisible());
	// Through the service the position is `low` as given, without the raise seen when the picker
	// was built.
	EXPECT_EQ(picker->position(), low);
	EXPECT_EQ(picker->target(), element);
}

} // namespace
