"""`qalamor ... --format html`: the page of entities or languages, read back
with html.parser and compared line by line with the module's own results,
then loaded in a real browser (headless Chromium) when the machine has one."""

import json
import os
import re
import shutil
import struct
import subprocess
import zlib
from html.parser import HTMLParser

import pytest
import qalamor
from conftest import corpus_lines
from test_cli import run

# What each HTML-capable command line shows, with the Python call behind it.
VIEWS = {
    "run_ner": (["run_ner"], "entities", qalamor.run_ner),
    "analyze --mode ner": (["analyze", "--mode", "ner"], "entities", lambda t: qalamor.analyze(t, mode="ner")),
    "run_ner --labels": (
        ["run_ner", "--labels", "LOC,CARDINAL"],
        "entities",
        lambda t: qalamor.run_ner(t, labels=["LOC", "CARDINAL"]),
    ),
    "run_codeswitch": (["run_codeswitch"], "languages", qalamor.run_codeswitch),
    "analyze --mode codeswitch": (
        ["analyze", "--mode=codeswitch"],
        "languages",
        lambda t: qalamor.analyze(t, mode="codeswitch"),
    ),
}

HOSTILE = [
    "<script>document.title='pwned'</script>",
    '"><img src=x onerror="document.title=\'pwned\'">',
    "</p></div><svg onload=\"document.title='pwned'\"></svg> Casablanca",
    "&lt;b&gt; &amp; 'quoted' \"double\"",
    "tab\there, NUL\x00, bell\x07, escape\x1b, DEL\x7f inside",
    "\u202eRIGHT-TO-LEFT OVERRIDE then 3 dh",
    "",
    "   ",
]

FIXED = [
    "مشيت لكازا نهار 12 مارس و خلصت 200 درهم",
    "Ahmed mcha l Casablanca f 12/05/2023 b 200 dh",
    "3lach katgol 8ad l8eDra?",
    "merci bezzaf 3la had lkhedma, c'est vraiment top",
]


def sample_lines():
    """Lines of the shared corpus (where it is present), fixed mixed lines
    and hostile lines."""
    return corpus_lines(limit=60) + FIXED + HOSTILE


def control_pictures(text):
    """What the page shows for a text: controls other than tab and line
    feed become their Unicode control pictures."""
    return "".join(
        chr(0x2421) if c == "\x7f" else chr(0x2400 + ord(c)) if ord(c) < 0x20 and c not in "\t\n" else c for c in text
    )


