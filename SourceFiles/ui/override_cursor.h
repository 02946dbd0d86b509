#pragma once

#include <Qt>

namespace Ui {

// One entry on the application's override-cursor stack, owned by a widget:
// set at most once, and taken off again when asked or when it goes.
class OverrideCursor final {
public:
	OverrideCursor() = default;
	OverrideCursor(const OverrideCursor &) = delete;
	OverrideCursor &operator=(const OverrideCursor &) = delete;
	~OverrideCursor();

	void set(Qt::CursorShape shape);
	void restore();

	[[nodiscard]] bool active() const {
		return _active;
	}

private:
	bool _active = false;

};

} // namespace Ui
