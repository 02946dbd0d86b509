// The window's menus read their texts from the language table: every test
// of the binary has the built-in English one.
#include "lang/lang_instance.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class LanguageEnvironment final : public testing::Environment {
public:
	void SetUp() override {
		_instance = std::make_unique<Lang::Instance>();
		Lang::SetInstance(_instance.get());
	}
	void TearDown() override {
		Lang::SetInstance(nullptr);
		_instance = nullptr;
	}

private:
	std::unique_ptr<Lang::Instance> _instance;

};

[[maybe_unused]] const auto Registered = testing::AddGlobalTestEnvironment(
	new LanguageEnvironment());

} // namespace
