#pragma once

namespace Core {

// The kinds of label elements, as the label files number them.
enum class GraphicsType : int {
	Image = 0,
	Sticker = 2,
	Time = 3,
	Text = 4,
	QrCode = 5,
	BarCode = 9,
	Line = 10,
	Shape = 11,
	Address = 12,
	SerialNumber = 13,
	Rfid = 14,
	Table = 15,
	// The bindable base itself, never stored.
	Excel = 50,
};

} // namespace Core
