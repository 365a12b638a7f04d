#!/usr/bin/env python3
"""Choose the readings of data/master.json from a list of preferences, so that
every total of the lexicon still holds.

    assign_lexicon.py [--lexicon PATH] [--preferences PATH] [--keys PATH]
                      [--check] [--dry-run]

The lexicon's totals are fixed (entries per language, per category, per
weight, keys per number of entries, keys whose entries share a language; see
tools/check_lexicon.py). A correction to one reading usually moves one of
those totals, so corrections are given as preferences, not as edits: for a
reading, the categories (or languages with their source words) it may take,
each with a cost, and the tool picks for every such reading one of its
choices so that the totals hold exactly and the summed cost is the least
possible. A reading nobody expressed a preference for keeps what the document
says.

Preferences file (default tools/lexicon_preferences.txt), one line each,
fields separated by " | ", "#" starting a comment:

    TAG | KEY | = | LANG LATIN CATEGORY ; LANG LATIN CATEGORY ...
        Replace all the readings of KEY (LATIN is "-" for a darija reading).
        Weights follow from the number of readings (100.0, 50.0 each, ...),
        except that a one-entry key weighted 50.0 stays so.
    TAG | KEY | N | category | CATEGORY[:COST] CATEGORY[:COST] ...
        The categories reading N of KEY may take (N counts from 1, after
        any replacement and reordering).
    TAG | KEY | N | lang | LANG/LATIN[:COST] LANG/LATIN[:COST] ...
        The languages, with the source word that goes with each, reading N
        may take ("darija/-" for a darija reading).
    TAG | KEY | order | LANG LANG ...
        Put the readings of KEY in this order of their languages (readings
        of one language keep their order), so that the reading a speaker
        gives first comes first.

A missing cost is 0. TAG names the kind of correction (any word); the tool
reports the readings changed per tag. A choice list depends only on the
preferences, never on what the document says now, so running the tool on its
own output changes nothing.

Categories and languages are two assignments, each an exact transportation
problem solved as a minimum-cost flow: every reading with choices is one unit
of flow, every category (language) takes exactly its total less what the
fixed readings already use. The result is then verified by the lexicon
checker as a whole (including the number of keys whose entries share a
language, which the preferences must keep balanced).

With --check the document is only compared with the assignment (exit 1 when
they differ); with --dry-run the changes are reported but not written.
Standard library only.
"""

from __future__ import annotations

import argparse
import json
import sys
import tempfile
from collections import Counter
from dataclasses import dataclass, field
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_lexicon  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_PREFERENCES = ROOT / "tools" / "lexicon_preferences.txt"


class PreferenceError(Exception):
    pass


@dataclass
class Choice:
    tag: str
    key: str
    entry: int  # 0-based
    options: list[tuple[object, int]]  # (value, cost)


@dataclass
class Preferences:
    replace: dict[str, tuple[str, list[dict]]] = field(default_factory=dict)
    order: dict[str, tuple[str, list[str]]] = field(default_factory=dict)
    categories: list[Choice] = field(default_factory=list)
    langs: list[Choice] = field(default_factory=list)


def split_cost(token: str, where: str) -> tuple[str, int]:
    value, sep, cost = token.rpartition(":")
    if not sep:
        return token, 0
    try:
        return value, int(cost)
    except ValueError:
        raise PreferenceError(f"{where}: cost of {token!r} is not an integer") from None


