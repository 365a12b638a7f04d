"""Run one qalamor function over text corpora on a Dask cluster.

    python examples/dask_corpus.py run_ner --labels PERSON,LOC -o out/ corpus/*.txt
    python examples/dask_corpus.py analyze --mode compact --scheduler tcp://host:8786 \\
        -o s3://bucket/out s3://bucket/corpus/*.txt

Each input line is one text. The input is cut into byte ranges aligned to line
starts; every range is one Dask task, which reads its range itself, runs the
function on each line and writes one JSON Lines part of the output folder.
Tasks return only counts: no text and no result ever travels through the
client, so the client never reads the corpus and the cost of moving results
between processes disappears. Line k of the parts taken in name order is the
result for line k of the inputs taken in order (`cat out/part-*.jsonl`).

Output lines are `json.dumps(result, ensure_ascii=False)` of what the Python
function returns for the line's text (`\\n` or `\\r\\n` line ends, a byte-order
mark at the start of a file ignored), the lines the command-line tool reads. A
line that is not valid UTF-8 gets an error record in its place, as the
command-line tool writes it, such as `{"error": "corpus.txt, line 7, byte 12:
not valid UTF-8: an overlong encoding (byte 0xC0)"}` (byte 12 of the line,
counted from 1); the run goes on and exits with status 1 at the end. A run that
fails (a task that fails every try, a cluster that cannot be reached) exits
with status 3, a usage error with status 2.

Nothing is lost or mixed:
- every part is written under a temporary name and renamed when complete;
- tasks are retried by Dask (`--retries`), also when their worker dies;
- the parts go to a staging folder beside the output folder, which replaces the
  output folder only once every part is there, with `_manifest.json` listing
  them; a failed run leaves the previous output untouched, and a rerun never
  leaves parts of an earlier run behind;
- a rerun replaces only what the earlier run's manifest lists: an output folder
  that holds anything else is refused;
- SIGTERM and SIGHUP end the run like Ctrl-C, removing the staging folder.

Paths are anything fsspec understands; the workers must reach the same paths
(a shared file system or an object store on a real cluster). Needs
`pip install 'qalamor[dask]'` (dask.distributed) on the client and the workers.
"""

from __future__ import annotations

import argparse
import collections
import contextlib
import json
import math
import os
import signal
import sys
import threading
import time
import traceback
import uuid
from dataclasses import dataclass

FUNCTIONS = (
    "tokenize",
    "detect_script",
    "normalize_arabic",
    "arabizi_to_arabic",
    "normalize",
    "lookup",
    "analyze",
    "run_ner",
    "run_codeswitch",
)
MANIFEST = "_manifest.json"
MANIFEST_FORMAT = "qalamor dask_corpus 1"
BOM = b"\xef\xbb\xbf"
KEY_PREFIX = "qalamor-part"
MIN_BLOCKSIZE = 64 * 1024
MAX_BLOCKSIZE = 64 * 1024 * 1024
PARTITIONS_PER_THREAD = 4


EXIT_LINE_ERRORS = 1  # the run finished; some lines were not valid UTF-8
EXIT_USAGE = 2  # bad arguments or paths (argparse's own status)
EXIT_FAILED = 3  # the run did not finish


class UsageError(Exception):
    """Bad arguments or unusable paths, found before anything runs."""


class Terminated(BaseException):
    """SIGTERM or SIGHUP arrived: the run unwinds as for Ctrl-C, removing its
    staging folder, and the process then ends of that signal."""

    def __init__(self, signum):
        super().__init__(signum)
        self.signum = signum


@dataclass(frozen=True)
class Partition:
    """The lines of one file whose first byte lies in [start, end)."""

    index: int
    url: str  # what fsspec opens
    display: str  # how error records name the file
    start: int
    end: int


# ----------------------------------------------------------------- options


def split_names(value):
    """A comma-separated list as the command-line tool takes it; "" is []."""
    return [name for name in value.split(",")] if value else []


def parse_config(value):
    try:
        config = json.loads(value)
    except ValueError as exc:
        raise UsageError(f"--config is not valid JSON: {exc}") from None
    if not isinstance(config, dict) or not all(isinstance(v, bool) for v in config.values()):
        raise UsageError("--config must be a JSON object whose values are true or false")
    return config


