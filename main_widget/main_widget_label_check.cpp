// The checks of the printer's installed label stock against the current
// document, and the cable-label documents.
#include "main_widget/main_widget.h"

#include "Data/data_label_name_rule.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/view_services.h"
#include "core/application.h"
#include "core/global.h"
#include "crl/crl_main_queue.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "main_widget/print_entry.h"
#include "ui/widgets/toast.h"

#include <QtCore/QUuid>

#include <cmath>

namespace {

// A disabled prompt whose check has not come back by then is closed.
constexpr auto kLabelCheckWatchdog = 15000;
// While the printer list is open the printer is looked at later.
constexpr auto kDeviceSearchDelay = 1100;
// How long the catalogue is waited for when resolving a cable stock.
constexpr auto kCableResolveTimeout = 15000;

// Kind 2 is what openCableEditor() sets. A null view gives false, so an expired pointer may be
// passed.
[[nodiscard]] bool IsCableView(const Graphics::View *view) {
	return view && view->editorKind == 2;
}

[[nodiscard]] bool Unreadable(const QString &name) {
	return name.contains("unknown") || name.startsWith("@#");
}

// Without an installed service the prompt is deleted on a later turn of the event loop, so its
// destroyed handlers run after the caller has returned.
void ClosePrompt(QWidget *prompt) {
	if (!prompt) {
		return;
	}
	if (const auto &close = Main::InstalledServices().closeSwitchLabel) {
		close(prompt);
	} else {
		prompt->deleteLater();
	}
}

// Gives null when no service is installed or the service made no prompt; callers then must not
// record one.
[[nodiscard]] QWidget *ShowPrompt(Main::SwitchLabelRequest request) {
	const auto &show = Main::InstalledServices().showSwitchLabel;
	return show ? show(std::move(request)) : nullptr;
}

void NotFoundToast() {
	Main::ShowWindowToast(
		Lang::details::Current(lng_check_label_not_found),
		int(Ui::Toast::Fail));
}

void WriteSettings() {
	if (const auto &write = Main::InstalledServices().writeSettings) {
		write();
	}
}

// Numbers start at 1: a stored 0 gives 1 and leaves 2 for the next document. The settings are
// changed but not written here.
[[nodiscard]] int TakeCableLabelNumber() {
	auto &settings = Core::App().settings();
	const auto result = std::max(settings.newCableLabelNumber(), 1);
	settings.setNewCableLabelNumber(result + 1);
	return result;
}

} // namespace

// An expired pointer is never current, even when there is no current view and both would compare
// as null.
bool MainWidget::isCurrent(const QPointer<Graphics::View> &view) const {
	return view && view == currentView();
}

void MainWidget::printerLabelChanged() {
	const auto weak = QPointer<MainWidget>(this);
	crl::on_main([=] {
		if (weak) {
			weak->checkLabel();
		}
	});
}

// Starts a check that makes the earlier ones void. The view is taken now and compared again in
// labelCheckStep(), so a tab change in between ends the check without a prompt.
void MainWidget::checkLabel() {
	// These returns come before the serial is advanced, so a check already under way stays valid.
	if (_labelDetailPending
		|| Main::CurrentPrinterState().jobBusy
		|| Main::PrintPreviewOpen()) {
		return;
	}
	const auto view = QPointer<Graphics::View>(currentView());
	const auto name = currentInstalledLabelName();
	const auto prompt = _labelCheckDialog;
	if (prompt
		&& prompt->isVisible()
		&& prompt->isEnabled()
		&& _labelCheckView == view
		&& _labelCheckLabelName == name) {
		// The question on screen is still the right one.
		return;
	}
	// Every later step carries this number and stops when it is no longer the latest. If two calls
	// take 7 and 8, the step with 7 finds 8 and returns.
	const auto serial = ++_labelCheckSerial;
	if (prompt) {
		// Nobody answers a question that may be out of date.
		prompt->setEnabled(false);
		Main::CallAfter(kLabelCheckWatchdog, this, [=, this] {
			labelCheckWatchdog(serial, prompt);
		});
	}
	Main::CallAfter(
		_isShowingDeviceSearchDialog ? kDeviceSearchDelay : 0,
		this,
		[=, this] { labelCheckStep(serial, view); });
}