class Page(HTMLParser):
    """The parts of the page the tests read: the title, the line blocks in
    order (their text, their marks, the line as written under a
    transliterated one, the attributes of their parts) and the note at the
    end. Elements that should never be there (scripts, images, SVG, ...) are
    collected too, and so is the colour class each label was drawn in."""

    FOREIGN = {"script", "img", "svg", "iframe", "object", "embed", "link", "base", "form"}

    def __init__(self, page):
        super().__init__(convert_charrefs=True)
        self.title = ""
        self.lines = []
        self.note = ""
        self.foreign = []
        self.attrs_seen = []  # attribute names
        self.label_classes = set()  # (label, colour class) of every mark and token
        self._stack = []  # (tag, role) of the open elements
        self.feed(page)
        self.close()

    def _role(self):
        for _, role in reversed(self._stack):
            if role:
                return role
        return None

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.attrs_seen.extend(attrs)
        if tag in self.FOREIGN:
            self.foreign.append(tag)
        classes = (attrs.get("class") or "").split()
        role = None
        if tag == "div" and "line" in classes:
            self.lines.append(
                {"attrs": attrs, "classes": classes, "text": "", "marks": [], "source": None, "shares": "", "parts": {}}
            )
            role = "line"
        elif tag == "p" and "text" in classes and self.lines:
            self.lines[-1]["parts"]["text"] = attrs
            role = "text"
        elif tag == "p" and "source" in classes:
            self.lines[-1]["source"] = ""
            self.lines[-1]["parts"]["source"] = attrs
            role = "source"
        elif tag == "div" and "bar" in classes:
            self.lines[-1]["parts"]["bar"] = attrs
        elif tag == "p" and "shares" in classes:
            self.lines[-1]["parts"]["shares"] = attrs
            role = "shares"
        elif tag == "p" and "note" in classes:
            role = "note"
        elif tag == "title":
            role = "title"
        elif tag in ("mark", "span") and self._role() == "text":
            label = attrs.get("data-type") if tag == "mark" else attrs.get("data-lang")
            assert label is not None and attrs.get("title") == label, attrs
            self.lines[-1]["marks"].append([label, "", len(self.lines[-1]["text"])])
            self.label_classes.update((label, c) for c in classes if c.startswith("c-"))
            role = "mark"
        if tag not in ("meta", "br"):
            self._stack.append((tag, role))

    def handle_endtag(self, tag):
        while self._stack:
            open_tag, _ = self._stack.pop()
            if open_tag == tag:
                break

    def handle_data(self, data):
        roles = [role for _, role in self._stack if role]
        if not roles:
            return
        if roles[-1] == "title":
            self.title += data
        elif roles[-1] == "note":
            self.note += data
        elif roles[-1] == "source":
            self.lines[-1]["source"] += data
        elif roles[-1] == "shares":
            self.lines[-1]["shares"] += data
        elif "text" in roles:
            self.lines[-1]["text"] += data
            if roles[-1] == "mark":
                self.lines[-1]["marks"][-1][1] += data


# The language and direction of a stretch of text, by its script.
DIRECTIONS = {
    "arabic": ("ary-Arab", "rtl"),
    "latin": ("ary-Latn", "ltr"),
    "mixed": ("ary", "auto"),
    "unknown": ("ary", "auto"),
}
# The tool's own words in a block (the shares, a message).
PAGE_DIRECTION = ("en", "ltr")


def lang_dir(attrs):
    return attrs.get("lang"), attrs.get("dir")


def check_line(block, line, view, result):
    """One line block against the module's result for the line."""
    assert lang_dir(block["attrs"]) == DIRECTIONS[qalamor.detect_script(line)]
    shown = control_pictures(line)
    if view == "entities":
        assert block["text"] == shown
        # Each mark covers exactly its entity's stretch of the line.
        assert [tuple(mark) for mark in block["marks"]] == [
            (e["entity_type"], shown[e["start"] : e["end"]], e["start"]) for e in result["entities"]
        ]
    else:
        tokens = [(t["lang"], control_pictures(t["token"])) for t in result["tokens"]]
        assert [(label, text) for label, text, _ in block["marks"]] == tokens
        as_written = [t["text"] for t in qalamor.tokenize(line)] == [t["token"] for t in result["tokens"]]
        if as_written:
            assert block["source"] is None and block["text"] == shown
            assert lang_dir(block["parts"]["text"]) == (None, None)
        else:
            assert block["source"] == shown
            assert block["text"] == " ".join(text for _, text in tokens)
            # The transliteration in its own script; the line as written
            # keeps the block's.
            assert (
                lang_dir(block["parts"]["text"])
                == DIRECTIONS[qalamor.detect_script(" ".join(t["token"] for t in result["tokens"]))]
            )
            assert lang_dir(block["parts"]["source"]) == (None, None)
        assert lang_dir(block["parts"]["bar"]) == PAGE_DIRECTION
        assert lang_dir(block["parts"]["shares"]) == PAGE_DIRECTION
        shares = [f"{lang} {value:g}%" for lang, value in result["stats"].items() if value > 0]
        assert block["shares"] == (" · ".join(shares) if shares else "no tokens")


def html_page(args, lines, extra=(), **kwargs):
    data = "".join(line + "\n" for line in lines).encode()
    done = run([*args, "--format", "html", *extra], data, **kwargs)
    return done, done.stdout.decode()


