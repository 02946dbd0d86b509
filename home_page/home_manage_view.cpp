/*
 * Puts a strip over a template's canvas that edits the group template one language version at a
 * time. Each action looks the group up by the template's id and works on that shared object, whose
 * editLanguage names the version the canvas holds. The canvas is saved into that version before
 * editLanguage moves on; the next version's JSON then goes out through a stream to whoever fills
 * the canvas. A submission saves the canvas too, uploads local images from a copy on another
 * thread, and keeps the strip busy until a sync notice arrives or the upload fails.
 */
#include "home_page/home_manage_view.h"

#include "Data/data_login_state.h"
#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/label_writer.h"
#include "Graphics/widgets/tab_bar.h"
#include "Graphics/widgets/view_services.h"
#include "base/logs.h"
#include "core/core_settings.h"
#include "crl/crl_main_queue.h"
#include "dialogs/dialog_hooks.h"
#include "home_page/home_page.h"
#include "main_widget/main_widget.h"
#include "network/off_gui_work.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/toast.h"
#include "util/file_util.h"
#include "widgets_extra/progress_widget.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QUuid>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace Graphics {
namespace {

constexpr auto kToastTime = 3000;

struct Language {
	const char *code;
	const char *name;
};

// The order of the language box.
constexpr auto kLanguages = std::array<Language, 9>{ {
	{ "zh", "中文" },
	{ "en", "英语" },
	{ "de", "德语" },
	{ "fr", "法语" },
	{ "ja", "日语" },
	{ "it", "意大利语" },
	{ "pt", "葡萄牙语" },
	{ "es", "西班牙语" },
	{ "ko", "韩语" },
} };

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

void Toast(QWidget *fallback, const QString &text, Ui::Toast::IconType icon) {
	const auto main = HomePage::Main();
	Ui::Toast::showToast(
		main ? static_cast<QWidget*>(main) : fallback,
		text,
		icon,
		kToastTime);
}

using Group = Util::ManageTemplate::GroupTemplate;

// A version's document, null when it is no document.
[[nodiscard]] nlohmann::json VersionDocument(const QString &json) {
	// The last argument turns exceptions off: broken text gives a discarded value instead of a
	// throw, and empty text gives null.
	return json.isEmpty()
		? nlohmann::json()
		: nlohmann::json::parse(json.toStdString(), nullptr, false);
}

[[nodiscard]] bool HoldsLocalImage(const Group &group) {
	return std::any_of(
		group.versions.begin(),
		group.versions.end(),
		[](const auto &version) {
			return LabelWriter::HoldsLocalImage(VersionDocument(version.json));
		});
}

// Puts the public address of each local image of every version in its
// place; on a thread of its own. Whether no local image is left.
[[nodiscard]] bool UploadVersionImages(Group &group, int userId) {
	const auto uploader = Util::FileUtil::objectUploader();
	auto complete = true;
	for (auto &version : group.versions) {
		auto document = VersionDocument(version.json);
		if (!LabelWriter::HoldsLocalImage(document)) {
			continue;
		}
		// The call stands left of the &&, so a failure in one version does not skip the uploads of
		// those after it. With the first of two failing, the second still uploads and the result
		// stays false.
		complete = LabelWriter::UploadLocalImages(
			uploader.get(),
			document,
			userId) && complete;
		version.json = QString::fromStdString(Item::Json::Dump(document));
	}
	return complete;
}

} // namespace

