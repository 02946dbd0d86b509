#include "ui/style/style_core_scale.h"

#include "base/assertion.h"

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

} // namespace style
