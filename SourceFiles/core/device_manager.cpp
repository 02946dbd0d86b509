/*
 * Creates the manager on the heap and hands ownership to the caller.
 */
#include "core/device_manager.h"

namespace Core {

std::unique_ptr<DeviceManager> DeviceManager::Create() {
	return std::make_unique<DeviceManager>();
}

} // namespace Core
