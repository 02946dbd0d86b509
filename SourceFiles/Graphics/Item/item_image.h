#pragma once

#include "Graphics/Item/item_base.h"
#include "Graphics/Item/item_top_button.h"
#include "ui/image/image_gate.h"

#include <QtCore/QDateTime>
#include <QtGui/QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Data {
class Image;
} // namespace Data

namespace Graphics {
class Template;
class PictureBudget;
} // namespace Graphics

namespace Graphics::Item {

// What the image element needs of the storage and the settings; each
// service left empty takes the application's own when it runs.
struct ImageServices {
	// Puts a picture the user chose first in the recently used images.
	std::function<void(std::shared_ptr<Data::Image> image)> pushRecent;
	// The local files of the recently used images.
	std::function<QStringList()> recentPaths;
	// Where pictures restored from a label's Base64 are written.
	std::function<QString()> labelFolder;
	// Where downloaded pictures are kept.
	std::function<QString()> downloadFolder;
};
void SetImageServices(ImageServices services);

// A local picture file the user chose in this run (the file dialog, the
// recent images); such files may be read from a label's "data".
void RememberChosenImage(const QString &path);
// Whether a label's "data" path may be read: an embedded picture, a file
// under the program's folders, or one the user chose.
[[nodiscard]] bool IsReadableImagePath(const QString &path);

// Reads the pictures of a document's records side by side, for the
// elements then made of them in turn within the current budget scope;
// those past the budget are not read.
void ReadDocumentPictures(const nlohmann::json &records);

class Image;
class DocumentPictures;

// While one lives on this thread (inside the document's budget scope),
// the picture elements made from a document's records show the
// placeholder at once. When it ends their pictures are read off the GUI
// thread, within the document's budget in the order of the records, and
// each is put in place as it comes, without an undo step; the pictures
// refused are told in one message once all are in. The owner (the
// scene) ends the reads still under way when it goes.
class ComingPictures final {
public:
	explicit ComingPictures(QObject *owner);
	ComingPictures(const ComingPictures &) = delete;
	ComingPictures &operator=(const ComingPictures &) = delete;
	~ComingPictures();

	// The name the message of refused pictures gives the element.
	void name(Image *element, const QString &name);

private:
	DocumentPictures *_document = nullptr;
	DocumentPictures *_previous = nullptr;

};

// The picture element: a local image file (kind 0), shown in grey scale
// or black and white with a contrast, or a sticker of the sticker library
// (kind 2), filled or outlined. It can keep the picture's proportions
// while resized, and a top button replaces the picture.
class Image final : public Base {
	Q_OBJECT

public:
	static constexpr auto kDefaultContrast = 150;
	static constexpr auto kPlaceholder = ":/Graphics/image_default.png";

	Image(
		const QPointF &position,
		std::shared_ptr<Graphics::Template> header,
		QGraphicsItem *parent);
	Image(
		const nlohmann::json &element,
		std::shared_ptr<Graphics::Template> header,
		float ratio,
		QGraphicsItem *parent,
		bool printRendering = false);
	~Image();

	[[nodiscard]] int ID() const override;
	void paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) override;
	[[nodiscard]] int part() const override;
	[[nodiscard]] QSizeF minimumSize() const override;
	[[nodiscard]] nlohmann::json serialization() const override;
	[[nodiscard]] bool hitMoveAreaTest(QPointF scenePoint) const override;
	void setMultiSelection(bool multiSelection) override;
	[[nodiscard]] double widthDivHeight() const override;

	[[nodiscard]] std::shared_ptr<Data::Image> imageData() const;
	[[nodiscard]] std::shared_ptr<Data::Image> srcImageData() const;
	[[nodiscard]] QImage blackgoundImage();
	[[nodiscard]] int filterType() const;
	[[nodiscard]] int contrast() const;
	[[nodiscard]] bool isAspectRatio() const;
	[[nodiscard]] int thickness() const;
	[[nodiscard]] bool isFillSvg() const;
	[[nodiscard]] QSize naturalSize() const;
	// The address of a picture still being downloaded; empty when none.
	[[nodiscard]] QString pendingDownload() const;
	[[nodiscard]] ItemTopButton *topButton() const;
	// Why the document's picture was not read and the placeholder shows
	// instead, in the user's language; empty when it was read.
	[[nodiscard]] QString refusedWhy() const;

