#pragma once

#include "base/algorithm.h"

#include <QtCore/QString>

#include <type_traits>

namespace style {

inline constexpr auto kScaleAuto = 0;
inline constexpr auto kScaleMin = 50;
inline constexpr auto kScaleDefault = 100;
inline constexpr auto kScaleMaxRatio1 = 300;
inline constexpr auto kScaleMaxRatio2Up = 200;
inline constexpr auto kRatioMin = 1;
inline constexpr auto kRatioMax = 6;

[[nodiscard]] int DevicePixelRatio();
void SetDevicePixelRatio(int ratio);

[[nodiscard]] int Scale();
void SetScale(int scale);

[[nodiscard]] int MaxScaleForRatio(int ratio);
[[nodiscard]] int CheckScale(int scale);

// Design value at 100 % to pixels: the sign is kept, 0.01 is taken off
// before rounding, and the integer forms never turn a non-zero value into 0.
template <typename T>
[[nodiscard]] T ConvertScale(T value, int scale) {
	static_assert(std::is_arithmetic_v<T>);
	if (value < T(0)) {
		return -ConvertScale(-value, scale);
	}
	const auto rounded = base::SafeRound(
		double(value) * scale / 100. - 0.01);
	if constexpr (std::is_integral_v<T>) {
		const auto result = T(rounded);
		return (value != T(0) && result == T(0)) ? T(1) : result;
	} else {
		return T(rounded);
	}
}

template <typename T>
[[nodiscard]] T ConvertScale(T value) {
	return ConvertScale(value, Scale());
}

// A style sheet written at 100 %: each whole number of pixels ("16px") at
// the scale.
[[nodiscard]] QString ScaleSheetPixels(const QString &sheet, int scale);

} // namespace style
