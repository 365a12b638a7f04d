"""qalamor_plus: the Pipeline against the qalamor module it is built on, taught
knowledge (from arguments and from files), its errors, the strict names with
their suggestions, sharing between threads, the HTML view object, the
``python -m`` entry and the package's documentation and run-time types."""

import concurrent.futures
import html.parser
import inspect
import json
import os
import shutil
import subprocess
import sys
import sysconfig
import typing
from pathlib import Path

import pytest
import qalamor
import qalamor_plus
from qalamor_plus import KnowledgeError, Pipeline, UnknownNameError, _native

from conftest import FUNCTIONS


def outcome(call, *args, **kwargs):
    """What a call gives: its value, or the type and message of what it raised."""
    try:
        return "value", call(*args, **kwargs)
    except Exception as error:  # noqa: BLE001 - the exception itself is compared
        return type(error), str(error)


@pytest.fixture(scope="module")
def standard():
    return Pipeline()


@pytest.fixture(scope="module")
def extended():
    return Pipeline("extended")


# ----------------------------------------------------------- same as the module


# The extended knowledge adds names, places, organisations and group words, a
# larger lexicon and its own reading of Arabizi: it changes what the functions
# that read words find, and leaves the others as they are.
BESIDES_KNOWLEDGE = ["tokenize", "detect_script", "normalize_arabic"]


def test_the_standard_pipeline_is_the_module_over_the_corpus(corpus, standard, extended):
    for text in corpus:
        for name in FUNCTIONS:
            expected = getattr(qalamor, name)(text)
            assert getattr(standard, name)(text) == expected, (name, text)
            if name in BESIDES_KNOWLEDGE:
                assert getattr(extended, name)(text) == expected, (name, text)
        for word in text.split()[:3]:
            assert standard.lookup(word) == qalamor.lookup(word), word


EDGE_TEXTS = [
    "",
    " ",
    "\t \n ",
    "😀",
    "salam 😀👍🏽 خويا",
    "\x00\x07\x1b[0m",
    "\u200f\u200e\u200d",
    "a\r\nb",
    "\ufeffسلام",
    "ـــــ",
    "\ud800",
    "ok \udfff ok",
    "x" * 5000,
    None,
    42,
    b"salam",
    ["salam"],
]


@pytest.mark.parametrize("name", FUNCTIONS)
@pytest.mark.parametrize("text", EDGE_TEXTS, ids=repr)
def test_edge_cases_give_what_the_module_gives(standard, extended, name, text):
    expected = outcome(getattr(qalamor, name), text)
    assert outcome(getattr(standard, name), text) == expected
    got = outcome(getattr(extended, name), text)
    if name in BESIDES_KNOWLEDGE or expected[0] != "value":
        assert got == expected
    else:
        # Another knowledge, the same kind of result.
        assert got[0] == "value"
        assert type(got[1]) is type(expected[1])
        if isinstance(expected[1], dict):
            assert got[1].keys() == expected[1].keys()


def test_keyword_arguments_are_the_module_ones(standard):
    assert standard.tokenize(text="labas") == qalamor.tokenize(text="labas")
    assert standard.lookup(word="الدار") == qalamor.lookup(word="الدار")
    assert standard.analyze(phrase="10 درهم", mode="compact") == qalamor.analyze(phrase="10 درهم", mode="compact")
    # A call the signature refuses is the interpreter's own TypeError, worded by Python.
    for call in (standard.tokenize, qalamor.tokenize):
        with pytest.raises(TypeError, match="txt"):
            call(txt="x")
        with pytest.raises(TypeError):
            call()


PHRASES = [
    "جوج كيلو ب 30 درهم",
    "مشيت لمراكش مع محمد نهار 3 يناير",
    "bghit nchri telephone jdid",
    "واش نتا labas؟ 50% user@example.org",
    "",
]
MODES = [None, "compact", "ner", "codeswitch"]
FIELD_SETS = [
    None,
    [],
    ["token"],
    ("lang", "latin", "category"),
    ["stem", "token", "stem"],
    list(typing.get_args(qalamor_plus.FieldName)),
]


@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("fields", FIELD_SETS, ids=repr)
def test_every_analyze_form_gives_what_the_module_gives(standard, mode, fields):
    for phrase in PHRASES:
        assert standard.analyze(phrase, mode, fields) == qalamor.analyze(phrase, mode, fields), phrase
        assert standard.analyze(phrase, mode=mode, fields=fields) == qalamor.analyze(phrase, mode=mode, fields=fields)


LABEL_SETS = [None, [], ["PERSON"], ("LOC", "DATE", "PERSON", "LOC"), list(typing.get_args(qalamor_plus.EntityLabel))]
CONFIGS = [
    None,
    {},
    *({switch: True} for switch in typing.get_args(qalamor_plus.NerSwitch)),
    dict.fromkeys(typing.get_args(qalamor_plus.NerSwitch), True),
    {"disable_lexicon": False, "disable_temporal": True},
]


