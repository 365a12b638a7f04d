"""The hand-annotated development sets in tests/data/dev: they load, fit the
corpus they annotate, keep their own conventions, and the loader refuses a
corpus that no longer matches them. Also the matching and folding of the
quality benchmarks that score against them."""

import re
import shutil
import sys
from pathlib import Path

import pytest
import qalamor

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "data" / "dev"))
sys.path.insert(0, str(ROOT / "benchmarks"))

import arabizi_quality
import devsets
import ner_quality

needs_corpus = pytest.mark.skipif(
    not devsets.corpus_present(),
    reason=f"the shared Darija corpus is not at {devsets.CORPUS_DIR}",
)

# Inside its word an Arabic-script entity may follow only proclitics: و or ف,
# then one of ب ل ك د or the fused لل.
# Words the corpus writes run together, where an entity ends inside a "word".
RUN_TOGETHER = {("darija_arabic.txt", 279, "كان")}
ARABIC_PROCLITICS = re.compile(r"[وف]?(?:لل|[بلكد])?")
DIACRITICS = re.compile("[\u064b-\u0652\u0670]")
LATIN = re.compile("[A-Za-z]")
PUNCTUATION = ".,!?؟،;:'\"…"


@needs_corpus
@pytest.mark.parametrize(
    "which, file, lines",
    [
        ("arabic", "darija_arabic.txt", range(1, 201)),
        ("arabizi", "darija_arabizi.txt", range(1, 401)),
        ("arabic_heldout", "darija_arabic.txt", range(201, 301)),
    ],
)
def test_ner_set_covers_its_lines_and_keeps_spans_on_word_edges(which, file, lines):
    items = devsets.load_ner(which)  # checks surfaces, types, order and overlaps
    assert [(item["file"], item["line"]) for item in items] == [(file, n) for n in lines]
    for item in items:
        text = item["text"]
        for entity in item["entities"]:
            where = f"{file}:{item['line']} {entity['text']!r}"
            assert entity["text"] == entity["text"].strip(), where
            before = re.search(r"\w*$", text[: entity["start"]]).group()
            after = re.match(r"\w*", text[entity["end"] :]).group()
            assert after == "" or (file, item["line"], after) in RUN_TOGETHER, f"{where} ends inside a word"
            if file == "darija_arabic.txt":
                assert ARABIC_PROCLITICS.fullmatch(before), f"{where} starts after {before!r}, not a proclitic"
            else:
                assert before == "", f"{where} starts inside a word"


@needs_corpus
def test_codeswitch_labels_cover_every_token_of_their_lines():
    items = devsets.load_codeswitch()  # checks offsets and labels
    assert len({item["line"] for item in items}) == len(items) == 60
    for item in items:
        cut = [(t["char_offset"], t["text"]) for t in qalamor.tokenize(item["text"])]
        assert [(t["start"], t["token"]) for t in item["tokens"]] == cut, item["line"]


@needs_corpus
def test_arabizi_lines_align_word_by_word():
    items = devsets.load_arabizi_lines()  # checks the word counts
    assert [number for number, _, _ in items] == list(range(1, 251))
    for number, arabizi, arabic in items:
        assert not DIACRITICS.search(arabic), number
        for source, target in zip(arabizi.split(" "), arabic.split(" ")):
            # A word kept in Latin letters, or a number, is the input word itself.
            if LATIN.search(target) or source.strip(PUNCTUATION).isdigit():
                assert target.strip(PUNCTUATION) == source.strip(PUNCTUATION), (
                    number,
                    source,
                    target,
                )


def test_word_list_is_well_formed():
    words = devsets.load_arabizi_words()
    assert len(words) > 1000
    assert len({w["arabizi"] for w in words}) == len(words), "an Arabizi string is listed twice"
    for w in words:
        assert set(w) == {"arabizi", "arabic", "category", "source"}, w
        assert w["category"] in devsets.WORD_CATEGORIES, w
        assert w["source"] in devsets.WORD_SOURCES, w
        assert w["arabizi"] == w["arabizi"].strip() and w["arabizi"], w
        assert re.fullmatch(
            r"[\u0621-\u063a\u0641-\u064a\u06ad]+( [\u0621-\u063a\u0641-\u064a\u06ad]+)*",
            w["arabic"],
        ), w


