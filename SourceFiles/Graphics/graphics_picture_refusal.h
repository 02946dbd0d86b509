#pragma once

#include "ui/image/image_gate.h"

#include <QtCore/QString>

namespace Graphics {

// Why a picture the user added was not read, in the user's language;
// empty when it was.
[[nodiscard]] QString PictureRefusalText(Images::PictureRefusal refusal);

} // namespace Graphics