@pytest.mark.parametrize("labels", LABEL_SETS, ids=repr)
@pytest.mark.parametrize("config", CONFIGS, ids=repr)
def test_run_ner_with_labels_and_config_gives_what_the_module_gives(standard, labels, config):
    for phrase in [*PHRASES, "وزارة الصحة و 10:30 و المغربي", "الساعة 10 و نص ف الرباط"]:
        assert standard.run_ner(phrase, labels, config) == qalamor.run_ner(phrase, labels, config), phrase
        assert standard.analyze(phrase, "ner") == qalamor.analyze(phrase, "ner")


@pytest.mark.parametrize(
    "name,args",
    [
        ("run_ner", ("x", "PERSON")),
        ("run_ner", ("x", [1])),
        ("run_ner", ("x", (label for label in ["PERSON"]))),
        ("run_ner", ("x", None, [])),
        ("run_ner", ("x", None, {"disable_lexicon": 1})),
        ("run_ner", ("x", None, {1: True})),
        ("analyze", ("x", 3)),
        ("analyze", ("x", None, "token")),
        ("analyze", ("x", None, [3])),
        ("analyze", ("x", None, iter(["token"]))),
    ],
    ids=repr,
)
def test_wrong_argument_types_raise_the_module_type_error(standard, name, args):
    expected = outcome(getattr(qalamor, name), *args)
    assert expected[0] is TypeError
    assert outcome(getattr(standard, name), *args) == expected


# --------------------------------------------------------------------- teaching

TAUGHT = {
    "person_names": ["تاشفين", "Tachfine", "Ghizlane"],
    "places": ["تمنار", "عين الذياب", "Tamanar"],
    "organisations": ["جمعية أصدقاء البحر", "Atlas Robotics Club"],
    "nationality_words": ["الأيسلندي", "islandais"],
    "lexicon": {
        "طروطينيط": [{"lang": "fr", "latin_word": "trottinette", "prob": 100, "category": "transportation_vehicles"}],
        "trottinette": [
            {"lang": "fr", "latin_word": "trottinette", "prob": 90.5, "category": "transportation_vehicles"}
        ],
    },
    "arabizi": {"trotinet": "طروطينيط", "Khwatri": "خواطري"},
}


@pytest.fixture(scope="module")
def taught():
    return Pipeline(**TAUGHT)


def shape(result):
    """An NER result without its texts and offsets: what the rules decided."""
    return (
        [(e["entity_type"], e["token_indices"], e["confidence"]) for e in result["entities"]],
        [t["ner_tag"] for t in result["tokens"]],
    )


def entities(result):
    return [(e["text"], e["entity_type"]) for e in result["entities"]]


# A taught item in a sentence gives what a built-in item of the same list gives.
@pytest.mark.parametrize(
    "built_in,new",
    [("كريم", "تاشفين"), ("شفشاون", "تمنار"), ("بني ملال", "عين الذياب"), ("الروسي", "الأيسلندي")],
)
@pytest.mark.parametrize(
    "template",
    ["{}", "و{}", "ب{}", "ل{}", "ف{}", "مشيت مع {}", "ساكن ف {} من زمان", "شفت {} و{} البارح"],
)
def test_taught_items_follow_the_rules_of_built_in_ones(standard, taught, built_in, new, template):
    expected = standard.run_ner(template.format(built_in, built_in))
    assert shape(taught.run_ner(template.format(new, new))) == shape(expected)
    assert shape(standard.run_ner(template.format(new, new))) != shape(expected) or not expected["entities"]


@pytest.mark.parametrize(
    "phrase,expected",
    [
        ("وتاشفين جا", [("وتاشفين", "PERSON")]),
        ("مشيت بتاشفين", [("بتاشفين", "PERSON")]),
        ("قلت لتاشفين", [("لتاشفين", "PERSON")]),
        ("mchit m3a Tachfine", [("Tachfine", "PERSON")]),
        ("Ghizlane Tachfine jat", [("Ghizlane Tachfine", "PERSON")]),
        ("ساكن فتمنار", [("فتمنار", "LOC")]),
        ("مشيت لتمنار", [("لتمنار", "LOC")]),
        ("جيت بتمنار", [("بتمنار", "LOC")]),
        ("mchit l Tamanar", [("Tamanar", "LOC")]),
        ("خدام ف جمعية أصدقاء البحر", [("جمعية أصدقاء البحر", "ORG")]),
        ("khdam f Atlas Robotics Club", [("Atlas Robotics Club", "ORG")]),
        ("الأيسلندي جا", [("الأيسلندي", "MISC")]),
        ("wahed islandais", [("islandais", "MISC")]),
        ("مشيت لمراكش مع محمد", [("لمراكش", "LOC"), ("محمد", "PERSON")]),
    ],
)
def test_taught_lists_are_found(standard, taught, phrase, expected):
    assert entities(taught.run_ner(phrase)) == expected
    assert entities(taught.analyze(phrase, "ner")) == expected
    taught_away = [entity for entity in expected if entity not in entities(standard.run_ner(phrase))]
    assert taught_away or phrase == "مشيت لمراكش مع محمد"


