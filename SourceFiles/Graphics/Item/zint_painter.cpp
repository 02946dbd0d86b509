/*
 * Turns barcode settings and text into zint encodings and paints them, either through a QPainter
 * or into images where a module takes whole dots. A setter that changes the encoding drops the one
 * held; the next reader fetches another from a process-wide store shared under one mutex and
 * filled both on demand and by a worker thread. Colours stay outside the encodings and are applied
 * only while painting. For whole-dot painting, first fit a layout to the space, then hand it to
 * the matching paint function.
 */
#include "Graphics/Item/zint_painter.h"

#include <QtGui/QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace Zint {
namespace {

// With half the default scale zint's vector lengths are modules.
constexpr auto kModuleScale = 0.5f;
// zint's foreground rectangles; 8 is white.
constexpr auto kWhite = 8;

// Frees the symbol with the library's own call, so the early returns in Encode release it too.
struct SymbolDeleter {
	void operator()(zint_symbol *symbol) const {
		ZBarcode_Delete(symbol);
	}
};

[[nodiscard]] int Snap(float value) {
	// Rounds to the nearest whole number, so a length of 2.9999 gives 3 where a plain cast would
	// give 2.
	return int(std::lround(value));
}

// The rows between two edges of the rectangles, each with the ones that
// cross it in their order; empty rectangles cross none.
[[nodiscard]] std::vector<QZint::Band> Bands(const std::vector<QRect> &rects) {
	// For example, rectangle 0 at y 0 with height 10 and rectangle 1 at y 0 with height 12 give
	// the edges 0, 10 and 12, and so the bands { 0, 10, { 0, 1 } } and { 10, 12, { 1 } }.
	auto edges = std::vector<int>();
	edges.reserve(2 * rects.size());
	auto byTop = std::vector<int>();
	byTop.reserve(rects.size());
	for (auto i = 0; i != int(rects.size()); ++i) {
		const auto &rect = rects[i];
		if (rect.width() > 0 && rect.height() > 0) {
			edges.push_back(rect.y());
			edges.push_back(rect.y() + rect.height());
			byTop.push_back(i);
		}
	}
	std::sort(edges.begin(), edges.end());
	// Without repeated edges each neighbouring pair spans at least one row.
	edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
	std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) {
		return rects[a].y() < rects[b].y();
	});
	auto result = std::vector<QZint::Band>();
	auto next = size_t(0);
	auto active = std::vector<int>();
	for (auto e = size_t(0); e + 1 < edges.size(); ++e) {
		const auto top = edges[e];
		// The indices are sorted by top, so one pass over them is enough: a rectangle joins once,
		// at the band that starts at its own top.
		while (next != byTop.size() && rects[byTop[next]].y() <= top) {
			active.push_back(byTop[next++]);
		}
		// The lower edge is exclusive: a rectangle at y 0 with height 10 is gone from the band
		// that starts at 10.
		active.erase(std::remove_if(active.begin(), active.end(), [&](int i) {
			return rects[i].y() + rects[i].height() <= top;
		}), active.end());
		// Rectangles joined by their top; painting needs them by index, as a later one covers an
		// earlier one.
		std::sort(active.begin(), active.end());
		// A gap between rectangles gives no band, so the bands need not touch each other.
		if (!active.empty()) {
			result.push_back({ top, edges[e + 1], active });
		}
	}
	return result;
}

} // namespace

// Everything Encode reads, and what the store compares to find an encoding. A setting that changes
// the result has to be here and in QZint::key(), or two different symbols would share one
// encoding.
struct QZint::Key {
	int symbology = 0;
	bool showText = false;
	int whitespace = 0;
	int borderWidth = 0;
	int borderType = 0;
	bool noQuietZones = false;
	bool compliantHeight = false;
	float guardDescent = 0.f;
	int inputMode = 0;
	// A negative value leaves the option as ZBarcode_Create set it.
	int option1 = -1;
	QByteArray text;
	// Part of the comparison, so that an encoding with a size but no bars isn't found by a painter
	// that needs the bars.
	bool sizeOnly = false;

	friend bool operator==(const Key &, const Key &) = default;
};

// The result for one key, shared as const between threads once it is made. The items of bars and
// moduleBars with the same index are the same rectangle, and the bands hold such indices. After an
// error the sizes stay zero and the lists empty.
struct QZint::Encoding {
	int error = 0;
	QString errorText;
	float width = 0.f;
	float height = 0.f;
	std::vector<Bar> bars;
	std::vector<QRect> moduleBars;
	std::vector<Band> moduleBands;
};

