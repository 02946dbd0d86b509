/*
 * Queries the X server through libxcb functions that are looked up at run time. The lookup helpers
 * at the top give function pointers, which each query tests before use; GetProperty and GetAtom
 * then serve the window manager queries built on them. Most queries block for a round trip on the
 * connection the caller passes in, while GetWindowManagerName opens and closes one of its own.
 * GetTimestamp works asynchronously: it provokes a property change on the root window and leaves a
 * TimestampRequest to catch the notification in Qt's event loop.
 */
#include "base/platform/linux/base_linux_xcb_utilities.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>

namespace base::Platform::XCB {
namespace {

// Counted in 32-bit units, as the protocol counts property offsets and lengths, so one page is at
// most 4096 bytes.
constexpr auto kPropertyPage = std::uint32_t(1024);

// The handle is kept for the life of the process. A failed load is remembered as well, so it is
// not tried again.
void *Library() {
	static const auto result = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
	return result;
}

// Null when either the library or the symbol is missing, so a caller must test the pointer before
// calling through it.
template <typename Function>
Function Symbol(const char *name) {
	const auto library = Library();
	return library
		? reinterpret_cast<Function>(dlsym(library, name))
		: nullptr;
}

// Function_<name>() gives the libxcb function, looked up on first use.
#define BASE_XCB_FUNCTION(name) \
	decltype(&::name) Function_##name() { \
		static const auto result = Symbol<decltype(&::name)>(#name); \
		return result; \
	}

// The xcb header supplies only the types here: decltype does not evaluate the name, so these lines
// need no linking against libxcb.
BASE_XCB_FUNCTION(xcb_change_property)
BASE_XCB_FUNCTION(xcb_connect)
BASE_XCB_FUNCTION(xcb_connection_has_error)
BASE_XCB_FUNCTION(xcb_delete_property)
BASE_XCB_FUNCTION(xcb_disconnect)
BASE_XCB_FUNCTION(xcb_flush)
BASE_XCB_FUNCTION(xcb_get_extension_data)
BASE_XCB_FUNCTION(xcb_get_setup)
BASE_XCB_FUNCTION(xcb_setup_roots_iterator)
BASE_XCB_FUNCTION(xcb_intern_atom)
BASE_XCB_FUNCTION(xcb_intern_atom_reply)
BASE_XCB_FUNCTION(xcb_get_property)
BASE_XCB_FUNCTION(xcb_get_property_reply)
BASE_XCB_FUNCTION(xcb_get_property_value)
BASE_XCB_FUNCTION(xcb_get_property_value_length)

#undef BASE_XCB_FUNCTION

using PropertyReply = EventReply<xcb_get_property_reply_t>;

// The first page of a window's property, when it has the type and format.
PropertyReply GetProperty(
		xcb_connection_t *connection,
		std::uint32_t window,
		std::uint32_t property,
		std::uint32_t type,
		std::uint8_t format,
		std::uint32_t offset = 0) {
	const auto getProperty = Function_xcb_get_property();
	const auto propertyReply = Function_xcb_get_property_reply();
	if (!connection || !getProperty || !propertyReply) {
		return nullptr;
	}
	// The 0 after the connection is the delete flag: reading leaves the property in place.
	const auto cookie = getProperty(
		connection,
		0,
		window,
		property,
		type,
		offset,
		kPropertyPage);
	// Blocks until the server answers. With no place given for an error, a failed request shows
	// only as a null reply.
	auto result = PropertyReply(propertyReply(connection, cookie, nullptr));
	// A property that is not set still yields a reply, with type None and format 0, so a non-null
	// reply alone does not mean there is a value.
	return (result && result->type == type && result->format == format)
		? std::move(result)
		: nullptr;
}

// Waits for the notification of a change to the property from the event
// loop, at most the bound; then deletes the property and answers.
class TimestampRequest final
	: public QObject
	, public QAbstractNativeEventFilter {
public:
	// The application is the parent, so a request still waiting at shutdown is destroyed with it,
	// and done is then not called.
	TimestampRequest(
		xcb_connection_t *connection,
		std::uint32_t window,
		std::uint32_t property,
		std::function<void(std::optional<std::uint32_t>)> done,
		int timeoutMs)
	: QObject(QCoreApplication::instance())
	, _connection(connection)
	, _window(window)
	, _property(property)
	, _done(std::move(done)) {
		QCoreApplication::instance()->installNativeEventFilter(this);
		// With this object as the context, the timeout is dropped if the request is destroyed
		// first. A negative bound counts as 0.
		QTimer::singleShot(std::max(timeoutMs, 0), this, [=, this] {
			finish(std::nullopt);
		});
	}
	~TimestampRequest() {
		if (const auto application = QCoreApplication::instance()) {
			application->removeNativeEventFilter(this);
		}
	}

	// Returns false on every path, so Qt goes on handling the events seen here.
	bool nativeEventFilter(
			const QByteArray &eventType,
			void *message,
			long *) override {
		if (_finished) {
			return false;
		} else if (Function_xcb_connection_has_error()(_connection)) {
			finish(std::nullopt);
		} else if (eventType == "xcb_generic_event_t") {
			const auto event = static_cast<xcb_generic_event_t*>(message);
			// The top bit marks an event sent by another client and is masked off before
			// comparing: 156 becomes 28, the code of a property notification.
			if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
				const auto notify
					= reinterpret_cast<xcb_property_notify_event_t*>(event);
				if (notify->window == _window && notify->atom == _property) {
					finish(notify->time);
				}
			}
		}
		return false;
	}

private:
	// Inside the filter or the timer: the answer goes on from the loop.
	void finish(std::optional<std::uint32_t> time) {
		// The notification, the timeout and a connection error can each get here; the first one
		// decides the answer.
		if (_finished) {
			return;
		}
		_finished = true;
		_time = time;
		// Queued because complete() deletes this object, which must not happen while its own
		// filter or timer handler is still running.
		QMetaObject::invokeMethod(this, [this] {
			complete();
		}, Qt::QueuedConnection);
	}
	void complete() {
		// The filter goes first, so the notification caused by the deletion below no longer
		// reaches this object.
		QCoreApplication::instance()->removeNativeEventFilter(this);
		if (!Function_xcb_connection_has_error()(_connection)) {
			Function_xcb_delete_property()(_connection, _window, _property);
			Function_xcb_flush()(_connection);
		}
		// The members end with the object, so the callback and the time move to locals. Calling
		// done last lets it start another request freely.
		const auto done = std::move(_done);
		const auto time = _time;
		delete this;
		if (done) {
			done(time);
		}
	}

