"""analyze(phrase, mode=None, fields=None): the per-token analysis, its compact
form and its selected-keys form; the semantic labels it carries.

The modes "ner" and "codeswitch" have tests of their own next to their
analyses; here they appear only where argument handling is concerned.
"""

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import qalamor

TOKEN_KEYS = ["token", "index", "char_offset", "entries", "stem", "semantic", "confidence"]
SELECTABLE = TOKEN_KEYS + ["lang", "latin", "category"]
LABELS = {
    "PUNCT",
    "EMAIL",
    "URL",
    "PHONE",
    "PERCENT",
    "DATE",
    "DECIMAL",
    "CARDINAL",
    "TIME",
    "MONEY",
    "MEASURE",
    "ORDINAL",
    "FRACTION",
    "ADDRESS",
}

PHRASES = [
    "salam",
    "a , b",
    "بزاف  الدار، 15 دراهم!",
    "الساعة 10:30 ف زنقة 5",
    "Salam, labas? 3.5 كيلو",
]


def selected(full, name):
    """The value of one selectable field, derived from a full record."""
    if name in TOKEN_KEYS:
        return full[name]
    first = full["entries"][0] if full["entries"] else None
    if first is None:
        return None
    return first[{"lang": "lang", "latin": "latin_word", "category": "category"}[name]]


# ---------------------------------------------------------------- default mode


@pytest.mark.parametrize("phrase", ["", " ", " \t\r\n "])
@pytest.mark.parametrize("kwargs", [{}, {"mode": "compact"}, {"fields": ["token"]}, {"fields": []}])
def test_phrase_without_tokens_gives_an_empty_list(phrase, kwargs):
    assert qalamor.analyze(phrase, **kwargs) == []


def test_full_record_keys_and_positions():
    [record] = qalamor.analyze("salam")
    assert list(record) == TOKEN_KEYS
    assert record["token"] == "salam"
    assert record["index"] == 0 and record["char_offset"] == 0


@pytest.mark.parametrize("phrase", PHRASES)
def test_full_records_follow_the_tokenizer_and_lookup(phrase):
    tokens = qalamor.tokenize(phrase)
    records = qalamor.analyze(phrase)
    assert [r["token"] for r in records] == [t["text"] for t in tokens]
    assert [r["char_offset"] for r in records] == [t["char_offset"] for t in tokens]
    assert [r["index"] for r in records] == list(range(len(tokens)))
    for record in records:
        word = qalamor.lookup(record["token"])
        assert record["entries"] == word["entries"]
        assert record["stem"] == word["stem"]


def test_punctuation_is_tagged_and_keeps_its_confidence():
    records = qalamor.analyze("15 ! ،")
    assert [(r["semantic"], r["confidence"]) for r in records] == [("CARDINAL", 0.6), ("PUNCT", 0.0), ("PUNCT", 0.0)]
    assert qalamor.analyze("!", fields=["semantic"]) == [{"semantic": "PUNCT"}]


def test_char_offsets_count_code_points():
    records = qalamor.analyze("بزاف  الدار")
    assert [(r["index"], r["char_offset"]) for r in records] == [(0, 0), (1, 6)]


# ----------------------------------------------------------------------- modes


@pytest.mark.parametrize(
    "mode",
    [
        None,
        "NER",
        "Ner",
        "full",
        "",
        "Compact",
        "COMPACT",
        "compact ",
        " compact",
        "compact\x00",
        "ner\x00",
        "ner ",
        "codeswitch\x00",
        "CodeSwitch",
        "code-switch",
    ],
)
@pytest.mark.parametrize("phrase", ["", "بزاف 15 دراهم ، salam!"])
def test_unrecognised_modes_give_the_default_analysis(mode, phrase):
    assert qalamor.analyze(phrase, mode=mode) == qalamor.analyze(phrase)


def test_compact_records():
    assert qalamor.analyze("a , b", mode="compact") == [
        {"token": "a", "index": 0, "lang": None},
        {"token": ",", "index": 1, "lang": None},
        {"token": "b", "index": 2, "lang": None},
    ]


@pytest.mark.parametrize("phrase", PHRASES)
def test_compact_records_agree_with_the_full_ones(phrase):
    compact = qalamor.analyze(phrase, mode="compact")
    full = qalamor.analyze(phrase)
    assert compact == [{"token": r["token"], "index": r["index"], "lang": selected(r, "lang")} for r in full]
    assert all(list(r) == ["token", "index", "lang"] for r in compact)


def test_compact_mode_drops_fields():
    assert qalamor.analyze("a b", mode="compact", fields=["confidence"]) == qalamor.analyze("a b", mode="compact")


# ---------------------------------------------------------------------- fields


