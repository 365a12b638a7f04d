"""Corpus-scale paths of qalamor_plus against the per-text module loop, in one run.

The input is the shared corpus of real Darija text (both files) repeated to
--lines lines (--full: 100,000). Rows, each timed best of --repeat rounds run in
turns so that a change in the machine's load hits every row alike:

- run_ner entities and analyze tokens as a DataFrame: the fastest dict path
  (the module once per text, then pandas.DataFrame of the record dicts) against
  Pipeline.table read by polars.DataFrame;
- Pipeline.pipe on one thread against a plain loop over the module, and on two
  threads against one; Pipeline.table and Pipeline.json_lines on two threads
  against one (no Python object per result: the pool's own scaling);
- the peak memory of Pipeline.table over --memory-lines lines (default 100,000,
  --full: 1,000,000) fed by a generator, in a fresh process: bytes per row of
  the process's peak growth (resident memory sampled every 5 ms) against the bytes per row of the Arrow buffers.

The Dask example has its own benchmark (benchmarks/dask_corpus.py).

    python benchmarks/tables.py [--lines 20000] [--repeat 3] [--threads 2] [--full]
"""

import argparse
import json
import os
import subprocess
import sys
import time
from pathlib import Path

import qalamor
from qalamor_plus import Pipeline

HERE = Path(__file__).resolve().parent
CORPUS = HERE.parent.parent / "shared" / "corpus"


def corpus_lines():
    lines = []
    for name in ("darija_arabic.txt", "darija_arabizi.txt"):
        lines.extend((CORPUS / name).read_text(encoding="utf-8").splitlines())
    return lines


def repeated(lines, count):
    return [lines[i % len(lines)] for i in range(count)]


# ------------------------------------------------------------------ the paths


def dict_frame(texts, function, pick):
    import pandas

    records, index = [], []
    call = getattr(qalamor, function)
    for i, text in enumerate(texts):
        items = pick(call(text))
        records.extend(items)
        index.extend([i] * len(items))
    frame = pandas.DataFrame(records)
    frame.insert(0, "text_index", index)
    return frame


def table_frame(pipeline, texts, function, threads):
    import polars

    return polars.DataFrame(pipeline.table(texts, function, threads=threads))


def plain_loop(texts, function):
    call = getattr(qalamor, function)
    return [call(text) for text in texts]


def pipe_list(pipeline, texts, function, threads):
    return list(pipeline.pipe(texts, function, threads=threads))


# ---------------------------------------------------------------- peak memory

MEMORY_CHILD = """
import os, sys, threading, time
from pathlib import Path
from qalamor_plus import Pipeline

def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

corpus = Path(sys.argv[1])
lines = []
for name in ("darija_arabic.txt", "darija_arabizi.txt"):
    lines.extend((corpus / name).read_text(encoding="utf-8").splitlines())
count, function, threads = int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
pipeline = Pipeline()
pipeline.table(lines[:2000], function, threads=threads)  # the knowledge and the pool's first use
before = rss()
peak = [before]
done = threading.Event()

def sample():
    while not done.wait(0.005):
        peak[0] = max(peak[0], rss())

sampler = threading.Thread(target=sample)
sampler.start()
table = pipeline.table((lines[i % len(lines)] for i in range(count)), function, threads=threads)
done.set()
sampler.join()
peak[0] = max(peak[0], rss())
print(table.num_rows, table.nbytes, peak[0] - before)
"""


def peak_memory(count, function, threads):
    result = subprocess.run(
        [sys.executable, "-c", MEMORY_CHILD, str(CORPUS), str(count), function, str(threads)],
        capture_output=True,
        text=True,
        check=True,
    )
    rows, nbytes, growth = (int(v) for v in result.stdout.split())
    return rows, nbytes, growth


# ---------------------------------------------------------------------- main


