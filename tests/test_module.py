"""The module surface: attributes, signatures, argument binding and the
conversion errors shared by every function."""

import inspect
import sys

import pytest

import qalamor

ALL = [
    "analyze",
    "run_ner",
    "run_codeswitch",
    "lookup",
    "normalize_arabic",
    "arabizi_to_arabic",
    "normalize",
    "tokenize",
    "detect_script",
    "__version__",
]

SIGNATURES = {
    "analyze": "(phrase, mode=None, fields=None)",
    "run_ner": "(phrase, labels=None, config=None)",
    "run_codeswitch": "(phrase)",
    "lookup": "(word)",
    "normalize_arabic": "(text)",
    "arabizi_to_arabic": "(text)",
    "normalize": "(text)",
    "tokenize": "(text)",
    "detect_script": "(text)",
}

TEXT_FUNCTIONS = ["normalize_arabic", "arabizi_to_arabic", "normalize", "tokenize", "detect_script"]
FIRST_PARAM = {
    "analyze": "phrase",
    "run_ner": "phrase",
    "run_codeswitch": "phrase",
    "lookup": "word",
    **{name: "text" for name in TEXT_FUNCTIONS},
}


def test_module_attributes():
    assert qalamor.__name__ == "qalamor"
    assert qalamor.__version__ == "0.15.0"
    assert qalamor.__all__ == ALL
    assert qalamor.__doc__ == ""
    assert not hasattr(qalamor, "InternalError")


def test_version_comes_from_the_project_metadata():
    from importlib.metadata import version

    assert qalamor.__version__ == version("qalamor")


@pytest.mark.parametrize("name,signature", SIGNATURES.items())
def test_function_signatures(name, signature):
    function = getattr(qalamor, name)
    assert str(inspect.signature(function)) == signature
    assert function.__doc__ is None
    assert function.__self__ is qalamor
    assert function.__module__ == "qalamor"


def test_reimport_returns_the_same_module():
    spec = qalamor.__spec__
    module = spec.loader.create_module(spec)
    assert module is qalamor


@pytest.mark.parametrize(
    "call,message",
    [
        (lambda: qalamor.tokenize(), "tokenize() missing 1 required positional argument: 'text'"),
        (lambda: qalamor.analyze(), "analyze() missing 1 required positional argument: 'phrase'"),
        (lambda: qalamor.analyze(mode="x"), "analyze() missing 1 required positional argument: 'phrase'"),
        (lambda: qalamor.tokenize("a", "b"), "tokenize() takes 1 positional arguments but 2 were given"),
        (lambda: qalamor.lookup("a", "b", "c"), "lookup() takes 1 positional arguments but 3 were given"),
        (
            lambda: qalamor.analyze("a", None, None, None),
            "analyze() takes from 1 to 3 positional arguments but 4 were given",
        ),
        (
            lambda: qalamor.run_ner("a", None, None, None, None),
            "run_ner() takes from 1 to 3 positional arguments but 5 were given",
        ),
        (lambda: qalamor.tokenize("a", text="b"), "tokenize() got multiple values for argument 'text'"),
        (lambda: qalamor.analyze("a", None, mode="b"), "analyze() got multiple values for argument 'mode'"),
        (lambda: qalamor.lookup(text="x"), "lookup() got an unexpected keyword argument 'text'"),
        (lambda: qalamor.tokenize(**{"\ud800": 1}), "tokenize() got an unexpected keyword argument '\ud800'"),
        (lambda: qalamor.detect_script(5), "argument 'text': 'int' object cannot be converted to 'str'"),
        (lambda: qalamor.detect_script(None), "argument 'text': 'NoneType' object cannot be converted to 'str'"),
        (lambda: qalamor.lookup(b"x"), "argument 'word': 'bytes' object cannot be converted to 'str'"),
        (lambda: qalamor.analyze("x", mode=3), "argument 'mode': 'int' object cannot be converted to 'str'"),
        (lambda: qalamor.analyze("x", fields="token"), "argument 'fields': a str cannot be converted to a list of str"),
        (lambda: qalamor.analyze("x", fields=5), "argument 'fields': 'int' object cannot be converted to 'Sequence'"),
        (
            lambda: qalamor.analyze("x", fields={"token": 1}),
            "argument 'fields': 'dict' object cannot be converted to 'Sequence'",
        ),
        (
            lambda: qalamor.analyze("x", fields=("token", 1)),
            "argument 'fields': 'int' object cannot be converted to 'str'",
        ),
        (
            lambda: qalamor.run_ner("x", labels="PERSON"),
            "argument 'labels': a str cannot be converted to a list of str",
        ),
    ],
)
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_arguments_are_bound_positionally_or_by_keyword():
    assert qalamor.tokenize(text="abc") == qalamor.tokenize("abc")
    assert qalamor.detect_script(text="abc") == "latin"


