"""run_codeswitch(phrase) and analyze(phrase, mode="codeswitch"): the
language of every token, language spans and shares, and the choice between a
Latin-script phrase and its Arabizi transliteration, seen from Python with the
lexicon shipped in the module.

Cases marked "lexicon" rely on readings of the shipped lexicon: "و", "ب",
"لا", "ليه", "أنا", "بزاف", "دار" and "فاش" have Darija readings (the last one
a French "vache" reading too, listed last), "كور" is French "court", "تيليفون"
French "téléphone", "كار" French "autocar" then English "car", "أبليكاسيون"
French then English "application". The Arabizi words used below transliterate
to them: "ana" -> "أنا", "lih" -> "ليه", "w" -> "و", "kar" -> "كار",
"kor" -> "كور", "fach" -> "فاش", "telephone" -> "تيليفون", "dar" -> "الدار".
Words such as "qqq", "xyz", "zzz", "سحاب", "زرافة" and "برتقال" are in no
reading of the lexicon, whatever affix is stripped.
"""

import math
from pathlib import Path

import pytest
from hypothesis import given, settings

import qalamor
from conftest import SANITIZED
from invariants import is_arabic, phrases_from

LANGS = ["darija", "fr", "en", "es", "num", "punct", "other", "unknown"]
COUNTED = LANGS[:-1]
RESULT_KEYS = ["spans", "tokens", "stats"]
SPAN_KEYS = ["text", "lang", "start", "end"]
TOKEN_KEYS = ["token", "index", "lang", "latin", "confidence"]
ZERO_STATS = dict.fromkeys(LANGS, 0.0)
BENCHMARKS = Path(__file__).resolve().parent.parent / "benchmarks" / "phrases.txt"


def stats(**shares):
    return {**ZERO_STATS, **shares}


def token_texts(result):
    return [t["token"] for t in result["tokens"]]


def texts_of(text):
    return [t["text"] for t in qalamor.tokenize(text)]


def benchmark_phrases():
    lines = BENCHMARKS.read_text(encoding="utf-8").splitlines()
    return [line.split("\t", 1)[1] for line in lines if line and not line.startswith("#")]


# --------------------------------------------------------------- whole results


@pytest.mark.parametrize("phrase", ["", " ", " \t\r\n "])
def test_phrase_without_tokens(phrase):
    expected = {"spans": [], "tokens": [], "stats": ZERO_STATS}
    assert qalamor.run_codeswitch(phrase) == expected
    assert list(qalamor.run_codeswitch(phrase)["stats"]) == LANGS


@pytest.mark.parametrize("phrase", ["please bring the green apples", "Please  bring the GREEN apples"])
def test_english_phrase_stays_unknown(phrase):
    # Neither the words as written nor their transliterations are in the
    # lexicon, so the phrase keeps its own tokens and offsets.
    result = qalamor.run_codeswitch(phrase)
    assert result["tokens"] == [
        {"token": word, "index": i, "lang": "unknown", "latin": None, "confidence": 0.0}
        for i, word in enumerate(phrase.split())
    ]
    assert result["spans"] == [{"text": " ".join(phrase.split()), "lang": "unknown", "start": 0, "end": len(phrase)}]
    assert result["stats"] == stats(unknown=100.0)


def test_key_order_and_value_types():
    phrase = "كور و 15 ! www.site.ma"
    for result in (qalamor.run_codeswitch(phrase), qalamor.analyze(phrase, mode="codeswitch")):
        assert type(result) is dict and list(result) == RESULT_KEYS
        assert list(result["stats"]) == LANGS
        assert all(type(v) is float for v in result["stats"].values())
        assert result["spans"] and len(result["tokens"]) == 5
        for span in result["spans"]:
            assert list(span) == SPAN_KEYS
            assert [type(span[k]) for k in SPAN_KEYS] == [str, str, int, int]
        for token in result["tokens"]:
            assert list(token) == TOKEN_KEYS
            assert [type(token[k]) for k in ("token", "index", "lang", "confidence")] == [str, int, str, float]
            assert token["latin"] is None or type(token["latin"]) is str