	// Borrowed from the caller and not closed here, so it has to outlive the request.
	xcb_connection_t *_connection = nullptr;
	std::uint32_t _window = 0;
	std::uint32_t _property = 0;
	std::function<void(std::optional<std::uint32_t>)> _done;
	std::optional<std::uint32_t> _time;
	bool _finished = false;

};

} // namespace

// Qt keeps ownership of the connection, so callers must not disconnect it.
xcb_connection_t *GetConnectionFromQt() {
	const auto native = QGuiApplication::platformNativeInterface();
	return native
		? static_cast<xcb_connection_t*>(
			native->nativeResourceForIntegration("connection"))
		: nullptr;
}

// Takes the first screen of the connection's setup data. That data belongs to the connection and
// is not freed here.
std::optional<std::uint32_t> GetRootWindow(xcb_connection_t *connection) {
	const auto getSetup = Function_xcb_get_setup();
	const auto rootsIterator = Function_xcb_setup_roots_iterator();
	if (!connection || !getSetup || !rootsIterator) {
		return std::nullopt;
	}
	const auto setup = getSetup(connection);
	if (!setup) {
		return std::nullopt;
	}
	const auto screen = rootsIterator(setup);
	if (!screen.rem || !screen.data) {
		return std::nullopt;
	}
	return screen.data->root;
}

std::optional<std::uint32_t> GetAtom(
		xcb_connection_t *connection,
		const QString &name) {
	const auto intern = Function_xcb_intern_atom();
	const auto internReply = Function_xcb_intern_atom_reply();
	if (!connection || !intern || !internReply) {
		return std::nullopt;
	}
	const auto utf8 = name.toUtf8();
	// The 0 is the only-if-exists flag: an unknown name is created on the server. Getting an atom
	// therefore does not show that anyone supports it.
	const auto cookie = intern(connection, 0, utf8.size(), utf8.constData());
	const auto reply = EventReply<xcb_intern_atom_reply_t>(
		internReply(connection, cookie, nullptr));
	if (!reply) {
		return std::nullopt;
	}
	return reply->atom;
}

std::vector<std::uint32_t> GetWMSupported(
		xcb_connection_t *connection,
		std::uint32_t root) {
	const auto propertyValue = Function_xcb_get_property_value();
	const auto valueLength = Function_xcb_get_property_value_length();
	if (!propertyValue || !valueLength) {
		return {};
	}
	const auto supported = GetAtom(connection, "_NET_SUPPORTED");
	if (!supported) {
		return {};
	}
	auto result = std::vector<std::uint32_t>();
	auto offset = std::uint32_t(0);
	auto remaining = std::uint32_t(0);
	do {
		const auto reply = GetProperty(
			connection,
			root,
			*supported,
			XCB_ATOM_ATOM,
			32,
			offset);
		if (!reply) {
			break;
		}
		// The length is in bytes and an atom takes 4, so count is also the step in offset units.
		// With 1500 atoms the first page gives 1024 and leaves 1904 bytes, and the second starts
		// at offset 1024 and gives the other 476.
		const auto count = std::uint32_t(valueLength(reply.get())) / 4;
		const auto values = static_cast<const std::uint32_t*>(
			propertyValue(reply.get()));
		result.insert(result.end(), values, values + count);
		offset += count;
		remaining = reply->bytes_after;

		// A page without values would never advance.
	} while (remaining > 0 && offset > 0);
	return result;
}

