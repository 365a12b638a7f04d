"""Quality of code switching's token languages on the hand-labelled Arabizi lines.

Reads tests/data/dev/codeswitch_arabizi.jsonl (60 lines of the Arabizi corpus,
335 tokens; its conventions are in that folder's README), takes each labelled
line from the corpus, checks that every labelled token still sits at its offset, and runs
both the standard ``qalamor.run_codeswitch`` and
``qalamor_plus.Pipeline(knowledge="extended").run_codeswitch``.

Alignment:
- Tokens of a result carry no offsets, only their order; spans carry offsets.
  A span is a run of consecutive tokens of one language, so the first token of
  each run is anchored at its span's ``start`` and the following ones are found
  in order inside the span. A gold token is matched to the predicted token that
  starts at the same code point of the original line.
- The extended profile reports offsets of the original text, so it is always
  aligned that way.
- The standard profile reports offsets into its transliteration when it
  transliterates. When its tokens can be located in the original line it is
  aligned by offset like the extended one; otherwise it is aligned by token
  order when the token counts match, and every gold token of the line counts
  as wrong when they do not.

A predicted ``unknown`` counts as wrong. Gold ``?`` tokens are not scored.

    python benchmarks/codeswitch_quality.py [--errors] [--corpus DIR] [--labels PATH]
"""

from __future__ import annotations

import argparse
import json
import sys
from collections import Counter
from pathlib import Path

import qalamor
import qalamor_plus

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "data" / "dev"))

import devsets

DEFAULT_LABELS = HERE.parent / "tests" / "data" / "dev" / "codeswitch_arabizi.jsonl"
GOLD_ORDER = ["darija", "fr", "en", "es", "num", "punct", "other"]
NO_TOKEN = "<no token>"
COUNT_MISMATCH = "<count mismatch>"


def read_lines(path: Path) -> list[str]:
    with path.open(encoding="utf-8") as f:
        return f.read().split("\n")


def read_labels(path: Path) -> list[dict]:
    with path.open(encoding="utf-8") as f:
        return [json.loads(row) for row in f if row.strip()]


def check_gold(line_no: int, line: str, tokens: list[dict]) -> None:
    for tok in tokens:
        start, text = tok["start"], tok["token"]
        if line[start : start + len(text)] != text:
            raise SystemExit(
                f"line {line_no}: labelled token {text!r} no longer matches the corpus at offset {start} "
                f"(found {line[start : start + len(text)]!r})"
            )


def token_starts(line: str, result: dict) -> list[int] | None:
    """Start offset in ``line`` of every token of ``result``, or None if they cannot all be placed."""
    tokens = result["tokens"]
    spans = result["spans"]
    starts: list[int] = []
    i = 0
    for span in spans:
        cursor, end = span["start"], span["end"]
        first = True
        while i < len(tokens) and tokens[i]["lang"] == span["lang"]:
            text = tokens[i]["token"]
            pos = line.find(text, cursor, end) if not first else cursor
            if pos < 0 or line[pos : pos + len(text)] != text:
                return None
            starts.append(pos)
            cursor = pos + len(text)
            first = False
            i += 1
            if cursor >= end:
                break
        if first:  # a span with no token of its language: the runs do not line up
            return None
    if i != len(tokens):
        return None
    return starts


def align(line: str, gold: list[dict], result: dict, allow_order: bool) -> tuple[list[str], str]:
    """The predicted label for each gold token, and how the line was aligned."""
    tokens = result["tokens"]
    starts = token_starts(line, result)
    if starts is not None:
        by_start = {s: t["lang"] for s, t in zip(starts, tokens)}
        return [by_start.get(g["start"], NO_TOKEN) for g in gold], "offset"
    if allow_order and len(tokens) == len(gold):
        return [t["lang"] for t in tokens], "order"
    return [COUNT_MISMATCH] * len(gold), "unaligned"


