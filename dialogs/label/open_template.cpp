#include "dialogs/label/open_template.h"

#include "base/logs.h"
#include "core/global.h"
#include "dialogs/label/industry_template_size.h"
#include "dialogs/label/label_services.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"
#include "styles/style_Dialog.h"
#include "styles/style_Graphics.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/flow_layout.h"
#include "widgets_extra/search_line_edit.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace Dialog {
namespace {

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

IndustryCategories &CategorySource() {
	static auto result = IndustryCategories();
	return result;
}

[[nodiscard]] std::vector<std::pair<int, QString>> Categories() {
	const auto &source = CategorySource();
	return source ? source() : std::vector<std::pair<int, QString>>();
}

[[nodiscard]] bool LoggedIn() {
	return !Data::CurrentLogin().token().isEmpty();
}

[[nodiscard]] QString ChooseTemplateFile(QWidget *over) {
	const auto caption = Text(lng_template_select);
	const auto folder = QStandardPaths::writableLocation(
		QStandardPaths::DocumentsLocation);
	const auto filter = QCoreApplication::translate(
		"OpenTemplate",
		"(*.json *.korvid)");
	const auto window = qobject_cast<::MainWindow*>(
		over ? over->window() : Window::DialogWindow());
	if (const auto controller = window ? window->windowController() : nullptr) {
		return controller->getFileDialog(caption, folder, filter);
	}
	return Window::Controller::RunFileDialog(caption, folder, filter);
}

[[nodiscard]] MainWidget *CurrentMainWidget() {
	const auto window = qobject_cast<::MainWindow*>(Window::DialogWindow());
	return window ? window->mainWidget() : nullptr;
}

} // namespace

void SetIndustryCategories(IndustryCategories categories) {
	CategorySource() = std::move(categories);
}

OpenTemplate::Filter OpenTemplate::NeutralFilter() {
	return { -1, QStringLiteral("-1"), QStringLiteral("-1"), QString() };
}

OpenTemplate::OpenTemplate(int kind, QFont font, QWidget *parent)
: Content(parent)
, _kind(kind)
, _font(std::move(font))
, _close(new Ui::IconButtonOld(this, st::listLabelDialogTitle.closeButton))
, _localTab(new Ui::IconButton(
	this,
	st::openTemplate.localFileButton,
	Text(lng_tabbar_local_template)))
, _cloudTab(new Ui::IconButton(
	this,
	st::openTemplate.cloudButton,
	Text(lng_tabbar_cloud_template)))
, _myTemplates(new Ui::IconButton(
	this,
	st::openTemplate.localTab,
	Text(lng_tabbar_my_template)))
, _industry(new Ui::IconButton(
	this,
	st::openTemplate.industryTab,
	Text(lng_msg_1_8_0_1)))
