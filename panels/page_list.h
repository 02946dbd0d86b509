#pragma once

#include <functional>

class QWidget;

namespace RightBar {

class Page;
struct Config;

// Builds the configured element pages (text, address, image, shape, line,
// bar code, 2-D code, time) in this order, each with the panel as parent,
// and hands each to the callback.
void CreateElementPages(
	QWidget *parent,
	const Config &config,
	const std::function<void(Page*)> &registerPage);

} // namespace RightBar
