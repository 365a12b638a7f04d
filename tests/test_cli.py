"""The `qalamor` command-line tool, checked against the module it is built on:
every output line is json.dumps(result, ensure_ascii=False) of what the
Python function returns for the same text, whatever the number of threads;
bad lines get an error record; failures get their exit status and message."""

import contextlib
import fcntl
import json
import os
import pty
import resource
import shutil
import signal
import subprocess
import sys
import sysconfig
import tempfile
import time
from functools import cache
from pathlib import Path

import pytest
import qalamor
from conftest import CORPUS_DIR, FUNCTIONS, SANITIZED

BOM = b"\xef\xbb\xbf"


def _find_tool():
    for folder in (sysconfig.get_path("scripts"), os.path.dirname(sys.executable)):
        candidate = Path(folder) / "qalamor"
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return str(candidate)
    return shutil.which("qalamor")


TOOL = _find_tool()


@pytest.fixture(scope="module", autouse=True)
def _tool_installed():
    assert TOOL, "the qalamor executable is neither next to the interpreter nor on PATH"


def run(args, data=b"", **kwargs):
    return subprocess.run([TOOL, *args], input=data, capture_output=True, timeout=300, **kwargs)


# Each command line, with the Python call it must match.
CALLS = {
    "tokenize": ([], qalamor.tokenize),
    "detect_script": ([], qalamor.detect_script),
    "normalize_arabic": ([], qalamor.normalize_arabic),
    "arabizi_to_arabic": ([], qalamor.arabizi_to_arabic),
    "normalize": ([], qalamor.normalize),
    "lookup": ([], qalamor.lookup),
    "analyze": ([], qalamor.analyze),
    "analyze --mode compact": (["--mode", "compact"], lambda t: qalamor.analyze(t, mode="compact")),
    "analyze --mode ner": (["--mode", "ner"], lambda t: qalamor.analyze(t, mode="ner")),
    "analyze --mode codeswitch": (["--mode=codeswitch"], lambda t: qalamor.analyze(t, mode="codeswitch")),
    "analyze --fields": (
        ["--fields", "confidence,token,lang,latin,category,token,stem"],
        lambda t: qalamor.analyze(t, fields=["confidence", "token", "lang", "latin", "category", "token", "stem"]),
    ),
    "analyze --fields ''": (["--fields", ""], lambda t: qalamor.analyze(t, fields=[])),
    "run_ner": ([], qalamor.run_ner),
    "run_ner --labels": (
        ["--labels", "PERSON,LOC,DATE"],
        lambda t: qalamor.run_ner(t, labels=["PERSON", "LOC", "DATE"]),
    ),
    "run_ner --config": (
        ["--config", '{"disable_ner_triggers": true, "disable_temporal": false}'],
        lambda t: qalamor.run_ner(t, config={"disable_ner_triggers": True, "disable_temporal": False}),
    ),
    "run_codeswitch": ([], qalamor.run_codeswitch),
}


def command_args(name):
    return [name.split()[0], *CALLS[name][0]]


def texts_of(data):
    """The lines the tool reads from `data`: a leading byte-order mark
    dropped, split at "\\n", one "\\r" before it removed (a "\\r" at the
    very end, with no "\\n" after it, is text), no empty line after a final
    newline."""
    if data.startswith(BOM):
        data = data[3:]
    *ended, last = data.split(b"\n")
    texts = [line.removesuffix(b"\r") for line in ended]
    return texts + [last] if last else texts


def expected_lines(name, lines, source="<stdin>"):
    """What the tool must write for raw `lines`, from the Python function."""
    call = CALLS[name][1]
    out = []
    for number, raw in enumerate(lines, 1):
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as error:
            out.append(("error", f"{source}, line {number}, byte {error.start + 1}: not valid UTF-8"))
            continue
        out.append(("line", json.dumps(call(text), ensure_ascii=False)))
    return out


def check_output(stdout, expected):
    lines = stdout.decode("utf-8").split("\n")
    assert lines.pop() == "", "the output ends with a complete line"
    assert len(lines) == len(expected)
    for number, (line, (kind, value)) in enumerate(zip(lines, expected), 1):
        if kind == "line":
            assert line == value, f"line {number}"
        else:
            assert list(json.loads(line)) == ["error"], f"line {number}"
            assert json.loads(line)["error"].startswith(value), f"line {number}"


@cache
def corpus_sample():
    """A few hundred lines of each corpus file, as bytes."""
    data = b""
    for name in ("darija_arabic.txt", "darija_arabizi.txt"):
        path = CORPUS_DIR / name
        if path.exists():
            with path.open("rb") as fh:
                data += b"".join(fh.readline() for _ in range(150 if SANITIZED else 300))
    return data


@cache
def expected_for_sample(name):
    return tuple(expected_lines(name, texts_of(corpus_sample())))


@pytest.mark.parametrize("threads", ["1", "2"])
@pytest.mark.parametrize("name", list(CALLS))
def test_every_command_on_the_corpus(name, threads):
    data = corpus_sample()
    if not data:
        pytest.skip("the shared Darija corpus is not present")
    result = run([*command_args(name), "--threads", threads], data)
    assert result.returncode == 0, result.stderr
    assert result.stderr == b""
    check_output(result.stdout, expected_for_sample(name))