def check_names(function, options):
    """A misspelt label, mode, field or switch is refused, with the name probably
    meant, as the command line refuses it (the module would take it silently)."""
    from qalamor_plus import Pipeline, UnknownNameError

    try:
        # No text: only the names are checked. (Not the workers' pipeline:
        # the tasks travel by value, with what that function keeps.)
        for _ in Pipeline().json_lines([], function, threads=1, **options):
            pass
    except UnknownNameError as exc:
        raise UsageError(str(exc)) from None


def function_options(function, mode=None, fields=None, labels=None, config=None):
    """The keyword arguments of `function` for the command-line options given."""
    if function not in FUNCTIONS:
        raise UsageError(f"unknown function {function!r}; one of: {', '.join(FUNCTIONS)}")
    options = {}
    if function == "analyze":
        if mode is not None:
            options["mode"] = mode
        if fields is not None:
            options["fields"] = split_names(fields)
    elif function == "run_ner":
        if labels is not None:
            options["labels"] = split_names(labels)
        if config is not None:
            options["config"] = parse_config(config)
    elif any(v is not None for v in (mode, fields, labels, config)):
        raise UsageError(f"{function} takes no options")
    return options


# ------------------------------------------------------------ partitioning


def _has_glob(path):
    return any(c in path for c in "*?[")


def _is_local(fs):
    protocols = fs.protocol if isinstance(fs.protocol, tuple) else (fs.protocol,)
    return "file" in protocols or "local" in protocols


def _url(fs, path):
    """What fsspec opens for `path` of `fs`: plain paths for local files."""
    return path if _is_local(fs) else fs.unstrip_protocol(path)


def expand_inputs(inputs):
    """(url, display name, size) of every input file, in order; globs sorted."""
    from fsspec.core import url_to_fs

    files = []
    for given in inputs:
        fs, path = url_to_fs(given)
        # A file named as given is that file, even with * ? [ in its name.
        if _has_glob(given) and not fs.isfile(path):
            matches = sorted(p for p in fs.glob(path) if fs.isfile(p))
            if not matches:
                raise UsageError(f"{given}: no file matches")
        elif fs.isfile(path):
            matches = [path]
        elif fs.isdir(path):
            raise UsageError(f"{given}: is a folder; give its files or a glob such as {given.rstrip('/')}/*.txt")
        else:
            raise UsageError(f"{given}: no such file")
        for match in matches:
            url = _url(fs, match)
            display = given if match == path else url
            files.append((url, display, fs.size(match)))
    return files


def plan_partitions(files, blocksize):
    """Byte ranges of at most `blocksize` bytes over every file, in input order.

    The ranges are computed from the sizes alone; each task finds its first
    line start itself, so the client never reads the input."""
    parts = []
    for url, display, size in files:
        for start in range(0, size, blocksize):
            parts.append(Partition(len(parts), url, display, start, min(start + blocksize, size)))
    return parts


def auto_blocksize(total_bytes, threads):
    """A few partitions per worker thread, so that a slow one does not hold up the end."""
    size = math.ceil(total_bytes / max(1, threads * PARTITIONS_PER_THREAD))
    return max(MIN_BLOCKSIZE, min(MAX_BLOCKSIZE, size))


def parse_size(text):
    units = {"": 1, "k": 1024, "m": 1024**2, "g": 1024**3}
    value = text.strip().lower().removesuffix("ib").removesuffix("b")
    unit = value[-1:] if value[-1:] in units else ""
    try:
        number = int(value[: len(value) - len(unit)])
    except ValueError:
        raise UsageError(f"not a size: {text!r} (examples: 65536, 512k, 8MiB)") from None
    if number <= 0:
        raise UsageError(f"the block size must be positive: {text!r}")
    return number * units[unit]


# ------------------------------------------------------ the task (workers)


def read_lines(url, start, end):
    """(byte offset in the file, line without its line end) of every line
    whose first byte lies in [start, end)."""
    import fsspec

    with fsspec.open(url, "rb") as f:
        pos = start
        if pos > 0:
            # The line that holds byte start-1 belongs to the previous range;
            # when that byte is a line end, the line at `start` is ours.
            f.seek(pos - 1)
            pos += len(f.readline()) - 1
        while pos < end:
            line = f.readline()
            if not line:
                break
            offset = pos
            pos += len(line)
            ended = line.endswith(b"\n")
            if ended:
                line = line[:-2] if line.endswith(b"\r\n") else line[:-1]
            if offset == 0 and line.startswith(BOM):
                line = line[len(BOM) :]
                offset += len(BOM)
                if not line and not ended:
                    break  # a file of a byte-order mark alone has no line
            yield offset, line


