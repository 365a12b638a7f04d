"""The shipped lexicon document data/master.json, verified by
tools/check_lexicon.py, and the checker itself on broken copies of it."""

import json
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent
CHECKER = ROOT / "tools" / "check_lexicon.py"
LEXICON = ROOT / "data" / "master.json"
KEYS = ROOT / "data" / "lexicon_keys.txt"

REFERENCE_KEYS = {
    "و",
    "آش",
    "أبليكاسيون",
    "كار",
    "بزاف",
    "فاش",
    "مدرسة",
    "تيليفون",
    "دار",
    "ليه",
    "لا",
    "ب",
    "كور",
    "أنا",
    "انا",
}


def run_checker(lexicon, keys=KEYS):
    return subprocess.run(
        [sys.executable, str(CHECKER), "--lexicon", str(lexicon), "--keys", str(keys)],
        capture_output=True,
        text=True,
        encoding="utf-8",
    )


def dumps(doc):
    return json.dumps(doc, ensure_ascii=False, indent=4)


def test_shipped_lexicon_passes_the_checker():
    result = run_checker(LEXICON)
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    assert result.stdout.startswith("master.json: OK (2,187 keys, 2,488 entries, ")


@pytest.fixture(scope="module")
def shipped():
    return json.loads(LEXICON.read_text(encoding="utf-8"))


# Helpers that find a suitable key in the shipped document, whatever its content.


def plain_single(doc, lang):
    """A one-entry key of this language weighted 100.0 that is not a reference row."""
    return next(
        k
        for k, es in doc.items()
        if len(es) == 1 and es[0]["lang"] == lang and es[0]["prob"] == 100.0 and k not in REFERENCE_KEYS
    )


def two_languages(doc):
    """A two-entry key whose entries have different languages, neither of them darija."""
    return next(
        k
        for k, es in doc.items()
        if len(es) == 2
        and es[0]["lang"] != es[1]["lang"]
        and "darija" not in (es[0]["lang"], es[1]["lang"])
        and k not in REFERENCE_KEYS
    )


def drop_key(doc):
    del doc["باب"]
    return dumps(doc)


def add_key(doc):
    doc["بابور"] = [{"lang": "darija", "latin_word": None, "prob": 100.0, "category": "transportation_vehicles"}]
    return dumps(dict(sorted(doc.items())))


def swap_neighbours(doc):
    items = list(doc.items())
    items[10], items[11] = items[11], items[10]
    return dumps(dict(items))


def french_to_spanish(doc):
    doc[plain_single(doc, "fr")][0]["lang"] = "es"
    return dumps(doc)


def shift_category(doc):
    key = next(k for k, es in doc.items() if k not in REFERENCE_KEYS and es[0]["category"] == "food_kitchen")
    doc[key][0]["category"] = "time_expressions"
    return dumps(doc)


def halve_a_single(doc):
    doc[plain_single(doc, "darija")][0]["prob"] = 50.0
    return dumps(doc)


def unbalance_a_pair(doc):
    key = two_languages(doc)
    doc[key][0]["prob"], doc[key][1]["prob"] = 100.0, 50.0
    return dumps(doc)


def share_a_language(doc):
    key = two_languages(doc)
    doc[key][1]["lang"] = doc[key][0]["lang"]
    return dumps(doc)


def reorder_reference_row(doc):
    doc["فاش"] = [doc["فاش"][2], doc["فاش"][0], doc["فاش"][1]]
    return dumps(doc)


def latin_on_darija(doc):
    doc[plain_single(doc, "darija")][0]["latin_word"] = "dar"
    return dumps(doc)


def trailing_newline(doc):
    return dumps(doc) + "\n"


def two_space_indent(doc):
    return json.dumps(doc, ensure_ascii=False, indent=2)


def escaped_arabic(doc):
    return json.dumps(doc, indent=4)


def integer_weight(doc):
    return dumps(doc).replace('"prob": 100.0', '"prob": 100', 1)


def members_out_of_order(doc):
    key = plain_single(doc, "en")
    e = doc[key][0]
    doc[key][0] = {"lang": e["lang"], "prob": e["prob"], "latin_word": e["latin_word"], "category": e["category"]}
    return dumps(doc)


