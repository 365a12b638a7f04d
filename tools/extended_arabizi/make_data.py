"""Writes data/extended_arabizi.json and data/extended_words.json from the tables here.

    python tools/extended_arabizi/make_data.py [FOLDER]

(FOLDER, data/ by default, is where the two documents are written.)

data/extended_arabizi.json maps Arabizi words to their Arabic-script form (the
extended dictionary: the tables of dictionary.py, then the hand-written
lists/arabizi_ext.tsv); data/extended_words.json holds the Darija words in
Arabic script of words.py and verbs.py (verbs in their inflections, other
words: they become lexicon entries), names of people and places (names.py) and
the other known Darija words of lists/darija_words.txt, which serve to choose
among spellings only, then the French, English and Spanish words kept in Latin
letters (foreign.py and lists/). No list has a word twice, no word is in two
lists, and a foreign word that is also an Arabizi dictionary word is left out.
"""

import json
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import dictionary
import foreign
import names
import verbs
import words

DATA = HERE.parent.parent / "data"


LISTS = HERE / "lists"


def list_lines(name):
    """The items of one of the hand-written lists in lists/ (one per line, # comments)."""
    text = (LISTS / name).read_text(encoding="utf-8")
    return [line.strip() for line in text.splitlines() if line.strip() and not line.startswith("#")]


def unique(items):
    seen = set()
    return [item for item in items if not (item in seen or seen.add(item))]


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else DATA
    pairs = dictionary.entries()
    for line in list_lines("arabizi_ext.tsv"):
        word, arabic = line.split("\t")
        # The g of Darija is written ڭ here; a pair that writes it ق is left out.
        if "g" in word.replace("gh", "") and "ق" in arabic and "ڭ" not in arabic:
            continue
        pairs.setdefault(word.lower(), arabic)
    # Words Darija writers use that a foreign list also has: read as Darija.
    darija_latin = set(pairs)
    verb_forms = unique(verbs.all_verb_forms())
    taken = set(verb_forms)
    other = [w for w in unique(words.all_words()) if w not in taken]
    taken.update(other)
    people_and_places = [w for w in unique(names.all_names()) if w not in taken]
    taken.update(people_and_places)
    # Words with the clitic "ل" before the article are left to the reading
    # (which writes ل + ال itself): "للخبز" would otherwise be read from lkhobz.
    known = [w for w in unique(list_lines("darija_words.txt")) if w not in taken and not w.startswith("لل")]
    latin = {}
    seen = set()
    for name, items in (("french", foreign.FRENCH), ("english", foreign.ENGLISH), ("spanish", foreign.SPANISH)):
        given = {w.lower() for w in foreign.words(items)} | {w.lower() for w in list_lines(f"{name}.txt")}
        # A word split by the tokenizer at a mark it ends with cannot be found.
        given = {w for w in given if not w.endswith(("'", "-"))}
        latin[name] = sorted(given - darija_latin - seen)
        seen.update(given)
    document = {
        "darija_verbs": verb_forms,
        "darija_words": other,
        "names": people_and_places,
        "known_words": known,
        **latin,
    }
    (out / "extended_arabizi.json").write_text(
        json.dumps(dict(sorted(pairs.items())), ensure_ascii=False, indent=4) + "\n", encoding="utf-8"
    )
    (out / "extended_words.json").write_text(
        json.dumps(document, ensure_ascii=False, indent=4) + "\n", encoding="utf-8"
    )
    print(f"{len(pairs)} Arabizi words; " + ", ".join(f"{k}: {len(v)}" for k, v in document.items()))


if __name__ == "__main__":
    main()