	[[nodiscard]] QRectF rectForAspectRatio(const QRectF &rect) const;
	// Whether the picture is being read again for a larger size.
	[[nodiscard]] bool readingAgain() const;
	// Whether the document's picture is still to come: the placeholder
	// shows meanwhile, and the record keeps what the document named.
	[[nodiscard]] bool pictureComing() const;

	void updateImageData(
		std::shared_ptr<Data::Image> image,
		bool addToRecent,
		bool keepSize);
	void setFilterType(int type);
	void setContrast(int value, bool force);
	void setAspectRatio(bool keep, bool adjustRect);
	void setThickness(int thickness);
	void setIsFillSvg(bool fill);
	void contrastConvert();

	// The file a label's Base64 picture is restored to: the label folder's
	// file of the same content (written when missing); empty when the text
	// is no picture or too large.
	[[nodiscard]] static QString RestoreBase64(const QString &base64);
	// Where a downloaded picture of the address is kept.
	[[nodiscard]] static QString DownloadPath(const QString &url);

protected:
	QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
	void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override;

private:
	friend class DocumentPictures;

	// What the document named for a picture still to come, and what
	// shows meanwhile; the picture comes into that object, for an undo
	// step that holds it too.
	struct Coming {
		QString data;
		std::string base64;
		std::shared_ptr<Data::Image> image;
	};
	// The document's picture as it came: its file (the placeholder for
	// none), the box it was read to fit, what was read and why it was not.
	struct Placed {
		QString path;
		QSize box;
		QString shared;
		QImage picture;
		Images::PictureRefusal refusal = Images::PictureRefusal::None;
		std::int64_t predicted = 0;
		bool read = false;
		bool overBudget = false;
		QString download;
	};

	void init();
	void showImageData(
		std::shared_ptr<Data::Image> image,
		bool addToRecent,
		bool keepSize,
		bool withMirror);
	[[nodiscard]] bool comingShown() const;
	void placeComing(const Placed &placed);
	void addTopButton();
	void showStickerList();
	void startDownload(const QString &url, const QString &target);
	[[nodiscard]] QString localPathForRecord(
		const QString &data,
		const nlohmann::json &element,
		Images::PictureRefusal &refusal);
	// Gives back what the picture held of the document's budget.
	void giveBudget();
	// Takes the picture's share of the document's budget; a picture not
	// read or past the budget becomes the placeholder.
	void takeBudget();
	[[nodiscard]] QString base64Data() const;
	void followSticker();
	// A picture read to fit a box smaller than the element now prints at
	// is read again at the new size, off the GUI thread.
	void readAgainIfLarger();
	void readAgain(QSize box);
	void takeReadAgain(QSize box, QImage picture);

	std::shared_ptr<Data::Image> _srcImageData;
	std::shared_ptr<Data::Image> _imageData;
	std::shared_ptr<Graphics::Template> _header;
	TopButtonHolder _topButton;
	int _naturalWidth = 0;
	int _naturalHeight = 0;
	QImage _blackgroundImage;
	int _filterType = 1;
	int _contrast = kDefaultContrast;
	bool _isAspectRatio = true;
	int _thickness = 1;
	bool _isFill = true;

	bool _printRendering = false;
	QString _pendingUrl;
	// Shared by the pictures of the document the element was read from.
	std::shared_ptr<Graphics::PictureBudget> _budget;
	// What the element holds of the budget: its picture and its copy
	// converted for printing.
	QImage _heldPicture;
	QImage _heldConverted;
	// The pixels the picture's headers told it is read as, for the
	// picture shown and the next one given.
	std::int64_t _predictedPixels = 0;
	std::int64_t _nextPredicted = 0;
	QString _refusedWhy;
	// The picture scaled for printing, for its device size.
	QImage _printed;
	qint64 _printedKey = 0;
	// The Base64 text of the local file, kept while the file is unchanged.
	mutable QString _base64;
	mutable QString _base64Path;
	mutable QDateTime _base64Stamp;
	mutable qint64 _base64Size = -1;
	rpl::lifetime _stickerLifetime;
	// The picture shown changes with each new one given; a read again for
	// an older one is dropped.
	int _pictureGeneration = 0;
	bool _readingAgain = false;
	QSize _readAgainWanted;
	std::unique_ptr<Coming> _coming;

};

} // namespace Graphics::Item
