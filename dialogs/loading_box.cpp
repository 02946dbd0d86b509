#include "dialogs/loading_box.h"

#include "ui/widgets/plain_label.h"

#include <QtGui/QMovie>
#include <QtWidgets/QLabel>

namespace Dialog {
namespace {

// Unscaled on purpose: the box looks the same at every interface scale.
constexpr auto kWidth = 200;
constexpr auto kHeight = 100;
constexpr auto kViewSize = 60;

} // namespace

Loading::Loading(QWidget *parent)
: Content(parent)
, _view(new Ui::PlainLabel(this)) {
}

Loading::~Loading() {
	if (_movie) {
		_movie->stop();
	}
}

void Loading::prepare() {
	setSize(kWidth, kHeight);
	_movie = new QMovie(
		QStringLiteral(":/Create/waiting.gif"),
		QByteArray(),
		this);
	_view->setFixedSize(kViewSize, kViewSize);
	_view->setAlignment(Qt::AlignCenter);
	_movie->setScaledSize(_view->size());
	_view->setMovie(_movie);
	_movie->start();
	const auto half = kViewSize / 2;
	_view->setGeometry(QRect(
		QPoint(kWidth / 2 - half, kHeight / 2 - half),
		QPoint(kWidth / 2 + half - 1, kHeight / 2 + half - 1)));
}

void Loading::dissmiss() {
	if (_movie) {
		_movie->stop();
	}
	closeDialog();
}

QPointer<Loading> showLoading(QWidget *parent, LayerOptions options) {
	const auto box = new Loading(parent);
	const auto result = QPointer<Loading>(box);
	if (show(object_ptr<Content>(box), options) != 0) {
		delete result.data();
	}
	return result;
}

} // namespace Dialog
