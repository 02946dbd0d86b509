#pragma once

#include "database/orm/binding.h"

#include <QtCore/QString>

#include <cstdint>
#include <string>
#include <vector>

namespace Database::Dao {

// Every row type binds its members to columns of the same name, in
// declaration order.
#define KORVID_DAO_BINDING(Type) \
	static const Orm::Binding<Type> &getObjectRelationBinding(); \
	static const std::vector<std::string> &allFields()

// Cache of label stocks, one row per labelId.
struct Label : Orm::Object {
	std::string labelId = "0";
	int typeId = 0;
	int labelType = 0;
	double editTop = 0.;
	double editBottom = 0.;
	double editLeft = 0.;
	double editRight = 0.;
	int direction = 0;
	int printBackground = 0;
	std::string width;
	std::string height;
	std::string labelSize;
	std::string labelName;
	std::string templateName;
	std::string machineType;
	std::string languageType;
	std::string previewUrl;
	std::string previewLocalPath;
	bool isCustom = false;
	std::string sceneType;
	std::string elementSelectColor;

	KORVID_DAO_BINDING(Label);
};

// Created with every database and never read or written.
struct Template : Orm::Object {
	std::string templateId;
	std::string templateName;
	std::string previewFile;
	std::string excelFile;
	std::string json;
	std::string machineType;
	std::string labelName;
	std::string labelSize;
	std::int64_t usedTime = 0;
	int height = 0;
	int width = 0;
	std::string labelId;
	int direction = 0;
	int editLeft = 0;
	int editTop = 0;
	int editRight = 0;
	int editBottom = 0;

	KORVID_DAO_BINDING(Template);
};

// Printer models of the back end's model list.
struct MachineType : Orm::Object {
	int typeId = 0;
	std::string typeName;
	std::string serialNumberPrefix;
	int consumableMatchStatus = 0;
	std::string imageUrl;

	KORVID_DAO_BINDING(MachineType);
};

// Fonts downloaded from the back end.
struct RemoteFont : Orm::Object {
	RemoteFont() = default;
	RemoteFont(
		int fontID,
		const QString &fontName,
		const QString &fontSavedName,
		const QString &fontDatabaseName,
		const QString &fontUrl);

	int fontID = 0;
	std::string fontName;
	std::string fontSavedName;
	std::string fontDatabaseName;
	std::string fontUrl;

	KORVID_DAO_BINDING(RemoteFont);
};

// Spreadsheet files of the user: the cloud copy and the local copy.
struct ExcelRecord : Orm::Object {
	std::int64_t id = 0;
	std::int64_t dt = 0;
	std::string rFileName;
	std::string rFileUrl;
	std::string rOssPath;
	int rFileId = 0;
	std::string lFileName;
	std::string lFileUrl;
	int userId = 0;

	KORVID_DAO_BINDING(ExcelRecord);
};

// Templates saved on this computer.
struct TemplateRecord : Orm::Object {
	int id = 0;
	std::int64_t cdt = 0;
	std::int64_t udt = 0;
	int labelid = 0;
	int labelType = 0;
	int width = 0;
	int height = 0;
	std::string labelSize;
	std::string templateName;
	bool isExcel = false;
	std::string image;
	std::string json;
	std::string excelPath;
	std::string msgKey;
	std::string labelName;

	KORVID_DAO_BINDING(TemplateRecord);
};

// Templates opened recently, local or cloud.
struct RecentlyUsed : Orm::Object {
	unsigned int id = 0;
	unsigned int templateId = 0;
	std::int64_t cdt = 0;
	std::int64_t udt = 0;
	std::string labelSize;
	std::string templateName;
	bool isCloud = false;
	bool isCustom = false;
	bool isExcel = false;
	int labelType = 0;
	std::string image;
	std::string msgKey;
	int userId = 0;
	std::string labelName;

	KORVID_DAO_BINDING(RecentlyUsed);
};

// Usage events waiting for upload, counted per day.
struct EventTrackingRecord : Orm::Object {
	std::int64_t id = 0;
	std::string cEventType;
	std::string cEventTypeName;
	std::string cLanguage;
	std::string cSystem;
	std::string cModel;
	std::string cValue;
	std::string cElement;
	std::string cType;
	int cNumber = 0;
	std::string cTime;

	KORVID_DAO_BINDING(EventTrackingRecord);
};

#undef KORVID_DAO_BINDING

} // namespace Database::Dao
