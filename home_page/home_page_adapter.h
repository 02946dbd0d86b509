#pragma once

#include "main_widget/main_services.h"

#include <memory>

class QWidget;

namespace Graphics {

class HomePage;

// The home page as the main widget uses it; parent is the main widget.
[[nodiscard]] std::unique_ptr<Main::HomePage> CreateMainHomePage(
	QWidget *parent);

// The page behind an adapter made above, null for any other.
[[nodiscard]] HomePage *PageOf(Main::HomePage *adapter);

} // namespace Graphics
