#pragma once

namespace Graphics::Item {

// The effective interface language of the running program
// (Core::Settings::Language values); English without an application.
[[nodiscard]] int InterfaceLanguage();
[[nodiscard]] bool InterfaceIsChinese();

} // namespace Graphics::Item
