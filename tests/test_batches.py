"""qalamor_plus over many texts: ``Pipeline.pipe`` (results in order from a pool of
threads, bounded reading of the input, errors naming the item, workers stopped
when the consumer stops) and ``Pipeline.table`` (Arrow rows equal to the module's
results, read through pyarrow, Polars and DuckDB)."""

import gc
import itertools
import json
import os
import subprocess
import sys

import pytest
import qalamor
from qalamor_plus import Pipeline, ResultTable, UnknownNameError

from conftest import FUNCTIONS, SANITIZED, corpus_lines

# Texts that matter at the edges besides the corpus: empty, blank, one
# punctuation mark, digits, emoji, both scripts, a long line.
EDGE_TEXTS = [
    "",
    "   ",
    "؟",
    "2024 / 12 / 14",
    "😀 zwin bzaf 😀",
    "mchit l Casablanca m3a Mohammed o Fatima",
    "مشيت للرباط مع محمد نهار الجمعة",
    "salam " * 400,
]

# Each function with the options worth running it with.
CALLS = [(name, {}) for name in FUNCTIONS] + [
    ("analyze", {"mode": "compact"}),
    ("analyze", {"mode": "ner"}),
    ("analyze", {"mode": "codeswitch"}),
    ("analyze", {"fields": ["token", "lang", "latin", "category", "entries"]}),
    ("run_ner", {"labels": ["PERSON", "LOC"]}),
    ("run_ner", {"config": {"disable_lexicon": True, "disable_ner_triggers": True}}),
]


def call_id(call):
    name, options = call
    return name + "".join(f"-{key}" for key in options)


@pytest.fixture(scope="module")
def pipeline():
    return Pipeline()


@pytest.fixture(scope="module")
def texts():
    # Development lines only (the first 400 of each file), with the edge texts.
    return corpus_lines(limit=400) + EDGE_TEXTS


def thread_count():
    return len(os.listdir("/proc/self/task"))


# ------------------------------------------------------------------- pipe


@pytest.mark.parametrize("threads", [1, 2])
@pytest.mark.parametrize("call", CALLS, ids=call_id)
def test_pipe_gives_the_modules_results_in_order(pipeline, texts, call, threads):
    name, options = call
    expected = [getattr(qalamor, name)(text, **options) for text in texts]
    assert list(pipeline.pipe(texts, name, threads=threads, **options)) == expected


@pytest.mark.parametrize(
    "make",
    [
        pytest.param(lambda items: iter(items), id="iterator"),
        pytest.param(lambda items: (item for item in items), id="generator"),
        pytest.param(lambda items: tuple(items), id="tuple"),
    ],
)
def test_pipe_takes_any_iterable(pipeline, make):
    items = [f"mchit l dar {i}" for i in range(1000)]
    assert list(pipeline.pipe(make(items), "tokenize")) == [qalamor.tokenize(t) for t in items]


def test_pipe_takes_a_pandas_series(pipeline):
    pandas = pytest.importorskip("pandas")
    items = ["salam", "مرحبا بيك", "wach labas?"]
    assert list(pipeline.pipe(pandas.Series(items), "run_ner")) == [qalamor.run_ner(t) for t in items]


def test_pipe_over_nothing_gives_nothing(pipeline):
    assert list(pipeline.pipe([], "run_ner")) == []


@pytest.mark.parametrize(
    ("bad", "error", "message"),
    [
        (None, TypeError, "'texts' item at index 600 must be a str, not NoneType"),
        (b"salam", TypeError, "'texts' item at index 600 must be a str, not bytes"),
        (float("nan"), TypeError, "'texts' item at index 600 must be a str, not float"),
        ("sa\ud800lam", UnicodeEncodeError, "surrogates not allowed"),
    ],
)
@pytest.mark.parametrize("threads", [1, 2])
def test_pipe_bad_item_is_named_after_the_results_before_it(pipeline, bad, error, message, threads):
    items = [f"text {i}" for i in range(600)] + [bad] + ["never reached"]
    given = []
    with pytest.raises(error, match=message) as raised:
        for result in pipeline.pipe(items, "detect_script", threads=threads):
            given.append(result)
    assert given == ["latin"] * 600
    if error is UnicodeEncodeError:
        assert "in 'texts' item at index 600" in raised.value.__notes__


