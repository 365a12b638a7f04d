"""run_ner(phrase, labels=None, config=None): entities found in real phrases
(tokenizer, semantic tags and rule passes together), the label filter, the
config switches and their conversion, and analyze's "ner" mode.

The rule passes themselves are unit-tested in C++ on hand-made tokens; here
every phrase goes through the whole pipeline, so the semantic labels, the
offsets and the Python shape are the real ones.

Most phrases below give the same entities whatever stems the lexicon finds
for their words: they were checked with an empty lexicon and with one holding
every key of data/lexicon_keys.txt. The few results that need a stem from the
lexicon are kept apart (STEM_CASES) and say which stem they need.
"""

from pathlib import Path

import pytest

import qalamor

ROOT = Path(__file__).resolve().parent.parent
ENTITY_KEYS = ["text", "entity_type", "start", "end", "token_indices", "confidence"]
TOKEN_KEYS = ["token", "index", "ner_tag"]
SWITCHES = ["disable_lexicon", "disable_morphology", "disable_semantic", "disable_temporal", "disable_ner_triggers"]


def entities(result):
    """The entities as (text, entity_type, token_indices, start, end, confidence)."""
    return [
        (e["text"], e["entity_type"], e["token_indices"], e["start"], e["end"], e["confidence"])
        for e in result["entities"]
    ]


def kinds(result):
    return [(e["text"], e["entity_type"]) for e in result["entities"]]


def expected_tags(phrase, expected):
    """The ner_tag of every token: an entity's type on its tokens, None elsewhere."""
    tags = [None] * len(qalamor.tokenize(phrase))
    for _, entity_type, indices, *_ in expected:
        for i in indices:
            tags[i] = entity_type
    return tags


def check(phrase, expected):
    result = qalamor.run_ner(phrase)
    assert entities(result) == expected
    assert [t["ner_tag"] for t in result["tokens"]] == expected_tags(phrase, expected)


# --------------------------------------------------------------- seeding, spans


@pytest.mark.parametrize(
    "phrase, expected",
    [
        ("", []),
        ("   \n\t", []),
        # neighbouring equal seeded labels make one entity
        ("12 15", [("12 15", "CARDINAL", [0, 1], 0, 5, 0.95)]),
        ("5 دراهم", [("5 دراهم", "MONEY", [0, 1], 0, 7, 0.95)]),
        # a cardinal next to a date, and money next to a measure, stay apart
        ("12 15 يناير", [("12", "CARDINAL", [0], 0, 2, 0.95), ("15 يناير", "DATE", [1, 2], 3, 11, 0.95)]),
        ("3 2024", [("3", "CARDINAL", [0], 0, 1, 0.95), ("2024", "DATE", [1], 2, 6, 0.95)]),
        ("5 دراهم 3 كيلو", [("5 دراهم", "MONEY", [0, 1], 0, 7, 0.95), ("3 كيلو", "MEASURE", [2, 3], 8, 14, 0.95)]),
        # punctuation is never part of an entity, and breaks a run
        ("12 , 15", [("12", "CARDINAL", [0], 0, 2, 0.95), ("15", "CARDINAL", [2], 5, 7, 0.95)]),
        ("!؟«", []),
        # the text is rebuilt with single spaces; start and end cover the phrase stretch
        ("12   15", [("12 15", "CARDINAL", [0, 1], 0, 7, 0.95)]),
        ("الدار\n  البيضاء", [("الدار البيضاء", "LOC", [0, 1], 0, 15, 0.7)]),
        ("زنقة محمد\tعلي", [("زنقة محمد علي", "LOC", [0, 1, 2], 0, 13, 0.85)]),
        # offsets count code points (one per emoji)
        ("😀😀 زنقة 12", [("زنقة 12", "LOC", [1, 2], 3, 10, 0.85)]),
        # two neighbouring words of one label but of two groups are two entities
        ("المغربي المسلم", [("المغربي", "MISC", [0], 0, 7, 0.8), ("المسلم", "MISC", [1], 8, 14, 0.8)]),
        ("فاس الجديدة", [("فاس", "LOC", [0], 0, 3, 0.7), ("الجديدة", "LOC", [1], 4, 11, 0.7)]),
    ],
)
def test_seeded_entities_and_spans(phrase, expected):
    check(phrase, expected)