def best_of(rounds, actions):
    """The best time of each action over `rounds` rounds run in turns."""
    times = {name: [] for name in actions}
    for _ in range(rounds):
        for name, action in actions.items():
            start = time.perf_counter()
            action()
            times[name].append(time.perf_counter() - start)
    return {name: min(values) for name, values in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=20_000)
    parser.add_argument("--memory-lines", type=int, default=100_000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int, default=2, help="threads of the table rows (default 2)")
    parser.add_argument("--full", action="store_true", help="100,000 lines, and 1,000,000 for the memory row")
    parser.add_argument("--json", metavar="FILE", help="also write the measures as JSON")
    args = parser.parse_args()
    if not CORPUS.exists():
        sys.exit(f"the shared corpus is not at {CORPUS}")
    if args.full:
        args.lines, args.memory_lines = 100_000, 1_000_000
    texts = repeated(corpus_lines(), args.lines)
    pipeline = Pipeline()
    pipeline.table(texts[:500], "run_ner")  # the knowledge, made once, outside the clock
    load_before = os.getloadavg()[0]

    actions = {
        "ner dicts+pandas": lambda: dict_frame(texts, "run_ner", lambda r: r["entities"]),
        "ner table+polars": lambda: table_frame(pipeline, texts, "run_ner", args.threads),
        "analyze dicts+pandas": lambda: dict_frame(texts, "analyze", lambda r: r),
        "analyze table+polars": lambda: table_frame(pipeline, texts, "analyze", args.threads),
        "module loop": lambda: plain_loop(texts, "run_ner"),
        "pipe, 1 thread": lambda: pipe_list(pipeline, texts, "run_ner", 1),
        "pipe, 2 threads": lambda: pipe_list(pipeline, texts, "run_ner", 2),
        "table, 1 thread": lambda: pipeline.table(texts, "run_ner", threads=1),
        "table, 2 threads": lambda: pipeline.table(texts, "run_ner", threads=2),
        "json_lines, 1 thread": lambda: b"".join(pipeline.json_lines(texts, "run_ner", threads=1)),
        "json_lines, 2 threads": lambda: b"".join(pipeline.json_lines(texts, "run_ner", threads=2)),
    }
    comparisons = [
        ("run_ner entities -> DataFrame", "ner dicts+pandas", "ner table+polars", "at least 10x"),
        ("analyze tokens -> DataFrame", "analyze dicts+pandas", "analyze table+polars", "at least 10x"),
        ("run_ner results", "module loop", "pipe, 1 thread", "within 1.1x (ratio >= 0.91)"),
        ("run_ner results", "pipe, 1 thread", "pipe, 2 threads", "at least 1.8x"),
        # Where no Python object is made per result, the threads are all
        # the work: how the pool itself scales on this machine.
        ("run_ner table", "table, 1 thread", "table, 2 threads", "(the pool alone)"),
        ("run_ner JSON Lines", "json_lines, 1 thread", "json_lines, 2 threads", "(the pool alone)"),
    ]
    times = best_of(args.repeat, actions)

    print(
        f"{args.lines} lines of the shared corpus, best of {args.repeat}; {os.cpu_count()} cores, "
        f"load average {load_before:.1f} before, {os.getloadavg()[0]:.1f} after"
    )
    print(f"{'row':<30} {'reference':<20} {'s':>7} {'path':<20} {'s':>7} {'ratio':>7}   goal")
    measures = []
    for row, reference, path, goal in comparisons:
        ref_s, new_s = times[reference], times[path]
        print(f"{row:<30} {reference:<20} {ref_s:7.2f} {path:<20} {new_s:7.2f} {ref_s / new_s:6.2f}x   {goal}")
        measures.append({"row": row, "reference": reference, "path": path, "ratio": ref_s / new_s})

    rows, nbytes, growth = peak_memory(args.memory_lines, "run_ner", args.threads)
    print(
        f"peak memory of table(run_ner) over {args.memory_lines} lines: {rows} rows, "
        f"Arrow buffers {nbytes / max(rows, 1):.1f} B/row, process growth {growth / max(rows, 1):.1f} B/row "
        f"({growth / max(nbytes, 1):.2f}x the Arrow data)"
    )
    rows_t, nbytes_t, growth_t = peak_memory(args.memory_lines, "tokenize", args.threads)
    print(
        f"peak memory of table(tokenize) over {args.memory_lines} lines: {rows_t} rows, "
        f"Arrow buffers {nbytes_t / max(rows_t, 1):.1f} B/row, process growth {growth_t / max(rows_t, 1):.1f} B/row "
        f"({growth_t / max(nbytes_t, 1):.2f}x the Arrow data)"
    )
    if args.json:
        measures.append({"memory_run_ner": [rows, nbytes, growth], "memory_tokenize": [rows_t, nbytes_t, growth_t]})
        Path(args.json).write_text(json.dumps(measures, indent=1))


if __name__ == "__main__":
    main()
