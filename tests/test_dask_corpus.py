"""examples/dask_corpus.py on a LocalCluster of two worker processes: the parts
equal the in-process results line for line, also when a worker dies in the
middle of the run, and a rerun replaces the parts of the one before."""

import importlib.util
import json
import os
import re
import signal
import socket
import subprocess
import sys
import time
from pathlib import Path

import pytest

import qalamor
from conftest import CORPUS_DIR

distributed = pytest.importorskip("distributed")
cloudpickle = pytest.importorskip("cloudpickle")

EXAMPLE = Path(__file__).resolve().parent.parent / "examples" / "dask_corpus.py"
_spec = importlib.util.spec_from_file_location("dask_corpus", EXAMPLE)
dask_corpus = importlib.util.module_from_spec(_spec)
sys.modules["dask_corpus"] = dask_corpus
_spec.loader.exec_module(dask_corpus)
# The worker plugin below travels by value: the workers cannot import this file.
cloudpickle.register_pickle_by_value(sys.modules[__name__])

BOM = b"\xef\xbb\xbf"
# Lines a corpus really holds, and some that no decoder should let through.
HOSTILE = b"".join(
    [
        BOM + b"salam khouya\r\n",
        b"\n",
        b"   \n",
        "مشيت لمراكش مع محمد\r\n".encode(),
        b"bad \xff byte\n",
        b"overlong \xc0\xaf slash\n",
        b"surrogate \xed\xa0\x80 here\n",
        b"cut \xe2\x82\n",
        b"nul \x00 inside\n",
        b"3lach ma jitich lbare7? 3ayet lik f 0612345678",  # no final line end
    ]
)


def reference(paths, function, options):
    """What each line gives in this process: the JSON line, or for a line that is
    not UTF-8 the (file, line number, byte of the line) its error names."""
    call = getattr(qalamor, function)
    expected = []
    for path in paths:
        data = Path(path).read_bytes()
        *ended, last = data.removeprefix(BOM).split(b"\n")
        lines = [line.removesuffix(b"\r") for line in ended] + ([last] if last else [])
        for number, raw in enumerate(lines, 1):
            try:
                text = raw.decode("utf-8")
            except UnicodeDecodeError as exc:
                expected.append((path, number, exc.start + 1))
                continue
            expected.append(json.dumps(call(text, **options), ensure_ascii=False))
    return expected


def output_lines(folder):
    parts = sorted(Path(folder).glob("part-*.jsonl"))
    return [line for part in parts for line in part.read_text(encoding="utf-8").split("\n")[:-1]]


def assert_output(folder, expected):
    got = output_lines(folder)
    assert len(got) == len(expected)
    for number, (line, want) in enumerate(zip(got, expected), 1):
        if isinstance(want, tuple):
            path, line_number, byte = want
            error = json.loads(line)
            assert list(error) == ["error"]
            assert error["error"].startswith(f"{path}, line {line_number}, byte {byte}: not valid UTF-8: "), line
        else:
            assert line == want, f"line {number}"
    manifest = json.loads((Path(folder) / dask_corpus.MANIFEST).read_text(encoding="utf-8"))
    assert [p["name"] for p in manifest["parts"]] == sorted(p.name for p in Path(folder).glob("part-*.jsonl"))
    assert manifest["lines"] == len(expected)
    assert manifest["errors"] == sum(isinstance(want, tuple) for want in expected)
    # Nothing left of temporary parts, staging folders or earlier outputs.
    assert sorted(p.name for p in Path(folder).iterdir()) == [dask_corpus.MANIFEST] + [
        p["name"] for p in manifest["parts"]
    ]
    assert [p.name for p in Path(folder).parent.iterdir() if p.name.startswith(Path(folder).name)] == [
        Path(folder).name
    ]