@pytest.mark.parametrize("name", list(VIEWS))
def test_page_shows_the_module_results(name):
    args, view, call = VIEWS[name]
    lines = sample_lines()
    done, page = html_page(args, lines, ["--threads", "1"])
    assert done.returncode == 0, done.stderr
    assert (
        run([*args, "--format", "html", "--threads", "2"], "".join(line + "\n" for line in lines).encode()).stdout
        == done.stdout
    )
    parsed = Page(page)
    assert parsed.foreign == []
    assert (
        parsed.title
        == "qalamor " + " ".join(args[:1] + (["--mode", view_mode(args)] if args[0] == "analyze" else [])) + ": <stdin>"
    )
    assert len(parsed.lines) == len(lines)
    for number, (block, line) in enumerate(zip(parsed.lines, lines), start=1):
        assert block["attrs"]["data-n"] == str(number)
        check_line(block, line, view, call(line))
    # Every label is drawn in the colours the legend gives it (a language
    # outside the legend, an entry's own, in those of every such language).
    legend = legend_classes(page)
    for label, colour_class in parsed.label_classes:
        assert colour_class == legend.get(label, "c-unlisted"), label
    assert parsed.note == f"All {len(lines)} lines are shown."
    # The page needs nothing from outside and runs nothing.
    assert not any(key.startswith("on") or key in ("src", "href") for key in parsed.attrs_seen)
    head = page[: page.index("<body>")]
    assert "url(" not in head and "@import" not in head


def legend_classes(page):
    """The colour class of each label in the page's legend."""
    legend = re.search(r'<ul class="legend">(.*?)</ul>', page, re.S).group(1)
    return {label: "c-" + name for name, label in re.findall(r'class="swatch c-([a-z]+)">([A-Za-z]+)</span>', legend)}


def colour_rules(page):
    """The colours of each class, from the page's style sheet."""
    style = page[page.index("<style>") : page.index("</style>")]
    return {
        "c-" + name: dict(re.findall(r"--([a-z]+):([^;]+)", body))
        for name, body in re.findall(r"^\.c-([a-z]+)\{([^}]*)\}$", style, re.M)
    }


def view_mode(args):
    return next(a.split("=", 1)[1] if "=" in a else args[i + 1] for i, a in enumerate(args) if a.startswith("--mode"))


def test_legend_lists_the_labels_and_their_meaning():
    _, page = html_page(["run_ner"], ["x"])
    legend = re.search(r'<ul class="legend">(.*?)</ul>', page, re.S).group(1)
    assert re.findall(r'class="swatch c-[a-z]+">([A-Z]+)</span>', legend)[:6] == [
        "PERSON",
        "LOC",
        "ORG",
        "FACILITY",
        "EVENT",
        "MISC",
    ]
    assert len(re.findall("<li>", legend)) == 19
    _, page = html_page(["run_ner", "--labels", "LOC,DATE"], ["x"])
    legend = re.search(r'<ul class="legend">(.*?)</ul>', page, re.S).group(1)
    assert re.findall(r'class="swatch c-[a-z]+">([A-Z]+)</span>', legend) == ["LOC", "DATE"]
    _, page = html_page(["run_codeswitch"], ["x"])
    legend = re.search(r'<ul class="legend">(.*?)</ul>', page, re.S).group(1)
    assert re.findall(r'class="swatch c-[a-z]+">([a-z]+)</span>', legend) == [
        "darija",
        "fr",
        "en",
        "es",
        "num",
        "punct",
        "other",
        "unknown",
    ]