def utf8_error(raw, pos):
    """What is wrong at byte `pos` of `raw`, where strict decoding stops."""
    lead = raw[pos]
    if 0x80 <= lead <= 0xBF:
        what = "a continuation byte without a lead byte"
    elif lead in (0xC0, 0xC1):
        what = "an overlong encoding"
    elif 0xF5 <= lead <= 0xF7:
        what = "a code point above U+10FFFF"
    elif lead >= 0xF8:
        what = "a byte that never appears in UTF-8"
    else:
        # A continuation byte after the lead, outside the range the lead
        # allows, tells which rule the sequence breaks.
        low, high = {0xE0: (0xA0, 0xBF), 0xED: (0x80, 0x9F), 0xF0: (0x90, 0xBF), 0xF4: (0x80, 0x8F)}.get(
            lead, (0x80, 0xBF)
        )
        second = raw[pos + 1] if pos + 1 < len(raw) else None
        if second is not None and 0x80 <= second <= 0xBF and not low <= second <= high:
            what = {0xED: "an encoded surrogate (U+D800 to U+DFFF)", 0xF4: "a code point above U+10FFFF"}.get(
                lead, "an overlong encoding"
            )
        else:
            what = "an incomplete sequence"
    return f"not valid UTF-8: {what} (byte 0x{lead:02X})"


def count_line_ends(url, end):
    """Number of line ends in the first `end` bytes of a file."""
    import fsspec

    count = 0
    with fsspec.open(url, "rb") as f:
        while end > 0:
            chunk = f.read(min(end, 1 << 20))
            if not chunk:
                break
            count += chunk.count(b"\n")
            end -= len(chunk)
    return count


_PIPELINE = None  # the worker process's pipeline, made on its first task


def worker_pipeline():
    """The standard knowledge's pipeline of this worker process, made once."""
    global _PIPELINE
    if _PIPELINE is None:
        from qalamor_plus import Pipeline

        _PIPELINE = Pipeline()
    return _PIPELINE


def process_partition(url, display, start, end, function, options, staging_url, name, threads=1):
    """Run `function` over the lines of one partition; write the part `name`
    into the staging folder under a temporary name, then rename it. Returns
    counts. Its arguments are plain values: the workers need no class of this
    file.

    The lines go through qalamor_plus's batch path: the function runs on
    `threads` threads of the core without the interpreter's lock, and the core
    writes the JSON lines itself, so no Python object is made for a result.
    Lines that are not valid UTF-8 never reach it; their error records are put
    back in their places between its lines."""
    from fsspec.core import url_to_fs

    fs, staging = url_to_fs(staging_url)
    final = f"{staging}/{name}"
    temporary = f"{final}.tmp-{uuid.uuid4().hex}"
    read = {"lines": 0, "errors": 0}
    # (number of valid lines before it, its line) of each error record.
    faults = collections.deque()
    dumps = json.JSONEncoder(ensure_ascii=False).encode

    def texts():
        first_offset = None  # where the range's first line starts: the range may start mid-line
        first_line = None  # line number of that line, counted when an error needs it
        valid = 0
        for offset, raw in read_lines(url, start, end):
            if first_offset is None:
                first_offset = offset
            try:
                text = raw.decode("utf-8")
            except UnicodeDecodeError as exc:
                if first_line is None:
                    first_line = count_line_ends(url, first_offset) + 1
                record = {
                    "error": f"{display}, line {first_line + read['lines']}, byte {exc.start + 1}: "
                    + utf8_error(raw, exc.start)
                }
                faults.append((valid, (dumps(record) + "\n").encode("utf-8")))
                read["errors"] += 1
            else:
                valid += 1
                yield text
            read["lines"] += 1

    size = 0
    try:
        with fs.open(temporary, "wb") as out:
            written = 0  # valid lines written
            for chunk in worker_pipeline().json_lines(texts(), function, threads=threads, strict=False, **options):
                count = chunk.count(b"\n")  # JSON text never holds a raw line break
                if faults and faults[0][0] < written + count:
                    for i, line in enumerate(chunk.split(b"\n")[:-1]):
                        while faults and faults[0][0] == written + i:
                            size += out.write(faults.popleft()[1])
                        size += out.write(line + b"\n")
                else:
                    size += out.write(chunk)
                written += count
            while faults:
                size += out.write(faults.popleft()[1])
        fs.mv(temporary, final)
    except BaseException:
        with contextlib.suppress(Exception):
            fs.rm(temporary)
        raise
    return {"part": name, "lines": read["lines"], "errors": read["errors"], "bytes": size}


