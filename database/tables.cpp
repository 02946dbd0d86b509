#include "database/tables.h"

namespace Database::Dao {
namespace {

const auto kPrimaryKey = Orm::Constraint{ .primaryKey = true };
const auto kAutoIncrement = Orm::Constraint{
	.primaryKey = true,
	.autoIncrement = true,
};

} // namespace

#define KORVID_DAO_DEFINE(Type, ...) \
const Orm::Binding<Type> &Type::getObjectRelationBinding() { \
	using Row = Type; \
	static const auto result = Orm::Binding<Row>() __VA_ARGS__; \
	return result; \
} \
const std::vector<std::string> &Type::allFields() { \
	return getObjectRelationBinding().names(); \
}

#define COLUMN(name, ...) .column(#name, &Row::name __VA_OPT__(,) __VA_ARGS__)

KORVID_DAO_DEFINE(Label,
	COLUMN(labelId, kPrimaryKey)
	COLUMN(typeId)
	COLUMN(labelType)
	COLUMN(editTop)
	COLUMN(editBottom)
	COLUMN(editLeft)
	COLUMN(editRight)
	COLUMN(direction)
	COLUMN(printBackground)
	COLUMN(width)
	COLUMN(height)
	COLUMN(labelSize)
	COLUMN(labelName)
	COLUMN(templateName)
	COLUMN(machineType)
	COLUMN(languageType)
	COLUMN(previewUrl)
	COLUMN(previewLocalPath)
	COLUMN(isCustom)
	COLUMN(sceneType, { .defaultValue = "" })
	COLUMN(elementSelectColor, { .defaultValue = "" }))

KORVID_DAO_DEFINE(Template,
	COLUMN(templateId, kPrimaryKey)
	COLUMN(templateName)
	COLUMN(previewFile)
	COLUMN(excelFile)
	COLUMN(json)
	COLUMN(machineType)
	COLUMN(labelName)
	COLUMN(labelSize)
	COLUMN(usedTime)
	COLUMN(height)
	COLUMN(width)
	COLUMN(labelId)
	COLUMN(direction)
	COLUMN(editLeft)
	COLUMN(editTop)
	COLUMN(editRight)
	COLUMN(editBottom))

KORVID_DAO_DEFINE(MachineType,
	COLUMN(typeId, kPrimaryKey)
	COLUMN(typeName)
	COLUMN(serialNumberPrefix)
	COLUMN(consumableMatchStatus)
	COLUMN(imageUrl))

KORVID_DAO_DEFINE(RemoteFont,
	COLUMN(fontID, kPrimaryKey)
	COLUMN(fontName)
	COLUMN(fontSavedName)
	COLUMN(fontDatabaseName)
	COLUMN(fontUrl))

KORVID_DAO_DEFINE(ExcelRecord,
	COLUMN(id, kAutoIncrement)
	COLUMN(dt)
	COLUMN(rFileName)
	COLUMN(rFileUrl)
	COLUMN(rOssPath)
	COLUMN(rFileId)
	COLUMN(lFileName)
	COLUMN(lFileUrl)
	COLUMN(userId))

KORVID_DAO_DEFINE(TemplateRecord,
	COLUMN(id, kAutoIncrement)
	COLUMN(cdt)
	COLUMN(udt)
	COLUMN(labelid)
	COLUMN(labelType)
	COLUMN(width)
	COLUMN(height)
	COLUMN(labelSize)
	COLUMN(templateName)
	COLUMN(isExcel)
	COLUMN(image)
	COLUMN(json)
	COLUMN(excelPath)
	COLUMN(msgKey)
	COLUMN(labelName))

KORVID_DAO_DEFINE(RecentlyUsed,
	COLUMN(id, kAutoIncrement)
	COLUMN(templateId)
	COLUMN(cdt)
	COLUMN(udt)
	COLUMN(labelSize)
	COLUMN(templateName)
	COLUMN(isCloud)
	COLUMN(isCustom)
	COLUMN(isExcel)
	COLUMN(labelType)
	COLUMN(image)
	COLUMN(msgKey)
	COLUMN(userId)
	COLUMN(labelName))

KORVID_DAO_DEFINE(EventTrackingRecord,
	COLUMN(id, kAutoIncrement)
	COLUMN(cEventType)
	COLUMN(cEventTypeName)
	COLUMN(cLanguage)
	COLUMN(cSystem)
	COLUMN(cModel)
	COLUMN(cValue)
	COLUMN(cElement)
	COLUMN(cType)
	COLUMN(cNumber)
	COLUMN(cTime))

#undef COLUMN
#undef KORVID_DAO_DEFINE

RemoteFont::RemoteFont(
	int fontID,
	const QString &fontName,
	const QString &fontSavedName,
	const QString &fontDatabaseName,
	const QString &fontUrl)
: fontID(fontID)
, fontName(fontName.toStdString())
, fontSavedName(fontSavedName.toStdString())
, fontDatabaseName(fontDatabaseName.toStdString())
, fontUrl(fontUrl.toStdString()) {
}

} // namespace Database::Dao
