#!/usr/bin/env python3
"""Verify the lexicon document data/master.json.

    check_lexicon.py [--lexicon PATH] [--keys PATH]

Checks the document against the list of its keys (data/lexicon_keys.txt, one
key per line, in document order) and against everything the lexicon is known
to contain:

- exactly the listed keys, byte for byte, in the listed order;
- the exact text layout: json.dumps(document, ensure_ascii=False, indent=4)
  must reproduce the file byte for byte (one object, four-space indentation,
  UTF-8 without escapes, no byte-order mark and no newline after the closing
  brace);
- every entry an object with exactly the members "lang", "latin_word", "prob"
  and "category", in that order, "prob" written as a float (100.0, 33.33);
- the reference rows (the entries of a few keys are fixed exactly);
- the totals: entries, keys per number of entries, entries per language, per
  category and per weight, the weight sum of every key, null "latin_word"
  exactly on "darija" entries, and the number of keys in which two entries
  share a language;
- the known facts about the keys themselves (hamzated alefs, tatweel, spaces,
  U+0763, Latin letters, code-point order).

A key "has two entries that share a language" when at least two of its
entries carry the same "lang"; a three- or four-entry key counts once however
many of its entries coincide.

Exits 0 and prints one summary line when the document is correct; otherwise
prints one line per violation on standard error and exits 1 (2 for bad
arguments). Standard library only.
"""

from __future__ import annotations

import argparse
import json
import re
import sys
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_LEXICON = ROOT / "data" / "master.json"
DEFAULT_KEYS = ROOT / "data" / "lexicon_keys.txt"

MEMBERS = ["lang", "latin_word", "prob", "category"]

KEY_COUNT = 2187
ENTRY_COUNT = 2488
KEYS_BY_SIZE = {1: 1899, 2: 279, 3: 5, 4: 4}
LANGS = {"fr": 1143, "darija": 800, "en": 300, "es": 245}
CATEGORIES = {
    "technology_digital": 226,
    "food_kitchen": 198,
    "transportation_vehicles": 157,
    "health_medicine": 151,
    "common_descriptions": 137,
    "administration_official": 131,
    "home_household": 124,
    "clothing_fashion": 117,
    "adjectives_expressions": 114,
    "sports_recreation": 109,
    "functional_grammar": 106,
    "time_weather": 106,
    "family_relationships": 101,
    "common_verbs": 101,
    "education_school": 99,
    "work_professions": 97,
    "money_commerce": 92,
    "nature_animals": 87,
    "slang_fillers": 83,
    "colors_descriptions": 79,
    "numbers_quantities": 40,
    "time_expressions": 32,
    "common_despressions": 1,
}
PROBS = {100.0: 1884, 50.0: 573, 33.33: 15, 25.0: 16}
SHARED_LANGUAGE_KEYS = 97

# The weight of a key's entries: 100.0 for one entry, 50.0 each for two,
# 33.33 each for three (adding up to 99.99), 25.0 each for four. Sixteen
# one-entry keys carry 50.0 instead, two of them named here; "حمام" has two
# entries weighted 100.0 then 50.0.
HALF_WEIGHT_SINGLES = 16
HALF_WEIGHT_NAMED = ["عيد", "مسجد"]
WEIGHTS_BY_SIZE = {1: [100.0], 2: [50.0, 50.0], 3: [33.33] * 3, 4: [25.0] * 4}
SPECIAL_WEIGHTS = {"حمام": [100.0, 50.0]}


def row(lang, latin_word, prob, category):
    return {"lang": lang, "latin_word": latin_word, "prob": prob, "category": category}


def darija(prob, category):
    return row("darija", None, prob, category)