def test_first_failure_stops_conversion():
    # phrase is converted before mode, mode before fields.
    with pytest.raises(TypeError, match="^argument 'phrase'"):
        qalamor.analyze(1, mode=2, fields=3)
    with pytest.raises(TypeError, match="^argument 'mode'"):
        qalamor.analyze("x", mode=2, fields=3)


@pytest.mark.parametrize("name", TEXT_FUNCTIONS + ["lookup", "analyze", "run_ner", "run_codeswitch"])
def test_lone_surrogate_gives_the_interpreters_encode_error(name):
    with pytest.raises(UnicodeEncodeError):
        getattr(qalamor, name)("\ud800")


class Text(str):
    pass


@pytest.mark.parametrize("name", TEXT_FUNCTIONS)
def test_str_subclass_is_accepted(name):
    function = getattr(qalamor, name)
    assert function(Text("Salam, labas?")) == function("Salam, labas?")


@pytest.mark.parametrize("fields", [["token"], ("token",), [Text("token")]])
def test_fields_items_may_be_str_subclasses_and_any_sequence(fields):
    assert qalamor.analyze("x y", fields=fields) == [{"token": "x"}, {"token": "y"}]


class ExplodingSequence:
    """A sequence whose iteration raises: the error is a conversion failure."""

    def __init__(self, error):
        self.error = error

    def __len__(self):
        raise ValueError("no length")

    def __getitem__(self, i):
        raise self.error


def test_errors_raised_while_iterating_a_list_argument():
    cause = KeyError("inner")
    err = TypeError("bad item")
    err.__cause__ = cause
    with pytest.raises(TypeError) as info:
        qalamor.analyze("x", fields=ExplodingSequence(err))
    assert str(info.value) == "argument 'fields': bad item"
    assert info.value.__cause__ is cause

    # A TypeError subclass and other error types pass through unchanged.
    class MyTypeError(TypeError):
        pass

    with pytest.raises(MyTypeError, match="^own$"):
        qalamor.analyze("x", fields=ExplodingSequence(MyTypeError("own")))
    with pytest.raises(RuntimeError, match="^boom$"):
        qalamor.analyze("x", fields=ExplodingSequence(RuntimeError("boom")))


class ClaimsToBeHuge:
    """A sequence whose length claims far more items than it yields."""

    def __init__(self, items):
        self.items = items

    def __len__(self):
        return sys.maxsize

    def __getitem__(self, i):
        return self.items[i]


@pytest.mark.parametrize(
    "fields, outcome",
    [
        # The claimed length is not taken as a size to allocate: the items decide.
        (ClaimsToBeHuge(["token", "index"]), [{"token": "x", "index": 0}]),
        (ClaimsToBeHuge([]), [{}]),
        (range(10**12), "argument 'fields': 'int' object cannot be converted to 'str'"),
    ],
)
def test_list_argument_with_a_huge_claimed_length(fields, outcome):
    if isinstance(outcome, str):
        with pytest.raises(TypeError) as info:
            qalamor.analyze("x", fields=fields)
        assert str(info.value) == outcome
        with pytest.raises(TypeError, match="^argument 'labels': 'int' object"):
            qalamor.run_ner("x", labels=fields)
    else:
        assert qalamor.analyze("x", fields=fields) == outcome


