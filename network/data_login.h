#pragma once

#include "Data/data_login_state.h"
#include "crl/crl_time.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

class QWidget;

namespace base {
class Timer;
} // namespace base

namespace Graphics {
class View;
} // namespace Graphics

namespace Data {

// The logged-in user: token and profile, login, verification codes, user
// information, logout and account deletion, and the five template lists
// of the home page. The lists read the token and the user id of
// Data::CurrentLogin(). Token and profile are safe from any thread;
// everything else runs on the GUI thread.
class Login final : public LoginState {
public:
	// 1 e-mail address, 2 phone number.
	using LoginType = int;

	// The user's profile; user id -1 while nobody is logged in.
	struct UserInfo {
		int userId = -1;
		QString nickname;
		QString avatar;
		QString localAvatar;
		QString phone;
		QString email;
		bool isAdmin = false;
	};

	[[nodiscard]] QString token() const override;
	void setToken(const QString &token) override;
	[[nodiscard]] int userId() const override;
	[[nodiscard]] UserInfo userInfo() const;
	void setUserInfo(const UserInfo &info);
	void setLocalAvatar(const QString &path);
	[[nodiscard]] LoginType loginType() const;
	void setLoginType(LoginType type);

	// Takes the stored token and profile of the settings; the administrator
	// flag waits for the next user information.
	void restoreStoredLogin();

	// Makes the object the program's login state and arms the start-up
	// check.
	static void Install();

	// Logs in without waiting: done gets the envelope code of the reply
	// (-1 without one) on the GUI thread, never inside the call.
	void userLogin(
		LoginType type,
		QString account,
		QString credentials,
		std::function<void(int result)> done);
	void getVerificationCode(
		LoginType type,
		QString account,
		QString uuid,
		QString captchaCode);
	// With the stored token when the given one is empty.
	void getUserInfo(bool afterLogin, QString token);
	void userLogout();
	void userLogoff();

	// The start-up check: loads the user information while it is missing
	// and the catalogue lists the home page needs; runs 1.5 s after it is
	// armed, then every 5 s while something is missing.
	void loginCheckTask();
	void armCheckTask();
	void cancelCheckTask();
	// The time to the next check run, -1 when none is armed.
	[[nodiscard]] crl::time checkTaskRemaining() const;

	static constexpr auto kFirstCheckDelay = crl::time(1500);
	static constexpr auto kCheckInterval = crl::time(5000);

	[[nodiscard]] rpl::producer<int> loginResEvent() const override;
	void fireLoginRes(int code) override;
	[[nodiscard]] rpl::producer<int> codeResEvent() const;

	// Account requests; all but the feedback need a token.

	// The outcome of a cloud save: the state (0 saved, 1 failed, 2
	// uploaded, 41116 the cloud quota is full) and the new template id,
	// 0 when none.
	using SaveDone = std::function<void(int state, int templateId)>;
	// Saves a template to the cloud: a new one (add) or an update. The
	// outcome fires on saveResEvent as (source, state, rowId, template id)
	// and reaches done exactly once. A new id goes to the header of the
	// given view while it lives (null when no document is saved). The
	// request never holds the calling thread: done runs later, from the
	// reply (or at once when nothing could be sent). With sync the caller
	// waits for that end (a save before a close or a quit): the view's
	// header is left to it, a save without its toast fires nothing on
	// saveResEvent, and the end of a reply is also told as the save
	// dialog's close.
	void savedTemplate(
		bool add,
		int rowId,
		QString json,
		bool upload,
		bool toast,
		bool sync,
		int source,
		bool showLoading,
		QWidget *parent,
		Graphics::View *view = nullptr,
		SaveDone done = nullptr);
	// Records one print, synchronously; from any thread.
	void savedPrintRecord(QString json);
	// Registers an uploaded spreadsheet: 12 or 13 on loginResEvent.
	void uploadExcel(QString json);
	// Sends the feedback text without waiting: done gets the envelope
	// code (-1 without a usable reply, -2 on a transfer error) on the GUI
	// thread, never inside the call.
	void feedback_v2(QString content, std::function<void(int code)> done);

	[[nodiscard]] rpl::producer<std::tuple<int, int, int, int>> saveResEvent() const;

