#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QModelIndex>
#include <QtWidgets/QListView>

namespace RightBar {

// A list of the font chooser: reports the row under the pointer, shows its
// vertical bar only while hovered and ignores double clicks.
class CustomListView : public QListView {
	Q_OBJECT

public:
	// The remote-font list does not scroll to its current row when shown.
	CustomListView(QWidget *parent, bool remote);

	[[nodiscard]] bool isRemoteFont() const {
		return _remote;
	}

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

};

} // namespace RightBar

Q_DECLARE_METATYPE(QListView*)
