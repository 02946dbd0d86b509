#pragma once

namespace RightBar {

// The pages a property panel is built with, and the largest font size its
// text page offers.
struct Config {
	bool labelInfo = true;
	bool text = true;
	bool address = true;
	bool image = true;
	bool shape = true;
	bool line = true;
	bool barCode = true;
	bool qrCode = true;
	bool time = true;
	bool serialNumber = true;
	bool excel = true;
	bool table = true;
	bool rfid = true;
	int maxFontSize = 1000;
};

} // namespace RightBar