	static constexpr auto kCopySource = 11;
	static constexpr auto kQuotaFullCode = 41116;

	// What the feedback body says about the computer and the user.
	struct FeedbackFacts {
		int languageType = 0;
		QString nickname;
		// QSysInfo::productType, lower-cased by the body.
		QString productType;
		QString systemText;
		QString printerName;
		// Left out when not positive.
		int machineType = -1;
	};
	[[nodiscard]] static std::string FeedbackBody(
		const FeedbackFacts &facts,
		const QString &content);
	// The product type and version, then the kernel type and version, the
	// host name and the processor, at most 49 characters.
	[[nodiscard]] static QString SystemText();
	// The bytes sent for a body: Base64 of AES-ECB under the body key.
	[[nodiscard]] static QByteArray EncryptBody(const QByteArray &plain);

	// The program's side of the account requests; an empty member is
	// replaced by the program's own.
	struct AccountHost {
		// A loading box over the parent (the main window when null); the
		// result dismisses it.
		std::function<std::function<void()>(QWidget *parent)> showLoading;
		std::function<void(const QString &text)> showSavedToast;
		// The name of the printer in use, empty when none.
		std::function<QString()> printerInUse;
	};
	static void SetAccountHost(AccountHost host);

	// Whether a phone number or e-mail address belongs to an administrator
	// of the build's list; empty texts never do.
	[[nodiscard]] static bool IsAdministrator(
		const QString &phone,
		const QString &email);
	// Replaces the build's list, for tests.
	static void SetAdministrators(QStringList list);
	// The login reply's "data": the Base64 of the AES-ECB encrypted JSON.
	[[nodiscard]] static QByteArray DecryptLoginData(const QByteArray &base64);

	// One entry of a home page list, copied by value. Strings hold UTF-8.
	struct TemplateRecord {
		int id = 0;
		bool isExcel = false;
		bool isCloud = false;
		// 0 recent, 1 local, 2 cloud, 3 print record, 4 industry.
		int type = 0;
		int labelType = -1;
		int templateId = 0;
		bool isCustom = false;
		std::string image;
		std::string labelSize;
		std::string templateName;
		std::string typeName;
		std::string createTime;
		std::string msgKey;
		std::string labelName;

		friend bool operator==(
			const TemplateRecord &,
			const TemplateRecord &) = default;
	};
	// Keyed by a time in seconds, newest first.
	using TemplateList = std::map<
		unsigned int,
		TemplateRecord,
		std::greater<unsigned int>>;

	// Category id (none below 0), width and height texts (none when they
	// start with "-") and a text that is not used.
	using SceneFilter = std::tuple<int, QString, QString, QString>;

	// What the lists take from the catalogue worker: its kept reply body of
	// a kind (1 cloud, 2 print records, 3 industry), which may start a
	// refresh of it, and the drop of every kept body.
	struct Catalogue {
		std::function<QString(int kind, QString text, bool refresh)> keptBody;
		std::function<void()> clearCacheData;
		// For the start-up check: whether the industry categories, the
		// industry sizes and the label types of every kind (key -1) are
		// missing, and the requests that load them.
		std::function<bool()> sceneTypesMissing;
		std::function<void()> reqSceneTemplatType;
		std::function<bool()> sceneSizesMissing;
		std::function<void()> reqSceneTemplatSize;
		std::function<bool()> allLabelTypesMissing;
		std::function<void()> reqAllLabelTypes;
	};
	static void SetCatalogue(Catalogue catalogue);
	[[nodiscard]] static Catalogue CurrentCatalogue();

	static constexpr auto kLocalLimit = 50;
	static constexpr auto kRecentLimit = 50;
	// The most rows a template list takes from one reply (the cloud list
	// asks for pages of 999); the rest is dropped.
	static constexpr auto kMaxListRows = 1000;

	[[nodiscard]] static Login *instance();

	void initRecentlyUsed(QString text);
	void initLocalTemplates(QString text);
	void initCloudTemplates(QString text, bool unused = false);
	void initPrintTemplates(QString text);
	void initSceneTemplates(QString text);

