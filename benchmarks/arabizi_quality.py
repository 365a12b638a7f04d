"""Quality of the Arabizi to Arabic-script transliteration on the development sets.

Two sets from tests/data/dev (the README there gives their spelling conventions):

- arabizi_words.tsv: single words and short names with their Arabic spelling,
  by category (word, verb, name, place, loan) and by source (found in the
  corpus, or written for the list). Each entry is transliterated on its own.
- arabizi_lines.tsv: hand transliterations of Arabizi corpus lines, word i of
  the Arabic standing for word i of the line. Each corpus line is
  transliterated whole and its output split on whitespace; word i of the
  output is compared with word i of the reference, so an output with another
  number of words counts every reference word without a counterpart, and
  every one after a shift, as wrong. The table says how many lines that was.

Measures:

- word accuracy, exact: the output word equals the reference word (punctuation
  attached to a word is part of it, as the references carry it over: ? -> ؟);
- word accuracy, folded: equal after ``qalamor.normalize_arabic`` on both sides,
  shadda removed, ة -> ه, ى -> ي and the hamza seats أ إ آ -> ا, ؤ -> و, ئ -> ي;
- character error rate on the lines: Levenshtein distance over code points
  between the output line and the reference line, summed over the lines and
  divided by the summed length of the references (exact; and folded, with
  both sides folded first).

Profiles, side by side:

- standard: ``qalamor.arabizi_to_arabic``;
- extended: ``qalamor_plus.Pipeline(knowledge="extended").arabizi_to_arabic``,
  when ``qalamor_plus`` is importable and has ``Pipeline``.

    python benchmarks/arabizi_quality.py [--markdown] [--errors PROFILE] [--corpus DIR]

The last table gives each profile's cost per character over the whole Arabizi
corpus file, as a ratio to the standard's measured in the same run: on the
first pass, every word read for the first time (the best of three fresh
processes, each timing its one first pass), and the best of three further
passes in this process. The standard keeps nothing from one call to the next,
so its first pass is any pass: the best of three.

--errors lists the words a profile got wrong after folding, and the lines
with a wrong word.
"""

import argparse
import json
import subprocess
import sys
import time
from pathlib import Path

import qalamor

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "data" / "dev"))

import devsets

FOLD = str.maketrans(
    {
        "\u0651": None,
        "ة": "ه",
        "ى": "ي",
        "أ": "ا",
        "إ": "ا",
        "آ": "ا",
        "ؤ": "و",
        "ئ": "ي",
    }
)


def fold(text):
    # Normalized again after the folding, so that the letters it makes equal
    # are treated as any other equal letters (repeats collapse alike).
    return qalamor.normalize_arabic(qalamor.normalize_arabic(text).translate(FOLD))


def profiles():
    """(name, arabizi_to_arabic) pairs of the profiles that can run here, and notes on the others."""
    found = [("standard", qalamor.arabizi_to_arabic)]
    pipeline, note = devsets.extended_pipeline()
    if pipeline is None:
        return found, [note]
    return [*found, ("extended", pipeline.arabizi_to_arabic)], []


def levenshtein(a, b):
    if len(a) < len(b):
        a, b = b, a
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def aligned(output, reference):
    """(reference word, output word or None) pairs, by position."""
    words = output.split()
    return [(ref, words[i] if i < len(words) else None) for i, ref in enumerate(reference.split(" "))]


def same(out, ref, folded):
    if out is None:
        return False
    return fold(out) == fold(ref) if folded else out == ref


def score_words(transliterate, words):
    """{row label: (entries, exact right, folded right)}, and the entries wrong after folding."""
    rows, wrong = {}, []
    for entry in words:
        out = transliterate(entry["arabizi"]).strip()
        exact, folded = (
            same(out, entry["arabic"], False),
            same(out, entry["arabic"], True),
        )
        for label in (entry["category"], f"source: {entry['source']}", "all"):
            n, e, f = rows.get(label, (0, 0, 0))
            rows[label] = (n + 1, e + exact, f + folded)
        if not folded:
            wrong.append((entry, out))
    return rows, wrong


def score_lines(transliterate, lines):
    """Counts over the hand-transliterated lines, and the lines with a word wrong after folding."""
    totals = dict.fromkeys(
        (
            "words",
            "exact",
            "folded",
            "chars",
            "dist",
            "fchars",
            "fdist",
            "shifted",
            "lines",
        ),
        0,
    )
    wrong = []
    for number, arabizi, reference in lines:
        out = transliterate(arabizi)
        pairs = aligned(out, reference)
        totals["lines"] += 1
        totals["shifted"] += len(out.split()) != len(pairs)
        totals["words"] += len(pairs)
        totals["exact"] += sum(same(o, r, False) for r, o in pairs)
        folded = [same(o, r, True) for r, o in pairs]
        totals["folded"] += sum(folded)
        totals["chars"] += len(reference)
        totals["dist"] += levenshtein(out, reference)
        totals["fchars"] += len(fold(reference))
        totals["fdist"] += levenshtein(fold(out), fold(reference))
        if not all(folded):
            wrong.append((number, arabizi, reference, out))
    return totals, wrong


def pct(hit, total):
    return f"{100 * hit / total:.1f}%" if total else "-"


def render(header, rows, markdown):
    if markdown:
        lines = [
            "| " + " | ".join(header) + " |",
            "|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|",
        ]
        lines += ["| " + " | ".join(row) + " |" for row in rows]
        return "\n".join(lines)
    widths = [max(len(r[i]) for r in [header, *rows]) for i in range(len(header))]
    return "\n".join(
        "  ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(row, widths)))
        for row in [header, *rows]
    )