namespace {

// The encodings' lock is held for a moment at a time: a thread that finds
// it taken tries again for a little while before it sleeps, as being put
// to sleep and woken takes far longer than the wait.
[[nodiscard]] std::unique_lock<std::mutex> Acquire(std::mutex &mutex) {
	constexpr auto kTries = 256;
	for (auto i = 0; i != kTries; ++i) {
		if (mutex.try_lock()) {
			// The mutex is already held by try_lock; adopting it keeps the constructor from
			// locking a second time.
			return std::unique_lock(mutex, std::adopt_lock);
		}
#if defined(__x86_64__) || defined(__i386__)
		__builtin_ia32_pause();
#else
		std::this_thread::yield();
#endif
	}
	return std::unique_lock(mutex);
}

// Encodings made so far, the newest last, and a worker thread that makes
// the ones asked ahead. A painter asking for an encoding the worker has
// not started makes it at once; one the worker is making is waited for.
class Encodings final {
public:
	using Key = QZint::Key;
	using Encoding = QZint::Encoding;

	static Encodings &Instance() {
		// Built on the first call, which the language makes safe between threads. The object is
		// constructed in place, as a class with a mutex can't be copied or moved.
		static auto result = Encodings();
		return result;
	}

	~Encodings() {
		{
			// The flag changes under the lock, so the worker can't check it, miss the notification
			// and then sleep for good. The lock has to be released before join(), because the
			// worker needs it to leave its loop.
			const auto lock = Acquire(_mutex);
			_stop = true;
		}
		_wake.notify_all();
		if (_worker.joinable()) {
			_worker.join();
		}
	}

	// Returns the kept encoding, waits for the worker if it is busy with this very key, or makes
	// the encoding on the calling thread. The result is not null, since Encode reports failures
	// inside the encoding.
	[[nodiscard]] std::shared_ptr<const Encoding> get(const Key &key) {
		auto lock = Acquire(_mutex);
		while (true) {
			if (const auto found = find(key)) {
				return found;
			}
			const auto queued = std::find(_queue.begin(), _queue.end(), key);
			if (queued != _queue.end()) {
				// Taken off the queue, so the worker doesn't make the same encoding again.
				_queue.erase(queued);
				break;
			} else if (!_working || !(*_working == key)) {
				break;
			}
			// Waiting releases the lock, so everything is looked up anew afterwards. If the
			// encoding was forgotten in the meantime, the loop ends and this thread makes it.
			_made.wait(lock);
		}
		// Encoding is the slow part and runs unlocked, so other threads can use the store. Two
		// threads may then make the same key at once; keep() stores the first and each returns its
		// own.
		lock.unlock();
		auto result = std::shared_ptr<const Encoding>(Encode(key));
		lock = Acquire(_mutex);
		keep(key, result);
		return result;
	}

	void ahead(Key key) {
		auto wake = false;
		{
			const auto lock = Acquire(_mutex);
			if (find(key)
				|| (_working && *_working == key)
				|| std::find(_queue.begin(), _queue.end(), key) != _queue.end()) {
				return;
			}
			// A queue that holds work already woke the worker, which
			// empties it before it waits again.
			wake = _queue.empty();
			// A full queue gives up its oldest request. Nothing is lost by that, as get() makes a
			// missing encoding when it is needed.
			if (_queue.size() >= kMaxAhead) {
				_queue.pop_front();
			}
			_queue.push_back(std::move(key));
			// The thread starts with the first request. Its run() begins by taking the lock, so it
			// goes on only after this block has ended.
			if (!_worker.joinable()) {
				_worker = std::thread([this] { run(); });
			}
		}
		// Notified after the lock is released, so the worker doesn't wake only to wait for it.
		if (wake) {
			_wake.notify_one();
		}
	}

	[[nodiscard]] bool kept(const Key &key) {
		// The answer holds for this moment only: another thread may push the encoding out right
		// after.
		const auto lock = Acquire(_mutex);
		return find(key) != nullptr;
	}

	void forget() {
		// Encodings already handed out live on through their shared pointers. One the worker is
		// making is not interrupted and is kept when it is done.
		const auto lock = Acquire(_mutex);
		_kept.clear();
		_queue.clear();
	}

private:
	// With 32 encodings kept, adding one more drops the one added first, however recently it was
	// used.
	static constexpr auto kMaxKept = size_t(32);
	static constexpr auto kMaxAhead = size_t(16);