ManageView::ManageView(View *view)
: QWidget(view)
, _view(view)
, _copyOthers(new QPushButton(QString::fromUtf8("复制到其他"), this))
, _copyAll(new QPushButton(QString::fromUtf8("复制到所有"), this))
, _submit(new QPushButton(QString::fromUtf8("提交"), this)) {
	setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(this, "QWidget{background: #f7f7f7; border: none;}");
	setFixedSize(Scaled(280), Scaled(40));
	move(0, 0);

	_languageBox = new QComboBox(this);
	_languageBox->setView(new QListView(_languageBox));
	_languageBox->setFixedSize(Scaled(60), Scaled(32));
	Ui::SetStyleSheet(_languageBox, QString(
		"QComboBox{background: #FFFFFF; border: 1px solid #e0e7e5; "
		"border-radius: 4px; padding: 0px 4px;}"
		"QComboBox:hover{border: 1px solid %1;}"
		"QComboBox QAbstractItemView::item{height: %2px;}"
		"QComboBox QAbstractItemView::item:hover{background: #f3f4f6;}"
		"QComboBox QAbstractItemView::item:selected{background: #eaebef;}"
	).arg(st::themeColor->c.name(), QString::number(Scaled(32))));
	_copyOthers->setFixedSize(Scaled(70), Scaled(32));
	_copyAll->setFixedSize(Scaled(70), Scaled(32));
	_submit->setFixedSize(Scaled(40), Scaled(32));
	Ui::SetStyleSheet(_copyOthers,
		"QPushButton{background: #f59a23; border: none; color: white;}");
	Ui::SetStyleSheet(_copyAll,
		"QPushButton{background: #f59a23; border: none; color: white;}");
	Ui::SetStyleSheet(_submit,
		"QPushButton{background: #00a27e; border: none; color: white;}");
	for (const auto widget : std::initializer_list<QWidget*>{
			_languageBox.data(),
			_copyOthers.data(),
			_copyAll.data(),
			_submit.data() }) {
		widget->setCursor(Qt::PointingHandCursor);
	}

	// The ring is a child of the main widget, so it can cover more than the strip. Without a main
	// widget _progress stays null, which is why its uses check it.
	if (const auto main = HomePage::Main()) {
		_progress = new Ui::ProgressWidget(main, st::defaultProgressBar);
		_progress->initProgress(
			0,
			Ui::ProgressStyle::Ring,
			false,
			false,
			false,
			true);
		_progress->hide();
	}

	QObject::connect(_copyOthers.data(), &QPushButton::clicked, this, [=, this] {
		copyBtnPress();
	});
	QObject::connect(_copyAll.data(), &QPushButton::clicked, this, [=, this] {
		copyToAllBtnPress();
	});
	QObject::connect(_submit.data(), &QPushButton::clicked, this, [=, this] {
		saveAllToCloude();
	});
	// This signal also comes for changes made in code, so setCurrentLanguage switches the version
	// too, while setLanguages has to block it.
	QObject::connect(
		_languageBox.data(),
		QOverload<int>::of(&QComboBox::currentIndexChanged),
		this,
		[=, this](int) { switchLanguage(); });

	// The notice is handled later on the main thread. Ending the subscription does not recall a
	// call already queued, so the weak pointer is checked when it runs.
	const auto weak = QPointer<ManageView>(this);
	Util::ManageTemplate::syncNoticEvent(
	) | rpl::start_with_next([=](std::tuple<int, int, int>) {
		crl::on_main([=] {
			if (weak) {
				weak->stopProgress();
			}
		});
	}, _lifetime);
}

ManageView::~ManageView() {
	// The strip is not the ring's parent, so it has to delete it; the QPointer is null if the main
	// widget went first.
	if (_progress) {
		delete _progress.data();
	}
}

void ManageView::Install() {
	auto services = InstalledViewServices();
	services.createManageView = [](View *view) {
		return std::unique_ptr<ManageOverlay>(new ManageView(view));
	};
	SetViewServices(std::move(services));
}

QWidget *ManageView::widget() {
	return this;
}

QString ManageView::LanguageName(const QString &code) {
	for (const auto &language : kLanguages) {
		if (code == QLatin1String(language.code)) {
			return QString::fromUtf8(language.name);
		}
	}
	return QString();
}

// Looked up anew on each call; changes made through the pointer reach the shared group. Null
// without a view, a template or a known group.
std::shared_ptr<Util::ManageTemplate::GroupTemplate> ManageView::group() const {
	const auto header = _view ? _view->Template() : nullptr;
	return header
		? Util::ManageTemplate::getGroupTemplate(header->templateId)
		: nullptr;
}

