#include "dialogs/label/manage_cloud_template.h"

#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "crl/crl_main_queue.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/confirm_box.h"
#include "dialogs/label/label_services.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/image/image_gate.h"
#include "ui/image/image_prepare.h"
#include "ui/plain_text.h"
#include "ui/plain_tool_tip.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/checkbox.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "util/image_util.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace Dialog {
namespace {

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

const auto kNormalRow = QStringLiteral(
	"QWidget{background: #FFFFFF; border: none; border-radius: 0px;}");
const auto kHoverRow = QStringLiteral(
	"QWidget{background: #F7F7F7; border: none; border-radius: 0px;}");
const auto kRowText = QStringLiteral(
	"QLabel{background: transparent; border: 0px; border-radius: 0px; "
	"color: #1F2124}");

[[nodiscard]] QString LocalCopyPath(const QString &url) {
	const auto name = QFileInfo(
		QUrl(url).path(QUrl::FullyDecoded)).fileName();
	if (name.isEmpty() || name == "." || name == "..") {
		return QString();
	}
	return Main::LocalTemplateSaver::Folder() + name;
}

// A picture that a label file or a local template row still names is
// never removed.
[[nodiscard]] bool PreviewInUse(const QString &path) {
	if (path.endsWith(QStringLiteral(".korvid"), Qt::CaseInsensitive)) {
		return true;
	}
	const auto database = Database::Database::instance()->database();
	using Orm::Column;
	return database->getFirstObject<Database::Dao::TemplateRecord>(
		Database::kTemplateRecordTable,
		(Column("image") == path.toStdString())
			|| (Column("json") == path.toStdString())).has_value();
}

void Toast(QWidget *over, ushort key) {
	Ui::Toast::showToast(
		over,
		Lang::details::Current(key),
		Ui::Toast::Fail,
		3000);
}

} // namespace

ManageCloudTemplate::TemplateItem::TemplateItem(
	QFont font,
	int index,
	Data::Login::TemplateRecord record,
	QWidget *parent)
: QWidget(parent)
, _font(font)
, _check(new Ui::CheckBox(QString(), this, st::defaultCheckBox))
, _preview(new Ui::PlainLabel(this))
, _name(new Ui::PlainLabel(this))
, _size(new Ui::PlainLabel(this))
, _time(new Ui::PlainLabel(this))
, _index(index)
, _record(std::move(record)) {
	setAttribute(Qt::WA_StyledBackground);
	_font.setWeight(25);
	_font.setPixelSize(S(14));
	setFixedSize(S(700), S(80));
	Ui::SetStyleSheet(this, kNormalRow);
	_check->setFixedSize(S(18), S(18));
	_preview->setFixedSize(S(100), S(60));
	_preview->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_preview, QStringLiteral(
		"QLabel{background: #FBFBFB; border: 1px solid #EEEEEE; "
		"border-radius: 0px;}"));
	const auto text = [&](Ui::PlainLabel *label, int width, bool wrap) {
		label->setFixedSize(S(width), S(40));
		label->setWordWrap(wrap);
		label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		Ui::SetStyleSheet(label, kRowText);
		label->setFont(_font);
	};
	text(_name, 120, false);
	text(_size, 220, true);
	text(_time, 150, true);
	const auto name = QString::fromStdString(_record.templateName);
	_name->setText(QFontMetrics(_font).elidedText(
		name,
		Qt::ElideRight,
		_name->width()));
	_name->setToolTip(Ui::PlainToolTip(name));
	setLabelSize(QSize());
	_time->setText(QString::fromStdString(_record.createTime));
	const auto row = new QHBoxLayout(this);
	row->setContentsMargins(S(12), 0, 0, 0);
	row->setSpacing(S(12));
	row->addWidget(_check.data());
	row->addWidget(_preview);
	row->addWidget(_name);
	row->addWidget(_size);
	row->addWidget(_time);
	row->addStretch();
	loadBg();
	_check->clickedEvent() | rpl::start_with_next([=, this](bool) {
		_checks.fire(isChecked());
	}, _check->lifetime());
}

ManageCloudTemplate::TemplateItem::~TemplateItem() = default;

