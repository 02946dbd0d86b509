// Loading a label document into a scene, the label stock and background.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/Item/item_base.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene_p.h"

namespace Graphics {

Scene::Scene(
	std::shared_ptr<Graphics::Template> header,
	const nlohmann::json &json,
	float ratio,
	int page,
	std::shared_ptr<QPixmap> background,
	bool previewMode,
	bool printMode,
	QObject *parent,
	bool lineFlag,
	bool keepUneditedTexts)
: QGraphicsScene(parent)
, _impl(std::make_unique<Impl>(this)) {
	_impl->header = std::move(header);
	_impl->ratio = ratio;
	_impl->background = std::move(background);
	_impl->previewMode = previewMode;
	_impl->printMode = printMode;
	_impl->lineFlag = lineFlag;
	_impl->keepPlaceholderTexts = keepUneditedTexts;
	construct();
	init(json, ratio, page);
}

void Scene::init(const nlohmann::json &json, float ratio, int page) {
	(void)json;
	(void)ratio;
	(void)page;
}

void Scene::parseLayers(
		const nlohmann::json &json,
		float ratio,
		int page,
		bool previewMode,
		bool printMode) {
	(void)json;
	(void)ratio;
	(void)page;
	(void)previewMode;
	(void)printMode;
}

void Scene::parseExcel(const nlohmann::json &json) {
	(void)json;
}

bool Scene::checkExcel(QString &path, QString &name) {
	(void)path;
	(void)name;
	return false;
}

void Scene::setCurrentLabel(Core::Label label) {
	label.templateName = label.templateName.left(30);
	_impl->label = label;
	_impl->cachedTextPixelSize = 0;
	_impl->cachedHeightLimit = 0.;
	_impl->header->bindLabel(_impl->label);
}

void Scene::updateBackground() {
}

std::shared_ptr<QPixmap> Scene::background() const {
	return _impl->background;
}

void Scene::replaceAllItems(QString json) {
	(void)json;
}

} // namespace Graphics
