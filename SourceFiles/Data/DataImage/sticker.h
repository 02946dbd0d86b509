#pragma once

#include "rpl/event_stream.h"
#include "rpl/lifetime.h"

#include <QtCore/QRectF>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <memory>

class QPainter;

namespace Data {
class Document;
} // namespace Data

namespace RightBar::Sticker {

// One sticker of the sticker library: its catalogue fields, the look it is
// drawn with and the document that keeps its picture as a local file.
class Sticker final {
public:
	Sticker(
		int stickerId,
		const QString &typeIds,
		const QString &stickerName,
		const QString &imageUrl,
		bool aspectRatio,
		bool fill,
		int thickness);
	~Sticker();

	// "Korvid/File/Stickers", relative to the working folder.
	[[nodiscard]] static QString Folder();

	[[nodiscard]] int stickerId() const {
		return _stickerId;
	}
	// The type ids, or "TypeId" when there are none.
	[[nodiscard]] QString typeIds() const;
	// The name, or "Name" when it is empty.
	[[nodiscard]] QString stickerName() const;
	[[nodiscard]] const QString &imageUrl() const {
		return _imageUrl;
	}
	[[nodiscard]] bool isAspectRatio() const {
		return _aspectRatio;
	}
	void setAspectRatio(bool value) {
		_aspectRatio = value;
	}
	[[nodiscard]] bool isFill() const {
		return _fill;
	}
	[[nodiscard]] int thickness() const {
		return _thickness;
	}

	// The local file of the download document.
	[[nodiscard]] QString loaclPath() const;
	[[nodiscard]] bool loading() const;
	void finishLoad();
	void destroyLoader();
	[[nodiscard]] std::uint8_t cacheTag() const {
		return 2;
	}

	// The picture at a size, drawn with the sticker's fill and thickness.
	[[nodiscard]] QImage image(QSize size) const;
	void setFill(bool value);
	void setThickness(int value);

	void loadListShowImage(QSize size);
	[[nodiscard]] QPixmap listShowPixmap();
	bool paintSvg(QPainter *painter, const QRectF &rect);

	// Fires whenever the look of the sticker changed.
	[[nodiscard]] rpl::producer<> update() const {
		return _update.events();
	}

	[[nodiscard]] std::shared_ptr<Sticker> sourceCopy() const;

private:
	void lookChanged();

	rpl::lifetime _lifetime;
	int _stickerId = 0;
	QString _typeIds;
	QString _stickerName;
	QString _imageUrl;
	QPixmap _listShowPixmap;
	QSize _listShowSize = QSize(0, 0);
	bool _aspectRatio = true;
	bool _fill = true;
	int _thickness = 1;
	std::shared_ptr<Data::Document> _document;
	// Drawn by the decoder process at the size the label draws it, in
	// device pixels.
	QImage _drawn;
	QSize _drawnSize = QSize(-1, -1);
	rpl::event_stream<> _update;

};

} // namespace RightBar::Sticker
