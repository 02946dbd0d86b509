#include "database/label_table.h"

#include "database/database.h"

namespace Database {
namespace {

constexpr auto kContinuousType = 1;
constexpr auto kContinuousWidth = 40.f;

[[nodiscard]] QString Text(const std::string &value) {
	return QString::fromStdString(value);
}

[[nodiscard]] std::string Text(const QString &value) {
	return value.toStdString();
}

[[nodiscard]] std::string SizeText(float millimetres) {
	return Text(QString::number(double(millimetres), 'g', 6));
}

} // namespace

LabelTable::LabelTable(std::function<Orm::Database*()> database)
: _database(std::move(database)) {
}

Core::Label LabelTable::FromRow(const Dao::Label &row) {
	auto result = Core::Label();
	result.labelId = Text(row.labelId);
	result.labelName = Text(row.labelName);
	result.templateName = Text(row.templateName);
	result.labelSize = result.savedLabelSize = Text(row.labelSize);
	result.previewUrl = Text(row.previewUrl);
	result.previewLocalPath = Text(row.previewLocalPath);
	result.sceneType = Text(row.sceneType);
	result.elementSelectColor = Text(row.elementSelectColor);
	result.typeId = row.typeId;
	result.labelType = row.labelType;
	result.direction = row.direction;
	result.printBackground = row.printBackground;
	result.editTop = row.editTop;
	result.editBottom = row.editBottom;
	result.editLeft = row.editLeft;
	result.editRight = row.editRight;
	result.isCustom = row.isCustom;
	result.height = Text(row.height).toFloat();
	result.width = (row.labelType == kContinuousType)
		? kContinuousWidth
		: Text(row.width).toFloat();
	result.machineType = Text(row.machineType).toInt(nullptr, 10);
	return result;
}

Dao::Label LabelTable::ToRow(const Core::Label &label, int languageType) {
	auto result = Dao::Label();
	result.labelId = Text(label.labelId);
	result.labelName = Text(label.labelName);
	result.templateName = Text(label.templateName);
	result.previewUrl = Text(label.previewUrl);
	result.previewLocalPath = Text(label.previewLocalPath);
	result.sceneType = Text(label.sceneType);
	result.elementSelectColor = Text(label.elementSelectColor);
	result.typeId = label.typeId;
	result.labelType = label.labelType;
	result.direction = label.direction;
	result.printBackground = label.printBackground;
	result.editTop = label.editTop;
	result.editBottom = label.editBottom;
	result.editLeft = label.editLeft;
	result.editRight = label.editRight;
	result.isCustom = label.isCustom;
	result.width = SizeText(label.width);
	result.height = SizeText(label.height);
	result.labelSize = Text(label.savedLabelSize.isEmpty()
		? label.labelSize
		: label.savedLabelSize);
	result.machineType = std::to_string(label.machineType);
	result.languageType = std::to_string(languageType);
	return result;
}

std::optional<Core::Label> LabelTable::findById(const QString &labelId) {
	const auto row = _database()->getFirstObject<Dao::Label>(
		kLabelTable,
		Orm::Column("labelId") == Text(labelId));
	return row ? std::make_optional(FromRow(*row)) : std::nullopt;
}

std::optional<Core::Label> LabelTable::findByName(const QString &labelName) {
	const auto row = _database()->getFirstObject<Dao::Label>(
		kLabelTable,
		Orm::Column("labelName") == Text(labelName));
	return row ? std::make_optional(FromRow(*row)) : std::nullopt;
}

bool LabelTable::insertOrReplace(const Core::Label &label, int languageType) {
	return _database()->insertOrReplaceObject(
		ToRow(label, languageType),
		kLabelTable);
}

bool LabelTable::updatePreviewLocalPath(
		const QString &labelId,
		const QString &path) {
	return _database()->updateRows(
		kLabelTable,
		"previewLocalPath",
		Text(path),
		Orm::Column("labelId") == Text(labelId));
}

void InstallLabelTable() {
	Global::SetLabelTable(std::make_shared<LabelTable>([] {
		return Database::instance()->database();
	}));
}

} // namespace Database