@pytest.fixture(scope="module")
def sample(tmp_path_factory):
    """Two slices of the shared corpus and the hostile lines, as files."""
    folder = tmp_path_factory.mktemp("input")
    paths = []
    for name in ("darija_arabic.txt", "darija_arabizi.txt"):
        source = CORPUS_DIR / name
        if not source.exists():
            pytest.skip("the shared Darija corpus is not present")
        with source.open("rb") as f:
            data = b"".join(f.readline() for _ in range(500))
        (folder / name).write_bytes(data)
        paths.append(str(folder / name))
    (folder / "hostile.txt").write_bytes(HOSTILE)
    paths.append(str(folder / "hostile.txt"))
    return paths


@pytest.fixture(scope="module")
def cluster():
    from distributed import LocalCluster

    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=":0") as cluster:
        yield cluster


def test_byte_ranges_cover_every_line_once(tmp_path):
    # Every block size from one byte to the whole file: the ranges, read as the
    # workers read them, give each line exactly once and in order.
    path = tmp_path / "hostile.txt"
    path.write_bytes(HOSTILE)
    files = dask_corpus.expand_inputs([str(path)])
    want = list(dask_corpus.read_lines(str(path), 0, len(HOSTILE)))
    assert [line for _, line in want] == [line.removesuffix(b"\r") for line in HOSTILE.removeprefix(BOM).split(b"\n")]
    for blocksize in range(1, len(HOSTILE) + 2):
        parts = dask_corpus.plan_partitions(files, blocksize)
        assert [item for p in parts for item in dask_corpus.read_lines(p.url, p.start, p.end)] == want, blocksize


@pytest.mark.parametrize(
    "function, options",
    [
        ("run_ner", {"labels": ["PERSON", "LOC", "MONEY"], "config": {"disable_ner_triggers": True}}),
        ("analyze", {"mode": "compact"}),
        ("run_codeswitch", {}),
    ],
)
def test_parts_equal_in_process_results(cluster, sample, tmp_path, function, options):
    out = tmp_path / "out"
    manifest = dask_corpus.run(
        sample, str(out), function, options, scheduler=cluster.scheduler_address, blocksize=24 * 1024, progress=False
    )
    assert len(manifest["parts"]) > len(sample)  # big files were split across tasks
    assert_output(out, reference(sample, function, options))


class KillWhileWriting(distributed.WorkerPlugin):
    """Ends the worker process with os._exit(1) when the task of one chosen
    partition has written its temporary part and is about to rename it, on
    its first attempt only (the marker file says the kill has happened, and
    when). The moment is the rename itself, so that a part written in one
    piece, however fast, is always caught before it is published."""

    name = "kill-while-writing"

    def __init__(self, temporary_glob, marker):
        self.temporary_glob, self.marker = temporary_glob, marker

    def setup(self, worker):
        import fnmatch

        from fsspec.implementations.local import LocalFileSystem

        self._original = LocalFileSystem.mv
        original, temporary_glob, marker = self._original, self.temporary_glob, self.marker

        def mv(fs, path1, path2, *args, **kwargs):
            if fnmatch.fnmatch(str(path1), temporary_glob) and not os.path.exists(marker):
                fd = os.open(marker, os.O_CREAT | os.O_EXCL | os.O_WRONLY)
                os.write(fd, b"while writing")
                os.close(fd)
                os._exit(1)
            return original(fs, path1, path2, *args, **kwargs)

        LocalFileSystem.mv = mv

    def teardown(self, worker):
        from fsspec.implementations.local import LocalFileSystem

        LocalFileSystem.mv = self._original


def test_worker_killed_mid_run_leaves_complete_output(cluster, sample, tmp_path):
    out, marker = tmp_path / "out", tmp_path / "killed"
    # The second of two partitions of the Arabic file.
    chosen = 1
    plugin = KillWhileWriting(f"{out}.partial-*/part-{chosen:05d}.jsonl.tmp-*", str(marker))
    with distributed.Client(cluster) as client:
        client.register_plugin(plugin)
        try:
            manifest = dask_corpus.run(
                sample, str(out), "run_ner", scheduler=cluster.scheduler_address, blocksize=64 * 1024, progress=False
            )
        finally:
            client.unregister_worker_plugin(plugin.name)
    assert marker.read_text() == "while writing"
    assert len(manifest["parts"]) == 4
    assert_output(out, reference(sample, "run_ner", {}))