// Acts only when the same check is still the latest and its prompt is still the recorded one and
// still disabled. A prompt that was enabled again or replaced is left alone.
void MainWidget::labelCheckWatchdog(
		std::uint64_t serial,
		QPointer<QWidget> prompt) {
	if (serial != _labelCheckSerial
		|| !prompt
		|| prompt != _labelCheckDialog
		|| prompt->isEnabled()) {
		return;
	}
	// A late reply to the label request now finds another serial and drops out. Cable replies
	// compare the check object instead, which is why that is cleared below too.
	++_labelCheckSerial;
	const auto check = _cableLabelCheck;
	// A caller that waits gets its answer, false, instead of being forgotten.
	if (check && check->onFinished) {
		finishCableLabelCheck(check, false);
	} else {
		_cableLabelCheck = nullptr;
		closeLabelCheckDialog();
	}
}

// Ends the check because there is nothing to compare. A caller waiting on this view is answered
// with false; otherwise the prompt is closed, and the pending cable check is dropped only with
// dropPending.
void MainWidget::abandonLabelCheck(Graphics::View *view, bool dropPending) {
	const auto check = _cableLabelCheck;
	if (check && check->view == view && check->onFinished) {
		finishCableLabelCheck(check, false);
		return;
	}
	if (dropPending) {
		_cableLabelCheck = nullptr;
	}
	closeLabelCheckDialog();
}

void MainWidget::labelCheckStep(
		std::uint64_t serial,
		QPointer<Graphics::View> view) {
	if (serial != _labelCheckSerial || !isCurrent(view)) {
		return;
	}
	const auto installed = currentInstalledLabelName();
	if (installed.isEmpty()) {
		abandonLabelCheck(view, true);
		return;
	}
	const auto printer = Main::CurrentPrinterState();
	const auto docLabel = view->Scene()->currentLabel();
	// On a printer error nothing is decided. A disabled prompt stays until the next check or the
	// watchdog deals with it.
	if (printer.errorCode != 0) {
		return;
	} else if (!printer.checksLabel) {
		abandonLabelCheck(view, false);
		return;
	}
	const auto check = _cableLabelCheck;
	// This comes before the comparison below, because a match there clears the pending check
	// without calling anyone.
	if (IsCableView(view)
		&& check
		&& check->view == view
		&& check->onFinished) {
		// A print waits for the cable check: it follows the new name.
		checkCableLabel(view, installed, nullptr, nullptr);
		return;
	}
	// The names match by rule, not by plain equality, and the black check setting can turn a
	// mismatch into a match.
	auto same = Data::LabelCompartRule(docLabel.labelName, installed);
	if (!same && Global::checkBlackCheckLabel()) {
		same = true;
	}
	if (same) {
		_cableLabelCheck = nullptr;
		closeLabelCheckDialog();
		return;
	}
	// No prompt over the home page: the flag lets checkLabelAgain() repeat the check later.
	if (isShowingHomePage()) {
		_labelNeedsCheckAgain = true;
		return;
	}
	_labelNeedsCheckAgain = false;
	if (IsCableView(view)) {
		// No finish callback is passed, so a supported cable stock leads to the switch prompt and
		// not to a waiting caller.
		checkCableLabel(view, installed, [=, this](
				Core::Label record,
				bool fromLocal) {
			showSwitchPrompt(serial, view, installed, record, fromLocal);
		}, nullptr);
		return;
	}
	// A record known locally is used at once; otherwise the details are requested and the prompt
	// follows the reply.
	const auto record = Global::getLabelByName(installed);
	if (!record.labelName.isEmpty()) {
		showSwitchPrompt(serial, view, installed, record, true);
		return;
	}
	const auto &request = Graphics::InstalledViewServices().requestLabelDetail;
	const auto weak = QPointer<MainWidget>(this);
	// The reply can come after the widget is gone, so the weak pointer is tested before any member
	// is read. A newer check or another tab ends it silently, while a changed printer label starts
	// a new check.
	const auto onDetail = [=](std::optional<Core::Label> detail) {
		if (!weak
			|| serial != weak->_labelCheckSerial
			|| !weak->isCurrent(view)) {
			return;
		} else if (weak->currentInstalledLabelName() != installed) {
			weak->checkLabel();
		} else if (detail) {
			weak->showSwitchPrompt(
				serial,
				view,
				installed,
				Main::RecordFromDetail(*detail),
				false);
		} else {
			weak->closeLabelCheckDialog();
			NotFoundToast();
		}
	};
	if (request) {
		request(installed, onDetail);
	} else {
		// Without a request service the label counts as not found, by the same path as an empty
		// reply.
		onDetail(std::nullopt);
	}
}

