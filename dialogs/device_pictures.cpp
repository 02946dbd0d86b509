/*
 * Loads pictures and puts them on labels at a whole multiple of their logical size, so they stay
 * sharp on dense screens.
 */
#include "dialogs/device_pictures.h"

#include "ui/image/image_prepare.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <cmath>

namespace Dialog {
namespace {

// The bounds are exclusive: a ratio of 1.5 still gives 1, while 1.75 gives 2.
[[nodiscard]] int PictureFactor(const QWidget &widget) {
	const auto ratio = widget.devicePixelRatioF();
	return (ratio > 2.5) ? 3 : (ratio > 1.5) ? 2 : 1;
}

void SetScaled(Ui::PlainLabel &label, QImage image, QSize size) {
	if (image.isNull() || size.isEmpty()) {
		// Nothing to draw or no room for it: the label keeps what it shows.
		return;
	}
	const auto factor = PictureFactor(label);
	image = image.scaled(
		size * factor,
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation);
	// The pixmap's logical size is the label's.
	image.setDevicePixelRatio(factor);
	label.setPixmap(QPixmap::fromImage(std::move(image)));
}

} // namespace

void SetPreparedPicture(Ui::PlainLabel &label, const QString &resource) {
	SetScaled(label, QImage(Ui::imageName(resource)), label.size());
}

void SetPrinterPicture(Ui::PlainLabel &label, const QString &path) {
	// Downloaded from the back end: within the picture limits.
	const auto image = Images::Read({ .path = path }).image;
	if (image.isNull()) {
		return;
	}
	// The smaller ratio wins: 400x200 in a 100x100 label scales by 0.25 to 100x50. The null check
	// above also keeps the divisors from being zero.
	const auto scale = std::min(
		double(label.width()) / image.width(),
		double(label.height()) / image.height());
	const auto size = QSize(
		int(image.width() * scale),
		int(image.height() * scale));
	SetScaled(label, image, size);
}

} // namespace Dialog
