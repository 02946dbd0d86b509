/*
 * Shows a number computed as start plus index times increment, held to the int range, between a
 * prefix and a suffix. The index comes from the scene's current row when an element is new, and
 * setIndex() moves it later; next() and last() step the number directly and leave the index alone.
 * Each setter changes its field first, recomputes the number if that field enters into it, and
 * ends in updateText(), which rebuilds the shown text, so text and fields stay in step.
 */
#include "Graphics/Item/item_serial_number.h"

#include "Graphics/Item/item_json.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"

#include <QtWidgets/QGraphicsSceneMouseEvent>

#include <cstdlib>
#include <limits>

namespace Graphics::Item {
namespace {

constexpr auto kSerialNumberType = 13;

// Callers add and multiply in 64 bits and narrow here, so an overflowing number stays at the int
// limit instead of wrapping: 2147483647 stepped by 1 remains 2147483647.
[[nodiscard]] int Held(std::int64_t value) {
	return int(std::clamp(
		value,
		std::int64_t(std::numeric_limits<int>::min()),
		std::int64_t(std::numeric_limits<int>::max())));
}

} // namespace

SerialNumber::SerialNumber(const QPointF &pos, QGraphicsItem *parent)
: Text(pos, QString(), false, false, false, false, false, parent) {
	serialNoStart = 1;
	serialNoIncrement = 1;
	serialNoPrefix = QString();
	serialNoSuffix = QString();
	serialNoLength = 1;
	setMatchSerialNumber(true);
	// Without a scene the row counts as -1, which the max() below turns into index 0. Start 1 and
	// increment 1 then show 1; row 4 would show 5.
	const auto scene = CurrentScene();
	const auto row = scene ? scene->getExcelCurrentInt() : -1;
	setIndex(std::max(row, 0));
	updateText();
	if (scene) {
		scene->selectExcelRowCountChanged(
		) | rpl::start_with_next([=, this](int count) {
			if (count == 0) {
				setIndex(0);
			}
		}, lifetime());
	}
}

SerialNumber::SerialNumber(
	const nlohmann::json &record,
	double ratio,
	QGraphicsItem *parent,
	bool renderOnly,
	bool printRendering)
: Text(record, ratio, false, true, false, renderOnly, printRendering, parent) {
	const auto lines = textList();
	serialNoIndex = 0;
	serialNoStart = Json::OptionalInt(record, "serialNoStart").value_or(0);
	serialNoIncrement = Json::OptionalInt(record, "serialNoIncrement").value_or(0);
	serialNoCurrent = serialNoStart;
	serialNoPrefix = Json::OptionalString(record, "serialNoPrefix").value_or(QString());
	serialNoSuffix = Json::OptionalString(record, "serialNoSuffix").value_or(QString());
	serialNoLength = Json::OptionalInt(record, "serialNoLength").value_or(1);
	// The text is first built from the start value, then the lines the record gave the base class
	// are put back over it. Only after that does the stored current number apply, raised to the
	// start if it is lower, and the last updateText() shows it.
	updateText();
	restoreSharedTextList(lines);
	if (const auto current = Json::OptionalInt(record, "serialNoCurrent")) {
		serialNoCurrent = std::max(*current, serialNoStart);
	}
	updateText();
}

SerialNumber::~SerialNumber() = default;

int SerialNumber::ID() const {
	return kSerialNumberType;
}

nlohmann::json SerialNumber::serialization() const {
	auto result = Text::serialization();
	// A key the base class has already written wins; these values only fill the gaps.
	const auto add = [&](const char *key, const nlohmann::json &value) {
		if (!result.contains(key)) {
			result[key] = value;
		}
	};
	add("serialNoStart", serialNoStart);
	add("serialNoIncrement", serialNoIncrement);
	add("serialNoCurrent", serialNoCurrent);
	add("serialNoLength", serialNoLength);
	add("serialNoPrefix", serialNoPrefix.toStdString());
	add("serialNoSuffix", serialNoSuffix.toStdString());
	return result;
}

bool SerialNumber::isEditable() const {
	return false;
}

void SerialNumber::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) {
	e->accept();
}

QString SerialNumber::numberFormat(int value, int length) {
	if (length <= 0) {
		return QString::number(value);
	}
	// The length is a minimum width, so longer numbers are not cut: 7 with length 3 gives "007",
	// while 1234 gives "1234".
	return QString("%1").arg(value, length, 10, QChar('0'));
}

void SerialNumber::updateText() {
	// One pass over the pattern: a prefix holding "%2" stays as it is.
	Excel *bindable = this;
	bindable->setText(QString("%1%2%3").arg(
		serialNoPrefix,
		numberFormat(serialNoCurrent, serialNoLength),
		serialNoSuffix));
	if (const auto scene = CurrentScene()) {
		if (const auto view = scene->view()) {
			view->updateContinuousLabelWidth(false);
		}
	}
	update();
}

void SerialNumber::recomputeCurrent() {
	serialNoCurrent = Held(std::int64_t(serialNoStart)
		+ std::int64_t(serialNoIndex) * std::int64_t(serialNoIncrement));
}

void SerialNumber::setIndex(int index) {
	serialNoIndex = index;
	recomputeCurrent();
	updateText();
}

void SerialNumber::setStart(int start) {
	serialNoStart = start;
	recomputeCurrent();
	updateText();
}

void SerialNumber::setIncrement(int increment) {
	serialNoIncrement = increment;
	recomputeCurrent();
	updateText();
}

void SerialNumber::setNumberLength(int length) {
	serialNoLength = length;
	updateText();
}

// serialNoIndex stays as it was, so a later setIndex(), setStart() or setIncrement() computes the
// number from the index again and drops the steps made here.
void SerialNumber::next() {
	serialNoCurrent = Held(std::int64_t(serialNoCurrent) + serialNoIncrement);
	updateText();
}

void SerialNumber::last() {
	serialNoCurrent = Held(std::int64_t(serialNoCurrent) - serialNoIncrement);
	updateText();
}

} // namespace Graphics::Item
