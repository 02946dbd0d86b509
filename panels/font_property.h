#pragma once

#include "panels/panel_services.h"
#include "styles/style_RightBar.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"
#include "widgets_extra/drop_down_widget.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>

#include <memory>
#include <optional>
#include <vector>

class QFontComboBox;
class QScrollArea;

namespace Ui {
class DropDownController;
class Label;
class SwitchTextButton;
} // namespace Ui

namespace RightBar {

class CustomListView;
class RemoteFontStyledItemDelegate;

inline constexpr auto kRecentFontsFile = "RecentlyUsedFile";
inline constexpr auto kRecentFontsLimit = 5;

// The recently used list rules, on the stored array. Element 0 is always
// the default record; a font is listed once by its name; at most five.
[[nodiscard]] QJsonObject DefaultFontRecord();
[[nodiscard]] QJsonArray FixRecentFirst(QJsonArray recent);
// The list after choosing the record; nothing for the default family.
[[nodiscard]] std::optional<QJsonArray> MoveToRecent(
	QJsonArray recent,
	const FontData &record);

// A list model whose rows point at records it keeps alive.
class FontRecordModel : public QStandardItemModel {
public:
	using QStandardItemModel::QStandardItemModel;

	void appendRecord(std::shared_ptr<FontData> record);
	void clearRecords();
	[[nodiscard]] std::shared_ptr<FontData> recordAt(int row) const;

private:
	std::vector<std::shared_ptr<FontData>> _records;

};

// The font chooser that drops down from a font family field: recently used
// fonts, then the cloud catalogue or the local families. Hovering a font
// previews it (textHighlighted), clicking one makes it the field's font.
class FontProperty : public Ui::DropDownWidget {
	Q_OBJECT

public:
	FontProperty(
		Ui::DropDownController *controller,
		const style::FontPageStyle &st = st::fontPageStyle);
	~FontProperty();

	[[nodiscard]] int showWidth() const override;
	[[nodiscard]] int showHeight() const override;
	[[nodiscard]] QString currentShowText(QString text) override;
	[[nodiscard]] QString currentOriginalText(QString text) override;
	[[nodiscard]] RelativePosition relativePosition() override;

	// The record for a name: from the remote map, else a new one from the
	// downloaded-font table or the plain family.
	[[nodiscard]] std::shared_ptr<FontData> remoteFontFromListMap(
		const QString &name) const;
	void setRemoteFontToListMap(std::shared_ptr<FontData> record);
	void registerRemoteFont(const std::shared_ptr<FontData> &record);
	void registerRemoteFontList();

	// The parts, for the pages' tests and the gallery.
	[[nodiscard]] CustomListView *recentList() const;
	[[nodiscard]] CustomListView *localList() const;
	[[nodiscard]] QList<CustomListView*> remoteLists() const;
	[[nodiscard]] Ui::SwitchTextButton *switchButton() const;
	[[nodiscard]] QJsonArray recentArray() const {
		return _recent;
	}
	[[nodiscard]] int downloadingFontId() const {
		return _downloadingFontId;
	}
	[[nodiscard]] bool isShowingLocal() const;

	// What a click on a row of a list does.
	void updateDisplayText(const QModelIndex &index, bool remote);
	// The download a row's button starts.
	void startDownload(
		CustomListView *list,
		RemoteFontStyledItemDelegate *delegate,
		const QModelIndex &index);
	[[nodiscard]] QString getHighlightedText(
		QListView *list,
		QModelIndex index) const;

Q_SIGNALS:
	void fontChanged(const QString &name);
	// The chooser was hidden; a running preview ends here at the latest.
	void hidden();

protected:
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	[[nodiscard]] QString recentFilePath() const;
	void loadRecent();
	void saveRecent();
	void checkRecentlyUsedFont();
	void initRecentlyUsedFont(bool relayout);
	void updateRecentlyUsedFontList(const FontData &record, bool rebuild);
	void updateWidgetLayout();
	void resizeLists();
	void switchFontButton(int index);
	void initLocalFontList();
	void initRemoteScrollArea();
	void initRemoteFontList();
	void readCatalogue();
	void currentFontTextChanged(const QString &name);
	void checkCurrentFontSelected(const QString &name);
	void scrollToCategory(const QString &name);
	void checkDownloadedAndUsed(
		const QModelIndex &index,
		const std::shared_ptr<FontData> &record);
	void chooseRecord(
		const QModelIndex &index,
		const QString &text,
		const FontData &record,
		bool rebuild);

	object_ptr<QFontComboBox> _familySource;
	const style::FontPageStyle &_st;
	object_ptr<Ui::Label> _recentCaption;
	object_ptr<CustomListView> _recentList;
	object_ptr<Ui::SwitchTextButton> _switch;
	object_ptr<QWidget> _tip;
	object_ptr<Ui::PlainLabel> _tipIcon;
	object_ptr<Ui::PlainLabel> _tipText;
	object_ptr<CustomListView> _localList;
	object_ptr<QWidget> _remoteContent;
	QScrollArea *_remoteScroll = nullptr;
	int _downloadingFontId = -1;
	QString _recentPath;
	QJsonArray _recent;
	QString _cataloguePath;
	QJsonArray _catalogue;
	QPointer<Ui::DropDownController> _controller;
	QStyledItemDelegate *_recentDelegate = nullptr;
	FontRecordModel *_recentModel = nullptr;
	QMap<QString, std::shared_ptr<FontData>> _remoteMap;
	QDateTime _catalogueTime;

};

// The rows of the local list: each family in its own typeface.
class LocalFontStyledItemDelegate : public QStyledItemDelegate {
public:
	explicit LocalFontStyledItemDelegate(QObject *parent = nullptr);
	~LocalFontStyledItemDelegate();

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;
	[[nodiscard]] QSize sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

private:
	const style::FontPageStyle *_st = nullptr;

};

// The rows of the recent list: the name in its face, elided, with a check
// mark on the current font (the "currentFontName" property).
class RecentlyUsedFontStyledItemDelegate : public QStyledItemDelegate {
public:
	explicit RecentlyUsedFontStyledItemDelegate(QObject *parent = nullptr);
	~RecentlyUsedFontStyledItemDelegate();

	void paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;
	[[nodiscard]] QSize sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const override;

	// The text rectangle of a row.
	[[nodiscard]] QRect textRect(const QRect &row) const;

private:
	const style::FontPageStyle *_st = nullptr;

};

} // namespace RightBar