BROKEN = [
    ("dropped key", drop_key, "key 'باب' (line 291 of lexicon_keys.txt) is missing"),
    ("added key", add_key, "key 'بابور' is not in lexicon_keys.txt"),
    ("keys out of order", swap_neighbours, "keys are not in the order of lexicon_keys.txt"),
    ("language total", french_to_spanish, 'entries with lang "fr": 1,142, expected 1,143'),
    ("category total", shift_category, 'entries with category "time_expressions": 33, expected 32'),
    ("one more half-weight single", halve_a_single, "one-entry keys weighted 50.0: 17, expected 16"),
    (
        "pair not weighted 50/50",
        unbalance_a_pair,
        "weights [100.0, 50.0] add up to 150.0, expected [50.0, 50.0] adding up to 100.0",
    ),
    ("shared-language keys", share_a_language, "keys with two entries sharing a language: 98, expected 97"),
    ("reference row", reorder_reference_row, "reference row 'فاش' differs"),
    ("darija with a source word", latin_on_darija, "a darija entry has latin_word 'dar', expected null"),
    ("trailing newline", trailing_newline, "ends with a line break after the closing brace"),
    ("two-space indentation", two_space_indent, "line 2 is indented by 2 spaces, expected 4"),
    ("escaped Arabic", escaped_arabic, "layout differs from four-space-indented unescaped JSON at line 2"),
    ("integer weight", integer_weight, '"prob" is written 100, not as a float such as 100.0'),
    ("members out of order", members_out_of_order, "expected exactly ['lang', 'latin_word', 'prob', 'category']"),
]


@pytest.mark.parametrize("mutate, expected", [case[1:] for case in BROKEN], ids=[case[0] for case in BROKEN])
def test_checker_rejects_a_broken_copy(shipped, tmp_path, mutate, expected):
    doc = json.loads(json.dumps(shipped))
    broken = tmp_path / "master.json"
    broken.write_text(mutate(doc), encoding="utf-8")
    result = run_checker(broken)
    assert result.returncode == 1
    assert result.stdout == ""
    assert expected in result.stderr, result.stderr


def test_checker_accepts_an_identical_copy(tmp_path):
    copy = tmp_path / "master.json"
    copy.write_bytes(LEXICON.read_bytes())
    assert run_checker(copy).returncode == 0


def test_checker_checks_the_key_facts_of_the_key_list(shipped, tmp_path):
    # The tatweel key spelt without its tatweel, in the list and in the document alike:
    # every key matches, but the lexicon's keys no longer have one tatweel.
    keys = KEYS.read_text(encoding="utf-8").replace("آنـا\n", "آنا\n")
    doc = {("آنا" if k == "آنـا" else k): v for k, v in shipped.items()}
    (tmp_path / "keys.txt").write_text(keys, encoding="utf-8")
    (tmp_path / "master.json").write_text(dumps(doc), encoding="utf-8")
    result = run_checker(tmp_path / "master.json", tmp_path / "keys.txt")
    assert result.returncode == 1
    assert "0 keys of the key list contain a tatweel (U+0640), expected 1" in result.stderr
    assert "0 keys of the document contain a tatweel (U+0640), expected 1" in result.stderr
    assert "missing" not in result.stderr


def test_checker_reports_an_unreadable_document(tmp_path):
    bad = tmp_path / "master.json"
    bad.write_bytes(b'{"\xd8": []}')
    result = run_checker(bad)
    assert result.returncode == 1
    assert "not valid UTF-8" in result.stderr


# ------------------------------------------------------- the assignment tool

ASSIGNER = ROOT / "tools" / "assign_lexicon.py"
PREFERENCES = ROOT / "tools" / "lexicon_preferences.txt"


@pytest.fixture(scope="module")
def assigner():
    sys.path.insert(0, str(ROOT / "tools"))
    try:
        import assign_lexicon
    finally:
        sys.path.pop(0)
    return assign_lexicon


def run_assigner(*args):
    return subprocess.run(
        [sys.executable, str(ASSIGNER), *map(str, args)], capture_output=True, text=True, encoding="utf-8"
    )


def test_shipped_lexicon_is_the_assignment_of_its_preferences():
    # The document is what the preferences give: running the tool again
    # would change nothing.
    result = run_assigner("--check")
    assert result.returncode == 0, result.stderr
    assert result.stdout == "master.json: matches the assignment of the preferences\n"


def test_check_reports_a_document_that_drifted_from_the_preferences(shipped, tmp_path):
    doc = json.loads(json.dumps(shipped))
    # The English reading of "scooter" put first again: every total holds,
    # but the preferences want the French one first.
    doc["سكوتر"].reverse()
    (tmp_path / "master.json").write_text(dumps(doc), encoding="utf-8")
    result = run_assigner("--check", "--lexicon", tmp_path / "master.json")
    assert result.returncode == 1
    assert "differs from the assignment of the preferences" in result.stderr


