#pragma once

#include "rpl/lifetime.h"

#include <QtCore/QObject>

namespace Ui {

// Connects the main queue to the Qt event loop: the queue drains on the
// processor's own posted event and before every widget update request.
// One exists at a time, made after the application object.
class MainQueueProcessor final : public QObject {
public:
	MainQueueProcessor();
	~MainQueueProcessor();

protected:
	bool event(QEvent *event) override;

private:
	void acquire();
	void release();

	rpl::lifetime _lifetime;

};

} // namespace Ui