# Rows whose entries are fixed exactly (values, order and number).
REFERENCE_ROWS = {
    "و": [darija(100.0, "functional_grammar")],
    "آش": [darija(50.0, "slang_fillers"), darija(50.0, "functional_grammar")],
    "أبليكاسيون": [
        row("fr", "application", 50.0, "technology_digital"),
        row("en", "application", 50.0, "technology_digital"),
    ],
    "كار": [row("fr", "autocar", 50.0, "transportation_vehicles"), row("en", "car", 50.0, "transportation_vehicles")],
    "بزاف": [darija(33.33, "slang_fillers"), darija(33.33, "common_descriptions"), darija(33.33, "functional_grammar")],
    "فاش": [
        darija(33.33, "slang_fillers"),
        darija(33.33, "functional_grammar"),
        row("fr", "vache", 33.33, "nature_animals"),
    ],
    "مدرسة": [darija(50.0, "education_school"), darija(50.0, "common_descriptions")],
    "تيليفون": [row("fr", "téléphone", 100.0, "technology_digital")],
    "دار": [darija(50.0, "home_household"), darija(50.0, "common_verbs")],
    "ليه": [darija(100.0, "functional_grammar")],
    "لا": [darija(100.0, "functional_grammar")],
    "ب": [darija(100.0, "functional_grammar")],
    "كور": [row("fr", "court", 100.0, "adjectives_expressions")],
    "أنا": [darija(100.0, "functional_grammar")],
    "انا": [darija(100.0, "functional_grammar")],
}

# Facts about the key strings: (description, test, expected number of keys).
KEY_FACTS = [
    ("contain a hamzated or madda alef (آ أ إ)", lambda k: any(c in k for c in "آأإ"), 213),
    ("contain a tatweel (U+0640)", lambda k: "\u0640" in k, 1),
    ("are two words separated by one space", lambda k: re.fullmatch(r"\S+ \S+", k) is not None, 17),
    ("contain U+0763 ARABIC LETTER KEHEH WITH THREE DOTS ABOVE", lambda k: "\u0763" in k, 23),
    ("contain Latin letters", lambda k: re.search(r"[A-Za-z]", k) is not None, 1),
]
SPACES_IN_KEYS = 17  # every space in a key is the one between its two words
NAMED_KEYS = ["آنـا", "كahiي", "بعد ما", "كي عات"]

MAX_REPEATS = 25  # messages of one kind before they are summarised


class Report:
    def __init__(self, label: str):
        self.label = label
        self.messages: list[str] = []
        self.repeats: Counter[str] = Counter()

    def add(self, message: str, kind: str | None = None) -> None:
        """Record a violation; messages of the same kind beyond MAX_REPEATS are
        only counted."""
        if kind is not None:
            self.repeats[kind] += 1
            if self.repeats[kind] > MAX_REPEATS:
                return
        self.messages.append(f"{self.label}: {message}")

    def count(self) -> int:
        return len(self.messages) + sum(max(0, n - MAX_REPEATS) for n in self.repeats.values())

    def finish(self) -> list[str]:
        lines = list(self.messages)
        for kind, count in self.repeats.items():
            if count > MAX_REPEATS:
                lines.append(f"{self.label}: ... and {count - MAX_REPEATS} more {kind}")
        return lines


def fmt(n: int | float) -> str:
    return f"{n:,}" if isinstance(n, int) else repr(n)


def check_count(report: Report, what: str, actual: int, expected: int) -> None:
    if actual != expected:
        report.add(f"{what}: {fmt(actual)}, expected {fmt(expected)}")


def read_key_list(path: Path, report: Report) -> list[str] | None:
    try:
        raw = path.read_bytes()
    except OSError as exc:
        report.add(f"cannot read the key list: {exc.strerror}")
        return None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as exc:
        report.add(f"the key list is not valid UTF-8 (byte {exc.start})")
        return None
    if not text.endswith("\n"):
        report.add("the key list does not end with a newline")
    keys = text.split("\n")
    if keys and keys[-1] == "":
        keys.pop()
    for number, key in enumerate(keys, 1):
        if key == "" or key != key.strip():
            report.add(f"key list line {number} is empty or has surrounding white space: {key!r}")
    return keys


def check_key_list(keys: list[str], report: Report) -> None:
    check_count(report, "number of keys in the key list", len(keys), KEY_COUNT)
    for key, count in Counter(keys).items():
        if count > 1:
            report.add(f"key {key!r} is listed {count} times in the key list")
    for i in range(1, len(keys)):
        if keys[i - 1] >= keys[i]:
            report.add(
                f"key list is not in code-point order at line {i + 1}: {keys[i - 1]!r} before {keys[i]!r}",
                kind="order faults in the key list",
            )
    check_key_facts(keys, report, "the key list")