@pytest.mark.parametrize(
    "command, line, block, text",
    [
        ("run_ner", "مشيت لكازا نهار 12 مارس", ("ary-Arab", "rtl"), (None, None)),
        ("run_ner", "Ahmed mcha l Casablanca f 12/05/2023", ("ary-Latn", "ltr"), (None, None)),
        ("run_ner", "سلام hello", ("ary", "auto"), (None, None)),
        ("run_ner", "12 / 05 -- 3.5", ("ary", "auto"), (None, None)),
        ("run_ner", "", ("ary", "auto"), (None, None)),
        ("run_codeswitch", "مشيت لكازا نهار 12 مارس", ("ary-Arab", "rtl"), (None, None)),
        # Read through its transliteration: the tokens are in Arabic script.
        ("run_codeswitch", "3lach katgol 8ad l8eDra?", ("ary-Latn", "ltr"), ("ary-Arab", "rtl")),
    ],
)
def test_each_line_has_the_language_and_direction_of_its_script(command, line, block, text):
    done, page = html_page([command], [line])
    assert done.returncode == 0, done.stderr
    [drawn] = Page(page).lines
    assert lang_dir(drawn["attrs"]) == block
    assert lang_dir(drawn["parts"]["text"]) == text
    if "source" in drawn["parts"]:
        assert lang_dir(drawn["parts"]["source"]) == (None, None)
    # The page itself stays English, left to right.
    assert '<html lang="en">' in page


@pytest.mark.parametrize("command, count", [("run_ner", 19), ("run_codeswitch", 8)])
def test_every_label_has_colours_of_its_own(command, count):
    _, page = html_page([command], ["x"])
    legend = legend_classes(page)
    rules = colour_rules(page)
    assert len(legend) == count and len(set(legend.values())) == count
    drawn = set(legend.values()) | ({"c-unlisted"} if command == "run_codeswitch" else set())
    assert drawn <= set(rules)
    for variable in ("c", "t"):  # the label's colour, the tint behind marked text
        colours = [rules[name][variable].upper() for name in drawn]
        assert len(set(colours)) == len(colours), (variable, sorted(colours))


@pytest.mark.parametrize(
    "count, extra, drawn, note",
    [
        (25, ["--max-lines", "10"], 10, "The first 10 lines of 25 are shown; 15 lines were left out (--max-lines 10)."),
        (11, ["--max-lines", "10"], 10, "The first 10 lines of 11 are shown; 1 line was left out (--max-lines 10)."),
        (10, ["--max-lines", "10"], 10, "All 10 lines are shown."),
        (3, ["--max-lines", "0"], 0, "The first 0 lines of 3 are shown; 3 lines were left out (--max-lines 0)."),
        (1, [], 1, "The input line is shown."),
        (0, [], 0, "No input lines."),
        (10001, [], 10000, "The first 10000 lines of 10001 are shown; 1 line was left out (--max-lines 10000)."),
    ],
)
@pytest.mark.parametrize("threads", ["1", "2"])
def test_max_lines(count, extra, drawn, note, threads):
    lines = [f"line {i} f Casablanca" for i in range(count)]
    done, page = html_page(["run_ner"], lines, [*extra, "--threads", threads])
    assert done.returncode == 0, done.stderr
    parsed = Page(page)
    assert [block["text"] for block in parsed.lines] == lines[:drawn]
    assert parsed.note == note


def test_unreadable_line_gets_a_block_with_its_message(tmp_path):
    path = tmp_path / "mixed <b>.txt"
    path.write_bytes(b"Casablanca\n\xff\xfe bad\n3 dh\n")
    done = run(["run_codeswitch", "--format", "html", str(path)])
    assert done.returncode == 1
    parsed = Page(done.stdout.decode())
    assert parsed.title == f"qalamor run_codeswitch: {path}"
    assert [b["classes"] for b in parsed.lines] == [["line"], ["line", "fault"], ["line"]]
    # The block of the unreadable line holds the tool's English message.
    assert lang_dir(parsed.lines[1]["attrs"]) == PAGE_DIRECTION
    message = parsed.lines[1]["text"]
    assert message.startswith(f"{path}, line 2, byte 1: ") and message in done.stderr.decode()


