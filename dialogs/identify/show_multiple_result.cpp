#include "dialogs/identify/show_multiple_result.h"

#include "base/logs.h"

namespace Dialog {

void ShowMultipleResultPage(const std::vector<BarcodeResult> &results) {
	LOG(("Identify Info: %1 codes found; their table is not available yet."
		).arg(results.size()));
}

} // namespace Dialog