def parse_preferences(text: str) -> Preferences:
    prefs = Preferences()
    seen: set[tuple[str, int, str]] = set()
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        where = f"preferences line {number}"
        fields = [f.strip() for f in line.split(" | ")]
        if len(fields) < 4:
            raise PreferenceError(f"{where}: expected TAG | KEY | ... fields")
        tag, key = fields[0], fields[1]
        if fields[2] == "=":
            if len(fields) != 4:
                raise PreferenceError(f"{where}: a replacement is TAG | KEY | = | READINGS")
            readings = []
            for reading in fields[3].split(";"):
                parts = reading.split()
                if len(parts) < 3:
                    raise PreferenceError(f"{where}: reading {reading.strip()!r} is not LANG LATIN CATEGORY")
                lang, category, latin = parts[0], parts[-1], " ".join(parts[1:-1])
                readings.append({"lang": lang, "latin_word": None if latin == "-" else latin, "category": category})
            if key in prefs.replace:
                raise PreferenceError(f"{where}: the readings of {key!r} are replaced twice")
            prefs.replace[key] = (tag, readings)
            continue
        if fields[2] == "order":
            order = fields[3].split()
            if not order or any(lang not in check_lexicon.LANGS for lang in order):
                raise PreferenceError(f"{where}: an order is a list of languages")
            prefs.order[key] = (tag, order)
            continue
        if len(fields) != 5:
            raise PreferenceError(f"{where}: expected TAG | KEY | N | category/lang | CHOICES")
        try:
            entry = int(fields[2]) - 1
        except ValueError:
            raise PreferenceError(f"{where}: reading number {fields[2]!r} is not an integer") from None
        kind = fields[3]
        if kind not in ("category", "lang"):
            raise PreferenceError(f"{where}: unknown field {kind!r}")
        if (key, entry, kind) in seen:
            raise PreferenceError(f"{where}: second {kind} preference for reading {entry + 1} of {key!r}")
        seen.add((key, entry, kind))
        options = []
        for token in fields[4].split():
            value, cost = split_cost(token, where)
            if kind == "category":
                if value not in check_lexicon.CATEGORIES:
                    raise PreferenceError(f"{where}: unknown category {value!r}")
                options.append((value, cost))
            else:
                lang, sep, latin = value.partition("/")
                if not sep or lang not in check_lexicon.LANGS:
                    raise PreferenceError(f"{where}: {value!r} is not LANG/LATIN")
                latin = latin.replace("_", " ")
                options.append(((lang, None if latin == "-" else latin), cost))
        if not options:
            raise PreferenceError(f"{where}: no choices")
        target = prefs.categories if kind == "category" else prefs.langs
        target.append(Choice(tag, key, entry, options))
    return prefs


def weights(count: int, old: list[float]) -> list[float]:
    if count == 1 and old == [50.0]:
        return [50.0]
    return check_lexicon.WEIGHTS_BY_SIZE[count]


def apply_structure(document: dict[str, list[dict]], prefs: Preferences) -> dict[str, list[dict]]:
    """The document with replaced and reordered readings (weights recomputed)."""
    result = {k: [dict(e) for e in es] for k, es in document.items()}
    for key, (_, readings) in prefs.replace.items():
        if key not in result:
            raise PreferenceError(f"replacement for {key!r}, which is not a key")
        old = [e["prob"] for e in result[key]]
        if key in check_lexicon.SPECIAL_WEIGHTS:
            raise PreferenceError(f"the readings of {key!r} carry fixed weights and are not replaced")
        probs = weights(len(readings), old)
        result[key] = [
            {"lang": r["lang"], "latin_word": r["latin_word"], "prob": p, "category": r["category"]}
            for r, p in zip(readings, probs)
        ]
    for key, (_, order) in prefs.order.items():
        entries = result.get(key)
        if entries is None or any(e["lang"] not in order for e in entries):
            raise PreferenceError(f"order {' '.join(order)} does not name the language of every reading of {key!r}")
        # A stable sort: readings of one language keep their relative order.
        result[key] = sorted(entries, key=lambda e: order.index(e["lang"]))
    return result