def test_every_call_builds_new_objects():
    first, second = qalamor.run_codeswitch("كور و 15"), qalamor.run_codeswitch("كور و 15")
    assert first == second
    assert first is not second
    for key in RESULT_KEYS:
        assert first[key] is not second[key]
    assert first["tokens"][0] is not second["tokens"][0]
    assert first["spans"][0] is not second["spans"][0]


# ------------------------------------------------- choosing the transliteration

WRITTEN, TRANSLITERATED = "written", "transliterated"


@pytest.mark.parametrize(
    "phrase, kept",
    [
        # without a digit from 2 to 9: only when at least half of the
        # transliterated tokens are known and under a fifth of the written ones
        ("ana lih", TRANSLITERATED),  # 0 -> 1
        ("ana qqq", TRANSLITERATED),  # 0 -> 1/2, exactly half
        ("ana xyz zzz", WRITTEN),  # 0 -> 1/3
        ("و ana lih qq zz", WRITTEN),  # 1/5 -> 3/5, a fifth is not under a fifth
        ("و ana lih qq zz qq", TRANSLITERATED),  # 1/6 -> 1/2
        ("و ana qqq zzz", WRITTEN),  # 1/4 -> 1/2
        # a digit from 2 to 9 anywhere: as soon as the transliteration knows more
        ("ana xyz 5 zzz", TRANSLITERATED),  # 0 -> 1/4
        ("ana xyz 2 zzz", TRANSLITERATED),
        ("ana xyz 9 zzz", TRANSLITERATED),
        ("ana qqq zzz 3", TRANSLITERATED),
        ("و ana qqq 5", TRANSLITERATED),  # 1/4 -> 1/2
        # "0", "1" and Arabic-Indic digits are not Arabizi digits
        ("ana xyz 1 zzz", WRITTEN),
        ("ana xyz 0 zzz", WRITTEN),
        ("ana xyz zzz 10", WRITTEN),
        ("ana xyz ٥ zzz", WRITTEN),
        # equal ratios keep the phrase as written, digit or not
        ("و qqq 5", WRITTEN),  # 1/3 both ways
        ("qq7q zz", WRITTEN),  # 0 both ways
        # a mixed phrase is read both ways, an Arabic-script one never
        ("تيليفون ana 5", TRANSLITERATED),
        ("أبليكاسيون أبليكاسيون ana 5", WRITTEN),  # under 15 % Latin letters: "arabic"
    ],
)
def test_choice_of_the_analysed_text(phrase, kept):  # lexicon
    written, transliterated = texts_of(phrase), texts_of(qalamor.arabizi_to_arabic(phrase))
    assert written != transliterated  # otherwise the case could not tell
    result = qalamor.run_codeswitch(phrase)
    assert token_texts(result) == (written if kept == WRITTEN else transliterated)
    assert [t["index"] for t in result["tokens"]] == list(range(len(result["tokens"])))


# ------------------------------------------------------- tokens: lang, latin, confidence

TOKEN_CASES = [
    # no lexicon entry
    ("سحاب", 0, ("سحاب", "darija", None, 0.5)),
    ("hello", 0, ("hello", "unknown", None, 0.0)),
    ("15", 0, ("15", "num", None, 1.0)),
    ("٣", 0, ("٣", "num", None, 1.0)),
    ("3.5", 0, ("3.5", "num", None, 1.0)),
    ("50%", 0, ("50%", "num", None, 1.0)),
    ("الخامس", 0, ("الخامس", "num", None, 1.0)),  # ordinal
    ("15 درهم", 0, ("15", "num", None, 1.0)),  # money without entry
    ("10:30", 0, ("10:30", "darija", None, 0.0)),  # time: no Arabic letter
    ("2024", 0, ("2024", "darija", None, 0.0)),  # date
    ("5 كيلو", 0, ("5", "darija", None, 0.0)),  # measure
    ("15 مارس", 1, ("مارس", "darija", None, 0.5)),  # tagged date, Arabic, no entry
    ("!", 0, ("!", "punct", None, 1.0)),
    ("www.site.ma", 0, ("www.site.ma", "other", None, 1.0)),
    ("test@mail.ma", 0, ("test@mail.ma", "other", None, 1.0)),
    ("0612345678", 0, ("0612345678", "other", None, 1.0)),
    # lexicon: one entry
    ("تيليفون", 0, ("تيليفون", "fr", "téléphone", 1.0)),
    ("و", 0, ("و", "darija", None, 1.0)),
    # lexicon: two or more entries
    ("كار", 0, ("كار", "fr", "autocar", 1.0)),  # no Darija reading: the first
    ("أبليكاسيون", 0, ("أبليكاسيون", "fr", "application", 1.0)),
    ("فاش", 0, ("فاش", "darija", None, 1.0)),  # Darija wins over the last "fr"
    ("بزاف", 0, ("بزاف", "darija", None, 1.0)),
    # lexicon: the word analysis' confidence after stripping or the variant
    ("الدار", 0, ("الدار", "darija", None, 0.85)),
    ("ولا", 0, ("ولا", "darija", None, 0.85)),
    ("لية", 0, ("لية", "darija", None, 0.95)),
    ("كلية", 0, ("كلية", "darija", None, 0.7)),
    # lexicon: Arabizi read through its transliteration
    ("telephone", 0, ("تيليفون", "fr", "téléphone", 1.0)),
    ("kar", 0, ("كار", "fr", "autocar", 1.0)),
    ("kor", 0, ("كور", "fr", "court", 1.0)),
    ("fach", 0, ("فاش", "darija", None, 1.0)),
    ("dar", 0, ("الدار", "darija", None, 0.85)),
]


