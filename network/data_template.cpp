#include "network/data_template.h"

#include "Data/data_key_collect.h"
#include "network/cloud_json.h"

namespace Data {
namespace {

using namespace CloudJson;

const KeyCollect Keys;

// A number id is held as its decimal text.
[[nodiscard]] QString IdText(const nlohmann::json &object, const std::string &key) {
	const auto i = object.find(key);
	if (i == object.end()) {
		return QString();
	} else if (i->is_string()) {
		return QString::fromStdString(i->get_ref<const std::string&>());
	} else if (i->is_number_integer()) {
		return i->is_number_unsigned()
			? QString::number(i->get<std::uint64_t>())
			: QString::number(i->get<std::int64_t>());
	} else if (i->is_number()) {
		return QString::number(i->get<double>(), 'g', 17);
	}
	return QString();
}

[[nodiscard]] Template::Detail::ExcelFile ReadExcelFile(
		const nlohmann::json &data) {
	const auto i = data.find(Keys.excelFile);
	if (i == data.end() || !i->is_object()) {
		return {};
	}
	return {
		.fileId = Int(*i, Keys.fileId),
		.fileName = Text(*i, Keys.fileName),
		.fileOriginalName = Text(*i, Keys.fileOriginalName),
		.fileUrl = Text(*i, Keys.fileUrl),
		.createTime = Text(*i, Keys.createTime),
	};
}

[[nodiscard]] Template::Detail::Label ReadLabel(const nlohmann::json &entry) {
	if (!entry.is_object()) {
		return {};
	}
	return {
		.labelId = IdText(entry, Keys.labelId),
		.typeId = Int(entry, Keys.typeId),
		.labelType = Int(entry, Keys.labelType),
		.editTop = Double(entry, Keys.editTop),
		.editBottom = Double(entry, Keys.editBottom),
		.editLeft = Double(entry, Keys.editLeft),
		.editRight = Double(entry, Keys.editRight),
		.direction = Int(entry, Keys.direction),
		.width = Text(entry, Keys.width),
		.height = Text(entry, Keys.height),
		.machineType = Text(entry, Keys.machineType),
		.labelSize = Text(entry, Keys.labelSize),
		.labelName = Text(entry, Keys.labelName),
		.previewUrl = Text(entry, Keys.previewUrl),
		.sceneType = Text(entry, Keys.sceneType),
	};
}

} // namespace

Template::Detail Template::ReadDetail(const nlohmann::json &data) {
	if (!data.is_object()) {
		return {};
	}
	auto result = Detail{
		.templateId = Int(data, Keys.templateId),
		.labelType = Int(data, Keys.labelType),
		.templateName = Text(data, Keys.templateName),
		.imageUrl = Text(data, Keys.imageUrl),
		.json = Text(data, Keys.json),
		.excelFile = ReadExcelFile(data),
	};
	const auto list = data.find(Keys.labelList);
	if (list != data.end() && list->is_array()) {
		result.labelList.reserve(list->size());
		for (const auto &entry : *list) {
			result.labelList.push_back(ReadLabel(entry));
		}
	}
	return result;
}

} // namespace Data
