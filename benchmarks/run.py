"""Benchmarks of qalamor's functions.

Prints, for every function, the median cost per call, per character and per
token (tokens as `tokenize` counts them) over a fixed set of phrases written
for these benchmarks (Arabic script, Arabizi and mixed), and, when the shared
corpus of real Darija text is present next to the repository, over its lines.

Two references are measured in the same run, interleaved with the function
itself so that both see the same machine load:

- "× split": `str.split` over the same texts, the cheapest conceivable pass
  over the input, so that the ratios stay comparable between machines;
- "× floor": `marshal.loads` of each result, serialized beforehand. It creates
  exactly the Python objects the function returns (the same strings, numbers,
  lists and dictionaries), so it is the cost no implementation of the function
  can go below; "× floor" is the distance to that limit. For a function that
  returns one string, the floor is decoding that string from UTF-8.

Times are CPU time of the process (`time.process_time`), which leaves out the
time spent waiting for a core on a busy machine.

Then, with the garbage collector disabled so that the module's own scaling is
seen alone, the cost per token of the same corpus text cut into phrases of 10
to 100,000 tokens, with the floor of each row and the growth against the
shortest phrases, for the function and for its floor. The floor's growth is
what creating the same objects costs more per token when a call makes more of
them; it understates that cost for the shortest phrases, where each
`marshal.loads` call also pays its own fixed overhead; the time of `import qalamor` as `-X importtime` reports it;
and the first call of each function in a fresh process.

With qalamor_plus installed, the recognizer over the extended knowledge has its
rows too ("run_ner extended"), and the "extended" section sets its cost per token
against the standard recognizer's, measured interleaved over the same texts.

    python benchmarks/run.py [--repeat N] [--corpus-lines N] [--max-tokens N]
                             [--only SECTION ...] [--functions NAME ...]
"""

import argparse
import gc
import marshal
import re
import statistics
import subprocess
import sys
import time
from pathlib import Path

import qalamor

HERE = Path(__file__).resolve().parent
CORPUS = HERE.parent.parent / "shared" / "corpus"
CORPUS_FILES = (("corpus-arabic", "darija_arabic.txt"), ("corpus-arabizi", "darija_arabizi.txt"))
SECTIONS = ("calls", "lengths", "extended", "import", "first", "lookup")


def load_phrases():
    groups = {}
    for line in (HERE / "phrases.txt").read_text(encoding="utf-8").splitlines():
        if not line or line.startswith("#"):
            continue
        kind, text = line.split("\t", 1)
        groups.setdefault(kind, []).append(text)
    return groups


def load_corpus(limit=None):
    groups = {}
    for kind, name in CORPUS_FILES:
        path = CORPUS / name
        if path.exists():
            lines = [line for line in path.read_text(encoding="utf-8").splitlines() if line]
            groups[kind] = lines[:limit] if limit else lines
    return groups


def one_pass(function, inputs):
    # CPU time of this process: on a busy machine the time spent waiting for
    # a core is left out, so that the figures measure the work alone.
    start = time.process_time()
    for item in inputs:
        function(item)
    return time.process_time() - start


def paired_medians(function, texts, reference, reference_inputs, repeat):
    """Median time of one pass of `function` over `texts`, of `reference` over
    `reference_inputs`, the two interleaved run by run, and the median of the
    ratios of the runs taken side by side (which a busy machine disturbs less
    than the ratio of the two medians)."""
    ours, theirs = [], []
    for _ in range(repeat):
        ours.append(one_pass(function, texts))
        theirs.append(one_pass(reference, reference_inputs))
    ratio = statistics.median(a / b for a, b in zip(ours, theirs))
    return statistics.median(ours), statistics.median(theirs), ratio


def median_seconds(function, texts, repeat):
    return statistics.median(one_pass(function, texts) for _ in range(repeat))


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
    ("analyze", lambda t: qalamor.analyze(t)),
    ("analyze compact", lambda t: qalamor.analyze(t, mode="compact")),
    ("analyze fields", lambda t: qalamor.analyze(t, fields=["token", "lang"])),
    ("analyze fields×500", lambda t: qalamor.analyze(t, fields=["token", "lang"] * 500)),
    ("run_ner", qalamor.run_ner),
    ("run_codeswitch", qalamor.run_codeswitch),
]

# The functions whose cost per token is followed over the phrase length.
SCALING = [
    ("tokenize", qalamor.tokenize),
    ("normalize_arabic", qalamor.normalize_arabic),
    ("analyze", lambda t: qalamor.analyze(t)),
    ("run_ner", qalamor.run_ner),
    ("run_codeswitch", qalamor.run_codeswitch),
]

# The recognizer over the extended knowledge (qalamor_plus), when it is installed:
# its rows in both tables, and its cost against the standard recognizer's.
try:
    import qalamor_plus
except ImportError:
    EXTENDED_RUN_NER = None
else:
    EXTENDED_RUN_NER = qalamor_plus.Pipeline(knowledge="extended").run_ner
    EXTENDED_RUN_NER("سلام")  # the extended knowledge is made on first use
    FUNCTIONS.append(("run_ner extended", EXTENDED_RUN_NER))
    SCALING.append(("run_ner extended", EXTENDED_RUN_NER))