@pytest.mark.skipif(SANITIZED, reason="the whole corpus is too slow under the sanitizers")
@pytest.mark.parametrize("name", ["analyze", "run_ner"])
def test_whole_corpus_files_in_order(name):
    files = [CORPUS_DIR / "darija_arabic.txt", CORPUS_DIR / "darija_arabizi.txt"]
    if not all(f.exists() for f in files):
        pytest.skip("the shared Darija corpus is not present")
    one = run([name, "--threads", "1", *map(str, files)])
    two = run([name, "--threads", "2", *map(str, files)])
    assert one.returncode == two.returncode == 0
    assert one.stdout == two.stdout
    expected = []
    for path in files:
        expected += expected_lines(name, texts_of(path.read_bytes()), source=str(path))
    check_output(one.stdout, expected)


# Lines a corpus does not have. The Python side decodes each line strictly;
# a line Python cannot decode must get an error record naming its byte.
HOSTILE = {
    "empty line": b"\n",
    "blanks only": b"  \t \xc2\xa0 \n",
    "CRLF": b"wach nta labas\r\n\xd9\x88\xd8\xa7\xd8\xb4\r\n",
    "lone CR and CR CR LF": b"a\rb\nc\r\r\n",
    "NUL inside": b"sa\x00lam 3la\x00\n",
    "byte-order mark": BOM + b"salam\n",
    "byte-order mark only": BOM,
    "mark on a later line is text": b"a\n" + BOM + b"b\n",
    "no final newline": b"salam\nlabas khouya",
    "CR at the very end is text": b"salam\r\nlabas\r",
    "CR alone": b"\r",
    "controls and quotes": b'\x01\x1f\x7f "q" \\ \t\n',
    "line and paragraph separators": "a\u2028b\u2029c\n".encode(),
    "astral characters": "😀 واش 𝔸\n".encode(),
    "overlong slash": b"a\xc0\xafb\n",
    "overlong three bytes": b"\xe0\x80\xaf\n",
    "encoded surrogate": b"ok\n\xed\xa0\x80x\n",
    "above U+10FFFF": b"\xf4\x90\x80\x80\n",
    "truncated sequence": b"abc\xd8\n",
    "stray continuation byte": b"\x80abc\n",
    "invalid byte": b"abc \xff\n",
}
HOSTILE_COMMANDS = ["tokenize", "normalize", "lookup", "analyze", "run_ner", "run_codeswitch"]


@pytest.mark.parametrize("name", HOSTILE_COMMANDS)
@pytest.mark.parametrize("case", list(HOSTILE))
def test_hostile_lines(case, name):
    data = HOSTILE[case]
    expected = expected_lines(name, texts_of(data))
    one = run([name, "--threads", "1"], data)
    two = run([name, "--threads", "2"], data)
    assert one.stdout == two.stdout
    check_output(one.stdout, expected)
    errors = [value for kind, value in expected if kind == "error"]
    assert one.returncode == (1 if errors else 0)
    # The same messages on standard error, one line each.
    stderr = one.stderr.decode().splitlines()
    assert len(stderr) == len(errors)
    for message, prefix in zip(stderr, errors):
        assert message.startswith("qalamor: " + prefix)


JSON_INPUT = [
    '"salam"',
    '"two\\nlines\\r\\nand a \\"quote\\""',
    '  "spaced"\t',
    '""',
    '"\\ud83d\\ude00 \\u0648\\u0627\\u0634 caf\\u00E9"',
    '"\\u0000nul \\/ \\b \\f \\t"',
    '"واش نتا labas"',
    "salam",
    '"not closed',
    '"a" "b"',
    "",
    "null",
    "42",
    '{"text": "x"}',
    '"\\ud800 alone"',
    '"\\udc00"',
    '"\\x"',
    '"\\u12"',
    '"raw\ttab"',
]


def _json_text(line):
    try:
        value = json.loads(line)
        value.encode("utf-8")
    except (ValueError, AttributeError, UnicodeEncodeError):
        return None
    return value if isinstance(value, str) else None


def test_json_input():
    data = "\n".join(JSON_INPUT).encode() + b"\n"
    result = run(["run_ner", "--json-input"], data)
    lines = result.stdout.decode().splitlines()
    assert len(lines) == len(JSON_INPUT)
    faults = 0
    for number, (source, line) in enumerate(zip(JSON_INPUT, lines), 1):
        text = _json_text(source)
        if text is None:
            faults += 1
            message = json.loads(line)["error"]
            assert message.startswith(f"<stdin>, line {number}, byte "), message
            assert "JSON string" in message or "lone surrogate" in message, message
        else:
            assert line == json.dumps(qalamor.run_ner(text), ensure_ascii=False), source
    assert result.returncode == 1
    assert len(result.stderr.decode().splitlines()) == faults


def test_json_input_keeps_line_breaks_inside_texts():
    texts = ["salam\nkhouya", "a\r\nb", "\u2028", "tab\tend"]
    data = "".join(json.dumps(t, ensure_ascii=False) + "\n" for t in texts).encode()
    result = run(["tokenize", "--json-input"], data)
    assert result.returncode == 0
    # U+2028 is a line break to str.splitlines, not to JSON Lines.
    assert result.stdout.decode().split("\n") == [
        json.dumps(qalamor.tokenize(t), ensure_ascii=False) for t in texts
    ] + [""]


