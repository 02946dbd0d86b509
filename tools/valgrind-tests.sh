#!/usr/bin/env bash
# Runs the tests of the layers that put widgets on screen under valgrind's
# memcheck: a widget read after it was freed inside Qt's own event delivery
# fails its test here even though Qt is not instrumented.
#   bash tools/valgrind-tests.sh BUILD_DIR [ctest arguments ...]
# BUILD_DIR is a configured and built tree without sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:?usage: valgrind-tests.sh BUILD_DIR [ctest arguments]}"
shift
here="$(pwd)"
labels='^(dialogs|dialogs_label|dialogs_excel|dialogs_account|dialogs_guide|dialogs_identify|home_page|main_widget|panels|editor_bars|Graphics|widgets_extra)$'
# Leaks are not looked for; uninitialised values read inside system
# libraries are suppressed (tools/valgrind/system.supp), nothing else.
export KORVID_TEST_WRAPPER="valgrind --tool=memcheck --error-exitcode=99 --leak-check=no \
--errors-for-leak-kinds=none --num-callers=40 --read-var-info=no --run-libc-freeres=no \
--suppressions=$here/tools/valgrind/system.supp -q"
# Qt's regular-expression JIT reads a few bytes past its strings in a way
# memcheck reports; the interpreter gives the same results.
export QT_ENABLE_REGEXP_JIT=0
export QT_QPA_PLATFORM=offscreen
exec ctest --test-dir "$build" -L "$labels" --output-on-failure --no-tests=error \
  -j"$(nproc)" "$@"