# -------------------------------------------------------------- trigger nouns


@pytest.mark.parametrize(
    "phrase, expected",
    [
        ("زنقة محمد علي", [("زنقة محمد علي", "LOC", [0, 1, 2], 0, 13, 0.85)]),
        # an ordinal stops the place after two tokens
        ("زنقة محمد الخامس", [("زنقة محمد", "LOC", [0, 1], 0, 9, 0.85), ("الخامس", "ORDINAL", [2], 10, 16, 0.95)]),
        # the trigger's ADDRESS label is taken over; numbers join the place
        ("رقم 12", [("رقم 12", "LOC", [0, 1], 0, 6, 0.85)]),
        ("باب 12", [("باب 12", "LOC", [0, 1], 0, 6, 0.85)]),
        ("زنقة 3.5", [("زنقة 3.5", "LOC", [0, 1], 0, 8, 0.85)]),
        # a trigger with no follower is given up, and its ADDRESS label with it
        ("زنقة", []),
        ("زنقة في", []),
        ("زنقة ديال", []),
        ("زنقة و", []),
        ("زنقة أو", []),
        ("زنقة ،", []),
        ("زنقة ؟", []),
        ("زنقة «", []),
        ("زنقة حي", []),
        # "#" is not a boundary character
        ("زنقة #", [("زنقة #", "LOC", [0, 1], 0, 6, 0.85)]),
        # at most three followers; the fourth name is a person of its own
        (
            "شارع كريم بلال نادر هشام",
            [("شارع كريم بلال نادر", "LOC", [0, 1, 2, 3], 0, 19, 0.85), ("هشام", "PERSON", [4], 20, 24, 0.7)],
        ),
        # organisations
        ("شركة", []),
        ("شركة 12", [("12", "CARDINAL", [1], 5, 7, 0.95)]),
        (
            "وزارة الصحة العمومية الجديدة",
            [("وزارة الصحة العمومية", "ORG", [0, 1, 2], 0, 20, 0.85), ("الجديدة", "LOC", [3], 21, 28, 0.7)],
        ),
        ("الشركة الوطنية", [("الشركة الوطنية", "ORG", [0, 1], 0, 14, 0.85)]),
        # "و" before an article-less entry only: "والشركة" is no trigger
        ("والشركة الوطنية", []),
        # facilities
        ("سبيطار", []),
        ("في سبيطار", [("سبيطار", "FACILITY", [1], 3, 9, 0.85)]),
        ("ف سبيطار", [("سبيطار", "FACILITY", [1], 2, 8, 0.85)]),
        ("مدرسة الوطنية", [("مدرسة الوطنية", "ORG", [0, 1], 0, 13, 0.85)]),
        ("المدرسة الوطنية", [("المدرسة الوطنية", "ORG", [0, 1], 0, 15, 0.85)]),
        ("كلية الطب العامة", [("كلية الطب العامة", "ORG", [0, 1, 2], 0, 16, 0.85)]),
        ("مدرسة ابن خلدون", [("مدرسة ابن خلدون", "FACILITY", [0, 1, 2], 0, 15, 0.85)]),
        ("سوق الوطني", [("سوق الوطني", "FACILITY", [0, 1], 0, 10, 0.85)]),
        (
            "جامعة محمد الخامس",
            [("جامعة محمد", "FACILITY", [0, 1], 0, 10, 0.85), ("الخامس", "ORDINAL", [2], 11, 17, 0.95)],
        ),
        ("مسجد سوق", [("مسجد سوق", "FACILITY", [0, 1], 0, 8, 0.85)]),
        # an organisation noun is no follower of a facility; it opens its own entity
        ("مستشفى بنك المغرب", [("بنك المغرب", "ORG", [1, 2], 7, 17, 0.85)]),
        # events
        ("عيد", []),
        ("حفل 12", [("12", "CARDINAL", [1], 4, 6, 0.95)]),
        ("حفل كريم بلال", [("حفل كريم بلال", "EVENT", [0, 1, 2], 0, 13, 0.85)]),
        ("عرس خالد", [("عرس خالد", "EVENT", [0, 1], 0, 8, 0.85)]),
    ],
)
def test_trigger_nouns(phrase, expected):
    check(phrase, expected)