def test_files_in_order_with_their_own_marks_and_line_numbers(tmp_path):
    first = tmp_path / "first.txt"
    second = tmp_path / "second.txt"
    first.write_bytes(BOM + b"salam\nno final newline")
    second.write_bytes(BOM + b"ok\nbad \xff\n")
    result = run(["detect_script", str(first), "-", str(second)], b"from stdin\n")
    assert result.returncode == 1
    lines = result.stdout.decode().splitlines()
    assert lines[:4] == ['"latin"'] * 4
    assert json.loads(lines[4]) == {
        "error": f"{second}, line 2, byte 5: not valid UTF-8: a byte that never appears in UTF-8 (byte 0xFF)"
    }
    assert result.stderr.decode() == f"qalamor: {json.loads(lines[4])['error']}\n"


def test_max_line_bytes():
    # Limits count the bytes of the text: no line end, no byte-order mark.
    data = BOM + b"12345\n123456\r\n1234567" + b"8" * 100000 + b"\n12\r\n"
    result = run(["detect_script", "--max-line-bytes", "6"], data)
    assert result.returncode == 1
    lines = result.stdout.decode().splitlines()
    assert lines[0] == lines[1] == lines[3] == '"unknown"'
    assert json.loads(lines[2]) == {
        "error": "<stdin>, line 3: the line is 100007 bytes long, more than --max-line-bytes (6)"
    }
    # The largest size there is takes every line.
    largest = run(["detect_script", "--max-line-bytes", str(2**64 - 1)], data)
    assert (largest.returncode, largest.stdout) == (0, b'"unknown"\n' * 4)


@pytest.mark.parametrize(
    "args, message",
    [
        ([], "no command given"),
        (["frobnicate"], "unknown command 'frobnicate'"),
        (["--threads", "2"], "the command comes first"),
        (["tokenize", "--mode", "x"], "tokenize has no option '--mode'"),
        (["run_codeswitch", "--labels=PERSON"], "run_codeswitch has no option '--labels'"),
        (["tokenize", "-x"], "unknown option '-x'"),
        (["tokenize", "--threads", "0"], "--threads needs a whole number from 1 to"),
        (["tokenize", "--threads", "two"], "--threads needs a whole number"),
        (["tokenize", "--max-line-bytes", "-5"], "--max-line-bytes needs a whole number above 0"),
        (["tokenize", "-o"], "the option '-o' needs a value"),
        (["run_ner", "--config", "[1]"], "--config must be a JSON object of true/false switches"),
        (
            ["run_ner", "--config", '{"disable_ner_triggers": 1}'],
            'the value of "disable_ner_triggers" is not true or false',
        ),
        (["run_ner", "--config", '{"disable_lexicon": null}'], "is not true or false"),
        (["run_ner", "--config", '{"disable_lexicon": true'], "expected ',' or '}'"),
        (["run_ner", "--config", '{"disable_lexicon": true,}'], "a JSON string literal starts with"),
        (["run_ner", "--config", "{} {}"], "there is more after the object"),
        (["run_ner", "--config", "true"], "it does not start with '{'"),
        # Misspelt values are refused before any input is read, with the name probably meant.
        (["run_ner", "--labels", "PERSON,PERSN"], "--labels: unknown entity label 'PERSN' (did you mean 'PERSON'?)"),
        (["run_ner", "--labels", "person"], "--labels: unknown entity label 'person' (did you mean 'PERSON'?)"),
        (["run_ner", "--labels", "SOMEONE"], "--labels: unknown entity label 'SOMEONE' (valid: TIME, DATE,"),
        (["analyze", "--mode", "nerr"], "--mode: unknown mode 'nerr' (did you mean 'ner'?)"),
        (["analyze", "--mode", "full"], "--mode: unknown mode 'full' (valid: compact, ner, codeswitch)"),
        (["analyze", "--fields", "token,lenght"], "--fields: unknown field 'lenght'"),
        (
            ["run_ner", "--config", '{"disable_lexcon": true}'],
            "--config: unknown switch 'disable_lexcon' (did you mean 'disable_lexicon'?)",
        ),
        (["run_ner", "--knowledge", "extnded"], "--knowledge: unknown knowledge 'extnded' (did you mean 'extended'?)"),
    ],
)
def test_usage_errors(args, message):
    result = run(args, b"salam\n")
    assert result.returncode == 2
    assert result.stdout == b""
    stderr = result.stderr.decode()
    assert stderr.startswith("qalamor: ") and message in stderr.splitlines()[0]
    assert "usage: qalamor " in stderr


@pytest.mark.parametrize(
    "make_path, message",
    [
        (lambda tmp: tmp / "missing.txt", "No such file or directory"),
        (lambda tmp: tmp, "Is a directory"),
    ],
)
def test_unreadable_file_is_reported_before_any_output(tmp_path, make_path, message):
    good = tmp_path / "good.txt"
    good.write_text("salam\n")
    bad = make_path(tmp_path)
    out = tmp_path / "out.jsonl"
    for args in ([str(good), str(bad)], ["-o", str(out), str(good), str(bad)]):
        result = run(["tokenize", *args])
        assert result.returncode == 2
        assert result.stdout == b""
        assert result.stderr.decode() == f"qalamor: cannot read {bad}: {message}\n"
    assert not out.exists()


