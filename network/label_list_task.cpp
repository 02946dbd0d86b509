#include "network/label_list_task.h"

#include "Data/data_label_name_rule.h"
#include "network/data_manager.h"

namespace Dialog {

int getMachineTypeFromPrinterName(const QString &name) {
	const auto hub = Data::Manager::instance();
	return Data::FindMachineTypeAnywhere(
		hub->machineTypes(),
		hub->machineSerialNumberPrefixs(),
		name);
}

} // namespace Dialog