// Reads the whole list again on each call, so the answer follows a change of window manager at the
// price of several round trips.
bool IsSupportedByWM(xcb_connection_t *connection, const QString &atomName) {
	if (!connection) {
		return false;
	}
	const auto root = GetRootWindow(connection);
	if (!root) {
		return false;
	}
	const auto atom = GetAtom(connection, atomName);
	if (!atom) {
		return false;
	}
	const auto supported = GetWMSupported(connection, *root);
	return std::find(supported.begin(), supported.end(), *atom)
		!= supported.end();
}

bool IsExtensionPresent(
		xcb_connection_t *connection,
		xcb_extension_t *extension) {
	const auto extensionData = Function_xcb_get_extension_data();
	if (!connection || !extensionData) {
		return false;
	}
	// The data belongs to the connection's extension cache, so unlike the replies it is not
	// wrapped in EventReply and must not be freed.
	const auto data = extensionData(connection, extension);
	return data && data->present;
}

std::optional<std::uint32_t> GetSupportingWMCheck(
		xcb_connection_t *connection,
		std::uint32_t root) {
	const auto propertyValue = Function_xcb_get_property_value();
	const auto valueLength = Function_xcb_get_property_value_length();
	const auto check = GetAtom(connection, "_NET_SUPPORTING_WM_CHECK");
	if (!check || !propertyValue || !valueLength) {
		return std::nullopt;
	}
	const auto reply = GetProperty(
		connection,
		root,
		*check,
		XCB_ATOM_WINDOW,
		32);
	// An empty property can still have the right type and format, so the length is checked before
	// the value is read.
	if (!reply || valueLength(reply.get()) < 4) {
		return std::nullopt;
	}
	return *static_cast<const std::uint32_t*>(propertyValue(reply.get()));
}

QString GetWindowManagerName() {
	const auto connect = Function_xcb_connect();
	const auto hasError = Function_xcb_connection_has_error();
	const auto disconnect = Function_xcb_disconnect();
	const auto propertyValue = Function_xcb_get_property_value();
	const auto valueLength = Function_xcb_get_property_value_length();
	if (!connect || !hasError || !disconnect
		|| !propertyValue || !valueLength) {
		return QString();
	}
	using Connection = std::unique_ptr<
		xcb_connection_t,
		void(*)(xcb_connection_t*)>;
	// xcb_connect() returns an object even when connecting fails. It has to be tested with
	// hasError, and the owner disconnects it on every return below.
	const auto owned = Connection(connect(nullptr, nullptr), disconnect);
	const auto connection = owned.get();
	if (!connection || hasError(connection)) {
		return QString();
	}
	const auto root = GetRootWindow(connection);
	const auto window = root
		? GetSupportingWMCheck(connection, *root)
		: std::nullopt;
	const auto name = GetAtom(connection, "_NET_WM_NAME");
	const auto utf8 = GetAtom(connection, "UTF8_STRING");
	if (!window || !name || !utf8) {
		return QString();
	}
	const auto reply = GetProperty(connection, *window, *name, *utf8, 8);
	return reply
		? QString::fromUtf8(
			static_cast<const char*>(propertyValue(reply.get())),
			valueLength(reply.get()))
		: QString();
}

void GetTimestamp(
		std::function<void(std::optional<std::uint32_t>)> done,
		int timeoutMs) {
	const auto changeProperty = Function_xcb_change_property();
	const auto deleteProperty = Function_xcb_delete_property();
	const auto flush = Function_xcb_flush();
	const auto hasError = Function_xcb_connection_has_error();
	const auto application = QCoreApplication::instance();
	// Without an application there is no event loop to queue on, so here done runs before the
	// function returns.
	if (!application) {
		if (done) {
			done(std::nullopt);
		}
		return;
	}
	// Moves done into the queued call, so it can be used once and each use must be followed by a
	// return.
	const auto fail = [&] {
		QMetaObject::invokeMethod(application, [done = std::move(done)] {
			if (done) {
				done(std::nullopt);
			}
		}, Qt::QueuedConnection);
	};
	// TimestampRequest calls some of these functions without testing them, so they must all be
	// found before one is created.
	if (!changeProperty || !deleteProperty || !flush || !hasError) {
		fail();
		return;
	}
	const auto connection = GetConnectionFromQt();
	const auto root = connection
		? GetRootWindow(connection)
		: std::nullopt;
	const auto property = root
		? GetAtom(connection, "CLIP_TEMPORARY")
		: std::nullopt;
	if (!property) {
		fail();
		return;
	}

	// Appending nothing still makes the server notify with its time.
	changeProperty(
		connection,
		XCB_PROP_MODE_APPEND,
		*root,
		*property,
		XCB_ATOM_INTEGER,
		32,
		0,
		nullptr);
	// xcb buffers requests. Left in the buffer, the change might not reach the server before the
	// timeout.
	flush(connection);

	// Owned by the application; it deletes itself once it has answered.
	new TimestampRequest(
		connection,
		*root,
		*property,
		std::move(done),
		timeoutMs);
}

} // namespace base::Platform::XCB
