#pragma once

#include "dialogs/dialog_content.h"
#include "main_widget/local_saver.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/widgets/plain_label.h"

#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <memory>

class QRadioButton;
class QVBoxLayout;

namespace Graphics {
class Template;
} // namespace Graphics

namespace Ui {
class CustomLineEdit;
class ProgressBar;
class PushButton;
} // namespace Ui

namespace Dialog {

// The box in which the user names a document saved for the first time
// and chooses a local or a cloud template. The saver runs the save: the
// dialog hands it the choice, or a cancel when it closes without one.
class SaveTemplate final : public Content {
public:
	// One choice card: 1 local, 2 cloud.
	class TemplateView final : public QWidget {
	public:
		TemplateView(int kind, QFont font, QWidget *parent);

		[[nodiscard]] rpl::producer<bool> selectCheck() const;
		[[nodiscard]] bool isChecked() const;
		// Without firing the choice stream.
		void setChecked(bool checked);
		[[nodiscard]] QRadioButton *radio() const {
			return _radio;
		}

	protected:
		void mousePressEvent(QMouseEvent *e) override;
		void enterEvent(QEvent *e) override;
		void leaveEvent(QEvent *e) override;
		void paintEvent(QPaintEvent *e) override;

	private:
		void applyStyle(bool chosen);

		int _kind = 1;
		QRadioButton *_radio = nullptr;
		rpl::event_stream<bool> _choices;

	};

	// The cloud usage: "Saved: n/50", a bar and the manager's button.
	class CloudUsageView final : public QWidget {
	public:
		CloudUsageView(QFont font, int count, QWidget *parent);

		void setUsedValue(int count);
		[[nodiscard]] rpl::producer<> openDialogEvent() const;

		[[nodiscard]] QString barColor() const {
			return _barColor;
		}
		[[nodiscard]] int barValue() const;
		[[nodiscard]] QString countText() const;
		[[nodiscard]] Ui::PushButton *manageButton() const {
			return _manage;
		}
		[[nodiscard]] int keptCount() const {
			return _kept;
		}
		void setKeptCount(int count) {
			_kept = count;
		}

	private:
		Ui::PlainLabel *_count = nullptr;
		Ui::ProgressBar *_bar = nullptr;
		Ui::PushButton *_manage = nullptr;
		QFont _font;
		QString _barColor;
		int _kept = 0;
		rpl::event_stream<> _open;

	};

	SaveTemplate(
		QFont font,
		std::shared_ptr<Graphics::Template> header,
		bool managerFlag,
		QWidget *parent,
		Main::SaveChooser choose);
	~SaveTemplate();

	[[nodiscard]] Ui::CustomLineEdit *nameField() const {
		return _name;
	}
	[[nodiscard]] TemplateView *localCard() const {
		return _local;
	}
	[[nodiscard]] TemplateView *cloudCard() const {
		return _cloud;
	}
	[[nodiscard]] CloudUsageView *usageView() const {
		return _usage;
	}
	[[nodiscard]] QWidget *loginStrip() const {
		return _strip;
	}
	[[nodiscard]] Ui::PushButton *okButton() const {
		return _ok;
	}
	[[nodiscard]] Ui::PushButton *cancelButton() const {
		return _cancel;
	}
	[[nodiscard]] int okMode() const {
		return _okMode;
	}
	[[nodiscard]] QSize baseSize() const {
		return _baseSize;
	}
	[[nodiscard]] QSize currentSize() const {
		return _size;
	}

	void confirm();
	void cancel();

protected:
	void prepare() override;
	void showEvent(QShowEvent *e) override;

private:
	void refreshUsage();
	void localChoice(bool value);
	void cloudChoice(bool value);
	void nameCheck();
	void loginResult(int code);
	void usageReloaded();
	void openManager();
	void stopListening();
	void applySize(QSize size);
	void setOk(int mode);
	// Hands the answer to the saver at most once.
	bool answer(std::optional<Main::SaveChoice> choice);
	// The cloud save this dialog started went ahead or stopped before its
	// request.
	void cloudSettled(bool went);

	QFont _font;
	std::shared_ptr<Graphics::Template> _header;
	bool _managerFlag = false;
	Main::SaveChooser _choose;

	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_nameCaption = nullptr;
	Ui::PlainLabel *_optionsCaption = nullptr;
	QWidget *_strip = nullptr;
	Ui::CustomLineEdit *_name = nullptr;
	TemplateView *_local = nullptr;
	TemplateView *_cloud = nullptr;
	CloudUsageView *_usage = nullptr;
	Ui::PushButton *_ok = nullptr;
	Ui::PushButton *_cancel = nullptr;
	QVBoxLayout *_column = nullptr;

	bool _closing = false;
	bool _answered = false;
	// A cloud save is under way; OK rests with its loading mark.
	bool _cloudWaiting = false;
	int _okMode = 0;
	QSize _baseSize;
	QSize _size;
	rpl::lifetime _listening;

};

} // namespace Dialog