def test_rerun_replaces_every_part(cluster, sample, tmp_path):
    out = tmp_path / "out"
    first = dask_corpus.run(
        sample,
        str(out),
        "analyze",
        {"mode": "compact"},
        scheduler=cluster.scheduler_address,
        blocksize=16 * 1024,
        progress=False,
    )
    # Fewer, larger partitions and another function: no part of the first run survives.
    second = dask_corpus.run(
        sample[1:], str(out), "detect_script", scheduler=cluster.scheduler_address, blocksize=1 << 20, progress=False
    )
    assert len(second["parts"]) < len(first["parts"])
    expected = reference(sample[1:], "detect_script", {})
    assert_output(out, expected)
    before = {p.name: p.read_bytes() for p in out.iterdir()}

    # A run whose every task fails, and runs refused before they start, leave that output as it was.
    with pytest.raises(TypeError, match="argument 'mode'"):
        dask_corpus.run(
            sample, str(out), "analyze", {"mode": 5}, scheduler=cluster.scheduler_address, retries=1, progress=False
        )
    with pytest.raises(dask_corpus.UsageError, match="no such file"):
        dask_corpus.run([str(tmp_path / "missing.txt")], str(out), "tokenize", scheduler=cluster.scheduler_address)
    assert {p.name: p.read_bytes() for p in out.iterdir()} == before
    assert_output(out, expected)

    # A folder that is not an output of the script is never replaced.
    foreign = tmp_path / "foreign"
    foreign.mkdir()
    (foreign / "notes.txt").write_text("mine")
    with pytest.raises(dask_corpus.UsageError, match="not an output of this script"):
        dask_corpus.run(sample, str(foreign), "tokenize", scheduler=cluster.scheduler_address)
    assert [p.name for p in foreign.iterdir()] == ["notes.txt"]


def test_command_line(sample, tmp_path):
    # Its own LocalCluster, started and closed by the script; status 1 for the undecodable lines.
    out = tmp_path / "out"
    command = [
        sys.executable,
        str(EXAMPLE),
        "analyze",
        "--fields",
        "token,lang",
        "--workers",
        "1",
        "--no-progress",
        "-o",
        str(out),
        sample[2],
    ]
    result = subprocess.run(command, capture_output=True, text=True, timeout=120)
    assert result.returncode == 1, result.stderr
    assert result.stdout == ""
    assert "10 lines, 4 errors, 1 parts" in result.stderr
    assert_output(out, reference(sample[2:], "analyze", {"fields": ["token", "lang"]}))
    records = [json.loads(line) for line in output_lines(out)]
    errors = [r["error"].split(": ", 1)[1] for r in records if isinstance(r, dict)]
    assert errors == [
        "not valid UTF-8: a byte that never appears in UTF-8 (byte 0xFF)",
        "not valid UTF-8: an overlong encoding (byte 0xC0)",
        "not valid UTF-8: an encoded surrogate (U+D800 to U+DFFF) (byte 0xED)",
        "not valid UTF-8: an incomplete sequence (byte 0xE2)",
    ]

    for bad in (
        ["run_ner", "--config", '{"disable_lexicon": 1}'],
        ["tokenize", "--blocksize", "0"],
        ["tokenize", "--workers", "2", "--scheduler", "tcp://127.0.0.1:1"],
    ):
        result = subprocess.run(
            [sys.executable, str(EXAMPLE), *bad, "-o", str(tmp_path / "x"), sample[2]],
            capture_output=True,
            text=True,
            timeout=60,
        )
        assert result.returncode == 2 and "usage:" in result.stderr, result.stderr
        assert not (tmp_path / "x").exists()


