"""Loader of the hand-annotated development sets in this folder.

The sets hold offsets and annotations only: the text of each line is read at
run time from the shared corpus next to the repository (``../shared/corpus``
from the repository root), and every entity's surface is checked against it,
so that a corpus that has changed is reported instead of being scored
silently against wrong offsets. README.md gives the annotation conventions.
"""

import csv
import json
from functools import cache
from pathlib import Path

HERE = Path(__file__).resolve().parent
CORPUS_DIR = HERE.parent.parent.parent.parent / "shared" / "corpus"

# "arabic_heldout" (lines 201-300) was annotated after the extended recognizer's
# rules were written from the errors on lines 1-200, and before it was run on
# them: its scores are the honest ones.
NER_SETS = {
    "arabic": "ner_arabic.jsonl",
    "arabizi": "ner_arabizi.jsonl",
    "arabic_heldout": "ner_arabic_heldout.jsonl",
}
CORPUS_FILES = ("darija_arabic.txt", "darija_arabizi.txt")
ARABIZI_CORPUS = "darija_arabizi.txt"
# Only the first lines of each corpus file may serve for development.
MAX_LINE = 400

# The recognizer's entity types.
ENTITY_TYPES = frozenset(
    {
        *(
            "TIME",
            "DATE",
            "MONEY",
            "PHONE",
            "EMAIL",
            "MEASURE",
            "DECIMAL",
            "ORDINAL",
            "PERCENT",
        ),
        *("ADDRESS", "CARDINAL", "FRACTION", "URL"),
        *("PERSON", "LOC", "ORG", "FACILITY", "EVENT", "MISC"),
    }
)
WORD_CATEGORIES = ("word", "verb", "name", "place", "loan")
WORD_SOURCES = ("corpus", "authored")


class DevSetError(ValueError):
    """A development set does not fit the corpus it annotates, or is malformed."""


def extended_pipeline():
    """qalamor_plus's extended Pipeline, or None and the reason it cannot run here."""
    try:
        import qalamor_plus
    except ImportError:
        return None, "extended: qalamor_plus is not installed"
    if not hasattr(qalamor_plus, "Pipeline"):
        return None, "extended: qalamor_plus has no Pipeline"
    return qalamor_plus.Pipeline(knowledge="extended"), None


def corpus_present(corpus_dir=CORPUS_DIR):
    return all((Path(corpus_dir) / name).is_file() for name in CORPUS_FILES)


@cache
def corpus_file(name, corpus_dir=CORPUS_DIR):
    """The lines of one corpus file, without their line ends; index 0 is line 1."""
    path = Path(corpus_dir) / name
    if not path.is_file():
        raise FileNotFoundError(f"the shared corpus file is missing: {path}")
    return tuple(path.read_text(encoding="utf-8").split("\n"))


def corpus_line(name, number, corpus_dir=CORPUS_DIR):
    if not 1 <= number <= MAX_LINE:
        raise DevSetError(f"{name} line {number}: only lines 1-{MAX_LINE} are used for development")
    lines = corpus_file(name, corpus_dir)
    if number > len(lines):
        raise DevSetError(f"{name} has no line {number}")
    return lines[number - 1]


def load_ner(which, corpus_dir=CORPUS_DIR):
    """The NER set ``which`` ("arabic" or "arabizi"), one dictionary per line.

    Each item has "file", "line", "text" (the corpus line) and "entities", a
    list of {"start", "end", "type", "text"} with code-point offsets into
    "text". Raises DevSetError when a surface does not match the corpus, a
    type is unknown, or two entities of a line overlap or are out of order.
    """
    items = []
    path = HERE / NER_SETS[which]
    with path.open(encoding="utf-8") as fh:
        for row, raw in enumerate(fh, 1):
            item = json.loads(raw)
            where = f"{path.name}:{row} ({item['file']} line {item['line']})"
            text = corpus_line(item["file"], item["line"], corpus_dir)
            previous_end = 0
            for entity in item["entities"]:
                start, end = entity["start"], entity["end"]
                if entity["type"] not in ENTITY_TYPES:
                    raise DevSetError(f"{where}: unknown entity type {entity['type']!r}")
                if not 0 <= start < end <= len(text):
                    raise DevSetError(f"{where}: span {start}-{end} is outside the line")
                if start < previous_end:
                    raise DevSetError(f"{where}: {entity['text']!r} overlaps or precedes the entity before it")
                if text[start:end] != entity["text"]:
                    raise DevSetError(
                        f"{where}: the corpus has {text[start:end]!r} at {start}-{end}, not {entity['text']!r};"
                        " has the corpus changed?"
                    )
                previous_end = end
            items.append({**item, "text": text})
    return items


CODESWITCH_LABELS = frozenset({"darija", "fr", "en", "es", "num", "punct", "other", "?"})


def load_codeswitch(corpus_dir=CORPUS_DIR):
    """Hand-labelled token languages of Arabizi lines: one dictionary per line,
    with "line", "text" (the corpus line) and "tokens", a list of {"start",
    "token", "lang"}. Raises DevSetError when a token is not at its offset or a
    label is unknown."""
    items = []
    path = HERE / "codeswitch_arabizi.jsonl"
    with path.open(encoding="utf-8") as fh:
        for row, raw in enumerate(fh, 1):
            item = json.loads(raw)
            text = corpus_line(ARABIZI_CORPUS, item["line"], corpus_dir)
            for token in item["tokens"]:
                where = f"{path.name}:{row} (line {item['line']}) {token['token']!r}"
                if token["lang"] not in CODESWITCH_LABELS:
                    raise DevSetError(f"{where}: unknown label {token['lang']!r}")
                start = token["start"]
                if text[start : start + len(token["token"])] != token["token"]:
                    raise DevSetError(f"{where}: not at offset {start}; has the corpus changed?")
            items.append({**item, "text": text})
    return items


def load_arabizi_lines(corpus_dir=CORPUS_DIR):
    """Hand transliterations of Arabizi corpus lines: (line, arabizi, arabic) tuples.

    Word i of the Arabic spelling stands for word i of the Arabizi line (words
    split on single spaces); DevSetError if the counts differ.
    """
    items = []
    path = HERE / "arabizi_lines.tsv"
    with path.open(encoding="utf-8", newline="") as fh:
        reader = csv.reader(fh, delimiter="\t", quoting=csv.QUOTE_NONE)
        if next(reader) != ["line", "arabic"]:
            raise DevSetError(f"{path.name}: the header must be line<TAB>arabic")
        for row in reader:
            number, arabic = int(row[0]), row[1]
            arabizi = corpus_line(ARABIZI_CORPUS, number, corpus_dir)
            if len(arabizi.split(" ")) != len(arabic.split(" ")):
                raise DevSetError(
                    f"{path.name}: line {number} has {len(arabic.split(' '))} words for the corpus line's"
                    f" {len(arabizi.split(' '))}; has the corpus changed?"
                )
            items.append((number, arabizi, arabic))
    return items


def load_arabizi_words():
    """The word list: dictionaries with "arabizi", "arabic", "category" and "source"."""
    path = HERE / "arabizi_words.tsv"
    with path.open(encoding="utf-8", newline="") as fh:
        reader = csv.DictReader(fh, delimiter="\t", quoting=csv.QUOTE_NONE)
        return list(reader)
