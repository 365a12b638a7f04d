"""What the command-line tool knows: --knowledge and the files that teach it
names, places, organisations, lexicon entries and Arabizi words (each checked,
with its faults named by option, file and line, before any input is read), and
`qalamor info`."""

import json
import os
import subprocess

import pytest
import qalamor
from test_cli import TOOL


def run(args, data=b"", **kwargs):
    return subprocess.run([TOOL, *args], input=data, capture_output=True, timeout=120, **kwargs)


def entities(result):
    assert result.returncode == 0, result.stderr.decode()
    return [
        [(e["text"], e["entity_type"]) for e in json.loads(line)["entities"]]
        for line in result.stdout.decode().splitlines()
    ]


@pytest.fixture
def files(tmp_path):
    """Knowledge files of both scripts, written as a user would."""
    (tmp_path / "names.txt").write_text("# first names\nسعيدة\nGhita\n\n  Simo  \r\n", encoding="utf-8")
    (tmp_path / "places.txt").write_text("تمارة\nعين السبع\nTemara\n", encoding="utf-8")
    (tmp_path / "orgs.txt").write_text("الرجاء\nMaroc Telecom\n", encoding="utf-8")
    (tmp_path / "lexicon.json").write_text(
        json.dumps(
            {
                "قلمور": [{"lang": "fr", "latin_word": "calamar", "prob": 100.0, "category": "food_kitchen"}],
            },
            ensure_ascii=False,
        ),
        encoding="utf-8",
    )
    (tmp_path / "arabizi.json").write_text(json.dumps({"tbarklah": "تبارك الله"}, ensure_ascii=False), encoding="utf-8")
    return tmp_path


def test_taught_lists_take_effect_through_the_rules(files):
    lines = ["مشات وسعيدة لتمارة مع Ghita", "خدام ف Maroc Telecom و مشجع للرجاء", "ساكن ف عين السبع"]
    result = run(
        [
            "run_ner",
            "--names",
            str(files / "names.txt"),
            "--places",
            str(files / "places.txt"),
            "--organisations",
            str(files / "orgs.txt"),
        ],
        "\n".join(lines).encode() + b"\n",
    )
    assert entities(result) == [
        [("وسعيدة", "PERSON"), ("لتمارة", "LOC"), ("Ghita", "PERSON")],
        [("Maroc Telecom", "ORG"), ("للرجاء", "ORG")],
        [("عين السبع", "LOC")],
    ]
    # Without the files, the standard knowledge: exactly the module's results.
    plain = run(["run_ner"], "\n".join(lines).encode() + b"\n")
    assert [json.loads(line) for line in plain.stdout.decode().splitlines()] == [qalamor.run_ner(t) for t in lines]


def test_taught_lexicon_and_arabizi_words(files):
    result = run(["arabizi_to_arabic", "--arabizi", str(files / "arabizi.json")], b"Tbarklah 3lik\n")
    assert json.loads(result.stdout) == "تبارك الله عليك"
    result = run(["lookup", "--lexicon", str(files / "lexicon.json")], "قلمور\n".encode())
    assert json.loads(result.stdout)["entries"][0]["latin_word"] == "calamar"


def test_a_long_first_taught_text_is_kept_whole(tmp_path):
    # 16,386 bytes: a first text this long once crashed the tool
    long_form = "ز" * 8193
    (tmp_path / "arabizi.json").write_text(json.dumps({"zwin": long_form}), encoding="utf-8")
    result = run(["arabizi_to_arabic", "--arabizi", str(tmp_path / "arabizi.json")], b"zwin bezzaf\n")
    assert result.returncode == 0, result.stderr.decode()
    assert json.loads(result.stdout) == long_form + " " + qalamor.arabizi_to_arabic("bezzaf")
    (tmp_path / "names.txt").write_text("م" * 8193 + "\nسعيدة\n", encoding="utf-8")
    result = run(["run_ner", "--names", str(tmp_path / "names.txt")], "مشات سعيدة\n".encode())
    assert entities(result) == [[("سعيدة", "PERSON")]]


