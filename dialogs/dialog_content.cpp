#include "dialogs/dialog_content.h"

namespace Dialog {

Content::Content(QWidget *parent) : RpWidget(parent) {
}

void Content::parentResized() {
}

} // namespace Dialog