, _title(new Ui::PlainLabel(Text(lng_toolbar_open), this))
, _search(new Ui::SearchLineEdit(this, st::LabelList.searchEdit)) {
	auto titleFont = _font;
	titleFont.setPixelSize(S(24));
	titleFont.setWeight(57);
	_title->setFont(titleFont);
	Ui::SetStyleSheet(_title, "QLabel{color: #1F2124; background: transparent;}");
	_title->adjustSize();
	_search->setFixedWidth(S(430));

	_retryTimer.setSingleShot(true);

	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_TranslucentBackground);

	_moreWidget = new MoreWidget(_font, this);
	_noDataView = new NoDataView(this, false);
	_noDataView->setFixedSize(S(866), S(490));
	_noDataView->setIcoLabelHeight(150);
	Ui::SetStyleSheet(_noDataView, "QWidget {background: #FFFFFF; border: none;}");
	_noDataView->hide();
	_dataWidget = new DataWidget(_font, this);
	_shadow = new QWidget(this);
	_shadow->setFixedSize(S(866), S(4));
	Ui::SetStyleSheet(_shadow, "QWidget{border: none; background: "
		"qlineargradient(x1:0, y1:0, x2:0, y2:1,stop:0 #eeeeee, "
		"stop:1 #ffffff);}");
	_shadow->hide();

	_tabRow = new QWidget(this);
	_localTab->show();
	_cloudTab->show();
	_localTab->setChecked(true);
	Ui::SetStyleSheet(_tabRow, "QWidget{background: #FFFFFF; border: 0px;}");
	_tabRow->setFixedWidth(S(852));
	_tabRow->setFixedHeight(_cloudTab->sizeHint().height() + 3);
	const auto tabs = new QHBoxLayout(_tabRow);
	tabs->setContentsMargins(0, 0, 0, 0);
	tabs->setSpacing(S(10));
	_localTab->setParent(_tabRow);
	_cloudTab->setParent(_tabRow);
	tabs->addWidget(_localTab, 0, Qt::AlignVCenter);
	tabs->addWidget(_cloudTab, 0, Qt::AlignVCenter);
	tabs->addStretch();
	_tabRow->show();

	_categoryRow = new QWidget(this);
	_categoryLayout = new FlowLayout(_categoryRow, -1, -1, -1);
	_categoryLayout->setContentsMargins(0, 0, 0, 0);
	_categoryLayout->setSpacing(S(10));
	Ui::SetStyleSheet(_categoryRow, "QWidget{background: #FFFFFF; border: 0px;}");
	_categoryRow->setFixedWidth(S(852));
	_categoryRow->hide();

	// The button paints its picture; the chosen size is a label on it, as
	// the button keeps the text it was made with.
	const auto &sizeStyle = st::homePage.sizeFilterButton;
	// A blank text keeps the picture at the right edge.
	_sizeButton = new Ui::IconButton(
		this,
		sizeStyle,
		QStringLiteral(" "),
		Qt::AlignLeft);
	_sizeButton->setFixedSize(sizeStyle.width, S(40));
	_sizeText = new Ui::PlainLabel(Text(lng_msg_1_8_0_2), _sizeButton);
	_sizeText->setAttribute(Qt::WA_TransparentForMouseEvents);
	_sizeText->setFont(sizeStyle.font->font);
	Ui::SetStyleSheet(_sizeText, QString("QLabel{color: %1; background: "
		"transparent; border: none;}").arg(sizeStyle.textFg->c.name()));
	_sizeText->setGeometry(
		sizeStyle.padding.left(),
		0,
		std::max(sizeStyle.width - sizeStyle.padding.left()
			- sizeStyle.padding.right() - S(16), 0),
		S(40));
	_sizeButton->hide();
	// The popup belongs to the window, so that it may reach past the box.
	_sizePopup = new CustomIndustryTemplateSize(parent, _sizeButton);
	_sizePopup->hide();
	_sizePopup->initData();

	Global::generalNotificationEvents(
	) | rpl::start_with_next([=, this](std::tuple<int, int, int, QString> n) {
		if (std::get<0>(n) == 5 && _sizePopup) {
			_sizePopup->initData();
		}
	}, _lifetime);
	_sizeButton->assignClickCallback([this] { sizeButtonClicked(); });
	_sizePopup->selectChanged(
	) | rpl::start_with_next([=, this](CustomIndustryTemplateSize::Entry entry) {
		const auto &[width, height, text] = entry;
		sizeChosen(width, height, text);
	}, _lifetime);
	_localTab->assignClickCallback([this] { showLocalTab(); });
	_cloudTab->assignClickCallback([this] { showCloudTab(); });
	connect(&_retryTimer, &QTimer::timeout, this, [this] { cloudRetry(); });
}

OpenTemplate::~OpenTemplate() {
	_lifetime.destroy();
	if (_sizePopup) {
		delete _sizePopup.data();
	}
}

void OpenTemplate::prepare() {
	setSize(st::openTemplate.size);
	_close->assignClickCallback([this] { closeBox(); });
	_moreWidget->clickEvent(
	) | rpl::start_with_next([this](rpl::empty_value) {
		// The file chooser runs its own event loop and a choice closes this
		// box: neither happens inside the tile's press.
		QTimer::singleShot(0, this, [this] { openLocalFile(); });
	}, _lifetime);
	_myTemplates->setChecked(true);
	_myTemplates->assignClickCallback([this] { showMyTemplates(); });
	_industry->assignClickCallback([this] { showIndustry(); });
	_search->setPlaceholderText(Text(lng_template_search));
	_search->searchEvent(
	) | rpl::start_with_next([this](QString text) {
		search(text);
	}, _lifetime);
	initFlowLayout();
}

