#pragma once

#include "Graphics/Item/item_excel.h"
#include "core/graphics_type.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"

#include <QtWidgets/QWidget>

#include <limits>
#include <memory>

namespace test::graphics {

// The kind number of the test elements in records.
inline constexpr auto kTestKind = 90;

// What a test element reports of the base's virtual operations.
struct ElementOptions {
	int kind = kTestKind;
	int parts = -1; // -1: the base's handles.
	QSizeF minimum = QSizeF(0., 0.);
	QSizeF maximum = QSizeF(
		std::numeric_limits<double>::max(),
		std::numeric_limits<double>::max());
	double ratio = 0.;
	double autoWidth = 0.;
	bool rfid = false;
	bool emptyRecord = false;
};

// A plain element over the base with the usual record.
class PlainElement final : public Graphics::Item::Base {
public:
	explicit PlainElement(ElementOptions options = {}, bool mirror = false);
	PlainElement(
		const nlohmann::json &record,
		const Graphics::Item::ReadContext &context);

	[[nodiscard]] int ID() const override;
	[[nodiscard]] int part() const override;
	[[nodiscard]] QSizeF minimumSize() const override;
	[[nodiscard]] QSizeF maximumSize() const override;
	[[nodiscard]] double widthDivHeight() const override;
	[[nodiscard]] double autoWidth() const override;
	[[nodiscard]] bool isRfidItem() const override;
	[[nodiscard]] nlohmann::json serialization() const override;

	ElementOptions options;

};

// A bindable element; its text is what setText() was last given.
class BoundElement final : public Graphics::Item::Excel {
public:
	explicit BoundElement(
		ElementOptions options = {},
		bool matchExcel = false,
		bool matchSerialNumber = false);

	[[nodiscard]] int ID() const override;
	[[nodiscard]] QString text() const override;
	void setText(const QString &text) override;
	[[nodiscard]] bool isRfidItem() const override;

	ElementOptions options;
	QString shown;

};

// Registers the plain element's builder under kTestKind.
void RegisterTestKind();

// A header of a label of the size in mm, without margins.
[[nodiscard]] std::shared_ptr<Graphics::Template> MakeHeader(
	double width = 50.,
	double height = 30.);

// Installs hooks for a test and takes them off again.
class HooksGuard final {
public:
	explicit HooksGuard(Graphics::EditorHooks hooks = {});
	// Puts the given hooks back instead.
	HooksGuard(Graphics::EditorHooks hooks, Graphics::EditorHooks after);
	~HooksGuard();

private:
	Graphics::EditorHooks _after;

};

// A shown view of a label with its scene rectangle set to the size in
// scene units, a main widget for toasts, and the hooks pointing at both.
// How many picture elements of the scene wait for their pictures.
[[nodiscard]] int PicturesComing(const QGraphicsScene &scene);

class Canvas final {
public:
	explicit Canvas(QSizeF size = QSizeF(400., 240.));
	// A label document opened as a tab opens one: the view of the
	// header's scene, its rectangle set to the size, then the document
	// read. The hooks installed stay, with this canvas's scene and main
	// widget, and come back as they were when it goes.
	Canvas(QSizeF size, const nlohmann::json &document);
	~Canvas();

	[[nodiscard]] Graphics::View *view() const;
	[[nodiscard]] Graphics::Scene *scene() const;
	[[nodiscard]] QWidget *mainWidget() const;

	// Adds an element with its content rectangle at the scene rectangle,
	// deselected.
	template <typename Element>
	Element *add(std::unique_ptr<Element> element, const QRectF &content) {
		const auto result = element.release();
		place(result, content);
		return result;
	}

	// The viewport point of a scene point.
	[[nodiscard]] QPoint at(QPointF scenePoint) const;

	// Mouse input on the viewport; moves carry the left button.
	void press(QPointF scenePoint, Qt::KeyboardModifiers modifiers = {});
	void move(QPointF scenePoint);
	void release(QPointF scenePoint, Qt::KeyboardModifiers modifiers = {});
	void click(QPointF scenePoint, Qt::KeyboardModifiers modifiers = {});
	void drag(QPointF from, QPointF to);
	void hover(QPointF scenePoint);

	// Runs the queued selection follow-up of the view.
	void settle();

private:
	void place(Graphics::Item::Base *element, const QRectF &content);

	std::unique_ptr<QWidget> _main;
	std::unique_ptr<Graphics::View> _view;
	std::unique_ptr<HooksGuard> _hooks;

};

// The toasts shown over a widget now.
[[nodiscard]] QStringList ToastTexts(QWidget *widget);

// Every kind of element a user places.
inline constexpr Core::GraphicsType kEveryKind[] = {
	Core::GraphicsType::Text,
	Core::GraphicsType::Time,
	Core::GraphicsType::QrCode,
	Core::GraphicsType::BarCode,
	Core::GraphicsType::Line,
	Core::GraphicsType::Shape,
	Core::GraphicsType::Address,
	Core::GraphicsType::SerialNumber,
	Core::GraphicsType::Table,
	Core::GraphicsType::Image,
	Core::GraphicsType::Rfid,
};

} // namespace test::graphics
