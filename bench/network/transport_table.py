#!/usr/bin/env python3
"""Runs each case of bench_transport in a process of its own (so that what
one manager keeps open does not count for the next) a few times, and
prints Qt's figures beside the transport's: wall time of a round and CPU
time of a request (best and median), and the most descriptors, threads and
memory any run had.
    transport_table.py BENCH_TRANSPORT [REPETITIONS] [FILTER]"""
import json
import statistics
import subprocess
import sys

binary = sys.argv[1]
repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
pattern = sys.argv[3] if len(sys.argv) > 3 else "."

names = subprocess.run(
    [binary, "--benchmark_list_tests", "--benchmark_filter=" + pattern],
    check=True, capture_output=True, text=True).stdout.split()

rows = {}
for name in names:
    output = subprocess.run(
        [binary, "--benchmark_filter=^" + name + "$",
         "--benchmark_repetitions=%d" % repetitions,
         "--benchmark_min_time=2",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(output)["benchmarks"]
            if b.get("run_type") == "iteration"]
    arguments = dict(part.split(":") for part in name.split("/")[1:6])
    walls = [b["real_time"] for b in runs]
    cpus = [b["cpu_ms_per_request"] for b in runs]
    rows[name] = {
        "own": arguments["own"] == "1",
        "key": ("close" if arguments["close"] == "1" else "keep-alive",
                "https" if arguments["https"] == "1" else "http",
                int(arguments["at_once"]), int(arguments["managers"])),
        "wall": (min(walls), statistics.median(walls)),
        "cpu": (min(cpus), statistics.median(cpus)),
        "descriptors": max(b["descriptors"] for b in runs),
        "threads": max(b["threads"] for b in runs),
        "peak": max(b["peak_mib"] for b in runs),
        "failed": sum(b["failed"] for b in runs),
    }
    print("done", name, file=sys.stderr, flush=True)

print("| connections | scheme | at once | managers | manager | wall ms best / median "
      "| CPU ms a request best / median | descriptors | threads | peak MiB "
      "| failed |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
for name, row in sorted(rows.items(), key=lambda r: (r[1]["key"], r[1]["own"])):
    print("| %s | %s | %d | %d | %s | %.3g / %.3g | %.3g / %.3g | %d | %d | %.1f | %d |" % (
        *row["key"], "ours" if row["own"] else "Qt",
        *row["wall"], *row["cpu"],
        row["descriptors"], row["threads"], row["peak"], row["failed"]))