@pytest.mark.parametrize(
    "fields, keys",
    [
        (["confidence", "token"], ["confidence", "token"]),
        (["token", "token", "nope"], ["token"]),
        (["semantic", "index", "semantic"], ["semantic", "index"]),
        ([], []),
        (SELECTABLE, SELECTABLE),
        (SELECTABLE[::-1], SELECTABLE[::-1]),
        # Byte-exact, whole-name matching.
        (["latin_word", "prob", "TOKEN", "Token", " token", "token ", "token\x00", "lang\x00", "", "tok"], []),
        (["lat", "latin", "latin "], ["latin"]),
    ],
)
@pytest.mark.parametrize("phrase", PHRASES)
def test_fields_select_keys_in_the_order_given(phrase, fields, keys):
    full = qalamor.analyze(phrase)
    result = qalamor.analyze(phrase, fields=fields)
    assert len(result) == len(full)
    for record, whole in zip(result, full):
        assert list(record) == keys
        assert record == {name: selected(whole, name) for name in keys}


def test_many_repeated_field_names():
    # However often a name is repeated, its key appears once, at the place of
    # its first occurrence (the cost is measured in the benchmarks).
    result = qalamor.analyze("بزاف " * 200, fields=["token", "nope"] * 5_000 + ["index"])
    assert result == [{"token": "بزاف", "index": i} for i in range(200)]


def test_fields_with_an_unrecognised_mode():
    assert qalamor.analyze("a b", mode="NER", fields=["token"]) == [{"token": "a"}, {"token": "b"}]


def test_first_entry_fields_are_none_without_a_reading():
    assert qalamor.analyze("salam", fields=["lang", "latin", "category"]) == [
        {"lang": None, "latin": None, "category": None}
    ]


@pytest.mark.parametrize(
    "word, lang, latin, category",
    [
        ("فاش", "darija", None, "slang_fillers"),  # the first of three readings
        ("كور", "fr", "court", "adjectives_expressions"),
        ("الكوري", "fr", "court", "adjectives_expressions"),  # readings of the stem
    ],
)
def test_first_entry_fields_of_lexicon_words(word, lang, latin, category):
    assert qalamor.analyze(word, fields=["lang", "latin", "category"]) == [
        {"lang": lang, "latin": latin, "category": category}
    ]
    assert qalamor.analyze(word, mode="compact") == [{"token": word, "index": 0, "lang": lang}]


@pytest.mark.parametrize("mode", [None, "ner", "codeswitch", "compact", "full"])
@pytest.mark.parametrize(
    "fields, message",
    [
        (5, "argument 'fields': 'int' object cannot be converted to 'Sequence'"),
        ("token", "argument 'fields': "),
        (["token", 1], "argument 'fields': 'int' object"),
        ([b"token"], "argument 'fields': 'bytes' object"),
    ],
)
def test_fields_errors_are_raised_whatever_the_mode(mode, fields, message):
    with pytest.raises(TypeError) as caught:
        qalamor.analyze("بزاف", mode=mode, fields=fields)
    assert str(caught.value).startswith(message)


# ------------------------------------------------------------ semantic labels

T, D = "TIME", "DATE"


@pytest.mark.parametrize(
    "phrase, labels, tokens",
    [
        # money and measures
        ("5 دراهم", ["MONEY", "MONEY"], None),
        ("خمسة دراهم", ["MONEY", "MONEY"], None),
        ("دراهم", ["MONEY"], None),
        ("سنتيم", ["MONEY"], None),
        ("3.5 كيلو", ["MEASURE", "MEASURE"], None),
        ("٣٫٥ كيلو", ["MEASURE", "MEASURE"], None),
        ("نص كيلو", ["FRACTION", "MEASURE"], None),
        ("0612345678 دراهم", ["PHONE", "MONEY"], None),
        ("06 12 34 56 78 دراهم", ["PHONE", "MONEY"], ["06 12 34 56 78", "دراهم"]),
        ("50% دراهم", ["PERCENT", "MONEY"], None),
        # durations
        ("2 ساعات", [T, T], None),
        ("ساعة", [T], None),
        ("نص ساعة", [T, T], None),
        # day parts
        ("10 د الصباح", [T, T, T], None),
        ("10 ديال الليل", [T, T, T], None),
        ("ولد د الصباح", [None, None, None], None),
        ("8 دالصباح", [T, T], None),
        ("دالصباح", [T], None),
        ("8دالصباح", [T], None),
        ("10 الصباح", [T, T], None),
        ("الصباح", [None], None),
        # the hour
        ("الساعة 5", [T, T], None),
        ("الساعة", [None], None),
        ("الساعة كبيرة", [None, None], None),
        ("الساعة 10:30", [None, T], None),
        ("منتصف الليل", [T, T], None),
        ("جا منتصف", [None, None], None),
        ("مع الخمسة", [None, T], None),
        ("الخمسة", [T], None),
        ("جا الخمسة", [None, None], None),
        ("جا الخمسة ونص", [None, T, T], None),
        ("3 ونص", [T, T], None),
        ("الرابعة", [T], None),
        ("جا الرابعة", [None, None], None),
        ("10:30", [T], None),
        ("10:30+", [T], None),
        ("9:30h", ["CARDINAL", "PUNCT", None], ["9", ":", "30h"]),
        # dates
        ("5 سنين", [D, D], None),
        ("سنين", [None], None),
        ("3 يناير", [D, D], None),
        ("3.5 يناير", ["DECIMAL", D], None),
        ("الجمعة", [D], None),
        ("2024", [D], None),
        ("1999-2000", [D, "PUNCT", D], ["1999", "-", "2000"]),
        # single words and shapes
        ("زنقة", ["ADDRESS"], None),
        ("الأول", ["ORDINAL"], None),
        ("ربع", ["FRACTION"], None),
        ("تلاتة", ["CARDINAL"], None),
        ("3,5", ["CARDINAL", "PUNCT", "CARDINAL"], ["3", ",", "5"]),
        ("ab@example.org.", ["EMAIL", "PUNCT"], ["ab@example.org", "."]),
        ("https://example.org/e?f=1,", ["URL", "PUNCT"], ["https://example.org/e?f=1", ","]),
        ("ولد", [None], None),
    ],
)
def test_semantic_labels(phrase, labels, tokens):
    if tokens is None:
        tokens = phrase.split(" ")
    assert [t["text"] for t in qalamor.tokenize(phrase)] == tokens
    assert [r["semantic"] for r in qalamor.analyze(phrase)] == labels