def leftovers(folder):
    return sorted(p.name for p in folder.iterdir() if ".partial-" in p.name)


def test_output_file(tmp_path):
    out = tmp_path / "out.jsonl"
    out.write_text("old content\n")
    data = b"salam\nbad \xff\nlabas\n"
    to_stdout = run(["tokenize"], data)
    to_file = run(["tokenize", "-o", str(out)], data)
    # A run that reports bad lines still writes all its output.
    assert to_file.returncode == to_stdout.returncode == 1
    assert to_file.stdout == b""
    assert out.read_bytes() == to_stdout.stdout
    assert leftovers(tmp_path) == []
    # --strict stops at the bad line: the old file stays as it was.
    out.write_text("old content\n")
    strict = run(["tokenize", "--strict", f"--output={out}"], data)
    assert strict.returncode == 1
    assert out.read_text() == "old content\n"
    assert leftovers(tmp_path) == []
    assert strict.stderr.decode().startswith("qalamor: <stdin>, line 2, byte 5: not valid UTF-8")


def test_strict_on_standard_output_writes_the_lines_before():
    result = run(["detect_script", "--strict"], b"salam\nbad \xff\nlabas\n")
    assert result.returncode == 1
    assert result.stdout == b'"latin"\n'


@pytest.mark.parametrize(
    "name, status, message",
    [
        ("no/such/folder/out.jsonl", 2, "qalamor: cannot create {path}: No such file or directory\n"),
        (".", 2, "qalamor: cannot write {path}: Is a directory\n"),
        ("/dev/null", 0, ""),  # a device is written directly, not replaced
    ],
)
def test_output_that_is_not_a_plain_new_file(tmp_path, name, status, message):
    path = tmp_path / name if not name.startswith("/") else Path(name)
    result = run(["tokenize", "-o", str(path)], b"salam\n")
    assert result.returncode == status
    assert result.stderr.decode() == message.format(path=path)
    assert leftovers(tmp_path) == []


SALAM = b'[{"text": "salam", "is_punct": false, "char_offset": 0}]\n'


def link_to_file(folder):
    folder.joinpath("t.jsonl").write_text("old\n")
    folder.joinpath("l.jsonl").symlink_to("t.jsonl")
    return "l.jsonl", "t.jsonl"


def link_into_another_folder(folder):
    for name in ("a", "b"):
        folder.joinpath(name).mkdir()
    folder.joinpath("b", "t.jsonl").write_text("old\n")
    folder.joinpath("a", "l.jsonl").symlink_to("../b/t.jsonl")
    return "a/l.jsonl", "b/t.jsonl"


def chain_of_links(folder):
    folder.joinpath("t.jsonl").write_text("old\n")
    folder.joinpath("m.jsonl").symlink_to(folder / "t.jsonl")  # absolute
    folder.joinpath("l.jsonl").symlink_to("m.jsonl")
    return "l.jsonl", "t.jsonl"


def dangling_link(folder):
    folder.joinpath("l.jsonl").symlink_to("new.jsonl")
    return "l.jsonl", "new.jsonl"


@pytest.mark.parametrize("make", [link_to_file, link_into_another_folder, chain_of_links, dangling_link])
def test_output_through_a_symbolic_link_replaces_its_target(tmp_path, make):
    given, target = make(tmp_path)
    links = {p: os.readlink(p) for p in tmp_path.rglob("*") if p.is_symlink()}
    result = run(["tokenize", "-o", str(tmp_path / given)], b"salam\n")
    assert (result.returncode, result.stderr) == (0, b"")
    assert (tmp_path / target).read_bytes() == SALAM
    assert not (tmp_path / target).is_symlink()
    # The links are as they were, and nothing else is left anywhere.
    assert {p: os.readlink(p) for p in tmp_path.rglob("*") if p.is_symlink()} == links
    assert [p for p in tmp_path.rglob("*") if ".partial-" in p.name] == []


def test_output_through_a_loop_of_links_is_refused(tmp_path):
    (tmp_path / "a").symlink_to("b")
    (tmp_path / "b").symlink_to("a")
    result = run(["tokenize", "-o", str(tmp_path / "a")], b"salam\n")
    assert result.returncode == 2
    assert result.stderr.decode() == f"qalamor: cannot write {tmp_path / 'a'}: Too many levels of symbolic links\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["a", "b"]


# A private /dev where the links of a usual one are plain entries of a tmpfs,
# so that a root run that replaced them would show it and hurt no one.
PRIVATE_DEV = (
    "mount -t tmpfs qalamor-test /dev && ln -s /proc/self/fd /dev/fd && "
    "ln -s /proc/self/fd/0 /dev/stdin && ln -s /proc/self/fd/1 /dev/stdout && "
)