def test_file_name_that_is_not_utf8_shows_as_replacement_characters(tmp_path):
    # The page, like the JSON records, is valid UTF-8 whatever the bytes of a
    # file name: each invalid sequence is one U+FFFD.
    path = os.path.join(os.fsencode(tmp_path), b"caf\xe9 \xe2\x82.txt")
    with open(path, "wb") as f:
        f.write(b"Casablanca\n\xff\n")
    done = run(["run_ner", "--format", "html", path])
    assert done.returncode == 1
    shown = f"{tmp_path}/caf\ufffd \ufffd.txt"
    parsed = Page(done.stdout.decode("utf-8"))
    assert parsed.title == f"qalamor run_ner: {shown}"
    assert parsed.lines[1]["text"].startswith(f"{shown}, line 2, byte 1: ")
    assert json.loads(run(["run_ner", path]).stdout.splitlines()[1])["error"].startswith(f"{shown}, line 2")


def test_json_input_keeps_line_breaks_inside_a_text():
    text = "Casablanca\nw Rabat <3"
    done, page = html_page(["run_ner", "--json-input"], [json.dumps(text)])
    assert done.returncode == 0, done.stderr
    block = Page(page).lines[0]
    check_line(block, text, "entities", qalamor.run_ner(text))


def test_output_file_is_written_whole(tmp_path):
    out = tmp_path / "view.html"
    done, _ = html_page(["run_ner"], FIXED, ["-o", str(out)])
    assert done.returncode == 0 and done.stdout == b""
    assert [p.name for p in tmp_path.iterdir()] == ["view.html"]
    assert len(Page(out.read_text(encoding="utf-8")).lines) == len(FIXED)


@pytest.mark.parametrize(
    "args, message",
    [
        (["tokenize", "--format", "html"], "not the results of tokenize"),
        (["lookup", "--format=html"], "not the results of lookup"),
        (["analyze", "--format", "html"], "not the results of analyze --mode (none)"),
        (["analyze", "--mode", "compact", "--format", "html"], "not the results of analyze --mode 'compact'"),
        (["analyze", "--mode", "NER", "--format", "html"], "--mode: unknown mode 'NER' (did you mean 'ner'?)"),
        (["run_ner", "--format", "xml"], "--format is jsonl, html or arrow, not 'xml'"),
        (["run_ner", "--max-lines", "5"], "--max-lines goes with --format html"),
        (["run_ner", "--format", "jsonl", "--max-lines", "5"], "--max-lines goes with --format html"),
        (["run_ner", "--format", "html", "--max-lines", "-1"], "--max-lines needs a whole number"),
        (["run_codeswitch", "--format", "html", "--max-lines", "many"], "--max-lines needs a whole number"),
    ],
)
def test_usage_errors(args, message):
    done = run(args, b"x\n")
    assert done.returncode == 2
    assert done.stdout == b""
    assert message in done.stderr.decode()
    assert "usage: qalamor" in done.stderr.decode()


def test_jsonl_is_still_the_default():
    line = "Casablanca"
    for extra in ([], ["--format", "jsonl"]):
        done = run(["run_ner", *extra], (line + "\n").encode())
        assert json.loads(done.stdout) == qalamor.run_ner(line)


def test_help_tells_of_the_page():
    assert "--format html" in run(["run_ner", "--help"]).stdout.decode()
    assert "--format html" not in run(["tokenize", "--help"]).stdout.decode()


# --- In a real browser -----------------------------------------------------


def _find_browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


BROWSER = _find_browser()
needs_browser = pytest.mark.skipif(
    BROWSER is None,
    reason="no headless Chromium on this machine (Debian's 'chromium' package; .ci/run "
    "installs it where apt-get is available)",
)

TITLE_SCRIPT = "<script>document.title='pwned'</script>"
CSP = re.compile(r'<meta http-equiv="Content-Security-Policy"[^>]*>\n')


