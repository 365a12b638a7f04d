"""tokenize(): words, punctuation marks and whole special tokens (e-mail and
web addresses, Moroccan telephone numbers, decimals, clock times) with
code-point offsets."""

import pytest

import qalamor

from invariants import PUNCTUATION


def W(text, offset):
    """A word or special token."""
    return (text, False, offset)


def P(char, offset):
    """A single punctuation token."""
    return (char, True, offset)


def tokens(text):
    return [(t["text"], t["is_punct"], t["char_offset"]) for t in qalamor.tokenize(text)]


def test_result_shape():
    result = qalamor.tokenize("Salam, 3la")
    assert type(result) is list
    for token in result:
        assert type(token) is dict
        assert list(token) == ["text", "is_punct", "char_offset"]
        assert type(token["text"]) is str
        assert type(token["is_punct"]) is bool
        assert type(token["char_offset"]) is int


WORDS_AND_PUNCTUATION = [
    ("", []),
    (" \t\n\r ", []),
    ("Salam, labas?", [W("Salam", 0), P(",", 5), W("labas", 7), P("?", 12)]),
    ("l'ecole", [W("l", 0), P("'", 1), W("ecole", 2)]),
    ("Sidi-Moumen", [W("Sidi", 0), P("-", 4), W("Moumen", 5)]),
    ("x«y»", [W("x", 0), P("«", 1), W("y", 2), P("»", 3)]),
    # Arabic punctuation, and offsets in code points (an Arabic letter is two bytes).
    ("سلام، لاباس؟", [W("سلام", 0), P("،", 4), W("لاباس", 6), P("؟", 11)]),
    ("سلام labas", [W("سلام", 0), W("labas", 5)]),
    # A code point outside the Basic Multilingual Plane counts as one.
    ("😀 ab", [W("😀", 0), W("ab", 2)]),
    # No split where the script changes; tatweel and diacritics are word characters.
    ("3lach", [W("3lach", 0)]),
    ("بـزاف 3la", [W("بـزاف", 0), W("3la", 6)]),
    ("مَدْرَسَة", [W("مَدْرَسَة", 0)]),
    # Symbols that are not punctuation stay inside words.
    ("@user", [W("@user", 0)]),
    ("#tag", [W("#tag", 0)]),
    ("a+b=c_d|e~f^g<h>i&j*k%l$m", [W("a+b=c_d|e~f^g<h>i&j*k%l$m", 0)]),
    # Only tab, line feed, carriage return and space separate words.
    ("a\u00a0b", [W("a\u00a0b", 0)]),
    ("a\u3000b", [W("a\u3000b", 0)]),
    ("a\x0cb", [W("a\x0cb", 0)]),
    ("a\x0bb", [W("a\x0bb", 0)]),
    ("a\x85b\u2028c", [W("a\x85b\u2028c", 0)]),
    ("a\tb\nc\rd  e", [W("a", 0), W("b", 2), W("c", 4), W("d", 6), W("e", 9)]),
    ("\u00a0", [W("\u00a0", 0)]),
    # NUL is an ordinary character, not the end of the text.
    ("a\x00b c", [W("a\x00b", 0), W("c", 4)]),
]

NUMBERS_AND_TIMES = [
    ("3.5 dh", [W("3.5", 0), W("dh", 4)]),
    ("3.14.15", [W("3.14.15", 0)]),
    ("1,000", [W("1", 0), P(",", 1), W("000", 2)]),
    ("end.", [W("end", 0), P(".", 3)]),
    (".5", [P(".", 0), W("5", 1)]),
    ("5.", [W("5", 0), P(".", 1)]),
    ("3..5", [W("3", 0), P(".", 1), P(".", 2), W("5", 3)]),
    ("3.x", [W("3", 0), P(".", 1), W("x", 2)]),
    ("a3.5b", [W("a3.5b", 0)]),
    # Arabic-Indic digits count as digits, alone or mixed with ASCII ones;
    # Extended Arabic-Indic digits do not.
    ("٢.٥", [W("٢.٥", 0)]),
    ("2.٥", [W("2.٥", 0)]),
    ("۲.۵", [W("۲", 0), P(".", 1), W("۵", 2)]),
    ("9:30", [W("9:30", 0)]),
    ("10:05", [W("10:05", 0)]),
    ("10:30:45", [W("10:30:45", 0)]),
    ("99:99", [W("99:99", 0)]),
    ("٩:٣٠", [W("٩:٣٠", 0)]),
    ("۹:۳۰", [W("۹", 0), P(":", 1), W("۳۰", 2)]),
    ("123:45", [W("123", 0), P(":", 3), W("45", 4)]),
    ("10:300", [W("10", 0), P(":", 2), W("300", 3)]),
    ("h10:30", [W("h10", 0), P(":", 3), W("30", 4)]),
    ("10:30h", [W("10", 0), P(":", 2), W("30h", 3)]),
    ("ra:9:30", [W("ra", 0), P(":", 2), W("9:30", 3)]),
    # Each colon is judged on its own: the second one follows "30" but is
    # followed by a three-digit run.
    ("10:30:450", [W("10:30", 0), P(":", 5), W("450", 6)]),
    # "½" is not a digit but is alphanumeric (category No), so it spoils the
    # digit run before the colon.
    ("½1:30", [W("½1", 0), P(":", 2), W("30", 3)]),
    ("9:30 3.5", [W("9:30", 0), W("3.5", 5)]),
    # A clock time is not a telephone number.
    ("06:30", [W("06:30", 0)]),
]