	Encodings() = default;

	// The caller holds _mutex. The search goes from the newest, which is the likeliest to be asked
	// for again.
	[[nodiscard]] std::shared_ptr<const Encoding> find(const Key &key) const {
		for (auto i = _kept.rbegin(); i != _kept.rend(); ++i) {
			if (i->first == key) {
				return i->second;
			}
		}
		return nullptr;
	}

	// The caller holds _mutex. A key already kept stays in its place with its first encoding.
	void keep(const Key &key, std::shared_ptr<const Encoding> encoding) {
		if (find(key)) {
			return;
		}
		if (_kept.size() >= kMaxKept) {
			_kept.pop_front();
		}
		_kept.emplace_back(key, std::move(encoding));
	}

	void run() {
		auto lock = Acquire(_mutex);
		while (true) {
			_wake.wait(lock, [&] { return _stop || !_queue.empty(); });
			if (_stop) {
				return;
			}
			// Set before the lock is released: from here get() waits for this key and ahead()
			// skips it, though it is in neither list.
			_working = std::move(_queue.front());
			_queue.pop_front();
			const auto key = *_working;
			lock.unlock();
			auto encoding = std::shared_ptr<const Encoding>(Encode(key));
			lock = Acquire(_mutex);
			// Kept and no longer marked as being made under one hold of the lock, so a waiting
			// thread can't see a state between the two and make the encoding again.
			keep(key, std::move(encoding));
			_working = std::nullopt;
			// Several threads may be waiting for the same key, so all are woken.
			_made.notify_all();
		}
	}

	[[nodiscard]] static std::unique_ptr<Encoding> Encode(const Key &key);

	// Guards all the fields below but the two conditions; _wake is for the worker, _made for
	// threads waiting in get().
	std::mutex _mutex;
	std::condition_variable _wake;
	std::condition_variable _made;
	std::deque<std::pair<Key, std::shared_ptr<const Encoding>>> _kept;
	std::deque<Key> _queue;
	std::optional<Key> _working;
	std::thread _worker;
	bool _stop = false;

};

// A QR Code without quiet zones, border or text is as many modules
// across and down as zint's rows and columns: its size needs no vector.
[[nodiscard]] bool SizedWithoutVector(const QZint::Key &key) {
	return key.symbology == BARCODE_QRCODE
		&& key.noQuietZones
		&& key.whitespace == 0
		&& key.borderWidth == 0
		&& key.borderType == 0
		&& !key.showText;
}

// The size of the symbol alone, its first mask forced: the mask changes
// no module count, and trying all eight is most of an encoding's time.
[[nodiscard]] std::unique_ptr<QZint::Encoding> EncodeSize(
		zint_symbol &symbol,
		const QZint::Key &key,
		const unsigned char *data) {
	// zint takes a QR Code's mask plus one in the second byte.
	constexpr auto kFirstMask = 1 << 8;
	auto result = std::make_unique<QZint::Encoding>();
	// The first mask is number 0, so the second byte holds 1 and the value is 256.
	symbol.option_3 = kFirstMask;
	result->error = ZBarcode_Encode(&symbol, data, int(key.text.size()));
	result->errorText = QString::fromUtf8(symbol.errtxt);
	// Codes below ZINT_ERROR are warnings, which still leave a usable symbol. A QR Code of version
	// 1, for one, gives 21 by 21 here.
	if (result->error < ZINT_ERROR) {
		result->width = float(symbol.width);
		result->height = float(symbol.rows);
	}
	return result;
}

// Uses a fresh zint symbol and touches none of the store's fields, which is why both callers can
// run it without the lock. A failure comes back as an encoding with an error code, not as a null
// pointer.
std::unique_ptr<QZint::Encoding> Encodings::Encode(const Key &key) {
	auto result = std::make_unique<Encoding>();
	const auto symbol = std::unique_ptr<zint_symbol, SymbolDeleter>(
		ZBarcode_Create());
	if (!symbol) {
		result->error = ZINT_ERROR_MEMORY;
		return result;
	}
	symbol->symbology = key.symbology;
	symbol->show_hrt = key.showText ? 1 : 0;
	symbol->whitespace_width = key.whitespace;
	symbol->border_width = key.borderWidth;
	symbol->output_options = key.borderType
		| (key.noQuietZones ? BARCODE_NO_QUIET_ZONES : 0)
		| (key.compliantHeight ? COMPLIANT_HEIGHT : 0);
	symbol->guard_descent = key.guardDescent;
	symbol->input_mode = key.inputMode;
	symbol->scale = kModuleScale;
	if (key.option1 >= 0) {
		symbol->option_1 = key.option1;
	}
	// The length passed to zint is counted in UTF-8 bytes, not characters: "é" counts as two.
	const auto data = reinterpret_cast<const unsigned char*>(key.text.constData());
	// The request for the size alone is only a hint: a key that needs the vector for its size gets
	// the full encoding.
	if (key.sizeOnly && SizedWithoutVector(key)) {
		return EncodeSize(*symbol, key, data);
	}
	result->error = ZBarcode_Encode(symbol.get(), data, int(key.text.size()));
	if (result->error < ZINT_ERROR) {
		const auto vector = ZBarcode_Buffer_Vector(symbol.get(), 0);
		// Only an error of the vector step replaces the code, so a warning from the encoding isn't
		// overwritten by a success.
		if (vector >= ZINT_ERROR) {
			result->error = vector;
		}
	}
	result->errorText = QString::fromUtf8(symbol->errtxt);
	if (result->error >= ZINT_ERROR || !symbol->vector) {
		return result;
	}
	result->width = symbol->vector->width;
	result->height = symbol->vector->height;
	// Both lists grow together and in zint's order; the bands and the painting functions rely on
	// the matching indices.
	for (auto rect = symbol->vector->rectangles; rect; rect = rect->next) {
		result->bars.push_back(QZint::Bar{
			.x = rect->x,
			.y = rect->y,
			.width = rect->width,
			.height = rect->height,
			.background = (rect->colour == kWhite),
		});
		result->moduleBars.emplace_back(
			Snap(rect->x),
			Snap(rect->y),
			Snap(rect->width),
			Snap(rect->height));
	}
	result->moduleBands = Bands(result->moduleBars);
	return result;
}

// Fills whole-dot rectangles of a premultiplied image as QPainter's
// fillRect does with antialiasing off: an opaque colour replaces the
// pixels, a transparent one leaves them, any other is painted.
class DotFiller final {
public:
	explicit DotFiller(QImage &image) : _image(image) {
	}