FIRST_CALLS = {
    "tokenize": "qalamor.tokenize('واش نتا لاباس؟')",
    "detect_script": "qalamor.detect_script('واش نتا لاباس؟')",
    "normalize_arabic": "qalamor.normalize_arabic('واش نتا لاباس؟')",
    "arabizi_to_arabic": "qalamor.arabizi_to_arabic('wach nta labas?')",
    "normalize": "qalamor.normalize('wach nta labas?')",
    "lookup": "qalamor.lookup('بزاف')",
    "analyze": "qalamor.analyze('واش نتا لاباس؟')",
    "run_ner": "qalamor.run_ner('مشيت للرباط مع محمد')",
    "run_codeswitch": "qalamor.run_codeswitch('wach nta labas? bghit nmchi')",
}


def print_calls(groups, repeat):
    header = (
        f"{'function':<22}{'texts':<16}{'µs/call':>10}{'ns/char':>10}{'ns/token':>10}"
        f"{'× split':>10}{'floor µs':>10}{'× floor':>10}"
    )
    print(header)
    print("-" * len(header))
    token_counts = {kind: sum(len(qalamor.tokenize(t)) for t in texts) for kind, texts in groups.items()}
    for name, function in FUNCTIONS:
        if not available(function):
            print(f"{name:<22}{'(not available)':<16}")
            continue
        for kind, texts in groups.items():
            chars = sum(len(t) for t in texts)
            tokens = token_counts[kind]
            blobs = [marshal.dumps(function(t)) for t in texts]
            seconds, floor, ratio = paired_medians(function, texts, marshal.loads, blobs, repeat)
            split = median_seconds(str.split, texts, repeat)
            per_call = seconds / len(texts) * 1e6
            print(
                f"{name:<22}{kind:<16}{per_call:>10.2f}{seconds / max(chars, 1) * 1e9:>10.1f}"
                f"{seconds / max(tokens, 1) * 1e9:>10.0f}{seconds / split:>10.1f}"
                f"{floor / len(texts) * 1e6:>10.2f}{ratio:>10.2f}"
            )


def phrases_of(lines, tokens_per_phrase, total_tokens):
    """Cuts the running text of `lines` (joined by spaces, repeated as needed)
    into phrases of `tokens_per_phrase` tokens each, `total_tokens` in all, so
    that every length row is made of the same material."""
    pieces, count, i = [], 0, 0
    while count < total_tokens:
        pieces.append(lines[i % len(lines)])
        count += len(qalamor.tokenize(lines[i % len(lines)]))
        i += 1
    text = " ".join(pieces)
    tokens = qalamor.tokenize(text)[:total_tokens]
    phrases = []
    for first in range(0, len(tokens), tokens_per_phrase):
        last = min(first + tokens_per_phrase, len(tokens)) - 1
        end = tokens[last]["char_offset"] + len(tokens[last]["text"])
        phrases.append(text[tokens[first]["char_offset"] : end])
    return phrases