# The call runs once with no failure, then again with only the first Python
# object allocation failing, which is the first object of its result.
RESULT_FAILURE = """
import sys, _testcapi, qalamor
call = eval("lambda: " + sys.argv[1])
call()
_testcapi.set_nomemory(0, 1)
try:
    call()
except BaseException as error:
    _testcapi.remove_mem_hooks()
    print(type(error).__name__, type(error).__mro__[1].__name__, error.args)
else:
    _testcapi.remove_mem_hooks()
    print("no failure")
"""


@pytest.mark.parametrize(
    "call",
    [
        'qalamor.tokenize("a b")',
        'qalamor.lookup("bzaf")',
        'qalamor.analyze("bzaf", mode="codeswitch")',
        'qalamor.run_codeswitch("bzaf")',
    ],
)
def test_result_object_that_cannot_be_created(call):
    # The interpreter's own MemoryError is raised as it is, and nothing is
    # printed: running out of memory is no internal failure of the module.
    pytest.importorskip("_testcapi")
    import subprocess

    out = subprocess.run([sys.executable, "-c", RESULT_FAILURE, call], capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    assert out.stdout.strip() == "MemoryError Exception ()"
    assert out.stderr == ""


def test_a_second_interpreter_is_refused():
    interpreters = pytest.importorskip("_interpreters")
    if not hasattr(interpreters, "run_string"):
        pytest.skip("no way to run code in a sub-interpreter")
    code = """
import _interpreters, qalamor
interp = _interpreters.create("legacy")
failure = _interpreters.run_string(interp, "import qalamor")
_interpreters.destroy(interp)
print(failure.type.__name__, "|", failure.msg)
print(qalamor.tokenize("still fine")[0]["text"])
"""
    import subprocess

    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    refusal, still = out.stdout.strip().splitlines()
    name, message = refusal.split(" | ")
    assert name == "ImportError"
    assert "sub-interpreters" in message
    assert still == "still"


@pytest.mark.parametrize("name", TEXT_FUNCTIONS)
def test_results_are_fresh_objects(name):
    function = getattr(qalamor, name)
    first, second = function("Salam, labas?"), function("Salam, labas?")
    assert first == second
    if isinstance(first, (list, dict)):
        assert first is not second


FIRST_CALLS = [
    # Each builds a resource on its first call: the Arabizi dictionary, the
    # lexicon, the semantic vocabulary, the gazetteers.
    'qalamor.arabizi_to_arabic("wach nta labas")',
    'qalamor.lookup("الدار")["entries"]',
    'qalamor.analyze("5 دراهم")',
    'qalamor.run_ner("مشيت لمراكش مع محمد المغربي")',
    'qalamor.run_codeswitch("bghit telephone")',
]


@pytest.mark.parametrize("call", FIRST_CALLS)
def test_first_calls_from_two_threads_agree(call):
    code = f"""
import threading, qalamor
results = [None, None]
barrier = threading.Barrier(2)
def work(i):
    barrier.wait()
    results[i] = {call}
threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
for t in threads: t.start()
for t in threads: t.join()
assert results[0] is not None and results[0] == results[1], results
assert results[0] == {call}, results
print("ok")
"""
    import subprocess

    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    assert out.stdout.strip() == "ok"


@pytest.mark.skipif(sys.platform != "linux", reason="uses /proc and RLIMIT_AS")
def test_native_allocation_failure_raises_memory_error():
    # A text whose native working copies cannot be allocated under a tight
    # address-space limit: the call fails with MemoryError, releases what it
    # had, and the interpreter carries on. The limit leaves less room than the
    # text's own size, so that even a single working copy of it fails.
    from conftest import SANITIZED

    if SANITIZED:
        pytest.skip("AddressSanitizer reserves address space of its own")
    code = """
import resource, qalamor
text = "ab " * 20_000_000
qalamor.tokenize("warm up")
with open("/proc/self/statm") as fh:
    vm = int(fh.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (vm + 16 * 1024 * 1024, resource.RLIM_INFINITY))
for function in (qalamor.normalize_arabic, qalamor.tokenize):
    try:
        function(text)
    except MemoryError:
        print("MemoryError")
resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
print(qalamor.detect_script("still fine"))
"""
    import subprocess

    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert out.returncode == 0, out.stderr
    assert out.stdout.split() == ["MemoryError", "MemoryError", "latin"]
