"""The recognizer over the extended knowledge: what its refined passes find, the
false alarms they remove, and the offsets of what they return. The refined
passes are switched on by the extended knowledge alone: the standard knowledge,
taught or not, keeps the standard recognizer."""

import pytest
from hypothesis import given, settings

import qalamor
from conftest import SANITIZED, corpus_lines
from invariants import phrases_from

qalamor_plus = pytest.importorskip("qalamor_plus")


@pytest.fixture(scope="module")
def extended():
    return qalamor_plus.Pipeline("extended")


def entities(pipeline, phrase):
    return [(e["text"], e["entity_type"]) for e in pipeline.run_ner(phrase)["entities"]]


FOUND = [
    # numbers, dates and times
    ("المغرب ستقل عام 1956", ("عام 1956", "DATE")),
    ("تبنات فالقرن الثالث عشر", ("القرن الثالث عشر", "DATE")),
    ("عاشو فالعصور الوسطى", ("العصور الوسطى", "DATE")),
    ("كانت الحياة من 3.8 بليون سنة", ("3.8 بليون سنة", "DATE")),
    ("واحد من الناس", ("واحد", "CARDINAL")),
    ("عندو ثلاثة ديال الولاد", ("ثلاثة", "CARDINAL")),
    ("khlst 50 dh f lhanout", ("50 dh", "MONEY")),
    ("bqit 2 tsway3 kantsna", ("2 tsway3", "TIME")),
    ("ghadi nji m3a 11 o ness", ("11 o ness", "TIME")),
    ("mcha 3 chhor hadi", ("3 chhor", "DATE")),
    ("ghadi nji nhar tlat", ("nhar tlat", "DATE")),
    ("chrit jouj ktoba", ("jouj", "CARDINAL")),
    # events
    ("مات بزاف ديال الناس فالحرب العالمية الثانية", ("الحرب العالمية الثانية", "EVENT")),
    ("كنصومو رمضان", ("رمضان", "EVENT")),
    ("sa3a dyal lftour f remdan", ("remdan", "EVENT")),
    # organisations
    ("قرا فجامعة محمد الخامس", ("جامعة محمد الخامس", "ORG")),
    ("دخل لحزب الاستقلال", ("حزب الاستقلال", "ORG")),
    ("الاتحاد الأوروبي عطا الفلوس", ("الاتحاد الأوروبي", "ORG")),
    ("خدام فشركة رونو", ("رونو", "ORG")),
    # persons
    ("كارل لينيوس عالم كبير", ("كارل لينيوس", "PERSON")),
    ("السيد محمد بن علي جا", ("محمد بن علي", "PERSON")),
    ("الحاجة فاطمة جات", ("الحاجة فاطمة", "PERSON")),
    ("مشيت مع حسن للسوق", ("حسن", "PERSON")),
    ("نبيل جا البارح", ("نبيل", "PERSON")),
    ("Mchit m3a Simo", ("Simo", "PERSON")),
    ("mchit m3a simo l9ahwa", ("simo", "PERSON")),
    # places and groups
    ("سافرت لمدينة برلين", ("برلين", "LOC")),
    ("سافر لألمانيا البارح", ("ألمانيا", "LOC")),
    ("على سطح الأرض", ("الأرض", "LOC")),
    ("سكن فالجديدة", ("الجديدة", "LOC")),
    ("بلاد فارس وغيرهم", ("بلاد فارس", "LOC")),
    ("mchit l casa lbare7", ("casa", "LOC")),
    ("bghit nsafer lbrazil", ("lbrazil", "LOC")),
    ("kanmot 3la TTalyan", ("TTalyan", "LOC")),
    ("المرأة الأمريكية جات", ("الأمريكية", "MISC")),
    ("kayhder bl anglais", ("anglais", "MISC")),
    ("ana mouslim", ("mouslim", "MISC")),
]


@pytest.mark.parametrize("phrase,entity", FOUND, ids=[p for p, _ in FOUND])
def test_the_extended_recognizer_finds(extended, phrase, entity):
    assert entity in entities(extended, phrase)


# Phrases where a word looks like an entity and is none, with the type that must
# not be found on it.
NOT_FOUND = [
    ("هاد البروتينات مفيدة", "البروتينات", "DATE"),  # a plural, not a decade
    ("الأساليب الجديدة زوينة", "الجديدة", "LOC"),  # "the new"
    ("الهند بلاد كبيرة", "الهند", "PERSON"),  # India, not "هند" after the article
    ("هادي حاجة جديدة كليا", "حاجة", "PERSON"),  # "a thing", not the title
    ("علي هاد الشي", "علي", "PERSON"),  # "on me"
    ("حسن من هادشي", "حسن", "PERSON"),  # "better"
    ("أولا خاصنا نقراو", "أولا", "ORDINAL"),  # "first of all"
    ("الجزء العلوي من البرج", "العلوي", "PERSON"),  # "the upper"
    ("matsifthomch m3TTel nhar larb3", "m3TTel", "DATE"),  # a digit letter is no number
    ("جبتها من السوق", "السوق", "FACILITY"),  # an institution noun without a name
    ("المدينة الداخلية كبيرة", "المدينة", "LOC"),
    ("الرقم بأنه كائن رياضي", "الرقم", "LOC"),
    ("لواحد الحد كبير", "الحد", "DATE"),  # "some", not Sunday
    ("اللغة الجديدة للطريقة", "الجديدة", "LOC"),
    ("الأرض ديال جدي", "الأرض", "LOC"),  # land, not the planet
    ("chi wahd ja", "wahd", "CARDINAL"),  # the indefinite article
]