# ---------------------------------------------------------- the run (client)


class ByValue:
    """A function that travels to the workers by value, so that they need not
    import this file (Dask pickles functions of importable modules by name)."""

    def __init__(self, function):
        import cloudpickle

        self.function = function
        name = function.__module__
        registered = name == "__main__" or name in cloudpickle.list_registry_pickle_by_value()
        if not registered:
            cloudpickle.register_pickle_by_value(sys.modules[name])
        try:
            self.data = cloudpickle.dumps(function)
        finally:
            if not registered:
                cloudpickle.unregister_pickle_by_value(sys.modules[name])

    def __call__(self, *args, **kwargs):
        return self.function(*args, **kwargs)

    def __reduce__(self):
        import cloudpickle

        return cloudpickle.loads, (self.data,)


def folder_names(fs, path):
    return {os.path.basename(p.rstrip("/")) for p in fs.ls(path, detail=False)}


def listed_names(fs, path, given):
    """What an earlier output folder holds by its manifest: the manifest and its parts."""
    try:
        with fs.open(f"{path}/{MANIFEST}", "r", encoding="utf-8") as f:
            manifest = json.load(f)
        if manifest.get("format") != MANIFEST_FORMAT:
            raise ValueError(f"its format is {manifest.get('format')!r}")
        return {MANIFEST} | {part["name"] for part in manifest["parts"]}
    except (OSError, ValueError, TypeError, KeyError, AttributeError) as exc:
        raise UsageError(f"{given}: {MANIFEST} is not a manifest of this script ({exc})") from None


def check_output_folder(fs, path, given):
    """Refuse to replace anything but an empty folder or an earlier output that
    holds nothing its manifest does not list."""
    if not fs.exists(path):
        return
    if not fs.isdir(path):
        raise UsageError(f"{given}: exists and is not a folder")
    if _is_local(fs) and os.path.commonpath([os.path.realpath(path), os.getcwd()]) == os.path.realpath(path):
        # It is moved aside and removed when the new output takes its place.
        raise UsageError(f"{given}: holds the current folder; choose a folder outside it")
    names = folder_names(fs, path)
    if names and MANIFEST not in names:
        raise UsageError(
            f"{given}: the folder is not empty and holds no {MANIFEST}, so it is not an "
            "output of this script; choose a new or empty folder"
        )
    others = sorted(names - listed_names(fs, path, given)) if names else []
    if others:
        shown = ", ".join(others[:5]) + (f" and {len(others) - 5} more" if len(others) > 5 else "")
        raise UsageError(
            f"{given}: holds {shown}, which {MANIFEST} does not list; a rerun replaces only what "
            "an earlier run wrote: move it away or choose another folder"
        )


def verify_staging(fs, staging, results):
    """Every part present with the size its task wrote; leftovers of killed
    attempts removed; anything else is an error."""
    expected = {r["part"]: r["bytes"] for r in results}
    found = {}
    for info in fs.ls(staging, detail=True):
        name = os.path.basename(info["name"].rstrip("/"))
        if ".tmp-" in name:
            fs.rm(info["name"])
        else:
            found[name] = info["size"]
    missing = sorted(set(expected) - set(found))
    unexpected = sorted(set(found) - set(expected))
    wrong = sorted(n for n in expected if n in found and found[n] != expected[n])
    if missing or unexpected or wrong:
        raise RuntimeError(
            f"the staging folder {staging} does not hold the parts written: missing {missing}, "
            f"unexpected {unexpected}, of another size {wrong}"
        )


def swap_in(fs, staging, path, given):
    """Make the staging folder the output folder; the earlier output, if any,
    is moved aside first, and what its manifest lists is removed after.
    Anything else put there during the run is kept in the folder moved aside."""
    previous = listed = None
    if fs.exists(path):
        listed = listed_names(fs, path, given) if folder_names(fs, path) else set()
        previous = f"{path}.previous-{uuid.uuid4().hex[:12]}"
        fs.mv(path, previous, recursive=True)
    fs.mv(staging, path, recursive=True)
    if previous is not None:
        for name in sorted(listed):
            with contextlib.suppress(FileNotFoundError):
                fs.rm(f"{previous}/{name}")
        if fs.exists(previous) and folder_names(fs, previous):
            print(
                f"dask_corpus.py: {_url(fs, previous)} holds what was added to {given} during the run; "
                "it is left there",
                file=sys.stderr,
            )
        elif fs.exists(previous):
            fs.rm(previous, recursive=True)