@pytest.mark.parametrize("phrase, index, expected", TOKEN_CASES, ids=[case[0] for case in TOKEN_CASES])
def test_token_language_latin_and_confidence(phrase, index, expected):
    token = qalamor.run_codeswitch(phrase)["tokens"][index]
    assert (token["token"], token["lang"], token["latin"], token["confidence"]) == expected
    assert token["index"] == index


# ------------------------------------------------------------------------ spans

SPAN_CASES = [
    # punctuation between two Darija tokens makes three spans: no smoothing
    ("و ، دار", [("و", "darija", 0, 1), ("،", "punct", 2, 3), ("دار", "darija", 4, 7)]),
    ("15 ! ، 3.5", [("15", "num", 0, 2), ("! ،", "punct", 3, 6), ("3.5", "num", 7, 10)]),
    # a run is joined with single spaces whatever separated its tokens
    ("سحاب\tزرافة\n\nبرتقال", [("سحاب زرافة برتقال", "darija", 0, 18)]),
    ("www.site.ma  test@mail.ma", [("www.site.ma test@mail.ma", "other", 0, 25)]),
    # lexicon
    ("كور   كور", [("كور كور", "fr", 0, 9)]),
    ("كور, كار", [("كور", "fr", 0, 3), (",", "punct", 3, 4), ("كار", "fr", 5, 8)]),
    ("و كور دار", [("و", "darija", 0, 1), ("كور", "fr", 2, 5), ("دار", "darija", 6, 9)]),
    # lexicon: texts and offsets of the transliteration "ليه، أنا"
    ("lih  ,  ana", [("ليه", "darija", 0, 3), ("،", "punct", 3, 4), ("أنا", "darija", 5, 8)]),
    ("kar w kor", [("كار", "fr", 0, 3), ("و", "darija", 4, 5), ("كور", "fr", 6, 9)]),
]


@pytest.mark.parametrize("phrase, spans", SPAN_CASES, ids=[case[0] for case in SPAN_CASES])
def test_spans(phrase, spans):
    result = qalamor.run_codeswitch(phrase)
    assert result["spans"] == [dict(zip(SPAN_KEYS, span)) for span in spans]


# ------------------------------------------------------------------- statistics

CLOUDS = " ".join(["سحاب"] * 6)


STATS_CASES = [
    ("! " + CLOUDS, stats(darija=85.71, punct=14.29)),  # 1 of 7
    ("15 ! ،", stats(num=33.33, punct=66.67)),  # thirds
    ("، " + " ".join(["سحاب"] * 31), stats(darija=96.88, punct=3.13)),  # halves away from zero
    ("hello", stats(unknown=100.0)),
    # lexicon
    ("كور و و و و و و", stats(darija=85.71, fr=14.29)),
    ("كور كار تيليفون و 15 ! 0612345678 زرافة", stats(darija=25.0, fr=37.5, num=12.5, punct=12.5, other=12.5)),
    ("kar w kor", stats(darija=33.33, fr=66.67)),
]


