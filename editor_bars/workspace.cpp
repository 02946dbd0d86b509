/*
 * Turns an editor kind into a set of visible panels and places them in the host by plain
 * arithmetic. The host variant first swaps in the chrome's bars, then the kind is looked up and
 * one function shows and places everything. Sizes are read from the panels themselves, so the bars
 * need their widths and heights before a layout is applied.
 */
#include "editor_bars/workspace.h"

#include <QtWidgets/QWidget>

namespace Workspace {
namespace {

void Show(QWidget *widget, bool shown) {
	if (widget) {
		widget->setVisible(shown);
	}
}

void Place(QWidget *widget, int x, int y, int width, int height) {
	if (widget) {
		widget->setGeometry(x, y, width, height);
	}
}

} // namespace

void CanvasFactory::afterSceneInit(Graphics::Scene *scene) {
	Q_UNUSED(scene);
}

Layout layoutFor(EditorKind kind) {
	if (kind == EditorKind::Home) {
		return { .tabBar = true, .homePage = true };
	}
	return {
		.tabBar = true,
		.toolBar = true,
		.leftBar = true,
		.rightBar = true,
		.canvas = true,
	};
}

void applyLayout(QWidget *host, const Panels &panels, const Layout &layout) {
	if (!host) {
		return;
	}
	Show(panels.toolBar, layout.toolBar);
	Show(panels.leftBar, layout.leftBar);
	Show(panels.rightBar, layout.rightBar);
	Show(panels.canvas, layout.canvas);

	const auto w = host->width();
	const auto h = host->height();
	const auto t = panels.tabBar ? panels.tabBar->height() : 0;
	const auto b = panels.toolBar ? panels.toolBar->height() : 0;
	const auto lw = panels.leftBar ? panels.leftBar->width() : 0;
	const auto rw = panels.rightBar ? panels.rightBar->width() : 0;
	// For a 1000 by 700 host with a tab strip of 40, a tool bar of 60 and side bars of 80 and 250,
	// the canvas gets 670 by 600 at (80, 100).
	const auto below = h - t - b;

	Place(panels.homePage, 0, t, w, h - t);
	if (panels.tabBar) {
		panels.tabBar->setFixedSize(w, t);
	}
	Place(panels.toolBar, 0, t, w, b);
	Place(panels.leftBar, 0, t + b, lw, below);
	Place(panels.rightBar, w - rw, t + b, rw, below);
	Place(panels.canvas, lw, t + b, w - lw - rw, below);
}

void applyLayout(QWidget *host, const Panels &panels, EditorKind kind) {
	applyLayout(host, panels, layoutFor(kind));
}

void applyHostLayout(
		QWidget *host,
		const Panels &panels,
		EditorChrome *chrome,
		EditorKind kind) {
	// Works on a copy, so the caller's panels keep the host's own bars.
	auto copy = panels;
	if (chrome) {
		const auto bars = chrome->panels();
		copy.toolBar = bars.toolBar;
		copy.leftBar = bars.leftBar;
		copy.rightBar = bars.rightBar;
	}
	applyLayout(host, copy, kind);
}

} // namespace Workspace
