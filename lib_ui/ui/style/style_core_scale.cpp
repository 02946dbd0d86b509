#include "ui/style/style_core_scale.h"

#include "base/assertion.h"

#include <QtCore/QRegularExpression>

#include <algorithm>

namespace style {
namespace {

int DevicePixelRatioValue = 1;
int ScaleValue = kScaleDefault;

} // namespace

int DevicePixelRatio() {
	return DevicePixelRatioValue;
}

void SetDevicePixelRatio(int ratio) {
	DevicePixelRatioValue = std::clamp(ratio, kRatioMin, kRatioMax);
}

int Scale() {
	return ScaleValue;
}

void SetScale(int scale) {
	Expects(scale != 0);

	ScaleValue = scale;
}

int MaxScaleForRatio(int ratio) {
	Expects(ratio > 0);

	return std::max(kScaleMaxRatio2Up, kScaleMaxRatio1 / ratio);
}

int CheckScale(int scale) {
	return (scale == kScaleAuto)
		? kScaleAuto
		: std::clamp(
			scale,
			kScaleMin,
			MaxScaleForRatio(DevicePixelRatio()));
}

QString ScaleSheetPixels(const QString &sheet, int scale) {
	if (scale == kScaleDefault) {
		return sheet;
	}
	// A number that ends a word, not the tail of a name or a colour.
	static const auto pixels = QRegularExpression(
		QStringLiteral("(?<![\\w#.])(\\d+)px\\b"));
	auto result = QString();
	auto from = 0;
	for (auto i = pixels.globalMatch(sheet); i.hasNext();) {
		const auto match = i.next();
		result += sheet.mid(from, match.capturedStart() - from);
		result += QString::number(
			ConvertScale(match.captured(1).toInt(), scale)) + "px";
		from = match.capturedEnd();
	}
	return result + sheet.mid(from);
}

} // namespace style