// May run long after the check began, so serial, view and printer label are tested again before
// anything is shown.
void MainWidget::showSwitchPrompt(
		std::uint64_t serial,
		QPointer<Graphics::View> view,
		const QString &installed,
		const Core::Label &record,
		bool fromLocal) {
	if (serial != _labelCheckSerial || !isCurrent(view)) {
		return;
	} else if (currentInstalledLabelName() != installed) {
		checkLabel();
		return;
	}
	const auto prompt = ShowPrompt({
		.text = Lang::details::Current(lng_label_switch_info).arg(installed),
		.showApplyToAll = (_tabWidget->count() > 1),
		.labelName = installed,
		.cableMode = false,
		.onSwitch = [=, this](bool all) {
			switchPromptAnswered(
				serial,
				view,
				installed,
				record,
				fromLocal,
				all);
		},
	});
	if (!prompt) {
		return;
	}
	const auto check = _cableLabelCheck;
	// The prompt is tied to the cable check it came from, so that closing the prompt also drops
	// the check.
	if (IsCableView(view)
		&& check
		&& check->view == view
		&& check->labelName == installed) {
		check->dialog = prompt;
		connect(prompt, &QObject::destroyed, this, [=, this] {
			dropCableCheckWithoutDialog(check);
		});
	}
	// These three are set together: checkLabel() compares view and name with them to see whether
	// the question is still the right one.
	_labelCheckDialog = prompt;
	_labelCheckView = view;
	_labelCheckLabelName = installed;
}

// The user may answer late. If the check, the tab or the printer label has changed, the answer is
// discarded and a new check starts instead of a switch.
void MainWidget::switchPromptAnswered(
		std::uint64_t serial,
		QPointer<Graphics::View> view,
		const QString &installed,
		const Core::Label &record,
		bool fromLocal,
		bool all) {
	if (serial != _labelCheckSerial
		|| !isCurrent(view)
		|| currentInstalledLabelName() != installed) {
		checkLabel();
		return;
	}
	// A local record is announced directly; one that came from a request goes through
	// switchAfterPreview().
	if (fromLocal) {
		Global::notifySwitchLabelChanged(record, all);
	} else {
		switchAfterPreview(record, all);
	}
}

void MainWidget::dropCableCheckWithoutDialog(
		std::shared_ptr<CableLabelCheck> check) {
	// The prompt is gone: the check goes on the next turn unless another
	// prompt took it over meanwhile.
	Main::CallAfter(0, this, [=, this] {
		if (_cableLabelCheck == check && !check->dialog) {
			_cableLabelCheck = nullptr;
		}
	});
}

// Waits one turn after the new tab is shown, then checks only if that tab is still current and the
// printer is connected, without an error and with a readable name.
void MainWidget::checkLabelAfterTemplateCreated() {
	const auto view = QPointer<Graphics::View>(currentView());
	Main::CallAfter(0, this, [=, this] {
		if (!isCurrent(view) || isShowingHomePage()) {
			return;
		}
		const auto printer = Main::CurrentPrinterState();
		const auto name = printer.labelName.trimmed();
		if (printer.connected
			&& printer.errorCode == 0
			&& !name.isEmpty()
			&& !Unreadable(name)) {
			checkLabel();
		}
	});
}

// The fields are emptied before the prompt is closed, so code that runs during the closing no
// longer finds it recorded.
void MainWidget::closeLabelCheckDialog() {
	const auto prompt = std::exchange(_labelCheckDialog, nullptr);
	_labelCheckView = nullptr;
	_labelCheckLabelName = QString();
	ClosePrompt(prompt);
}

void MainWidget::checkLabelAgain() {
	// Cleared before the check, which may set it again if the home page is still shown.
	if (std::exchange(_labelNeedsCheckAgain, false)) {
		checkLabel();
	}
}

