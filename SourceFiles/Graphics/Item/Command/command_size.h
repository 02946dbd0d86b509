#pragma once

#include "Graphics/Item/Command/command_base.h"

#include <QtCore/QLineF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

namespace Graphics::Item::Command {

// A width or height typed into the size bar (id 25); the push applies it.
class ChangeSize : public Base {
public:
	struct SizeState {
		QGraphicsItem *item = nullptr;
		QSizeF oldSize;
		QSizeF newSize;
		bool oldFixedWidth = false;
		bool newFixedWidth = false;
	};

	ChangeSize(
		const SizeState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	ChangeSize(
		const SizeState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

protected:
	[[nodiscard]] const ElementPtr &element() const;
	[[nodiscard]] QSizeF oldSize() const;
	[[nodiscard]] QSizeF newSize() const;

private:
	void apply(QSizeF size, bool fixedWidth);

	ElementPtr _item;
	QSizeF _oldSize;
	QSizeF _newSize;
	bool _oldFixedWidth = false;
	bool _newFixedWidth = false;

};

// A resize with the mouse (id 26); the push changes nothing. A redo keeps
// the width fixed; the mirror copy follows.
class DragScale final : public Base {
public:
	struct ScaleInfo {
		QGraphicsItem *item = nullptr;
		QRectF oldRect;
		QRectF newRect;
		bool oldFixedWidth = false;
		QPointF oldPos;
		QPointF newPos;
		double oldTextWidth = 0.;
		double newTextWidth = 0.;
	};

	DragScale(
		const ScaleInfo &info,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);
	DragScale(
		const ScaleInfo &info,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
	void updateMirrorItem(const MirrorMap &map) override;
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override;

private:
	void apply(QPointF pos, const QRectF &rect, bool fixedWidth, double textWidth);

	ElementPtr _item;
	ScaleInfo _info;
	bool _firstRedo = false;

};

} // namespace Graphics::Item::Command