def check_key_facts(keys: list[str], report: Report, where: str) -> None:
    for description, test, expected in KEY_FACTS:
        actual = sum(1 for k in keys if test(k))
        if actual != expected:
            report.add(f"{fmt(actual)} keys of {where} {description}, expected {fmt(expected)}")
    spaces = sum(k.count(" ") for k in keys)
    if spaces != SPACES_IN_KEYS:
        report.add(
            f"{where} has {spaces} space characters in its keys, expected {SPACES_IN_KEYS} (one per two-word key)"
        )
    for key in NAMED_KEYS:
        if key not in keys:
            report.add(f"{where} lacks the key {key!r}")


class Members(list):
    """A JSON object as its (name, value) pairs, in file order, repeats kept."""


def parse_document(raw: bytes, report: Report):
    """The document as a list of (key, value) pairs in file order, or None."""
    if raw.startswith(b"\xef\xbb\xbf"):
        report.add("the file starts with a byte-order mark")
        raw = raw[3:]
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as exc:
        prefix = raw[: exc.start]
        line = prefix.count(b"\n") + 1
        report.add(f"not valid UTF-8 (line {line}, byte {exc.start})")
        return None, None

    try:
        root = json.loads(text, object_pairs_hook=Members)
    except json.JSONDecodeError as exc:
        report.add(f"not valid JSON: {exc.msg} (line {exc.lineno}, column {exc.colno})")
        return None, None
    if not isinstance(root, Members):
        report.add("the top level is not one JSON object")
        return None, None
    return root, text


def check_layout(document: dict, text: str, report: Report) -> None:
    expected = json.dumps(document, ensure_ascii=False, indent=4)
    if text == expected:
        return
    if text.rstrip("\r\n") == expected:
        report.add(
            "the file ends with a line break after the closing brace; the document must end with the brace itself"
        )
        return
    actual_lines = text.split("\n")
    expected_lines = expected.split("\n")
    for number, (got, want) in enumerate(zip(actual_lines, expected_lines), 1):
        if got != want:
            if got.lstrip(" ") == want.lstrip(" "):
                report.add(
                    f"line {number} is indented by {len(got) - len(got.lstrip(' '))} spaces, expected "
                    f"{len(want) - len(want.lstrip(' '))} (four per level): {got.strip()[:60]!r}"
                )
                return
            column = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
            report.add(
                f"layout differs from four-space-indented unescaped JSON at line {number}, "
                f"column {column + 1}: found {got.strip()[:60]!r}, expected {want.strip()[:60]!r}"
            )
            return
    report.add(
        f"layout differs from four-space-indented unescaped JSON: {len(actual_lines):,} lines, "
        f"expected {len(expected_lines):,}"
    )


def check_keys(found: list[str], keys: list[str], report: Report, key_file: str) -> None:
    position = {k: i for i, k in enumerate(keys)}
    present = set(found)
    for key, count in Counter(found).items():
        if count > 1:
            report.add(f"key {key!r} occurs {count} times")
    for i, key in enumerate(keys, 1):
        if key not in present:
            report.add(f"key {key!r} (line {i} of {key_file}) is missing", kind="missing keys")
    for key in found:
        if key not in position:
            report.add(f"key {key!r} is not in {key_file}", kind="keys not in the key list")
    # Order, among the keys both lists share.
    shared = [k for k in found if k in position]
    deduplicated = list(dict.fromkeys(shared))
    wanted = [k for k in keys if k in present]
    if deduplicated != wanted:
        first = next(i for i, (a, b) in enumerate(zip(deduplicated, wanted)) if a != b)
        out_of_place = sum(1 for a, b in zip(deduplicated, wanted) if a != b)
        report.add(
            f"keys are not in the order of {key_file}: at document position {first + 1} "
            f"found {deduplicated[first]!r}, expected {wanted[first]!r} "
            f"({out_of_place} keys out of place)"
        )