# ------------------------------------------------------------------ property

FRAGMENTS = [
    "10:30",
    "9:30",
    "123:45",
    "5",
    "15",
    "3.5",
    "٣٫٥",
    "2024",
    "1999-2000",
    "50%",
    "0612345678",
    "06 12 34 56 78",
    "ab@example.org",
    "https://example.org/x",
    "www.example.org",
    "دراهم",
    "خمسة",
    "كيلو",
    "الدار",
    "بزاف",
    "لية",
    "كلية",
    "الساعة",
    "د",
    "الصباح",
    "دالصباح",
    "نص",
    "ساعة",
    "منتصف",
    "الليل",
    "ونص",
    "مع",
    "الخمسة",
    "salam",
    "3lach",
    "!",
    "،",
    "«",
    ".",
    ":",
    "-",
    " ",
    "  ",
    "\t",
    "\n",
    "\u00a0",
    "\u3000",
    "ة",
    "ـ",
    "é",
    "\x00",
    "🙂",
]

phrases = st.one_of(
    st.text(st.characters(exclude_categories=("Cs",))),
    st.lists(st.sampled_from(FRAGMENTS), max_size=12).map("".join),
    st.lists(st.sampled_from(FRAGMENTS), max_size=12).map(" ".join),
)


@settings(max_examples=400, deadline=None)
@given(phrases)
def test_analyze_agrees_with_tokenize_and_lookup(phrase):
    tokens = qalamor.tokenize(phrase)
    records = qalamor.analyze(phrase)
    assert isinstance(records, list)
    assert len(records) == len(tokens)
    for i, (record, token) in enumerate(zip(records, tokens)):
        assert list(record) == TOKEN_KEYS
        assert record["index"] == i
        assert record["char_offset"] == token["char_offset"]
        assert record["token"] == token["text"]
        assert (record["semantic"] == "PUNCT") == token["is_punct"]
        assert record["semantic"] is None or record["semantic"] in LABELS
        word = qalamor.lookup(token["text"])
        assert record["entries"] == word["entries"]
        assert record["stem"] == word["stem"]
        # A newly attached label raises only a confidence of exactly 0.0.
        raised = word["confidence"] == 0.0 and record["semantic"] not in (None, "PUNCT")
        assert record["confidence"] == (0.6 if raised else word["confidence"])


# Arabic-Indic digits, the Arabic percent and decimal signs, tanween and the
# decade and day-part forms, each kept whole by the tokenizer.
@pytest.mark.parametrize(
    "phrase, labels",
    [
        ("١٩٩٩", [D]),
        ("١٧٩٩", ["CARDINAL"]),
        ("٠٩:٤٥", [T]),
        ("٥٠٪", ["PERCENT"]),
        ("بالمئة", ["PERCENT"]),
        ("بالميت", ["PERCENT"]),
        ("بالمية", [None]),
        ("٣٫٥ كيلو", ["MEASURE", "MEASURE"]),
        ("التسعينات", [D]),
        ("90ينات", [D]),
        ("١٠دالليل", [T]),
        ("الساعه ٥", [T, T]),
        ("10 مساءً", [T, T]),
        ("10 مساءا", ["CARDINAL", None]),
        ("فـ الخمسة", [None, T]),
        ("الرابعة د الليل", [T, None, None]),
        ("5 سنتيم", ["MONEY", "MONEY"]),
    ],
)
def test_semantic_labels_of_arabic_forms(phrase, labels):
    assert [t["text"] for t in qalamor.tokenize(phrase)] == phrase.split(" ")
    assert [r["semantic"] for r in qalamor.analyze(phrase)] == labels