def shell_command(script, *args):
    """`sh -c script TOOL args...`; as root, inside a private mount namespace
    with its own /dev: root may create files in /dev, and a tool that replaced
    /dev/stdout would replace it for the whole machine."""
    if os.geteuid() != 0:
        return ["sh", "-c", script, TOOL, *args]
    if not shutil.which("unshare"):
        pytest.skip("unshare is not installed, and root must not try this on the real /dev")
    probe = subprocess.run(["unshare", "-m", "sh", "-c", PRIVATE_DEV + "true"], capture_output=True, check=False)
    if probe.returncode != 0:
        pytest.skip(f"no private mount namespace here: {probe.stderr.decode().strip()}")
    return ["unshare", "-m", "sh", "-c", PRIVATE_DEV + script, TOOL, *args]


LINKS_STAY = "test -L /dev/stdin && test -L /dev/stdout && test -L /dev/fd || status=99; exit $status"


@pytest.mark.parametrize("name", ["/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"])
@pytest.mark.parametrize("redirect", [">", ">>"])
def test_output_to_a_descriptor_is_written_there(tmp_path, name, redirect):
    # Standard output sent to a file, and -o naming it through /proc: the
    # file gets the output (after what it held, for >>), the links stay.
    stdout = tmp_path / "stdout.jsonl"
    stdout.write_bytes(b"earlier\n")
    (tmp_path / "in.txt").write_bytes(b"salam\n")
    script = f'"$0" tokenize -o {name} < "$1" {redirect} "$2"; status=$?; {LINKS_STAY}'
    result = subprocess.run(
        shell_command(script, str(tmp_path / "in.txt"), str(stdout)), capture_output=True, timeout=60, check=False
    )
    assert (result.returncode, result.stderr) == (0, b"")
    assert stdout.read_bytes() == (b"earlier\n" if redirect == ">>" else b"") + SALAM
    assert sorted(p.name for p in tmp_path.iterdir()) == ["in.txt", "stdout.jsonl"]


def test_output_to_the_file_standard_input_reads_is_refused(tmp_path):
    # Emptying it first would lose the input.
    (tmp_path / "in.txt").write_bytes(b"salam\n")
    script = f'"$0" tokenize -o /dev/stdin < "$1"; status=$?; {LINKS_STAY}'
    result = subprocess.run(
        shell_command(script, str(tmp_path / "in.txt")), capture_output=True, timeout=60, check=False
    )
    assert result.returncode == 2
    assert result.stderr == b"qalamor: cannot write /dev/stdin: it is the file standard input reads\n"
    assert (tmp_path / "in.txt").read_bytes() == b"salam\n"


@pytest.mark.parametrize("length", [241, 255])
def test_output_names_up_to_the_file_system_limit(tmp_path, length):
    out = tmp_path / ("o" * (length - 6) + ".jsonl")
    for old in (None, b"old\n"):  # a new file, then one replaced
        if old:
            out.write_bytes(old)
        result = run(["tokenize", "-o", str(out)], b"salam\n")
        assert (result.returncode, result.stderr) == (0, b"")
        assert out.read_bytes() == SALAM
        assert [p.name for p in tmp_path.iterdir()] == [out.name]


def _as_nobody():
    os.setgroups([])
    os.setgid(65534)
    os.setuid(65534)


@pytest.mark.parametrize("through_link", [False, True], ids=["file", "link to it"])
def test_read_only_output_is_refused(through_link):
    # As a shell's > and sort -o refuse it. Root may write any file, so as
    # root the tool runs as nobody, in a folder nobody may write.
    with tempfile.TemporaryDirectory() as folder:
        folder = Path(folder)
        folder.chmod(0o777)
        out = folder / "ro.jsonl"
        out.write_bytes(b"keep me\n")
        out.chmod(0o444)
        given = out
        if through_link:
            given = folder / "l.jsonl"
            given.symlink_to(out.name)
        tool, kwargs = TOOL, {}
        if os.geteuid() == 0:
            # The tool's own folder (a virtual environment under a private
            # temporary folder, say) may be closed to nobody: nobody runs a copy.
            shared = Path(tempfile.mkdtemp())
            shared.chmod(0o755)
            tool = str(shared / "qalamor")
            shutil.copy2(TOOL, tool)
            os.chmod(tool, 0o755)
            kwargs = {"preexec_fn": _as_nobody}
        try:
            result = subprocess.run(
                [tool, "tokenize", "-o", str(given)], input=b"salam\n", capture_output=True, timeout=300, **kwargs
            )
        finally:
            if tool != TOOL:
                shutil.rmtree(Path(tool).parent)
        assert result.returncode == 2
        assert result.stderr.decode() == f"qalamor: cannot write {given}: Permission denied\n"
        assert out.read_bytes() == b"keep me\n"
        assert sorted(p.name for p in folder.iterdir()) == sorted({"ro.jsonl", given.name})