# -------------------------------------------------------------------- persons


@pytest.mark.parametrize(
    "phrase, expected",
    [
        ("الحاج محمد بن علي", [("الحاج محمد بن علي", "PERSON", [0, 1, 2, 3], 0, 17, 0.9)]),
        (
            "الحاج محمد أمين رشيد",
            [("الحاج محمد أمين", "PERSON", [0, 1, 2], 0, 15, 0.9), ("رشيد", "PERSON", [3], 16, 20, 0.7)],
        ),
        # numeric and temporal labels after a title become part of the person
        ("مولاي الحسن الثاني", [("مولاي الحسن الثاني", "PERSON", [0, 1, 2], 0, 18, 0.9)]),
        ("الحاج 12", [("الحاج 12", "PERSON", [0, 1], 0, 8, 0.9)]),
        ("الحاج محمد 2024", [("الحاج محمد 2024", "PERSON", [0, 1, 2], 0, 15, 0.9)]),
        # no name after the title: the title is dropped
        ("الحاج", []),
        ("الحاج في الدار", []),
        ("الحاج بن", []),
        ("الحاج 50%", [("50%", "PERCENT", [1], 6, 9, 0.95)]),
        ("الحاج 5 دراهم", [("5 دراهم", "MONEY", [1, 2], 6, 13, 0.95)]),
        # a connector after the last name is left out
        ("الحاج محمد بن", [("الحاج محمد", "PERSON", [0, 1], 0, 10, 0.9)]),
        # a second title ends the first one's walk
        ("الحاج سيدي محمد", [("سيدي محمد", "PERSON", [1, 2], 6, 15, 0.9)]),
        # four words at most after a title
        ("الحاج بن بن بن محمد", [("الحاج بن بن بن محمد", "PERSON", [0, 1, 2, 3, 4], 0, 19, 0.9)]),
        ("الحاج بن بن بن بن محمد", [("محمد", "PERSON", [5], 18, 22, 0.7)]),
        # title forms: "و" before the bare or the article form, not "لل"
        ("وحاج محمد", [("وحاج محمد", "PERSON", [0, 1], 0, 9, 0.9)]),
        ("والحاج محمد", [("والحاج محمد", "PERSON", [0, 1], 0, 11, 0.9)]),
        ("للحاج محمد", [("محمد", "PERSON", [1], 6, 10, 0.7)]),
        # first names
        ("محمد علي", [("محمد علي", "PERSON", [0, 1], 0, 8, 0.7)]),
        ("محمد وعلي", [("محمد", "PERSON", [0], 0, 4, 0.7), ("وعلي", "PERSON", [1], 5, 9, 0.7)]),
        ("محمد علي حسن", [("محمد علي", "PERSON", [0, 1], 0, 8, 0.7), ("حسن", "PERSON", [2], 9, 12, 0.7)]),
        ("بمحمد", [("بمحمد", "PERSON", [0], 0, 5, 0.7)]),
    ],
)
def test_persons(phrase, expected):
    check(phrase, expected)


# ------------------------------------------------- places and nationality words


