#pragma once

#include "Graphics/Item/Command/command_base.h"
#include "ui/rp_widget.h"
#include "ui/widgets/abstract_button.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtGui/QPixmap>

#include <functional>
#include <memory>
#include <vector>

class QGraphicsItem;

namespace style {
struct ShapeButton;
} // namespace style

namespace style::internal {
class Image;
} // namespace style::internal

namespace RightBar {

class Excel;
class SerialNumber;
class PropertyChange;

// The property page kinds.
enum PageType : int {
	LabelInfoPage = 0,
	AddressPage = 1,
	TextPage = 2,
	TimePage = 3,
	ImagePage = 4,
	ShapePage = 5,
	LinePage = 6,
	BarCodePage = 7,
	QrCodePage = 8,
	SerialNumberPage = 9,
	ExcelPage = 10,
	TablePage = 11,
	RfidPage = 12,
};

// The base of every property page: the panel binds it to a selection,
// tells it when it is shown or left and passes it undo notifications; the
// spreadsheet and serial-number pages embed element pages through the two
// parent setters.
class Page : public Ui::RpWidget {
public:
	explicit Page(QWidget *parent);

	void setPropertyChange(PropertyChange *change) {
		_propertyChange = change;
	}
	[[nodiscard]] PropertyChange *propertyChange() const {
		return _propertyChange;
	}

	virtual void bind(QList<QGraphicsItem*> items);
	[[nodiscard]] virtual int type() const = 0;
	virtual void onSelectChanged(bool selected);
	virtual void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action);
	virtual void setExcelParent(Excel *parent);
	virtual void setSerialNumberParent(SerialNumber *parent);
	[[nodiscard]] virtual int resizeHeight();
	virtual void checkEditText(const QString &text);

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	PropertyChange *_propertyChange = nullptr;

};

// The page an ancestor of the widget is, or null.
[[nodiscard]] Page *FindPage(const QWidget *widget);

// The style image stretched to the size; null when either is empty.
[[nodiscard]] QPixmap ScaledImage(
	const style::internal::Image &image,
	QSize size);

class ShapeButton;

// The shared value of a set of shape buttons: at most one is checked, the
// one whose value equals the group's.
class ShapeButtonGroup final {
public:
	ShapeButtonGroup() = default;
	explicit ShapeButtonGroup(int value);

	[[nodiscard]] bool hasValue() const {
		return _hasValue;
	}
	[[nodiscard]] int value() const {
		return _value;
	}
	void setValue(int value);
	void setChangedCallback(std::function<void(int)> callback) {
		_changed = std::move(callback);
	}

	void registerButton(ShapeButton *button);
	void unregisterButton(ShapeButton *button);

private:
	int _value = 0;
	bool _hasValue = false;
	std::function<void(int)> _changed;
	std::vector<ShapeButton*> _buttons;

};

// A checkable picture button of a shape button group; a click never
// unchecks it.
class ShapeButton : public Ui::AbstractButton {
public:
	ShapeButton(
		QWidget *parent,
		const std::shared_ptr<ShapeButtonGroup> &group,
		int value,
		const style::ShapeButton &st);
	~ShapeButton();

	void setChecked(bool checked) override;
	[[nodiscard]] bool isChecked() const override {
		return _checked;
	}
	[[nodiscard]] rpl::producer<bool> checkedChanges() const {
		return _checkedChanges.events();
	}
	void handleNewGroupValue(int groupValue);
	[[nodiscard]] int value() const {
		return _value;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void onStateChanged(State was, StateChangeSource source) override;

private:
	const std::shared_ptr<ShapeButtonGroup> _group;
	const int _value = 0;
	bool _checked = false;
	const style::ShapeButton &_st;
	rpl::event_stream<bool> _checkedChanges;

};

// The same over an enumeration.
template <typename Enum>
class ShapeEnumGroup final {
public:
	explicit ShapeEnumGroup(Enum value)
	: _group(std::make_shared<ShapeButtonGroup>(int(value))) {
	}

	[[nodiscard]] const std::shared_ptr<ShapeButtonGroup> &group() const {
		return _group;
	}
	[[nodiscard]] Enum value() const {
		return Enum(_group->value());
	}
	void setValue(Enum value) {
		_group->setValue(int(value));
	}
	void setChangedCallback(std::function<void(Enum)> callback) {
		_group->setChangedCallback([=](int value) {
			callback(Enum(value));
		});
	}

private:
	std::shared_ptr<ShapeButtonGroup> _group;

};

template <typename Enum>
class ShapeEnum final : public ShapeButton {
public:
	ShapeEnum(
		QWidget *parent,
		const std::shared_ptr<ShapeEnumGroup<Enum>> &group,
		Enum value,
		const style::ShapeButton &st)
	: ShapeButton(parent, group->group(), int(value), st) {
	}

};

} // namespace RightBar
