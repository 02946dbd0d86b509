#!/usr/bin/env bash
# Runs the tests of the layers that put widgets on screen under valgrind's
# memcheck: a widget read after it was freed inside Qt's own event delivery
# fails here even though Qt is not instrumented.
#   bash tools/valgrind-tests.sh BUILD_DIR [ctest arguments ...]
# BUILD_DIR is a configured and built tree without sanitizers. Each test
# program runs in a few shards of its tests (one valgrind start costs more
# than most tests), as CTest tests of their own, side by side (ctest -j).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:?usage: valgrind-tests.sh BUILD_DIR [ctest arguments]}" && pwd)"
shift
here="$(pwd)"

# Program, folder under the build's tests/, shards, its tests' seconds
# here when the machine is quiet (the longest start first), then a
# GoogleTest filter, settings (NAME=value) and a name (+name) of its own
# where it has them. Left out: the long randomized undo walks (seeds of
# 2,000 steps each), the walk of the user's steps (twenty seeds) and the
# project's walk, which run for many minutes here and meet no code the
# short walks do not; the update check's kill test, which looks for the
# moment a check's tool runs and at this speed scans too slowly to meet it
# (it is about processes, not memory); and a printer test whose simulated
# printer's deadlines do not hold at this speed, and two network cases
# whose cost is volume, not code: the web transport's five hundred
# requests at once, and the firmware download reading its 64 MiB bound
# over TLS (minutes under valgrind; the optimized and sanitizer runs hold
# them). The print sweeps, which draw and scan every kind of code at each
# pair of resolutions, turn and size, run here for a few of their sets, in
# which each resolution, turn, size and half of the kinds comes at least
# once: the other sets meet the same code with other numbers. The
# galleries and the window frame's X11 tests start their own Xvfb (and
# window manager), which run without valgrind. The text fit walks run once
# more at 200 %, as CTest runs them.
sweeps="Directions/PrintTurnedCodesTest.*:Parts/PrintFidelityMatrixSweep.*:Parts/PrintFidelityEdgeSweep.*"
turned="Directions/PrintTurnedCodesTest.*/"
some_sweeps="${turned}From203To300Turned90Larger:${turned}From300To203Turned0AtTheFloor"
some_sweeps="$some_sweeps:${turned}From203To203Turned90AtTheFloor:${turned}From300To300Turned0Larger"
some_sweeps="$some_sweeps:Parts/PrintFidelityMatrixSweep.*/LaidOutAt203PrintedAt300"
some_sweeps="$some_sweeps:Parts/PrintFidelityMatrixSweep.*/LaidOutAt300PrintedAt203"
some_sweeps="$some_sweeps:Parts/PrintFidelityEdgeSweep.*/LaidOutAt203PrintedAt300EvenKinds"
some_sweeps="$some_sweeps:Parts/PrintFidelityEdgeSweep.*/LaidOutAt300PrintedAt203OddKinds"
programs=(
  "test_lib_ui lib_ui 2 230"
  "test_SourceFiles_ui SourceFiles/ui 3 35"
  "test_SourceFiles_ui_gallery SourceFiles/ui 2 25"
  "test_SourceFiles_core SourceFiles/core 1 20"
  "test_SourceFiles_window SourceFiles/window 2 12"
  "test_SourceFiles_window_x11 SourceFiles/window 1 10"
  "test_dialogs dialogs 2 250 -$sweeps"
  "test_dialogs dialogs 3 550 $some_sweeps +sweeps"
  "test_dialogs dialogs 1 21 *TextFit* KORVID_TEST_SCALE=200"
  "test_dialogs_label dialogs/label 5 1000"
  "test_dialogs_label dialogs/label 1 200 *TextFit* KORVID_TEST_SCALE=200"
  "test_dialogs_excel dialogs/excel 3 480"
  "test_dialogs_excel dialogs/excel 1 110 *TextFit* KORVID_TEST_SCALE=200"
  "test_dialogs_account dialogs/account 2 170"
  "test_dialogs_guide dialogs/guide 3 470 -UpdatePackageTest.NothingACheckStartsOutlivesTheProgram"
  "test_dialogs_guide dialogs/guide 1 85 *TextFit* KORVID_TEST_SCALE=200"
  "test_dialogs_identify dialogs/identify 2 165"
  "test_home_page home_page 5 805"
  "test_home_page home_page 1 80 *HomeTextFit*:*NewLabelCards* KORVID_TEST_SCALE=200"
  "test_main_widget main_widget 4 620 -PrinterLabelSwitch.PromptOffersTheCatalogueStockThePrinterReports"
  "test_panels panels 6 920"
  "test_panels panels 3 520 *TextFit* KORVID_TEST_SCALE=200"
  "test_editor_bars editor_bars 2 60"
  "test_editor_bars editor_bars 1 26 *TextFit* KORVID_TEST_SCALE=200"
  "test_SourceFiles_Graphics SourceFiles/Graphics 8 1300 -UndoWalk.LongWalks*:UndoWalk.TheUsersSteps*:UndoWalk.TheProjectsWalk*"
  "test_SourceFiles_Graphics_gallery SourceFiles/Graphics 1 20"
  "test_widgets_extra widgets_extra 1 10"
  "test_printing printing 3 60"
  "test_SourceFiles_Data SourceFiles/Data 1 5 XlsOwnReader.*"
  "test_network network 2 240 WebTransport.*:WebProxy.*:WebLoadTest.*:ChunkedBody.*:*ReplyBoundsTest.*-WebTransport.FiveHundredAtOnceShareAFewConnections:*AFastEndlessBodyEnds/FirmwareDownloader"
)