@needs_corpus
def test_words_marked_corpus_occur_in_the_development_lines():
    tokens = set()
    for number in range(1, devsets.MAX_LINE + 1):
        line = devsets.corpus_line(devsets.ARABIZI_CORPUS, number)
        tokens.update(t.strip(PUNCTUATION + "()") for t in line.split())
    missing = [
        w["arabizi"]
        for w in devsets.load_arabizi_words()
        if w["source"] == "corpus" and " " not in w["arabizi"]
        if w["arabizi"] not in tokens
    ]
    assert missing == []


@pytest.fixture
def corpus_copy(tmp_path):
    """A copy of the corpus files that a test may change."""
    if not devsets.corpus_present():
        pytest.skip(f"the shared Darija corpus is not at {devsets.CORPUS_DIR}")
    for name in devsets.CORPUS_FILES:
        shutil.copy(devsets.CORPUS_DIR / name, tmp_path / name)
    return tmp_path


def edit_line(folder, name, number, change):
    path = folder / name
    lines = path.read_text(encoding="utf-8").split("\n")
    lines[number - 1] = change(lines[number - 1])
    path.write_text("\n".join(lines), encoding="utf-8")


@pytest.mark.parametrize(
    "name, number, change, load",
    [
        pytest.param(
            "darija_arabizi.txt",
            3,
            lambda s: " " + s,
            lambda d: devsets.load_ner("arabizi", d),
            id="offsets-shifted",
        ),
        pytest.param(
            "darija_arabic.txt",
            4,
            lambda s: s.replace("أستراليا", "استراليا"),
            lambda d: devsets.load_ner("arabic", d),
            id="surface-respelt",
        ),
        pytest.param(
            "darija_arabizi.txt",
            1,
            lambda s: s.replace("walakin lmdina", "walakinlmdina"),
            devsets.load_arabizi_lines,
            id="words-run-together",
        ),
    ],
)
def test_loader_refuses_a_changed_corpus(corpus_copy, name, number, change, load):
    edit_line(corpus_copy, name, number, change)
    with pytest.raises(devsets.DevSetError, match="has the corpus changed"):
        load(corpus_copy)


def test_loader_refuses_a_shortened_corpus(corpus_copy):
    path = corpus_copy / "darija_arabizi.txt"
    path.write_text("\n".join(path.read_text(encoding="utf-8").split("\n")[:100]), encoding="utf-8")
    with pytest.raises(devsets.DevSetError, match="has no line 101"):
        devsets.load_ner("arabizi", corpus_copy)


@pytest.mark.parametrize(
    "gold, pred, exact, overlap",
    [
        ([(0, 5, "LOC")], [(0, 5, "LOC")], 1, 1),
        ([(0, 5, "LOC")], [(0, 5, "ORG")], 0, 0),  # the type must agree in both
        ([(0, 5, "LOC")], [(5, 9, "LOC")], 0, 0),  # touching is not overlapping
        ([(0, 5, "LOC")], [(4, 9, "LOC")], 0, 1),
        # One long prediction over two gold entities is matched once, and so
        # is one gold entity under two predictions.
        ([(0, 5, "LOC"), (6, 9, "LOC")], [(0, 9, "LOC")], 0, 1),
        ([(0, 9, "LOC")], [(0, 5, "LOC"), (6, 9, "LOC")], 0, 1),
        # A greedy pairing of the first overlap found would match only one.
        ([(0, 4, "DATE"), (5, 9, "DATE")], [(3, 6, "DATE"), (0, 2, "DATE")], 0, 2),
    ],
)
def test_ner_benchmark_matches_each_entity_once(gold, pred, exact, overlap):
    counts = ner_quality.Counts()
    counts.add(gold, pred)
    assert sum(counts.exact.values()) == exact
    assert sum(counts.overlap.values()) == overlap
    assert sum(counts.gold.values()) == len(gold) and sum(counts.pred.values()) == len(pred)


@pytest.mark.parametrize(
    "a, b",
    [
        ("مدّة", "مده"),
        ("مشى", "مشي"),
        ("أنا", "انا"),
        ("إلا", "الا"),
        ("آه", "اه"),
        ("المسؤول", "المسوول"),
        ("رائع", "رايع"),
    ],
)
def test_arabizi_benchmark_folds_spelling_variants_together(a, b):
    assert arabizi_quality.fold(a) == arabizi_quality.fold(b)