class Score:
    def __init__(self) -> None:
        self.per_label: Counter[str] = Counter()
        self.right_label: Counter[str] = Counter()
        self.confusion: Counter[tuple[str, str]] = Counter()
        self.methods: Counter[str] = Counter()
        self.errors: list[tuple[int, str, str, str]] = []

    def add(self, line_no: int, gold: list[dict], predicted: list[str], method: str) -> None:
        self.methods[method] += 1
        for g, p in zip(gold, predicted):
            if g["lang"] == "?":
                continue
            self.per_label[g["lang"]] += 1
            if p == g["lang"]:
                self.right_label[g["lang"]] += 1
            else:
                self.confusion[(g["lang"], p)] += 1
                self.errors.append((line_no, g["token"], g["lang"], p))

    @property
    def total(self) -> int:
        return sum(self.per_label.values())

    @property
    def right(self) -> int:
        return sum(self.right_label.values())


def pct(a: int, b: int) -> str:
    return f"{100.0 * a / b:5.1f}%" if b else "   - "


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--corpus", type=Path, default=devsets.CORPUS_DIR, help="the shared corpus folder")
    ap.add_argument("--labels", type=Path, default=DEFAULT_LABELS)
    ap.add_argument("--errors", action="store_true", help="list every error of both profiles")
    ap.add_argument("--top", type=int, default=10, help="how many confusion pairs to show")
    args = ap.parse_args()

    corpus = read_lines(args.corpus / devsets.ARABIZI_CORPUS)
    labels = read_labels(args.labels)
    extended = qalamor_plus.Pipeline(knowledge="extended")
    std, ext = Score(), Score()
    skipped = 0
    for entry in labels:
        n = entry["line"]
        line = corpus[n - 1]
        gold = entry["tokens"]
        check_gold(n, line, gold)
        skipped += sum(1 for g in gold if g["lang"] == "?")
        pred, method = align(line, gold, qalamor.run_codeswitch(line), allow_order=True)
        std.add(n, gold, pred, method)
        pred, method = align(line, gold, extended.run_codeswitch(line), allow_order=False)
        ext.add(n, gold, pred, method)

    n_tokens = sum(len(e["tokens"]) for e in labels)
    print(f"lines: {len(labels)}  tokens: {n_tokens}  scored: {std.total}  left out (?): {skipped}")
    print(
        "alignment (lines)  standard: "
        + ", ".join(f"{k} {v}" for k, v in sorted(std.methods.items()))
        + "  |  extended: "
        + ", ".join(f"{k} {v}" for k, v in sorted(ext.methods.items()))
    )
    print()
    print(f"{'gold':<8} {'count':>5}  {'std right':>9} {'std %':>6}  {'ext right':>9} {'ext %':>6}")
    labels_seen = [lab for lab in GOLD_ORDER if std.per_label[lab]] + sorted(
        lab for lab in std.per_label if lab not in GOLD_ORDER
    )
    for lab in labels_seen:
        c = std.per_label[lab]
        print(
            f"{lab:<8} {c:>5}  {std.right_label[lab]:>9} {pct(std.right_label[lab], c):>6}"
            f"  {ext.right_label[lab]:>9} {pct(ext.right_label[lab], c):>6}"
        )
    print(
        f"{'all':<8} {std.total:>5}  {std.right:>9} {pct(std.right, std.total):>6}"
        f"  {ext.right:>9} {pct(ext.right, ext.total):>6}"
    )
    for name, score in (("standard", std), ("extended", ext)):
        print()
        print(f"commonest errors, {name} (gold -> predicted: count, examples)")
        for (g, p), c in score.confusion.most_common(args.top):
            examples = [tok for _, tok, gl, pl in score.errors if gl == g and pl == p]
            shown = ", ".join(dict.fromkeys(examples))
            if len(shown) > 70:
                shown = shown[:67] + "..."
            print(f"  {g:>6} -> {p:<16} {c:>3}  {shown}")
    if args.errors:
        for name, score in (("standard", std), ("extended", ext)):
            print()
            print(f"all errors, {name}")
            for n, tok, g, p in score.errors:
                print(f"  line {n:>3}  {tok!r:<18} gold {g:<7} predicted {p}")


if __name__ == "__main__":
    main()