bool ManageCloudTemplate::TemplateItem::isChecked() const {
	return _check->isChecked();
}

void ManageCloudTemplate::TemplateItem::setChecked(bool checked) {
	_check->setChecked(checked);
}

rpl::producer<bool> ManageCloudTemplate::TemplateItem::checkStateEvent() const {
	return _checks.events();
}

QString ManageCloudTemplate::TemplateItem::sizeText() const {
	return _size->text();
}

QString ManageCloudTemplate::TemplateItem::nameText() const {
	return _name->text();
}

void ManageCloudTemplate::TemplateItem::setLabelSize(QSize picture) {
	auto size = QString::fromStdString(_record.labelSize);
	if (!picture.isEmpty()) {
		size = Util::ImageUtil::getLabelSizeFromImage(
			size,
			QString(),
			picture.width(),
			picture.height());
	}
	const auto name = _record.isCustom
		? Lang::details::Current(lng_new_label_custom)
		: QString::fromStdString(_record.labelName);
	_size->setText((name.isEmpty() || size.isEmpty())
		? (name + size)
		: QStringLiteral("%1 | %2").arg(name, size));
}

void ManageCloudTemplate::TemplateItem::loadBg() {
	auto path = QString::fromStdString(_record.image);
	if (_record.isCloud) {
		const auto url = path;
		path = QString();
		if (!url.isEmpty()) {
			const auto local = LocalCopyPath(url);
			if (!local.isEmpty() && QFile::exists(local)) {
				path = local;
			} else if (const auto &queue = LabelServices().queueDownload) {
				queue(2, _index, url);
			}
		}
	}
	auto picture = Images::GatedPicture();
	if (!path.isEmpty()) {
		// Read once within the picture budget, no larger than the preview
		// needs where the reader can shrink; the label's proportions come
		// from the picture's own size.
		const auto ratio = devicePixelRatioF();
		const auto box = _preview->size() * ratio;
		picture = Images::DecodePicture(
			Images::ReadPictureFile(path, Images::kReadMaxFileSize),
			box);
		if (!picture.image.isNull()) {
			_previewPath = path;
			picture.image = picture.image.scaled(
				box,
				Qt::KeepAspectRatio,
				Qt::SmoothTransformation);
			picture.image.setDevicePixelRatio(ratio);
		} else if (!PreviewInUse(path)) {
			// A broken download; it comes again with the next load.
			QFile::remove(path);
		}
	}
	showPreview(std::move(picture));
}

void ManageCloudTemplate::TemplateItem::showPreview(Images::GatedPicture picture) {
	const auto exists = !_previewPath.isEmpty() && QFile::exists(_previewPath);
	auto image = exists ? std::move(picture.image) : QImage();
	if (image.isNull()) {
		const auto ratio = devicePixelRatioF();
		image = QImage(Ui::imageName(QStringLiteral(":/Homepage/background")));
		if (!image.isNull()) {
			image = image.scaled(
				_preview->size() * ratio,
				Qt::KeepAspectRatio,
				Qt::SmoothTransformation);
			image.setDevicePixelRatio(ratio);
		}
	}
	if (!image.isNull()) {
		_preview->setPixmap(QPixmap::fromImage(std::move(image)));
	}
	if (exists
		&& picture.original.isValid()
		&& QString::fromStdString(_record.labelSize).indexOf("mm*") > 0) {
		setLabelSize(picture.original);
	}
}

void ManageCloudTemplate::TemplateItem::mousePressEvent(QMouseEvent *e) {
	QWidget::mousePressEvent(e);
	setChecked(!isChecked());
	_checks.fire(isChecked());
}

void ManageCloudTemplate::TemplateItem::enterEvent(QEvent *e) {
	Ui::SetStyleSheet(this, kHoverRow);
	QWidget::enterEvent(e);
}

void ManageCloudTemplate::TemplateItem::leaveEvent(QEvent *e) {
	Ui::SetStyleSheet(this, kNormalRow);
	QWidget::leaveEvent(e);
}