int OpenTemplate::btnClicked(int tab, bool onShow) {
	const auto login = Data::Login::instance();
	auto result = 0;
	placeGrid();
	// The counts and the lists may wait for the back end in a nested event
	// loop, in which the box may be closed.
	const auto weak = QPointer<OpenTemplate>(this);
	switch (tab) {
	case 1:
		result = login->getTemplatesDataSize(1);
		if (!weak) {
			return result;
		} else if (result > 0) {
			_noDataView->hide();
			_dataWidget->loadData(1, QString(), NeutralFilter());
			if (!weak) {
				return result;
			}
			_dataWidget->show();
		} else {
			_dataWidget->hide();
			_noDataView->setLabelTxt(2);
			_noDataView->show();
		}
		break;
	case 2:
		result = login->getTemplatesDataSize(2);
		if (!weak) {
			return result;
		} else if (result > 0) {
			_noDataView->hide();
			_dataWidget->loadData(2, QString(), NeutralFilter());
			if (!weak) {
				return result;
			}
			_dataWidget->show();
		} else {
			_dataWidget->hide();
			_noDataView->setLabelTxt(3);
			_noDataView->setLoginState(LoggedIn());
			const auto waiting = onShow && _retriesLeft > 0 && LoggedIn();
			_noDataView->setVisible(!waiting);
		}
		break;
	case 3:
		result = login->getTemplatesDataSize(4);
		if (!weak) {
			return result;
		} else if (result > 0) {
			_noDataView->hide();
			_dataWidget->loadData(7, QString(), NeutralFilter());
			if (!weak) {
				return result;
			}
			_dataWidget->show();
		} else {
			_dataWidget->hide();
			setNoDataView(true, 7);
		}
		break;
	default:
		_dataWidget->move(S(210), S(124));
		return 0;
	}
	if (tab == 3) {
		_dataWidget->move(S(210), S(80 + 17) + _categoryRow->height());
	} else {
		_dataWidget->move(S(210), S(124));
	}
	_shadow->move(S(210), S(122));
	return result;
}

void OpenTemplate::btnPressed(int mode, int categoryId) {
	if (mode == 0) {
		_dataWidget->move(S(210), S(124));
		_shadow->move(S(210), S(122));
		return;
	} else if (mode != 1) {
		return;
	}
	_dataWidget->move(S(210), S(98) + _categoryRow->height());
	_shadow->move(S(210), S(122));
	_categoryId = categoryId;
	const auto weak = QPointer<OpenTemplate>(this);
	_dataWidget->loadData(7, _search->text(), getSceneTemplateParm());
	if (!weak) {
		return;
	}
	const auto categories = Categories();
	for (const auto button : categoryButtons()) {
		const auto text = button->text();
		auto checked = false;
		if (categoryId < 0) {
			checked = (text == Text(lng_all));
		} else {
			for (const auto &[id, name] : categories) {
				if (id == categoryId && name == text) {
					checked = true;
					_categoryName = name;
					break;
				}
			}
		}
		button->setChecked(checked);
	}
}

QString OpenTemplate::sizeText() const {
	return _sizeText->text();
}

std::vector<Ui::PushButton*> OpenTemplate::categoryButtons() const {
	auto result = std::vector<Ui::PushButton*>();
	for (auto i = 0; i != _categoryLayout->count(); ++i) {
		if (const auto button = dynamic_cast<Ui::PushButton*>(
				_categoryLayout->itemAt(i)->widget())) {
			result.push_back(button);
		}
	}
	return result;
}

void OpenTemplate::initFlowLayout() {
	if (_categoryLayout->count() > 1) {
		while (const auto item = _categoryLayout->takeAt(0)) {
			if (const auto widget = item->widget()) {
				widget->hide();
				widget->deleteLater();
			}
			delete item;
		}
	}
	const auto add = [&](const QString &text, int id) {
		const auto button = new Ui::PushButton(
			text,
			_categoryRow,
			st::homePage.typeSelectedButton);
		button->assignClickCallback([=, this] { btnPressed(1, id); });
		button->show();
		_categoryLayout->addWidget(button);
		return button;
	};
	const auto all = add(Text(lng_all), -1);
	all->setChecked(true);
	all->setFixedWidth(all->sizeHint().width() + S(26));
	for (const auto &[id, name] : Categories()) {
		add(name, id);
	}
	_categoryRow->setFixedHeight(
		_categoryLayout->heightForWidth(_categoryRow->width()));
}

void OpenTemplate::setNoDataView(bool show, int kind) {
	if (kind == 7) {
		_noDataView->setLabelTxt(8);
		const auto &[id, width, height, name] = getSceneTemplateParm();
		_noDataView->setFeedbackText(QString::fromUtf8(
			"搜索模板无结果。搜索内容：%1，筛选内容: (%2,%3) %4(%5)。").arg(
				_search->text(),
				width,
				height,
				QString::number(id),
				name));
	} else if (kind == 1) {
		_noDataView->setLabelTxt(2);
	} else if (kind == 2) {
		_noDataView->setLabelTxt(3);
		_noDataView->setLoginState(LoggedIn());
	}
	placeGrid();
	_noDataView->setVisible(show);
	if (show) {
		_noDataView->raise();
	}
}

