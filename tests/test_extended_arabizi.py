"""The extended knowledge's reading of Arabizi: the Moroccan spelling conventions,
French, English and Spanish words kept, offsets of the written text, and the
documents it is made from."""

import json
import re
import subprocess
import sys
from pathlib import Path

import pytest
import qalamor
from qalamor_plus import Pipeline

ROOT = Path(__file__).resolve().parent.parent
DATA = ROOT / "data"

ARABIC_WORD = re.compile(r"[\u0621-\u063a\u0641-\u064a\u06ad]+")
LATIN_WORD = re.compile(r"[a-zà-ÿœ]+(?:['-][a-zà-ÿœ]+)*")
ARABIZI_WORD = re.compile(r"[a-z0-9]+")


@pytest.fixture(scope="module")
def extended():
    return Pipeline("extended")


# ------------------------------------------------------------- conventions


@pytest.mark.parametrize(
    "arabizi,arabic",
    [
        # Short vowels unwritten, long ones written; doubled letters once.
        ("bezzaf", "بزاف"),
        ("tstenzef", "تستنزف"),
        ("mzyana", "مزيانة"),
        # The digits and digraphs.
        ("3lach", "علاش"),
        ("sme7li", "سمحلي"),
        ("ghadi n9ra", "غادي نقرا"),
        ("khdmt", "خدمت"),
        ("xrit", "شريت"),
        ("mt2akad", "متأكد"),
        # g, v and p.
        ("gol", "ڭول"),
        ("viza", "فيزا"),
        # Capitals for the emphatic letters when a word mixes cases; 8 as heh.
        ("l8eDra", "الهضرة"),
        ("had Tri9", "هاد طريق"),
        # The article, in full, also before a doubled sun letter.
        ("lmochkil", "المشكل"),
        ("nnas", "الناس"),
        ("chchems", "الشمس"),
        ("TTobis", "الطوبيس"),
        # Clitics: prepositions, conjunction, verb prefixes, negation.
        ("fddar", "فالدار"),
        ("wlkhobz", "والخبز"),
        ("kaydir", "كيدير"),
        ("kanfhem", "كنفهم"),
        ("ghanmchi", "غنمشي"),
        ("makayDe77ekch", "ماكيضحكش"),
        ("ma3raftch", "ماعرفتش"),
        ("dyalkom", "ديالكم"),
        # A final a: ة on nouns and adjectives, ا on verbs and adverbs.
        ("mcha", "مشا"),
        ("hna", "هنا"),
        # A known word comes out in its usual spelling.
        ("Tomobil", "طوموبيل"),
        ("Youssef", "يوسف"),
        # A known name of two words keeps its space.
        ("abdellah", "عبد الله"),
        ("sidibennour", "سيدي بنور"),
        ("kolchi mzyan", "كلشي مزيان"),
        # Numbers, addresses and punctuation as the standard transliteration has them.
        ("3 dyal lflous?", "3 ديال الفلوس؟"),
        ("salam@gmail.com www.hespress.com 12.5", "salam@gmail.com www.hespress.com 12.5"),
        ("Kifach dayer a sa7bi?", "كيفاش داير ا صاحبي؟"),
        # French, English and Spanish words in their own spelling are kept.
        ("merci bzaf", "merci بزاف"),
        ("rendez-vous f weekend", "rendez-vous ف weekend"),
        ("bueno safi", "bueno صافي"),
    ],
)
def test_moroccan_conventions(extended, arabizi, arabic):
    assert extended.arabizi_to_arabic(arabizi) == arabic


def test_the_standard_transliteration_is_untouched(extended):
    # The module keeps its letter table where the extended reading differs.
    assert qalamor.arabizi_to_arabic("bezzaf") == "بيزّاف"
    assert qalamor.arabizi_to_arabic("merci") == "ميركي"
    assert Pipeline().arabizi_to_arabic("l8eDra") == qalamor.arabizi_to_arabic("l8eDra")


def test_taught_arabizi_words_come_before_the_extended_reading():
    taught = Pipeline("extended", arabizi={"bezzaf": "كثير", "merci": "ميرسي"})
    assert taught.arabizi_to_arabic("Bezzaf merci 3lach") == "كثير ميرسي علاش"


def test_normalize_reads_latin_and_mixed_text_the_extended_way(extended):
    latin = extended.normalize("bezzaf dyal nnas")
    assert latin["normalized"] == "بزاف ديال الناس"
    assert latin["method"] == "arabizi_to_arabic"
    mixed = extended.normalize("hadchi زوين bezzaf")
    assert mixed["method"] == "mixed"
    assert mixed["normalized"] == "هادشي زوين بزاف"


# Reads every text of stdin (a JSON list) with the extended knowledge on
# argv[1] threads (0: one call after another) and writes the readings.
READ_TEXTS = """
import json, sys
from qalamor_plus import Pipeline
texts = json.load(sys.stdin)
pipeline, threads = Pipeline("extended"), int(sys.argv[1])
if threads:
    out = list(pipeline.pipe(texts, "arabizi_to_arabic", threads=threads))
else:
    out = [pipeline.arabizi_to_arabic(text) for text in texts]
json.dump(out, sys.stdout)
"""


