#include "Graphics/graphics_picture_refusal.h"

#include "lang/lang_instance.h"

namespace Graphics {

QString PictureRefusalText(Images::PictureRefusal refusal) {
	using Refusal = Images::PictureRefusal;
	switch (refusal) {
	case Refusal::None:
		return QString();
	case Refusal::TooLarge:
		return Lang::details::Current(lng_picture_refused_too_large);
	case Refusal::TooCostly:
		return Lang::details::Current(lng_picture_refused_too_costly);
	case Refusal::Unknown:
	case Refusal::Damaged:
		break;
	}
	return Lang::details::Current(lng_picture_refused_damaged);
}

} // namespace Graphics
