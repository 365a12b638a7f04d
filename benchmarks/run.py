"""Benchmarks of qalamor's functions.

Prints, for every function, the median cost per call, per character and per
token (tokens as `tokenize` counts them) over
a fixed set of phrases written for these benchmarks (Arabic script, Arabizi
and mixed), and, when the shared corpus of real Darija text is present next
to the repository, over its lines. Each row also gives the ratio against a
reference measured in the same run: `str.split` over the same texts, the
cheapest conceivable pass over the input, so that the ratios stay comparable
between machines and runs.

    python benchmarks/run.py [--repeat N] [--corpus-lines N]
"""

import argparse
import statistics
import subprocess
import sys
import time
from pathlib import Path

import qalamor

HERE = Path(__file__).resolve().parent
CORPUS = HERE.parent.parent / "shared" / "corpus"


def load_phrases():
    groups = {}
    for line in (HERE / "phrases.txt").read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        kind, text = line.split("\t", 1)
        groups.setdefault(kind, []).append(text)
    return groups


def load_corpus(limit):
    groups = {}
    for kind, name in (("corpus-arabic", "darija_arabic.txt"), ("corpus-arabizi", "darija_arabizi.txt")):
        path = CORPUS / name
        if path.exists():
            lines = [l for l in path.read_text(encoding="utf-8").splitlines() if l]
            groups[kind] = lines[:limit]
    return groups


def median_seconds(function, texts, repeat):
    """Median over `repeat` runs of the time of one pass over all texts."""
    samples = []
    for _ in range(repeat):
        start = time.perf_counter()
        for text in texts:
            function(text)
        samples.append(time.perf_counter() - start)
    return statistics.median(samples)


def available(function):
    try:
        function("سلام")
    except NotImplementedError:
        return False
    return True


FUNCTIONS = [
    ("tokenize", qalamor.tokenize),
    ("detect_script", qalamor.detect_script),
    ("normalize_arabic", qalamor.normalize_arabic),
    ("arabizi_to_arabic", qalamor.arabizi_to_arabic),
    ("normalize", qalamor.normalize),
    ("lookup (per token)", None),
    ("analyze", lambda t: qalamor.analyze(t)),
    ("analyze compact", lambda t: qalamor.analyze(t, mode="compact")),
    ("analyze fields", lambda t: qalamor.analyze(t, fields=["token", "lang"])),
    ("analyze fields×500", lambda t: qalamor.analyze(t, fields=["token", "lang"] * 500)),
    ("run_ner", qalamor.run_ner),
    ("run_codeswitch", qalamor.run_codeswitch),
]


def first_use_cost():
    """Cost of the first lookup in a fresh process (lexicon built) against the second."""
    code = (
        "import time, qalamor\n"
        "t0 = time.perf_counter(); qalamor.lookup('بزاف'); t1 = time.perf_counter()\n"
        "qalamor.lookup('بزاف'); t2 = time.perf_counter()\n"
        "print(t1 - t0, t2 - t1)\n"
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    if out.returncode != 0:
        return None
    first, second = (float(x) for x in out.stdout.split())
    return first, second


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--corpus-lines", type=int, default=2000)
    args = parser.parse_args()

    groups = load_phrases()
    groups.update(load_corpus(args.corpus_lines))

    header = (f"{'function':<22}{'texts':<16}{'µs/call':>10}{'ns/char':>10}{'ns/token':>10}"
              f"{'× split':>10}")
    print(header)
    print("-" * len(header))
    for name, function in FUNCTIONS:
        if function is None:
            continue
        if not available(function):
            print(f"{name:<22}{'(not available)':<16}")
            continue
        for kind, texts in groups.items():
            chars = sum(len(t) for t in texts)
            tokens = sum(len(qalamor.tokenize(t)) for t in texts)
            reference = median_seconds(str.split, texts, args.repeat)
            seconds = median_seconds(function, texts, args.repeat)
            per_call = seconds / len(texts) * 1e6
            per_char = seconds / max(chars, 1) * 1e9
            per_token = seconds / max(tokens, 1) * 1e9
            print(f"{name:<22}{kind:<16}{per_call:>10.2f}{per_char:>10.1f}{per_token:>10.0f}"
                  f"{seconds / reference:>10.1f}")

    if available(qalamor.lookup):
        print()
        cost = first_use_cost()
        if cost:
            print(f"lookup first use in a fresh process: {cost[0] * 1e3:.2f} ms "
                  f"(second call {cost[1] * 1e6:.2f} µs)")
        words = {
            "direct hit": "بزاف",
            "first-pass hit": "الدار",
            "second-pass hit": "الكوري",
            "miss": "xyzxyz",
        }
        for label, word in words.items():
            seconds = median_seconds(qalamor.lookup, [word] * 1000, args.repeat)
            print(f"lookup {label:<16} {seconds / 1000 * 1e6:8.3f} µs/call")


if __name__ == "__main__":
    main()