def check_entries(pairs, report: Report) -> dict[str, list[dict]]:
    """Structure of every value; returns the well-formed entries by key."""
    good: dict[str, list[dict]] = {}
    for key, value in pairs:
        if not isinstance(value, list) or isinstance(value, Members):
            report.add(f"key {key!r}: the value is not an array of entries", kind="malformed values")
            continue
        if not value:
            report.add(f"key {key!r} has no entries", kind="malformed values")
            continue
        entries = []
        for n, item in enumerate(value, 1):
            where = f"key {key!r}, entry {n}"
            if not isinstance(item, Members):
                report.add(f"{where}: not an object", kind="malformed entries")
                continue
            names = [name for name, _ in item]
            usable = len(set(names)) == len(names) and set(MEMBERS) <= set(names)
            if names != MEMBERS:
                report.add(
                    f"{where}: members {names}, expected exactly {MEMBERS} in that order", kind="malformed entries"
                )
            if not usable:
                continue  # left out of the totals
            entry = {name: dict(item)[name] for name in MEMBERS}
            faults = []
            if not isinstance(entry["lang"], str):
                faults.append('"lang" is not a string')
            if entry["latin_word"] is not None and not isinstance(entry["latin_word"], str):
                faults.append('"latin_word" is neither a string nor null')
            if not isinstance(entry["category"], str):
                faults.append('"category" is not a string')
            prob = entry["prob"]
            if type(prob) is int:
                # Counted with its value, but the layout must say 100.0, not 100.
                report.add(
                    f'{where}: "prob" is written {prob}, not as a float such as {float(prob)}', kind="malformed entries"
                )
                entry["prob"] = float(prob)
            elif type(prob) is not float:
                faults.append(f'"prob" is {json.dumps(prob)}, not a number')
            for fault in faults:
                report.add(f"{where}: {fault}", kind="malformed entries")
            if not faults:
                entries.append(entry)
        if entries:
            good[key] = entries
    return good


def check_values(lexicon: dict[str, list[dict]], report: Report) -> None:
    for key, entries in lexicon.items():
        for n, e in enumerate(entries, 1):
            where = f"key {key!r}, entry {n}"
            if e["lang"] not in LANGS:
                report.add(f"{where}: unknown language {e['lang']!r}", kind="unknown values")
            if e["category"] not in CATEGORIES:
                report.add(f"{where}: unknown category {e['category']!r}", kind="unknown values")
            if e["prob"] not in PROBS:
                report.add(f"{where}: weight {e['prob']!r} is none of {sorted(PROBS)}", kind="unknown values")
            if e["lang"] == "darija" and e["latin_word"] is not None:
                report.add(
                    f"{where}: a darija entry has latin_word {e['latin_word']!r}, expected null",
                    kind="latin_word faults",
                )
            if e["lang"] != "darija" and not (isinstance(e["latin_word"], str) and e["latin_word"].strip()):
                report.add(
                    f"{where}: a {e['lang']!r} entry has no source word (latin_word {e['latin_word']!r})",
                    kind="latin_word faults",
                )
        seen = Counter((e["lang"], e["latin_word"], e["category"]) for e in entries)
        for (lang, latin, category), count in seen.items():
            if count > 1:
                report.add(
                    f"key {key!r}: {count} identical readings ({lang}, {latin!r}, {category})", kind="repeated readings"
                )


def check_reference_rows(lexicon: dict[str, list[dict]], report: Report) -> None:
    for key, wanted in REFERENCE_ROWS.items():
        got = lexicon.get(key)
        if got is None:
            continue  # reported as a missing or malformed key
        if got != wanted:
            report.add(
                f"reference row {key!r} differs: found {json.dumps(got, ensure_ascii=False)}, "
                f"expected {json.dumps(wanted, ensure_ascii=False)}"
            )


