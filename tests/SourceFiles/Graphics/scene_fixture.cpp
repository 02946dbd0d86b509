/*
 * Supplies the solid-colour element and the builders that the scene tests share. An element comes
 * either from Options, placed through AddSolid(), or from a JSON record, where the "type" key
 * picks the factory registered by RegisterSceneTestKinds(). That registration has to run before a
 * scene reads records made by TestRecord().
 */
#include "scene_fixture.h"

#include "Graphics/Item/item_json.h"

#include <QtGui/QPainter>

namespace test::graphics {

using namespace Graphics::Item;

SolidElement::SolidElement(Options options)
: Base(nullptr, false)
, options(options) {
}

SolidElement::SolidElement(
	const nlohmann::json &record,
	const ReadContext &context)
: Base(context.parent, context.mirror) {
	// "type" chooses the reader, while "kind" is the number ID() reports, so a record of type 91
	// can pose as another kind. Without the key it stays 91.
	options.kind = Json::OptionalInt(record, "kind").value_or(kSolidKind);
	// Derived from the kind here, whereas the Options constructor takes the flag as given. Colour
	// and transparency are not read, so they keep their defaults.
	options.rfid = (options.kind == 14);
	const auto content = ReadContentRect(record, context.ratio);
	const auto mirror = ReadMirrorKeys(record, context.mirror);
	ApplyUsualGeometry(*this, content, ReadRotation(record));
	setZValue(Json::OptionalNumber(record, "zIndex").value_or(0.));
	setLocked(ReadLocked(record));
	setIsMirrorSelected(mirror.isMirrorSelected);
	setMirrorId(mirror.mirrorId);
}

int SolidElement::ID() const {
	return options.kind;
}

bool SolidElement::isRfidItem() const {
	return options.rfid;
}

bool SolidElement::isTouchedOnTransparentArea(QPointF point) const {
	(void)point;
	return options.transparent;
}

nlohmann::json SolidElement::serialization() const {
	auto result = nlohmann::json::object();
	WriteCommonKeys(result, UsualCommonKeys(*this));
	result["type"] = kSolidKind;
	result["kind"] = options.kind;
	result["zIndex"] = zValue();
	return result;
}

void SolidElement::paint(
		QPainter *painter,
		const QStyleOptionGraphicsItem *option,
		QWidget *widget) {
	// The fill goes first, so that whatever the base paints lies over it.
	painter->fillRect(contentRect(), options.color);
	Base::paint(painter, option, widget);
}

void RegisterSceneTestKinds() {
	RegisterTestKind();
	RegisterKind(kSolidKind, [](const nlohmann::json &record, const ReadContext &context) {
		return std::make_unique<SolidElement>(record, context);
	});
}

nlohmann::json TestRecord(QRectF content, nlohmann::json overrides) {
	auto result = nlohmann::json{
		{ "type", kSolidKind },
		{ "x", content.x() },
		{ "y", content.y() },
		{ "width", content.width() },
		{ "height", content.height() },
		{ "rotationAngle", 0. },
		{ "locked", false },
		{ "zIndex", 2001. },
		{ "isMirrorSelected", false },
		{ "mirrorId", "" },
	};
	// A shallow merge: an override replaces the default under the same key, and new keys are
	// added.
	result.update(overrides);
	return result;
}

std::shared_ptr<Graphics::Template> MakeLabelHeader(
		QSizeF size,
		QMarginsF margins,
		Graphics::Direction pageDirection) {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Test";
	label.width = float(size.width());
	label.height = float(size.height());
	// Copied side by side by name, since QMarginsF itself is constructed as left, top, right,
	// bottom.
	label.editTop = margins.top();
	label.editBottom = margins.bottom();
	label.editLeft = margins.left();
	label.editRight = margins.right();
	return std::make_shared<Graphics::Template>(
		"Test",
		label,
		Graphics::DirectionNormal,
		pageDirection);
}

SolidElement *AddSolid(
		Canvas &canvas,
		const QRectF &content,
		SolidElement::Options options) {
	// The canvas is handed the ownership; the returned pointer is only borrowed.
	return canvas.add(std::make_unique<SolidElement>(options), content);
}

} // namespace test::graphics