@pytest.mark.parametrize(
    "phrase, expected",
    [
        ("فاس", [("فاس", "LOC", [0], 0, 3, 0.7)]),
        ("بالرباط", [("بالرباط", "LOC", [0], 0, 7, 0.7)]),
        ("للمغرب", [("للمغرب", "LOC", [0], 0, 6, 0.7)]),
        ("والرباط", [("والرباط", "LOC", [0], 0, 7, 0.7)]),
        ("لرباط", [("لرباط", "LOC", [0], 0, 5, 0.7)]),
        ("الدار البيضاء", [("الدار البيضاء", "LOC", [0, 1], 0, 13, 0.7)]),
        ("بني ملال", [("بني ملال", "LOC", [0, 1], 0, 8, 0.7)]),
        ("الفقيه بن صالح فاس", [("الفقيه بن صالح", "LOC", [0, 1, 2], 0, 14, 0.7), ("فاس", "LOC", [3], 15, 18, 0.7)]),
        # the title rule runs first and takes these as persons
        ("سيدي قاسم", [("سيدي قاسم", "PERSON", [0, 1], 0, 9, 0.9)]),
        ("سيدي سليمان", [("سيدي سليمان", "PERSON", [0, 1], 0, 11, 0.9)]),
        # a multi-word place with a token already taken is not found
        ("الحاج محمد الدار البيضاء", [("الحاج محمد الدار", "PERSON", [0, 1, 2], 0, 16, 0.9)]),
        ("المغربي", [("المغربي", "MISC", [0], 0, 7, 0.8)]),
        ("مسلم", [("مسلم", "MISC", [0], 0, 4, 0.8)]),
        ("والمغربي", [("والمغربي", "MISC", [0], 0, 8, 0.8)]),
        ("بالمغربي", [("بالمغربي", "MISC", [0], 0, 8, 0.8)]),
        ("للمغربي", []),
        ("العربية", [("العربية", "MISC", [0], 0, 7, 0.8)]),
        ("بالعربية", [("بالعربية", "MISC", [0], 0, 8, 0.8)]),
        ("للعربية", []),
        ("المغرب والمغربي", [("المغرب", "LOC", [0], 0, 6, 0.7), ("والمغربي", "MISC", [1], 7, 15, 0.8)]),
    ],
)
def test_places_and_nationality_words(phrase, expected):
    check(phrase, expected)


# ------------------------------------------------ results that need a lexicon stem

# (phrase, word, stem that word must get from the lexicon, entities)
STEM_CASES = [
    # a facility word found only through its stem stands alone anywhere
    ("فالسبيطار", "فالسبيطار", "سبيطار", [("فالسبيطار", "FACILITY", [0], 0, 9, 0.85)]),
    ("مشيت سبيطارها", "سبيطارها", "سبيطار", [("سبيطارها", "FACILITY", [1], 5, 13, 0.85)]),
    # place and event triggers through the stem
    ("بالزنقة محمد", "بالزنقة", "زنقة", [("بالزنقة محمد", "LOC", [0, 1], 0, 12, 0.85)]),
    ("بالعرس خالد", "بالعرس", "عرس", [("بالعرس خالد", "EVENT", [0, 1], 0, 11, 0.85)]),
    # a building word is a trigger by its text only, never through the stem
    ("بابها محمد", "بابها", "باب", [("محمد", "PERSON", [1], 6, 10, 0.7)]),
]


def needs_stem(word, stem):
    found = qalamor.lookup(word)["stem"]
    if found is None or found["matched_stem"] != stem:
        pytest.skip(f"the lexicon does not give {word!r} the stem {stem!r}")


@pytest.mark.parametrize("phrase, word, stem, expected", STEM_CASES)
def test_results_through_lexicon_stems(phrase, word, stem, expected):
    needs_stem(word, stem)
    check(phrase, expected)


def test_lexicon_switches_drop_the_stem():
    needs_stem("فالسبيطار", "سبيطار")
    assert kinds(qalamor.run_ner("فالسبيطار")) == [("فالسبيطار", "FACILITY")]
    for switch in ("disable_lexicon", "disable_morphology"):
        assert qalamor.run_ner("فالسبيطار", config={switch: True})["entities"] == []


# ---------------------------------------------------------------- result shape


def test_result_shape():
    phrase = "مشيت مع محمد علي"
    result = qalamor.run_ner(phrase)
    assert list(result) == ["entities", "tokens"]
    [entity] = result["entities"]
    assert list(entity) == ENTITY_KEYS
    assert entity == {
        "text": "محمد علي",
        "entity_type": "PERSON",
        "start": 8,
        "end": 16,
        "token_indices": [2, 3],
        "confidence": 0.7,
    }
    assert type(entity["confidence"]) is float
    assert result["tokens"] == [
        {"token": "مشيت", "index": 0, "ner_tag": None},
        {"token": "مع", "index": 1, "ner_tag": None},
        {"token": "محمد", "index": 2, "ner_tag": "PERSON"},
        {"token": "علي", "index": 3, "ner_tag": "PERSON"},
    ]
    assert all(list(t) == TOKEN_KEYS for t in result["tokens"])
    again = qalamor.run_ner(phrase)
    assert again == result
    assert again["entities"] is not result["entities"]
    assert again["entities"][0]["token_indices"] is not entity["token_indices"]