# A file name that names a folder.
FOLDER = object()


@pytest.mark.parametrize(
    "option, name, content, message",
    [
        ("--names", "n.txt", "سعيدة\n  \nGhita  Zahra\n", "--names: {path}:3: 'Ghita  Zahra': it holds two spaces"),
        ("--places", "p.txt", "# big\n\na b c d e\n", "--places: {path}:3: 'a b c d e': it has 5 words; at most 4"),
        ("--organisations", "o.txt", b"ok\n\xff\n", "--organisations: {path}:2: the line is not valid UTF-8"),
        (
            "--lexicon",
            "l.json",
            '{"كلمة": [{"lang": "french", "prob": 1, "category": "x"}]}',
            "--lexicon: {path}:1:11: a reading of 'كلمة': \"lang\" must be one of",
        ),
        ("--arabizi", "a.json", '{"salam": 5}', "--arabizi: {path}:1:11: the value of 'salam' must be a JSON string"),
        (
            "--arabizi",
            "a.json",
            '{"a b": "x"}',
            "--arabizi: {path}:1:9: the pair 'a b': 'x': an Arabizi word is one word",
        ),
        ("--names", "missing.txt", None, "--names: cannot read '{path}': No such file or directory"),
        ("--names", "folder", FOLDER, "--names: cannot read '{path}': Is a directory"),
        ("--lexicon", "folder", FOLDER, "--lexicon: cannot read '{path}': Is a directory"),
    ],
)
def test_bad_knowledge_files_are_refused_before_reading_input(tmp_path, option, name, content, message):
    path = tmp_path / name
    if content is FOLDER:
        path.mkdir()
    elif isinstance(content, str):
        path.write_text(content, encoding="utf-8")
    elif content is not None:
        path.write_bytes(content)
    # Standard input never ends: the tool must stop on the file alone.
    read_end, write_end = os.pipe()
    try:
        result = subprocess.run([TOOL, "run_ner", option, str(path)], stdin=read_end, capture_output=True, timeout=60)
    finally:
        os.close(read_end)
        os.close(write_end)
    assert result.returncode == 2
    assert result.stdout == b""
    assert result.stderr.decode().startswith("qalamor: " + message.format(path=path))


def test_misspelt_values_are_refused_before_reading_input():
    read_end, write_end = os.pipe()
    try:
        result = subprocess.run(
            [TOOL, "run_ner", "--labels", "LOCATION"], stdin=read_end, capture_output=True, timeout=60
        )
    finally:
        os.close(read_end)
        os.close(write_end)
    assert result.returncode == 2
    assert "unknown entity label 'LOCATION'" in result.stderr.decode()


def test_info_names_the_knowledge_and_its_sizes(files):
    standard = run(["info"])
    assert standard.returncode == 0
    text = standard.stdout.decode()
    assert text.startswith(f"qalamor {qalamor.__version__}\nknowledge: standard\n")
    assert "  lexicon entries: 2187\n" in text and "  person names: 50\n" in text and "  places: 67\n" in text
    assert "built-in knowledge:" in text
    extended = run(["info", "--knowledge", "extended"]).stdout.decode()
    assert "knowledge: extended\n" in extended
    (files / "new.txt").write_text("Qalamoria\nسعيدونة\n", encoding="utf-8")
    taught = run(["info", "--knowledge", "extended", "--names", str(files / "new.txt")]).stdout.decode()
    assert f"knowledge: extended, with names from {files / 'new.txt'}\n" in taught

    def persons(text):
        return int(text.split("  person names: ")[1].split("\n")[0])

    assert persons(taught) == persons(extended) + 2
    assert run(["info", "--threads", "2"]).returncode == 2
    assert run(["info", "--help"]).stdout.decode().startswith("usage: qalamor info")
