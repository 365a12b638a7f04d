"""Repeated calls of every function, on their success and error paths, keep
neither references nor memory."""

import ctypes
import gc
import os
import sys
import tracemalloc

import pytest

import qalamor
from conftest import SANITIZED

FUNCTIONS = ["tokenize", "detect_script", "normalize_arabic", "arabizi_to_arabic", "normalize"]

# A text that takes every path of the tokenizer and the normalizers: Arabic
# with marks and elongation, Arabizi with digits and digraphs, punctuation,
# decimals, clock times, telephone numbers, web and e-mail addresses, and
# white space that is not a separator. Built at run time so it is not an
# interned constant.
SAMPLE = "".join(
    [
        "السلاااام عَلَيْكُمْ، كيـــف داير؟ ",
        "wach nta labas? 3lach la, bzaaaf! ",
        "Salam khouya (sa7bi) ",
        "9:30 3.5 ٢.٥ 06 12 34 56 78 +212612345678 ",
        "https://example.org/a?b=1, www.site.ma ",
        "me@mail.com a@b.c ",
        "a\u00a0b\u3000c 😀 ",
    ]
)
LONG = SAMPLE * 8
# One text per script, so that normalize takes each of its methods.
ARABIC = "".join(["السلاااام عَلَيْكُمْ، كيـــف داير؟ ٢.٥ ", "\u00a0"]) * 8
LATIN = "".join(["wach nta labas? 3lach la, bzaaaf! 9:30 ", "www.site.ma "]) * 8


class Weird:
    """A heap type: error messages read its name."""


class Text(str):
    pass


def _calls(text, key, value, weird):
    """Every way of calling each function, as (function, args, kwargs)."""
    calls = []
    for name in FUNCTIONS:
        f = getattr(qalamor, name)
        calls += [
            (f, (text,), {}),
            (f, (ARABIC,), {}),
            (f, (LATIN,), {}),
            (f, ("12, 3!",), {}),
            (f, (), {"text": text}),
            (f, (Text(text),), {}),
            (f, ("",), {}),
            (f, (), {}),
            (f, (text, text), {}),
            (f, (text,), {"text": value}),
            (f, (), {key: value}),
            (f, (weird,), {}),
            (f, (value,), {}),
            (f, (None,), {}),
            (f, ("a\ud800b",), {}),
        ]
    calls += [
        (qalamor.lookup, ("الدار",), {}),
        (qalamor.lookup, ("كلية",), {}),
        (qalamor.lookup, (text,), {}),
        (qalamor.lookup, (weird,), {}),
        (qalamor.analyze, (ARABIC,), {}),
        (qalamor.analyze, (text,), {"mode": "compact"}),
        (qalamor.analyze, (text,), {"fields": ["confidence", "lang", "latin", "nope", "stem"]}),
        (qalamor.analyze, (text,), {"mode": "ner"}),
        (qalamor.analyze, (LATIN,), {"mode": "codeswitch"}),
        (qalamor.analyze, (text,), {"fields": ["token", value]}),
        (qalamor.analyze, (text,), {"fields": text}),
        (qalamor.analyze, (text,), {"mode": value}),
        (qalamor.run_ner, (ARABIC,), {}),
        (qalamor.run_ner, (text,), {"labels": ["PERSON", "LOC"], "config": {"disable_temporal": True}}),
        (qalamor.run_ner, (text,), {"config": {"disable_lexicon": 1}}),
        (qalamor.run_ner, (text,), {"config": {value: True}}),
        (qalamor.run_ner, (text,), {"config": [("disable_lexicon", True)]}),
        (qalamor.run_codeswitch, (LATIN,), {}),
        (qalamor.run_codeswitch, (ARABIC,), {}),
        (qalamor.run_codeswitch, (weird,), {}),
    ]
    return calls


def _run(calls, times):
    for _ in range(times):
        for f, args, kwargs in calls:
            try:
                f(*args, **kwargs)
            except (TypeError, UnicodeEncodeError):
                pass


def _fresh_objects():
    text = "".join(["x", LONG])  # not interned
    key = "".join(["no_", "such_parameter"])
    return text, key, object(), Weird()