void OpenTemplate::setShadowView(bool show) {
	_shadow->setVisible(show);
	if (show) {
		_shadow->raise();
	}
}

OpenTemplate::Filter OpenTemplate::getSceneTemplateParm() const {
	return { _categoryId, _width, _height, _categoryName };
}

void OpenTemplate::showMyTemplates() {
	_cloudTab->setChecked(false);
	_localTab->setChecked(true);
	_myTemplates->setChecked(true);
	_industry->setChecked(false);
	_tabRow->show();
	_categoryRow->hide();
	_sizeButton->hide();
	if (_sizePopup) {
		_sizePopup->hide();
	}
	_search->setPlaceholderText(Text(lng_template_search));
	_kind = 1;
	btnClicked(1, false);
}

void OpenTemplate::showIndustry() {
	_myTemplates->setChecked(false);
	_industry->setChecked(true);
	_tabRow->hide();
	_categoryRow->show();
	_sizeButton->show();
	if (_sizePopup) {
		_sizePopup->hide();
	}
	_dataWidget->move(S(210), S(80 + 17) + _categoryRow->height());
	_shadow->move(S(210), S(122));
	_search->setPlaceholderText(Text(lng_homepae_login_message27));
	const auto weak = QPointer<OpenTemplate>(this);
	btnClicked(3, false);
	if (weak) {
		_kind = 7;
	}
}

void OpenTemplate::showLocalTab() {
	_cloudTab->setChecked(false);
	_localTab->setChecked(true);
	if (_kind != 1) {
		_kind = 1;
		btnClicked(1, false);
	}
}

void OpenTemplate::showCloudTab() {
	_cloudTab->setChecked(true);
	_localTab->setChecked(false);
	if (_kind != 2) {
		_kind = 2;
		btnClicked(2, false);
	}
}

void OpenTemplate::search(const QString &text) {
	if (_kind == 7) {
		_dataWidget->loadData(7, text, getSceneTemplateParm());
	} else {
		_dataWidget->loadData(_kind, text, NeutralFilter());
	}
}

void OpenTemplate::sizeButtonClicked() {
	if (!_sizePopup) {
		return;
	}
	if (_sizePopup->isVisible()) {
		_sizePopup->hide();
		_sizeButton->setChecked(false);
		return;
	}
	const auto host = _sizePopup->parentWidget();
	const auto corner = _sizeButton->rect().bottomLeft() + QPoint(0, 1);
	const auto point = host
		? _sizeButton->mapTo(host->window(), corner)
		: _sizeButton->mapToGlobal(corner);
	const auto local = host ? host->mapFrom(host->window(), point) : point;
	_sizePopup->customMove(local + QPoint(0, 4));
	_sizePopup->show();
	_sizeButton->setChecked(true);
	_sizePopup->raise();
}

void OpenTemplate::sizeChosen(
		const QString &width,
		const QString &height,
		const QString &text) {
	_sizeText->setText(text);
	if (_sizePopup) {
		_sizePopup->hide();
	}
	_sizeButton->setChecked(false);
	_width = width;
	_height = height;
	_dataWidget->loadData(7, _search->text(), getSceneTemplateParm());
}

void OpenTemplate::cloudRetry() {
	if (_kind != 2 || _retriesLeft <= 0) {
		return;
	}
	const auto weak = QPointer<OpenTemplate>(this);
	btnClicked(2, false);
	if (!weak) {
		return;
	} else if (!_dataWidget->items().empty()) {
		_retriesLeft = 0;
		_retryTimer.stop();
		return;
	}
	const auto was = _retriesLeft--;
	if (was > 0 && _retriesLeft > 0) {
		_retryTimer.start(kCloudRetryDelay);
	}
}

void OpenTemplate::openLocalFile() {
	const auto path = ChooseTemplateFile(this);
	if (path.isEmpty()) {
		return;
	}
	Window::HideDialogsAndThen([=] {
		if (const auto main = CurrentMainWidget()) {
			main->loadTemplateFromFile(path, -1, QString());
		}
	});
}

void OpenTemplate::closeBox() {
	Dialog::hideDialog();
	// Every waiting preview download goes, those of other views too.
	if (const auto &clear = LabelServices().clearDownloads) {
		clear();
	}
}

void OpenTemplate::showEvent(QShowEvent *e) {
	Content::showEvent(e);
	const auto weak = QPointer<OpenTemplate>(this);
	const auto tab = (_kind == 7) ? 3 : _kind;
	const auto count = btnClicked(tab, true);
	if (!weak) {
		return;
	}
	if (_kind == 2 && count == 0 && LoggedIn()) {
		_retriesLeft = kCloudRetries;
		_retryTimer.start(kCloudRetryDelay);
		_noDataView->hide();
	}
}

