#pragma once

#include "core/label.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

namespace Data {

// The label stock catalogue of the back end: size classes of a printer
// model, the description of one stock by name, catalogue pages and the
// search by name. No state; every request answers through its callback,
// exactly once when it returns true and never when it returns false.
class Label final {
public:
	// One label size class.
	struct Type {
		int labelType = 0;
		int typeId = 0;
		int width = 0;
		int height = 0;
		QString labelSize;
	};

	// The description of one label stock.
	struct Detail {
		QString labelId;
		int typeId = 0;
		int labelType = 0;
		int direction = 0;
		double editTop = 0.;
		double editBottom = 0.;
		double editLeft = 0.;
		double editRight = 0.;
		double width = 0.;
		double height = 0.;
		int printBackground = 0;
		QString labelSize;
		QString labelName;
		QString machineType;
		QString languageType;
		QString previewUrl;
		bool isCustom = false;
		QString sceneType;
		QString elementSelectColor;
	};

	// An industry template category and size, as the catalogue worker
	// keeps them.
	struct SceneTemplatType {
		int typeId = 0;
		QString typeName;
		QString typeIcon;
	};
	struct SceneTemplatSize {
		QString width;
		QString height;
		QString templateSize;
		int status = 0;
	};

	// One page of the catalogue.
	struct Page {
		std::vector<Core::Label> labels;
		int total = 0;
	};

	using TypeDone = std::function<void(
		bool ok,
		const std::vector<Type> &types)>;
	using DetailDone = std::function<void(
		bool ok,
		const std::optional<Detail> &detail)>;
	using ListDone = std::function<void(
		bool ok,
		const std::vector<Core::Label> &labels,
		int pageNum,
		int pageSize,
		int total)>;
	using SearchDone = std::function<void(
		bool ok,
		const std::vector<Core::Label> &labels)>;

	// Machine type -1 leaves the model out; the second number is unused.
	bool reqLabelType(int machineType, int unused, TypeDone done, bool sync);
	// The name is sent trimmed; a machine type of 0 is left out.
	bool reqLabelDetail(
		std::optional<int> machineType,
		const QString &name,
		DetailDone done,
		bool sync);
	// Always synchronous. Negative filters (and a scene type of 0) are left
	// out.
	bool reqLabelList(
		int machineType,
		int paperType,
		int typeId,
		int pageNum,
		int pageSize,
		int sceneType,
		ListDone done);
	// Always synchronous; the text is sent as it stands.
	bool reqLabelSearch(const QString &text, int sceneType, SearchDone done);

	// The most entries a reader takes from one list (the library asks for
	// pages of 30); the rest is dropped.
	static constexpr auto kMaxListRows = 1000;

	// The readers of the replies. The "data" of a type reply (nothing when
	// it is no list) and of a detail reply (nothing when it is no object).
	[[nodiscard]] static std::optional<std::vector<Type>> ReadTypes(
		const nlohmann::json &data);
	[[nodiscard]] static std::optional<Detail> ReadDetail(
		const nlohmann::json &data);
	// A whole list reply: nothing unless the code is 200 and "data" holds
	// a "rows" list.
	[[nodiscard]] static std::optional<Page> ReadListReply(
		const QByteArray &body);
	// A whole search reply: nothing unless "data" is a list, whatever the
	// code.
	[[nodiscard]] static std::optional<std::vector<Core::Label>> ReadSearchReply(
		const QByteArray &body);
	// One element of a list or search reply.
	[[nodiscard]] static Core::Label ReadLabel(
		const nlohmann::json &element,
		bool withSelectColor);

	// The catalogue record of a detail, as the documents keep their stock.
	[[nodiscard]] static Core::Label ToCoreLabel(const Detail &detail);

};

} // namespace Data
