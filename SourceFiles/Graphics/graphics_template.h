#pragma once

#include "core/label.h"
#include "rpl/producer.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <variant>

namespace Graphics {

struct LabelDetail;

// A print or page direction of a document: 0 or 1.
enum Direction : int {
	DirectionNormal = 0,
	DirectionTurned = 1,
};

// The header of one open label document: the label stock it is laid out
// on, its names, its print and page directions and the streams that
// announce their changes. Shared by the document's scene, view and tabs.
class Template final {
public:
	// The header and the parsed document, or nothing.
	using Loaded = std::variant<
		std::monostate,
		std::tuple<std::shared_ptr<Template>, nlohmann::json>>;

	// How long the stock catalogue is waited for, in ms.
	static constexpr auto kCatalogueTimeout = 15000;

	Template(
		const QString &name,
		const Core::Label &label,
		Direction direction = DirectionNormal,
		Direction pageDirection = DirectionNormal);
	~Template();

	Template(const Template &) = delete;
	Template &operator=(const Template &) = delete;

	// Reads the header of a label document. Returns at once: a stock that
	// the local database lacks is asked of the catalogue in the background,
	// and its answer reaches the header (through bindLabel) while the
	// header lives. A document past the size or element limit of label
	// documents is refused with a message.
	[[nodiscard]] static Loaded loadFromJson(
		const QString &name,
		const QString &json);
	// Reads a label file through the storage; a file that gives no text
	// shows "Operation Failed". The remote fonts are not fetched.
	[[nodiscard]] static Loaded loadFromFile(const QString &path);
	// The same for a document that opens: the file is read inside the
	// call (a refused one shows its message then), its remote fonts are
	// fetched through the editor hook, and done gets the header from the
	// GUI thread's event loop once they are in place (nothing for a
	// refused file), never inside the call.
	static void loadFromFile(
		const QString &path,
		std::function<void(Loaded)> done);

	[[nodiscard]] QString templateName() const;
	void setTemplateName(const QString &name);
	[[nodiscard]] Core::Label label() const;
	[[nodiscard]] QSizeF size() const;
	[[nodiscard]] float width() const;
	[[nodiscard]] float height() const;
	[[nodiscard]] Direction direction() const;
	void setDirection(Direction direction);
	void autoSetDirection();
	[[nodiscard]] Direction getPageDirect() const;
	void setPageDirect(Direction direction);
	[[nodiscard]] QString filename() const;
	void setFilename(const QString &filename);
	void setSize(const QSizeF &size);
	void setLockLabel(bool locked) const;
	void bindLabel(const Core::Label &label);

	// The printable area in scene units at the resolution.
	[[nodiscard]] QRectF rect(int dpi) const;
	// A third of the printable area's shorter side times seven.
	[[nodiscard]] int elementWidth() const;

	[[nodiscard]] rpl::producer<> update() const;
	[[nodiscard]] rpl::producer<QSizeF> sizeChanges() const;
	[[nodiscard]] rpl::producer<Direction> directionChanges() const;
	[[nodiscard]] rpl::producer<Core::Label> labelChanged() const;
	[[nodiscard]] rpl::producer<> labelSwitched() const;

	// Set by the openers and the document tabs.
	int templateId = 0;
	int templateKind = 1;
	int recordId = 0;

private:
	struct Impl;

	// The text of a label file, or nothing when it is refused.
	[[nodiscard]] static std::optional<QString> ReadFile(const QString &path);
	// The document of a file's text; "Operation Failed" for nothing.
	[[nodiscard]] static Loaded LoadFileText(
		const QString &path,
		const QString &text);
	// Nothing, and refused set, for a document past a limit.
	[[nodiscard]] static Loaded LoadChecked(
		const QString &name,
		const QString &json,
		bool &refused);
	static void RequestCatalogue(const std::shared_ptr<Template> &header);
	void applyCatalogue(
		const LabelDetail &detail,
		const QString &labelId,
		const QString &labelName);

	std::unique_ptr<Impl> _impl;
	Direction _pageDirection = DirectionNormal;

};

} // namespace Graphics