	void fill(const QRect &rect, const QColor &color) {
		const auto alpha = color.alpha();
		if (alpha == 0) {
			return;
		} else if (alpha != 255) {
			// The painter is opened at the first translucent colour, so opaque fills alone don't
			// pay for it.
			if (!_painter) {
				_painter.emplace(&_image);
				_painter->setRenderHint(QPainter::Antialiasing, false);
			}
			_painter->fillRect(rect, color);
			return;
		}
		// The rows are written directly, without the clipping a painter does, so the rectangle has
		// to be cut to the image first.
		const auto area = rect.intersected(_image.rect());
		if (area.isEmpty()) {
			return;
		}
		// For an opaque colour the premultiplied value equals the plain one, so it can be stored
		// in the image as it is.
		const auto pixel = color.rgba();
		for (auto y = area.top(); y <= area.bottom(); ++y) {
			const auto line = reinterpret_cast<uint32_t*>(_image.scanLine(y));
			std::fill_n(line + area.left(), area.width(), pixel);
		}
	}

private:
	QImage &_image;
	std::optional<QPainter> _painter;

};

// One rectangle of dots and whether it takes the background colour.
struct DotBar {
	QRect rect;
	bool background = false;
};

// Fills of opaque and fully transparent colours need no painter.
[[nodiscard]] bool PlainColor(const QColor &color) {
	const auto alpha = color.alpha();
	return alpha == 0 || alpha == 255;
}

// The bars filled, in their order, into a premultiplied image whose
// pixels are all written: as DotFiller over a transparent image, for
// plain colours. The rows between two bar edges look the same, so each
// such band is painted once and copied down.
void FillBands(
		QImage &image,
		std::vector<DotBar> &bars,
		const QColor &fg,
		const QColor &bg) {
	const auto width = image.width();
	const auto height = image.height();
	const auto bounds = image.rect();
	// The image's own top and bottom are edges too, so the bands cover all its rows, and old
	// pixels of a reused image are overwritten even where there is no bar.
	auto edges = std::vector<int>{ 0, height };
	edges.reserve(2 * bars.size() + 2);
	auto kept = size_t(0);
	// Packs the visible bars to the front of the same vector in their order. The write position
	// can't pass the one being read, but the caller's list is changed.
	for (auto &bar : bars) {
		const auto color = bar.background ? bg : fg;
		if (color.alpha() == 0) {
			continue;
		}
		bar.rect = bar.rect.intersected(bounds);
		if (bar.rect.isEmpty()) {
			continue;
		}
		edges.push_back(bar.rect.top());
		// QRect::bottom() is the last row inside: a bar from row 3 with height 4 has bottom 6, and
		// its edge is 7.
		edges.push_back(bar.rect.bottom() + 1);
		bars[kept++] = bar;
	}
	bars.resize(kept);
	std::sort(edges.begin(), edges.end());
	edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

	// Bars by their top; the ones crossing a band are taken in their own
	// order, so that a later bar covers an earlier one as it did.
	auto byTop = std::vector<int>(bars.size());
	for (auto i = 0; i != int(bars.size()); ++i) {
		byTop[i] = i;
	}
	std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) {
		return bars[a].rect.top() < bars[b].rect.top();
	});
	auto next = size_t(0);
	auto active = std::vector<int>();
	const auto fgPixel = fg.rgba();
	const auto bgPixel = bg.rgba();
	const auto bits = image.bits();
	const auto perLine = image.bytesPerLine();
	const auto rowBytes = size_t(width) * sizeof(uint32_t);
	for (auto e = size_t(0); e + 1 < edges.size(); ++e) {
		const auto top = edges[e];
		const auto bottom = edges[e + 1];
		auto added = false;
		while (next != byTop.size() && bars[byTop[next]].rect.top() <= top) {
			active.push_back(byTop[next++]);
			added = true;
		}
		active.erase(std::remove_if(active.begin(), active.end(), [&](int i) {
			return bars[i].rect.bottom() < top;
		}), active.end());
		// Removing bars keeps the others in order, so sorting is needed only after one has joined.
		if (added) {
			std::sort(active.begin(), active.end());
		}
		const auto line = reinterpret_cast<uint32_t*>(bits + top * perLine);
		// The row is cleared before the bars are laid on it, as its old pixels would show between
		// them.
		std::fill_n(line, width, 0u);
		for (const auto i : active) {
			const auto &bar = bars[i];
			std::fill_n(
				line + bar.rect.left(),
				bar.rect.width(),
				bar.background ? bgPixel : fgPixel);
		}
		for (auto y = top + 1; y < bottom; ++y) {
			std::memcpy(bits + y * perLine, line, rowBytes);
		}
	}
}

} // namespace