def test_pipe_stops_reading_and_working_when_the_consumer_breaks(pipeline):
    before = thread_count()
    pulled = itertools.count()

    def endless():
        for i in pulled:
            yield f"mchit l Casablanca {i}"

    results = pipeline.pipe(endless(), "run_ner", threads=2)
    for i, _ in enumerate(results):
        if i == 1000:
            break
    # A few batches beyond what was used are read; not the endless rest.
    assert next(pulled) < 1000 + 4 * 256
    del results
    gc.collect()
    assert thread_count() == before


def test_pipe_stops_its_workers_on_an_exception_in_the_consumer(pipeline):
    before = thread_count()
    with pytest.raises(KeyError):
        for result in pipeline.pipe((f"salam {i}" for i in range(100_000)), "tokenize", threads=2):
            if result[0]["text"] == "salam":
                raise KeyError("stop")
    gc.collect()
    assert thread_count() == before


@pytest.mark.parametrize("threads", [1, 2])
def test_pipe_passes_on_an_exception_of_the_input_after_the_results_before_it(pipeline, threads):
    def failing():
        yield from [f"text {i}" for i in range(600)]
        raise OSError("the file went away")

    before = thread_count()
    given = []
    with pytest.raises(OSError, match="went away"):
        for result in pipeline.pipe(failing(), "detect_script", threads=threads):
            given.append(result)
    assert given == ["latin"] * 600
    gc.collect()
    assert thread_count() == before


def test_pipe_keeps_no_reference_to_its_texts(pipeline):
    items = [f"wach {i} labas" for i in range(2000)]
    counts = [sys.getrefcount(item) for item in items]
    for _ in pipeline.pipe(items, "analyze", threads=2):
        pass
    stopped = pipeline.pipe(items, "analyze", threads=2)
    next(stopped)
    stopped.close()
    never_started = pipeline.pipe(items, "analyze")
    del never_started
    gc.collect()
    assert [sys.getrefcount(item) for item in items] == counts


def test_pipe_results_of_a_taught_pipeline(texts):
    taught = Pipeline(person_names=["Zakaria"], places=["Tamesna"])
    items = ["mchit l Tamesna m3a Zakaria"] + texts[:50]
    assert list(taught.pipe(items, "run_ner", threads=2)) == [taught.run_ner(t) for t in items]


# A batch worker remembers what it worked out about each word of run_ner's texts
# (its stem, shape, word classes and recognizer facts), for one knowledge and one
# configuration: whatever the switches, a word met again must get what the
# per-text call finds for it.
NER_SWITCHES = ["disable_lexicon", "disable_morphology", "disable_semantic", "disable_temporal", "disable_ner_triggers"]


@pytest.mark.parametrize("config", [None] + [{switch: True} for switch in NER_SWITCHES], ids=str)
@pytest.mark.parametrize("knowledge", ["standard", "extended"])
def test_pipe_run_ner_gives_the_per_text_results_under_every_switch(texts, knowledge, config):
    pipeline = Pipeline(knowledge=knowledge)
    expected = [pipeline.run_ner(text, config=config) for text in texts]
    assert list(pipeline.pipe(texts, "run_ner", threads=2, config=config)) == expected


def test_pipe_run_ner_over_more_distinct_words_than_a_worker_remembers(pipeline):
    # 40,000 distinct made-up words, with and without an article or a teh marbuta
    # (whose stems the lexicon lookup may strip), among words the recognizer
    # knows: the made-up words push each other and the known words out of the
    # worker's memory, and the known words come back on every line.
    letters = "بتجدرسعفقكلمنهوي"
    made_up = ["".join(letters) for letters in itertools.islice(itertools.product(letters, repeat=4), 40_000)]
    shapes = ["{}", "ال{}", "{}ة", "و{}"]
    words = [shapes[i % len(shapes)].format(word) for i, word in enumerate(made_up)]
    known = "مشا محمد للرباط مع الملك فالمدرسة 3 ساعات"
    items = [" ".join(words[i : i + 40]) + " " + known for i in range(0, len(words), 40)]
    items += items[:100]
    expected = [qalamor.run_ner(text) for text in items]
    assert list(pipeline.pipe(items, "run_ner", threads=1)) == expected