def browser(tmp_path, *args):
    """Runs headless Chromium on its own profile; the sanitizer preloads of
    the test run are kept away from it."""
    env = {k: v for k, v in os.environ.items() if k not in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS")}
    command = [
        BROWSER,
        "--headless",
        "--disable-gpu",
        "--no-first-run",
        "--hide-scrollbars",
        f"--user-data-dir={tmp_path / 'profile'}",
        *args,
    ]
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    done = subprocess.run(command, capture_output=True, timeout=180, env=env)
    assert done.returncode == 0, done.stderr.decode(errors="replace")[-2000:]
    return done.stdout.decode()


def dump_dom(tmp_path, page_path):
    return browser(tmp_path, "--dump-dom", page_path.as_uri())


def png_pixels(data):
    """The RGB(A) pixels of a non-interlaced 8-bit PNG, as rows of tuples."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos : pos + 8])
        chunk = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", chunk)
        elif kind == b"IDAT":
            idat += chunk
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0
    step = 3 if colour == 2 else 4
    raw, stride, rows, previous = zlib.decompress(idat), width * step, [], bytearray(width * step)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1 : (y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - step] if x >= step else 0
            b = previous[x]
            c = previous[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + a) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + b) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[i : i + 3]) for i in range(0, stride, step)])
        previous = line
    return rows


@pytest.fixture(scope="module")
def sample_page(tmp_path_factory):
    """A page of corpus lines, mixed lines and hostile lines."""
    folder = tmp_path_factory.mktemp("html-view")
    lines = corpus_lines(limit=8) + FIXED + HOSTILE
    page_path = folder / "ner.html"
    done, page = html_page(["run_ner"], lines, ["-o", str(page_path)])
    assert done.returncode == 0, done.stderr
    return folder, page_path, lines


@needs_browser
def test_browser_renders_the_marks_and_runs_nothing(sample_page, tmp_path):
    folder, page_path, lines = sample_page
    page = page_path.read_text(encoding="utf-8")
    expected_title = Page(page).title

    # The page as written, and the same page without its content security
    # policy: escaping alone must keep every hostile line inert.
    without_policy = tmp_path / "without-policy.html"
    without_policy.write_text(CSP.sub("", page), encoding="utf-8")
    assert without_policy.read_text(encoding="utf-8") != page
    for path in (page_path, without_policy):
        rendered = Page(dump_dom(tmp_path, path))
        assert rendered.title == expected_title
        assert rendered.foreign == []
        assert len(rendered.lines) == len(lines)
        for block, line in zip(rendered.lines, lines):
            check_line(block, line, "entities", qalamor.run_ner(line))

    # The check can fail: the same script, really in the page, does change
    # the title.
    control = tmp_path / "control.html"
    control.write_text(CSP.sub("", page).replace("</main>", TITLE_SCRIPT + "</main>"), encoding="utf-8")
    assert Page(dump_dom(tmp_path, control)).title == "pwned"


@needs_browser
def test_browser_screenshot_is_not_blank(sample_page, tmp_path):
    folder, page_path, _ = sample_page
    shot = folder / "ner-view.png"  # kept in pytest's temporary folder as the artifact
    browser(tmp_path, f"--screenshot={shot}", "--window-size=900,700", page_path.as_uri())
    rows = png_pixels(shot.read_bytes())
    pixels = [pixel for row in rows for pixel in row]
    white = sum(1 for pixel in pixels if pixel == (255, 255, 255))
    assert 0.02 < 1 - white / len(pixels) < 0.9
    assert len(set(pixels)) > 50
    # The legend's chips are drawn in their colours.
    page = page_path.read_text(encoding="utf-8")
    rules, legend = colour_rules(page), legend_classes(page)
    for label in ("PERSON", "LOC", "ORG"):
        colour = bytes.fromhex(rules[legend[label]]["c"].lstrip("#"))
        assert sum(1 for pixel in pixels if max(abs(p - c) for p, c in zip(pixel, colour)) <= 6) > 50, colour