def print_lengths(repeat, max_tokens):
    corpus = load_corpus()
    if not corpus:
        print("(per-length rows need the shared corpus)")
        return
    lengths = [n for n in (10, 100, 1_000, 10_000, 100_000) if n <= max_tokens]
    print(f"Cost per token by phrase length, {max_tokens:,} tokens per row, garbage collector disabled")
    header = (
        f"{'function':<18}{'texts':<16}{'tokens':>9}{'ns/token':>10}{'floor ns':>10}"
        f"{'× floor':>9}{'growth':>8}{'floor growth':>14}"
    )
    print(header)
    print("-" * len(header))
    batches = {kind: {n: phrases_of(lines, n, max_tokens) for n in lengths} for kind, lines in corpus.items()}
    counts = {kind: {n: sum(len(qalamor.tokenize(p)) for p in batches[kind][n]) for n in lengths} for kind in corpus}
    runs = max(3, repeat // 3)
    enabled = gc.isenabled()
    gc.disable()
    try:
        for name, function in SCALING:
            for kind in corpus:
                # The lengths take turns within each run, so that a change in
                # the machine's load falls on all of them alike.
                blobs = {n: [marshal.dumps(function(p)) for p in batches[kind][n]] for n in lengths}
                ours = {n: [] for n in lengths}
                floors = {n: [] for n in lengths}
                for _ in range(runs):
                    for n in lengths:
                        ours[n].append(one_pass(function, batches[kind][n]))
                        floors[n].append(one_pass(marshal.loads, blobs[n]))
                del blobs
                base = floor_base = None
                for n in lengths:
                    tokens = counts[kind][n]
                    per_token = statistics.median(ours[n]) / tokens * 1e9
                    floor = statistics.median(floors[n]) / tokens * 1e9
                    ratio = statistics.median(a / b for a, b in zip(ours[n], floors[n]))
                    base = base or per_token
                    floor_base = floor_base or floor
                    print(
                        f"{name:<18}{kind:<16}{n:>9,}{per_token:>10.0f}{floor:>10.0f}"
                        f"{ratio:>9.2f}{per_token / base:>8.2f}{floor / floor_base:>14.2f}"
                    )
    finally:
        if enabled:
            gc.enable()


def print_extended(groups, repeat):
    """The extended recognizer's cost per token against the standard one's, each pair
    interleaved run by run over the same texts: against ``qalamor.run_ner``, and
    against ``qalamor_plus.Pipeline().run_ner``, which goes through the same
    Python method as the extended one (its argument checks cost the same in both)."""
    if EXTENDED_RUN_NER is None:
        print("(the extended rows need qalamor_plus)")
        return
    plain = qalamor_plus.Pipeline().run_ner
    header = (
        f"{'run_ner extended':<18}{'texts':<16}{'ns/token':>10}{'module ns':>11}{'× module':>10}"
        f"{'Pipeline() ns':>15}{'× Pipeline()':>14}"
    )
    print(header)
    print("-" * len(header))
    for kind, texts in groups.items():
        tokens = max(sum(len(qalamor.tokenize(t)) for t in texts), 1)
        extended, module, by_module = paired_medians(EXTENDED_RUN_NER, texts, qalamor.run_ner, texts, repeat)
        _, pipeline, by_pipeline = paired_medians(EXTENDED_RUN_NER, texts, plain, texts, repeat)
        print(
            f"{'':<18}{kind:<16}{extended / tokens * 1e9:>10.0f}{module / tokens * 1e9:>11.0f}"
            f"{by_module:>10.2f}{pipeline / tokens * 1e9:>15.0f}{by_pipeline:>14.2f}"
        )


def run_python(args):
    out = subprocess.run([sys.executable, *args], capture_output=True, text=True)
    return out if out.returncode == 0 else None


def print_import(repeat):
    """`import qalamor` as `-X importtime` reports it, in fresh processes."""
    samples = []
    for _ in range(repeat):
        out = run_python(["-X", "importtime", "-c", "import qalamor"])
        if out is None:
            print("import qalamor failed in a fresh process")
            return
        for line in out.stderr.splitlines():
            match = re.match(r"import time:\s+(\d+) \|\s+(\d+) \|\s+qalamor\s*$", line)
            if match:
                samples.append(int(match.group(2)))
    if samples:
        print(
            f"import qalamor (-X importtime, {len(samples)} fresh processes): median "
            f"{statistics.median(samples) / 1e3:.2f} ms, min {min(samples) / 1e3:.2f} ms"
        )


def print_first_calls(repeat):
    """The first call of each function in a fresh process, against its second call."""
    print(f"{'first call':<22}{'first ms':>10}{'second µs':>11}  (median of {repeat} processes)")
    for name, call in FIRST_CALLS.items():
        code = (
            "import time, qalamor\n"
            f"t0 = time.perf_counter(); {call}; t1 = time.perf_counter()\n"
            f"{call}; t2 = time.perf_counter()\n"
            "print(t1 - t0, t2 - t1)\n"
        )
        firsts, seconds = [], []
        for _ in range(repeat):
            out = run_python(["-c", code])
            if out is None:
                break
            first, second = (float(x) for x in out.stdout.split())
            firsts.append(first)
            seconds.append(second)
        if firsts:
            print(f"{name:<22}{statistics.median(firsts) * 1e3:>10.3f}{statistics.median(seconds) * 1e6:>11.2f}")


def print_lookup(repeat):
    words = {
        "direct hit": "بزاف",
        "first-pass hit": "الدار",
        "second-pass hit": "الكوري",
        "miss": "xyzxyz",
    }
    for label, word in words.items():
        seconds = median_seconds(qalamor.lookup, [word] * 1000, repeat)
        print(f"lookup {label:<16} {seconds / 1000 * 1e6:8.3f} µs/call")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--corpus-lines", type=int, default=2000)
    parser.add_argument(
        "--max-tokens", type=int, default=100_000, help="tokens per row of the per-length table, and its longest phrase"
    )
    parser.add_argument(
        "--processes", type=int, default=9, help="fresh processes for the import and first-call figures"
    )
    parser.add_argument("--only", nargs="+", choices=SECTIONS, default=SECTIONS)
    parser.add_argument(
        "--functions", nargs="+", metavar="NAME", help="only these rows of the per-call and per-length tables"
    )
    args = parser.parse_args()
    if args.functions:
        FUNCTIONS[:] = [row for row in FUNCTIONS if row[0] in args.functions]
        SCALING[:] = [row for row in SCALING if row[0] in args.functions]

    if "calls" in args.only:
        groups = load_phrases()
        groups.update(load_corpus(args.corpus_lines))
        print_calls(groups, args.repeat)
        print()
    if "lengths" in args.only:
        print_lengths(args.repeat, args.max_tokens)
        print()
    if "extended" in args.only:
        groups = load_phrases()
        groups.update(load_corpus(args.corpus_lines))
        print_extended(groups, args.repeat)
        print()
    if "import" in args.only:
        print_import(args.processes)
    if "first" in args.only:
        print_first_calls(args.processes)
        print()
    if "lookup" in args.only and available(qalamor.lookup):
        print_lookup(args.repeat)


if __name__ == "__main__":
    main()