def test_line_ends_as_the_tool_reads_them(tmp_path):
    # `\n` and `\r\n` end a line; a `\r` anywhere else is text, also at the
    # very end; a byte-order mark alone is no line.
    from test_cli import run as run_tool

    cases = {
        BOM: [],
        BOM + b"\n": [b""],
        b"a\r": [b"a\r"],
        b"a\r\nb\r": [b"a", b"b\r"],
        b"\r": [b"\r"],
        b"a\rb\r\r\n": [b"a\rb\r"],
        BOM + b"x": [b"x"],
    }
    for data, texts in cases.items():
        path = tmp_path / "case.txt"
        path.write_bytes(data)
        assert [line for _, line in dask_corpus.read_lines(str(path), 0, len(data))] == texts, data
        tool = run_tool(["lookup", str(path)])
        assert tool.stdout.decode().splitlines() == [
            json.dumps(qalamor.lookup(text.decode()), ensure_ascii=False) for text in texts
        ], data


def test_error_records_name_the_line_in_every_partition(cluster, tmp_path):
    # Partitions of 64 KiB start in the middle of a line of six bytes; the
    # error records are those the command-line tool writes, line numbers too.
    from test_cli import run as run_tool

    path = tmp_path / "salam.txt"
    bad = {1, 10922, 10923, 21846, 30001}
    path.write_bytes(b"".join(b"\xff\n" if n in bad else b"salam\n" for n in range(1, 30011)))
    out = tmp_path / "out"
    manifest = dask_corpus.run(
        [str(path)], str(out), "tokenize", scheduler=cluster.scheduler_address, blocksize=64 * 1024, progress=False
    )
    assert len(manifest["parts"]) == 3 and manifest["errors"] == len(bad)
    assert output_lines(out) == run_tool(["tokenize", str(path)]).stdout.decode().splitlines()
    errors = [json.loads(line)["error"] for line in output_lines(out) if line.startswith('{"error"')]
    assert [int(e.split(", line ")[1].split(",")[0]) for e in errors] == sorted(bad)


def test_rerun_refuses_a_folder_holding_what_no_run_wrote(cluster, sample, tmp_path):
    out = tmp_path / "out"
    dask_corpus.run(sample[2:], str(out), "detect_script", scheduler=cluster.scheduler_address, progress=False)
    before = {p.name: p.read_bytes() for p in out.iterdir()}
    (out / "NOTES.md").write_text("mine")
    with pytest.raises(dask_corpus.UsageError, match="holds NOTES.md, which _manifest.json does not list"):
        dask_corpus.run(sample[2:], str(out), "tokenize", scheduler=cluster.scheduler_address, progress=False)
    assert {p.name: p.read_bytes() for p in out.iterdir()} == {**before, "NOTES.md": b"mine"}
    # Nor is a manifest of something else taken for one of this script.
    (out / "NOTES.md").unlink()
    (out / dask_corpus.MANIFEST).write_text('{"format": "another tool 2", "parts": []}')
    with pytest.raises(dask_corpus.UsageError, match="is not a manifest of this script"):
        dask_corpus.run(sample[2:], str(out), "tokenize", scheduler=cluster.scheduler_address, progress=False)
    assert sorted(p.name for p in out.iterdir()) == sorted(before)


def test_swap_keeps_what_was_added_during_the_run(tmp_path, capsys):
    from fsspec.implementations.local import LocalFileSystem

    out, staging = tmp_path / "out", tmp_path / "out.partial-1"
    for folder, part in ((out, "part-00000.jsonl"), (staging, "part-00001.jsonl")):
        folder.mkdir()
        (folder / part).write_text("[]\n")
        (folder / dask_corpus.MANIFEST).write_text(
            json.dumps({"format": dask_corpus.MANIFEST_FORMAT, "parts": [{"name": part}]})
        )
    (out / "late.txt").write_text("added while the run ran")
    dask_corpus.swap_in(LocalFileSystem(), str(staging), str(out), "out")
    assert sorted(p.name for p in out.iterdir()) == [dask_corpus.MANIFEST, "part-00001.jsonl"]
    (aside,) = [p for p in tmp_path.iterdir() if p.name.startswith("out.previous-")]
    assert [p.name for p in aside.iterdir()] == ["late.txt"]
    assert f"{aside} holds what was added to out during the run" in capsys.readouterr().err
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(["out", aside.name])