@contextlib.contextmanager
def dask_client(scheduler=None, workers=None, retries=3):
    """A client of the cluster at `scheduler`, or of a new LocalCluster with one
    single-threaded worker process per core, closed on exit."""
    import dask
    from distributed import Client, LocalCluster

    if scheduler:
        with Client(scheduler) as client:
            yield client
        return
    # A worker that dies while running a task makes the scheduler suspect the
    # task; it gives up after this many deaths.
    with dask.config.set({"distributed.scheduler.allowed-failures": max(retries, 1)}):
        cluster = LocalCluster(n_workers=workers or os.cpu_count() or 1, threads_per_worker=1, processes=True)
    with cluster, Client(cluster) as client:
        yield client


def run(
    inputs,
    output,
    function,
    options=None,
    *,
    client=None,
    scheduler=None,
    workers=None,
    blocksize=None,
    retries=3,
    progress=True,
):
    """Run `function(line, **options)` over every line of `inputs` into the
    folder `output`, on `client`, the cluster at `scheduler`, or a new
    LocalCluster. Returns the manifest written."""
    from fsspec.core import url_to_fs

    options = dict(options or {})
    if function not in FUNCTIONS:
        raise UsageError(f"unknown function {function!r}; one of: {', '.join(FUNCTIONS)}")
    if not inputs:
        raise UsageError("no input file given")
    files = expand_inputs(inputs)
    check_names(function, options)
    fs, path = url_to_fs(output.rstrip("/") or output)
    check_output_folder(fs, path, output)
    run_id = uuid.uuid4().hex[:12]
    staging = f"{path}.partial-{run_id}"
    try:
        fs.makedirs(staging, exist_ok=False)
    except OSError as exc:
        raise UsageError(f"{output}: cannot write beside it: {exc.strerror or exc}") from None
    try:
        with contextlib.ExitStack() as stack:
            if client is None:
                client = stack.enter_context(dask_client(scheduler, workers, retries))
            threads = sum(client.nthreads().values())
            total = sum(size for _, _, size in files)
            if blocksize is None:
                blocksize = auto_blocksize(total, threads)
            parts = plan_partitions(files, blocksize)
            width = max(5, len(str(len(parts) - 1)))
            names = [f"part-{p.index:0{width}d}.jsonl" for p in parts]

            staging_url = _url(fs, staging)
            started = time.perf_counter()
            futures = []
            task = ByValue(process_partition)
            try:
                futures = [
                    client.submit(
                        task,
                        part.url,
                        part.display,
                        part.start,
                        part.end,
                        function,
                        options,
                        staging_url,
                        name,
                        key=f"{KEY_PREFIX}-{part.index:0{width}d}-{run_id}",
                        retries=retries,
                    )
                    for part, name in zip(parts, names)
                ]
                if progress and futures:
                    from distributed import progress as progress_bar

                    # The bar draws on standard output; keep that for the data.
                    with contextlib.redirect_stdout(sys.stderr):
                        progress_bar(futures)
                results = client.gather(futures)
                client.cancel(futures)
                futures = []
                verify_staging(fs, staging, results)
                manifest = {
                    "format": MANIFEST_FORMAT,
                    "function": function,
                    "options": options,
                    "inputs": [display for _, display, _ in files],
                    "lines": sum(r["lines"] for r in results),
                    "errors": sum(r["errors"] for r in results),
                    "seconds": round(time.perf_counter() - started, 3),
                    "parts": [
                        {
                            "name": name,
                            "input": part.display,
                            "start": part.start,
                            "end": part.end,
                            "lines": result["lines"],
                            "errors": result["errors"],
                        }
                        for part, name, result in zip(parts, names, results)
                    ],
                }
                with fs.open(f"{staging}/{MANIFEST}", "w", encoding="utf-8") as f:
                    json.dump(manifest, f, ensure_ascii=False, indent=1)
                    f.write("\n")
                swap_in(fs, staging, path, output)
            except BaseException:
                if futures:
                    with contextlib.suppress(Exception):
                        client.cancel(futures)
                raise
    except BaseException:
        # After the cluster is closed (or the tasks cancelled): a task still
        # running may yet move a part in while the folder goes.
        remove_staging(fs, staging)
        raise
    return manifest


