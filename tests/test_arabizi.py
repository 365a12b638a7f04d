"""arabizi_to_arabic(): dictionary words, keep rules, letter tables and the
joining of the pieces."""

import json
import re
from pathlib import Path

import pytest

import qalamor

from invariants import is_arabic

DICTIONARY = Path(__file__).resolve().parent.parent / "data" / "arabizi_dictionary.json"

SHADDA = "\u0651"

LETTERS = {
    "2": "ء",
    "3": "ع",
    "4": "ض",
    "5": "خ",
    "6": "ط",
    "7": "ح",
    "8": "ق",
    "9": "ق",
    "a": "ا",
    "b": "ب",
    "c": "ك",
    "d": "د",
    "e": "ي",
    "f": "ف",
    "g": "ق",
    "h": "ه",
    "i": "ي",
    "j": "ج",
    "k": "ك",
    "l": "ل",
    "m": "م",
    "n": "ن",
    "o": "و",
    "q": "ق",
    "r": "ر",
    "s": "س",
    "t": "ت",
    "u": "و",
    "v": "ف",
    "w": "و",
    "x": "كس",
    "y": "ي",
    "z": "ز",
}

DIGRAPHS = {
    "kh": "خ",
    "sh": "ش",
    "ch": "ش",
    "gh": "غ",
    "th": "ث",
    "dh": "ذ",
    "aa": "ا",
    "ii": "ي",
    "ee": "ي",
    "uu": "و",
    "oo": "و",
    "ou": "و",
}

# Characters that double into their letter with a shadda.
DOUBLING = [c for c in LETTERS if c not in "aeiou2x"]


# "p" has no entry of its own, which isolates the character under test from
# the dictionary and from the digits-only keep rule.
@pytest.mark.parametrize("char,letter", LETTERS.items())
def test_single_characters(char, letter):
    assert qalamor.arabizi_to_arabic("p" + char) == "p" + letter


@pytest.mark.parametrize("pair,letter", DIGRAPHS.items())
def test_digraphs(pair, letter):
    assert qalamor.arabizi_to_arabic("p" + pair) == "p" + letter


@pytest.mark.parametrize("char", DOUBLING)
def test_doubled_consonants_take_a_shadda(char):
    assert qalamor.arabizi_to_arabic("p" + char * 2) == "p" + LETTERS[char] + SHADDA


CASES = [
    # Empty results.
    ("", ""),
    (" \t\n\r ", ""),
    # Dictionary words, looked up after ASCII lower-casing; their values are
    # used as stored (no collapsing of "لل").
    ("labas", "لاباس"),
    ("3la", "على"),
    ("7ta", "حتى"),
    ("ana", "أنا"),
    ("ANA", "أنا"),
    ("Labas", "لاباس"),
    ("dar", "الدار"),
    ("allah", "الله"),
    ("bzzaf", "بزاف"),
    ("7a99", "حقّ"),
    ("telephone", "تيليفون"),
    ("wach nta labas", "واش نتا لاباس"),
    # Letter by letter.
    ("bonjour", "بونجور"),
    ("account", "اكّونت"),
    ("taxi", "تاكسي"),
    ("TAXI", "تاكسي"),
    ("salam", "سالام"),
    ("bee", "بي"),
    ("mmm", "مّم"),
    # Doubled consonants are tried before digraphs, digraphs before single
    # characters, left to right.
    ("ssh", "سّه"),
    ("shh", "شه"),
    ("ddh", "دّه"),
    ("xx", "كسكس"),
    ("pp", "pp"),
    # "22" is no doubled consonant; the two hamzas then collapse.
    ("a22", "اء"),
    # "aa" then "a": two alefs that collapse to one.
    ("baaab", "باب"),
    ("é", "é"),
    ("a\x00b", "ا\x00ب"),
    # Arabic passes through; only repeated letters collapse.
    ("سلاام", "سلام"),
    ("أنا", "أنا"),
    # Keep rules: digits, decimals, web and e-mail addresses (lower-cased).
    ("3", "3"),
    ("0612345678", "0612345678"),
    ("3.5", "3.5"),
    ("0612345678.5", "0612345678 .5"),
    ("WWW.Example.ORG", "www.example.org"),
    ("http://Example.org/A", "http://example.org/a"),
    ("Me@Mail.COM", "me@mail.com"),
    ("ab@c.de", "ab@c.de"),
    # The length limit counts bytes: "é" takes two.
    ("é@b.c", "é@b.c"),
    # Not kept: five bytes only, three dot-separated parts, Arabic-Indic
    # digits, telephone numbers and clock times written with separators.
    ("a@b.c", "ا@ب.ك"),
    ("3.14.15", "ع.1ض.1خ"),
    ("3.٥", "ع.٥"),
    ("٣", "٣"),
    ("06 12 34 56 78", "0ط 1ء عض خط حق"),
    ("06-12-34-56-78", "0ط-1ء-عض-خط-حق"),
    ("9:30", "ق:ع0"),
    # The transliterated token still goes through the collapsing of spaces.
    ("06  12 34 56 78", "0ط 1ء عض خط حق"),
    # Punctuation: Arabic forms for , ; ? and single punctuation pieces
    # attached to what precedes them.
    ("labas?", "لاباس؟"),
    ("wach?!", "واش؟!"),
    ("wach, labas", "واش، لاباس"),
    ("a;b", "ا؛ ب"),
    (";", "؛"),
    (".5", ". 5"),
    ("(labas)", "( لاباس)"),
    ("wach (labas)", "واش( لاباس)"),
    ("«labas»", "« لاباس»"),
    ("l'ecole", "ل' يكولي"),
    # A token of non-separator white space gives an empty piece that still
    # adds its space.
    ("labas \u00a0 wach", "لاباس  واش"),
    ("\u00a0 labas", " لاباس"),
]


@pytest.mark.parametrize("text,expected", CASES)
def test_arabizi_to_arabic(text, expected):
    assert qalamor.arabizi_to_arabic(text) == expected


def dictionary_members():
    """The members of the shipped dictionary document, in document order."""
    return json.loads(DICTIONARY.read_bytes(), object_pairs_hook=list)


def test_shipped_dictionary_document():
    raw = DICTIONARY.read_bytes()
    members = dictionary_members()
    keys = [key for key, _ in members]
    assert len(members) == 427
    assert len(set(keys)) == len(keys)
    # Four-space indentation, keys sorted, UTF-8 without escapes.
    assert raw == json.dumps(dict(members), ensure_ascii=False, indent=4, sort_keys=True).encode()
    assert len(raw) == 10746
    for key, value in members:
        assert re.fullmatch("[a-z0-9]{2,10}", key), key
        assert value and all(is_arabic(ch) for ch in value), (key, value)
    assert sum(any(ch.isdigit() for ch in key) for key in keys) == 150
    for key, value in [
        ("3achra", "عشرة"),
        ("3la7ssab", "علىحساب"),
        ("7a99", "حقّ"),
        ("y9ollik", "يقولّك"),
        ("dar", "الدار"),
        ("telephone", "تيليفون"),
    ]:
        assert dict(members)[key] == value


def test_every_dictionary_word_gives_its_stored_value():
    # Member for member, the module answers with the value as written in the
    # document: nothing lost, re-escaped or collapsed on the way in.
    wrong = [
        (key, value, qalamor.arabizi_to_arabic(key))
        for key, value in dictionary_members()
        if qalamor.arabizi_to_arabic(key) != value
    ]
    assert wrong == []
