"""Writes data/extended_arabizi.json and data/extended_words.json from the tables here.

    python tools/extended_arabizi/make_data.py

data/extended_arabizi.json maps Arabizi words to their Arabic-script form (the
extended dictionary); data/extended_words.json holds the known Darija words in
Arabic script (verbs in their inflections, other words), names of people and
places to choose spellings among, and the French, English
and Spanish words kept in Latin letters. Each list is sorted and has no
duplicates; a foreign word that is also an Arabizi dictionary word is left out.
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


def unique(items):
    seen = set()
    return [item for item in items if not (item in seen or seen.add(item))]


def main():
    pairs = dictionary.entries()
    # Words Darija writers use that a foreign list also has: read as Darija.
    darija_latin = set(pairs)
    verb_forms = unique(verbs.all_verb_forms())
    verb_set = set(verb_forms)
    other = [w for w in unique(words.all_words()) if w not in verb_set]
    latin = {}
    for name, items in (("french", foreign.FRENCH), ("english", foreign.ENGLISH), ("spanish", foreign.SPANISH)):
        taken = set().union(*latin.values()) if latin else set()
        latin[name] = sorted({w.lower() for w in foreign.words(items)} - darija_latin - taken)
    document = {
        "darija_verbs": verb_forms,
        "darija_words": other,
        "names": unique(names.all_names()),
        **latin,
    }
    (DATA / "extended_arabizi.json").write_text(
        json.dumps(dict(sorted(pairs.items())), ensure_ascii=False, indent=4) + "\n", encoding="utf-8"
    )
    (DATA / "extended_words.json").write_text(json.dumps(document, ensure_ascii=False, indent=4) + "\n", encoding="utf-8")
    print(f"{len(pairs)} Arabizi words; " + ", ".join(f"{k}: {len(v)}" for k, v in document.items()))


if __name__ == "__main__":
    main()
