#pragma once

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtCore/QSize>
#include <QtCore/QString>

// A resource picture named without its extension, in the variant for the
// screen: ".png" up to 100 % of device pixel ratio times interface scale,
// "-2x.png" up to 200 %, else "-3x.png". Null when the file is missing.
[[nodiscard]] QImage createImage(const QString &name);

// An icon of the single pixmap of createImage(name).
[[nodiscard]] QIcon createIcon(const QString &name);

namespace ToolBar {

// How much larger than its label a picture is made for a device pixel
// ratio: 3 above 2.5, 2 above 1.5, else 1.
[[nodiscard]] int PictureFactor(double devicePixelRatio);

// A picture scaled smoothly, keeping its aspect ratio, to fit the label
// size times the factor of the ratio, with the interface's pixel ratio.
[[nodiscard]] QPixmap FitPicture(
	const QImage &image,
	QSize label,
	double devicePixelRatio);

} // namespace ToolBar