def test_empty_phrase():
    assert qalamor.run_ner("") == {"entities": [], "tokens": []}
    assert qalamor.run_ner("", labels=[], config={"disable_semantic": True}) == {"entities": [], "tokens": []}


# --------------------------------------------------------------- label filter

MIXED = "محمد علي فالرباط 5 دراهم"
MIXED_ENTITIES = [("محمد علي", "PERSON"), ("فالرباط", "LOC"), ("5 دراهم", "MONEY")]
MIXED_TAGS = ["PERSON", "PERSON", "LOC", "MONEY", "MONEY"]


@pytest.mark.parametrize(
    "labels, kept",
    [
        (None, {"PERSON", "LOC", "MONEY"}),
        ([], set()),
        (["PERSON"], {"PERSON"}),
        (["MONEY", "PERSON"], {"PERSON", "MONEY"}),
        (("LOC", "LOC"), {"LOC"}),
        (["NEVER_PRODUCED"], set()),
        (["person", "PERSON "], set()),
        (["PUNCT"], set()),
    ],
)
def test_label_filter(labels, kept):
    result = qalamor.run_ner(MIXED, labels=labels)
    assert kinds(result) == [e for e in MIXED_ENTITIES if e[1] in kept]
    assert [t["ner_tag"] for t in result["tokens"]] == [tag if tag in kept else None for tag in MIXED_TAGS]
    assert [t["token"] for t in result["tokens"]] == MIXED.split()


@pytest.mark.parametrize(
    "kwargs, message",
    [
        ({"labels": "PERSON"}, "argument 'labels': "),
        ({"labels": 5}, "argument 'labels': 'int' object cannot be converted to 'Sequence'"),
        ({"labels": ["PERSON", 1]}, "argument 'labels': 'int' object"),
        # arguments are converted in order: labels before config
        ({"labels": 5, "config": 5}, "argument 'labels': "),
    ],
)
def test_label_errors(kwargs, message):
    with pytest.raises(TypeError) as caught:
        qalamor.run_ner(MIXED, **kwargs)
    assert str(caught.value).startswith(message)


# ---------------------------------------------------------------- config switches


@pytest.mark.parametrize(
    "phrase, config, expected",
    [
        # the triggers off: only the seeded semantic labels are left
        ("زنقة 12", {"disable_ner_triggers": True}, [("زنقة", "ADDRESS"), ("12", "CARDINAL")]),
        ("الحاج محمد 2024", {"disable_ner_triggers": True}, [("2024", "DATE")]),
        ("محمد علي في فاس", {"disable_ner_triggers": True}, []),
        ("زنقة 12", {"disable_ner_triggers": True, "disable_semantic": True}, []),
        # no semantic labels: nothing to seed, and a title may take a former percentage
        ("الجمعة 10:30 5 دراهم", {"disable_semantic": True}, []),
        ("الحاج 50%", {"disable_semantic": True}, [("الحاج 50%", "PERSON")]),
        # no TIME or DATE labels, other labels stay
        ("الجمعة 10:30 5 دراهم", {"disable_temporal": True}, [("5 دراهم", "MONEY")]),
        ("3 يناير", {"disable_temporal": True}, []),
        ("مع الخمسة", {"disable_temporal": True}, []),
        # explicit False, unknown and misspelt keys change nothing
        (
            "الجمعة 10:30 5 دراهم",
            {s: False for s in SWITCHES},
            [("الجمعة", "DATE"), ("10:30", "TIME"), ("5 دراهم", "MONEY")],
        ),
        (
            "زنقة 12",
            {"unknown_switch": True, "Disable_ner_triggers": True, "disable_ner_triggers ": True},
            [("زنقة 12", "LOC")],
        ),
    ],
)
def test_switches(phrase, config, expected):
    assert kinds(qalamor.run_ner(phrase, config=config)) == expected


@pytest.mark.parametrize("phrase", ["الجمعة 10:30 5 دراهم", "زنقة 12", "الحاج 50%"])
@pytest.mark.parametrize("config", [None, {}, {"unknown_switch": True}])
def test_no_switch_is_the_default(phrase, config):
    assert qalamor.run_ner(phrase, config=config) == qalamor.run_ner(phrase)
    assert qalamor.run_ner(phrase, None, config) == qalamor.run_ner(phrase)


