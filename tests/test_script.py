"""detect_script(): "arabic", "latin", "mixed" or "unknown" from the counts
of Arabic code points and ASCII letters."""

import pytest

import qalamor

AR = "ب"

LABELS = [
    # Nothing counted.
    ("", "unknown"),
    ("   ", "unknown"),
    ("0123456789", "unknown"),
    ("!?.,;:()", "unknown"),
    ("@[`{", "unknown"),  # the neighbours of A-Z and a-z
    ("Привет", "unknown"),
    ("Γειά", "unknown"),
    ("שלום", "unknown"),
    ("你好", "unknown"),
    ("éàçÉ", "unknown"),  # accented letters are not Latin letters here
    ("ＡＢＣ", "unknown"),  # nor are full-width ones
    ("😀", "unknown"),
    # Latin letters only.
    ("café", "latin"),
    ("3lach", "latin"),
    ("ABC", "latin"),
    ("Z", "latin"),
    ("\x00a", "latin"),
    # Arabic code points only: letters, digits, punctuation, tatweel, marks.
    ("سلام", "arabic"),
    ("٣٤٥", "arabic"),
    ("۱۲", "arabic"),
    ("،", "arabic"),
    ("ـ", "arabic"),
    ("\u064e", "arabic"),
    ("\ufe8d\ufefb", "arabic"),
    # Both.
    ("3la سلام", "mixed"),
]

# The first and last code point of each Arabic range, and their outer neighbours.
RANGE_EDGES = [
    ("\u05ff", "unknown"),
    ("\u0600", "arabic"),
    ("\u06ff", "arabic"),
    ("\u0700", "unknown"),
    ("\u074f", "unknown"),
    ("\u0750", "arabic"),
    ("\u077f", "arabic"),
    ("\u0780", "unknown"),
    ("\u089f", "unknown"),
    ("\u08a0", "arabic"),
    ("\u08ff", "arabic"),
    ("\u0900", "unknown"),
    ("\ufb4f", "unknown"),
    ("\ufb50", "arabic"),
    ("\ufdff", "arabic"),
    ("\ufe00", "unknown"),
    ("\ufe6f", "unknown"),
    ("\ufe70", "arabic"),
    ("\ufeff", "arabic"),
    ("\uff00", "unknown"),
]

# Latin share = latin / (arabic + latin); below 15 % is "arabic", above 85 %
# is "latin", and both bounds themselves are "mixed".
RATIOS = [
    (1, 6, "arabic"),  # 1/7
    (1, 5, "mixed"),  # 1/6
    (3, 18, "arabic"),  # 3/21
    (3, 17, "mixed"),  # exactly 0.15
    (17, 3, "mixed"),  # exactly 0.85
    (18, 3, "latin"),  # 18/21
    (5, 1, "mixed"),  # 5/6
    (6, 1, "latin"),  # 6/7
    (1, 1, "mixed"),
]


@pytest.mark.parametrize("text,label", LABELS + RANGE_EDGES)
def test_labels(text, label):
    assert qalamor.detect_script(text) == label


@pytest.mark.parametrize("latin,arabic,label", RATIOS)
def test_latin_share_thresholds(latin, arabic, label):
    assert qalamor.detect_script("x" * latin + AR * arabic) == label
    # Order and uncounted characters do not matter.
    interleaved = " 1é.".join(["x"] * latin + [AR] * arabic)
    assert qalamor.detect_script(interleaved) == label
    assert qalamor.detect_script(AR * arabic + "X" * latin) == label


def test_four_byte_code_points_are_ignored():
    assert qalamor.detect_script("😀" * 10 + "a") == "latin"
    assert qalamor.detect_script("𝐚𝐛" + "ب") == "arabic"