def test_words_read_on_several_threads_read_as_on_one(corpus):
    # Each process starts with no word read yet, so the pool's threads read
    # new words at the same time rather than recall them.
    texts = [line for line in corpus if line.isascii()][:1500]
    readings = [
        json.loads(
            subprocess.run(
                [sys.executable, "-c", READ_TEXTS, str(threads)],
                input=json.dumps(texts),
                capture_output=True,
                text=True,
                check=True,
            ).stdout
        )
        for threads in (0, 2)
    ]
    assert readings[1] == readings[0]


def test_words_read_again_after_the_memory_of_readings_fills_read_the_same(extended):
    # More distinct words than the reader keeps, so its memory of them fills
    # and starts again; then the first words again, and a token too long to
    # be kept.
    consonants, vowels = "bdfghjklmnqrstwyz379", "aeiou"
    words = [
        a + v + b + w + c for a in consonants for v in vowels for b in consonants for w in vowels for c in consonants
    ][:40_000]
    first = [extended.arabizi_to_arabic(word) for word in words]
    assert [extended.arabizi_to_arabic(word) for word in words[:2000]] == first[:2000]
    assert [extended.arabizi_to_arabic(word) for word in words[-2000:]] == first[-2000:]
    long_token = "bezzaf" * 60
    assert extended.arabizi_to_arabic(long_token) == extended.arabizi_to_arabic(long_token)


def test_text_read_again_keeps_its_foreign_words(extended):
    # Read again, the Darija words are recalled; the French and English ones
    # are still kept as they are.
    text = "merci bzaf 3la weekend, rendez-vous f casa m3a sa7bi"
    first = (extended.arabizi_to_arabic(text), extended.run_codeswitch(text))
    assert "merci" in first[0] and "weekend" in first[0]
    assert (extended.arabizi_to_arabic(text), extended.run_codeswitch(text)) == first


# ------------------------------------------------------------ code switching


def test_latin_script_words_are_labelled_by_language(extended):
    result = extended.run_codeswitch("merci bzaf a khoya, rendez-vous f weekend, bueno")
    languages = {t["token"]: t["lang"] for t in result["tokens"]}
    assert languages["merci"] == "fr"
    assert languages["rendez"] == languages["vous"] == "fr"
    assert languages["bueno"] == "es"
    assert languages["bzaf"] == languages["khoya"] == "darija"
    assert result["stats"]["unknown"] == 0.0
    # The standard profile leaves them unknown or reads them as Darija.
    assert qalamor.run_codeswitch("merci bueno")["stats"]["fr"] == 0.0


@pytest.mark.parametrize(
    "text",
    [
        "merci bzaf a khoya, rendez-vous f weekend",
        "café 😀 bzaf, l8eDra dyal\tnnas  merci!",
        "hadchi زوين bezzaf wallah",
        "é",
        "",
    ],
)
def test_spans_carry_offsets_of_the_written_text(extended, text):
    result = extended.run_codeswitch(text)
    position = 0
    for span in result["spans"]:
        assert position <= span["start"] < span["end"] <= len(text)
        # The span covers its tokens as written, whatever spaces stand between them.
        assert "".join(text[span["start"] : span["end"]].split()) == span["text"].replace(" ", "")
        position = span["end"]
    # The tokens are the written ones.
    assert "".join(t["token"] for t in result["tokens"]) == "".join(text.split())


# ----------------------------------------------------------------- the data


def pairs_of(path):
    def no_duplicates(pairs):
        keys = [key for key, _ in pairs]
        assert len(keys) == len(set(keys)), f"{path.name}: duplicate keys"
        return dict(pairs)

    return json.loads(path.read_text(encoding="utf-8"), object_pairs_hook=no_duplicates)


def test_the_extended_dictionary_maps_arabizi_words_to_arabic_script():
    dictionary = pairs_of(DATA / "extended_arabizi.json")
    assert len(dictionary) > 1000
    for word, arabic in dictionary.items():
        assert ARABIZI_WORD.fullmatch(word), word
        assert all(ARABIC_WORD.fullmatch(part) for part in arabic.split(" ")), (word, arabic)


def test_the_word_lists_hold_each_word_once_in_the_right_script():
    lists = pairs_of(DATA / "extended_words.json")
    assert list(lists) == ["darija_verbs", "darija_words", "names", "known_words", "french", "english", "spanish"]
    for name, words in lists.items():
        assert len(words) == len(set(words)), name
        script = LATIN_WORD if name in ("french", "english", "spanish") else ARABIC_WORD
        for word in words:
            assert all(script.fullmatch(part) for part in word.split(" ")), (name, word)
    foreign = [set(lists[name]) for name in ("french", "english", "spanish")]
    assert not (foreign[0] & foreign[1] or foreign[0] & foreign[2] or foreign[1] & foreign[2])
    # A word Darija writers use in Arabizi is read as Darija, not kept as foreign.
    dictionary = pairs_of(DATA / "extended_arabizi.json")
    assert not set().union(*foreign) & dictionary.keys()


def test_the_documents_are_what_their_tables_make(tmp_path):
    subprocess.run(
        [sys.executable, str(ROOT / "tools" / "extended_arabizi" / "make_data.py"), str(tmp_path)],
        check=True,
        capture_output=True,
    )
    for name in ("extended_arabizi.json", "extended_words.json"):
        assert (tmp_path / name).read_bytes() == (DATA / name).read_bytes(), name