class ConfigDict(dict):
    """A dict subclass whose Python-level views lie; its storage is what counts."""

    def items(self):
        return iter([("disable_ner_triggers", False)])

    def __iter__(self):
        return iter([])

    def __getitem__(self, key):
        return False


def test_dict_subclass_is_read_through_its_storage():
    config = ConfigDict(disable_ner_triggers=True)
    assert kinds(qalamor.run_ner("زنقة 12", config=config)) == [("زنقة", "ADDRESS"), ("12", "CARDINAL")]


class Key(str):
    pass


def test_str_subclass_key_is_accepted():
    assert kinds(qalamor.run_ner("زنقة 12", config={Key("disable_ner_triggers"): True})) == [
        ("زنقة", "ADDRESS"),
        ("12", "CARDINAL"),
    ]


# ------------------------------------------- numpy-like booleans in config values


def fake_numpy_bool(name="bool_", module="numpy", **body):
    """A class that looks like numpy's boolean scalar type by its module and name."""
    return type(name, (), {"__module__": module, **body})


def truth(value):
    return lambda self: value


def raising(error):
    def __bool__(self):
        raise error

    return __bool__


@pytest.mark.parametrize("name", ["bool_", "bool"])
@pytest.mark.parametrize("value", [True, False])
def test_numpy_bool_uses_its_truth_slot(name, value):
    flag = fake_numpy_bool(name, __bool__=truth(value))()
    result = qalamor.run_ner("زنقة 12", config={"disable_ner_triggers": flag})
    assert kinds(result) == ([("زنقة", "ADDRESS"), ("12", "CARDINAL")] if value else [("زنقة 12", "LOC")])


NO_TRUTH = "argument 'config': object of type '{}' does not define a '__bool__' conversion"
NOT_BOOL = "argument 'config': '{}' object cannot be converted to 'bool'"


@pytest.mark.parametrize(
    "value, message",
    [
        (1, NOT_BOOL.format("int")),
        (0, NOT_BOOL.format("int")),
        (None, NOT_BOOL.format("NoneType")),
        ("yes", NOT_BOOL.format("str")),
        (fake_numpy_bool()(), NO_TRUTH.format("bool_")),
        (fake_numpy_bool("bool")(), NO_TRUTH.format("bool")),
        # __len__ gives Python truth but fills no truth slot
        (fake_numpy_bool(__len__=lambda self: 1)(), NO_TRUTH.format("bool_")),
        # the right name in the wrong module, or the wrong name, is an ordinary object
        (fake_numpy_bool(module="numpy.core", __bool__=truth(True))(), NOT_BOOL.format("bool_")),
        (fake_numpy_bool(module="mynumpy", __bool__=truth(True))(), NOT_BOOL.format("bool_")),
        (fake_numpy_bool("bool8", __bool__=truth(True))(), NOT_BOOL.format("bool8")),
        # a TypeError from the truth conversion itself gets the argument prefix
        (fake_numpy_bool(__bool__=raising(TypeError("not today")))(), "argument 'config': not today"),
    ],
)
def test_config_value_errors(value, message):
    for config in ({"disable_ner_triggers": value}, {"unknown_switch": value}):
        with pytest.raises(TypeError) as caught:
            qalamor.run_ner("زنقة 12", config=config)
        assert type(caught.value) is TypeError
        assert str(caught.value) == message


class TypeErrorSubclass(TypeError):
    pass


# only an exact TypeError is rewritten with the argument prefix
@pytest.mark.parametrize("error", [ValueError("boom"), KeyError("k"), TypeErrorSubclass("x")])
def test_other_errors_of_the_truth_conversion_pass_unchanged(error):
    flag = fake_numpy_bool(__bool__=raising(error))()
    with pytest.raises(type(error)) as caught:
        qalamor.run_ner("زنقة 12", config={"disable_ner_triggers": flag})
    assert caught.value is error