void ManageView::setLanguages() {
	// Clearing the box and adding its first entry both change the current index. Unblocked, that
	// would run switchLanguage and save the canvas in the middle of the refill.
	const auto blocked = _languageBox->blockSignals(true);
	_languageBox->clear();
	if (const auto g = group()) {
		for (const auto &language : kLanguages) {
			// Two orders meet here: the box follows kLanguages above, while versions is indexed by
			// LanguageIndex. A language without a present version is left out, so a box index is
			// no version index.
			const auto index = Util::ManageTemplate::LanguageIndex(
				QString::fromLatin1(language.code));
			if (index >= 0 && g->versions[index].present) {
				_languageBox->addItem(
					QString::fromUtf8(language.name),
					QString::fromLatin1(language.code));
			}
		}
	}
	_languageBox->blockSignals(blocked);
}

// Finds the entry by the code in its item data and leaves the box alone for a code it does not
// list. Picking the entry already current emits no signal, so no switch follows.
void ManageView::setCurrentLanguage(const QString &code) {
	for (auto i = 0; i != _languageBox->count(); ++i) {
		if (_languageBox->itemData(i).toString() == code) {
			_languageBox->setCurrentIndex(i);
			return;
		}
	}
}

rpl::producer<QString> ManageView::replaceAllItems() {
	return _replaceAll.events();
}

QString ManageView::plainJson() const {
	const auto scene = _view ? _view->Scene() : nullptr;
	return scene
		? QString::fromStdString(Item::Json::Dump(scene->contentsJson(0, false)))
		: QString();
}

QString ManageView::newPreviewPath() const {
	const auto folder = Dialog::CurrentSettings().userFolder();
	QDir().mkpath(folder);
	return QDir(folder).filePath(
		QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex()) + ".png");
}

// Writes the canvas into the version named by editLanguage, not the one in the box: during a
// switch the box already shows the new language while the canvas still holds the old.
void ManageView::saveCurrent() {
	const auto g = group();
	const auto header = _view ? _view->Template() : nullptr;
	if (!g || !header) {
		return;
	}
	const auto label = header->label();
	if (label.labelType == 1) {
		g->customWidth = label.width;
		g->customHeight = label.height;
	}
	const auto json = _view->contentsJson(nullptr, QString(), true, 0);
	Util::ManageTemplate::setGTemplatJson(
		g->editLanguage,
		QString::fromStdString(Item::Json::Dump(json)),
		*g);
	auto preview = Util::ManageTemplate::getGTemplatPreImage(g->editLanguage, *g);
	if (preview.isEmpty()) {
		preview = newPreviewPath();
	}
	const auto image = _view->Scene()->toImage(1., true, QImage(), QSize());
	// The path is stored once the file is written, so a null image or a failed write leaves the
	// version's preview path unchanged.
	if (!image.isNull() && image.save(preview, "PNG")) {
		Util::ManageTemplate::setGTemplatPreImage(g->editLanguage, preview, *g);
	}
}

// From zh to en, the canvas is saved as zh, editLanguage becomes en and en's JSON is fired to
// replace the canvas. In copy mode en's JSON is first overwritten with the canvas contents, so the
// same items come back under en.
void ManageView::switchLanguage() {
	const auto g = group();
	if (!g) {
		return;
	}
	const auto code = _languageBox->currentData().toString();
	const auto plain = plainJson();
	// Has to run before editLanguage changes, or the old canvas would overwrite the new language's
	// version.
	saveCurrent();
	if (_copyMode) {
		// The canvas goes over into the new language; the mode stays on
		// for the switches that follow.
		g->editLanguage = code;
		Util::ManageTemplate::setGTemplatJson(code, plain, *g);
		Toast(this, QString::fromUtf8("操作成功！"), Ui::Toast::Success);
	}
	g->editLanguage = code;
	_replaceAll.fire(Util::ManageTemplate::getJson(code, *g));
	if (const auto main = HomePage::Main()) {
		if (const auto tabs = main->tab()) {
			tabs->setTabText(-1, Util::ManageTemplate::getTemplateName(code, *g));
		}
	}
}

