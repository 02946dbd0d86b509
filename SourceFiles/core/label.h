#pragma once

#include <QtCore/QString>

namespace Core {

// One kind of label paper a printer takes. Sizes and margins are in
// millimetres.
struct Label {
	bool isCustom = false;
	QString labelId = QStringLiteral("");
	int typeId = 0;
	QString labelName;
	int machineType = 0;
	float width = 0.f;
	float height = 0.f;
	QString labelSize;
	QString savedLabelSize;
	double editTop = 0.;
	double editBottom = 0.;
	double editLeft = 0.;
	double editRight = 0.;
	QString previewUrl;
	QString previewLocalPath;
	int printBackground = 0;
	int labelType = 0;
	int direction = 0;
	QString templateName;
	int isLockLabel = 0;
	QString sceneType;
	QString elementSelectColor;
};

} // namespace Core