def min_cost_assignment(units: list[list[tuple[str, int]]], capacity: dict[str, int]) -> list[str]:
    """Give every unit one of its values so that each value is used exactly
    capacity[value] times (the capacities add up to the number of units),
    with the least total cost. Successive shortest paths on the residual
    graph; Bellman-Ford handles the negative residual costs."""
    values = sorted(capacity)
    n_units = len(units)
    if sum(capacity.values()) != n_units:
        raise PreferenceError("the capacities do not add up to the number of readings to assign")
    # Nodes: 0 source, 1..n units, then values, then sink.
    value_node = {v: 1 + n_units + i for i, v in enumerate(values)}
    sink = 1 + n_units + len(values)
    graph: list[list[int]] = [[] for _ in range(sink + 1)]
    to, cap, cost = [], [], []

    def add(a: int, b: int, c: int, w: int) -> int:
        graph[a].append(len(to))
        to.append(b)
        cap.append(c)
        cost.append(w)
        graph[b].append(len(to))
        to.append(a)
        cap.append(0)
        cost.append(-w)
        return len(to) - 2

    unit_edges: list[list[tuple[int, str]]] = []
    for i, options in enumerate(units):
        add(0, 1 + i, 1, 0)
        edges = []
        for value, w in options:
            if value not in value_node:
                raise PreferenceError(f"value {value!r} has no total")
            edges.append((add(1 + i, value_node[value], 1, w), value))
        unit_edges.append(edges)
    for v in values:
        if capacity[v] < 0:
            raise PreferenceError(f"the fixed readings already exceed the total of {v!r} by {-capacity[v]}")
        add(value_node[v], sink, capacity[v], 0)

    for _ in range(n_units):
        dist = [None] * (sink + 1)
        back = [-1] * (sink + 1)
        dist[0] = 0
        changed = True
        while changed:
            changed = False
            for a in range(sink + 1):
                if dist[a] is None:
                    continue
                for e in graph[a]:
                    if cap[e] > 0 and (dist[to[e]] is None or dist[a] + cost[e] < dist[to[e]]):
                        dist[to[e]] = dist[a] + cost[e]
                        back[to[e]] = e
                        changed = True
        if dist[sink] is None:
            raise PreferenceError("no assignment meets the totals: the choices offered are too narrow")
        node = sink
        while node != 0:
            e = back[node]
            cap[e] -= 1
            cap[e ^ 1] += 1
            node = to[e ^ 1]
    result = []
    for edges in unit_edges:
        chosen = [value for e, value in edges if cap[e] == 0]
        assert len(chosen) == 1
        result.append(chosen[0])
    return result


def assign(document: dict[str, list[dict]], prefs: Preferences, forced: list | None = None) -> dict[str, list[dict]]:
    """The document with every preference applied. Readings that could not
    get a choice of cost 0 are added to `forced` as (tag, key, entry,
    value, cost)."""
    if forced is None:
        forced = []
    result = apply_structure(document, prefs)
    entries = sum(len(es) for es in result.values())
    if entries != check_lexicon.ENTRY_COUNT:
        raise PreferenceError(f"the replacements leave {entries:,} readings, not {check_lexicon.ENTRY_COUNT:,}")
    for choice in prefs.categories + prefs.langs:
        if choice.key not in result or not 0 <= choice.entry < len(result[choice.key]):
            raise PreferenceError(f"{choice.key!r} has no reading {choice.entry + 1}")

    # Categories.
    chosen = {(c.key, c.entry) for c in prefs.categories}
    fixed = Counter(e["category"] for k, es in result.items() for i, e in enumerate(es) if (k, i) not in chosen)
    capacity = {c: total - fixed[c] for c, total in check_lexicon.CATEGORIES.items()}
    picks = min_cost_assignment([c.options for c in prefs.categories], capacity)
    for c, category in zip(prefs.categories, picks):
        result[c.key][c.entry]["category"] = category
        cost = dict(c.options)[category]
        if cost:
            forced.append((c.tag, c.key, c.entry, category, cost))

    # Languages, each with the source word of the option chosen.
    chosen = {(c.key, c.entry) for c in prefs.langs}
    fixed = Counter(e["lang"] for k, es in result.items() for i, e in enumerate(es) if (k, i) not in chosen)
    capacity = {lang: total - fixed[lang] for lang, total in check_lexicon.LANGS.items()}
    units, latin_for = [], []
    for c in prefs.langs:
        best: dict[str, tuple[int, str | None]] = {}
        for (lang, latin), w in c.options:
            if lang not in best or w < best[lang][0]:
                best[lang] = (w, latin)
        units.append([(lang, w) for lang, (w, _) in best.items()])
        latin_for.append({lang: latin for lang, (_, latin) in best.items()})
    picks = min_cost_assignment(units, capacity)
    for c, lang, latin in zip(prefs.langs, picks, latin_for):
        result[c.key][c.entry]["lang"] = lang
        result[c.key][c.entry]["latin_word"] = latin[lang]
        cost = min(w for (option_lang, _), w in c.options if option_lang == lang)
        if cost:
            forced.append((c.tag, c.key, c.entry, lang, cost))
    return result


