#pragma once

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace Data {

// The industry templates of the data hub. What the rest of the program
// takes from it are the records of one template's detail.
class Template final {
public:
	struct Detail {
		// The spreadsheet bound to the template; id 0 when there is none.
		struct ExcelFile {
			int fileId = 0;
			QString fileName;
			QString fileOriginalName;
			QString fileUrl;
			QString createTime;
		};

		// One label stock entry of the template.
		struct Label {
			QString labelId;
			int typeId = 0;
			int labelType = 0;
			double editTop = 0.;
			double editBottom = 0.;
			double editLeft = 0.;
			double editRight = 0.;
			int direction = 0;
			QString width;
			QString height;
			QString machineType;
			QString labelSize;
			QString labelName;
			QString previewUrl;
			QString sceneType;
		};

		int templateId = 0;
		int labelType = 0;
		QString templateName;
		QString imageUrl;
		QString json;
		ExcelFile excelFile;
		std::vector<Label> labelList;
	};

	// The "data" object of a template detail reply; anything that is no
	// object gives an empty detail.
	[[nodiscard]] static Detail ReadDetail(const nlohmann::json &data);

};

} // namespace Data