QZint::QZint() = default;

QZint::~QZint() = default;

// Lets go only of this object's hold on the encoding; the store may still keep it, so setting the
// old value back can find it again.
void QZint::changed() {
	_encoding = nullptr;
	++_generation;
}

void QZint::setSymbol(int symbology) {
	if (_symbology != symbology) {
		_symbology = symbology;
		changed();
	}
}

void QZint::setShowText(bool show) {
	if (_showText != show) {
		_showText = show;
		changed();
	}
}

void QZint::setWhitespace(int width) {
	if (_whitespace != width) {
		_whitespace = width;
		changed();
	}
}

void QZint::setBorderWidth(int width) {
	if (_borderWidth != width) {
		_borderWidth = width;
		changed();
	}
}

void QZint::setBorderTypeValue(int type) {
	if (_borderType != type) {
		_borderType = type;
		changed();
	}
}

void QZint::setNoQuietZones(bool noQuietZones) {
	if (_noQuietZones != noQuietZones) {
		_noQuietZones = noQuietZones;
		changed();
	}
}

void QZint::setCompliantHeight(bool compliant) {
	if (_compliantHeight != compliant) {
		_compliantHeight = compliant;
		changed();
	}
}

void QZint::setGuardDescent(float descent) {
	if (_guardDescent != descent) {
		_guardDescent = descent;
		changed();
	}
}

void QZint::setTextGap(float gap) {
	// zint 2.11 knows no text gap; the element draws its own text.
	(void)gap;
}

void QZint::setGuardWhitespace(bool whitespace) {
	// zint 2.11 knows no whitespace beside the EAN/UPC guards.
	(void)whitespace;
}

// No changed() here: encodings hold no colours, so one encoding serves any pair of them.
void QZint::setFgColor(const QColor &color) {
	_fg = color;
}

void QZint::setBgColor(const QColor &color) {
	_bg = color;
}

void QZint::setInputMode(int mode) {
	if (_inputMode != mode) {
		_inputMode = mode;
		changed();
	}
}

void QZint::setText(const QString &text) {
	auto bytes = text.toUtf8();
	if (_text != bytes) {
		_text = std::move(bytes);
		changed();
	}
}