def test_a_taught_label_filter_keeps_taught_entities(taught):
    result = taught.run_ner("مشيت لتمنار مع تاشفين", labels=["PERSON"])
    assert entities(result) == [("تاشفين", "PERSON")]
    assert entities(taught.run_ner("مع تاشفين", config={"disable_ner_triggers": True})) == []


def test_taught_lexicon_words_are_looked_up_with_their_clitics(standard, taught):
    reading = {"lang": "fr", "latin_word": "trottinette", "prob": 100.0, "category": "transportation_vehicles"}
    assert standard.lookup("طروطينيط")["entries"] == []
    assert taught.lookup("طروطينيط")["entries"] == [reading]
    clitic = taught.lookup("بطروطينيط")
    assert clitic["entries"] == [reading]
    assert clitic["stem"] == {
        "matched_stem": "طروطينيط",
        "stripped_prefix": "ب",
        "stripped_suffix": None,
        "normalized": False,
    }
    assert taught.lookup("trottinette")["entries"][0]["prob"] == 90.5
    assert taught.analyze("شريت طروطينيط", mode="compact")[1] == {"token": "طروطينيط", "index": 1, "lang": "fr"}
    assert taught.run_codeswitch("طروطينيط")["tokens"][0]["latin"] == "trottinette"


def test_a_taught_word_replaces_the_readings_it_had(standard):
    readings = [{"lang": "es", "latin_word": "mucho", "prob": 100.0, "category": "numbers_quantities"}]
    assert standard.lookup("بزاف")["entries"] != readings
    assert Pipeline(lexicon={"بزاف": readings}).lookup("بزاف")["entries"] == readings


@pytest.mark.parametrize(
    "letters",
    [
        1,
        8_192,  # 16,384 bytes of UTF-8
        8_193,  # 16,386 bytes: a text this long once crashed the process that kept it
        100_000,
    ],
)
def test_a_taught_arabizi_form_of_any_length_is_written_whole(letters):
    form = "ز" * letters
    taught = Pipeline(arabizi={"zwin": form, "bezzaf": "بزاف"})
    assert taught.arabizi_to_arabic("zwin bezzaf") == form + " بزاف"
    again = Pipeline("extended", arabizi={"zwin": form})
    assert again.arabizi_to_arabic("ZWIN") == form


def test_taught_arabizi_is_used_wherever_a_transliteration_is(standard, taught):
    assert standard.arabizi_to_arabic("trotinet") != "طروطينيط"
    assert taught.arabizi_to_arabic("chrit trotinet") == standard.arabizi_to_arabic("chrit") + " طروطينيط"
    assert taught.arabizi_to_arabic("TROTINET khwatri") == "طروطينيط خواطري"
    assert taught.normalize("trotinet") == {
        "original": "trotinet",
        "normalized": "طروطينيط",
        "script": "latin",
        "method": "arabizi_to_arabic",
    }
    assert standard.run_codeswitch("trotinet")["tokens"][0]["lang"] == "unknown"
    token = taught.run_codeswitch("trotinet")["tokens"][0]
    assert (token["token"], token["lang"], token["latin"]) == ("طروطينيط", "fr", "trottinette")
    assert taught.analyze("trotinet", "codeswitch") == taught.run_codeswitch("trotinet")


def test_teaching_leaves_the_module_and_other_pipelines_as_they_were(taught):
    probes = ["مع تاشفين", "ساكن فتمنار", "trotinet", "طروطينيط", "khdam f Atlas Robotics Club"]
    before = [[getattr(qalamor, name)(text) for name in FUNCTIONS] for text in probes]
    extended_before = [[getattr(Pipeline("extended"), name)(text) for name in FUNCTIONS] for text in probes]
    Pipeline(**TAUGHT)
    Pipeline("extended", **TAUGHT)
    assert taught.run_ner("مع تاشفين")["entities"]
    for text, expected, extended in zip(probes, before, extended_before, strict=True):
        assert [getattr(qalamor, name)(text) for name in FUNCTIONS] == expected
        assert [getattr(Pipeline(), name)(text) for name in FUNCTIONS] == expected
        assert [getattr(Pipeline("extended"), name)(text) for name in FUNCTIONS] == extended


def test_taught_lists_take_any_iterable_of_strings():
    from_generator = Pipeline(person_names=(name for name in ["تاشفين"]), places={"تمنار"})
    assert entities(from_generator.run_ner("تاشفين ف تمنار")) == [("تاشفين", "PERSON"), ("تمنار", "LOC")]