class _RunnerSpy:
    """Stands for a pipeline's knowledge and notes the size of each pool it makes."""

    def __init__(self, knowledge):
        self._knowledge = knowledge
        self.pools = []

    def __getattr__(self, name):
        return getattr(self._knowledge, name)

    def runner(self, *arguments):
        runner = self._knowledge.runner(*arguments)
        self.pools.append(runner.threads)
        return runner


@pytest.mark.parametrize(
    ("processors", "threads", "pipe_pool", "table_pool"),
    [
        # pipe leaves the calling thread, which builds the result objects, a processor
        (4, None, 3, 4),
        (2, None, 1, 2),
        (1, None, 1, 1),
        # a count asked for is kept
        (4, 2, 2, 2),
        (1, 3, 3, 3),
    ],
)
def test_default_pools_leave_pipe_s_caller_a_processor(monkeypatch, processors, threads, pipe_pool, table_pool):
    pipeline = Pipeline()
    spy = _RunnerSpy(pipeline._knowledge)
    pipeline._knowledge = spy
    if hasattr(os, "sched_getaffinity"):
        monkeypatch.setattr(os, "sched_getaffinity", lambda pid: set(range(processors)))
    else:
        monkeypatch.setattr(os, "cpu_count", lambda: processors)
    texts = ["salam 3la Mohamed", "مشيت للرباط"]
    assert list(pipeline.pipe(texts, "run_ner", threads=threads)) == [qalamor.run_ner(t) for t in texts]
    assert pipeline.table(texts, "run_ner", threads=threads).num_rows == 1
    assert spy.pools == [pipe_pool, table_pool]


@pytest.mark.parametrize(
    ("arguments", "error", "message"),
    [
        (("salam", "tokenize"), TypeError, "'texts' must be an iterable of strings, not str"),
        ((["salam"], "run_nre"), UnknownNameError, "did you mean 'run_ner'"),
        ((["salam"], "run_ner", {"labels": ["PERSN"]}), UnknownNameError, "did you mean 'PERSON'"),
        ((["salam"], "analyze", {"mode": "compakt"}), UnknownNameError, "did you mean 'compact'"),
        ((["salam"], "tokenize", {"labels": ["PERSON"]}), TypeError, "unexpected keyword argument 'labels'"),
        ((["salam"], "run_ner", {"labels": "PERSON"}), TypeError, "argument 'labels'"),
        ((["salam"], "tokenize", {"threads": 0}), ValueError, "'threads' must be from 1 to 1024, not 0"),
        ((["salam"], "tokenize", {"threads": 100_000}), ValueError, "'threads' must be from 1 to 1024, not 100000"),
        ((["salam"], "tokenize", {"threads": "2"}), TypeError, "'threads' must be an int"),
    ],
)
@pytest.mark.parametrize("method", ["pipe", "table"])
def test_wrong_arguments_are_refused_at_the_call(pipeline, method, arguments, error, message):
    texts, function, *rest = arguments
    options = rest[0] if rest else {}
    with pytest.raises(error, match=message):
        getattr(pipeline, method)(texts, function, **options)


# A process whose address space has room for little more than what it uses:
# a pool of many threads cannot have their stacks.
NO_ROOM_FOR_THREADS = """
import resource
from qalamor_plus import Pipeline

pipeline = Pipeline()
pipeline.table(["salam"], "tokenize", threads=1)
with open("/proc/self/statm") as statm:
    used = int(statm.read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (64 << 20), resource.RLIM_INFINITY))
for method in ("pipe", "table", "json_lines"):
    try:
        list(getattr(pipeline, method)(["salam"], "tokenize", threads=1000))
    except RuntimeError as error:
        print(method, error)
print(pipeline.table(["salam khouya"], "tokenize", threads=1).num_rows)
"""


