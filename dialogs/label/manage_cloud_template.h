#pragma once

#include "dialogs/dialog_content.h"
#include "network/data_login.h"
#include "rpl/event_stream.h"
#include "ui/image/image_gate.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <deque>
#include <memory>

class QVBoxLayout;

namespace Graphics {
class Template;
} // namespace Graphics

namespace Ui {
class CheckBox;
class IconButton;
class PushButton;
} // namespace Ui

namespace Dialog {

// The user's cloud templates as rows with preview, name, size and save
// time; the selected ones are deleted from the cloud after a confirmation,
// one request after another.
class ManageCloudTemplate final : public Content {
public:
	class TemplateItem final : public QWidget {
	public:
		TemplateItem(
			QFont font,
			int index,
			Data::Login::TemplateRecord record,
			QWidget *parent);
		~TemplateItem();

		[[nodiscard]] bool isChecked() const;
		void setChecked(bool checked);
		[[nodiscard]] int index() const {
			return _index;
		}
		[[nodiscard]] const Data::Login::TemplateRecord &record() const {
			return _record;
		}
		[[nodiscard]] rpl::producer<bool> checkStateEvent() const;
		[[nodiscard]] QString sizeText() const;
		[[nodiscard]] QString nameText() const;
		[[nodiscard]] QString previewPath() const {
			return _previewPath;
		}
		// Reads the preview picture (once, within the picture budget) and
		// shows it.
		void loadBg();

	protected:
		void mousePressEvent(QMouseEvent *e) override;
		void enterEvent(QEvent *e) override;
		void leaveEvent(QEvent *e) override;
		void paintEvent(QPaintEvent *e) override;

	private:
		QFont _font;
		object_ptr<Ui::CheckBox> _check;
		Ui::PlainLabel *_preview = nullptr;
		Ui::PlainLabel *_name = nullptr;
		Ui::PlainLabel *_size = nullptr;
		Ui::PlainLabel *_time = nullptr;
		int _index = 0;
		Data::Login::TemplateRecord _record;
		void showPreview(Images::GatedPicture picture);
		void setLabelSize(QSize picture);

		rpl::event_stream<bool> _checks;
		QString _previewPath;

	};

	ManageCloudTemplate(
		std::shared_ptr<Graphics::Template> header,
		bool flag,
		QWidget *parent);
	~ManageCloudTemplate();

	void addItems();
	void clearItems();
	void selectAllItem(bool checked);
	void deleteItems();
	void refreshItemBg(int index, QString path);

	[[nodiscard]] std::vector<TemplateItem*> rows() const;
	[[nodiscard]] Ui::PushButton *deleteButton() const;
	[[nodiscard]] Ui::CheckBox *selectAllBox() const;
	[[nodiscard]] int selectedCount() const {
		return _selected;
	}
	[[nodiscard]] QString countText() const;
	[[nodiscard]] bool deleting() const {
		return !_queue.empty() || _running;
	}

	// The body of a deletion.
	[[nodiscard]] static QByteArray DeleteBody(int templateId);
	// Removes the local preview of a deleted template when nothing else
	// of this computer uses the file.
	static void RemoveLocalCopy(int templateId);

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void _deleteItems();
	void deleteNext();
	void deletionsDone();
	void reload();
	void selectionChanged(bool checked);
	void updateCount();

	std::shared_ptr<Graphics::Template> _header;
	QFont _font;
	object_ptr<Ui::IconButton> _back;
	object_ptr<Ui::CheckBox> _selectAll;
	object_ptr<Ui::PushButton> _delete;
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_count = nullptr;
	QWidget *_table = nullptr;
	QWidget *_list = nullptr;
	QVBoxLayout *_listLayout = nullptr;
	Data::Login::TemplateList _templates;
	int _selected = 0;
	std::deque<int> _queue;
	bool _running = false;
	rpl::lifetime _rowsLifetime;

};

} // namespace Dialog
