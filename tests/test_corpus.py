"""The five text functions over every line of the real Darija corpus (Arabic
script and Arabizi), with the invariants of the property tests."""

import qalamor
from invariants import check_arabizi, check_detect_script, check_normalize, check_normalize_arabic, check_tokens


def _failures(lines, check):
    """Runs check on every line; returns the first few failures with their
    line numbers, so one report shows how widespread a fault is."""
    failures = []
    for number, line in enumerate(lines, 1):
        try:
            check(line)
        except AssertionError as error:
            failures.append(f"line {number}: {error!r}"[:300])
            if len(failures) == 5:
                break
    return failures


def test_tokenize(corpus):
    assert not _failures(corpus, lambda line: check_tokens(line, qalamor.tokenize(line)))


def test_detect_script(corpus):
    assert not _failures(corpus, lambda line: check_detect_script(line, qalamor.detect_script(line)))


def test_normalize_arabic(corpus):
    assert not _failures(corpus, lambda line: check_normalize_arabic(line, qalamor.normalize_arabic(line)))


def test_arabizi_to_arabic(corpus):
    assert not _failures(corpus, lambda line: check_arabizi(line, qalamor.arabizi_to_arabic(line)))


def test_normalize(corpus):
    assert not _failures(
        corpus, lambda line: check_normalize(line, qalamor.normalize(line), qalamor.detect_script(line))
    )
