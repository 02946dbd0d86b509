/*
 * Stands between the main widget and the home page: each request made through the main widget's
 * interface goes on to the page or one of its columns, and does nothing once the page is gone.
 * PageOf leads back from the interface to the page itself.
 */
#include "home_page/home_page_adapter.h"

#include "editor_bars/device_state.h"
#include "home_page/home_manage_view.h"
#include "home_page/home_page.h"
#include "main_widget/main_widget.h"

#include <QtCore/QPointer>

namespace Graphics {
namespace {

class Adapter final : public Main::HomePage {
public:
	explicit Adapter(QWidget *parent) : _page(new Graphics::HomePage(parent)) {
		ManageView::Install();
		if (const auto main = dynamic_cast<MainWidget*>(parent)) {
			Graphics::HomePage::SetMainWidget(main);
		}
	}

	QWidget *widget() override {
		return _page.data();
	}
	void reloadData() override {
		if (_page) {
			_page->rightView()->refreshData();
		}
	}
	void startGuide() override {
		if (_page) {
			_page->startHomePageGuide();
		}
	}
	void updatePrinterIndicator() override {
		if (_page) {
			_page->leftView()->deviceState()->syncPrinterState();
		}
	}

	[[nodiscard]] Graphics::HomePage *page() const {
		return _page.data();
	}

private:
	// A guarded pointer: the page is a child of its parent widget, which may delete it before this
	// adapter goes, and it then reads as null.
	QPointer<Graphics::HomePage> _page;

};

} // namespace

std::unique_ptr<Main::HomePage> CreateMainHomePage(QWidget *parent) {
	return std::make_unique<Adapter>(parent);
}

HomePage *PageOf(Main::HomePage *adapter) {
	const auto ours = dynamic_cast<Adapter*>(adapter);
	return ours ? ours->page() : nullptr;
}

} // namespace Graphics