@pytest.mark.parametrize("phrase,word,label", NOT_FOUND, ids=[p for p, _, _ in NOT_FOUND])
def test_the_extended_recognizer_does_not_fire_on(extended, phrase, word, label):
    found = extended.run_ner(phrase)["entities"]
    assert not any(e["entity_type"] == label and word in e["text"].split() for e in found), found


def test_cut_spans_stop_where_they_should(extended):
    # The conjunction ends a trigger's span; a generic noun before a known place
    # stays outside; a common word after a title's name is no part of it.
    assert ("بلاد فارس", "LOC") in entities(extended, "بلاد فارس وغيرهم")
    assert ("لمدينة برلين", "LOC") not in entities(extended, "سافرت لمدينة برلين")
    assert ("الحاجة فاطمة جات", "PERSON") not in entities(extended, "الحاجة فاطمة جات")


# Clitics written onto the first word stay outside the span: its start moves past
# them, in code points of the phrase, and its text loses them.
CLITICS = [
    ("سافر لألمانيا", "ألمانيا", 6),
    ("والإسلام دين", "الإسلام", 1),
    # "لل" is the preposition with the article's lam fused into it: the span starts
    # after both, as the development sets mark it.
    ("مشيت للرباط", "رباط", 7),
    ("الحرب فالقرن الثاني", "القرن الثاني", 7),
    ("كريم جا", "كريم", 0),  # a name that begins like a clitic keeps its letter
]


@pytest.mark.parametrize("phrase,text,start", CLITICS, ids=[p for p, _, _ in CLITICS])
def test_clitics_stay_outside_the_span(extended, phrase, text, start):
    found = [e for e in extended.run_ner(phrase)["entities"] if text in e["text"]]
    assert found, extended.run_ner(phrase)
    entity = found[0]
    assert entity["text"] == text
    assert entity["start"] == start
    assert phrase[entity["start"] : entity["end"]].endswith(entity["text"].split(" ")[-1])


def check_offsets(phrase, result):
    """Entities in order, without overlap, each over whole tokens but for clitics
    cut from the front of its first token; every tagged token in an entity."""
    tokens = qalamor.tokenize(phrase)
    previous_last = -1
    tags = [None] * len(tokens)
    for entity in result["entities"]:
        indices = entity["token_indices"]
        first, last = indices[0], indices[-1]
        assert indices == list(range(first, last + 1))
        assert first > previous_last
        previous_last = last
        head = tokens[first]
        cut = entity["start"] - head["char_offset"]
        assert 0 <= cut < len(head["text"])
        assert entity["end"] == tokens[last]["char_offset"] + len(tokens[last]["text"])
        assert phrase[entity["start"] : head["char_offset"] + len(head["text"])] == head["text"][cut:]
        assert entity["text"] == " ".join(tokens[i]["text"] for i in indices)[cut:]
        for i in indices:
            tags[i] = entity["entity_type"]
    assert [t["ner_tag"] for t in result["tokens"]] == tags


WORDS = [
    "عام",
    "1956",
    "و2003",
    "القرن",
    "فالقرن",
    "الثالث",
    "عشر",
    "جامعة",
    "حزب",
    "الاستقلال",
    "محمد",
    "بن",
    "علي",
    "حسن",
    "مع",
    "الحاجة",
    "فاطمة",
    "مدينة",
    "برلين",
    "لألمانيا",
    "والإسلام",
    "الأرض",
    "سطح",
    "الحرب",
    "العالمية",
    "الثانية",
    "50",
    "dh",
    "nhar",
    "tlat",
    "m3a",
    "simo",
    "Simo",
    "lbrazil",
    "casa",
    "o",
    "ness",
    "jouj",
    "واحد",
    "من",
    "شركة",
    "،",
    "و",
    "",
]
SEPARATORS = [" ", "  ", "\n", "", "-"]


@settings(max_examples=60 if SANITIZED else 300, deadline=None)
@given(phrases_from(WORDS, SEPARATORS, text_size=60, max_words=10))
def test_extended_entities_match_the_phrase(phrase):
    check_offsets(phrase, qalamor_plus.Pipeline("extended").run_ner(phrase))


def test_extended_entities_match_the_development_lines(extended):
    lines = corpus_lines(limit=400)
    if not lines:
        pytest.skip("the shared Darija corpus is not present")
    for line in lines:
        check_offsets(line, extended.run_ner(line))


SWITCH_PHRASES = ["المغرب ستقل عام 1956", "khlst 50 dh", "الهند بلاد كبيرة", "Mchit m3a Simo", "سافر لألمانيا"]


def test_only_the_extended_knowledge_turns_the_refined_passes_on():
    taught = qalamor_plus.Pipeline(person_names=["تاشفين"], places=["أكنول"])
    for phrase in SWITCH_PHRASES:
        assert taught.run_ner(phrase) == qalamor.run_ner(phrase)
    # Taught on top of the extended knowledge, the passes stay on.
    extended = qalamor_plus.Pipeline("extended")
    taught_extended = qalamor_plus.Pipeline("extended", person_names=["تاشفين"])
    for phrase in SWITCH_PHRASES:
        assert taught_extended.run_ner(phrase) == extended.run_ner(phrase)
    assert ("تاشفين", "PERSON") in entities(taught_extended, "مشيت مع تاشفين")