void ManageCloudTemplate::TemplateItem::paintEvent(QPaintEvent *e) {
	QWidget::paintEvent(e);
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::SmoothPixmapTransform
		| QPainter::TextAntialiasing);
	auto pen = QPen(QColor(0xF7, 0xF7, 0xF7), 1);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.drawLine(0, height() - 1, width() - 1, height() - 1);
	if (_index == 0) {
		p.drawLine(0, 0, width() - 1, 0);
	}
}

ManageCloudTemplate::ManageCloudTemplate(
	std::shared_ptr<Graphics::Template> header,
	bool flag,
	QWidget *parent)
: Content(parent)
, _header(std::move(header))
, _back(new Ui::IconButton(this, st::manageCloudTemplate.backButton))
, _selectAll(new Ui::CheckBox(QString(), this, st::defaultCheckBox))
, _delete(new Ui::PushButton(
	Lang::details::Current(lng_mac_menu_delete),
	this,
	st::manageCloudTemplate.deleteButton))
, _title(new Ui::PlainLabel(
	Lang::details::Current(lng_savetemplate_delete_cloud_template),
	this))
, _count(new Ui::PlainLabel(this))
, _table(new QWidget(this))
, _list(new QWidget()) {
	Q_UNUSED(flag);
	Ui::SetStyleSheet(this, QStringLiteral(
		"QWidget{background: #FFFFFF; border: 0px; border-radius: 8px;}"));
	_font = font();
	auto title = _font;
	title.setWeight(57);
	title.setPixelSize(22);
	_title->setFont(title);
	_title->setFixedSize(S(550), S(30));
	const auto labelSheet = QStringLiteral(
		"QLabel{background: transparent; border: 0px; border-radius: 0px; "
		"color: #1F2124;}");
	Ui::SetStyleSheet(_title, labelSheet);
	auto count = _font;
	count.setWeight(25);
	count.setPixelSize(S(14));
	_count->setFont(count);
	Ui::SetStyleSheet(_count, labelSheet);
	_selectAll->setFixedSize(S(18), S(18));

	_table->setAttribute(Qt::WA_StyledBackground);
	_table->setFixedSize(S(706), S(484));
	Ui::SetStyleSheet(_table, QStringLiteral(
		"QWidget{background: #FFFFFF; border: 1px solid #EEF2F1; "
		"border-radius: 0px;}"));
	const auto tableLayout = new QVBoxLayout(_table);
	tableLayout->setContentsMargins(2, 2, 2, 2);
	tableLayout->setSpacing(0);
	const auto headers = new QHBoxLayout();
	headers->setContentsMargins(0, S(12), 0, S(12));
	headers->setSpacing(S(12));
	headers->addSpacing(S(35));
	const auto addHeader = [&](ushort key, int width) {
		const auto label = new Ui::PlainLabel(Lang::details::Current(key), _table);
		auto font = _font;
		font.setWeight(25);
		font.setPixelSize(12);
		label->setFont(font);
		label->setFixedSize(S(width), S(18));
		Ui::SetStyleSheet(label, QStringLiteral(
			"QLabel{background: transparent; border: 0px; color: #999999;}"));
		headers->addWidget(label);
	};
	addHeader(lng_cloudtemplate_option_lab1, 100);
	addHeader(lng_cloudtemplate_option_lab2, 120);
	addHeader(lng_leftbar_label, 220);
	addHeader(lng_cloudtemplate_option_lab4, 150);
	headers->addStretch();
	tableLayout->addLayout(headers);
	const auto scroll = new QScrollArea(_table);
	scroll->setFixedSize(S(700), S(436));
	scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	scroll->setWidgetResizable(true);
	Ui::SetStyleSheet(scroll, QStringLiteral(
		"QScrollArea { border: none; }"
		"QScrollBar:vertical { width: 8px; background: #FFFFFF; }"
		"QScrollBar::handle:vertical { background: #EBEBEB; border-radius: 3px; }"
		"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
		"{ height: 0px; }"));
	_list->setFixedWidth(S(690));
	Ui::SetStyleSheet(_list, QStringLiteral(
		"QWidget{background: #FFFFFF; border: 0px;}"));
	_listLayout = new QVBoxLayout(_list);
	_listLayout->setContentsMargins(0, 0, 0, 0);
	_listLayout->setSpacing(0);
	scroll->setWidget(_list);
	tableLayout->addWidget(scroll, 0, Qt::AlignHCenter);
	tableLayout->addStretch();

	const auto column = new QVBoxLayout(this);
	column->setContentsMargins(S(20), S(20), S(20), S(20));
	column->setSpacing(0);
	const auto top = new QHBoxLayout();
	top->setSpacing(S(4));
	top->addWidget(_back.data(), 0, Qt::AlignVCenter);
	top->addWidget(_title, 0, Qt::AlignVCenter);
	top->addStretch();
	column->addLayout(top);
	column->addSpacing(S(20));
	column->addWidget(_table);
	column->addSpacing(S(15));
	const auto bottom = new QHBoxLayout();
	bottom->setSpacing(S(12));
	bottom->addWidget(_selectAll.data());
	bottom->addWidget(_count);
	bottom->addStretch();
	bottom->addWidget(_delete.data());
	column->addLayout(bottom);
	column->addStretch();
	updateCount();
}