@pytest.mark.parametrize(
    "units, capacity, expected",
    [
        # Everyone gets a first choice when the totals allow it.
        ([[("a", 0), ("b", 1)], [("b", 0), ("a", 1)]], {"a": 1, "b": 1}, ["a", "b"]),
        # Both want "a", which takes one: the one whose second choice costs
        # less gives way.
        ([[("a", 0), ("b", 5)], [("a", 0), ("b", 1)]], {"a": 1, "b": 1}, ["a", "b"]),
        # A chain: the third unit's move into "c" lets the first take "b"
        # and the second take "a".
        ([[("b", 0), ("a", 9)], [("b", 3), ("a", 0)], [("a", 1), ("c", 1)]], {"a": 1, "b": 1, "c": 1}, ["b", "a", "c"]),
    ],
)
def test_min_cost_assignment(assigner, units, capacity, expected):
    assert assigner.min_cost_assignment(units, capacity) == expected


@pytest.mark.parametrize(
    "units, capacity, message",
    [
        ([[("a", 0)], [("a", 0)]], {"a": 1, "b": 1}, "too narrow"),
        ([[("a", 0)]], {"a": 2, "b": -1}, "exceed the total of 'b' by 1"),
        ([[("a", 0)]], {"a": 2}, "do not add up"),
    ],
)
def test_min_cost_assignment_without_a_solution(assigner, units, capacity, message):
    with pytest.raises(assigner.PreferenceError, match=message):
        assigner.min_cost_assignment(units, capacity)


@pytest.mark.parametrize(
    "line, message",
    [
        ("t | باب | 1 | category | kitchen", "unknown category 'kitchen'"),
        ("t | باب | 1 | lang | xx/door", "'xx/door' is not LANG/LATIN"),
        ("t | باب | one | category | home_household", "reading number 'one'"),
        ("t | باب | 1 | category | home_household:x", "is not an integer"),
        ("t | باب | 1 | colour | home_household", "unknown field 'colour'"),
        ("t | باب | order | fr dutch", "an order is a list of languages"),
        (
            "t | باب | 1 | category | home_household\nt | باب | 1 | category | common_descriptions",
            "second category preference for reading 1",
        ),
    ],
)
def test_malformed_preferences(assigner, line, message):
    with pytest.raises(assigner.PreferenceError, match=message):
        assigner.parse_preferences(line)


def test_preferences_move_readings_within_the_totals(assigner, shipped):
    # Moving one reading out of a category forces one of the offered
    # readings in: the cheapest one.
    prefs = assigner.parse_preferences(
        "t | باب | 1 | category | common_descriptions\n"
        "t | أرض | 1 | category | common_descriptions home_household:2\n"
        "t | أرضية | 1 | category | common_descriptions home_household:1\n"
    )
    result = assigner.assign(shipped, prefs)
    assert result["باب"][0]["category"] == "common_descriptions"
    assert result["أرضية"][0]["category"] == "home_household"
    assert result["أرض"][0]["category"] == shipped["أرض"][0]["category"] == "common_descriptions"


@pytest.mark.parametrize(
    "preferences, status, message",
    [
        # One reading fewer: no choice of categories can mend the totals.
        ("t | بيتزا | = | fr pizza food_kitchen", 2, "2,487 readings, not 2,488"),
        # One more French reading than the lexicon has.
        (
            "t | بيتزا | = | fr pizza food_kitchen ; fr pizzeria food_kitchen",
            2,
            "already exceed the total of 'fr' by 1",
        ),
        # Every total holds, but a reference row no longer reads as it must.
        (
            "t | لا | = | darija - slang_fillers\nt | غير | 1 | category | functional_grammar",
            1,
            "reference row 'لا' differs",
        ),
    ],
)
def test_an_assignment_that_breaks_the_lexicon_is_not_written(tmp_path, preferences, status, message):
    prefs = tmp_path / "prefs.txt"
    prefs.write_text(preferences + "\n", encoding="utf-8")
    copy = tmp_path / "master.json"
    copy.write_bytes(LEXICON.read_bytes())
    result = run_assigner("--preferences", prefs, "--lexicon", copy)
    assert result.returncode == status
    assert message in result.stderr, result.stderr
    assert copy.read_bytes() == LEXICON.read_bytes()