def remove_staging(fs, staging, seconds=10):
    """Removes the staging folder, again while a part moved in by a task still
    running keeps it there (its next write fails once the folder is gone)."""
    deadline = time.monotonic() + seconds
    while True:
        with contextlib.suppress(OSError):
            fs.rm(staging, recursive=True)
        if not fs.exists(staging) or time.monotonic() > deadline:
            return
        time.sleep(0.05)


# ----------------------------------------------------------- command line


def build_parser():
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("inputs", nargs="+", metavar="FILE", help="text files or glob patterns, one text per line")
    common.add_argument("-o", "--output", required=True, metavar="FOLDER", help="output folder of JSON Lines parts")
    common.add_argument("--scheduler", metavar="ADDRESS", help="address of an existing Dask scheduler")
    common.add_argument(
        "--workers", type=int, metavar="N", help="worker processes of the local cluster (default: one per core)"
    )
    common.add_argument(
        "--blocksize",
        metavar="SIZE",
        help="bytes of input per partition (default: about four partitions per worker thread)",
    )
    common.add_argument(
        "--retries", type=int, default=3, metavar="N", help="tries of a failed task after the first (default 3)"
    )
    common.add_argument("--no-progress", action="store_true", help="no progress bar on standard error")

    parser = argparse.ArgumentParser(
        prog="dask_corpus.py",
        description="Run one qalamor function over text corpora on a Dask cluster; "
        "write the results as JSON Lines parts of a folder.",
    )
    commands = parser.add_subparsers(dest="function", required=True, metavar="FUNCTION")
    for function in FUNCTIONS:
        sub = commands.add_parser(function, parents=[common], help=f"qalamor.{function} of every line")
        if function == "analyze":
            sub.add_argument("--mode", metavar="M", help="compact, ner, codeswitch (default: full records)")
            sub.add_argument("--fields", metavar="a,b,c", help="keys of the full records to keep")
        elif function == "run_ner":
            sub.add_argument("--labels", metavar="A,B", help="entity types to keep")
            sub.add_argument("--config", metavar="JSON", help="switches, e.g. '{\"disable_ner_triggers\": true}'")
    return parser


def _terminate(signum, frame):
    # Once is enough: a second signal must not cut the cleanup short.
    for other in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(other, signal.SIG_IGN)
    raise Terminated(signum)


def catch_termination():
    """SIGTERM and SIGHUP unwind the run; one ignored at start (nohup) stays ignored."""
    for signum in (signal.SIGTERM, signal.SIGHUP):
        if signal.getsignal(signum) is not signal.SIG_IGN:
            signal.signal(signum, _terminate)


def main(argv=None):
    parser = build_parser()
    args = parser.parse_args(argv)
    if threading.current_thread() is threading.main_thread():
        catch_termination()
    try:
        options = function_options(
            args.function,
            mode=getattr(args, "mode", None),
            fields=getattr(args, "fields", None),
            labels=getattr(args, "labels", None),
            config=getattr(args, "config", None),
        )
        blocksize = parse_size(args.blocksize) if args.blocksize else None
        if args.workers is not None and args.workers < 1:
            raise UsageError("--workers must be at least 1")
        if args.workers is not None and args.scheduler:
            raise UsageError("--workers sizes the local cluster; an existing cluster (--scheduler) has its own")
        if args.retries < 0:
            raise UsageError("--retries must be 0 or more")
        manifest = run(
            args.inputs,
            args.output,
            args.function,
            options,
            scheduler=args.scheduler,
            workers=args.workers,
            blocksize=blocksize,
            retries=args.retries,
            progress=not args.no_progress,
        )
    except UsageError as exc:
        parser.error(str(exc))  # exits with status 2
    except Terminated as exc:
        signal.signal(exc.signum, signal.SIG_DFL)
        os.kill(os.getpid(), exc.signum)
        raise
    except Exception:  # noqa: BLE001 - any failure of the run is reported with its own status
        traceback.print_exc()
        print(f"dask_corpus.py: the run failed; {args.output} is as it was", file=sys.stderr)
        return EXIT_FAILED
    rate = manifest["lines"] / manifest["seconds"] if manifest["seconds"] else 0.0
    print(
        f"{manifest['lines']} lines, {manifest['errors']} errors, {len(manifest['parts'])} parts "
        f"in {args.output} ({manifest['seconds']:.1f} s, {rate:.0f} lines/s)",
        file=sys.stderr,
    )
    return EXIT_LINE_ERRORS if manifest["errors"] else 0


if __name__ == "__main__":
    sys.exit(main())