WARM_UP = 20 if SANITIZED else 40
TIMES = 60 if SANITIZED else 200


def _growth(calls, measure, limit):
    """How much measure() grows over TIMES rounds of the calls, after a
    warm-up. A leak grows by the same amount in every window, while the
    interpreter's caches and free lists grow in bursts until they are full
    (which, with the error paths, takes longer than the warm-up): so a window
    over the limit is measured again, up to three times, and the smallest
    growth is returned."""
    _run(calls, WARM_UP)
    smallest = None
    for _ in range(3):
        gc.collect()
        before = measure()
        _run(calls, TIMES)
        gc.collect()
        growth = measure() - before
        smallest = growth if smallest is None else min(smallest, growth)
        if smallest < limit:
            break
    return smallest


def test_arguments_keep_their_reference_counts():
    text, key, value, weird = _fresh_objects()
    calls = _calls(text, key, value, weird)
    _run(calls, WARM_UP)
    watched = [text, key, value, weird, Weird, Weird.__name__, Text]
    gc.collect()
    before = [sys.getrefcount(o) for o in watched]
    _run(calls, TIMES)
    gc.collect()
    assert [sys.getrefcount(o) for o in watched] == before


@pytest.mark.skipif(not hasattr(sys, "gettotalrefcount"), reason="needs a debug build of the interpreter")
def test_total_reference_count_does_not_grow():
    # One leaked reference on any path would add TIMES.
    assert _growth(_calls(*_fresh_objects()), sys.gettotalrefcount, TIMES) < TIMES


@pytest.mark.skipif(SANITIZED, reason="measured in the plain run; the sanitized run looks for memory errors")
def test_allocated_blocks_do_not_grow():
    # One leaked object on any single path would add TIMES blocks.
    assert _growth(_calls(*_fresh_objects()), sys.getallocatedblocks, TIMES // 2) < TIMES // 2


@pytest.mark.skipif(SANITIZED, reason="measured in the plain run; the sanitized run looks for memory errors")
def test_traced_memory_does_not_grow():
    calls = _calls(*_fresh_objects())
    tracemalloc.start()
    try:
        # The smallest object a call could leave behind (a float) takes 24
        # bytes, and most take 32 or more: one kept by one path per call
        # would add at least 24 * TIMES.
        growth = _growth(calls, lambda: tracemalloc.get_traced_memory()[0], 24 * TIMES)
    finally:
        tracemalloc.stop()
    assert growth < 24 * TIMES


class _MallInfo2(ctypes.Structure):
    _fields_ = [
        (name, ctypes.c_size_t)
        for name in (
            "arena",
            "ordblks",
            "smblks",
            "hblks",
            "hblkhd",
            "usmblks",
            "fsmblks",
            "uordblks",
            "fordblks",
            "keepcost",
        )
    ]


def _malloc_in_use():
    """Bytes handed out by the C allocator (glibc), which serves the native
    code's buffers; None where mallinfo2 is not available."""
    try:
        mallinfo2 = ctypes.CDLL(None).mallinfo2
    except (OSError, AttributeError):
        return None
    mallinfo2.restype = _MallInfo2
    info = mallinfo2()
    return info.uordblks + info.hblkhd


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer replaces the C allocator")
def test_native_heap_does_not_grow():
    if _malloc_in_use() is None:
        pytest.skip("needs glibc's mallinfo2")
    # The smallest heap chunk is 32 bytes: one lost on any path would add 32 * TIMES.
    assert _growth(_calls(*_fresh_objects()), _malloc_in_use, 8 * TIMES) < 8 * TIMES


def _resident_bytes():
    with open("/proc/self/statm") as fh:
        return int(fh.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer's quarantine holds freed memory")
@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs /proc")
def test_resident_memory_does_not_grow():
    # Native buffers (decoded text, token vectors, output strings) are not
    # seen by tracemalloc; a lost copy of the text on any path would show
    # here as several kilobytes per call.
    assert _growth(_calls(*_fresh_objects()), _resident_bytes, 1024 * 1024) < 1024 * 1024
