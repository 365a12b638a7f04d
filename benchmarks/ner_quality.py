"""Quality of the named-entity recognizer on the hand-annotated development sets.

Runs the recognizer over the annotated lines of the shared corpus (tests/data/dev,
whose README gives the annotation conventions) and prints precision, recall and
F1 per entity type and overall (micro-averaged), the Arabic-script and the
Arabizi set apart, with two ways of matching a predicted entity to a gold one:

- exact: same start, same end, same type;
- overlap: the two spans share at least one character and have the same type.
  Each gold and each predicted entity is matched at most once (a maximum
  matching per line and type), so one long prediction that covers two gold
  entities counts once.

Profiles, side by side:

- standard: ``qalamor.run_ner``;
- extended: ``qalamor_plus.Pipeline(knowledge="extended").run_ner``, when
  ``qalamor_plus`` is importable and has ``Pipeline``.

    python benchmarks/ner_quality.py [--markdown] [--sets arabic arabizi]
                                     [--errors PROFILE] [--corpus DIR]

A "-" is a ratio with nothing to divide by: precision with no prediction of the
type, recall with no gold entity of it.

--errors lists, line by line, the entities a profile missed and those it found
that are not in the gold set (exact matching).
"""

import argparse
import sys
from pathlib import Path

import qalamor

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "data" / "dev"))

import devsets

SET_LABELS = {"arabic": "Arabic script", "arabizi": "Arabizi", "arabic_heldout": "Arabic script, held out"}


def profiles():
    """(name, run_ner) pairs of the profiles that can run here, and notes on the others."""
    found = [("standard", qalamor.run_ner)]
    pipeline, note = devsets.extended_pipeline()
    if pipeline is None:
        return found, [note]
    return [*found, ("extended", pipeline.run_ner)], []


def predict(run_ner, items):
    """Predicted (start, end, type) triples per line."""
    return [[(e["start"], e["end"], e["entity_type"]) for e in run_ner(item["text"])["entities"]] for item in items]


def gold_of(items):
    return [[(e["start"], e["end"], e["type"]) for e in item["entities"]] for item in items]


def max_matching(gold, pred):
    """Size of a maximum matching between gold and predicted spans that overlap."""
    edges = [[j for j, (ps, pe, _) in enumerate(pred) if gs < pe and ps < ge] for gs, ge, _ in gold]
    owner = {}

    def augment(i, seen):
        for j in edges[i]:
            if j in seen:
                continue
            seen.add(j)
            if j not in owner or augment(owner[j], seen):
                owner[j] = i
                return True
        return False

    return sum(augment(i, set()) for i in range(len(gold)))


class Counts:
    def __init__(self):
        self.gold = {}
        self.pred = {}
        self.exact = {}
        self.overlap = {}

    def add(self, gold_line, pred_line):
        types = {t for *_, t in gold_line} | {t for *_, t in pred_line}
        for t in types:
            g = [s for s in gold_line if s[2] == t]
            p = [s for s in pred_line if s[2] == t]
            self.gold[t] = self.gold.get(t, 0) + len(g)
            self.pred[t] = self.pred.get(t, 0) + len(p)
            self.exact[t] = self.exact.get(t, 0) + len(set(g) & set(p))
            self.overlap[t] = self.overlap.get(t, 0) + max_matching(g, p)

    def scores(self, t, kind):
        """(predicted, precision, recall, F1) for type t, or overall when t is None."""

        def total(table):
            return sum(table.values()) if t is None else table.get(t, 0)

        hit = total(self.exact if kind == "exact" else self.overlap)
        pred, gold = total(self.pred), total(self.gold)
        precision = hit / pred if pred else None
        recall = hit / gold if gold else None
        if precision is None or recall is None:
            f1 = None
        else:
            f1 = 2 * precision * recall / (precision + recall) if precision + recall else 0.0
        return pred, precision, recall, f1


def fmt(value):
    return "-" if value is None else f"{value:.2f}"


COLUMNS = (
    "pred",
    "exact P",
    "exact R",
    "exact F1",
    "overlap P",
    "overlap R",
    "overlap F1",
)


