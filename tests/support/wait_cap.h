#pragma once

#include <QtCore/QtGlobal>

namespace test {

// The longest a test waits for something that should come, in
// milliseconds: the given cap, times KORVID_TEST_WAIT_SCALE when a slow
// checker (valgrind) runs the tests. The cap only keeps a broken test from
// hanging; waits for something that must not come are not scaled.
[[nodiscard]] inline int WaitCap(int ms) {
	static const auto scale = qMax(
		1,
		qEnvironmentVariableIntValue("KORVID_TEST_WAIT_SCALE"));
	return ms * scale;
}

} // namespace test
