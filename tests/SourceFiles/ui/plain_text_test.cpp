/*
 * Checks that labels show markup as literal text, and that style sheets keep only those picture
 * references that lead into the Qt resources.
 */
#include "ui/plain_text.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace {

// Outside text in a label is shown as written: a picture it names is not
// read, whichever way the text is given.
TEST(PlainText, LabelsShowOutsideTextAsWritten) {
	const auto text = QStringLiteral("<img src=\"/tmp/outside.png\"> <b>name</b>");
	auto made = Ui::PlainLabel(text);
	auto set = Ui::PlainLabel();
	set.setText(text);
	auto throughBase = Ui::PlainLabel();
	// QLabel's setText is not virtual, so this call passes by any version in the derived class.
	// The plain format has to be in place already, or Qt would guess rich text from the tags.
	static_cast<QLabel&>(throughBase).setText(text);
	for (const auto label : { &made, &set, &throughBase }) {
		EXPECT_EQ(label->textFormat(), Qt::PlainText);
		EXPECT_EQ(label->text(), text);
	}
}

// A style sheet names pictures only among the program's resources.
TEST(PlainText, StyleSheetsKeepOnlyTheProgramsPictures) {
	const struct {
		const char *sheet;
		const char *kept;
	} cases[] = {
		{ "QLabel { color: red; }", "QLabel { color: red; }" },
		{ "QLabel{image:url(:/a/b.png);}", "QLabel{image:url(:/a/b.png);}" },
		{ "QLabel{image:url(\":/a/b.png\");}", "QLabel{image:url(\":/a/b.png\");}" },
		{ "QLabel{image:url(qrc:/a.png);}", "QLabel{image:url(qrc:/a.png);}" },
		{ "QLabel{image:url(/tmp/outside.png);}", "QLabel{image:url();}" },
		{ "QWidget{border-image: URL( 'file:///tmp/x.svg' ) 0 0 0 0;}",
			"QWidget{border-image: url() 0 0 0 0;}" },
		{ "A{image:url(:/ok.png)} B{image:url(../x.png)} C{image:url(:/ok2.png)}",
			"A{image:url(:/ok.png)} B{image:url()} C{image:url(:/ok2.png)}" },
	};
	// Paths starting with :/ or qrc: stay, quoted or not. Any other is cut to an empty url()
	// whatever its letter case, spaces or quotes, and the rest of the rule survives.
	for (const auto &entry : cases) {
		EXPECT_EQ(
			Ui::ResourceOnlyStyleSheet(QString::fromLatin1(entry.sheet)),
			QString::fromLatin1(entry.kept)) << entry.sheet;
	}
	auto widget = QWidget();
	Ui::SetStyleSheet(&widget, QStringLiteral("QWidget{background-image:url(/tmp/x.png);}"));
	// The setter must apply the same filter before the widget gets the sheet.
	EXPECT_EQ(widget.styleSheet(), QStringLiteral("QWidget{background-image:url();}"));
}

} // namespace
