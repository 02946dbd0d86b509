#include "panels/line_property.h"

#include "editor_bars/create_image.h"
#include "styles/style_RightBar.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace RightBar {
namespace {

constexpr const char *kPatterns[] = {
	"solid",
	"dash",
	"dot",
	"dash_dot",
	"dash_dot_dot",
};

[[nodiscard]] QImage IconImage(const QIcon &icon, QSize size) {
	auto result = icon.pixmap(size, QIcon::Normal, QIcon::On).toImage();
	result.setDevicePixelRatio(style::DevicePixelRatio());
	return result;
}

} // namespace

void RegisterImageComboBoxItemData() {
	[[maybe_unused]] static const auto id
		= qRegisterMetaType<ImageComboBoxItemData>("ImageComboBoxItemData");
}

ImageComboBox::~ImageComboBox() = default;

void ImageComboBox::paintEvent(QPaintEvent *e) {
	Ui::ComboBox::paintEvent(e);
	const auto data = itemData(currentIndex(), Qt::UserRole);
	if (!data.canConvert<ImageComboBoxItemData>()) {
		return;
	}
	const auto images = data.value<ImageComboBoxItemData>();
	const auto &icon = isEnabled() ? images.icon : images.disabledIcon;
	const auto image = IconImage(icon, size());
	if (image.isNull()) {
		return;
	}
	// The strip stops a padding short of the arrow (or of the right edge).
	const auto arrow = arrowButton();
	const auto right = (arrow && !arrow->isHidden()) ? arrow->x() : width();
	auto p = QPainter(this);
	p.setClipRect(0, 0, right - st::linePaddingLeft, height());
	p.drawImage(QPoint(st::linePaddingLeft, height() / 2), image);
}

ImageDelegate::~ImageDelegate() = default;

void ImageDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	if (!index.isValid() || index.column() != 0) {
		QStyledItemDelegate::paint(painter, option, index);
		return;
	}
	if (option.state & QStyle::State_MouseOver) {
		painter->fillRect(option.rect, st::lineImageItemBgOver->c);
	}
	const auto data = index.model()->data(index, Qt::UserRole);
	if (!data.canConvert<ImageComboBoxItemData>()) {
		return;
	}
	const auto image = IconImage(
		data.value<ImageComboBoxItemData>().icon,
		option.rect.size());
	if (!image.isNull()) {
		painter->drawImage(
			QPoint(
				option.rect.left() + st::linePaddingLeft,
				option.rect.top() + option.rect.height() / 2),
			image);
	}
}

QSize ImageDelegate::sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	if (index.isValid() && index.column() == 0) {
		return QSize(120, 40);
	}
	return QStyledItemDelegate::sizeHint(option, index);
}

LineProperty::LineProperty(
	QWidget *parent,
	const QString &styleCaption,
	const QString &widthCaption)
: RpWidget(parent)
, _styleCaption(new Ui::Label(this, styleCaption, st::textPageStyle.titleLabel))
, _typeBox(new ImageComboBox(this))
, _widthCaption(new Ui::Label(this, widthCaption, st::textPageStyle.titleLabel))
, _widthBox(new Ui::ComboBox(this)) {
	RegisterImageComboBoxItemData();

	_captionFont = _styleCaption->font();
	_captionFont.setPixelSize(std::max(style::ConvertScale(14), 1));
	_captionFont.setWeight(QFont::Medium);
	for (const auto caption : { _styleCaption.data(), _widthCaption.data() }) {
		caption->setFont(_captionFont);
		caption->setColor(QColor(31, 33, 36));
	}

	for (const auto pattern : kPatterns) {
		const auto name = QString::fromLatin1(pattern);
		auto data = ImageComboBoxItemData{
			.icon = createIcon(":/LineStyle/" + name),
			.disabledIcon = createIcon(":/LineStyle/disable_" + name),
		};
		_typeBox->addItem(QString(), QVariant::fromValue(data));
	}
	// The delegate lives as long as the box it paints.
	_typeBox->setItemDelegate(new ImageDelegate(_typeBox.data()));

	for (auto width = 1; width <= 10; ++width) {
		_widthBox->addItem(QString::number(width));
	}
}

LineProperty::~LineProperty() = default;

ImageComboBox *LineProperty::typeBox() const {
	return _typeBox.data();
}

Ui::ComboBox *LineProperty::widthBox() const {
	return _widthBox.data();
}

int LineProperty::resizeGetHeight(int newWidth) {
	const auto &st = st::linePageStyle;
	const auto gap = st.titleSkip;
	const auto skip = st.groupSkip;
	const auto height = st.rowHeight;
	_styleCaption->setGeometryToLeft(
		0,
		0,
		newWidth,
		_styleCaption->height());
	auto y = _styleCaption->height() + gap;
	_typeBox->setGeometry(0, y, newWidth, height);
	y += _typeBox->height() + skip;
	_widthCaption->setGeometryToLeft(
		0,
		y,
		newWidth,
		_widthCaption->height());
	y += _widthCaption->height() + gap;
	_widthBox->setGeometry(0, y, newWidth, height);
	return y + _widthBox->height();
}

} // namespace RightBar
