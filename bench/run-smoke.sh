#!/usr/bin/env bash
# Runs every benchmark program of a build once at its smallest size, a few
# side by side, so that a benchmark that hangs, crashes or reports an error
# fails the run. Figures are not judged. Each program's output goes to
# BUILD/bench-smoke/<program>.log (and .json).
#   bash bench/run-smoke.sh BUILD [JOBS]
#   KORVID_BENCH_SMOKE_LIMIT=S  seconds one program may take (default 150)
set -uo pipefail
build="${1:?usage: bash bench/run-smoke.sh BUILD [JOBS]}"
jobs="${2:-4}"
limit="${KORVID_BENCH_SMOKE_LIMIT:-150}"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "not a count of jobs: $jobs" >&2; exit 2; }
[[ "$limit" =~ ^[1-9][0-9]*$ ]] || { echo "not a count of seconds: $limit" >&2; exit 2; }
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# The smallest size of the programs whose other sizes take long; the
# others run whole. The library's least measuring time makes each
# benchmark run one iteration unless it fixes its own.
declare -A filters=(
  [bench_dialogs]='BM_PrintRun/100/'
  [bench_dialogs_excel]='rows:1000/'
  [bench_template_open]='kb:256/'
  [bench_SourceFiles_Graphics_scene]='/(10|20)(/|$)'
)

out="$(cd "$build" && pwd)/bench-smoke"
rm -rf "$out"
mkdir -p "$out"
mapfile -t programs < <(find "$build/bench" -type f -perm -u+x -name 'bench_*' \
  -not -path '*_autogen*' -not -path '*/CMakeFiles/*' | sort)
if (( ${#programs[@]} == 0 )); then
  echo "no benchmark programs under $build/bench" >&2
  exit 1
fi

# One program: its verdict goes to $out/<name>.result.
run_one() {
  local program="$1" name
  name="$(basename "$program")"
  local args=(--benchmark_min_time=0.001
    "--benchmark_out=$out/$name.json" --benchmark_out_format=json)
  if [[ -n "${filters[$name]:-}" ]]; then
    args+=("--benchmark_filter=${filters[$name]}")
  fi
  local started=$SECONDS rc=0
  timeout -k 10 "$limit" "$program" "${args[@]}" > "$out/$name.log" 2>&1 || rc=$?
  local took=$((SECONDS - started)) verdict=ok
  if (( rc == 124 || rc == 137 )); then
    verdict="did not end within $limit s"
  elif (( rc != 0 )); then
    verdict="ended with exit code $rc"
  elif ! grep -q '"name":' "$out/$name.json" 2> /dev/null; then
    verdict="ran no benchmark"
  elif grep -q '"error_occurred": true' "$out/$name.json"; then
    verdict="reported an error"
  fi
  printf '%s\t%s\t%d\n' "$name" "$verdict" "$took" > "$out/$name.result"
}

started=$SECONDS
running=0
for program in "${programs[@]}"; do
  if (( running >= jobs )); then
    wait -n
    running=$((running - 1))
  fi
  run_one "$program" &
  running=$((running + 1))
done
wait

failed=0
for program in "${programs[@]}"; do
  name="$(basename "$program")"
  IFS=$'\t' read -r _ verdict took < "$out/$name.result" \
    || { verdict="left no verdict"; took=0; }
  printf '  %-36s %4d s  %s\n' "$name" "$took" "$verdict"
  if [[ "$verdict" != ok ]]; then
    failed=$((failed + 1))
    echo "---- the end of $out/$name.log:"
    tail -n 30 "$out/$name.log" | sed 's/^/    /'
    grep -h '"error_message"' "$out/$name.json" 2> /dev/null | sed 's/^ */    /'
  fi
done
printf '%d benchmark programs in %d s, %d failed\n' \
  "${#programs[@]}" $((SECONDS - started)) "$failed"
(( failed == 0 ))
