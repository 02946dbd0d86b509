#pragma once

#include "core/label.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace RightBar {
class PanelServices;
} // namespace RightBar

namespace Net {

// The property panels' remote-font services over the hub's font client
// and font catalogue cache: the font folder and its covers, the catalogue
// file, the table of downloaded fonts (a row of id 0 counts as none),
// registration and the streamed download. The other members keep the
// panels' defaults.
[[nodiscard]] std::shared_ptr<RightBar::PanelServices> CreateRemoteFontServices();

// The catalogue's label stock by name, asked without a machine type;
// `done` runs once, later, on the GUI thread: the stock, or nothing when
// the catalogue has none or could not be asked.
void RequestLabelDetail(
	const QString &name,
	std::function<void(std::optional<Core::Label>)> done);

} // namespace Net
