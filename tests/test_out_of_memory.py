"""Running out of memory: every call either returns its normal result or
raises MemoryError, prints nothing, releases what it made, and the
interpreter carries on.

Two kinds of test. In a fresh process, the address space is capped a little
above its current size and a call is given a text too large for what is left
(native allocations and result objects both fail). Inside this process, the
interpreter's own failure injection fails the k-th Python allocation of a
call, for every k up to the number the call makes.
"""

import gc
import subprocess
import sys
import textwrap

import pytest

import qalamor
from conftest import SANITIZED

try:
    import _testcapi
except ImportError:  # interpreters built without the test modules
    _testcapi = None


# ------------------------------------------------------ address space limit

_SCRIPT = textwrap.dedent("""
    import resource, sys, threading
    import qalamor

    function, margin_mb, before = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    call = getattr(qalamor, function)
    text = "سلام " * 1_000_000

    if before == "type_error":
        try:
            call(0)
        except TypeError:
            pass

    def outcome():
        try:
            call(text)
            return "result"
        except MemoryError:
            return "MemoryError"

    def vm_size():
        with open("/proc/self/status") as status:
            for line in status:
                if line.startswith("VmSize:"):
                    return int(line.split()[1]) * 1024

    results = []
    worker = None
    if before == "new_thread":
        # A thread that has never run any code of the module before memory
        # runs out. It exists before the cap, so its stack is already there.
        go = threading.Event()
        worker = threading.Thread(target=lambda: (go.wait(), results.append(outcome())))
        worker.start()

    _, hard = resource.getrlimit(resource.RLIMIT_AS)
    limit = vm_size() + margin_mb * 1024 * 1024
    resource.setrlimit(resource.RLIMIT_AS, (limit, hard))
    if worker is not None:
        go.set()
        worker.join()
    else:
        results.append(outcome())
    resource.setrlimit(resource.RLIMIT_AS, (hard, hard))

    # The interpreter carries on, and the module still works.
    assert qalamor.tokenize("salam, labas") == [
        {"text": "salam", "is_punct": False, "char_offset": 0},
        {"text": ",", "is_punct": True, "char_offset": 5},
        {"text": "labas", "is_punct": False, "char_offset": 7},
    ]
    print(results[0])
""")


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer reserves the address space a cap would limit")
@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc/self/status")
@pytest.mark.parametrize("before", ["fresh", "type_error", "new_thread"])
@pytest.mark.parametrize(
    "function, margin_mb",
    [
        ("tokenize", 150),
        ("tokenize", 200),
        ("analyze", 200),
        ("run_codeswitch", 200),
        ("run_ner", 100),
        ("arabizi_to_arabic", 100),
    ],
)
def test_address_space_exhaustion(function, margin_mb, before):
    # "fresh": the first exception the thread ever sees is thrown while memory
    # is exhausted; "type_error": one exception was thrown before.
    proc = subprocess.run(
        [sys.executable, "-c", _SCRIPT, function, str(margin_mb), before], capture_output=True, text=True, timeout=300
    )
    assert proc.returncode == 0, proc.stderr[-2000:]
    assert proc.stdout.strip() in ("result", "MemoryError")
    assert proc.stderr == ""


# ------------------------------------------ interpreter failure injection

LATIN = "salam, labas 3lik? bghit nmchi l casa f 9:30 b 50 dh"
ARABIC = "السيد أحمد مشا للدار البيضاء نهار 12 مارس وخلص 50 درهم، مزيان بزاف"

CALLS = [
    ("tokenize", (LATIN,), {}),
    ("tokenize", ("",), {}),
    ("detect_script", (ARABIC,), {}),
    ("normalize_arabic", (ARABIC,), {}),
    ("arabizi_to_arabic", (LATIN,), {}),
    ("normalize", (LATIN + " " + ARABIC,), {}),
    ("normalize", ("12, 3!",), {}),
    ("lookup", ("الكوري",), {}),
    ("lookup", ("بزاف",), {}),
    ("run_ner", (ARABIC,), {}),
    ("run_ner", (ARABIC,), {"labels": ["PERSON", "DATE"], "config": {"disable_temporal": True}}),
    ("run_codeswitch", (LATIN,), {}),
    ("run_codeswitch", (ARABIC,), {}),
    ("analyze", (ARABIC,), {}),
    ("analyze", (LATIN,), {"mode": "compact"}),
    ("analyze", (ARABIC,), {"fields": ["lang", "token", "stem", "nope"]}),
    ("analyze", (ARABIC,), {"mode": "ner"}),
    ("analyze", (LATIN,), {"mode": "codeswitch"}),
]

_FAILED = object()


def _attempt(function, args, kwargs, start, stop):
    """The call with the interpreter's allocations failing after `start` of
    them (until `stop`, or for good when `stop` is 0)."""
    _testcapi.set_nomemory(start, stop)
    try:
        return function(*args, **kwargs)
    except MemoryError:
        return _FAILED
    finally:
        _testcapi.remove_mem_hooks()


def _allocation_count(function, args, kwargs):
    """The number of interpreter allocations the call makes: the smallest
    start after which failing every allocation no longer stops it."""
    for count in range(100_000):
        if _attempt(function, args, kwargs, count, 0) is not _FAILED:
            return count
    raise AssertionError("the call never completed")


@pytest.mark.skipif(
    _testcapi is None or not hasattr(_testcapi, "set_nomemory"),
    reason="this interpreter has no allocation failure injection (_testcapi)",
)
@pytest.mark.parametrize("name, args, kwargs", CALLS, ids=[f"{name}-{i}" for i, (name, _, _) in enumerate(CALLS)])
def test_each_interpreter_allocation_fails(name, args, kwargs, capfd):
    function = getattr(qalamor, name)
    expected = function(*args, **kwargs)
    count = _allocation_count(function, args, kwargs)

    def sweep():
        failures = 0
        for k in range(count + 1):
            # The k-th allocation alone fails, then every one from the k-th on.
            for stop in (k + 1, 0):
                result = _attempt(function, args, kwargs, k, stop)
                if result is _FAILED:
                    failures += 1
                else:
                    assert result == expected, (k, stop)
        return failures

    sweep()  # fills the interpreter's own caches and free lists
    gc.collect()
    blocks = sys.getallocatedblocks()
    failures = sweep()
    gc.collect()
    grown = sys.getallocatedblocks() - blocks

    assert failures >= count  # each tail failure from k < count failed the call
    # A call that failed and kept even one object would leave `failures` of them.
    assert grown < max(8, failures // 4), (grown, failures)
    assert function(*args, **kwargs) == expected
    out, err = capfd.readouterr()
    assert (out, err) == ("", "")
