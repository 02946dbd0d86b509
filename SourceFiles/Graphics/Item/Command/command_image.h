#pragma once

#include "Graphics/Item/Command/command_records.h"

#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <memory>

namespace Data {
class Image;
} // namespace Data

namespace Graphics::Item {
class Image;
} // namespace Graphics::Item

namespace Graphics::Item::Command {
namespace details {

// Where an image element stands; all zeros for another element.
struct GeometryState {
	QRectF rect; // Item coordinates.
	QPointF pos;
	QPointF origin; // The transform origin.
};

[[nodiscard]] GeometryState CaptureGeometry(const QGraphicsItem *item);

} // namespace details

// Replaces the picture of unlocked image and sticker elements (id 41). The
// first redo fixes the geometry the new picture gives (an element keeping
// its aspect ratio is fitted with its top-left corner in place); undo and
// later redos put back exactly the recorded geometry.
class Image final : public ListCommand {
public:
	using GeometryState = details::GeometryState;
	struct ImageState {
		QList<QGraphicsItem*> items;
		QList<std::shared_ptr<Data::Image>> oldImages;
		std::shared_ptr<Data::Image> newImage;
	};

	Image(
		const ImageState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	Image(
		const ImageState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

	// Rectangle, transform origin and position, then the mirror copy
	// follows and the listeners hear of it.
	static void restoreGeometry(
		Graphics::Item::Image *element,
		const GeometryState &geometry);

private:
	// Puts the pictures and geometries of one side on the elements.
	void apply(bool redo);

	QList<std::shared_ptr<Data::Image>> _oldImages;
	std::shared_ptr<Data::Image> _newImage;
	bool _firstRedo = false;
	QList<GeometryState> _oldGeometries;
	QList<GeometryState> _newGeometries;

};

// One display parameter of image elements (id 42), one value for all:
// 1 keep aspect ratio, 2 fill, 3 filter, 4 contrast, 5 stroke thickness.
class ImageParm final : public ListCommand {
public:
	using GeometryState = details::GeometryState;
	struct ImageParms {
		QList<QGraphicsItem*> items;
		int kind = 0;
		int oldValue = 0;
		int newValue = 0;
	};
	enum Kind : int {
		AspectRatio = 1,
		Fill = 2,
		Filter = 3,
		Contrast = 4,
		Thickness = 5,
	};

	ImageParm(
		const ImageParms &parms,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	void apply(bool redo);
	void applyValue(Graphics::Item::Image *element, int value) const;

	int _kind = 0;
	int _oldValue = 0;
	int _newValue = 0;
	QList<GeometryState> _oldGeometries;
	QList<GeometryState> _newGeometries;
	bool _firstRedo = false;

};

// The kind of shape elements (id 43). The first redo records where each
// element stands after the change; later redos put it back there.
class Shape final : public ListCommand {
public:
	struct ShapeState {
		QList<QGraphicsItem*> items;
		QList<int> oldKinds;
		QList<QRectF> oldRects;
		int newKind = 0;
		// Left empty by the builder.
		QList<QPointF> positions;
	};

	Shape(
		const ShapeState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	Shape(
		const ShapeState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;

private:
	void apply(bool redo);

	QList<int> _oldKinds;
	QList<QRectF> _oldRects;
	int _newKind = 0;
	QList<QPointF> _positions;

};

// The dash pattern of shape outlines and lines (id 44); the two
// subclasses make the calls.
class LineStyle : public ValueListCommand<int> {
public:
	struct LineStyleState {
		QList<QGraphicsItem*> items;
		QList<int> oldPatterns;
		int newPattern = 0;
	};

	LineStyle(
		const LineStyleState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	LineStyle(
		const LineStyleState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	[[nodiscard]] int id() const override;

protected:
	template <typename Element>
	void apply(bool redo) const {
		setValues<Element>(redo, [](Element *element, int pattern) {
			element->setLinePattern(pattern);
		});
	}

};

// The stroke width of shape outlines and lines (id 45).
class LineWidth : public ValueListCommand<double> {
public:
	struct LineWidthState {
		QList<QGraphicsItem*> items;
		QList<double> oldWidths;
		double newWidth = 0.;
	};

	LineWidth(
		const LineWidthState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	LineWidth(
		const LineWidthState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	[[nodiscard]] int id() const override;

protected:
	template <typename Element>
	void apply(bool redo) const {
		setValues<Element>(redo, [](Element *element, double width) {
			element->setLineWidth(width);
		});
	}

};

class ShapeLineStyle final : public LineStyle {
public:
	using LineStyle::LineStyle;

	void undo() override;
	void redo() override;
};

class LineLineStyle final : public LineStyle {
public:
	using LineStyle::LineStyle;

	void undo() override;
	void redo() override;
};

class ShapeLineWidth final : public LineWidth {
public:
	using LineWidth::LineWidth;

	void undo() override;
	void redo() override;
};

class LineLineWidth final : public LineWidth {
public:
	using LineWidth::LineWidth;

	void undo() override;
	void redo() override;
};

} // namespace Graphics::Item::Command
