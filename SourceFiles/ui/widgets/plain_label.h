#pragma once

#include <QtWidgets/QLabel>

namespace Ui {

// A label that shows its text as it is, never read as rich text (whose
// <img> tags Qt would read by name). The program's own rich texts set
// Qt::RichText on it first.
class PlainLabel : public QLabel {
public:
	explicit PlainLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
	explicit PlainLabel(
		const QString &text,
		QWidget *parent = nullptr,
		Qt::WindowFlags flags = {});

	void setText(const QString &text);

};

} // namespace Ui