@pytest.mark.parametrize("phrase, expected", STATS_CASES, ids=[case[0][:30] for case in STATS_CASES])
def test_stats(phrase, expected):
    result = qalamor.run_codeswitch(phrase)
    assert result["stats"] == expected
    assert list(result["stats"]) == LANGS


# ------------------------------------------------------------ argument handling


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: qalamor.run_codeswitch(5), "argument 'phrase': 'int' object cannot be converted to 'str'"),
        (lambda: qalamor.run_codeswitch(None), "argument 'phrase': 'NoneType' object cannot be converted to 'str'"),
        (lambda: qalamor.run_codeswitch(b"ana"), "argument 'phrase': 'bytes' object cannot be converted to 'str'"),
        (lambda: qalamor.run_codeswitch(["ana"]), "argument 'phrase': 'list' object cannot be converted to 'str'"),
        (lambda: qalamor.run_codeswitch(), "run_codeswitch() missing 1 required positional argument: 'phrase'"),
        (lambda: qalamor.run_codeswitch("a", "b"), "run_codeswitch() takes 1 positional arguments but 2 were given"),
        (lambda: qalamor.run_codeswitch(text="a"), "run_codeswitch() got an unexpected keyword argument 'text'"),
        (lambda: qalamor.run_codeswitch("a", phrase="b"), "run_codeswitch() got multiple values for argument 'phrase'"),
        (lambda: qalamor.analyze(5, mode="codeswitch"), "argument 'phrase': 'int' object cannot be converted to 'str'"),
    ],
)
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as caught:
        call()
    assert type(caught.value) is TypeError
    assert str(caught.value) == message


class Text(str):
    pass


@pytest.mark.parametrize(
    "call",
    [
        lambda p: qalamor.run_codeswitch(phrase=p),
        lambda p: qalamor.run_codeswitch(Text(p)),
        lambda p: qalamor.analyze(p, mode="codeswitch"),
        lambda p: qalamor.analyze(phrase=p, mode="codeswitch", fields=["token"]),
        lambda p: qalamor.analyze(p, "codeswitch", None),
    ],
)
def test_other_ways_of_calling(call):
    phrase = "lih, ana 15"
    assert call(phrase) == qalamor.run_codeswitch(phrase)


# ------------------------------------------------------------ whole-result invariants


def rounded_share(count, n):
    """count / n as a percentage with two decimals, halves away from zero."""
    raw = count / n * 100 * 100
    whole = math.floor(raw)
    return (whole + (1 if raw - whole >= 0.5 else 0)) / 100


def known_ratio(texts):
    known = sum(1 for text in texts if qalamor.lookup(text)["entries"])
    return known / max(1, len(texts))