void OpenTemplate::hideEvent(QHideEvent *e) {
	if (_sizePopup) {
		_sizePopup->hide();
	}
	_sizeButton->setChecked(false);
	Content::hideEvent(e);
}

void OpenTemplate::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	_title->move(S(24), S(24));
	_close->move(width() - S(24) - _close->width(), S(24));
	_search->move(S(235), S(20));
	_sizeButton->move(S(244) + _search->width(), S(20));
	_myTemplates->move(S(20), S(100));
	_industry->move(S(20), S(160));
	_moreWidget->move(S(20), height() - S(20) - _moreWidget->height());
	_tabRow->move(S(235), S(80));
	_categoryRow->move(S(235), S(80));
	placeGrid();
	_shadow->move(S(210), S(122));
	_shadow->raise();
	DEBUG_LOG(("OpenTemplate::resizeEvent: %1,%2 %3x%4").arg(
		QString::number(_tabRow->x()),
		QString::number(_tabRow->y()),
		QString::number(_tabRow->width()),
		QString::number(_tabRow->height())));
}

void OpenTemplate::placeGrid() {
	const auto top = _tabRow->isVisibleTo(this)
		? S(124)
		: (S(80 + 17) + _categoryRow->height());
	_dataWidget->move(S(210), top);
	// The empty state takes the grid's place, below the tabs or the
	// categories, which stay usable over it.
	_noDataView->setFixedHeight(std::max(S(490) - (top - S(80)), 0));
	_noDataView->move(S(210), top);
}

void OpenTemplate::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	const auto radius = double(S(8));
	const auto left = S(210);
	auto whole = QPainterPath();
	whole.addRoundedRect(QRectF(rect()), radius, radius);
	auto column = QPainterPath();
	column.addRect(QRectF(0, 0, left, height()));
	p.fillPath(whole.intersected(column), QColor(0xF7, 0xF7, 0xF7));
	auto rest = QPainterPath();
	rest.addRect(QRectF(left, 0, width() - left, height()));
	p.fillPath(whole.intersected(rest), Qt::white);
}

// The "Open Local File" tile.

OpenTemplate::MoreWidget::MoreWidget(QFont font, QWidget *parent)
: QWidget(parent)
, _font(std::move(font))
, _icon(new Ui::PlainLabel(this))
, _text(new Ui::PlainLabel(Text(lng_editor_msg1), this))
, _arrow(new Ui::PlainLabel(this)) {
	setFixedSize(S(170), S(72));
	setAttribute(Qt::WA_StyledBackground);
	setObjectName(QStringLiteral("OpenLocalFile"));
	Ui::SetStyleSheet(this,
		"QWidget#OpenLocalFile{background:#ffffff; border:1px solid #E6EBE9; "
		"border-radius:8px;}"
		"QWidget#OpenLocalFile:hover{border:1px solid #1FABA5;}");
	setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(_icon, "QLabel{image:url(:/Create/local_template.png); "
		"background:transparent; border: none}");
	_icon->setFixedSize(S(16), S(16));
	Ui::SetStyleSheet(_arrow, "QLabel{image:url(:/Create/direction_right_hover.png); "
		"background:transparent; border: none}");
	_arrow->setFixedSize(S(16), S(16));
	auto textFont = _font;
	textFont.setPixelSize(S(14));
	textFont.setWeight(50);
	_text->setFont(textFont);
	_text->setFixedSize(S(140), S(30));
	_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_text->setWordWrap(true);
	Ui::SetStyleSheet(_text, QString("QLabel{color: %1; background: transparent; "
		"border: none}").arg(st::themeColorDisabled->c.name()));
}

rpl::producer<> OpenTemplate::MoreWidget::clickEvent() const {
	return _clicks.events();
}

QString OpenTemplate::MoreWidget::text() const {
	return _text->text();
}

void OpenTemplate::MoreWidget::mousePressEvent(QMouseEvent *e) {
	QWidget::mousePressEvent(e);
	if (e->button() == Qt::LeftButton) {
		_clicks.fire({});
	}
}

void OpenTemplate::MoreWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_icon->move(S(16), S(16));
	_arrow->move(S(144), S(16));
	_text->move(S(16), S(40));
}

void ShowOpenTemplate() {
	if (const auto window = Window::DialogWindow()) {
		Dialog::show(
			object_ptr<Content>(new OpenTemplate(1, QFont(), window)),
			LayerOption::ReplaceShown);
	}
}

} // namespace Dialog