def test_the_extended_knowledge_can_be_taught_too():
    pipeline = Pipeline("extended", person_names=["تاشفين"])
    assert pipeline.knowledge == "extended"
    assert entities(pipeline.run_ner("مع تاشفين")) == [("تاشفين", "PERSON")]


def test_sizes_count_what_was_taught(standard, taught):
    before, after = standard.info(), taught.info()
    assert after["knowledge"] == "standard"
    assert after["person_names"] - before["person_names"] == 3
    assert after["places"] - before["places"] == 3
    assert after["organisations"] - before["organisations"] == 2
    assert after["nationality_words"] - before["nationality_words"] == 2
    assert after["lexicon_entries"] - before["lexicon_entries"] == 2
    assert after["arabizi_words"] - before["arabizi_words"] == 2
    assert repr(taught).startswith("<qalamor_plus.Pipeline 'standard': ")
    assert f"{after['person_names']} person names, {after['places']} places" in repr(taught)


# ------------------------------------------------------------------- from files


@pytest.fixture
def knowledge_files(tmp_path):
    """The knowledge of TAUGHT written as files: lists with comments, blank lines,
    a byte-order mark and CRLF line ends, and the two JSON documents."""
    paths = {}
    for argument in ("person_names", "places", "organisations", "nationality_words"):
        lines = [f"# {argument}, one per line", "", *(f"  {item}\t" for item in TAUGHT[argument]), "#  done", ""]
        path = tmp_path / f"{argument}.txt"
        path.write_bytes(b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8"))
        paths[argument] = path
    for argument in ("lexicon", "arabizi"):
        path = tmp_path / f"{argument}.json"
        path.write_text(json.dumps(TAUGHT[argument], ensure_ascii=False, indent=4), encoding="utf-8")
        paths[argument] = str(path)
    return paths


def test_a_pipeline_from_files_is_the_one_from_arguments(taught, knowledge_files):
    from_files = Pipeline.from_files(**knowledge_files)
    assert from_files.info() == taught.info()
    probes = [
        "وتاشفين و Ghizlane Tachfine ساكنين فتمنار",
        "khdam f Atlas Robotics Club m3a islandais",
        "chrit trotinet",
        "بطروطينيط ف عين الذياب",
        "trottinette",
    ]
    for text in probes:
        for name in FUNCTIONS:
            assert getattr(from_files, name)(text) == getattr(taught, name)(text), (name, text)


def test_the_built_in_json_documents_can_be_read_back(standard):
    data = Path(__file__).resolve().parent.parent / "data"
    pipeline = Pipeline.from_files(lexicon=data / "master.json", arabizi=data / "arabizi_dictionary.json")
    for text in ["الدار ديالي", "bghit nchri telephone jdid", "3lach"]:
        assert pipeline.analyze(text) == standard.analyze(text)
        assert pipeline.arabizi_to_arabic(text) == standard.arabizi_to_arabic(text)


def test_files_are_read_with_either_kind_of_path(tmp_path):
    path = tmp_path / "names.txt"
    path.write_text("تاشفين\n", encoding="utf-8")
    for given in (path, str(path)):
        assert entities(Pipeline.from_files(person_names=given).run_ner("مع تاشفين")) == [("تاشفين", "PERSON")]
    assert Pipeline.from_files().info() == Pipeline().info()


# ------------------------------------------------------------------------ errors


@pytest.mark.parametrize(
    "arguments,message",
    [
        ({"person_names": ["تاشفين", ""]}, "person_names item 2 (''): it is empty"),
        ({"person_names": [" تاشفين"]}, "person_names item 1 (' تاشفين'): it begins or ends with a space"),
        ({"places": ["عين  الذياب"]}, "places item 1 ('عين  الذياب'): it holds two spaces in a row"),
        # Control characters are escaped in the message, which stays whole and on one line.
        ({"places": ["a\nb"]}, "places item 1 ('a\\nb'): it holds a line break"),
        ({"person_names": ["ab\0cd"]}, "person_names item 1 ('ab\\x00cd'): it holds a line break or another control"),
        ({"places": ["a b c d e"]}, "places item 1 ('a b c d e'): it has 5 words; at most 4 are matched"),
        ({"organisations": ["a b c d e f g"]}, "organisations item 1 ('a b c d e f g'): it has 7 words"),
        (
            {"nationality_words": ["الأيسلندي الجديد"]},
            "nationality_words item 1 ('الأيسلندي الجديد'): it must be one word",
        ),
        ({"person_names": ["ok\ud800"]}, "person_names item 1 ('ok\\ud800'): it holds a lone surrogate at position 2"),
        (
            {"lexicon": {"w": [{"lang": "de", "prob": 1, "category": "x"}]}},
            "lexicon item 1 ('w'): \"lang\" must be one of",
        ),
        ({"lexicon": {"w": [{"lang": "fr", "prob": 101, "category": "x"}]}}, "lexicon item 1 ('w'): \"prob\" must be"),
        ({"lexicon": {"w": [{"lang": "fr", "prob": float("nan"), "category": "x"}]}}, '"prob" must be a number'),
        ({"lexicon": {"w": [{"lang": "fr", "prob": 10**400, "category": "x"}]}}, '"prob" must be a number from 0 to'),
        ({"lexicon": {"w": [{"lang": "fr", "prob": 1, "category": ""}]}}, '"category" must not be empty'),
        ({"lexicon": {"a": [], "w": []}}, "lexicon item 1 ('a'): it has no readings"),
        ({"lexicon": {"w": [{"lang": "fr", "prob": 1}]}}, "'lexicon' entry 'w': a reading lacks 'category'"),
        ({"arabizi": {"two words": "كلمة"}}, "arabizi item 1 ('two words'): an Arabizi word is one word"),
        ({"arabizi": {"zwin": "", "b": "ب"}}, "arabizi item 1 ('zwin'): its Arabic form: it is empty"),
        ({"arabizi": {"zwin": "ز\udfff"}}, "arabizi item 1 ('zwin'): its Arabic form: it holds a lone surrogate"),
    ],
)
def test_bad_items_are_named_with_the_reason(arguments, message):
    with pytest.raises(KnowledgeError) as raised:
        Pipeline(**arguments)
    assert message in str(raised.value)
    assert isinstance(raised.value, ValueError)


def test_a_fault_builds_nothing(standard):
    with pytest.raises(KnowledgeError):
        Pipeline(person_names=["تاشفين"], places=["a b c d e"])
    assert entities(Pipeline().run_ner("مع تاشفين")) == entities(standard.run_ner("مع تاشفين")) == []


@pytest.mark.parametrize(
    "argument,content,message",
    [
        (
            "person_names",
            b"# names\n\xd8\xaa\xd8\xa7\n\xff\xfe\n",
            "'person_names': {file}:3: the line is not valid UTF-8",
        ),
        (
            "places",
            "# places\nتمنار\n\nعين  الذياب\n".encode(),
            "'places': {file}:4: 'عين  الذياب': it holds two spaces",
        ),
        (
            "places",
            "# places\n\nتمنار\nلا لا لا لا لا\n".encode(),
            "'places': {file}:4: 'لا لا لا لا لا': it has 5 words",
        ),
        ("organisations", b"a\r\nb c d e f g h\r\n", "'organisations': {file}:2: 'b c d e f g h': it has 7 words"),
        ("nationality_words", b"\xef\xbb\xbfone\n# c\ntwo words\n", "'nationality_words': {file}:3: 'two words'"),
        (
            "lexicon",
            b'{\n  "w": [\n    {"lang": "de", "prob": 1, "category": "x"}]}',
            "'lexicon': {file}:3:5: a reading of 'w'",
        ),
        ("lexicon", b'{"w": [', "'lexicon': {file}:1:8:"),
        ("lexicon", b'{"a": [], "b": 1}', "'lexicon': {file}:1:7: the key 'a' has no readings"),
        ("lexicon", b"tachfine\n", "'lexicon': {file}:1:1:"),
        (
            "arabizi",
            b'{\n  "zwin": "\xd8\xb2",\n  "x": 3\n}',
            "'arabizi': {file}:3:8: the value of 'x' must be a JSON string",
        ),
        ("arabizi", b'["zwin"]', "'arabizi': {file}:1:1: the document must be a JSON object"),
        # Columns count characters.
        ("arabizi", '{"zwin": "ز", "a b": "x"}'.encode(), "'arabizi': {file}:1:22: the pair 'a b': 'x': an Arabizi"),
    ],
)
def test_bad_files_are_named_with_the_line(tmp_path, argument, content, message):
    path = tmp_path / "knowledge.data"
    path.write_bytes(content)
    with pytest.raises(KnowledgeError) as raised:
        Pipeline.from_files(**{argument: path})
    assert message.format(file=path) in str(raised.value)


def test_missing_files_are_named(tmp_path):
    with pytest.raises(KnowledgeError, match=r"^'places': cannot read '.*nowhere\.txt': No such file"):
        Pipeline.from_files(places=tmp_path / "nowhere.txt")
    with pytest.raises(KnowledgeError, match=r"^'lexicon': cannot read .*: Is a directory"):
        Pipeline.from_files(lexicon=tmp_path)


@pytest.mark.parametrize(
    "arguments,message",
    [
        ({"person_names": "تاشفين"}, "'person_names' must be an iterable of strings, not str"),
        ({"places": None}, "'places' must be an iterable of strings, not NoneType"),
        ({"organisations": 3}, "'organisations' must be an iterable of strings, not int"),
        ({"nationality_words": ["ok", b"x"]}, "'nationality_words' item 2 must be a str, not bytes"),
        ({"lexicon": [("w", [])]}, "'lexicon' must be a mapping of words to lists of readings, not list"),
        ({"lexicon": {1: []}}, "'lexicon' keys must be str, not int"),
        ({"lexicon": {"w": "fr"}}, "'lexicon' entry 'w': the readings must be a list of dicts"),
        ({"lexicon": {"w": [{"lang": "fr", "prob": True, "category": "x"}]}}, "'prob' must be a number"),
        ({"lexicon": {"w": [{"lang": 1, "prob": 1, "category": "x"}]}}, "'lang' and 'category' must be str"),
        ({"lexicon": {"w": [{"lang": "fr", "prob": 1, "category": "x", "latin_word": 2}]}}, "'latin_word' must be"),
        ({"arabizi": [("zwin", "زوين")]}, "'arabizi' must be a mapping of Arabizi words to their Arabic form"),
        ({"arabizi": {"zwin": None}}, "'arabizi' keys and values must be str"),
    ],
)
def test_wrong_types_of_knowledge_raise_type_error(arguments, message):
    with pytest.raises(TypeError) as raised:
        Pipeline(**arguments)
    assert message in str(raised.value)


def test_a_pipeline_cannot_be_changed(standard):
    with pytest.raises(AttributeError):
        standard.extra = 1
    with pytest.raises(AttributeError):
        standard.knowledge = "extended"


# ------------------------------------------------------------- did you mean ...

UNKNOWN_NAMES = [
    ("run_ner", ("x", ["PERSN"]), {}, "entity label", "PERSN", "PERSON", "labels"),
    ("run_ner", ("x", ("LOC", "person")), {}, "entity label", "person", "PERSON", "labels"),
    (
        "run_ner",
        ("x",),
        {"config": {"disable_temporl": True}},
        "switch",
        "disable_temporl",
        "disable_temporal",
        "config",
    ),
    ("analyze", ("x", "compakt"), {}, "mode", "compakt", "compact", "mode"),
    ("analyze", ("x", "full"), {}, "mode", "full", None, "mode"),
    ("analyze", ("x",), {"fields": ["token", "lng"]}, "field", "lng", "lang", "fields"),
    ("analyze", ("x", "ner", ["semantik"]), {}, "field", "semantik", "semantic", "fields"),
    ("render_html", (["x"], "run_nerr"), {}, "function", "run_nerr", "run_ner", "function"),
    ("render_html", (["x"], "tokenize"), {}, "function", "tokenize", None, "function"),
]


@pytest.mark.parametrize("method,args,kwargs,what,name,suggestion,argument", UNKNOWN_NAMES)
def test_unknown_names_are_refused_with_a_suggestion(standard, method, args, kwargs, what, name, suggestion, argument):
    with pytest.raises(UnknownNameError) as raised:
        getattr(standard, method)(*args, **kwargs)
    error = raised.value
    assert isinstance(error, ValueError)
    assert (error.name, error.suggestion) == (name, suggestion)
    message = str(error)
    assert message.startswith(f"unknown {what} {name!r} in {argument!r} (")
    if suggestion is None:
        assert "(valid: " in message
    else:
        assert message.endswith(f"(did you mean {suggestion!r}?)")


@pytest.mark.parametrize("method,args,kwargs,what,name,suggestion,argument", UNKNOWN_NAMES)
def test_the_module_stays_lenient_with_the_same_names(method, args, kwargs, what, name, suggestion, argument):
    if method != "render_html":
        getattr(qalamor, method)(*args, **kwargs)


@pytest.mark.parametrize(
    "profile,suggestion", [("standrad", "standard"), ("Extended", "extended"), ("big", None), (None, None)]
)
def test_an_unknown_knowledge_profile_is_refused(profile, suggestion):
    for build in (Pipeline, Pipeline.from_files):
        with pytest.raises(UnknownNameError) as raised:
            build(profile)
        assert raised.value.suggestion == suggestion
        assert "'knowledge'" in str(raised.value)


def test_a_misspelt_reading_key_is_refused():
    with pytest.raises(UnknownNameError, match=r"did you mean 'latin_word'\?"):
        Pipeline(lexicon={"w": [{"lang": "fr", "latn_word": "x", "prob": 1, "category": "x"}]})


# ---------------------------------------------------------------------- threads


def test_one_pipeline_shared_between_threads_gives_the_sequential_results(corpus, taught):
    texts = corpus[:150] + [f"مشيت لتمنار مع تاشفين {i}" for i in range(50)] + corpus[-150:]

    def everything(text):
        return [
            taught.run_ner(text),
            taught.run_codeswitch(text),
            taught.analyze(text, fields=["token", "lang"]),
            taught.normalize(text),
            taught.lookup(text),
        ]

    sequential = [everything(text) for text in texts]
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        for _ in range(2):
            assert list(pool.map(everything, texts)) == sequential
        pages = list(pool.map(lambda t: taught.render_html([t]).html, texts[:40]))
    assert pages == [taught.render_html([t]).html for t in texts[:40]]


def test_pipelines_can_be_built_in_several_threads_at_once(taught):
    def build(i):
        return Pipeline(**TAUGHT).run_ner(f"مع تاشفين ف تمنار {i}")

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(build, range(8)))
    assert results == [taught.run_ner(f"مع تاشفين ف تمنار {i}") for i in range(8)]


