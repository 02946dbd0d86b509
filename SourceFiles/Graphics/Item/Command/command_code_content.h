#pragma once

#include "Graphics/Item/Command/command_content.h"

namespace Graphics::Item::Command {

// The data of bar codes (id 50); every element of the list gets its
// recorded rectangle.
class BarCodeContent final : public Content {
public:
	BarCodeContent(
		const ContentState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
};

// The data of two-dimensional codes (id 51), as BarCodeContent.
class QrCodeContent final : public Content {
public:
	QrCodeContent(
		const ContentState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr);

	void undo() override;
	void redo() override;
	[[nodiscard]] int id() const override;
};

} // namespace Graphics::Item::Command