def table(counts_by_profile):
    """Rows of the table: type, gold count, then the COLUMNS of each profile."""
    names = list(counts_by_profile)
    types = sorted(set().union(*(set(c.gold) | set(c.pred) for c in counts_by_profile.values())))
    first = counts_by_profile[names[0]]
    rows = []
    for t in [*types, None]:
        row = [
            "overall" if t is None else t,
            str(sum(first.gold.values()) if t is None else first.gold.get(t, 0)),
        ]
        for name in names:
            counts = counts_by_profile[name]
            row.append(str(counts.scores(t, "exact")[0]))
            for kind in ("exact", "overlap"):
                row += [fmt(v) for v in counts.scores(t, kind)[1:]]
        rows.append(row)
    return names, rows


def render(names, rows, markdown):
    if markdown:
        header = ["type", "gold"] + [f"{name} {column}" for name in names for column in COLUMNS]
        lines = [
            "| " + " | ".join(header) + " |",
            "|" + "|".join(["---"] + ["---:"] * (len(header) - 1)) + "|",
        ]
        lines += ["| " + " | ".join(row) + " |" for row in rows]
        return "\n".join(lines)
    # Two header lines: the profile over its columns, then the columns.
    header = ["type", "gold"] + [column for _ in names for column in COLUMNS]
    widths = [max(len(r[i]) for r in [header, *rows]) for i in range(len(header))]
    group = widths[0] + 2 + widths[1]
    spans = []
    for k, name in enumerate(names):
        width = sum(widths[2 + k * len(COLUMNS) : 2 + (k + 1) * len(COLUMNS)]) + 2 * (len(COLUMNS) - 1)
        spans.append(f" {name} ".center(width, "-"))
    out = [" " * group + "  " + "  ".join(spans)]
    for row in [header, *rows]:
        out.append("  ".join(c.ljust(w) if i == 0 else c.rjust(w) for i, (c, w) in enumerate(zip(row, widths))))
    return "\n".join(out)


def show_errors(items, gold, pred):
    for item, g, p in zip(items, gold, pred):
        missed = sorted(set(g) - set(p))
        spurious = sorted(set(p) - set(g))
        if not missed and not spurious:
            continue
        text = item["text"]
        print(f"{item['file']}:{item['line']}")
        for s, e, t in missed:
            print(f"  missed    {t:9} {text[s:e]!r} {s}-{e}")
        for s, e, t in spurious:
            print(f"  spurious  {t:9} {text[s:e]!r} {s}-{e}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--markdown", action="store_true", help="print the tables as Markdown")
    parser.add_argument(
        "--sets",
        nargs="+",
        choices=list(devsets.NER_SETS),
        default=list(devsets.NER_SETS),
    )
    parser.add_argument(
        "--errors",
        metavar="PROFILE",
        help="list the missed and spurious entities of a profile",
    )
    parser.add_argument(
        "--corpus",
        type=Path,
        default=devsets.CORPUS_DIR,
        help="the shared corpus folder",
    )
    args = parser.parse_args()

    if not devsets.corpus_present(args.corpus):
        sys.exit(f"the shared corpus is not at {args.corpus}")
    runners, notes = profiles()
    if args.errors and args.errors not in dict(runners):
        sys.exit(f"no profile {args.errors!r} here; available: {', '.join(name for name, _ in runners)}")

    print(f"qalamor {qalamor.__version__}; profiles: {', '.join(name for name, _ in runners)}")
    for note in notes:
        print(f"({note})")
    for which in args.sets:
        items = devsets.load_ner(which, args.corpus)
        gold = gold_of(items)
        counts_by_profile = {}
        for name, run_ner in runners:
            pred = predict(run_ner, items)
            counts = Counts()
            for g, p in zip(gold, pred):
                counts.add(g, p)
            counts_by_profile[name] = counts
            if name == args.errors:
                print(f"\nerrors of the {name} profile, {SET_LABELS[which]}:")
                show_errors(items, gold, pred)
        numbers = [item["line"] for item in items]
        title = (
            f"{SET_LABELS[which]}: {items[0]['file']} lines {min(numbers)}-{max(numbers)}, "
            f"{sum(map(len, gold))} entities"
        )
        print(f"\n{'### ' if args.markdown else ''}{title}\n")
        print(render(*table(counts_by_profile), args.markdown))


if __name__ == "__main__":
    main()
