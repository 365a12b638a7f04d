"""lookup(word): the token-analysis dictionary of one word.

The cases that name lexicon words rely on the shipped lexicon (data/master.json).
"""

import pytest

import qalamor

TOKEN_KEYS = ["token", "index", "char_offset", "entries", "stem", "semantic", "confidence"]
ENTRY_KEYS = ["lang", "latin_word", "prob", "category"]
STEM_KEYS = ["matched_stem", "stripped_prefix", "stripped_suffix", "normalized"]


def darija(category, prob=100.0):
    return {"lang": "darija", "latin_word": None, "prob": prob, "category": category}


# Readings of the shipped lexicon, as stored.
BZAF = [darija("slang_fillers", 33.33), darija("common_descriptions", 33.33), darija("functional_grammar", 33.33)]
DAR = [darija("home_household", 50.0), darija("common_verbs", 50.0)]
GRAMMAR = [darija("functional_grammar")]  # "ليه", "لا", "ب", "و", "أنا", "انا"
KOR = [{"lang": "fr", "latin_word": "court", "prob": 100.0, "category": "adjectives_expressions"}]
FASH = [
    darija("slang_fillers", 33.33),
    darija("functional_grammar", 33.33),
    {"lang": "fr", "latin_word": "vache", "prob": 33.33, "category": "nature_animals"},
]


def stem(matched, prefix=None, suffix=None, normalized=False):
    return {"matched_stem": matched, "stripped_prefix": prefix, "stripped_suffix": suffix, "normalized": normalized}


def no_match(word):
    return {
        "token": word,
        "index": 0,
        "char_offset": 0,
        "entries": [],
        "stem": None,
        "semantic": None,
        "confidence": 0.0,
    }


@pytest.mark.parametrize("word", ["", "salam", "وب", " ", "!"])
def test_no_match_record(word):
    result = qalamor.lookup(word)
    assert result == no_match(word)
    assert list(result) == TOKEN_KEYS
    assert type(result["confidence"]) is float
    assert type(result["index"]) is int and type(result["char_offset"]) is int


def test_dictionary_shape_of_a_match():
    result = qalamor.lookup("الدار")
    assert list(result) == TOKEN_KEYS
    assert result["index"] == 0 and result["char_offset"] == 0 and result["semantic"] is None
    assert [list(entry) for entry in result["entries"]] == [ENTRY_KEYS, ENTRY_KEYS]
    assert all(type(entry["prob"]) is float for entry in result["entries"])
    assert list(result["stem"]) == STEM_KEYS
    assert result["stem"]["normalized"] is False


@pytest.mark.parametrize(
    "word, confidence, expected_stem, entries",
    [
        # The word itself is a key: readings in stored order, no stem.
        ("بزاف", 1.0, None, BZAF),
        ("فاش", 1.0, None, FASH),
        ("و", 1.0, None, GRAMMAR),
        # Looked up as written: neither alef form is folded into the other.
        ("أنا", 1.0, None, GRAMMAR),
        ("انا", 1.0, None, GRAMMAR),
        # The teh-marbuta variant alone.
        ("لية", 0.95, stem("ليه", normalized=True), GRAMMAR),
        # One prefix or one suffix.
        ("الدار", 0.85, stem("دار", prefix="ال"), DAR),
        ("داري", 0.85, stem("دار", suffix="ي"), DAR),
        ("ولا", 0.85, stem("لا", prefix="و"), GRAMMAR),
        # Second pass: prefix with variant, prefix with suffix.
        ("كلية", 0.7, stem("ليه", prefix="ك"), GRAMMAR),
        ("الكوري", 0.7, stem("كور", prefix="ال", suffix="ي"), KOR),
        # "ب" is a key, but a stem keeps at least two characters.
        ("وب", 0.0, None, []),
    ],
)
def test_word_analysis_through_lookup(word, confidence, expected_stem, entries):
    result = qalamor.lookup(word)
    assert result["token"] == word
    assert result["confidence"] == confidence
    assert result["stem"] == expected_stem
    assert result["entries"] == entries


def test_key_with_a_space_is_found_whole():
    result = qalamor.lookup("بعد ما")
    assert result["confidence"] == 1.0
    assert result["stem"] is None
    assert result["entries"]


def test_longer_prefix_row_is_tried_first():
    # Both "بارح" and "البارح" are keys: stripping "وال" comes before stripping "و".
    result = qalamor.lookup("والبارح")
    assert result["confidence"] == 0.85
    assert result["stem"] == stem("بارح", prefix="وال")


@pytest.mark.parametrize(
    "word",
    [
        "إنا",  # no alef folding ("انا" is a key)
        "آنا",
        "بزّاف",  # no diacritic removal ("بزاف" is a key)
        "بزاااف",  # no collapsing of repeated letters
        "بزاف ",  # no trimming
        "Bzaf",
    ],
)
def test_word_is_never_normalized(word):
    assert qalamor.lookup(word) == no_match(word)


def test_the_whole_lexicon_through_lookup():
    # Every key of the shipped lexicon, read back through lookup: each is a
    # direct hit with the document's readings in order, and the readings
    # seen by Python add up to the lexicon's totals.
    import json
    import sys
    from collections import Counter
    from pathlib import Path

    root = Path(__file__).resolve().parent.parent
    sys.path.insert(0, str(root / "tools"))
    try:
        import check_lexicon as totals
    finally:
        sys.path.pop(0)
    keys = (root / "data" / "lexicon_keys.txt").read_text(encoding="utf-8").splitlines()
    document = json.loads((root / "data" / "master.json").read_text(encoding="utf-8"))

    sizes, langs, categories, probs = Counter(), Counter(), Counter(), Counter()
    for key in keys:
        found = qalamor.lookup(key)
        assert (found["confidence"], found["stem"]) == (1.0, None), key
        assert found["entries"] == document[key], key
        sizes[len(found["entries"])] += 1
        for entry in found["entries"]:
            langs[entry["lang"]] += 1
            categories[entry["category"]] += 1
            probs[entry["prob"]] += 1
    assert sum(sizes.values()) == totals.KEY_COUNT
    assert sum(langs.values()) == totals.ENTRY_COUNT
    assert dict(sizes) == totals.KEYS_BY_SIZE
    assert dict(langs) == totals.LANGS
    assert dict(categories) == totals.CATEGORIES
    assert dict(probs) == totals.PROBS