def check_result(phrase, result):
    """Every result: the tokens are those of the phrase or of its
    transliteration, chosen by the known ratios; spans cover the tokens in
    order; shares follow the token languages; latin and confidence agree with
    the word analysis of each token."""
    assert list(result) == RESULT_KEYS
    tokens = result["tokens"]
    texts = token_texts(result)

    # The analysed text: the phrase, or its transliteration for a Latin or
    # mixed phrase whose transliteration the lexicon knows better.
    written = qalamor.tokenize(phrase)
    script = qalamor.detect_script(phrase)
    transliterated = None
    if script in ("latin", "mixed"):
        transliterated = qalamor.tokenize(qalamor.arabizi_to_arabic(phrase))
        ra = known_ratio([t["text"] for t in written])
        rb = known_ratio([t["text"] for t in transliterated])
        digits = any("2" <= c <= "9" for c in phrase)
        if rb > ra and (digits or (rb >= 0.5 and ra < 0.2)):
            written = transliterated
    analysed = written
    assert texts == [t["text"] for t in analysed], (script, transliterated)
    assert [t["index"] for t in tokens] == list(range(len(tokens)))

    for token in tokens:
        assert list(token) == TOKEN_KEYS
        lang, text = token["lang"], token["token"]
        assert lang in LANGS, token
        word = qalamor.lookup(text)
        first = word["entries"][0] if word["entries"] else None
        assert token["latin"] == (first["latin_word"] if first else None), token
        if lang in ("num", "punct", "other"):
            assert token["confidence"] == 1.0, token
        elif lang == "unknown":
            assert token["confidence"] == 0.0, token
        elif first:
            assert token["confidence"] == word["confidence"], token
        else:
            arabic = any(is_arabic(c) for c in text)
            assert token["confidence"] == (0.5 if lang == "darija" and arabic else 0.0), token
    for token, source in zip(tokens, analysed):
        if source["is_punct"]:
            assert token["lang"] == "punct", token

    # Spans: maximal runs of one language, covering the tokens in order.
    position = 0
    previous_lang = None
    for span in result["spans"]:
        assert list(span) == SPAN_KEYS
        assert span["lang"] != previous_lang, span
        first = position
        while position < len(tokens) and tokens[position]["lang"] == span["lang"]:
            position += 1
        assert position > first, span
        last = position - 1
        assert span["text"] == " ".join(texts[first:position]), span
        assert span["start"] == analysed[first]["char_offset"], span
        assert span["end"] == analysed[last]["char_offset"] + len(analysed[last]["text"]), span
        previous_lang = span["lang"]
    assert position == len(tokens)

    # Shares.
    shares = result["stats"]
    assert list(shares) == LANGS
    n = len(tokens)
    if n == 0:
        assert shares == ZERO_STATS
        assert result["spans"] == []
    else:
        langs = [t["lang"] for t in tokens]
        counts = {lang: langs.count(lang) for lang in COUNTED}
        counts["unknown"] = n - sum(counts.values())
        assert shares == {lang: rounded_share(counts[lang], n) for lang in LANGS}
        assert abs(sum(shares.values()) - 100.0) <= 8 * 0.005 + 1e-9, shares


WORDS = [
    # Arabizi, some with digits, that transliterate to lexicon words or not
    "ana",
    "lih",
    "w",
    "kar",
    "kor",
    "fach",
    "telephone",
    "tilifon",
    "dar",
    "wla",
    "bzaf",
    "3lach",
    "7ta",
    "wach",
    "labas",
    "hello",
    "my",
    "friend",
    "qqq",
    "xyz",
    "Salam",
    "ANA",
    "kh",
    "mmm",
    # Arabic script: lexicon words, affixed forms and unknown words
    "و",
    "ب",
    "لا",
    "ليه",
    "لية",
    "أنا",
    "انا",
    "آش",
    "بزاف",
    "فاش",
    "مدرسة",
    "المدرسة",
    "دار",
    "الدار",
    "كور",
    "كار",
    "تيليفون",
    "أبليكاسيون",
    "سحاب",
    "زرافة",
    "درهم",
    "كيلو",
    "مارس",
    # numbers, times, addresses, punctuation
    "0",
    "1",
    "2",
    "5",
    "9",
    "15",
    "٥",
    "3.5",
    "10:30",
    "2024",
    "50%",
    "0612345678",
    "06 12 34 56 78",
    "www.site.ma",
    "x@y.ma",
    ",",
    "?",
    "!",
    "،",
    "؟",
    ";",
    "(",
    "-",
]
SEPARATORS = [" ", "  ", "\t", "\n", "\u00a0", "", ", "]

phrases = phrases_from(WORDS, SEPARATORS, text_size=40, max_words=10)

EXAMPLES = 40 if SANITIZED else 300


@settings(max_examples=EXAMPLES, deadline=None)
@given(phrases)
def test_invariants_of_any_phrase(phrase):
    result = qalamor.run_codeswitch(phrase)
    check_result(phrase, result)
    assert qalamor.analyze(phrase, mode="codeswitch") == result


# ------------------------------------------------------------ benchmark phrases and corpus


@pytest.mark.parametrize("phrase", benchmark_phrases())
def test_benchmark_phrases(phrase):
    result = qalamor.run_codeswitch(phrase)
    assert qalamor.analyze(phrase, mode="codeswitch") == result
    check_result(phrase, result)


def test_corpus(corpus):
    failures = []
    for number, line in enumerate(corpus, 1):
        try:
            result = qalamor.run_codeswitch(line)
            assert qalamor.analyze(line, mode="codeswitch") == result
            check_result(line, result)
        except AssertionError as error:
            failures.append(f"line {number}: {error!r}"[:300])
            if len(failures) == 5:
                break
    assert not failures
