"""Properties of run_ner that hold for every phrase: entity spans match the
tokens, never overlap and come in order; every token has one tag; the label
filter and analyze's "ner" mode agree with the plain call."""

from hypothesis import given, settings
from hypothesis import strategies as st

import qalamor
from conftest import SANITIZED
from invariants import phrases_from

SEEDED = {
    "TIME",
    "DATE",
    "MONEY",
    "PHONE",
    "EMAIL",
    "MEASURE",
    "DECIMAL",
    "ORDINAL",
    "PERCENT",
    "ADDRESS",
    "CARDINAL",
    "FRACTION",
    "URL",
}
# The confidences an entity can have: the largest of its tokens', which is
# always the one its rule gives the first token (or a seeded label's).
CONFIDENCES = {
    **{label: {0.95} for label in SEEDED},
    "PERSON": {0.9, 0.7},
    "LOC": {0.85, 0.7},
    "ORG": {0.85},
    "FACILITY": {0.85},
    "EVENT": {0.85},
    "MISC": {0.8},
}

# Words that make the rule passes fire, so that generated phrases are not
# mostly entity-free: titles, connectors, names, trigger nouns, places, nationality
# words, numbers and time words, boundary words and punctuation.
WORDS = [
    "الحاج",
    "سيدي",
    "مولاي",
    "وحاج",
    "للحاج",
    "بن",
    "عبد",
    "محمد",
    "علي",
    "وعلي",
    "بمحمد",
    "رشيد",
    "زنقة",
    "شارع",
    "رقم",
    "باب",
    "حي",
    "شركة",
    "الشركة",
    "وزارة",
    "بنك",
    "مدرسة",
    "المدرسة",
    "الوطنية",
    "العامة",
    "سوق",
    "سبيطار",
    "فالسبيطار",
    "مسجد",
    "عرس",
    "عيد",
    "خالد",
    "فاس",
    "بالرباط",
    "للمغرب",
    "الدار",
    "البيضاء",
    "الفقيه",
    "صالح",
    "بني",
    "ملال",
    "قاسم",
    "المغربي",
    "والمغربي",
    "مسلم",
    "بالعربية",
    "12",
    "3.5",
    "٣٫٥",
    "2024",
    "10:30",
    "50%",
    "0612345678",
    "دراهم",
    "كيلو",
    "يناير",
    "الجمعة",
    "الخامس",
    "الثاني",
    "ربع",
    "تلاتة",
    "الخمسة",
    "دالعشية",
    "ساعة",
    "منتصف",
    "الليل",
    "في",
    "ف",
    "من",
    "و",
    "أو",
    "ديال",
    "،",
    "؟",
    "«",
    "!",
    "-",
    "#",
    "x@y.ma",
    "www.x.ma",
    "salam",
    "",
]
SEPARATORS = [" ", "  ", "\n", "\t", "\r\n", "\u00a0", "", "-"]

phrases = phrases_from(WORDS, SEPARATORS, text_size=60, max_words=12)

EXAMPLES = 60 if SANITIZED else 400


def check_result(phrase, result):
    tokens = qalamor.tokenize(phrase)
    assert [(t["token"], t["index"]) for t in result["tokens"]] == [(t["text"], i) for i, t in enumerate(tokens)]

    tags = [None] * len(tokens)
    previous_last = -1
    for entity in result["entities"]:
        indices = entity["token_indices"]
        first, last = indices[0], indices[-1]
        assert indices == list(range(first, last + 1))
        assert first > previous_last  # in order, no overlap
        previous_last = last
        assert entity["start"] == tokens[first]["char_offset"]
        assert entity["end"] == tokens[last]["char_offset"] + len(tokens[last]["text"])
        assert 0 <= entity["start"] < entity["end"] <= len(phrase)
        assert phrase[entity["start"] : entity["end"]].startswith(tokens[first]["text"])
        assert phrase[entity["start"] : entity["end"]].endswith(tokens[last]["text"])
        assert entity["text"] == " ".join(tokens[i]["text"] for i in indices)
        assert entity["confidence"] in CONFIDENCES[entity["entity_type"]]
        assert not any(tokens[i]["is_punct"] for i in indices)
        for i in indices:
            tags[i] = entity["entity_type"]
    # every labelled token belongs to an entity of its label
    assert [t["ner_tag"] for t in result["tokens"]] == tags


@settings(max_examples=EXAMPLES, deadline=None)
@given(phrases)
def test_entities_match_the_tokens(phrase):
    result = qalamor.run_ner(phrase)
    check_result(phrase, result)
    assert qalamor.analyze(phrase, mode="ner") == result


@settings(max_examples=EXAMPLES // 2, deadline=None)
@given(phrases, st.lists(st.sampled_from(sorted(CONFIDENCES) + ["NOPE"]), max_size=4))
def test_label_filter_keeps_a_subset(phrase, labels):
    full = qalamor.run_ner(phrase)
    filtered = qalamor.run_ner(phrase, labels=labels)
    assert filtered["entities"] == [e for e in full["entities"] if e["entity_type"] in labels]
    assert filtered["tokens"] == [
        {**t, "ner_tag": t["ner_tag"] if t["ner_tag"] in labels else None} for t in full["tokens"]
    ]


@settings(max_examples=EXAMPLES // 2, deadline=None)
@given(phrases)
def test_without_triggers_only_seeded_entities_remain(phrase):
    result = qalamor.run_ner(phrase, config={"disable_ner_triggers": True})
    check_result(phrase, result)
    assert {e["entity_type"] for e in result["entities"]} <= SEEDED
    # with no semantic labels either, nothing is left
    quiet = qalamor.run_ner(phrase, config={"disable_ner_triggers": True, "disable_semantic": True})
    assert quiet["entities"] == []


def test_corpus_results_match_their_tokens(corpus):
    for line in corpus:
        check_result(line, qalamor.run_ner(line))