EMAIL_ADDRESSES = [
    ("user@example.com", [W("user@example.com", 0)]),
    ("user@my-site.com", [W("user@my", 0), P("-", 7), W("site", 8), P(".", 12), W("com", 13)]),
    ("ab@example.org.", [W("ab@example.org", 0), P(".", 14)]),
    ("a@b@example.org", [W("a@b@example", 0), P(".", 11), W("org", 12)]),
    ("x@.org", [W("x@.org", 0)]),
    ("ab.cd@example.org", [W("ab", 0), P(".", 2), W("cd@example.org", 3)]),
    ("first+last_1@mail.example.co", [W("first+last_1@mail.example.co", 0)]),
    ("a@b.مغرب", [W("a@b.مغرب", 0)]),
    ("a@b.cé", [W("a@b.cé", 0)]),
    # The domain continues over a "." only when a letter follows it.
    ("a@b.c.1", [W("a@b.c", 0), P(".", 5), W("1", 6)]),
    ("a@b.1c", [W("a@b", 0), P(".", 3), W("1c", 4)]),
    ("a@b.", [W("a@b", 0), P(".", 3)]),
    ("a@b", [W("a@b", 0)]),
    ("a@", [W("a@", 0)]),
    ("@a.b", [W("@a", 0), P(".", 2), W("b", 3)]),
    # The domain ends at the first code point that is neither alphanumeric
    # nor a "." before a letter; what follows starts a new token.
    ("a@b.c-d", [W("a@b.c", 0), P("-", 5), W("d", 6)]),
    ("a@b.c_d", [W("a@b.c", 0), W("_d", 5)]),
    ("a@b.c#d", [W("a@b.c", 0), W("#d", 5)]),
    # Only the candidate itself must hold exactly one "@".
    ("a@b.c@d", [W("a@b.c", 0), W("@d", 5)]),
    ("ab@ex.org\u00a0x", [W("ab@ex.org", 0), W("\u00a0x", 9)]),
    # White space other than the separators ends the candidate, though it
    # does not split the word.
    ("a\u00a0b@c.d", [W("a\u00a0b@c", 0), P(".", 5), W("d", 6)]),
    ("a@b\u00a0.c", [W("a@b\u00a0", 0), P(".", 4), W("c", 5)]),
    # A special token may start after a separator or a punctuation token,
    # never inside a word.
    ("x,a@b.co", [W("x", 0), P(",", 1), W("a@b.co", 2)]),
    ("x a@b.co", [W("x", 0), W("a@b.co", 2)]),
    # A special token may also start right after another one.
    ("a@b.c+212612345678", [W("a@b.c", 0), W("+212612345678", 5)]),
    ("0612345678)a@b.co", [W("0612345678)", 0), W("a@b.co", 11)]),
    # Here the e-mail scan, tried first, runs over the digits.
    ("0612345678a@b.co", [W("0612345678a@b.co", 0)]),
    # E-mail addresses are tried before telephone numbers.
    ("0612345678@x.org", [W("0612345678@x.org", 0)]),
]

WEB_ADDRESSES = [
    ("https://example.org/e?f=1,", [W("https://example.org/e?f=1", 0), P(",", 25)]),
    ("http://a.b?!", [W("http://a.b", 0), P("?", 10), P("!", 11)]),
    ("(http://example.org/e)", [P("(", 0), W("http://example.org/e)", 1)]),
    ("HTTP://example.org", [W("HTTP", 0), P(":", 4), P("/", 5), P("/", 6), W("example", 7), P(".", 14), W("org", 15)]),
    ("Www.example.org", [W("Www", 0), P(".", 3), W("example", 4), P(".", 11), W("org", 12)]),
    ("www.example.org", [W("www.example.org", 0)]),
    ("www.example", [W("www", 0), P(".", 3), W("example", 4)]),
    ("www.", [W("www", 0), P(".", 3)]),
    # The second "." may be the trailing one that url_length drops.
    ("www.a.", [W("www.a", 0), P(".", 5)]),
    ("www.a,b.c", [W("www", 0), P(".", 3), W("a", 4), P(",", 5), W("b", 6), P(".", 7), W("c", 8)]),
    ("http://", [W("http://", 0)]),
    ("http://.", [W("http://", 0), P(".", 7)]),
    ("https://مثال.ma/ص", [W("https://مثال.ma/ص", 0)]),
    # The address ends at any white space; a no-break space then starts a word.
    ("http://a\u00a0b", [W("http://a", 0), W("\u00a0b", 8)]),
    ("https://a.b/c\td", [W("https://a.b/c", 0), W("d", 14)]),
    ("see:http://a.b", [W("see", 0), P(":", 3), W("http://a.b", 4)]),
    ("xhttp://a", [W("xhttp", 0), P(":", 5), P("/", 6), P("/", 7), W("a", 8)]),
    # The "@" scan stops at ":", so this is a web address, not an e-mail one.
    ("http://user@host.com", [W("http://user@host.com", 0)]),
]