void QZint::setOption1(int option) {
	if (_option1 != option) {
		_option1 = option;
		changed();
	}
}

QZint::Key QZint::key() const {
	return Key{
		.symbology = _symbology,
		.showText = _showText,
		.whitespace = _whitespace,
		.borderWidth = _borderWidth,
		.borderType = _borderType,
		.noQuietZones = _noQuietZones,
		.compliantHeight = _compliantHeight,
		.guardDescent = _guardDescent,
		.inputMode = _inputMode,
		.option1 = _option1,
		.text = _text,
		.sizeOnly = _sizeOnly,
	};
}

void QZint::setSizeOnly(bool sizeOnly) {
	if (_sizeOnly != sizeOnly) {
		_sizeOnly = sizeOnly;
		changed();
	}
}

// After this _encoding is not null, even when zint failed. Each reader calls it first, so several
// setters in a row cost one encoding.
void QZint::ensureEncoded() {
	if (!_encoding) {
		_encoding = Encodings::Instance().get(key());
	}
}

void QZint::encodeAhead() const {
	// Only places the request; this object's _encoding stays as it is. A later reader with the
	// same settings picks the result up from the store.
	Encodings::Instance().ahead(key());
}

bool QZint::encodingKept() const {
	return Encodings::Instance().kept(key());
}

void QZint::ForgetEncodings() {
	Encodings::Instance().forget();
}

// True also for symbols made with a warning. The check for positive sizes is what lets the
// painting code divide by the width and height.
bool QZint::encode() {
	ensureEncoded();
	return _encoding->error < ZINT_ERROR
		&& _encoding->width > 0.f
		&& _encoding->height > 0.f;
}

int QZint::getError() {
	ensureEncoded();
	return _encoding->error;
}

QString QZint::lastError() {
	ensureEncoded();
	return _encoding->errorText;
}

float QZint::vectorWidth() {
	ensureEncoded();
	return _encoding->width;
}

float QZint::vectorHeight() {
	ensureEncoded();
	return _encoding->height;
}

// The reference points into the encoding held here, so a setter that changes the symbol may leave
// it dangling. The list can be empty for an encoding of the size alone.
const std::vector<QZint::Bar> &QZint::bars() {
	ensureEncoded();
	return _encoding->bars;
}

const std::vector<QRect> &QZint::moduleBars() {
	ensureEncoded();
	return _encoding->moduleBars;
}

const std::vector<QZint::Band> &QZint::moduleBands() {
	ensureEncoded();
	return _encoding->moduleBands;
}

void QZint::render(
		QPainter &painter,
		const QRectF &rect,
		Qt::AspectRatioMode mode) {
	if (!encode() || rect.isEmpty()) {
		return;
	}
	const auto width = _encoding->width;
	const auto height = _encoding->height;
	auto sx = rect.width() / width;
	auto sy = rect.height() / height;
	auto origin = rect.topLeft();
	// A 20 by 10 symbol in a 100 by 100 rectangle has the scales 5 and 10. Keeping it inside takes
	// 5 and moves it down by 25; expanding takes 10 and starts it 50 to the left, past the
	// rectangle's edge.
	if (mode != Qt::IgnoreAspectRatio) {
		const auto scale = (mode == Qt::KeepAspectRatio)
			? std::min(sx, sy)
			: std::max(sx, sy);
		sx = sy = scale;
		origin += QPointF(
			(rect.width() - width * scale) / 2.,
			(rect.height() - height * scale) / 2.);
	}
	if (_bg.alpha() > 0) {
		painter.fillRect(
			QRectF(origin, QSizeF(width * sx, height * sy)),
			_bg);
	}
	for (const auto &bar : _encoding->bars) {
		painter.fillRect(
			QRectF(
				origin.x() + bar.x * sx,
				origin.y() + bar.y * sy,
				bar.width * sx,
				bar.height * sy),
			bar.background ? _bg : _fg);
	}
}

