"""Throughput of the `qalamor` command-line tool against the Python path.

For `analyze` and `run_ner`, tokens per second over the same input, measured
in the same run:

- python: the module called on every line and each result written with
  json.dumps(result, ensure_ascii=False) as JSON Lines to a file, in this
  process (resources built before the clock starts);
- tool, 1 thread: `qalamor COMMAND --threads 1 FILE -o OUT`, the whole
  process (start-up included);
- tool, N threads: the same with one thread per core.

Each run writes a new file: the previous run's output is removed before the
clock starts, for every path alike. Replacing an existing file of tens of
megabytes costs the file system a fixed amount of work (on ext4: writing the
new data out before the rename, and freeing the old file's blocks), whoever
writes it; with --replace, each run writes over the previous run's output and
that cost is inside every timing.

The input is the shared Darija corpus (both files), repeated to --lines lines.
The tool's output is checked to be byte-identical to the Python path's.
Ratios: each row against the Python path, and all cores against one thread.

    python benchmarks/cli.py [--lines N] [--repeat N] [--replace]
"""

import argparse
import json
import os
import resource
import shutil
import statistics
import subprocess
import sys
import sysconfig
import tempfile
import time
from pathlib import Path

import qalamor

HERE = Path(__file__).resolve().parent
CORPUS = HERE.parent.parent / "shared" / "corpus"


def find_tool():
    for folder in (sysconfig.get_path("scripts"), os.path.dirname(sys.executable)):
        candidate = Path(folder) / "qalamor"
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return str(candidate)
    found = shutil.which("qalamor")
    if not found:
        sys.exit("the qalamor executable is not installed (pip install .)")
    return found


def load_input(lines):
    texts = []
    for name in ("darija_arabic.txt", "darija_arabizi.txt"):
        path = CORPUS / name
        if not path.exists():
            sys.exit(f"the shared corpus is missing: {path}")
        texts += path.read_text(encoding="utf-8").split("\n")[:-1]
    out = []
    while len(out) < lines:
        out += texts
    return out[:lines]


def python_path(function, texts, out_path, replace):
    """(wall seconds, CPU seconds) of the Python path."""
    if not replace:
        out_path.unlink(missing_ok=True)
    start, cpu = time.perf_counter(), time.process_time()
    with open(out_path, "w", encoding="utf-8") as out:
        for text in texts:
            out.write(json.dumps(function(text), ensure_ascii=False))
            out.write("\n")
    return time.perf_counter() - start, time.process_time() - cpu


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def tool_path(tool, command, threads, in_path, out_path, replace):
    """(wall seconds, CPU seconds of all its threads) of one run of the tool."""
    if not replace:
        out_path.unlink(missing_ok=True)
    start, cpu = time.perf_counter(), children_cpu()
    subprocess.run([tool, command, "--threads", str(threads), str(in_path), "-o", str(out_path)], check=True)
    return time.perf_counter() - start, children_cpu() - cpu


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--lines", type=int, default=40000)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--replace", action="store_true", help="write each run over the previous run's output")
    args = parser.parse_args()

    tool = find_tool()
    cores = len(os.sched_getaffinity(0))
    texts = load_input(args.lines)
    counters = {
        "analyze": (qalamor.analyze, len),
        "run_ner": (qalamor.run_ner, lambda result: len(result["tokens"])),
    }
    print(
        f"input: {len(texts)} lines of the shared corpus; {cores} cores; median of {args.repeat} runs each, interleaved"
    )
    print("Wall: elapsed time; CPU: processor time of all threads (less disturbed by a busy machine).")
    print("Each run " + ("writes over the previous run's output." if args.replace else "writes a new output file."))
    print(
        f"{'command':<9} {'path':<16} {'wall s':>8} {'tokens/s':>11} {'vs python':>10}"
        f" {'vs 1 thread':>12} {'CPU s':>8} {'CPU vs python':>14}"
    )
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        in_path = folder / "input.txt"
        in_path.write_text("".join(text + "\n" for text in texts), encoding="utf-8")
        for command, (function, count) in counters.items():
            function("salam")  # build the resources before the clock starts
            tokens = sum(count(function(text)) for text in texts)
            samples = {"python": [], "tool, 1 thread": [], f"tool, {cores} threads": []}
            for _ in range(args.repeat):
                samples["python"].append(python_path(function, texts, folder / "python.jsonl", args.replace))
                samples["tool, 1 thread"].append(
                    tool_path(tool, command, 1, in_path, folder / "tool1.jsonl", args.replace)
                )
                samples[f"tool, {cores} threads"].append(
                    tool_path(tool, command, cores, in_path, folder / "tooln.jsonl", args.replace)
                )
            for name in ("tool1.jsonl", "tooln.jsonl"):
                if (folder / name).read_bytes() != (folder / "python.jsonl").read_bytes():
                    sys.exit(f"{command}: {name} differs from the Python path's output")

            def median(path, which, samples=samples):
                return statistics.median(sample[which] for sample in samples[path])

            for path in samples:
                seconds, cpu = median(path, 0), median(path, 1)
                vs_one = f"{median('tool, 1 thread', 0) / seconds:.2f}x" if path.startswith("tool") else ""
                print(
                    f"{command:<9} {path:<16} {seconds:8.3f} {tokens / seconds:11,.0f}"
                    f" {median('python', 0) / seconds:9.2f}x {vs_one:>12} {cpu:8.3f}"
                    f" {median('python', 1) / cpu:13.2f}x"
                )


if __name__ == "__main__":
    main()
