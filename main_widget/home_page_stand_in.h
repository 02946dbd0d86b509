#pragma once

#include "main_widget/main_services.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

namespace Main {

// The start page until the home-page layer installs its own: the program's
// name and a hint to open or create a label.
class HomePageStandIn final : public HomePage {
public:
	explicit HomePageStandIn(QWidget *parent);
	~HomePageStandIn();

	QWidget *widget() override;
	void reloadData() override;
	void startGuide() override;
	void updatePrinterIndicator() override;

	[[nodiscard]] int reloads() const;

private:
	class Page;

	object_ptr<Page> _page;
	int _reloads = 0;

};

} // namespace Main
