/*
 * Checks the picture tables of the generated style modules: first which modules are registered and
 * in what order, then that each mask is a readable PNG with the size and pixel format its table
 * entry calls for.
 */
#include "style_generated.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const auto kOrder = std::vector<std::string>{
	"widgets", "TabBar", "GeneralLeftBar", "CableLeftBar", "ToolBar",
	"RightBar", "Graphics", "window", "Dialog",
};

TEST(StylePictures, ModulesComeInRegistrationOrder) {
	auto names = std::vector<std::string>();
	for (const auto &module : style::internal::GeneratedPictures()) {
		names.push_back(module.module);
	}
	// Keeps the names of kOrder that are registered, so an absent module does not fail this
	// comparison, while a wrong order, a duplicate or a name outside kOrder does.
	auto expected = std::vector<std::string>();
	for (const auto &name : kOrder) {
		if (std::find(names.begin(), names.end(), name) != names.end()) {
			expected.push_back(name);
		}
	}
	EXPECT_EQ(names, expected);
	// These six must be present; Graphics, window and Dialog may be absent.
	for (const auto &name : { "widgets", "TabBar", "GeneralLeftBar",
			"CableLeftBar", "ToolBar", "RightBar" }) {
		EXPECT_NE(std::find(names.begin(), names.end(), name), names.end())
			<< name;
	}
}

TEST(StylePictures, EveryPictureDecodesAtItsSize) {
	for (const auto &module : style::internal::GeneratedPictures()) {
		EXPECT_FALSE(module.masks->empty()) << module.module;
		for (const auto &mask : *module.masks) {
			SCOPED_TRACE(std::string(module.module) + " " + mask.name);
			const auto image = QImage::fromData(mask.data, mask.size, "PNG");
			// A failed ASSERT leaves the whole test, so later pictures are not checked after one
			// that cannot be decoded.
			ASSERT_FALSE(image.isNull());
			EXPECT_EQ(image.size(), mask.expected);
			if (mask.sprite) {
				EXPECT_EQ(image.format(), QImage::Format_Grayscale8);
			} else {
				EXPECT_TRUE(image.hasAlphaChannel());
			}
		}
	}
}

} // namespace