def test_a_file_named_like_a_pattern_is_that_file(tmp_path):
    # As the command line reads it; a name that no file has is a pattern.
    for name in ("data[1].txt", "data1.txt", "x?.txt", "xy.txt"):
        (tmp_path / name).write_text(name + "\n")
    for given, found in [("data[1].txt", ["data[1].txt"]), ("x?.txt", ["x?.txt"]), ("dat?1.txt", ["data1.txt"])]:
        files = dask_corpus.expand_inputs([str(tmp_path / given)])
        assert [Path(url).name for url, _, _ in files] == found, given


@pytest.mark.parametrize(
    "arguments, message",
    [
        # Refused before any cluster starts or any folder is made.
        (("run_ner", {"labels": ["PERSN"]}), "did you mean 'PERSON'"),
        (("analyze", {"mode": "compakt"}), "did you mean 'compact'"),
        (("tokenize", {}, "/proc/qalamor-out"), "/proc/qalamor-out: cannot write beside it"),
        (("tokenize", {}, "."), ".: holds the current folder"),
        (("tokenize", {}, ".."), "..: holds the current folder"),
    ],
)
def test_what_cannot_run_is_refused_at_the_start(sample, tmp_path, monkeypatch, arguments, message):
    function, options, *output = arguments
    work = tmp_path / "work"
    work.mkdir()
    monkeypatch.chdir(work)
    with pytest.raises(dask_corpus.UsageError, match=re.escape(message)):
        dask_corpus.run(sample[2:], output[0] if output else "out", function, options)
    assert [p.name for p in tmp_path.iterdir()] == ["work"] and list(work.iterdir()) == []


def test_staging_removal_outlasts_a_part_moved_in_while_it_goes(tmp_path):
    from fsspec.implementations.local import LocalFileSystem

    staging = tmp_path / "out.partial-x"
    staging.mkdir()
    (staging / "part-0.jsonl").write_text("{}\n")

    class TaskStillRunning(LocalFileSystem):
        late = 1

        def rm(self, path, recursive=False, maxdepth=None):
            super().rm(path, recursive=recursive, maxdepth=maxdepth)
            if self.late:
                # A cancelled task still running moves its part in as the folder goes.
                self.late -= 1
                staging.mkdir()
                (staging / "part-1.jsonl").write_text("{}\n")

    dask_corpus.remove_staging(TaskStillRunning(), str(staging))
    assert not staging.exists()


def test_failed_run_has_its_own_exit_status(sample, tmp_path):
    # A scheduler that cannot be reached: no line was processed, so not 1.
    with socket.socket() as free:
        free.bind(("127.0.0.1", 0))
        address = f"tcp://127.0.0.1:{free.getsockname()[1]}"
    out = tmp_path / "out"
    command = [sys.executable, str(EXAMPLE), "tokenize", "--scheduler", address, "-o", str(out), sample[2]]
    environment = {**os.environ, "DASK_DISTRIBUTED__COMM__TIMEOUTS__CONNECT": "2s"}
    result = subprocess.run(command, capture_output=True, text=True, timeout=120, env=environment, check=False)
    assert result.returncode == 3, result.stderr
    assert result.stderr.endswith(f"dask_corpus.py: the run failed; {out} is as it was\n")
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize("signum", [signal.SIGTERM, signal.SIGHUP])
def test_termination_removes_the_staging_folder(tmp_path, signum):
    source = tmp_path / "big.txt"
    source.write_bytes(b"wach nta labas, ghadi l mdina f 10 d sba7?\n" * 400000)
    out = tmp_path / "out"
    command = [sys.executable, str(EXAMPLE), "analyze", "--workers", "1", "--no-progress", "-o", str(out), str(source)]
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + 120
        while not list(tmp_path.glob("out.partial-*/part-*")) and time.monotonic() < deadline:
            assert process.poll() is None, process.stderr.read()
            time.sleep(0.05)
        assert list(tmp_path.glob("out.partial-*")), "the run never started writing"
        process.send_signal(signum)
        process.wait(timeout=120)
    finally:
        process.kill()
        process.wait()
        process.stderr.close()
    assert process.returncode == -signum
    assert [p.name for p in tmp_path.iterdir()] == ["big.txt"]
