#include "dialogs/label/new_label.h"

#include "core/global.h"
#include "dialogs/dialog_title.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "network/net_rest_client.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/image/image_prepare.h"
#include "ui/painter.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"
#include "window/dialog_host.h"

#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtCore/QtDebug>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

namespace Dialog {
namespace {

// The style's item size holds the padding and the gap above the preview
// area, its item skip the band height and its item width the height of
// the preview area.
[[nodiscard]] int Padding() {
	return st::newLabel.itemSize.width();
}

[[nodiscard]] int TopOffset() {
	return st::newLabel.itemSize.height();
}

[[nodiscard]] int Band() {
	return st::newLabel.itemSkip;
}

[[nodiscard]] int PreviewHeight() {
	return st::newLabel.itemWidth;
}

[[nodiscard]] QRect Fitted(QRect area, int width, int height) {
	if (width <= 0 || height <= 0 || area.isEmpty()) {
		return QRect(area.center(), QSize(0, 0));
	}
	const auto scale = std::min(
		double(area.width()) / width,
		double(area.height()) / height);
	const auto size = QSize(
		int(std::lround(width * scale)),
		int(std::lround(height * scale)));
	return QRect(
		area.x() + (area.width() - size.width()) / 2,
		area.y() + (area.height() - size.height()) / 2,
		size.width(),
		size.height());
}

} // namespace

NewLabel::NewLabel(
	const QString &previewAddress,
	const Data::Label::Detail &detail,
	QWidget *parent)
: Content(parent)
, _previewAddress(previewAddress) {
	const auto continuous = (detail.labelType == 1);
	_label.labelId = detail.labelId;
	_label.typeId = detail.typeId;
	_label.labelType = detail.labelType;
	_label.direction = detail.direction;
	_label.editTop = detail.editTop;
	_label.editBottom = detail.editBottom;
	_label.editLeft = detail.editLeft;
	_label.editRight = detail.editRight;
	_label.printBackground = detail.printBackground;
	_label.labelSize = detail.labelSize;
	_label.labelName = detail.labelName;
	_label.previewUrl = detail.previewUrl;
	_label.sceneType = detail.sceneType;
	_label.machineType = detail.machineType.trimmed().toInt(nullptr, 10);
	_label.width = continuous ? 40.f : float(detail.width);
	_label.height = float(detail.height);
	_label.isCustom = false;
	_width = continuous ? 40 : int(std::trunc(detail.width));
	_height = int(std::trunc(detail.height));

	Global::cacheLabel(_label);
}

NewLabel::~NewLabel() = default;

QString NewLabel::sizeText() const {
	return QStringLiteral("%1 %2mm*%3mm").arg(
		Lang::details::Current(lng_template_label),
		QString::number(_height),
		QString::number(_width));
}

QRect NewLabel::previewRect() const {
	const auto padding = Padding();
	const auto top = Band() + TopOffset() + Band();
	const auto area = QRect(
		2 * padding,
		top,
		width() - 4 * padding,
		PreviewHeight() - 2 * Band());
	return Fitted(area, _width, _height);
}

void NewLabel::prepare() {
	const auto &st = st::newLabel;
	setTitle(object_ptr<Title>(new DefaultTitle(
		Lang::details::Current(lng_template_new_label),
		this,
		nullptr)));
	addButton(
		object_ptr<Ui::AbstractButton>(new Ui::PushButton(
			Lang::details::Current(lng_template_create),
			this,
			st.confirmButton)),
		[=, this] { create(); });
	addButton(
		object_ptr<Ui::AbstractButton>(new Ui::PushButton(
			Lang::details::Current(lng_template_cancel),
			this,
			st.cancelButton)),
		[=, this] { closeDialog(); });
	setButtonMargins(st.buttonMargins);
	setSize(st.size);

	_name = new Ui::Label(this, _label.labelName, st::defaultLabel);
	const auto caption = Lang::details::Current(lng_template_label_name);
	const auto left = Padding()
		+ Padding()
		+ QFontMetrics(st.titleFont).horizontalAdvance(caption)
		+ Padding() / 2;
	_name->resizeWidget();
	_name->move(left, (Band() - _name->height()) / 2);

	fetchPreview();
}

void NewLabel::fetchPreview() {
	const auto url = QUrl(_label.previewUrl);
	if (!url.isValid() || url.scheme() != QLatin1String("https")) {
		// Plain http or anything else is never asked: the placeholder stays.
		return;
	}
	const auto weak = QPointer<NewLabel>(this);
	_fetching = Net::RestClient::get(
		_label.previewUrl,
		false,
		{},
		{},
		[weak](QByteArray body) {
			if (weak) {
				weak->_fetching = false;
				weak->previewArrived(body);
			}
		},
		[weak](QNetworkReply::NetworkError) {
			if (weak) {
				weak->_fetching = false;
			}
		});
}

void NewLabel::previewArrived(const QByteArray &bytes) {
	auto image = Images::Read({ .content = bytes }).image;
	if (image.isNull()) {
		// Nothing that is no picture (or one over the limits) goes into
		// the preview folder.
		return;
	}
	_preview = QPixmap::fromImage(std::move(image));
	update();

	const auto path = Global::labelPreviewCanonicalPath(_previewAddress);
	if (path.isEmpty()) {
		return;
	}
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)) {
		qDebug(
			"Cannot open file for writing: %s",
			qUtf8Printable(file.errorString()));
		return;
	}
	if (file.write(bytes) != bytes.size() || !file.commit()) {
		return;
	}
	_label.previewLocalPath = path;
	Global::updatePreviewLocalPath(_label.labelId, path.toStdString());
}

void NewLabel::create() {
	if (_label.labelName.isEmpty()) {
		if (const auto window = Window::DialogWindow()) {
			showTipBox(std::make_unique<TipBox>(
				TipBox::Option{
					.type = 0,
					.title = Lang::details::Current(lng_default_title),
					.info = Lang::details::Current(lng_label_empty_error),
					.confirmText = Lang::details::Current(lng_sure),
				},
				window,
				nullptr,
				nullptr),
				LayerOption::KeepShown);
		}
		return;
	}
	Global::notifyCreateLabelChanged(_label);
	hideDialog();
}

void NewLabel::paintEvent(QPaintEvent *e) {
	Content::paintEvent(e);
	const auto &st = st::newLabel;
	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	const auto padding = Padding();
	const auto band = Band();

	const auto nameBand = QRect(padding, 0, width() - 2 * padding, band);
	p.fillRect(nameBand, st.bg->c);
	p.setPen(st.fg->c);
	p.setFont(st.titleFont);
	p.drawText(
		nameBand.adjusted(padding, 0, 0, 0),
		Qt::AlignLeft | Qt::AlignVCenter,
		Lang::details::Current(lng_template_label_name));

	const auto area = QRect(
		padding,
		band + TopOffset(),
		width() - 2 * padding,
		PreviewHeight());
	p.fillRect(area, st.bg->c);
	p.setFont(st.textFont);
	p.drawText(
		QRect(area.x() + padding, area.y(), area.width() - 2 * padding, band),
		Qt::AlignLeft | Qt::AlignVCenter,
		sizeText());

	const auto target = previewRect();
	if (!_preview.isNull()) {
		p.drawPixmap(target, _preview);
	} else {
		p.fillRect(target, st.markFg->c);
	}
}

} // namespace Dialog