ManageCloudTemplate::~ManageCloudTemplate() = default;

QByteArray ManageCloudTemplate::DeleteBody(int templateId) {
	return QByteArray::fromStdString(
		nlohmann::json{ { "idList", nlohmann::json::array({ templateId }) } }
			.dump());
}

void ManageCloudTemplate::RemoveLocalCopy(int templateId) {
	const auto database = Database::Database::instance()->database();
	using Orm::Column;
	const auto where = (Column("templateId") == templateId)
		&& (Column("isCloud") == true);
	if (const auto row = database->getFirstObject<Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable,
			where)) {
		const auto image = QString::fromStdString(row->image);
		if (!image.isEmpty() && QFile::exists(image) && !PreviewInUse(image)) {
			QFile::remove(image);
		}
	}
	database->deleteObjects(Database::kRecentlyUsedTable, where);
}

std::vector<ManageCloudTemplate::TemplateItem*>
ManageCloudTemplate::rows() const {
	auto result = std::vector<TemplateItem*>();
	for (auto i = 0; i != _listLayout->count(); ++i) {
		const auto widget = _listLayout->itemAt(i)->widget();
		if (const auto row = dynamic_cast<TemplateItem*>(widget)) {
			result.push_back(row);
		}
	}
	return result;
}

Ui::PushButton *ManageCloudTemplate::deleteButton() const {
	return _delete.data();
}

Ui::CheckBox *ManageCloudTemplate::selectAllBox() const {
	return _selectAll.data();
}

QString ManageCloudTemplate::countText() const {
	return _count->text();
}

void ManageCloudTemplate::prepare() {
	setSize(S(740), S(630));
	_back->assignClickCallback([=, this] { closeDialog(); });
	_delete->assignClickCallback([=, this] { deleteItems(); });
	_selectAll->clickedEvent() | rpl::start_with_next([=, this](bool) {
		selectAllItem(_selectAll->isChecked());
	}, lifetime());
	if (const auto &downloads = LabelServices().downloads) {
		const auto weak = QPointer<ManageCloudTemplate>(this);
		downloads(
		) | rpl::start_with_next([=](std::tuple<int, int, int, QString> done) {
			const auto id = std::get<1>(done);
			const auto path = std::get<3>(done);
			if (std::get<0>(done) == 2 && std::get<2>(done) == 0) {
				crl::on_main([=] {
					if (weak) {
						weak->refreshItemBg(id, path);
					}
				});
			}
		}, lifetime());
	}
	reload();
}

void ManageCloudTemplate::reload() {
	_templates = CloudTemplateList();
	if (!_templates.empty()) {
		addItems();
	}
	updateCount();
}

void ManageCloudTemplate::addItems() {
	auto index = 0;
	for (const auto &[key, record] : _templates) {
		const auto row = new TemplateItem(_font, index++, record, _list);
		_listLayout->addWidget(row, 0, Qt::AlignHCenter);
		row->checkStateEvent() | rpl::start_with_next([=, this](bool checked) {
			selectionChanged(checked);
		}, _rowsLifetime);
	}
	_listLayout->addStretch();
}

