#pragma once

#include <memory>

namespace Core {

// Created with the application; nothing fills or reads it yet.
class DeviceManager final {
public:
	[[nodiscard]] static std::unique_ptr<DeviceManager> Create();

};

} // namespace Core
