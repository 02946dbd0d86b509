#pragma once

#include <QtCore/QString>

#include <map>
#include <vector>

namespace Data {

// One usage event: the key sent to the back end and its description.
struct UsageEventKey {
	QString key;
	QString description;
};

// The 35 usage events in table order. Held once for every reader.
[[nodiscard]] const std::vector<UsageEventKey> &eventTypeKeys();

// The same table as a map from key to description.
[[nodiscard]] const std::map<QString, QString> &eventTypeNames();

// The description of the key, or the key itself when it is not in the
// table.
[[nodiscard]] QString eventTypeName(const QString &key);

} // namespace Data
