// Painting the label and rendering it to images.
#include "Graphics/widgets/graphics_scene.h"

#include "Graphics/widgets/graphics_scene_p.h"

#include <QtGui/QPainter>

namespace Graphics {

QImage Scene::toImage(double scale, bool wholeLabel, QImage image, QSize size) {
	(void)scale;
	(void)wholeLabel;
	(void)size;
	return image;
}

QRect Scene::printableImageRect() const {
	return QRect();
}

void Scene::drawBackground(QPainter *painter, const QRectF &rect) {
	QGraphicsScene::drawBackground(painter, rect);
}

void Scene::drawForeground(QPainter *painter, const QRectF &rect) {
	QGraphicsScene::drawForeground(painter, rect);
}

} // namespace Graphics