void ManageCloudTemplate::clearItems() {
	_rowsLifetime.destroy();
	while (const auto item = _listLayout->takeAt(0)) {
		delete item->widget();
		delete item;
	}
	_selected = 0;
	updateCount();
}

void ManageCloudTemplate::updateCount() {
	_count->setText(Lang::details::Current(
		lng_savetemplate_select_cloud_template).arg(_selected));
	_delete->setEnabled(_selected > 0 && !deleting());
}

void ManageCloudTemplate::selectionChanged(bool checked) {
	_selected = std::max(_selected + (checked ? 1 : -1), 0);
	updateCount();
	// The select-all box follows the rows.
	const auto all = (_selected > 0) && (_selected == int(rows().size()));
	if (_selectAll->isChecked() != all) {
		const auto blocker = QSignalBlocker(_selectAll.data());
		_selectAll->setChecked(all);
	}
}

void ManageCloudTemplate::selectAllItem(bool checked) {
	const auto list = rows();
	for (const auto row : list) {
		const auto blocker = QSignalBlocker(row);
		row->setChecked(checked);
	}
	_selected = checked ? int(list.size()) : 0;
	updateCount();
}

void ManageCloudTemplate::refreshItemBg(int index, QString path) {
	Q_UNUSED(path);
	for (const auto row : rows()) {
		if (row->index() == index) {
			row->loadBg();
		}
	}
}

void ManageCloudTemplate::deleteItems() {
	if (deleting()) {
		return;
	}
	for (const auto row : rows()) {
		if (row->isChecked() && TemplateOpened(row->record().templateId)) {
			Toast(this, lng_savetemplate_login_message9);
			return;
		}
	}
	const auto weak = QPointer<ManageCloudTemplate>(this);
	showConfirm(ConfirmArgs{
		.title = QString(),
		.text = Lang::details::Current(lng_homepae_login_message23),
		.description = Lang::details::Current(lng_homepae_login_message24),
		.confirmText = Lang::details::Current(lng_ok),
		.cancelText = Lang::details::Current(lng_cancel),
		.st = st::clearConfirm,
		.confirmTitle = true,
		.confirmLoading = true,
		.options = LayerOption::KeepShown,
	}, [=](bool) {
		if (weak) {
			weak->_deleteItems();
		}
	}, nullptr);
}

void ManageCloudTemplate::_deleteItems() {
	if (deleting()) {
		return;
	}
	for (const auto row : rows()) {
		const auto id = row->record().templateId;
		if (row->isChecked() && !TemplateOpened(id)) {
			_queue.push_back(id);
		}
	}
	updateCount();
	deleteNext();
}

void ManageCloudTemplate::deleteNext() {
	if (_queue.empty()) {
		deletionsDone();
		return;
	}
	const auto id = _queue.front();
	_queue.pop_front();
	_running = true;
	const auto weak = QPointer<ManageCloudTemplate>(this);
	// Whatever happens, the next one starts only after this answer.
	const auto answered = [=](bool deleted) {
		if (deleted) {
			// Only a confirmed deletion takes the local row and preview.
			RemoveLocalCopy(id);
		}
		if (!weak) {
			return;
		}
		if (!deleted) {
			Toast(weak.data(), lng_import_data_delete_file_fail);
		}
		weak->_running = false;
		weak->deleteNext();
	};
	const auto started = Net::RestClient::post(
		Data::Manager::deleteSavedTemplateUrl(),
		DeleteBody(id),
		false,
		{
			{ "Content-Type", "application/json" },
			{ "Authorization", Data::CurrentLogin().token() },
		},
		[=](QByteArray body) {
			answered(Data::parse(body, nullptr) == 200);
		},
		[=](QNetworkReply::NetworkError) {
			answered(false);
		});
	if (!started) {
		crl::on_main([=] { answered(false); });
	}
}

void ManageCloudTemplate::deletionsDone() {
	_running = false;
	clearItems();
	if (const auto &refresh = LabelServices().refreshCloudTemplates) {
		refresh();
	}
	reload();
}

void ManageCloudTemplate::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
}

} // namespace Dialog