# Leaks are not looked for; uninitialised values read inside system
# libraries and one false report of Qt's process launcher are suppressed
# (tools/valgrind/system.supp), nothing else.
wrapper="valgrind --tool=memcheck --error-exitcode=99 --leak-check=no \
--errors-for-leak-kinds=none --num-callers=40 --read-var-info=no \
--run-libc-freeres=no --suppressions=$here/tools/valgrind/system.supp -q"
environment=(
  "KORVID_TEST_WRAPPER=$wrapper"
  # Qt's regular-expression JIT reads a few bytes past its strings in a
  # way memcheck reports; the interpreter gives the same results.
  "QT_ENABLE_REGEXP_JIT=0"
  # The JPEG library's vector code turning YCbCr into RGB reads the few
  # bytes its rows are padded with, which memcheck then takes to reach the
  # green of a row's last pixels (pictures of an odd number of 16-pixel
  # blocks read at an eighth); its plain code gives the same pixels.
  "JSIMD_FORCENONE=1"
  "QT_QPA_PLATFORM=offscreen"
  # Tests that need a real X server draw without OpenGL: loading the GL
  # driver runs the dynamic loader's word-wise string reads, which memcheck
  # takes for reads past the end.
  "QT_XCB_GL_INTEGRATION=none"
  # Everything runs many times slower: the program's deadlines that the
  # tests drive grow with it, five times on top of a busy machine's three
  # (tests/support/slowness.h).
  "KORVID_TEST_SLOWNESS=5"
)

# A shard's limit ends a broken run only: the longest shards take a quarter
# of an hour on a machine at a third of its speed, more on a busier one.
limit=3000

suite="$build/valgrind-suite"
rm -rf "$suite"
mkdir -p "$suite"
{
  for entry in "${programs[@]}"; do
    read -r name folder shards seconds rest <<< "$entry"
    read -r -a words <<< "$rest"
    dir="$build/tests/$folder"
    [ -x "$dir/$name" ] || { echo "missing $dir/$name" >&2; exit 1; }
    filter=""
    own=""
    tag=""
    for word in "${words[@]}"; do
      case "$word" in
        *=*) own="$own;$word"; tag="$tag:$word" ;;
        +*) tag="$tag:${word#+}" ;;
        *) filter="$word" ;;
      esac
    done
    for ((i = 0; i < shards; ++i)); do
      test="valgrind:$name$tag:$((i + 1))/$shards"
      env="GTEST_TOTAL_SHARDS=$shards;GTEST_SHARD_INDEX=$i$own"
      [ -n "$filter" ] && env="$env;GTEST_FILTER=$filter"
      for e in "${environment[@]}"; do
        env="$env;$e"
      done
      printf 'add_test("%s" "%s" "%s")\n' "$test" "$dir/${name}_env.sh" "$dir/$name"
      printf 'set_tests_properties("%s" PROPERTIES WORKING_DIRECTORY "%s" TIMEOUT %s COST %s ENVIRONMENT "%s")\n' \
        "$test" "$dir" "$limit" $((seconds / shards + 1)) "$env"
    done
  done
} > "$suite/CTestTestfile.cmake"
exec ctest --test-dir "$suite" --output-on-failure --no-tests=error -j"$(nproc)" "$@"