TELEPHONE_NUMBERS = [
    ("0612345678", [W("0612345678", 0)]),
    ("+212 6 12 34 56 78", [W("+212 6 12 34 56 78", 0)]),
    ("+212 612345678", [W("+212 612345678", 0)]),
    ("06-12-34-56-78", [W("06-12-34-56-78", 0)]),
    ("05 22-(12) 34 56", [W("05 22-(12) 34 56", 0)]),
    ("0 5 10 15 20 25", [W("0 5 10 15 20 25", 0)]),
    ("06 1234 567", [W("06 1234 567", 0)]),
    ("0612 3456 789 01", [W("0612 3456 789 01", 0)]),
    ("+212 612 345 678", [W("+212 612 345 678", 0)]),
    ("+06 12 34 56 78", [W("+06 12 34 56 78", 0)]),
    ("0612345678.", [W("0612345678", 0), P(".", 10)]),
    ("0612345678-", [W("0612345678", 0), P("-", 10)]),
    ("0612345678 x", [W("0612345678", 0), W("x", 11)]),
    ("06 12 34 56 78 -", [W("06 12 34 56 78", 0), P("-", 15)]),
    # Only trailing hyphens and spaces are given back; brackets stay.
    ("(0612345678)", [P("(", 0), W("0612345678)", 1)]),
    ("0612345678 (", [W("0612345678 (", 0)]),
    # A "." right after the number still sees digits on both sides.
    ("0612345678.5", [W("0612345678", 0), W(".5", 10)]),
    ("tel:0612345678", [W("tel", 0), P(":", 3), W("0612345678", 4)]),
    ("Tel: 06 12 34 56 78.", [W("Tel", 0), P(":", 3), W("06 12 34 56 78", 5), P(".", 19)]),
    ("a 06 12 34 56 78", [W("a", 0), W("06 12 34 56 78", 2)]),
    # Not telephone numbers: the regular steps give one token per group.
    ("06 12 34", [W("06", 0), W("12", 3), W("34", 6)]),
    ("06 1234 56", [W("06", 0), W("1234", 3), W("56", 8)]),
    ("0612 3456 789 012", [W("0612", 0), W("3456", 5), W("789", 10), W("012", 14)]),
    ("08 12 34 56 78", [W("08", 0), W("12", 3), W("34", 6), W("56", 9), W("78", 12)]),
    ("+33 612345678", [W("+33", 0), W("612345678", 4)]),
    # "212" opens a number only after "+".
    ("212 612 345 678", [W("212", 0), W("612", 4), W("345", 8), W("678", 12)]),
    ("+ 212612345678", [W("+", 0), W("212612345678", 2)]),
    ("x06 12 34 56 78", [W("x06", 0), W("12", 4), W("34", 7), W("56", 10), W("78", 13)]),
    ("٠٦ ١٢ ٣٤ ٥٦ ٧٨", [W("٠٦", 0), W("١٢", 3), W("٣٤", 6), W("٥٦", 9), W("٧٨", 12)]),
    ("0612345678\t1", [W("0612345678", 0), W("1", 11)]),
]


@pytest.mark.parametrize("text,expected", WORDS_AND_PUNCTUATION)
def test_words_and_punctuation(text, expected):
    assert tokens(text) == expected


def test_every_punctuation_character_is_its_own_token():
    text = "".join(sorted(PUNCTUATION))
    assert len(text) == 23
    assert tokens(text) == [P(c, i) for i, c in enumerate(text)]


@pytest.mark.parametrize("text,expected", NUMBERS_AND_TIMES)
def test_decimals_and_clock_times(text, expected):
    assert tokens(text) == expected


@pytest.mark.parametrize("text,expected", EMAIL_ADDRESSES)
def test_email_addresses(text, expected):
    assert tokens(text) == expected


@pytest.mark.parametrize("text,expected", WEB_ADDRESSES)
def test_web_addresses(text, expected):
    assert tokens(text) == expected


@pytest.mark.parametrize("text,expected", TELEPHONE_NUMBERS)
def test_telephone_numbers(text, expected):
    assert tokens(text) == expected


# Token texts are made as strings of the narrowest width that holds them; a
# string of the wrong width would compare unequal to the same text built by
# Python. One row per width, short and long (past a few dozen characters the
# text is made another way), and mixed widths in one word.
TEXT_WIDTHS = [
    "abc",
    "café",
    "éé",
    "مرحبا",
    "Āé",
    "a😀",
    "😀😀",
    "é" * 40,
    "ب" * 40,
    "x" * 63 + "é",
    "😀" * 20,
    "aé" + "ب" + "😀",
]


@pytest.mark.parametrize("word", TEXT_WIDTHS)
def test_token_text_width(word):
    (token,) = qalamor.tokenize(word)
    text = token["text"]
    assert text == word
    assert hash(text) == hash(word)
