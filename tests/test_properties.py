"""Invariants of the five text functions over generated texts, built from
the fragments where the rules meet (Arabic letters and marks, Arabizi
digits, ".", ":", "@", "+", "0", address prefixes, separators and other
white space) as well as from arbitrary code points."""

from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import qalamor
from conftest import SANITIZED
from invariants import (
    ASCII_LOWER,
    check_all,
    check_arabizi,
    check_detect_script,
    check_normalize,
    check_normalize_arabic,
    check_tokens,
    is_arabic,
)

SETTINGS = settings(
    max_examples=40 if SANITIZED else 300,
    deadline=None,
    suppress_health_check=[HealthCheck.too_slow],
)

FRAGMENTS = [
    # Arabic letters, folded forms, marks, digits and punctuation.
    "ا",
    "ب",
    "ل",
    "س",
    "ة",
    "ى",
    "ء",
    "أ",
    "إ",
    "آ",
    "ی",
    "\u064e",
    "\u0651",
    "ـ",
    "\u0670",
    "٠",
    "٣",
    "٥",
    "۳",
    "،",
    "؟",
    "؛",
    "\ufefb",
    "\ufeff",
    # Latin letters, digraph parts and Arabizi digits.
    "a",
    "e",
    "o",
    "u",
    "b",
    "x",
    "k",
    "h",
    "s",
    "c",
    "p",
    "A",
    "W",
    "T",
    "é",
    "0",
    "1",
    "2",
    "3",
    "5",
    "6",
    "7",
    "9",
    "½",
    # Punctuation and symbols that matter to the special tokens.
    ".",
    ":",
    "@",
    "+",
    "-",
    "(",
    ")",
    ",",
    "?",
    "'",
    "/",
    "_",
    "#",
    "«",
    "www.",
    "http://",
    "https://",
    "HTTP://",
    "@ex.org",
    "06",
    "212",
    "0612345678",
    "06 12 34 56 78",
    # Separators and other white space.
    " ",
    "  ",
    "\t",
    "\n",
    "\r",
    "\u00a0",
    "\u3000",
    "\x0b",
    "\x0c",
    "\x85",
    "\u2028",
    # Odd ones: outside the Basic Multilingual Plane, zero width, NUL.
    "😀",
    "\u200b",
    "\x00",
]

# Any code point that can be encoded in UTF-8 (no lone surrogates).
CODE_POINTS = st.characters(codec="utf-8")

# Fragments three times as often as arbitrary code points.
TEXTS = st.lists(
    st.sampled_from(FRAGMENTS) | st.sampled_from(FRAGMENTS) | st.sampled_from(FRAGMENTS) | CODE_POINTS, max_size=40
).map("".join)

# A small alphabet in which the shapes of the special tokens, decimals and
# clock times form often, with what may end them.
SHAPES = st.lists(
    st.sampled_from(
        [
            "0",
            "6",
            "06",
            "0612345678",
            "212",
            "+",
            "1",
            "5",
            "٣",
            "a",
            "b",
            "é",
            "ب",
            "@",
            "www.",
            "http://",
            ".",
            ":",
            ",",
            "-",
            "(",
            ")",
            "_",
            " ",
            " ",
            "\n",
            "\u00a0",
        ]
    ),
    max_size=30,
).map("".join)

ANY_TEXT = TEXTS | SHAPES
LINE_BREAKS = st.sampled_from("\t\n\r")


@SETTINGS
@given(ANY_TEXT)
def test_tokens_are_exact_ordered_slices(text):
    check_tokens(text, qalamor.tokenize(text))


@SETTINGS
@given(ANY_TEXT, LINE_BREAKS, ANY_TEXT)
def test_tokens_do_not_reach_across_line_breaks(left, sep, right):
    # Tab, line feed and carriage return end every kind of token (unlike a
    # space, which a telephone number may contain), so the two sides are
    # tokenized independently.
    shift = len(left) + 1
    expected = qalamor.tokenize(left) + [dict(t, char_offset=t["char_offset"] + shift) for t in qalamor.tokenize(right)]
    assert qalamor.tokenize(left + sep + right) == expected


@SETTINGS
@given(TEXTS)
def test_script_label(text):
    label = qalamor.detect_script(text)
    check_detect_script(text, label)
    # Only the two counts matter: not the order, nor the uncounted characters.
    assert qalamor.detect_script(text[::-1]) == label
    uncounted = "".join(c for c in text if not is_arabic(c) and not (c.isascii() and c.isalpha()))
    assert qalamor.detect_script(text + uncounted + " 1é😀") == label


@SETTINGS
@given(TEXTS, TEXTS)
def test_script_of_two_texts_with_the_same_label(left, right):
    # The Latin share of the whole lies between the shares of the parts.
    label = qalamor.detect_script(left)
    if qalamor.detect_script(right) in (label, "unknown"):
        assert qalamor.detect_script(left + right) == label


@SETTINGS
@given(TEXTS)
def test_normalize_arabic(text):
    check_normalize_arabic(text, qalamor.normalize_arabic(text))


@SETTINGS
@given(ANY_TEXT)
def test_arabizi_to_arabic(text):
    check_arabizi(text, qalamor.arabizi_to_arabic(text))


@SETTINGS
@given(ANY_TEXT, LINE_BREAKS, ANY_TEXT)
def test_arabizi_pieces_do_not_depend_on_their_neighbours(left, sep, right):
    # Each token gives its piece independently; a piece from a punctuation
    # token is attached directly, any other after one space.
    out_left, out_right = qalamor.arabizi_to_arabic(left), qalamor.arabizi_to_arabic(right)
    right_tokens = qalamor.tokenize(right.translate(ASCII_LOWER))
    if not qalamor.tokenize(left):
        expected = out_right
    elif not right_tokens:
        expected = out_left
    else:
        expected = out_left + ("" if right_tokens[0]["is_punct"] else " ") + out_right
    assert qalamor.arabizi_to_arabic(left + sep + right) == expected


@SETTINGS
@given(TEXTS)
def test_normalize_follows_the_script(text):
    check_normalize(text, qalamor.normalize(text), qalamor.detect_script(text))


@SETTINGS
@given(st.text(CODE_POINTS, max_size=60))
def test_no_function_fails_on_any_text(text):
    check_all(text)