bool MainWidget::labelNeedsCheckAgain() const {
	return _labelNeedsCheckAgain;
}

QWidget *MainWidget::labelCheckDialog() const {
	return _labelCheckDialog;
}

auto MainWidget::cableLabelCheck() const -> std::shared_ptr<CableLabelCheck> {
	return _cableLabelCheck;
}

// Keeps one cable check at a time. A call for the same view and name joins the check that is
// running; any other call replaces it. onResolved receives a supported record, onFinished is for a
// caller that waits for the outcome.
void MainWidget::checkCableLabel(
		Graphics::View *view,
		const QString &labelName,
		std::function<void(Core::Label, bool)> onResolved,
		std::function<void(bool)> onFinished) {
	if (!IsCableView(view)) {
		return;
	}
	// A prompt that is no longer visible cannot answer, so its check must not be joined.
	if (_cableLabelCheck
		&& _cableLabelCheck->dialog
		&& !_cableLabelCheck->dialog->isVisible()) {
		_cableLabelCheck = nullptr;
	}
	if (const auto check = _cableLabelCheck;
		check && check->view == view && check->labelName == labelName) {
		// Only callbacks that are given replace the stored ones: a label check that passes null
		// does not push out a waiting print.
		if (onResolved) {
			check->onResolved = std::move(onResolved);
		}
		if (check->dialog) {
			check->dialog->setEnabled(true);
		}
		if (onFinished) {
			check->onFinished = std::move(onFinished);
			if (check->dialog && !check->mismatchShown) {
				// The switch prompt of the label check gives way to the
				// print that waits.
				ClosePrompt(check->dialog);
				finishCableLabelCheck(check, false);
			}
		}
		return;
	}
	if (const auto old = _cableLabelCheck) {
		// The waiting caller moves to the new check. If it waits for stock A and the printer now
		// reports B, it is answered for B, and a late reply for A is ignored.
		if (old->view == view && !onFinished) {
			onFinished = old->onFinished;
		}
		if (old->dialog) {
			old->dialog->setEnabled(false);
		}
	}
	const auto check = std::make_shared<CableLabelCheck>(CableLabelCheck{
		.view = view,
		.labelName = labelName,
		.onFinished = std::move(onFinished),
		.onResolved = std::move(onResolved),
	});
	// Must be set before resolving: a locally known label answers inside the call, and
	// cableLabelResolved() rejects any check that is not the stored one.
	_cableLabelCheck = check;
	resolveCableLabel(labelName, [=, this](Core::Label record, bool local) {
		cableLabelResolved(check, record, local);
	}, [=, this] {
		cableLabelFailed(check);
	});
}

// Calls one of the two callbacks once, or neither when the widget is gone. For a local record that
// happens before this method returns.
void MainWidget::resolveCableLabel(
		const QString &labelName,
		std::function<void(Core::Label, bool)> onResolved,
		std::function<void()> onFailed) {
	const auto known = Global::getLabelByName(labelName);
	if (!known.labelName.isEmpty()) {
		onResolved(known, true);
		return;
	}
	// The reply and the time-out race; the first one counts.
	const auto answered = std::make_shared<bool>(false);
	const auto weak = QPointer<MainWidget>(this);
	// Timer and reply share the flag through the pointer. A reply after 3 seconds sets it, and the
	// timer at 15 seconds finds it set and does nothing.
	const auto answer = [=](std::optional<Core::Label> detail) {
		if (!weak || std::exchange(*answered, true)) {
			return;
		}
		// A reply with an empty name is treated as no reply.
		if (detail && !detail->labelName.isEmpty()) {
			onResolved(Main::RecordFromDetail(*detail), false);
		} else {
			onFailed();
		}
	};
	Main::CallAfter(kCableResolveTimeout, this, [=] {
		answer(std::nullopt);
	});
	const auto &request = Graphics::InstalledViewServices().requestLabelDetail;
	if (request) {
		request(labelName, answer);
	} else {
		answer(std::nullopt);
	}
}