# -------------------------------------------------------------------- HTML view

VOID = {"meta", "br", "hr", "img", "link", "input", "wbr", "col", "area", "base", "source"}


class PageChecker(html.parser.HTMLParser):
    """Checks that tags nest and close, and collects the text and line elements."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.problems = []
        self.text = []
        self.tags = []
        self.doctype = None

    def handle_decl(self, decl):
        self.doctype = decl

    def handle_starttag(self, tag, attrs):
        self.tags.append((tag, dict(attrs), len(self.open)))
        if tag not in VOID:
            self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.tags.append((tag, dict(attrs), len(self.open)))

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.problems.append(f"</{tag}> closes {self.open[-1:] or 'nothing'}")
        else:
            self.open.pop()

    def handle_data(self, data):
        if self.open and self.open[-1] not in ("style", "script", "title"):
            self.text.append(data)


def checked_page(page):
    checker = PageChecker()
    checker.feed(page)
    checker.close()
    assert checker.doctype and checker.doctype.lower() == "doctype html"
    assert checker.problems == []
    assert checker.open == []
    return checker


HOSTILE = "<script>alert('x')</script> & \"quotes\" 'single' </div></body> &amp; محمد"


@pytest.mark.parametrize("function", ["run_ner", "run_codeswitch"])
def test_the_html_view_is_a_well_formed_page_with_its_texts_escaped(standard, function):
    texts = ["مشيت لمراكش مع محمد", HOSTILE, "bghit nchri telephone jdid", ""]
    view = standard.render_html(texts, function)
    page = view._repr_html_()
    assert page == view.html == str(view)
    assert repr(view).startswith("<HtmlView: ")
    checker = checked_page(page)
    assert "<script>" not in page and "alert('x')</script>" not in page
    assert [tag for tag, _, _ in checker.tags].count("script") == 0
    assert HOSTILE in "".join(checker.text)
    # One line element per text, in order, each with its direction.
    lines = [attrs for tag, attrs, _ in checker.tags if attrs.get("class") == "line"]
    assert [attrs["id"] for attrs in lines] == [f"l{n}" for n in range(1, len(texts) + 1)]
    assert all("dir" in attrs for attrs in lines)


def test_the_html_view_draws_taught_entities(standard, taught):
    text = "مشيت لتمنار مع تاشفين"
    assert taught.render_html([text]).html != standard.render_html([text]).html
    assert "تاشفين" in "".join(checked_page(taught.render_html([text]).html).text)


def test_the_html_view_takes_any_iterable_of_texts(standard):
    assert standard.render_html(iter(["x", "y"])).html == standard.render_html(["x", "y"]).html
    checked_page(standard.render_html([]).html)
    with pytest.raises(TypeError, match="'texts' must be an iterable of strings, not str"):
        standard.render_html("x")
    # A text no function takes is refused as pipe refuses it.
    with pytest.raises(TypeError, match="'texts' item at index 1 must be a str, not int"):
        standard.render_html(["x", 2])
    with pytest.raises(UnicodeEncodeError) as raised:
        standard.render_html(["x", "y\ud800"])
    assert raised.value.__notes__ == ["in 'texts' item at index 1"]


def _tool():
    for folder in (sysconfig.get_path("scripts"), os.path.dirname(sys.executable)):
        candidate = Path(folder) / "qalamor"
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return str(candidate)
    return shutil.which("qalamor")


TOOL = _tool()
needs_tool = pytest.mark.skipif(TOOL is None, reason="the qalamor tool is not installed next to the interpreter")


@needs_tool
@pytest.mark.parametrize("function", ["run_ner", "run_codeswitch"])
def test_the_html_view_is_the_page_the_tool_writes(standard, function):
    texts = ["مشيت لمراكش مع محمد نهار 3 يناير", HOSTILE, "bghit nchri telephone jdid"]
    tool = subprocess.run(
        [TOOL, function, "--format", "html"],
        input="\n".join(texts).encode() + b"\n",
        capture_output=True,
        timeout=120,
        check=False,
    )
    assert tool.returncode == 0, tool.stderr
    # The same page but for the title and heading, which name the tool's input.
    expected = tool.stdout.decode("utf-8").replace(f"qalamor {function}: &lt;stdin&gt;<", f"qalamor {function}<")
    assert standard.render_html(texts, function).html == expected


# ------------------------------------------------------------- python -m entry


def run_module(args, data=b""):
    return subprocess.run(
        [sys.executable, "-m", "qalamor_plus", *args], input=data, capture_output=True, timeout=120, check=False
    )


@needs_tool
@pytest.mark.parametrize(
    "args,data",
    [
        (["tokenize"], "Salam, labas?\nمشيت لمراكش\n\n😀\n".encode()),
        (["tokenize"], b"ok\n\xff\xfe bad\nok\n"),
        (["tokenize", "--strict"], b"ok\n\xff\xfe bad\nok\n"),
        (["run_ner", "--labels", "PERSON"], "مع محمد ف الرباط\n".encode()),
        (["--help"], b""),
        (["tokenize", "--help"], b""),
        (["--version"], b""),
        (["tokenize", "--no-such-option"], b""),
        ([], b""),
    ],
    ids=repr,
)
def test_python_m_runs_the_tool(args, data):
    through_python = run_module(args, data)
    tool = subprocess.run([TOOL, *args], input=data, capture_output=True, timeout=120, check=False)
    assert (through_python.returncode, through_python.stdout, through_python.stderr) == (
        tool.returncode,
        tool.stdout,
        tool.stderr,
    )


@needs_tool
def test_python_m_tokenize_is_the_module_tokenize():
    texts = ["Salam, labas?", "مشيت لمراكش مع محمد", "3lach la"]
    result = run_module(["tokenize"], "\n".join(texts).encode())
    assert result.returncode == 0
    assert [json.loads(line) for line in result.stdout.decode().splitlines()] == [qalamor.tokenize(t) for t in texts]
    assert b"usage: qalamor" in run_module(["--help"]).stdout


# ----------------------------------------------------- documentation and types


def public_objects():
    for name in qalamor_plus.__all__:
        value = getattr(qalamor_plus, name)
        if inspect.isclass(value) or inspect.isfunction(value):
            yield name, value
            for member_name, member in vars(value).items():
                public = not member_name.startswith("_")
                if public and (callable(getattr(member, "__func__", member)) or isinstance(member, property)):
                    yield f"{name}.{member_name}", member


def test_everything_public_has_a_docstring():
    missing = [name for name, value in public_objects() if not inspect.getdoc(value)]
    assert missing == []
    assert inspect.getdoc(qalamor_plus) and inspect.getdoc(qalamor_plus.records)
    assert "Pipeline" in {name for name, _ in public_objects()}


def test_the_main_entry_is_documented():
    import qalamor_plus.__main__ as main

    assert inspect.getdoc(main) and inspect.getdoc(main.tool_path)


def test_every_exported_name_exists():
    assert sorted(qalamor_plus.__all__) == sorted(set(qalamor_plus.__all__))
    for name in qalamor_plus.__all__:
        assert hasattr(qalamor_plus, name), name
    assert qalamor_plus.__version__ == qalamor.__version__


@pytest.mark.parametrize(
    "alias,kind",
    [("EntityLabel", "entity_labels"), ("AnalyzeMode", "modes"), ("FieldName", "fields"), ("NerSwitch", "switches")],
)
def test_the_literal_aliases_are_the_names_the_core_accepts(alias, kind):
    assert typing.get_args(getattr(qalamor_plus, alias)) == tuple(_native.names(kind))


def test_the_record_types_are_typed_dicts_with_the_keys_of_real_results(standard):
    ner = standard.run_ner("مشيت لمراكش مع محمد")
    codeswitch = standard.run_codeswitch("bghit nchri telephone jdid")
    looked_up = standard.lookup("والدار")
    samples = {
        "Token": standard.tokenize("salam")[0],
        "NormalizeResult": standard.normalize("salam"),
        "TokenAnalysis": looked_up,
        "Entry": looked_up["entries"][0],
        "StemMatch": looked_up["stem"],
        "CompactToken": standard.analyze("salam", "compact")[0],
        "SelectedFields": standard.analyze("salam", fields=list(typing.get_args(qalamor_plus.FieldName)))[0],
        "Entity": ner["entities"][0],
        "NerTokenTag": ner["tokens"][0],
        "NerResult": ner,
        "CodeSwitchSpan": codeswitch["spans"][0],
        "CodeSwitchToken": codeswitch["tokens"][0],
        "CodeSwitchStats": codeswitch["stats"],
        "CodeSwitchResult": codeswitch,
    }
    for name, value in samples.items():
        record = getattr(qalamor_plus, name)
        assert typing.is_typeddict(record), name
        assert list(value) == list(record.__annotations__), name
    assert typing.is_typeddict(qalamor_plus.NerConfig)
    assert list(qalamor_plus.NerConfig.__annotations__) == list(typing.get_args(qalamor_plus.NerSwitch))


def test_the_exceptions_are_importable_value_errors():
    from qalamor_plus import KnowledgeError as Knowledge
    from qalamor_plus import UnknownNameError as Unknown

    assert issubclass(Knowledge, ValueError) and issubclass(Unknown, ValueError)
    assert not issubclass(Knowledge, Unknown) and not issubclass(Unknown, Knowledge)
