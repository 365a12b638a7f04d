"""Character classes and the invariants that every result of the five text
functions must satisfy, whatever the text. Shared by the property tests and
the corpus test."""

import re

from hypothesis import strategies as st

import qalamor

SEPARATORS = frozenset("\t\n\r ")
PUNCTUATION = frozenset("!\"'(),-./:;?[\\]`{}«»،؛؟")
WHITE_SPACE = frozenset(
    [chr(c) for c in range(0x09, 0x0E)]
    + [" ", "\x85", "\xa0", "\u1680"]
    + [chr(c) for c in range(0x2000, 0x200B)]
    + ["\u2028", "\u2029", "\u202f", "\u205f", "\u3000"]
)
ARABIC_RANGES = ((0x0600, 0x06FF), (0x0750, 0x077F), (0x08A0, 0x08FF), (0xFB50, 0xFDFF), (0xFE70, 0xFEFF))
ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")

# What Arabic normalization removes or replaces.
REMOVED = frozenset([chr(c) for c in range(0x064B, 0x0660)] + ["\u0640", "\u0670"])
REPLACED = frozenset("\u0622\u0623\u0625\u06cc")

METHODS = {"arabic": "normalize_arabic", "latin": "arabizi_to_arabic", "mixed": "mixed", "unknown": "none"}

_PHONE = re.compile(r"(?:0|\+[0-9])[0-9 ()\-]*")


def is_arabic(ch):
    c = ord(ch)
    return any(lo <= c <= hi for lo, hi in ARABIC_RANGES)


def is_collapsible(ch):
    return is_arabic(ch) and ch not in REMOVED and not "\u0660" <= ch <= "\u0669"


def is_digit(ch):
    return "0" <= ch <= "9" or "\u0660" <= ch <= "\u0669"


def is_telephone_token(text):
    if not _PHONE.fullmatch(text) or text[-1] in " -":
        return False
    digits = "".join(c for c in text if "0" <= c <= "9")
    return 9 <= len(digits) <= 13 and digits.startswith(("06", "07", "05", "212"))


def is_special_token(text):
    return text.startswith(("http://", "https://", "www.")) or "@" in text or is_telephone_token(text)


def check_tokens(text, result):
    """Tokens are exact, ordered, non-overlapping slices of the text that
    cover every character but the separators; separators appear only inside
    telephone numbers."""
    previous_end = 0
    for token in result:
        assert list(token) == ["text", "is_punct", "char_offset"], token
        t, punct, offset = token["text"], token["is_punct"], token["char_offset"]
        assert type(t) is str and type(punct) is bool and type(offset) is int, token
        assert t, token
        assert offset >= previous_end, (token, previous_end)
        assert text[offset : offset + len(t)] == t, token
        # Whatever lies between two tokens is made of separators only.
        assert set(text[previous_end:offset]) <= SEPARATORS, (token, previous_end)
        previous_end = offset + len(t)
        assert punct == (len(t) == 1 and t in PUNCTUATION), token
        if not SEPARATORS.isdisjoint(t):
            assert is_telephone_token(t), token
        if not punct and not is_special_token(t):
            # Inside a plain word, "." and ":" only ever stand between digits;
            # other punctuation always makes its own token.
            for i, ch in enumerate(t):
                if ch in PUNCTUATION:
                    assert ch in ".:", token
                    at = offset + i
                    assert 0 < at < len(text) - 1, token
                    assert is_digit(text[at - 1]) and is_digit(text[at + 1]), token
    assert set(text[previous_end:]) <= SEPARATORS


def check_detect_script(text, label):
    assert type(label) is str
    assert label in METHODS
    has_arabic = any(is_arabic(c) for c in text)
    has_latin = any("a" <= c <= "z" for c in text.translate(ASCII_LOWER))
    if not has_arabic and not has_latin:
        assert label == "unknown"
    elif not has_latin:
        assert label == "arabic"
    elif not has_arabic:
        assert label == "latin"
    else:
        assert label != "unknown"


def _kept(text):
    """The characters that Arabic normalization never touches: everything
    outside the Arabic ranges except white space (trimmed) and spaces
    (collapsed)."""
    return "".join(c for c in text if not is_arabic(c) and c not in WHITE_SPACE)


def check_normalize_arabic(text, out):
    assert type(out) is str
    assert REMOVED.isdisjoint(out) and REPLACED.isdisjoint(out), out
    assert "  " not in out, out
    if out:
        assert out[0] not in WHITE_SPACE and out[-1] not in WHITE_SPACE, out
    for a, b in zip(out, out[1:]):
        assert not (a == b and is_collapsible(a)), out
    assert _kept(out) == _kept(text), out
    # A normalized text is a fixed point.
    assert qalamor.normalize_arabic(out) == out


def check_arabizi(text, out):
    assert type(out) is str
    # Lower-casing is the first step, and it is ASCII-only.
    assert qalamor.arabizi_to_arabic(text.translate(ASCII_LOWER)) == out
    assert not any("A" <= c <= "Z" for c in out), out
    assert SEPARATORS.isdisjoint(out.replace(" ", "")), out
    # Only web and e-mail addresses keep Latin letters, apart from "p", which
    # has no Arabic counterpart.
    for chunk in out.split(" "):
        if any("a" <= c <= "z" and c != "p" for c in chunk):
            assert "@" in chunk or "http://" in chunk or "https://" in chunk or "www." in chunk, chunk


def check_normalize(text, result, label):
    assert type(result) is dict
    assert list(result) == ["original", "normalized", "script", "method"]
    assert all(type(v) is str for v in result.values())
    assert result["original"] == text
    assert result["script"] == label
    assert result["method"] == METHODS[label]
    if label == "arabic":
        expected = qalamor.normalize_arabic(text)
    elif label == "latin":
        expected = qalamor.arabizi_to_arabic(text)
    elif label == "mixed":
        expected = qalamor.normalize_arabic(qalamor.arabizi_to_arabic(text))
    else:
        expected = text
    assert result["normalized"] == expected


def check_all(text):
    """Runs the five functions on one text and checks every invariant."""
    check_tokens(text, qalamor.tokenize(text))
    label = qalamor.detect_script(text)
    check_detect_script(text, label)
    check_normalize_arabic(text, qalamor.normalize_arabic(text))
    check_arabizi(text, qalamor.arabizi_to_arabic(text))
    check_normalize(text, qalamor.normalize(text), label)


def phrases_from(words, separators, text_size, max_words):
    """Phrases for property tests: any text without lone surrogates, words
    of a list joined by chosen separators, or a few of both joined by spaces."""
    any_text = st.text(alphabet=st.characters(exclude_categories=["Cs"]), max_size=text_size)
    word_phrase = st.lists(
        st.tuples(st.sampled_from(words), st.sampled_from(separators)),
        max_size=max_words,
    ).map(lambda pairs: "".join(word + sep for word, sep in pairs))
    mixed_phrase = st.lists(st.one_of(word_phrase, any_text), max_size=3).map(" ".join)
    return st.one_of(any_text, word_phrase, mixed_phrase)
