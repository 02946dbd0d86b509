#pragma once

#include <string>

namespace Data {

// The JSON key names of the back end's requests and replies, and the
// success code of the reply envelope. Read-only after construction.
struct KeyCollect {
	const int successCode = 200;

	const std::string code = "code";
	const std::string msg = "msg";
	const std::string data = "data";
	const std::string typeId = "typeId";
	const std::string typeIcon = "typeIcon";
	const std::string languageType = "languageType";
	const std::string typeName = "typeName";
	const std::string typeNameTC = "typeNameTC";
	const std::string typeNameEN = "typeNameEN";
	const std::string typeNameFR = "typeNameFR";
	const std::string typeNameIT = "typeNameIT";
	const std::string typeNameDE = "typeNameDE";
	const std::string typeNameES = "typeNameES";
	const std::string typeNameJA = "typeNameJA";
	const std::string stickerList = "stickerList";
	const std::string stickerOpenDTOList = "stickerOpenDTOList";
	const std::string stickerId = "stickerId";
	const std::string typeIds = "typeIds";
	const std::string stickerName = "stickerName";
	const std::string imageUrl = "imageUrl";
	const std::string total = "total";
	const std::string rows = "rows";
	const std::string pageNum = "pageNum";
	const std::string pageSize = "pageSize";
	const std::string adminFlag = "adminFlag";
	const std::string labelId = "labelId";
	const std::string labelName = "labelName";
	const std::string labelSn = "labelSn";
	const std::string orderNum = "orderNum";
	const std::string machineType = "machineType";
	const std::string width = "width";
	const std::string height = "height";
	const std::string labelSize = "labelSize";
	const std::string editTop = "editTop";
	const std::string editBottom = "editBottom";
	const std::string editLeft = "editLeft";
	const std::string editRight = "editRight";
	const std::string editorType = "editorType";
	const std::string sceneType = "sceneType";
	const std::string elementSelectColor = "elementSelectColor";
	const std::string previewUrl = "previewUrl";
	const std::string status = "status";
	const std::string creatorName = "creatorName";
	const std::string createTime = "createTime";
	const std::string labelType = "labelType";
	const std::string paperType = "paperType";
	const std::string labelTypeIdList = "labelTypeIdList";
	const std::string direction = "direction";
	const std::string printBackground = "printBackground";
	const std::string size = "size";
	const std::string direct = "direct";
	const std::string templateId = "templateId";
	const std::string templateName = "templateName";
	const std::string labelList = "labelList";
	const std::string excelFileFlag = "excelFileFlag";
	const std::string json = "json";
	const std::string excelFile = "excelFile";
	const std::string fileId = "fileId";
	const std::string fileName = "fileName";
	const std::string fileOriginalName = "fileOriginalName";
	const std::string fileUrl = "fileUrl";
	const std::string cloud = "cloud";
	const std::string mileage = "mileage";
	const std::string printContent = "printContent";
	const std::string printSource = "printSource";
	const std::string systemType = "systemType";
	const std::string terminalType = "terminalType";
	const std::string serialNumberPrefix = "serialNumberPrefix";
	const std::string consumableMatchStatus = "consumableMatchStatus";
	const std::string printCount = "printCount";
	const std::string printStatus = "printStatus";
	const std::string machineSn = "machineSn";
	const std::string printPreviewUrl = "printPreviewUrl";
	const std::string userInfo = "userInfo";
	const std::string userId = "userId";
	const std::string nickname = "nickname";
	const std::string avatar = "avatar";
	const std::string region = "region";
	const std::string token = "token";
	const std::string phone = "phone";
	const std::string email = "email";
	// The font categories use the same two names as the label types.
	const std::string fontTypeId = "typeId";
	const std::string fontTypeName = "typeName";
	const std::string fontId = "fontId";
	const std::string fontName = "fontName";
	const std::string coverUrl = "coverUrl";
	const std::string resourceUrl = "resourceUrl";
	const std::string pcCoverUrl = "pcCoverUrl";
	const std::string idList = "idList";
	const std::string replaceFlag = "replaceFlag";
	const std::string eventType = "eventType";
	const std::string language = "language";
	const std::string system = "system";
	const std::string model = "model";
	const std::string value = "value";
	const std::string element = "element";
	const std::string type = "type";
	const std::string number = "number";
	const std::string time = "time";
};

} // namespace Data
