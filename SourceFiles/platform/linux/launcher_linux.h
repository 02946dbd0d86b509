#pragma once

#include "core/launcher.h"

namespace Platform {

// The Linux launcher; one exists at a time.
class Launcher final : public Core::Launcher {
public:
	Launcher(int argc, char *argv[]);
	~Launcher();

private:
	void initHook() override;

};

} // namespace Platform
