#pragma once

#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <functional>

namespace Ui {

// Breaks a text into lines no wider than the width: first at line breaks
// ("\r\n" and "\r" count as "\n", empty lines kept), then between words or
// anywhere. A width of 0 or less breaks only at line breaks.
using TextSplitter = std::function<QStringList(
	const QString &text,
	double width,
	const QFont &font,
	bool byWords)>;

// A higher layer may install the line breaker of the label elements;
// without one the plain breaker below is used.
void SetTextSplitter(TextSplitter splitter);

[[nodiscard]] QStringList SplitText(
	const QString &text,
	double width,
	const QFont &font,
	bool byWords);

[[nodiscard]] QStringList PlainSplitText(
	const QString &text,
	double width,
	const QFont &font,
	bool byWords);

} // namespace Ui
