"""normalize(): the method follows the script of the text."""

import pytest

import qalamor

CASES = [
    ("", "", "unknown", "none"),
    # No letters: returned as given, without trimming or collapsing.
    ("  12,  3!  ", "  12,  3!  ", "unknown", "none"),
    ("😀😀", "😀😀", "unknown", "none"),
    ("مَدْرَسَة", "مدرسة", "arabic", "normalize_arabic"),
    (" بزااف  بزاف ", "بزاف بزاف", "arabic", "normalize_arabic"),
    # Arabic-Indic digits are Arabic code points, so they are trimmed.
    ("  ١٢  ", "١٢", "arabic", "normalize_arabic"),
    ("wach nta labas", "واش نتا لاباس", "latin", "arabizi_to_arabic"),
    ("Labas?", "لاباس؟", "latin", "arabizi_to_arabic"),
    ("3la", "على", "latin", "arabizi_to_arabic"),
    # Dictionary values keep their hamza under "latin" ...
    ("ana", "أنا", "latin", "arabizi_to_arabic"),
    # ... but a mixed text is transliterated and then normalized.
    ("ana مزيان", "انا مزيان", "mixed", "mixed"),
    ("x بزااف", "كس بزاف", "mixed", "mixed"),
    # One Latin letter against six Arabic ones is "arabic": no transliteration.
    ("x بزاااف", "x بزاف", "arabic", "normalize_arabic"),
]


@pytest.mark.parametrize("text,normalized,script,method", CASES)
def test_normalize(text, normalized, script, method):
    result = qalamor.normalize(text)
    assert list(result.items()) == [
        ("original", text),
        ("normalized", normalized),
        ("script", script),
        ("method", method),
    ]
