#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtWidgets/QListView>

namespace RightBar {

class FontProperty;

// A list of the font chooser: reports the row under the pointer, shows its
// vertical bar only while hovered, ignores double clicks, reports clicked
// rows and follows the chooser's current font.
class CustomListView : public QListView {
	Q_OBJECT

public:
	// The remote-font list does not scroll to its current row when shown.
	CustomListView(QWidget *parent, bool remote);
	CustomListView(QWidget *parent, FontProperty *chooser, bool remote);
	~CustomListView();

	[[nodiscard]] bool isRemoteFont() const {
		return _remote;
	}

	// The first row whose display text, or else its record's font name,
	// is the name; invalid when none.
	[[nodiscard]] QModelIndex findTextInListView(const QString &name) const;
	// Selects that row, or clears the selection and current index.
	void setCurrentIndexByText(const QString &name);

Q_SIGNALS:
	void textHighlighted(QListView *listView, QModelIndex index);
	void textClicked(QModelIndex index, bool isRemoteFont);

protected:
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;
	void mouseDoubleClickEvent(QMouseEvent *e) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	const bool _remote = false;
	QPointer<FontProperty> _chooser;

};

} // namespace RightBar

Q_DECLARE_METATYPE(QListView*)
