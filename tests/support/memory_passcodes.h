#pragma once

#include "Storage/passcode_store.h"

#include <optional>

namespace test {

// A secret store that keeps the settings' passcode in memory.
class MemoryPasscodes final : public Storage::PasscodeStore {
public:
	bool available() override {
		return true;
	}
	std::optional<QByteArray> load() override {
		return _stored;
	}
	bool save(const QByteArray &passcode) override {
		_stored = passcode;
		return true;
	}

private:
	std::optional<QByteArray> _stored;

};

} // namespace test
