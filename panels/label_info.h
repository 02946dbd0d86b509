#pragma once

#include "core/label.h"
#include "panels/page.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtCore/QSizeF>

#include <tuple>

class QLineEdit;
class QTimer;

namespace Ui {
class ComboBox;
class CustomDoubleSpinBox;
class Label;
class ScrollArea;
class SwitchButton;
class TextSwitchEditor;
} // namespace Ui

namespace RightBar {

// What the label settings page reports: 1 width, 2 height, 3 direction.
enum class LabelInfoChange : int {
	Width = 1,
	Height = 2,
	Direction = 3,
};

// The size text of a custom size, "%1mm*%2mm" in the shortest form.
[[nodiscard]] QString CustomSizeText(double width, double height);
// A box value in the display unit as millimetres, truncated and held in
// the boxes' range of 10 to 1000 mm.
[[nodiscard]] int TemplateWidthMM(double value, bool unitsAreMM);
// The record direction of a direction box row and back.
[[nodiscard]] int DirectionOfRow(int row);
[[nodiscard]] int RowOfDirection(int direction);

// The page of the label stock: model or custom size, continuous-label
// length, text direction and paper type. It changes no document itself:
// its streams reach the main widget.
class LabelInfo : public Page {
public:
	explicit LabelInfo(QWidget *parent);
	~LabelInfo();

	[[nodiscard]] int type() const override;

	void setLabelInfo(Core::Label label);
	void setLabelSize(const QSizeF &size);
	void setTemplateWidth(int width, bool silent);
	[[nodiscard]] bool labelWidthAdaptive() const;
	void setLabelWidthAdaptive(bool adaptive);

	[[nodiscard]] rpl::producer<int> labelWidthChanged() const;
	[[nodiscard]] rpl::producer<bool> labelWidthAdaptiveChanged() const;
	[[nodiscard]] rpl::producer<std::tuple<int, Core::Label>>
	labelInfoChangeEvent() const;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;

private:
	void updateLayout();

	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;

};

class LabelInfo::Inner : public Ui::RpWidget {
public:
	explicit Inner(QWidget *parent);
	~Inner();

	void setLabel(Core::Label label);
	void setFilling(bool filling) {
		_filling = filling;
	}
	void setLabelSize(const QSizeF &size);
	void setTemplateWidth(int width, bool silent);
	[[nodiscard]] bool labelWidthAdaptive() const {
		return _widthAdaptive;
	}
	void setLabelWidthAdaptive(bool adaptive);
	void refreshLabelInfo(int what);
	void clickDirectButton(int index);

	[[nodiscard]] rpl::producer<int> labelWidthChanged() const;
	[[nodiscard]] rpl::producer<bool> labelWidthAdaptiveChanged() const;
	[[nodiscard]] rpl::producer<std::tuple<int, Core::Label>>
	labelInfoChangeEvent() const;

	[[nodiscard]] const Core::Label &label() const {
		return _label;
	}
	[[nodiscard]] bool unitsAreMM() const {
		return _mm;
	}
	[[nodiscard]] Ui::TextSwitchEditor *modelField() const;
	[[nodiscard]] Ui::CustomDoubleSpinBox *widthBox() const;
	[[nodiscard]] Ui::CustomDoubleSpinBox *heightBox() const;
	[[nodiscard]] QLineEdit *sizeField() const;
	[[nodiscard]] Ui::SwitchButton *fixedLengthSwitch() const;
	[[nodiscard]] Ui::CustomDoubleSpinBox *templateWidthBox() const;
	[[nodiscard]] QWidget *tipBox() const;
	[[nodiscard]] Ui::ComboBox *directionBox() const;
	[[nodiscard]] QLineEdit *paperField() const;
	[[nodiscard]] QTimer *guideTimer() const {
		return _guideTimer;
	}
	[[nodiscard]] bool isGuideShown() const {
		return _guideShown;
	}

protected:
	int resizeGetHeight(int newWidth) override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	void setupBoxes();
	void fireTemplateWidth();
	void startGuideIfNeeded();
	void guideTick(int state);
	[[nodiscard]] double toDisplay(double mm) const;
	[[nodiscard]] double toMM(double value) const;
	void applySheet(QLineEdit *edit);

	object_ptr<Ui::Label> _modelCaption;
	object_ptr<Ui::TextSwitchEditor> _model;
	object_ptr<Ui::Label> _widthCaption;
	object_ptr<Ui::CustomDoubleSpinBox> _width;
	object_ptr<Ui::Label> _heightCaption;
	object_ptr<Ui::CustomDoubleSpinBox> _height;
	object_ptr<Ui::Label> _sizeCaption;
	object_ptr<QLineEdit> _size;
	object_ptr<Ui::Label> _fixedCaption;
	object_ptr<Ui::SwitchButton> _fixed;
	object_ptr<Ui::CustomDoubleSpinBox> _templateWidth;
	object_ptr<QWidget> _tip;
	object_ptr<Ui::PlainLabel> _tipIcon;
	object_ptr<Ui::Label> _tipText;
	object_ptr<Ui::Label> _directionCaption;
	object_ptr<Ui::ComboBox> _direction;
	object_ptr<Ui::Label> _paperCaption;
	object_ptr<QLineEdit> _paper;
	QString _enabledSheet;
	QString _disabledSheet;
	bool _filling = false;
	bool _widthAdaptive = true;
	Core::Label _label;
	rpl::event_stream<std::tuple<int, Core::Label>> _labelInfoChanges;
	rpl::event_stream<int> _widthChanges;
	rpl::event_stream<bool> _adaptiveChanges;
	rpl::lifetime _lifetime;
	QTimer *_guideTimer = nullptr;
	bool _guideShown = false;
	const bool _mm = true;

};

} // namespace RightBar