def corpus_texts(corpus_dir):
    path = Path(corpus_dir) / devsets.ARABIZI_CORPUS
    return [line for line in path.read_text(encoding="utf-8").split("\n") if line.strip()]


# Times one first pass of the extended profile over the texts of stdin (a JSON
# list) in a process of its own, after its knowledge is made; prints ns/char.
FIRST_PASS = """
import json, sys, time
from qalamor_plus import Pipeline
texts = json.load(sys.stdin)
transliterate = Pipeline(knowledge="extended").arabizi_to_arabic
transliterate("salam")
start = time.perf_counter()
for text in texts:
    transliterate(text)
print((time.perf_counter() - start) / sum(map(len, texts)) * 1e9)
"""


def one_pass(transliterate, texts):
    """Nanoseconds per character of one pass over `texts`."""
    start = time.perf_counter()
    for text in texts:
        transliterate(text)
    return (time.perf_counter() - start) / sum(map(len, texts)) * 1e9


def fresh_first_pass(texts, rounds=3):
    """The extended profile's first pass, best of `rounds` fresh processes."""
    runs = [
        subprocess.run(
            [sys.executable, "-c", FIRST_PASS],
            input=json.dumps(texts),
            capture_output=True,
            text=True,
            check=True,
        ).stdout
        for _ in range(rounds)
    ]
    return min(float(run) for run in runs)


def cost_per_char(name, transliterate, texts):
    """Nanoseconds per character: the first pass over `texts`, and the best of three more."""
    if name == "standard":
        best = min(one_pass(transliterate, texts) for _ in range(3))
        return best, best
    first = fresh_first_pass(texts)
    return first, min(one_pass(transliterate, texts) for _ in range(3))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--markdown", action="store_true", help="print the tables as Markdown")
    parser.add_argument(
        "--errors",
        metavar="PROFILE",
        help="list what a profile got wrong after folding",
    )
    parser.add_argument(
        "--corpus",
        type=Path,
        default=devsets.CORPUS_DIR,
        help="the shared corpus folder",
    )
    args = parser.parse_args()

    runners, notes = profiles()
    if args.errors and args.errors not in dict(runners):
        sys.exit(f"no profile {args.errors!r} here; available: {', '.join(name for name, _ in runners)}")
    words = devsets.load_arabizi_words()
    lines = devsets.load_arabizi_lines(args.corpus) if devsets.corpus_present(args.corpus) else None

    print(f"qalamor {qalamor.__version__}; profiles: {', '.join(name for name, _ in runners)}")
    for note in notes:
        print(f"({note})")
    heading = "### " if args.markdown else ""
    names = [name for name, _ in runners]
    columns = [f"{name} {kind}" for name in names for kind in ("exact", "folded")]

    word_scores, line_scores = {}, {}
    for name, transliterate in runners:
        word_scores[name], word_wrong = score_words(transliterate, words)
        if lines is not None:
            line_scores[name], line_wrong = score_lines(transliterate, lines)
        if name == args.errors:
            print(f"\nwords the {name} profile got wrong after folding (arabizi, reference, output):")
            for entry, out in word_wrong:
                print(f"  {entry['category']:5} {entry['arabizi']}\t{entry['arabic']}\t{out}")
            if lines is not None:
                print(f"\nlines with a word the {name} profile got wrong after folding:")
                for number, arabizi, reference, out in line_wrong:
                    print(f"  {number}: {arabizi}\n      reference: {reference}\n      output:    {out}")

    labels = [
        *devsets.WORD_CATEGORIES,
        *(f"source: {s}" for s in devsets.WORD_SOURCES),
        "all",
    ]
    rows = []
    for label in labels:
        n = word_scores[names[0]].get(label, (0, 0, 0))[0]
        row = [label, str(n)]
        for name in names:
            _, exact, folded = word_scores[name].get(label, (0, 0, 0))
            row += [pct(exact, n), pct(folded, n)]
        rows.append(row)
    print(f"\n{heading}Word accuracy on arabizi_words.tsv: {len(words)} entries\n")
    print(render(["category", "entries", *columns], rows, args.markdown))

    if lines is None:
        print(f"\n(the hand-transliterated lines need the shared corpus at {args.corpus})")
        return
    first = line_scores[names[0]]
    rows = [
        ["word accuracy", f"{first['words']} words"],
        ["character error rate", f"{first['chars']} chars"],
        ["lines with another word count", f"{first['lines']} lines"],
    ]
    for name in names:
        t = line_scores[name]
        rows[0] += [pct(t["exact"], t["words"]), pct(t["folded"], t["words"])]
        rows[1] += [pct(t["dist"], t["chars"]), pct(t["fdist"], t["fchars"])]
        rows[2] += [str(t["shifted"]), ""]
    print(f"\n{heading}Hand-transliterated lines (arabizi_lines.tsv): {len(lines)} lines of {devsets.ARABIZI_CORPUS}\n")
    print(render(["measure", "over", *columns], rows, args.markdown))

    texts = corpus_texts(args.corpus)
    costs = {name: cost_per_char(name, transliterate, texts) for name, transliterate in runners}
    base_first, base_again = costs[names[0]]
    rows = [
        [
            name,
            f"{first:.0f}",
            f"{first / base_first:.2f}x",
            f"{again:.0f}",
            f"{again / base_again:.2f}x",
        ]
        for name, (first, again) in costs.items()
    ]
    print(f"\n{heading}Cost per character over {devsets.ARABIZI_CORPUS} ({len(texts)} lines), ns\n")
    print(render(["profile", "first pass", "vs standard", "again", "vs standard"], rows, args.markdown))


if __name__ == "__main__":
    main()
