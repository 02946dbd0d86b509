#pragma once

#include "Graphics/widgets/manage_overlay.h"
#include "home_page/manage_template.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QComboBox;
class QPushButton;

namespace Ui {
class ProgressWidget;
} // namespace Ui

namespace Graphics {

class View;

// The strip over the canvas of a template opened for configuration: the
// language box, copy to the other languages or to all, and submit.
class ManageView final : public QWidget, public ManageOverlay {
public:
	explicit ManageView(View *view);
	~ManageView();

	QWidget *widget() override;
	void setLanguages() override;
	void setCurrentLanguage(const QString &code) override;
	rpl::producer<QString> replaceAllItems() override;

	void switchLanguage();
	void copyBtnPress();
	void copyToAllBtnPress();
	void saveCurrent();
	// Submits every version: their local images go to the store first,
	// off the GUI thread. A press while a submission is under way does
	// nothing; a failed upload submits nothing and says so.
	void saveAllToCloude();
	void stopProgress();
	[[nodiscard]] bool submitting() const;

	[[nodiscard]] QComboBox *languageBox() const;
	[[nodiscard]] QPushButton *submitButton() const;
	[[nodiscard]] bool copyMode() const;

	// The language box's name of a language code, empty for another code.
	[[nodiscard]] static QString LanguageName(const QString &code);
	// The factory of the canvas views.
	static void Install();

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	[[nodiscard]] std::shared_ptr<Util::ManageTemplate::GroupTemplate> group()
		const;
	[[nodiscard]] QString plainJson() const;
	[[nodiscard]] QString newPreviewPath() const;

	View *_view = nullptr;
	QPointer<QComboBox> _languageBox;
	object_ptr<QPushButton> _copyOthers;
	object_ptr<QPushButton> _copyAll;
	object_ptr<QPushButton> _submit;
	bool _copyMode = false;
	bool _submitting = false;
	QString _shownLanguage;
	rpl::lifetime _lifetime;
	rpl::event_stream<QString> _replaceAll;
	Util::ManageTemplate _manageTemplate;
	QPointer<Ui::ProgressWidget> _progress;

};

} // namespace Graphics