@pytest.mark.skipif(SANITIZED, reason="AddressSanitizer cannot run under an address-space limit")
def test_a_pool_the_system_cannot_start_raises_runtime_error():
    # As Python's own threads do when the system starts no more, and the
    # pipeline still works with fewer.
    result = subprocess.run([sys.executable, "-c", NO_ROOM_FOR_THREADS], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    *failures, rows = result.stdout.splitlines()
    assert [line.split(" ", 1)[0] for line in failures] == ["pipe", "table", "json_lines"]
    assert all(" cannot start 1000 threads: " in line for line in failures)
    assert rows == "2"


@pytest.mark.parametrize("call", CALLS, ids=call_id)
def test_json_lines_are_json_dumps_of_the_modules_results(pipeline, texts, call):
    name, options = call
    items = texts + ['"quoted" \\ back\tslash \x01', "\u2028 \U0001f600"]
    expected = "".join(json.dumps(getattr(qalamor, name)(t, **options), ensure_ascii=False) + "\n" for t in items)
    chunks = list(pipeline.json_lines(items, name, threads=2, **options))
    assert len(chunks) > 1 and b"".join(chunks) == expected.encode("utf-8")


def test_json_lines_take_names_as_the_module_does_when_not_strict(pipeline):
    items = ["mchit l Casablanca m3a Mohammed", "سلام"]
    with pytest.raises(UnknownNameError):
        pipeline.json_lines(items, "run_ner", labels=["PERSN"])
    with pytest.raises(TypeError, match="'strict' must be a bool, not str"):
        pipeline.json_lines(items, "run_ner", strict="no", labels=["PERSN"])
    lenient = b"".join(pipeline.json_lines(items, "run_ner", strict=False, labels=["PERSN"]))
    assert lenient.decode().splitlines() == [
        json.dumps(qalamor.run_ner(t, labels=["PERSN"]), ensure_ascii=False) for t in items
    ]


# ------------------------------------------------------------------ table


def expected_rows(name, texts, rows=None, **options):
    """The module's results as the rows of the table, each with its text's index."""
    table = []
    for index, text in enumerate(texts):
        result = getattr(qalamor, name)(text, **options)
        if name == "detect_script":
            items = [{"script": result}]
        elif name == "normalize_arabic":
            items = [{"normalized": result}]
        elif name == "arabizi_to_arabic":
            items = [{"arabic": result}]
        elif name in ("normalize", "lookup"):
            items = [result]
        elif isinstance(result, list):
            items = result
        elif "entities" in result:
            items = result[rows or "entities"]
        elif rows == "stats":
            items = [result["stats"]]
        else:
            items = result[rows or "tokens"]
        table.extend({"text_index": index, **item} for item in items)
    return table


TABLES = [(name, options, None) for name, options in CALLS] + [
    ("run_ner", {}, "tokens"),
    ("run_codeswitch", {}, "spans"),
    ("run_codeswitch", {}, "stats"),
    ("analyze", {"mode": "ner"}, "tokens"),
    ("analyze", {"mode": "codeswitch"}, "stats"),
]


def table_id(case):
    name, options, rows = case
    return call_id((name, options)) + (f"-{rows}" if rows else "")


def read_pyarrow(table):
    pyarrow = pytest.importorskip("pyarrow")
    return pyarrow.table(table).to_pylist()


def read_polars(table):
    polars = pytest.importorskip("polars")
    return polars.DataFrame(table).to_dicts()


def read_duckdb(table):
    duckdb = pytest.importorskip("duckdb")
    results = table  # noqa: F841 - DuckDB finds the table by its variable name
    relation = duckdb.sql("select * from results")
    return [dict(zip(relation.columns, row)) for row in relation.fetchall()]


READERS = [read_pyarrow, read_polars, read_duckdb]


@pytest.mark.parametrize("read", READERS, ids=lambda read: read.__name__.removeprefix("read_"))
@pytest.mark.parametrize("case", TABLES, ids=table_id)
def test_table_rows_are_the_modules_results(pipeline, texts, case, read):
    name, options, rows = case
    table = pipeline.table(texts, name, threads=2, rows=rows, **options)
    assert read(table) == expected_rows(name, texts, rows, **options)


def test_table_types(pipeline):
    pyarrow = pytest.importorskip("pyarrow")
    entities = pyarrow.table(pipeline.table(["mchit l Casablanca m3a Mohammed"], "run_ner")).schema
    label = pyarrow.dictionary(pyarrow.int32(), pyarrow.string())
    assert entities.field("text_index").type == pyarrow.int64()
    assert entities.field("entity_type").type == label
    assert entities.field("start").type == entities.field("end").type == pyarrow.int32()
    assert entities.field("token_indices").type == pyarrow.list_(pyarrow.field("item", pyarrow.int32(), False))
    tokens = pyarrow.table(pipeline.table(["salam"], "analyze")).schema
    assert tokens.field("semantic").type == label and tokens.field("semantic").nullable
    assert tokens.field("stem").nullable and not tokens.field("token").nullable
    entry = tokens.field("entries").type.value_type
    assert [f.name for f in entry] == ["lang", "latin_word", "prob", "category"]
    assert entry.field("lang").type == label and entry.field("latin_word").nullable


@pytest.mark.parametrize("read", READERS, ids=lambda read: read.__name__.removeprefix("read_"))
@pytest.mark.parametrize(
    "items",
    [pytest.param([], id="no-text"), pytest.param(["", "   ", "؟"], id="texts-without-entities")],
)
def test_table_without_rows_keeps_its_columns(pipeline, items, read):
    table = pipeline.table(items, "run_ner")
    assert len(table) == 0 and read(table) == []
    pyarrow = pytest.importorskip("pyarrow")
    assert pyarrow.table(table).column_names == table.column_names[:]
    assert table.column_names[:3] == ["text_index", "text", "entity_type"]


def test_table_refuses_a_bad_text_and_names_it(pipeline):
    with pytest.raises(TypeError, match="index 2 must be a str, not int"):
        pipeline.table(["salam", "labas", 3], "run_ner")
    with pytest.raises(UnicodeEncodeError):
        pipeline.table(["salam", "\udc80"], "tokenize")


@pytest.mark.parametrize(
    ("name", "options", "rows", "message"),
    [
        ("run_ner", {}, "spans", "unknown rows 'spans'"),
        ("run_codeswitch", {}, "span", "did you mean 'spans'"),
        ("tokenize", {}, "texts", "unknown rows 'texts'"),
        ("analyze", {"mode": "compact"}, "stats", "unknown rows 'stats'"),
    ],
)
def test_table_rows_must_exist_for_the_function(pipeline, name, options, rows, message):
    with pytest.raises(UnknownNameError, match=message):
        pipeline.table(["salam"], name, rows=rows, **options)


def test_table_reads_again_and_outlives_its_pipeline(texts):
    pyarrow = pytest.importorskip("pyarrow")
    taught = Pipeline(places=["Tamesna"])
    table = taught.table(["mchit l Tamesna"] + texts, "run_codeswitch", rows="spans")
    first = pyarrow.table(table)
    del taught
    gc.collect()
    assert pyarrow.table(table).equals(first)
    assert len(table) == first.num_rows and table.nbytes > 0
    assert isinstance(table, ResultTable) and "run_codeswitch spans" in repr(table)


def test_table_of_many_texts_comes_in_several_batches(pipeline):
    pyarrow = pytest.importorskip("pyarrow")
    items = ["mchit l dar o rje3t"] * 20_000  # five tokens each: 100,000 rows
    reader = pyarrow.RecordBatchReader.from_stream(pipeline.table(items, "tokenize"))
    batches = list(reader)
    assert len(batches) > 1
    assert sum(batch.num_rows for batch in batches) == 100_000
    last = batches[-1].to_pylist()[-1]
    assert last == {"text_index": 19_999, **qalamor.tokenize(items[-1])[-1]}


# ------------------------------------------------------------- IPC streams


@pytest.mark.parametrize("case", TABLES, ids=table_id)
def test_ipc_stream_reads_back_as_the_table(pipeline, texts, case):
    ipc = pytest.importorskip("pyarrow.ipc")
    pyarrow = pytest.importorskip("pyarrow")

    name, options, rows = case
    table = pipeline.table(texts, name, rows=rows, **options)
    read = ipc.open_stream(table.ipc_stream()).read_all()
    read.validate(full=True)
    assert read.equals(pyarrow.table(table))


@pytest.mark.parametrize(
    "items",
    [
        pytest.param([], id="no-text"),
        pytest.param(["", "؟"], id="no-entity"),
        pytest.param(["mchit l Casablanca m3a Mohammed"] * 70_000, id="several-batches"),
    ],
)
def test_ipc_stream_edges(pipeline, items):
    ipc = pytest.importorskip("pyarrow.ipc")
    pyarrow = pytest.importorskip("pyarrow")

    table = pipeline.table(items, "run_ner", rows="tokens")
    reader = ipc.open_stream(table.ipc_stream())
    read = reader.read_all()
    assert read.schema == pyarrow.table(table).schema and read.equals(pyarrow.table(table))
    polars = pytest.importorskip("polars")
    assert polars.read_ipc_stream(table.ipc_stream()).equals(polars.DataFrame(table))


def tool():
    from test_cli import TOOL

    assert TOOL, "the qalamor executable is neither next to the interpreter nor on PATH"
    return TOOL


@pytest.mark.parametrize(
    ("arguments", "name", "options"),
    [
        ([], "run_ner", {}),
        (["--labels", "PERSON"], "run_ner", {"labels": ["PERSON"]}),
        ([], "tokenize", {}),
        ([], "detect_script", {}),
        (["--mode", "codeswitch"], "analyze", {"mode": "codeswitch"}),
        (["--fields", "token,lang"], "analyze", {"fields": ["token", "lang"]}),
    ],
)
@pytest.mark.parametrize("threads", ["1", "2"])
def test_tool_writes_the_table_as_an_ipc_stream(pipeline, tmp_path, arguments, name, options, threads):
    ipc = pytest.importorskip("pyarrow.ipc")
    pyarrow = pytest.importorskip("pyarrow")

    lines = corpus_lines(limit=400)
    source = tmp_path / "in.txt"
    source.write_text("\n".join(lines) + "\n", encoding="utf-8")
    result = subprocess.run(
        [tool(), name, *arguments, "--format", "arrow", "--threads", threads, str(source)],
        capture_output=True,
        check=True,
    )
    read = ipc.open_stream(result.stdout).read_all()
    assert read.equals(pyarrow.table(pipeline.table(lines, name, **options)))


def test_tool_arrow_lines_that_cannot_be_read_have_no_row(tmp_path):
    ipc = pytest.importorskip("pyarrow.ipc")

    result = subprocess.run(
        [tool(), "detect_script", "--format", "arrow"],
        input=b"salam\n\xff\n\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\n",
        capture_output=True,
    )
    assert result.returncode == 1 and b"line 2" in result.stderr
    rows = ipc.open_stream(result.stdout).read_all().to_pylist()
    assert rows == [{"text_index": 0, "script": "latin"}, {"text_index": 2, "script": "arabic"}]


# -------------------------------------------------------------------- leaks


def _batch_calls(pipeline):
    """Every path of the batch methods once: whole runs, a break, bad items,
    Arrow streams read and dropped."""
    items = [f"mchit l Casablanca m3a Mohammed {i}" for i in range(300)]

    def stopped():
        results = pipeline.pipe(iter(items), "run_ner", threads=2)
        next(results)
        results.close()

    def refused(method):
        with pytest.raises(TypeError):
            for _ in getattr(pipeline, method)([*items, None], "tokenize", threads=2):
                pass

    def read_table():
        table = pipeline.table(items, "analyze", threads=2)
        capsule = table.__arrow_c_stream__()
        del capsule  # a stream never read is released with its capsule
        table.ipc_stream()

    return [
        lambda: list(pipeline.pipe(items, "run_ner", threads=2)),
        lambda: b"".join(pipeline.json_lines(items, "run_codeswitch", threads=2)),
        stopped,
        lambda: refused("pipe"),
        lambda: refused("json_lines"),
        read_table,
        lambda: pytest.raises(TypeError, pipeline.table, [*items, 1], "run_ner"),
    ]


@pytest.mark.skipif(os.environ.get("QALAMOR_SANITIZER_RUN") == "1", reason="measured in the plain run")
def test_batch_runs_keep_no_memory(pipeline):
    pyarrow = pytest.importorskip("pyarrow")
    calls = _batch_calls(pipeline)
    calls.append(lambda: pyarrow.table(pipeline.table(["salam"] * 50, "tokenize")))

    def rounds(count):
        for _ in range(count):
            for call in calls:
                call()

    def resident():
        with open("/proc/self/statm") as fh:
            return int(fh.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")

    rounds(10)
    gc.collect()
    blocks, memory = sys.getallocatedblocks(), resident()
    rounds(40)
    gc.collect()
    # One object kept per call would add 280 blocks; one copy of a batch's
    # outcomes or columns per call, megabytes.
    assert sys.getallocatedblocks() - blocks < 200
    assert resident() - memory < 4 * 1024 * 1024
