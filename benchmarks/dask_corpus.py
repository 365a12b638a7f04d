"""Lines per second of examples/dask_corpus.py against the plain loop.

The input is the shared corpus of real Darija text (both files), repeated to
make a file of about --lines lines. In the same run it measures:

- the plain loop: one process reads the file, calls the function on each line
  and writes `json.dumps(result, ensure_ascii=False)` lines to one file, the
  reference;
- the Dask pipeline on a LocalCluster with one worker process, then with two
  (one per core on a two-core machine), each cluster started before the clock
  starts and warmed by one small run, so the rows compare the work itself.

Each figure is the best of --repeat runs; the ratio column is against the
plain loop.

    python benchmarks/dask_corpus.py [--function run_ner] [--lines 50000] [--repeat 3]
"""

import argparse
import importlib.util
import json
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

import qalamor

HERE = Path(__file__).resolve().parent
CORPUS = HERE.parent.parent / "shared" / "corpus"
EXAMPLE = HERE.parent / "examples" / "dask_corpus.py"


def load_example():
    spec = importlib.util.spec_from_file_location("dask_corpus", EXAMPLE)
    module = importlib.util.module_from_spec(spec)
    sys.modules["dask_corpus"] = module
    spec.loader.exec_module(module)
    return module


def make_input(path, lines):
    corpus = b"".join((CORPUS / name).read_bytes() for name in ("darija_arabic.txt", "darija_arabizi.txt"))
    count = corpus.count(b"\n")
    with open(path, "wb") as f:
        for _ in range(max(1, round(lines / count))):
            f.write(corpus)
    return max(1, round(lines / count)) * count


def plain_loop(source, target, function):
    call = getattr(qalamor, function)
    with open(source, "rb") as f, open(target, "w", encoding="utf-8") as out:
        for raw in f:
            text = raw.rstrip(b"\n").removesuffix(b"\r").decode("utf-8")
            out.write(json.dumps(call(text), ensure_ascii=False))
            out.write("\n")


def best_of(repeat, action):
    samples = []
    for _ in range(repeat):
        start = time.perf_counter()
        action()
        samples.append(time.perf_counter() - start)
    return min(samples), samples


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--function", default="run_ner")
    parser.add_argument("--lines", type=int, default=50_000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    if not CORPUS.exists():
        sys.exit(f"the shared corpus is not at {CORPUS}")

    from distributed import LocalCluster

    dask_corpus = load_example()
    work = Path(tempfile.mkdtemp(prefix="qalamor-dask-bench-"))
    try:
        source = work / "input.txt"
        lines = make_input(source, args.lines)
        rows = []
        seconds, samples = best_of(args.repeat, lambda: plain_loop(source, work / "plain.jsonl", args.function))
        rows.append(("plain loop", seconds, samples))
        for workers in (1, 2):
            with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                              dashboard_address=None) as cluster:
                def pipeline():
                    dask_corpus.run([str(source)], str(work / "out"), args.function,
                                    scheduler=cluster.scheduler_address, progress=False)
                dask_corpus.run([str(CORPUS / "darija_arabizi.txt")], str(work / "warm"), args.function,
                                scheduler=cluster.scheduler_address, progress=False)
                seconds, samples = best_of(args.repeat, pipeline)
            rows.append((f"dask, {workers} worker{'s' if workers > 1 else ''}", seconds, samples))
        # The pipeline writes what the plain loop writes.
        got = b"".join(p.read_bytes() for p in sorted((work / "out").glob("part-*.jsonl")))
        assert got == (work / "plain.jsonl").read_bytes(), "the pipeline's output differs from the plain loop's"
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"{args.function} over {lines} lines of the shared corpus, best of {args.repeat}; "
          f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f}")
    print(f"{'':<18} {'seconds':>8} {'lines/s':>9} {'vs loop':>8}   all runs (s)")
    reference = rows[0][1]
    for name, seconds, samples in rows:
        runs = " ".join(f"{s:.2f}" for s in samples)
        print(f"{name:<18} {seconds:8.2f} {lines / seconds:9.0f} {reference / seconds:7.2f}x   {runs}")


if __name__ == "__main__":
    main()