std::optional<DotLayout> FitWholeDots(
		QSizeF modules,
		QSize dots,
		bool squareModules) {
	// For example, 21 by 21 modules in 100 by 90 dots give 4 dots each way, an 84 by 84 symbol and
	// the offset (8, 3).
	if (modules.width() <= 0. || modules.height() <= 0.) {
		return std::nullopt;
	}
	auto across = int(std::floor(dots.width() / modules.width()));
	auto down = int(std::floor(dots.height() / modules.height()));
	// The smaller count is used for both directions, so the symbol still fits: 30 by 10 modules in
	// 100 by 50 dots allow 3 and 5, and get 3.
	if (squareModules) {
		across = down = std::min(across, down);
	}
	// Less than one dot for a module can't be painted in whole dots; the caller gets no layout.
	if (across < 1 || down < 1) {
		return std::nullopt;
	}
	const auto width = int(std::lround(modules.width() * across));
	const auto height = int(std::lround(modules.height() * down));
	return DotLayout{
		.moduleWidth = across,
		.moduleHeight = down,
		.offset = QPoint(
			(dots.width() - width) / 2,
			(dots.height() - height) / 2),
	};
}

std::optional<DotLayout> FitWholeDotsAcross(float modules, QSize dots) {
	if (modules <= 0.f || dots.height() < 1) {
		return std::nullopt;
	}
	// 95 modules in 200 dots get 2 dots each, take 190 and start at 5.
	const auto across = int(std::floor(dots.width() / double(modules)));
	if (across < 1) {
		return std::nullopt;
	}
	const auto width = int(std::lround(modules * across));
	// The zero module height means the rows aren't counted in modules: such a layout is for
	// PaintWholeDotsAcross, which spreads the bars over the full height.
	return DotLayout{
		.moduleWidth = across,
		.moduleHeight = 0,
		.offset = QPoint((dots.width() - width) / 2, 0),
	};
}

namespace {

// An image of the size, on the pixels of the one given when nothing else
// holds them: a code painted row after row keeps its memory. Its pixels
// are left as they are.
[[nodiscard]] QImage DotImage(QSize dots, QImage &&reuse) {
	// Pixels shared with another image would be copied at the first write, only to be overwritten,
	// so a new image is taken then. Either way the contents are undefined for the caller, who has
	// to write all of them.
	return (reuse.size() == dots
		&& reuse.format() == QImage::Format_ARGB32_Premultiplied
		&& reuse.devicePixelRatio() == 1.
		&& reuse.isDetached())
		? std::move(reuse)
		: QImage(dots, QImage::Format_ARGB32_Premultiplied);
}

// The same, made transparent.
[[nodiscard]] QImage TransparentImage(QSize dots, QImage &&reuse) {
	auto result = DotImage(dots, std::move(reuse));
	result.fill(Qt::transparent);
	return result;
}

} // namespace

QImage PaintWholeDots(
		QZint &symbol,
		QSize dots,
		const DotLayout &layout,
		QImage reuse) {
	// A failed encoding or an empty size gives a null image, not a transparent one.
	if (!symbol.encode() || dots.isEmpty()) {
		return QImage();
	}
	const auto mx = layout.moduleWidth;
	const auto my = layout.moduleHeight;
	if (PlainColor(symbol.fgColor()) && PlainColor(symbol.bgColor())) {
		// Every module row band of the symbol is painted once and copied
		// down over its dots; the rows outside the bands are transparent.
		const auto &modules = symbol.moduleBars();
		const auto &bars = symbol.bars();
		const auto fg = symbol.fgColor();
		const auto bg = symbol.bgColor();
		const auto fgPixel = fg.rgba();
		const auto bgPixel = bg.rgba();
		auto result = DotImage(dots, std::move(reuse));
		const auto width = dots.width();
		const auto height = dots.height();
		const auto bits = result.bits();
		const auto perLine = result.bytesPerLine();
		const auto row = [&](int y) {
			return reinterpret_cast<uint32_t*>(bits + y * perLine);
		};
		// The first row not written yet. The bands come from top to bottom without overlapping, so
		// it only moves down, and the gaps before, between and after them are cleared on the way.
		auto written = 0;
		for (const auto &band : symbol.moduleBands()) {
			// With the offset 3 and 4 dots for a module, the band from 2 to 3 covers the rows 11
			// to 14: row 11 is painted and copied to the other three. Bands partly outside the
			// image are cut to it.
			const auto top = std::max(layout.offset.y() + band.top * my, 0);
			const auto bottom = std::min(
				layout.offset.y() + band.bottom * my,
				height);
			if (top >= bottom) {
				continue;
			}
			for (; written < top; ++written) {
				std::fill_n(row(written), width, 0u);
			}
			const auto line = row(top);
			std::fill_n(line, width, 0u);
			for (const auto i : band.bars) {
				const auto background = bars[i].background;
				// A transparent bar is skipped, not written as zeros, which would erase the bars
				// under it.
				if ((background ? bg : fg).alpha() == 0) {
					continue;
				}
				const auto &bar = modules[i];
				const auto left = std::max(layout.offset.x() + bar.x() * mx, 0);
				const auto right = std::min(
					layout.offset.x() + (bar.x() + bar.width()) * mx,
					width);
				if (left < right) {
					std::fill_n(
						line + left,
						right - left,
						background ? bgPixel : fgPixel);
				}
			}
			for (auto y = top + 1; y < bottom; ++y) {
				std::memcpy(row(y), line, size_t(width) * sizeof(uint32_t));
			}
			written = bottom;
		}
		for (; written < height; ++written) {
			std::fill_n(row(written), width, 0u);
		}
		return result;
	}
	// A translucent colour blends with what lies below, so here the image starts out transparent
	// and the bars are painted one by one in their order.
	auto result = TransparentImage(dots, std::move(reuse));
	auto filler = DotFiller(result);
	for (const auto &bar : symbol.bars()) {
		filler.fill(
			QRect(
				layout.offset.x() + Snap(bar.x) * mx,
				layout.offset.y() + Snap(bar.y) * my,
				Snap(bar.width) * mx,
				Snap(bar.height) * my),
			bar.background ? symbol.bgColor() : symbol.fgColor());
	}
	return result;
}

