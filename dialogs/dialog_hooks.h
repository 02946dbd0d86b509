#pragma once

#include "ui/object_ptr.h"

#include <QtCore/QUrl>

#include <functional>

class QFont;
class QWidget;

namespace Core {
class Settings;
} // namespace Core

namespace Dialog {

class Content;

// Services of later layers that the small dialogs open. Until one is
// installed its button does nothing and says so once in the log.

// Runs the agreement viewer (4 user agreement, 5 privacy policy) modally
// over the parent.
using AgreementViewer = std::function<void(
	int type,
	const QFont &font,
	QWidget *parent)>;
void SetAgreementViewer(AgreementViewer viewer);
void ShowAgreement(int type, const QFont &font, QWidget *parent);

// Makes the usage-policy dialog body in the given mode (1: withdrawal).
using UsagePolicyFactory = std::function<object_ptr<Content>(
	int mode,
	QWidget *parent)>;
void SetUsagePolicyFactory(UsagePolicyFactory factory);
[[nodiscard]] object_ptr<Content> MakeUsagePolicy(int mode, QWidget *parent);

// Opens a new cable-label document in the cable editor; false when the
// editor refused it.
using CableEditorOpener = std::function<bool()>;
void SetCableEditorOpener(CableEditorOpener opener);
bool OpenCableEditor();

// The settings the dialogs read and change: those of the application
// unless a source is installed.
void SetSettingsSource(std::function<Core::Settings&()> source);
[[nodiscard]] Core::Settings &CurrentSettings();

// The maker's web site. Only an https address with a host is kept; any
// other text leaves the address empty and is logged.
void SetMakerWebsite(const QString &address);
[[nodiscard]] QUrl MakerWebsite();

} // namespace Dialog
