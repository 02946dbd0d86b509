/*
 * Looks up chosen masks of the Graphics, window and Dialog modules by name and compares their
 * sizes with a fixed table. Each row is checked against both the size recorded in the mask and the
 * size of the decoded PNG, so the two cannot drift apart unnoticed.
 */
#include "style_generated.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Expected {
	const char *module = nullptr;
	const char *mask = nullptr;
	QSize size;
};

// Returns a pointer into the module's own mask list, not a copy, or nullptr when the module or the
// mask is not there.
[[nodiscard]] const style::internal::PictureMask *Find(
		const std::string &module,
		const std::string &mask) {
	for (const auto &entry : style::internal::GeneratedPictures()) {
		if (entry.module != module) {
			continue;
		}
		for (const auto &picture : *entry.masks) {
			if (picture.name == mask) {
				return &picture;
			}
		}
	}
	return nullptr;
}

// Sizes that the looks of these modules fix, including the pictures whose
// 2x and 3x masks are not plain multiples and the icon sprite sheets.
TEST(SecondSharePictures, MasksHaveTheSizesTheLooksNeed) {
	const auto s = [](int w, int h) { return QSize(w, h); };
	// Names without a scale suffix are whole sheets, three times the 1x width and five times the
	// 1x height: macTrayMask is 66x110 for an icon of 22x22.
	const auto table = std::vector<Expected>{
		{ "Graphics", "itemLock@1x", s(80, 80) },
		{ "Graphics", "tableInsertMark@1x", s(18, 18) },
		{ "Graphics", "tableInsertMark@2x", s(36, 35) },
		{ "Graphics", "tableInsertMark@3x", s(54, 53) },
		{ "Graphics", "tableInsertHintWide@3x", s(216, 186) },
		{ "Graphics", "researchMiddle@2x", s(1098, 64) },
		{ "Graphics", "menuCopy@1x", s(16, 17) },
		{ "Graphics", "excelNext", s(48, 80) },
		{ "window", "macTrayMask", s(66, 110) },
		{ "window", "macWindowShadowMask", s(243, 365) },
		{ "Dialog", "dialogClose", s(72, 120) },
		{ "Dialog", "excelDrop@1x", s(89, 86) },
		{ "Dialog", "guidePointerUp@2x", s(44, 18) },
		{ "Dialog", "templatePreviousDisabled@3x", s(24, 42) },
		{ "Dialog", "guideHome@1x", s(700, 315) },
	};
	for (const auto &row : table) {
		SCOPED_TRACE(std::string(row.module) + " " + row.mask);
		const auto mask = Find(row.module, row.mask);
		// Stops before the null pointer would be read below.
		ASSERT_NE(mask, nullptr);
		EXPECT_EQ(mask->expected, row.size);
		const auto image = QImage::fromData(mask->data, mask->size, "PNG");
		EXPECT_EQ(image.size(), row.size);
	}
}

} // namespace