void ManageView::copyBtnPress() {
	// Copies nothing yet: switchLanguage reads the flag at the next change of language.
	_copyMode = !_copyMode;
	Ui::SetStyleSheet(_copyOthers, _copyMode
		// Half-transparent orange; eight hex digits would read as ARGB.
		? "QPushButton{background: rgba(245, 154, 35, 127); border: none; "
			"color: white;}"
		: "QPushButton{background: #f59a23; border: none; color: white;}");
}

void ManageView::copyToAllBtnPress() {
	const auto g = group();
	if (!g) {
		return;
	}
	saveCurrent();
	g->editLanguage = _languageBox->currentData().toString();
	const auto source = Util::ManageTemplate::getGTemplatPreImage(
		g->editLanguage,
		*g);
	const auto plain = plainJson();
	// This list, unlike the one of the box, runs parallel to versions, so i serves both.
	for (auto i = 0; i != int(Util::ManageTemplate::kLanguages.size()); ++i) {
		const auto code = QString::fromLatin1(Util::ManageTemplate::kLanguages[i]);
		if (code == g->editLanguage || !g->versions[i].present) {
			continue;
		}
		Util::ManageTemplate::setGTemplatJson(code, plain, *g);
		// Each version gets its own preview file, since saveCurrent later overwrites the file in
		// place and a shared one would change for the others too. QFile::copy refuses an existing
		// target, which the fresh name avoids.
		const auto copy = newPreviewPath();
		if (!source.isEmpty() && QFile::copy(source, copy)) {
			Util::ManageTemplate::setGTemplatPreImage(code, copy, *g);
		}
	}
	Toast(this, QString::fromUtf8("操作成功！"), Ui::Toast::Success);
}

void ManageView::saveAllToCloude() {
	const auto g = group();
	if (!g || _submitting) {
		return;
	}
	_submitting = true;
	_submit->setDisabled(true);
	if (_progress) {
		_progress->raise();
		_progress->startProgress();
	}
	saveCurrent();
	if (!HoldsLocalImage(*g)) {
		_manageTemplate.saveAllToCloude(*g);
		return;
	}
	// The versions' local images go to the store off the GUI thread; the
	// copy with their addresses is submitted. Nothing follows once this
	// strip is gone.
	const auto userId = Data::CurrentLogin().loggedIn()
		? Data::CurrentLogin().userId()
		: -1;
	// The worker changes its own copy, so the group open in the editor keeps its local image paths
	// and can be edited meanwhile.
	Net::RunThenOnGuiThread(this, [copy = *g, userId]() mutable {
		const auto complete = UploadVersionImages(copy, userId);
		return std::make_pair(std::move(copy), complete);
	}, [=, this](std::pair<Group, bool> uploaded) {
		// No submission follows here and so no notice for it, which is why the strip is released
		// by hand.
		if (!uploaded.second) {
			LOG(("Template configuration: a local image of template %1 "
				"did not reach the store.").arg(uploaded.first.templateId));
			stopProgress();
			Toast(this, QString::fromUtf8("操作失败！"), Ui::Toast::Fail);
			return;
		}
		_manageTemplate.saveAllToCloude(uploaded.first);
	});
}

void ManageView::stopProgress() {
	if (_progress) {
		_progress->stopProgress();
	}
	_submitting = false;
	_submit->setDisabled(false);
}

bool ManageView::submitting() const {
	return _submitting;
}

QComboBox *ManageView::languageBox() const {
	return _languageBox.data();
}

QPushButton *ManageView::submitButton() const {
	return _submit.data();
}

bool ManageView::copyMode() const {
	return _copyMode;
}

void ManageView::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// Before scaling, the box spans 5 to 65 and the buttons 70 to 140, 145 to 215 and 220 to 260,
	// with gaps of 5 inside the width of 280. These offsets must change along with the fixed sizes
	// set in the constructor.
	_languageBox->move(Scaled(5), Scaled(4));
	_copyOthers->move(Scaled(70), Scaled(4));
	_copyAll->move(Scaled(145), Scaled(4));
	_submit->move(Scaled(220), Scaled(4));
}

} // namespace Graphics