QImage PaintWholeDotsAcross(
		QZint &symbol,
		QSize dots,
		const DotLayout &layout,
		int guardRows,
		QImage reuse) {
	if (!symbol.encode() || dots.isEmpty()) {
		return QImage();
	}
	const auto full = symbol.vectorHeight();
	const auto rows = dots.height();
	// Bars that don't reach the symbol's bottom end guardRows above it: 50 rows with 5 for the
	// guards give 45. A guardRows larger than the height still leaves one row, and a negative one
	// is taken as none. The empty size was turned away above, so the upper limit is at least 1.
	const auto shorter = std::clamp(rows - guardRows, 1, rows);
	const auto mx = layout.moduleWidth;
	if (PlainColor(symbol.fgColor()) && PlainColor(symbol.bgColor())) {
		const auto &modules = symbol.moduleBars();
		const auto &bars = symbol.bars();
		auto dotted = std::vector<DotBar>();
		dotted.reserve(modules.size());
		for (auto i = size_t(0); i != modules.size(); ++i) {
			const auto &bar = bars[i];
			// The top scales with the height: y 10 in a symbol 50 high, painted over 100 rows,
			// starts at row 20.
			const auto top = int(std::lround(bar.y / full * rows));
			// The small tolerance absorbs float rounding: a bar ending at 49.995 of 50 still
			// counts as reaching the bottom.
			const auto reaches = (bar.y + bar.height) >= full - 0.01f;
			const auto bottom = reaches ? rows : shorter;
			// A bar that starts at or below the shortened end has no rows left.
			if (bottom <= top) {
				continue;
			}
			dotted.push_back({
				QRect(
					layout.offset.x() + modules[i].x() * mx,
					top,
					modules[i].width() * mx,
					bottom - top),
				bar.background,
			});
		}
		auto result = DotImage(dots, std::move(reuse));
		FillBands(result, dotted, symbol.fgColor(), symbol.bgColor());
		return result;
	}
	auto result = TransparentImage(dots, std::move(reuse));
	// The same geometry as above, for colours that have to be blended.
	auto filler = DotFiller(result);
	for (const auto &bar : symbol.bars()) {
		const auto top = int(std::lround(bar.y / full * rows));
		const auto reaches = (bar.y + bar.height) >= full - 0.01f;
		const auto bottom = reaches ? rows : shorter;
		if (bottom <= top) {
			continue;
		}
		filler.fill(
			QRect(
				layout.offset.x() + Snap(bar.x) * mx,
				top,
				Snap(bar.width) * mx,
				bottom - top),
			bar.background ? symbol.bgColor() : symbol.fgColor());
	}
	return result;
}

QImage PaintStretched(QZint &symbol, QSize size) {
	auto result = QImage(size, QImage::Format_ARGB32_Premultiplied);
	result.fill(Qt::transparent);
	{
		// The inner block ends the painter before the image is returned. Without antialiasing the
		// edges stay hard, but neighbouring modules may differ by a dot. If the encoding fails,
		// render() paints nothing and the image stays transparent.
		auto painter = QPainter(&result);
		painter.setRenderHint(QPainter::Antialiasing, false);
		symbol.render(painter, QRectF(QPointF(), QSizeF(size)), Qt::IgnoreAspectRatio);
	}
	return result;
}

} // namespace Zint
