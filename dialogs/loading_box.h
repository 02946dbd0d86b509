#pragma once

#include "dialogs/dialog_content.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>

class QMovie;

namespace Dialog {

// A small box with the waiting animation and nothing else, kept over the
// window while the user must wait. 200 by 100 pixels at every scale.
class Loading final : public Content {
public:
	explicit Loading(QWidget *parent = nullptr);
	~Loading();

	// Stops the animation and closes the box.
	void dissmiss();

	[[nodiscard]] Ui::PlainLabel *view() const {
		return _view;
	}
	[[nodiscard]] QMovie *movie() const {
		return _movie;
	}

protected:
	void prepare() override;

private:
	Ui::PlainLabel *_view = nullptr;
	QMovie *_movie = nullptr;

};

// A weak handle: null once the box is gone, by dissmiss() or otherwise.
QPointer<Loading> showLoading(QWidget *parent, LayerOptions options);

} // namespace Dialog
