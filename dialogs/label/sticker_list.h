#pragma once

#include "dialogs/dialog_content.h"
#include "main_widget/sticker_place.h"
#include "rpl/lifetime.h"
#include "rpl/producer.h"
#include "styles/style_Dialog.h"
#include "ui/image/image_decoder.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class MainWidget;
class QGraphicsItem;
class QGridLayout;
class QListWidget;
class QPropertyAnimation;
class QScrollArea;

namespace Data {
class Image;
} // namespace Data

namespace Graphics::Item {
class Image;
} // namespace Graphics::Item

namespace RightBar::Sticker {
class Control;
class StickerData;
} // namespace RightBar::Sticker

namespace Storage {
class RecentImage;
} // namespace Storage

namespace Ui {
class IconButton;
class Label;
} // namespace Ui

namespace Dialog {

// Where the sticker picker opens from: the left bar, the right bar's
// image page, or beside an image element.
using ShowType = Main::StickerShowType;

// Where the picker reads the recently used images, newest first, and
// learns that they changed: the storage by default.
struct StickerRecentSource {
	std::function<QList<std::shared_ptr<Storage::RecentImage>>()> images;
	std::function<rpl::producer<>()> changes;
};

// One card of the sticker picker's grid: a sticker or a recent picture.
class StickerCard final : public QWidget {
public:
	using Callback = std::function<void(
		std::shared_ptr<Data::Image> image,
		QString categoryName,
		QString name)>;

	StickerCard(
		std::shared_ptr<Data::Image> image,
		QString categoryName,
		QString name,
		bool match,
		QWidget *parent,
		Callback callback);

	void setIsMatch(bool match);
	[[nodiscard]] bool isMatch() const {
		return _match;
	}
	// While its thumbnail is made elsewhere the card shows only its
	// background; the key names the picture file it waits for.
	void setThumbnailPending(const QString &key);
	[[nodiscard]] const QString &pendingThumbnail() const {
		return _pendingThumbnail;
	}
	[[nodiscard]] const std::shared_ptr<Data::Image> &image() const {
		return _image;
	}
	[[nodiscard]] const QString &categoryName() const {
		return _categoryName;
	}
	[[nodiscard]] const QString &name() const {
		return _name;
	}

	// The size of every card, also the size of the thumbnails.
	[[nodiscard]] static QSize CardSize();

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	std::shared_ptr<Data::Image> _image;
	QString _categoryName;
	QString _name;
	bool _match = false;
	bool _hover = false;
	QString _pendingThumbnail;
	rpl::lifetime _lifetime;
	Callback _callback;

};

// The popup panel inside the main widget from which the user puts a
// sticker, a recent picture or a picture file on the label, or swaps the
// picture of the image element it works on. It fades in at its position,
// and fades out on a press anywhere outside it; closing only hides it.
class StickerList final : public Content {
public:
	StickerList(
		QWidget *parent,
		ShowType type,
		QPoint position,
		Graphics::Item::Image *target);
	// With a sticker library and recent images of the caller's (tests).
	StickerList(
		QWidget *parent,
		ShowType type,
		QPoint position,
		Graphics::Item::Image *target,
		RightBar::Sticker::Control &library,
		StickerRecentSource recent);
	~StickerList();

	void updateContext(QPoint position, Graphics::Item::Image *target);
	void showWidget(ShowType type);
	void dismiss();

	void reloadGridData(int row);
	void loadRecentlyStickers(bool select);
	void refreshLocalStickers();
	void refreshCurrentView();
	void selectPendingCategory();
	void clearGridLayout();
	[[nodiscard]] bool isMatchImageItem(
		const std::shared_ptr<Data::Image> &image) const;
	void uploadPicture();

	[[nodiscard]] QPoint position() const {
		return _position;
	}
	// The element the next pick swaps the picture of; null when the pick
	// adds a new element.
	[[nodiscard]] Graphics::Item::Image *target() const;
	[[nodiscard]] QListWidget *categoryList() const {
		return _list;
	}
	[[nodiscard]] Ui::IconButton *uploadButton() const {
		return _upload;
	}
	[[nodiscard]] const QList<StickerCard*> &cards() const {
		return _cards;
	}
	[[nodiscard]] QGridLayout *grid() const {
		return _grid;
	}
	[[nodiscard]] int generation() const {
		return _generation;
	}
	[[nodiscard]] bool dismissing() const {
		return _dismissing;
	}

	// Cards made per event-loop turn.
	static constexpr auto kBatch = 6;
	static constexpr auto kColumns = 4;
	static constexpr auto kFadeDuration = 500;

protected:
	void prepare() override;

	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void closeEvent(QCloseEvent *e) override;
	bool eventFilter(QObject *watched, QEvent *e) override;

private:
	struct Entry {
		std::shared_ptr<Data::Image> image;
		QString categoryName;
		QString name;
	};
	using Entries = std::shared_ptr<const std::vector<Entry>>;

	void setupList();
	void categoriesArrived(
		std::vector<std::shared_ptr<RightBar::Sticker::StickerData>> list);
	void recentImagesChanged();
	void rowClicked(int row);
	void readRecentImages();
	void insertRecentRow();
	[[nodiscard]] bool hasRecentRow() const;
	[[nodiscard]] bool pendingCategorySet() const;
	[[nodiscard]] Entry recentEntry(
		const std::shared_ptr<Data::Image> &image) const;
	void postBatch(int start, int generation, Entries entries);
	void addBatch(int start, int generation, const Entries &entries);
	// Thumbnails of raster files are decoded on a worker thread and kept.
	[[nodiscard]] bool useKeptThumbnail(StickerCard *card);
	void requestThumbnail(const QString &key, const QString &path);
	void thumbnailReady(const QString &key, QImage thumbnail);
	void cardClicked(
		std::shared_ptr<Data::Image> image,
		const QString &categoryName,
		const QString &name);
	// False when there is neither a target nor a current scene.
	[[nodiscard]] bool canPick() const;
	void applyImage(std::shared_ptr<Data::Image> image);
	void updateMatches();
	void fade(double from, double to, std::function<void()> done);
	[[nodiscard]] MainWidget *mainWidget() const;
	void addUsageEvent(
		const QString &value,
		const QString &type) const;

	QPoint _position;
	const style::StickerList _st;
	RightBar::Sticker::Control &_library;
	const StickerRecentSource _recentSource;
	Ui::Label *_title = nullptr;
	Ui::IconButton *_upload = nullptr;
	QListWidget *_list = nullptr;
	QWidget *_holder = nullptr;
	QScrollArea *_scroll = nullptr;
	QGridLayout *_grid = nullptr;
	std::vector<std::shared_ptr<RightBar::Sticker::StickerData>> _categories;
	QList<std::shared_ptr<Data::Image>> _recent;
	QPointer<Graphics::Item::Image> _target;
	QList<StickerCard*> _cards;
	QHash<QString, QPixmap> _thumbnails;
	QSet<QString> _decoding;
	Images::Decoder _thumbnailDecoder;
	int _generation = 0;
	QString _pendingTypeIds;
	int _pendingStickerId = 0;
	QPointer<QPropertyAnimation> _fade;
	bool _dismissing = false;
	bool _filtering = false;

};

// The picker of the main widget, made on first use; null before.
[[nodiscard]] StickerList *FindStickerList(QWidget *mainWidget);

// Opens the picker of the current main widget at the position (in its
// coordinates) for the image element, or for none.
void ShowStickerList(int type, QPoint position, QGraphicsItem *image);

// Installs ShowStickerList into the main widget's services.
void InstallStickerList();

} // namespace Dialog
