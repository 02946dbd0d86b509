/*
 * Swaps pictures, display parameters, shape kinds and line looks on elements, and puts them back
 * on undo. Some changes also alter an element's geometry, so Image, ImageParm (for the aspect
 * ratio) and Shape let the first redo work the result out and record it; later redos write the
 * record instead of working it out again. The lists are read by the index that forEach passes, so
 * they must keep the order of the items. The line classes only choose the element type and leave
 * the values to ValueListCommand.
 */
#include "Graphics/Item/Command/command_image.h"

#include "Data/DataImage/data_image.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_line.h"
#include "Graphics/Item/item_shape.h"

namespace Graphics::Item::Command {
namespace {

using ImageElement = Graphics::Item::Image;
using ShapeElement = Graphics::Item::Shape;
using LineElement = Graphics::Item::Line;

// Keeps one entry per item, zeros included for items that are not images, so that an index into
// the result is also an index into the items.
[[nodiscard]] QList<details::GeometryState> CaptureGeometries(
		const QList<QGraphicsItem*> &items) {
	auto result = QList<details::GeometryState>();
	result.reserve(items.size());
	for (const auto item : items) {
		result.push_back(details::CaptureGeometry(item));
	}
	return result;
}

// Fits the rectangle to the picture's proportions; the top-left corner
// stays where it is on the label.
void FitKeepingCorner(ImageElement *element) {
	// The corner is taken in scene coordinates before anything changes, because on a turned
	// element both the new rectangle and the new transform origin shift it.
	const auto corner = element->mapToScene(element->rect().topLeft());
	element->setRect(element->rectForAspectRatio(element->rect()), true);
	element->setTransformOriginPoint(element->rect().center());
	const auto moved = element->mapToScene(element->rect().topLeft());
	// pos() is in the parent's coordinates, so both corners are mapped there before subtracting.
	// Without a parent the scene values serve directly: a corner that went from (10, 10) to (14,
	// 7) moves the element by (-4, 3).
	if (const auto parent = element->parentItem()) {
		element->setPos(element->pos()
			+ parent->mapFromScene(corner)
			- parent->mapFromScene(moved));
	} else {
		element->setPos(element->pos() + corner - moved);
	}
}

} // namespace

namespace details {

GeometryState CaptureGeometry(const QGraphicsItem *item) {
	const auto element = dynamic_cast<const ImageElement*>(item);
	if (!element) {
		return {};
	}
	return { element->rect(), element->pos(), element->transformOriginPoint() };
}

} // namespace details

// _newGeometries starts as a copy of the old list, so it has an entry for each index; an element
// that is locked during the first redo is skipped and keeps its old geometry there.
Image::Image(
	const ImageState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ListCommand(state.items, text, scene, std::move(callback), parent)
, _oldImages(state.oldImages)
, _newImage(state.newImage)
, _oldGeometries(CaptureGeometries(state.items))
, _newGeometries(_oldGeometries) {
}

Image::Image(
	const ImageState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Image(state, Text(Id::Image), scene, std::move(callback), parent) {
}

void Image::restoreGeometry(
		Graphics::Item::Image *element,
		const GeometryState &geometry) {
	element->setRect(geometry.rect, true);
	element->setTransformOriginPoint(geometry.origin);
	element->setPos(geometry.pos);
	element->syncToMirrorObj();
	element->notifyChanged();
}

void Image::apply(bool redo) {
	const auto first = redo && !_firstRedo;
	forEach<ImageElement>([&](ImageElement *element, int i) {
		// Undo needs a picture of its own for the element, so one past the end of _oldImages is
		// left alone; redo has one picture for all.
		if (element->isLocked() || (!redo && i >= _oldImages.size())) {
			return;
		}
		element->updateImageData(redo ? _newImage : _oldImages[i], true, true);
		// Fitting must come after updateImageData(), as the proportions are those of the new
		// picture, and before the capture, so that the record holds the fitted rectangle.
		if (first) {
			if (element->isAspectRatio()) {
				FitKeepingCorner(element);
			}
			_newGeometries[i] = details::CaptureGeometry(element);
		}
		restoreGeometry(element, (redo ? _newGeometries : _oldGeometries)[i]);
	});
}

void Image::undo() {
	apply(false);
	Base::undo();
}

void Image::redo() {
	apply(true);
	// Set after apply(), which reads it to know the first run, and not cleared by undo: a second
	// redo restores the recorded geometry without fitting again.
	_firstRedo = true;
	Base::redo();
}

int Image::id() const {
	return Id::Image;
}

ImageParm::ImageParm(
	const ImageParms &parms,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ListCommand(parms.items, Text(Id::ImageParm), scene, std::move(callback), parent)
, _kind(parms.kind)
, _oldValue(parms.oldValue)
, _newValue(parms.newValue) {
	// For the other kinds both lists stay empty, which is fine only because apply() returns before
	// it indexes them.
	if (_kind == AspectRatio) {
		_oldGeometries = CaptureGeometries(parms.items);
		_newGeometries = _oldGeometries;
	}
}

// AspectRatio falls to the default branch and does nothing here, since apply() handles it together
// with the geometry. Fill takes any nonzero value as true.
void ImageParm::applyValue(ImageElement *element, int value) const {
	switch (_kind) {
	case Fill: element->setIsFillSvg(value != 0); break;
	case Filter: element->setFilterType(value); break;
	case Contrast: element->setContrast(value, false); break;
	case Thickness: element->setThickness(value); break;
	default: break;
	}
}

void ImageParm::apply(bool redo) {
	const auto value = redo ? _newValue : _oldValue;
	const auto first = redo && !_firstRedo;
	forEach<ImageElement>([&](ImageElement *element, int i) {
		if (_kind != AspectRatio) {
			applyValue(element, value);
			return;
		}
		// The second argument is true only on the first redo, whose resulting geometry is
		// recorded. Undo and later redos pass false and then write the recorded geometry over
		// whatever the element has.
		element->setAspectRatio(value != 0, first);
		if (first) {
			_newGeometries[i] = details::CaptureGeometry(element);
		} else {
			Image::restoreGeometry(
				element,
				(redo ? _newGeometries : _oldGeometries)[i]);
		}
	});
}

void ImageParm::undo() {
	apply(false);
	Base::undo();
}

void ImageParm::redo() {
	apply(true);
	_firstRedo = true;
	Base::redo();
}

int ImageParm::id() const {
	return Id::ImageParm;
}

Shape::Shape(
	const ShapeState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ListCommand(state.items, text, scene, std::move(callback), parent)
, _oldKinds(state.oldKinds)
, _oldRects(state.oldRects)
, _newKind(state.newKind)
, _positions(state.positions) {
}

Shape::Shape(
	const ShapeState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: Shape(state, Text(Id::Shape), scene, std::move(callback), parent) {
}

void Shape::apply(bool redo) {
	// An empty list marks the first redo. If the state came with positions, nothing is recorded
	// and even the first redo moves the elements to them.
	const auto record = redo && _positions.isEmpty();
	if (record) {
		// Filled with (0, 0) points up front so that the callback can assign by index.
		_positions = QVector<QPointF>(elements().size()).toList();
	}
	forEach<ShapeElement>([&](ShapeElement *element, int i) {
		// Redo sets one kind on all elements, while undo needs an entry for this index and
		// otherwise leaves the kind as it is.
		if (redo || i < _oldKinds.size()) {
			element->setShapeType(redo ? _newKind : _oldKinds[i], false);
		}
		if (!redo) {
			// A change of kind resets the rectangle to the kind's size.
			if (i < _oldRects.size()) {
				element->setRect(_oldRects[i], true);
			}
		} else if (record) {
			_positions[i] = element->pos();
		} else if (i < _positions.size()) {
			element->setPos(_positions[i]);
		}
	});
}

void Shape::undo() {
	apply(false);
	Base::undo();
}

void Shape::redo() {
	apply(true);
	Base::redo();
}

int Shape::id() const {
	return Id::Shape;
}

LineStyle::LineStyle(
	const LineStyleState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ValueListCommand(
	state.items,
	state.oldPatterns,
	state.newPattern,
	text,
	scene,
	std::move(callback),
	parent) {
}

LineStyle::LineStyle(
	const LineStyleState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: LineStyle(state, Text(Id::LineStyle), scene, std::move(callback), parent) {
}

// ShapeLineStyle and LineLineStyle both answer with this id, so it does not tell which element
// type a command handles.
int LineStyle::id() const {
	return Id::LineStyle;
}

LineWidth::LineWidth(
	const LineWidthState &state,
	const QString &text,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: ValueListCommand(
	state.items,
	state.oldWidths,
	state.newWidth,
	text,
	scene,
	std::move(callback),
	parent) {
}

LineWidth::LineWidth(
	const LineWidthState &state,
	gsl::not_null<Graphics::Scene*> scene,
	Callback callback,
	Base *parent)
: LineWidth(state, Text(Id::LineWidth), scene, std::move(callback), parent) {
}

int LineWidth::id() const {
	return Id::LineWidth;
}

void ShapeLineStyle::undo() {
	// The template argument picks the element type at compile time; the flag picks the old
	// patterns (false) or the new one (true).
	apply<ShapeElement>(false);
	Base::undo();
}

void ShapeLineStyle::redo() {
	apply<ShapeElement>(true);
	Base::redo();
}

void LineLineStyle::undo() {
	apply<LineElement>(false);
	Base::undo();
}

void LineLineStyle::redo() {
	apply<LineElement>(true);
	Base::redo();
}

void ShapeLineWidth::undo() {
	apply<ShapeElement>(false);
	Base::undo();
}

void ShapeLineWidth::redo() {
	apply<ShapeElement>(true);
	Base::redo();
}

void LineLineWidth::undo() {
	apply<LineElement>(false);
	Base::undo();
}

void LineLineWidth::redo() {
	apply<LineElement>(true);
	Base::redo();
}

} // namespace Graphics::Item::Command
