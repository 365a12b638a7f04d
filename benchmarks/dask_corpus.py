"""Lines per second of examples/dask_corpus.py against the plain loop.

The input is the shared corpus of real Darija text (both files), repeated to
make a file of about --lines lines. In the same run it measures:

- the plain loop: one process reads the file, calls the function on each line
  and writes `json.dumps(result, ensure_ascii=False)` lines to one file, the
  reference;
- the Dask pipeline on a LocalCluster with one worker process and on one with
  two (one per core on a two-core machine), both clusters started before the
  clock starts and warmed by one small run, so the rows compare the work
  itself (a LocalCluster takes a few seconds more to start).

The three run in turns, --repeat rounds; the table gives the best and the
median of each, with their ratios against the plain loop, and the median
processor time of the run (this process plus every worker process), which
shows the pipeline's own cost even when a busy machine hides the speed-up.

    python benchmarks/dask_corpus.py [--function run_ner] [--lines 50000] [--repeat 3]
"""

import argparse
import contextlib
import functools
import importlib.util
import json
import os
import shutil
import statistics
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


def cpu_seconds(client):
    """Processor time used so far by this process and, with a client, by every
    worker process of its cluster."""
    total = time.process_time()
    if client is not None:
        total += sum(client.run(time.process_time).values())
    return total


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--function", default="run_ner")
    parser.add_argument("--lines", type=int, default=50_000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    if not CORPUS.exists():
        sys.exit(f"the shared corpus is not at {CORPUS}")

    from distributed import Client, LocalCluster

    dask_corpus = load_example()
    work = Path(tempfile.mkdtemp(prefix="qalamor-dask-bench-"))
    load_before = os.getloadavg()[0]
    try:
        source = work / "input.txt"
        lines = make_input(source, args.lines)
        with contextlib.ExitStack() as stack:
            runs = {"plain loop": lambda: plain_loop(source, work / "plain.jsonl", args.function)}
            clusters = {"plain loop": None}
            for workers in (1, 2):
                cluster = stack.enter_context(
                    LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=":0")
                )
                # Warm the workers: imports and the module's resources.
                dask_corpus.run(
                    [str(CORPUS / "darija_arabizi.txt")],
                    str(work / "warm"),
                    args.function,
                    scheduler=cluster.scheduler_address,
                    progress=False,
                )
                name = f"dask, {workers} worker{'s' if workers > 1 else ''}"
                runs[name] = functools.partial(
                    dask_corpus.run,
                    [str(source)],
                    str(work / f"out{workers}"),
                    args.function,
                    scheduler=cluster.scheduler_address,
                    progress=False,
                )
                clusters[name] = stack.enter_context(Client(cluster))
            # Rounds of all three, so that a change in the machine's load hits every row alike.
            samples = {name: [] for name in runs}
            cpu = {name: [] for name in runs}
            for _ in range(args.repeat):
                for name, action in runs.items():
                    cpu_start = cpu_seconds(clusters[name])
                    start = time.perf_counter()
                    action()
                    samples[name].append(time.perf_counter() - start)
                    cpu[name].append(cpu_seconds(clusters[name]) - cpu_start)
        # The pipeline writes what the plain loop writes.
        for workers in (1, 2):
            got = b"".join(p.read_bytes() for p in sorted((work / f"out{workers}").glob("part-*.jsonl")))
            assert got == (work / "plain.jsonl").read_bytes(), "the pipeline's output differs from the plain loop's"
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(
        f"{args.function} over {lines} lines of the shared corpus, {args.repeat} rounds; {os.cpu_count()} cores, "
        f"load average {load_before:.1f} before, {os.getloadavg()[0]:.1f} after"
    )
    print(
        f"{'':<16} {'best s':>7} {'lines/s':>8} {'vs loop':>8} {'median s':>9} {'vs loop':>8} "
        f"{'cpu s':>6}   all runs (s)"
    )
    best_loop = min(samples["plain loop"])
    median_loop = statistics.median(samples["plain loop"])
    for name, times in samples.items():
        best, median = min(times), statistics.median(times)
        runs = " ".join(f"{t:.2f}" for t in times)
        print(
            f"{name:<16} {best:7.2f} {lines / best:8.0f} {best_loop / best:7.2f}x {median:9.2f} "
            f"{median_loop / median:7.2f}x {statistics.median(cpu[name]):6.2f}   {runs}"
        )


if __name__ == "__main__":
    main()
