/*
 * Loads interface pictures by name as images or icons and fits them to labels. A missing file
 * gives a null image, which passes through as a null icon or pixmap.
 */
#include "editor_bars/create_image.h"

#include "ui/style/style_core_scale.h"
#include "ui/widgets/toast.h"

#include <QtCore/QFile>
#include <QtGui/QPixmap>

QImage createImage(const QString &name) {
	const auto path = Ui::imageName(name);
	return QFile::exists(path) ? QImage(path) : QImage();
}

QIcon createIcon(const QString &name) {
	const auto image = createImage(name);
	return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

namespace ToolBar {

int PictureFactor(double devicePixelRatio) {
	return (devicePixelRatio > 2.5) ? 3 : (devicePixelRatio > 1.5) ? 2 : 1;
}

QPixmap FitPicture(const QImage &image, QSize label, double devicePixelRatio) {
	if (image.isNull()) {
		return QPixmap();
	}
	const auto factor = PictureFactor(devicePixelRatio);
	auto result = QPixmap::fromImage(image.scaled(
		label * factor,
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation));
	// The pixels follow the ratio passed in, the pixmap's own ratio the interface: a 32x32 label
	// at 1.6 gets up to 64x64 pixels.
	result.setDevicePixelRatio(style::DevicePixelRatio());
	return result;
}

} // namespace ToolBar