@pytest.mark.parametrize(
    "shell, status, message, written",
    [
        # Error messages never land in the output file.
        ('"$0" tokenize "$1" -o "$2" 2>&-', 1, "", True),
        # A closed standard input is no empty input...
        ('"$0" tokenize -o "$2" <&-', 2, "qalamor: cannot read <stdin>: Bad file descriptor\n", False),
        # ...and needs no mention when it is not read.
        ('"$0" tokenize "$1" -o "$2" <&-', 1, "qalamor: in.txt, line 2", True),
        ('"$0" tokenize "$1" >&-', 2, "qalamor: cannot write <stdout>: Bad file descriptor\n", False),
        # All three closed: the output file still gets only the output.
        ('"$0" tokenize "$1" -o "$2" <&- >&- 2>&-', 1, "", True),
    ],
)
def test_closed_standard_streams(tmp_path, shell, status, message, written):
    (tmp_path / "in.txt").write_bytes(b"salam\n\xff\n")
    result = subprocess.run(
        ["sh", "-c", shell, TOOL, "in.txt", "out.jsonl"], cwd=tmp_path, capture_output=True, timeout=60, check=False
    )
    assert result.returncode == status
    assert result.stderr.decode().startswith(message) and (message or result.stderr == b"")
    out = tmp_path / "out.jsonl"
    if written:
        assert out.read_bytes() == run(["tokenize", "in.txt"], cwd=tmp_path).stdout
    else:
        assert not out.exists()


LINE = "wach nta labas, ghadi l mdina f 10 d sba7?\n".encode()