def check_totals(pairs, lexicon: dict[str, list[dict]], report: Report) -> None:
    entries = [e for es in lexicon.values() for e in es]
    arrays = [v for _, v in pairs if isinstance(v, list) and not isinstance(v, Members)]
    entry_items = sum(len(v) for v in arrays)
    check_count(report, "number of keys", len(pairs), KEY_COUNT)
    check_count(report, "number of entries", entry_items, ENTRY_COUNT)
    sizes = Counter(len(v) for v in arrays)
    for size, expected in KEYS_BY_SIZE.items():
        check_count(report, f"keys with {size} entr{'y' if size == 1 else 'ies'}", sizes[size], expected)
    for size in sorted(set(sizes) - set(KEYS_BY_SIZE)):
        report.add(f"keys with {size} entries: {fmt(sizes[size])}, expected none")
    langs = Counter(e["lang"] for e in entries)
    for lang, expected in LANGS.items():
        check_count(report, f'entries with lang "{lang}"', langs[lang], expected)
    categories = Counter(e["category"] for e in entries)
    for category, expected in CATEGORIES.items():
        check_count(report, f'entries with category "{category}"', categories[category], expected)
    probs = Counter(e["prob"] for e in entries)
    for prob, expected in PROBS.items():
        check_count(report, f"entries with prob {prob!r}", probs[prob], expected)
    shared = sum(1 for es in lexicon.values() if max(Counter(e["lang"] for e in es).values()) > 1)
    check_count(report, "keys with two entries sharing a language", shared, SHARED_LANGUAGE_KEYS)
    check_weights(lexicon, report)


def check_weights(lexicon: dict[str, list[dict]], report: Report) -> None:
    half = []
    for key, entries in lexicon.items():
        weights = [e["prob"] for e in entries]
        total = round(sum(weights), 2)
        if key in SPECIAL_WEIGHTS:
            expected = SPECIAL_WEIGHTS[key]
        elif weights == [50.0]:
            half.append(key)
            continue
        else:
            expected = WEIGHTS_BY_SIZE.get(len(weights))
            if expected is None:
                continue  # an impossible size, reported with the totals
        if weights != expected:
            report.add(
                f"key {key!r}: weights {weights} add up to {total}, expected {expected} "
                f"adding up to {round(sum(expected), 2)}",
                kind="weight faults",
            )
    check_count(report, "one-entry keys weighted 50.0", len(half), HALF_WEIGHT_SINGLES)
    for key in HALF_WEIGHT_NAMED:
        if key in lexicon and key not in half:
            report.add(f"key {key!r} should be a single entry weighted 50.0")


def check(lexicon_path: Path, keys_path: Path) -> tuple[list[str], int, str]:
    """(message lines, number of violations, summary of the document)."""
    report = Report(lexicon_path.name)
    key_report = Report(keys_path.name)
    keys = read_key_list(keys_path, key_report)
    if keys is not None:
        check_key_list(keys, key_report)
    try:
        raw = lexicon_path.read_bytes()
    except OSError as exc:
        report.add(f"cannot read {lexicon_path}: {exc.strerror}")
        return key_report.finish() + report.finish(), key_report.count() + report.count(), ""
    pairs, text = parse_document(raw, report)
    if pairs is None:
        return key_report.finish() + report.finish(), key_report.count() + report.count(), ""
    found = [k for k, _ in pairs]
    if keys is not None:
        check_keys(found, keys, report, keys_path.name)
    check_key_facts(found, report, "the document")
    lexicon = check_entries(pairs, report)
    # Only a document without repeated keys round-trips through a dict.
    if len(set(found)) == len(found):
        check_layout(to_plain(pairs), text, report)
    check_values(lexicon, report)
    check_reference_rows(lexicon, report)
    check_totals(pairs, lexicon, report)
    summary = f"{fmt(len(pairs))} keys, {fmt(sum(len(v) for v in lexicon.values()))} entries, {fmt(len(raw))} bytes"
    return key_report.finish() + report.finish(), key_report.count() + report.count(), summary


def to_plain(value):
    """The parsed pairs back as plain dicts and lists, in file order."""
    if isinstance(value, Members):
        return {k: to_plain(v) for k, v in value}
    if isinstance(value, list):
        return [to_plain(v) for v in value]
    return value


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description="Verify the lexicon document.")
    parser.add_argument("--lexicon", type=Path, default=DEFAULT_LEXICON, help="default: data/master.json")
    parser.add_argument("--keys", type=Path, default=DEFAULT_KEYS, help="default: data/lexicon_keys.txt")
    args = parser.parse_args(argv)
    lines, problems, summary = check(args.lexicon, args.keys)
    if problems:
        for line in lines:
            print(line, file=sys.stderr)
        print(f"{problems:,} problem{'s' if problems != 1 else ''} found", file=sys.stderr)
        return 1
    print(f"{args.lexicon.name}: OK ({summary})")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
