/*
 * Keeps one process-wide set of template card hooks; setting replaces the whole set, and readers
 * get a reference to it.
 */
#include "home_page/template_card_hooks.h"

namespace Graphics {
namespace {

TemplateCardHooks &Hooks() {
	static auto result = TemplateCardHooks();
	return result;
}

} // namespace

void SetTemplateCardHooks(TemplateCardHooks hooks) {
	Hooks() = std::move(hooks);
}

const TemplateCardHooks &CurrentTemplateCardHooks() {
	return Hooks();
}

} // namespace Graphics