def render(document: dict[str, list[dict]]) -> str:
    return json.dumps(document, ensure_ascii=False, indent=4)


def changes_by_tag(before: dict[str, list[dict]], after: dict[str, list[dict]], prefs: Preferences) -> Counter:
    """Readings that differ between the two documents, counted under the tag
    of the preference that concerns them (a replaced key counts every
    position that differs, plus the readings it gained or lost)."""
    tags: dict[tuple[str, int | None], str] = {}
    for key, (tag, _) in prefs.replace.items():
        tags[(key, None)] = tag
    for key, (tag, _) in prefs.order.items():
        tags.setdefault((key, None), tag)
    for c in prefs.categories + prefs.langs:
        tags.setdefault((c.key, c.entry), c.tag)
    counts: Counter = Counter()
    for key, new in after.items():
        old = before[key]
        for i in range(max(len(old), len(new))):
            a = old[i] if i < len(old) else None
            b = new[i] if i < len(new) else None
            if a != b:
                tag = tags.get((key, i)) or tags.get((key, None)) or "(no preference)"
                counts[tag] += 1
    return counts


def describe(entries: list[dict]) -> str:
    return "; ".join(f"{e['lang']} {e['latin_word'] or '-'} {e['category']}" for e in entries)


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description="Assign the lexicon readings from preferences.")
    parser.add_argument("--lexicon", type=Path, default=check_lexicon.DEFAULT_LEXICON)
    parser.add_argument("--preferences", type=Path, default=DEFAULT_PREFERENCES)
    parser.add_argument("--keys", type=Path, default=check_lexicon.DEFAULT_KEYS)
    parser.add_argument("--check", action="store_true", help="only compare the document with the assignment")
    parser.add_argument("--dry-run", action="store_true", help="report the changes without writing")
    parser.add_argument(
        "--verbose",
        action="store_true",
        help="list every changed reading and every reading the totals kept off its first choice",
    )
    args = parser.parse_args(argv)

    document = json.loads(args.lexicon.read_text(encoding="utf-8"))
    try:
        prefs = parse_preferences(args.preferences.read_text(encoding="utf-8"))
        forced: list = []
        result = assign(document, prefs, forced)
    except PreferenceError as exc:
        print(f"assign_lexicon: {exc}", file=sys.stderr)
        return 2
    text = render(result)

    with tempfile.TemporaryDirectory() as tmp:
        candidate = Path(tmp) / "master.json"
        candidate.write_text(text, encoding="utf-8")
        lines, problems, _ = check_lexicon.check(candidate, args.keys)
    if problems:
        print("assign_lexicon: the assignment breaks the lexicon's totals:", file=sys.stderr)
        for line in lines:
            print(f"  {line}", file=sys.stderr)
        return 1

    if args.check:
        if text != args.lexicon.read_text(encoding="utf-8"):
            changed = changes_by_tag(document, result, prefs)
            print(
                f"assign_lexicon: {args.lexicon.name} differs from the assignment of the preferences "
                f"({sum(changed.values())} readings)",
                file=sys.stderr,
            )
            return 1
        print(f"{args.lexicon.name}: matches the assignment of the preferences")
        return 0

    changed = changes_by_tag(document, result, prefs)
    if args.verbose:
        for key, new in result.items():
            if new != document[key]:
                print(f"{key}: {describe(document[key])}  ->  {describe(new)}")
        for tag, key, entry, value, cost in forced:
            print(
                f"kept off its first choice by the totals ({tag}): {key} reading {entry + 1} is {value} (cost {cost})"
            )
    for tag, count in sorted(changed.items()):
        print(f"{tag}: {count} reading{'s' if count != 1 else ''} changed")
    if not args.dry_run:
        args.lexicon.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