void MainWidget::cableLabelResolved(
		const std::shared_ptr<CableLabelCheck> &check,
		const Core::Label &record,
		bool fromLocal) {
	// The answer to a check that was replaced meanwhile ends here.
	if (_cableLabelCheck != check) {
		return;
	}
	const auto view = check->view;
	if (!isCurrent(view) || !IsCableView(view)) {
		_cableLabelCheck = nullptr;
		return;
	}
	// The check is kept, so the new label check can carry its waiting caller over to the present
	// name.
	if (currentInstalledLabelName() != check->labelName) {
		checkLabel();
	} else if (Global::labelSupportsCable(record.sceneType)) {
		// A waiting caller comes before the switch prompt; it gets false, since the user was asked
		// nothing.
		if (check->onFinished) {
			finishCableLabelCheck(check, false);
		} else if (check->onResolved) {
			check->onResolved(record, fromLocal);
		}
	} else {
		showCableLabelMismatch(check, record);
	}
}

void MainWidget::cableLabelFailed(
		const std::shared_ptr<CableLabelCheck> &check) {
	if (_cableLabelCheck != check) {
		return;
	}
	const auto view = check->view;
	// The toast appears only when nobody waits; a waiting caller gets false instead.
	if (isCurrent(view) && IsCableView(view)) {
		if (check->onFinished) {
			finishCableLabelCheck(check, false);
			return;
		}
		_cableLabelCheck = nullptr;
		closeLabelCheckDialog();
		NotFoundToast();
		return;
	}
	_cableLabelCheck = nullptr;
}

// Ends the check and answers its caller. The callback is taken out and the stored check cleared
// before anything is called, so a nested call finds nothing left to finish.
void MainWidget::finishCableLabelCheck(
		std::shared_ptr<CableLabelCheck> check,
		bool continued) {
	if (!check || _cableLabelCheck != check) {
		return;
	}
	const auto installed = currentInstalledLabelName();
	const auto view = check->view;
	auto finished = std::exchange(check->onFinished, nullptr);
	_cableLabelCheck = nullptr;
	// With a check for A while the printer now holds B, the callback is not run yet: a new check
	// for B takes it over.
	if (finished
		&& !installed.isEmpty()
		&& installed != check->labelName
		&& isCurrent(view)) {
		// The printer holds another label now: the waiting caller waits
		// for that one.
		checkCableLabel(view, installed, nullptr, std::move(finished));
		return;
	}
	closeLabelCheckDialog();
	// The caller is answered only while its cable document is still the current one.
	if (isCurrent(view) && IsCableView(view) && finished) {
		finished(continued);
	}
}

// Asks what to do with a stock that does not support cables. Continuing answers the waiting caller
// with true, leaving closes the tab, and the third choice moves the document to the general
// editor.
void MainWidget::showCableLabelMismatch(
		const std::shared_ptr<CableLabelCheck> &check,
		const Core::Label &label) {
	if (_cableLabelCheck != check) {
		return;
	}
	const auto view = check->view;
	if (!isCurrent(view) || !IsCableView(view)) {
		_cableLabelCheck = nullptr;
		return;
	}
	// A newer check may have taken the place of this one and must not be cleared.
	const auto drop = [=, this] {
		if (_cableLabelCheck == check) {
			_cableLabelCheck = nullptr;
		}
	};
	const auto prompt = ShowPrompt({
		.showApplyToAll = false,
		.labelName = label.labelName,
		.cableMode = true,
		.onSecond = [=, this] {
			finishCableLabelCheck(check, true);
		},
		.onExit = [=, this] {
			drop();
			if (const auto shown = check->view.data()) {
				_tabWidget->removeTabWithView(shown);
				if (!_tabWidget->count()) {
					showHomePage(true, true);
				}
			}
		},
		.onOpenGeneral = [=, this] {
			// The record belongs to the old name; after a change of stock it is not used for the
			// conversion.
			if (currentInstalledLabelName() != check->labelName) {
				checkLabel();
				return;
			}
			drop();
			if (const auto shown = check->view.data()) {
				openCableInGeneralEditor(shown, label);
			}
		},
	});
	if (!prompt) {
		drop();
		return;
	}
	check->dialog = prompt;
	// Tells checkCableLabel() to leave this prompt open when a waiting caller joins.
	check->mismatchShown = true;
	_labelCheckDialog = prompt;
	_labelCheckView = view;
	_labelCheckLabelName = check->labelName;
	connect(prompt, &QObject::destroyed, this, [=, this] {
		dropCableCheckWithoutDialog(check);
	});
}

