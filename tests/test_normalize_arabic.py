"""normalize_arabic(): alef and yeh forms folded, diacritics and tatweel
removed, spaces and repeated Arabic letters collapsed, ends trimmed."""

import pytest

import qalamor

CASES = [
    # Empty results.
    ("", ""),
    ("     ", ""),
    ("\u064b\u064c\u064d\u064e\u064f\u0650\u0651\u0652\u0653\u065f", ""),
    ("ـــ", ""),
    ("\u0670", ""),
    (" \u064e ـ ", ""),
    # Letter forms.
    ("أنا", "انا"),
    ("إن", "ان"),
    ("آمين", "امين"),
    ("علی", "علي"),
    ("مَدْرَسَة", "مدرسة"),
    ("كتـــاب", "كتاب"),
    ("\u0627\u0670\u0644", "ال"),
    # Left alone: teh marbuta, alef maksura, hamza forms, alef wasla, the
    # Maghrebi and Persian letters, digits, Latin case.
    ("مدرسة", "مدرسة"),
    ("على", "على"),
    ("ء ؤ ئ ٱ ڤ ک ڭ گ ݣ", "ء ؤ ئ ٱ ڤ ک ڭ گ ݣ"),
    ("١٢٣ 123 ۱۲۳", "١٢٣ 123 ۱۲۳"),
    ("Salam Labas", "Salam Labas"),
    ("ب\x00ب", "ب\x00ب"),
    # Repeated letters: every run of two or more identical Arabic letters.
    ("بزااف", "بزاف"),
    ("بزاااااااف", "بزاف"),
    ("اللي", "الي"),
    ("الله", "اله"),
    ("ب ب", "ب ب"),
    # Folding and removal happen before collapsing.
    ("\u0628\u0651\u0628", "\u0628"),
    ("أا", "ا"),
    ("آأإا", "ا"),
    ("بـب", "ب"),
    # Arabic punctuation and Extended Arabic-Indic digits collapse;
    # Arabic-Indic digits, Latin letters, ASCII punctuation and symbols do not.
    ("،،", "،"),
    ("؟؟؟", "؟"),
    ("۱۱", "۱"),
    ("١١", "١١"),
    ("!!!", "!!!"),
    ("cooool", "cooool"),
    ("😀😀", "😀😀"),
    ("\ufefb\ufefb", "\ufefb"),
    # Spaces: interior runs shrink to one; other white space is only trimmed.
    ("ا   ب", "ا ب"),
    ("aa  bb", "aa bb"),
    ("ا\tب\nج", "ا\tب\nج"),
    ("ا \t ب", "ا \t ب"),
    (" \t\nسلام\u00a0 ", "سلام"),
    ("\u3000\u2028\x85سلام\u2029\x0b\x0c", "سلام"),
    # Characters that are not White_Space are not trimmed.
    ("\u200bسلام\u200b", "\u200bسلام\u200b"),
    ("\x1cسلام\x1f", "\x1cسلام\x1f"),
    ("\ufeffسلام", "\ufeffسلام"),
    # Removal can expose white space at an end, which is then trimmed.
    ("ب \u064e", "ب"),
    # Results of every string width, and texts longer than a line (512 bytes).
    ("  café  ", "café"),
    ("ا", "ا"),
    ("é", "é"),
    ("بزاف 😀", "بزاف 😀"),
    ("بب" * 300, "ب"),
    (" ب ت" * 300, " ".join("بت" * 300)),
    ("ثلاثة  ٣" * 100 + " 😀", "ثلاثة ٣" * 100 + " 😀"),
]


@pytest.mark.parametrize("text,expected", CASES)
def test_normalize_arabic(text, expected):
    assert qalamor.normalize_arabic(text) == expected
