#pragma once

#include "rpl/producer.h"

#include <QtCore/QString>

class QWidget;

namespace Graphics {

// The template configuration overlay of a canvas view: a strip over the
// canvas that switches the language version of a multi-language template.
class ManageOverlay {
public:
	virtual ~ManageOverlay() = default;

	[[nodiscard]] virtual QWidget *widget() = 0;
	// Refills the language box for the view's template.
	virtual void setLanguages() = 0;
	virtual void setCurrentLanguage(const QString &code) = 0;
	// The JSON texts that are to replace the canvas content.
	[[nodiscard]] virtual rpl::producer<QString> replaceAllItems() = 0;
};

} // namespace Graphics