	// Searches without waiting: once the answer lands the list is taken
	// and done runs, on the GUI thread and never inside the call. A
	// refused reply or a transfer error leaves the list as it was, and so
	// does the answer of a search that a later one of its kind overtook
	// (its done still runs).
	void searchCloudTemplates(
		QString text,
		std::function<void()> done = nullptr);
	void searchPrintTemplates(
		QString text,
		std::function<void()> done = nullptr);
	void searchSceneTemplates(
		QString text,
		SceneFilter filter,
		std::function<void()> done = nullptr);
	// The last load or search of the industry templates got no list (the
	// back end unreachable or its reply refused): their list is no result.
	[[nodiscard]] bool sceneTemplatesFailed() const;

	// Types -1 and 0 recent, 1 local, 2 cloud, 3 print records, 7 industry.
	void getTemplatesData(int type, TemplateList &list) const;
	// Types -1 and 0 recent, 1 local, 2 cloud, 3 print records, 4 industry:
	// refills the list and gives its size.
	[[nodiscard]] int getTemplatesDataSize(int type);
	[[nodiscard]] int getCloudTemplateNums();
	// The "total" of the catalogue worker's last cloud list reply; from
	// any thread, taken on the GUI thread.
	void setCloudTemplateTotal(int total);

	// Forgets the logged-in user's data in memory; the industry list stays.
	void clearCacheData();
	// Deletes the local template, recent and spreadsheet rows, the user
	// folder's cache files, the recent stickers and the spreadsheet files.
	void clearLocalUserData();

	[[nodiscard]] rpl::producer<bool> recentlyUsedIsEmpty() const;
	[[nodiscard]] rpl::producer<int> cloudTemplateNumsEvent() const;

	// The readers of the reply rows, each emptying its list first; now is
	// the key of an item without a readable "createTime".
	static void ReadCloudTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now);
	static void ReadPrintTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now);
	static void ReadSceneTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now);
	static void ReadSceneSearchTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now);

	// The industry search body.
	[[nodiscard]] static std::string SceneSearchBody(
		const QString &text,
		const SceneFilter &filter,
		int languageType);

	// The key of a "createTime" text ("yyyy-MM-dd HH:mm:ss", local time);
	// now when it does not parse.
	[[nodiscard]] static unsigned int CreateTimeKey(
		const QString &text,
		unsigned int now);

	// Puts an entry under its key; a taken key moves to the next free one
	// below, so that no entry hides another.
	static void PutBelow(
		TemplateList &list,
		unsigned int key,
		TemplateRecord record);
	// The cloud list's rule: a taken key grows by 20, then by 19 and so on
	// for at most 20 tries; after that the entry replaces the old one.
	static void PutCloud(
		TemplateList &list,
		unsigned int key,
		TemplateRecord record);

private:
	Login() = default;

	void takeUserInfo(const nlohmann::json &data, const QString &token);
	void forgetUser();
	void saveReplied(
		const QByteArray &reply,
		bool add,
		int rowId,
		bool upload,
		bool toast,
		bool sync,
		int source,
		QPointer<Graphics::View> view,
		SaveDone done);
	void saveFailed(int source, int state, int rowId, const SaveDone &done);

	mutable std::mutex _userMutex;
	QString _token;
	UserInfo _userInfo;
	LoginType _loginType = 0;
	bool userInfoLoaded = false;
	bool userInfoPending = false;
	rpl::event_stream<int> _codeResEvent;
	rpl::event_stream<int> _loginResEvent;
	rpl::event_stream<std::tuple<int, int, int, int>> _saveResEvent;
	QPointer<base::Timer> _checkTimer;

	[[nodiscard]] static unsigned int Now();

	TemplateList recentTemplates;
	TemplateList localTemplates;
	TemplateList cloudTemplates;
	TemplateList printTemplates;
	TemplateList sceneTemplates;
	bool _sceneTemplatesFailed = false;
	// The latest search of each kind: cloud, print records, industry.
	std::array<int, 3> _searches = {};

	int cloudTemplateTotal = 0;
	int cloudTemplateCount = 0;
	QString cloudSearchText;

	rpl::event_stream<bool> _recentlyUsedIsEmpty;
	rpl::event_stream<int> _cloudTemplateNumsEvent;

};

} // namespace Data