@pytest.mark.parametrize(
    "config, message",
    [
        ([("disable_lexicon", True)], "argument 'config': 'list' object cannot be converted to '"),
        ((), "argument 'config': 'tuple' object cannot be converted to '"),
        (True, "argument 'config': 'bool' object cannot be converted to '"),
        ("disable_semantic", "argument 'config': 'str' object cannot be converted to '"),
        ({1: True}, "argument 'config': 'int' object cannot be converted to '"),
        ({b"disable_semantic": True}, "argument 'config': 'bytes' object cannot be converted to '"),
        ({"disable_semantic": True, None: True}, "argument 'config': 'NoneType' object cannot be converted to '"),
    ],
)
def test_config_type_errors(config, message):
    with pytest.raises(TypeError) as caught:
        qalamor.run_ner("زنقة 12", config=config)
    assert str(caught.value).startswith(message)


def test_phrase_is_converted_first():
    with pytest.raises(TypeError) as caught:
        qalamor.run_ner(5, labels=5, config=5)
    assert str(caught.value).startswith("argument 'phrase': 'int' object")


# --------------------------------------------- config dict changed while walked


def mutating_config(mutate, keys=("disable_ner_triggers",)):
    """A config whose first value's truth conversion runs `mutate(config)`."""
    config = {}
    flag = fake_numpy_bool(__bool__=lambda self: (mutate(config), True)[1])()
    config[keys[0]] = flag
    for k in keys[1:]:
        config[k] = False
    return config


def grow(config):
    config["extra"] = True


def shrink(config):
    config.pop("disable_semantic", None)


def replace_own_key(config):
    del config["disable_ner_triggers"]
    config["replacement"] = True


def replace_later_key(config):
    del config["disable_semantic"]
    config["replacement"] = True


@pytest.mark.parametrize(
    "mutate, keys, message",
    [
        (grow, ("disable_ner_triggers",), "dictionary changed size during iteration"),
        (shrink, ("disable_ner_triggers", "disable_semantic"), "dictionary changed size during iteration"),
        (replace_own_key, ("disable_ner_triggers",), "dictionary keys changed during iteration"),
        (replace_later_key, ("disable_ner_triggers", "disable_semantic"), "dictionary keys changed during iteration"),
    ],
)
def test_config_changed_during_the_walk_raises_the_interpreters_error(mutate, keys, message):
    # The caller's own code changed the dictionary: the interpreter's
    # RuntimeError, as a loop over the dictionary would raise, not an
    # InternalError (which reports a bug of qalamor).
    config = mutating_config(mutate, keys)
    with pytest.raises(RuntimeError) as caught:
        qalamor.run_ner("زنقة 12", config=config)
    assert type(caught.value) is RuntimeError
    assert caught.value.args == (message,)
    # the module still works afterwards
    assert kinds(qalamor.run_ner("زنقة 12")) == [("زنقة 12", "LOC")]


# ------------------------------------------------------------ analyze, mode "ner"


def benchmark_phrases():
    lines = (ROOT / "benchmarks" / "phrases.txt").read_text(encoding="utf-8").splitlines()
    return [line.split("\t", 1)[1] for line in lines if line and not line.startswith("#")]


@pytest.mark.parametrize("phrase", benchmark_phrases())
def test_analyze_ner_mode_on_benchmark_phrases(phrase):
    assert qalamor.analyze(phrase, mode="ner") == qalamor.run_ner(phrase)
    assert qalamor.analyze(phrase, "ner", ["token"]) == qalamor.run_ner(phrase)


def test_benchmark_phrases_are_not_trivial():
    found = {e["entity_type"] for p in benchmark_phrases() for e in qalamor.run_ner(p)["entities"]}
    assert {"PERSON", "LOC", "MONEY", "TIME", "PHONE"} <= found


def test_analyze_ner_mode_on_the_corpus(corpus):
    for line in corpus:
        assert qalamor.analyze(line, mode="ner") == qalamor.run_ner(line), line


def test_config_value_changed_by_a_truth_conversion_is_read_when_reached():
    # The walk reads each value when it reaches it: a truth conversion that
    # rewrites a later value (same keys, same size) is seen.
    config = {}

    def rewrite(self):
        config["disable_ner_triggers"] = True
        return False

    config["disable_lexicon"] = fake_numpy_bool(__bool__=rewrite)()
    config["disable_ner_triggers"] = False
    types = [e["entity_type"] for e in qalamor.run_ner("زنقة 12", config=config)["entities"]]
    assert types == ["ADDRESS", "CARDINAL"]
    assert [e["entity_type"] for e in qalamor.run_ner("زنقة 12")["entities"]] == ["LOC"]