@contextlib.contextmanager
def running(args, **kwargs):
    """The tool running with its standard streams as pipes; killed at the end."""
    process = subprocess.Popen(
        [TOOL, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs
    )
    try:
        yield process
    finally:
        process.kill()
        process.wait()
        for stream in (process.stdin, process.stdout, process.stderr):
            stream.close()


def new_output_open(pid, folder):
    """Whether process `pid` has the new output file open in `folder`:
    unnamed (shown as "folder/#123 (deleted)") or under a temporary name."""
    with contextlib.suppress(FileNotFoundError):
        for fd in os.listdir(f"/proc/{pid}/fd"):
            with contextlib.suppress(OSError):
                target = os.readlink(f"/proc/{pid}/fd/{fd}")
                if target.startswith(f"{folder}/") and (target.endswith(" (deleted)") or ".partial-" in target):
                    return True
    return False


def wait_for_output(process, folder):
    deadline = time.monotonic() + 30
    while not new_output_open(process.pid, folder) and time.monotonic() < deadline:
        time.sleep(0.01)
    assert new_output_open(process.pid, folder), "the new output file was never created"


@pytest.mark.parametrize("threads", ["1", "2"])
@pytest.mark.parametrize("busy", [False, True], ids=["waiting for input", "busy"])
def test_interrupted_output_file_leaves_nothing(tmp_path, threads, busy):
    out = tmp_path / "out.jsonl"
    source = ["-"]
    if busy:
        (tmp_path / "big.txt").write_bytes(LINE * 500000)
        source = [str(tmp_path / "big.txt")]
    with running(["analyze", "--threads", threads, "-o", str(out), *source]) as process:
        process.stdin.write(LINE * 200)
        process.stdin.flush()
        wait_for_output(process, tmp_path)
        time.sleep(0.2)
        process.send_signal(signal.SIGINT)
        process.wait(timeout=10)
    assert process.returncode == -signal.SIGINT
    assert not out.exists()
    assert leftovers(tmp_path) == []


@pytest.mark.parametrize("threads", ["1", "2"])
def test_killed_run_leaves_no_file_behind(tmp_path, threads):
    out = tmp_path / "out.jsonl"
    out.write_text("old content\n")
    with running(["analyze", "--threads", threads, "-o", str(out)]) as process:
        process.stdin.write(LINE * 2000)
        process.stdin.flush()
        wait_for_output(process, tmp_path)
        process.kill()
        process.wait(timeout=10)
    assert [p.name for p in tmp_path.iterdir()] == ["out.jsonl"]
    assert out.read_text() == "old content\n"


def test_temporary_files_of_dead_runs_are_removed(tmp_path):
    # Where the file system cannot make unnamed files, a killed run leaves its
    # temporary file. A run holds a lock on it while it lives, so the next run
    # to that folder tells a dead one from a live one.
    names = {
        "dead": ".qalamor.partial-Dead01",
        "live": ".qalamor.partial-Live01",
        "not ours": ".qalamor.partial-x",
        "link": ".qalamor.partial-Link01",
    }
    for key in ("dead", "live", "not ours"):
        (tmp_path / names[key]).write_text("partial\n")
    (tmp_path / names["link"]).symlink_to(names["dead"])
    with (tmp_path / names["live"]).open() as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        result = run(["tokenize", "-o", str(tmp_path / "out.jsonl")], b"salam\n")
    assert (result.returncode, result.stderr) == (0, b"")
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(
        [names["live"], names["not ours"], names["link"], "out.jsonl"]
    )


@pytest.mark.parametrize("signum", [signal.SIGHUP, signal.SIGINT, signal.SIGTERM])
def test_signal_ignored_at_start_stays_ignored(tmp_path, signum):
    # As under nohup, or SIGINT in a script's background job.
    out = tmp_path / "out.jsonl"
    with running(
        ["tokenize", "--threads", "2", "-o", str(out)], preexec_fn=lambda: signal.signal(signum, signal.SIG_IGN)
    ) as process:
        process.stdin.write(LINE * 100)
        process.stdin.flush()
        wait_for_output(process, tmp_path)
        process.send_signal(signum)
        time.sleep(0.5)
        process.stdin.write(LINE * 100)
        process.stdin.close()
        process.wait(timeout=60)
    assert process.returncode == 0
    assert out.read_bytes() == run(["tokenize"], LINE * 200).stdout


@pytest.mark.parametrize("threads", ["1", "2"])
@pytest.mark.parametrize("signum", [signal.SIGINT, signal.SIGTERM])
@pytest.mark.parametrize("lines", [LINE * 100000, b"salam " * 2_000_000 + b"\n"], ids=["many lines", "one long line"])
def test_signal_stops_a_run_whose_reader_does_not_read(tmp_path, threads, signum, lines):
    # qalamor tokenize big.txt | sleep 1000: the writes block on a full pipe.
    source = tmp_path / "big.txt"
    source.write_bytes(lines)
    with running(["tokenize", "--threads", threads, "--max-line-bytes", str(len(lines)), str(source)]) as process:
        # Signalled once it waits in a write to the full pipe.
        deadline = time.monotonic() + 20
        while not _blocked_in_pipe_write(process.pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        process.send_signal(signum)
        # A fraction of a second is enough; the margin is for a busy machine.
        process.wait(timeout=20)
    assert process.returncode == -signum


def _blocked_in_pipe_write(pid):
    """True when the process waits in the kernel's pipe write (where the
    kernel does not tell, the caller's deadline passes, by when the pipe is
    full)."""
    with open(f"/proc/{pid}/wchan") as wchan:
        return "pipe_write" in wchan.read()


def test_interrupt_on_standard_output_leaves_complete_lines():
    with running(["tokenize", "--threads", "2"]) as process:
        process.stdin.write(LINE * 200)
        process.stdin.flush()
        # The lines given so far come out while the input is still open.
        first = process.stdout.readline()
        process.send_signal(signal.SIGINT)
        rest = process.stdout.read()
        process.wait(timeout=10)
    assert process.returncode == -signal.SIGINT
    assert first.endswith(b"\n") and (rest == b"" or rest.endswith(b"\n"))
    for line in (first + rest).splitlines():
        json.loads(line)


# The address space the tool gets in the out-of-memory tests: room for an
# ordinary run with two workers, far too little for the long line below.
MEMORY_LIMIT = 384 << 20


def _limit_address_space():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # should it abort after all


@pytest.mark.skipif(
    SANITIZED,
    reason="AddressSanitizer reserves terabytes of address space, so it cannot start under an address-space limit",
)
@pytest.mark.parametrize("threads", ["1", "2"])
@pytest.mark.parametrize(
    "where, size",
    [
        # The analysis of one 16 MB line needs several times the limit for its
        # tokens and output (about 500 MB for 8 MB): it fails on a worker when
        # there are workers.
        ("processing", 16 << 20),
        # A single line longer than the whole address space, on the reading thread.
        ("reading", 2 * MEMORY_LIMIT),
    ],
    ids=["processing", "reading"],
)
@pytest.mark.parametrize("to_file", [True, False], ids=["-o", "stdout"])
def test_out_of_memory_ends_the_run_cleanly(tmp_path, threads, where, size, to_file):
    out = tmp_path / "out.jsonl"
    output = ["-o", str(out)] if to_file else []
    args = ["analyze", "--threads", threads, "--max-line-bytes", str(4 * MEMORY_LIMIT), *output]
    # The limit leaves room for an ordinary run: what fails below is the long line.
    ordinary = run(args, LINE * 2000, preexec_fn=_limit_address_space)
    assert (ordinary.returncode, ordinary.stderr) == (0, b"")
    out.unlink(missing_ok=True)

    source = tmp_path / "long.txt"
    with source.open("wb") as file:
        file.write(LINE * 2000)
        if where == "processing":
            file.write("سلام خويا لاباس عليك ".encode() * (size // 38))
        else:
            file.seek(size, os.SEEK_CUR)  # a hole: NUL bytes that take no disk space
        file.write(b"\n" + LINE * 2000)
    result = run([*args, str(source)], preexec_fn=_limit_address_space)
    assert result.returncode == 2, result.stderr  # not a signal: no abort, no core
    assert result.stderr == b"qalamor: out of memory\n"
    assert not out.exists()
    assert leftovers(tmp_path) == []
    # On standard output, what was written before memory ran out is whole lines.
    assert result.stdout == b"" or result.stdout.endswith(b"\n")
    assert len(result.stdout.splitlines()) <= 2000
    for line in result.stdout.splitlines():
        json.loads(line)


def test_closed_pipe_ends_quietly(tmp_path):
    path = tmp_path / "many.txt"
    path.write_bytes(LINE * 200000)
    with running(["tokenize", str(path)]) as process:
        assert json.loads(process.stdout.readline())
        process.stdout.close()
        process.wait(timeout=60)
        assert process.stderr.read() == b""
    assert process.returncode == 0


# Each output format writes at another time: JSON Lines line by line, HTML a
# header first, Arrow the whole stream at the end. A write that fails ends the
# run alike whenever it comes.
FORMATS = ["jsonl", "html", "arrow"]


@pytest.mark.parametrize("fmt", FORMATS)
def test_output_gone_before_anything_is_written_ends_quietly(tmp_path, fmt):
    # qalamor ... | true: the reader has gone before the first write.
    source = tmp_path / "one.txt"
    source.write_bytes(LINE)
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        result = subprocess.run(
            [TOOL, "run_ner", "--format", fmt, str(source)], stdout=write_end, stderr=subprocess.PIPE, timeout=60
        )
    finally:
        os.close(write_end)
    assert (result.returncode, result.stderr) == (0, b"")


@pytest.mark.skipif(not Path("/dev/full").exists(), reason="no /dev/full here")
@pytest.mark.parametrize("fmt", FORMATS)
def test_output_that_cannot_be_written_is_named(fmt):
    result = run(["run_ner", "--format", fmt, "-o", "/dev/full"], LINE)
    assert result.returncode == 2
    assert result.stderr == b"qalamor: cannot write /dev/full: No space left on device\n"


def test_an_arrow_stream_is_not_written_to_a_terminal():
    controller, terminal = pty.openpty()
    try:
        result = subprocess.run(
            [TOOL, "tokenize", "--format", "arrow"], input=LINE, stdout=terminal, stderr=subprocess.PIPE, timeout=60
        )
        os.set_blocking(controller, False)
        with contextlib.suppress(BlockingIOError, OSError):
            assert os.read(controller, 1024) == b""
    finally:
        os.close(terminal)
        os.close(controller)
    assert result.returncode == 2
    assert result.stderr == b"qalamor: an Arrow stream is not written to a terminal: give -o FILE or a pipe\n"


@pytest.mark.parametrize("signum", [signal.SIGINT, signal.SIGTERM])
def test_signal_stops_a_run_blocked_writing_its_arrow_stream(tmp_path, signum):
    # The stream, written at the end, fills the pipe of a reader that does not read.
    source = tmp_path / "many.txt"
    source.write_bytes(LINE * 20000)
    with running(["tokenize", "--format", "arrow", str(source)]) as process:
        deadline = time.monotonic() + 20
        while not _blocked_in_pipe_write(process.pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        process.send_signal(signum)
        process.wait(timeout=20)
        assert process.stderr.read() == b""
    assert process.returncode == -signum


def test_progress_summary():
    result = run(["analyze", "--progress"], b"salam khouya\n\xff\n10 d sba7\n")
    assert result.returncode == 1
    summary = result.stderr.decode().splitlines()[-1]
    assert summary.startswith("qalamor: 3 lines, 5 tokens, ")
    assert summary.endswith(" s, 1 errors")
    quiet = run(["detect_script"], b"salam\n")
    assert quiet.stderr == b""


@pytest.mark.parametrize("threads", ["1", "2"])
def test_counts_and_messages_over_many_batches(threads):
    # Lines are processed in batches of a few hundred whose buffers are
    # reused: each fault is reported once, on its own line, and the counts
    # add up over the whole run.
    bad = {3, 400, 999}
    data = b"".join(b"\xff\n" if n in bad else b"salam khouya\n" for n in range(1, 1001))
    result = run(["tokenize", "--progress", "--threads", threads], data)
    assert result.returncode == 1
    *messages, summary = result.stderr.decode().splitlines()
    assert [m.split(":")[1] for m in messages] == [f" <stdin>, line {n}, byte 1" for n in sorted(bad)]
    assert summary.startswith("qalamor: 1000 lines, 1994 tokens, ")
    assert summary.endswith(" s, 3 errors")
    lines = result.stdout.decode().splitlines()
    assert [n for n, line in enumerate(lines, 1) if line.startswith('{"error"')] == sorted(bad)


def test_help_and_version():
    version = run(["--version"])
    assert version.returncode == 0
    assert version.stdout.decode() == f"qalamor {qalamor.__version__}\n"
    general = run(["--help"])
    assert general.returncode == 0
    text = general.stdout.decode()
    assert text.startswith("usage: qalamor COMMAND [options] [FILE ...]")
    for name in FUNCTIONS:
        assert f"\n  {name} " in text
        own = run([name, "--help"])
        assert own.returncode == 0
        assert own.stdout.decode().startswith(f"usage: qalamor {name} ")
    assert "--fields a,b,c" in run(["analyze", "-h"]).stdout.decode()
    assert "--config JSON" in run(["run_ner", "--help"]).stdout.decode()


def _peak_memory_kib(args, chunks):
    """Peak resident memory of one run of the tool fed `chunks` on stdin."""
    probe = (
        "import resource, subprocess, sys\n"
        "subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)\n"
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
    )
    process = subprocess.Popen(
        [sys.executable, "-c", probe, TOOL, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE
    )
    for chunk in chunks:
        process.stdin.write(chunk)
    process.stdin.close()
    peak = int(process.stdout.read())
    process.wait()
    process.stdout.close()
    return peak


@pytest.mark.skipif(SANITIZED, reason="the sanitizers change memory use")
def test_memory_does_not_grow_with_the_input():
    line = "wach nta labas khouya? ".encode() * 4 + b"\n"
    block = line * ((1 << 20) // len(line))

    def lines(megabytes):
        return (block for _ in range(megabytes))

    small = _peak_memory_kib(["detect_script", "--threads", "2"], lines(4))
    large = _peak_memory_kib(["detect_script", "--threads", "2"], lines(96))
    one_line = _peak_memory_kib(["detect_script"], (b"x" * (1 << 20) for _ in range(96)))
    assert large < small + 16 * 1024, (small, large)
    assert one_line < small + 16 * 1024, (small, one_line)