bool MainWidget::openCableEditor() {
	if (refuseAtTabLimit()) {
		return false;
	}
	// The kind is set before the tab is added.
	setEditorKind(2);
	const auto id = Core::App().settings().installedLabel();
	auto label = id.isEmpty()
		? Global::defaultCableLabel()
		: Global::getLabelById(id, true);
	const auto name = QString("%1%2").arg(
		Lang::details::Current(lng_new_cable_label)).arg(
			TakeCableLabelNumber());
	label.templateName = name;
	const auto header = std::make_shared<Graphics::Template>(name, label);
	_tabWidget->addTab(name, header, nlohmann::json());
	showHomePage(false, true);
	checkLabelAfterTemplateCreated();
	return true;
}

// Copies the current cable document into a new tab of kind 1 and removes the cable tab. The
// contents are checked first, so a failure returns before any tab, counter or setting is changed.
void MainWidget::openCableInGeneralEditor(
		Graphics::View *view,
		Core::Label label) {
	if (!view || view != currentView() || !IsCableView(view)) {
		return;
	}
	using Graphics::Item::Text;
	const auto scene = view->Scene();
	auto first = (Text*)nullptr;
	auto second = (Text*)nullptr;
	for (const auto item : scene->itemList(false)) {
		if (const auto text = dynamic_cast<Text*>(item)) {
			// Ends text editing before the contents are read.
			text->setEditFinish();
			if (!text->isBoundLayoutEnabled()) {
				continue;
			} else if (text->boundSlot() == Text::FirstSlot) {
				first = text;
			} else if (text->boundSlot() == Text::SecondSlot) {
				second = text;
			}
		}
	}
	auto &settings = Core::App().settings();
	const auto number = std::max(settings.newLabelNumber(), 1);
	if (label.templateName.isEmpty()) {
		label.templateName = QString("%1%2").arg(
			Lang::details::Current(lng_new_label_default_label)).arg(number);
	}
	const auto cable = scene->Template();
	const auto header = std::make_shared<Graphics::Template>(
		label.templateName,
		label,
		cable->direction(),
		cable->getPageDirect());
	// The second text counts as a mirror only if it follows the first and is turned by more than
	// 90 degrees: 180 or -180 does, exactly 90 does not.
	const auto mirrored = first
		&& second
		&& second->isBoundTextFollower()
		&& std::abs(second->rotation()) > 90.;

	auto json = scene->contentsJson(scene->selectExcelRowIndex(), false);
	if (!json.is_object()) {
		return;
	}
	const auto &layers = json["layers"];
	const auto items = scene->itemList(false);
	// Layers and items are paired by index below, so different counts would match a layer to the
	// wrong item.
	if (!layers.is_array() || int(layers.size()) != items.size()) {
		return;
	}
	auto result = nlohmann::json::array();
	for (auto i = 0; i != items.size(); ++i) {
		const auto item = items[i];
		const auto text = dynamic_cast<Text*>(item);
		if (mirrored && text == second) {
			// The general editor rebuilds it as the first one's mirror.
			continue;
		} else if (text && text->isBoundLayoutEnabled()) {
			auto free = text->serializationForFreeLayout();
			if (mirrored && text == first) {
				// Types 0 and 2 get a fresh mirror id; for the other types it is empty and the
				// text stays single.
				free["mirrorId"] = (label.labelType == 0 || label.labelType == 2)
					? QUuid::createUuid().toString().toStdString()
					: std::string();
				free["isMirrorSelected"] = false;
			}
			result.push_back(std::move(free));
		} else {
			result.push_back(layers[i]);
		}
	}
	json["layers"] = std::move(result);

	setEditorKind(1);
	// The new tab is added before the old one is removed, so the tab widget is not left empty in
	// between.
	_tabWidget->addTab(label.templateName, header, json);
	if (const auto moved = currentView()) {
		moved->updateContinuousLabelWidth(false);
		moved->setSaved(false);
	}
	_tabWidget->removeTabWithView(view);
	settings.setNewLabelNumber(number + 1);
	if (!label.labelId.isEmpty()) {
		settings.setInstalledLabel(label.labelId);
		WriteSettings();
	}
	showHomePage(false, true);
	checkLabelAfterTemplateCreated();
}
