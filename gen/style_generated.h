#pragma once

#include <QtCore/QSize>
#include <QtCore/QtGlobal>

#include <vector>

namespace style::internal {

// True once the generated modules are registered.
extern const bool GeneratedModulesRegistered;

// One embedded picture of a generated module and the pixel size it must
// decode to: an image at one factor, or a whole icon sprite.
struct PictureMask {
	const char *name = nullptr;
	bool sprite = false;
	const uchar *data = nullptr;
	int size = 0;
	QSize expected;
};

struct ModulePictures {
	const char *module = nullptr;
	const std::vector<PictureMask> *masks = nullptr;
};

// Every picture of every generated module, module by module.
[[nodiscard]] std::vector<ModulePictures> GeneratedPictures();

} // namespace style::internal
