"""The build-time embedding of JSON resources: a malformed document fails
the build with its file, line and column; a good one becomes C++ data."""

import subprocess
import sys
from pathlib import Path

import pytest

TOOL = Path(__file__).resolve().parent.parent / "tools" / "embed_resource.py"


def embed(tmp_path, kind, text, *enum):
    source = tmp_path / "resource.json"
    source.write_text(text, encoding="utf-8")
    out = tmp_path / "out.cpp"
    result = subprocess.run(
        [sys.executable, str(TOOL), kind, str(source), str(out), "sym", *enum], capture_output=True, text=True
    )
    return result, source, out


def header_of(tmp_path):
    return (tmp_path / "resources" / "resource_data.hpp").read_text(encoding="utf-8")


@pytest.mark.parametrize(
    "kind,text,where,message",
    [
        ("string_map", '{"a": "x",\n  "b" 5}', "2:7", "Expecting ':'"),
        ("string_map", '{"a": "x",\n  "b": 5}', "2:8", "must be a JSON string"),
        ("string_map", '{"a": "x", "a": "y"}', "1:12", "occurs twice"),
        ("string_map", '{"a\\"": "x",\n "a\\"" : "y"}', "2:2", "occurs twice"),
        ("string_map", '["a"]', "1:1", "must be a JSON object"),
        ("string_map", '{"a": "x"} junk', "1:12", "unexpected text"),
        ("string_map", '{"a": "x\n"}', "1:9", "control character"),
        ("string_map", '{"a": "\\ud800"}', "1:7", "lone surrogate"),
        ("string_map", '{"\\udc00": "x"}', "1:2", "lone surrogate"),
        ("string_map", "", "1:1", "Expecting value"),
        ("lexicon", '{"k": [{"lang": "fr", "prob": 1e400, "category": "c"}]}', "1:31", "out of range"),
        ("lexicon", '{"k": [{"lang": "fr", "prob": NaN, "category": "c"}]}', "1:31", "invalid value"),
        ("lexicon", '{"k": [{"lang": "fr", "prob": 1.0}]}', "1:8", "lacks 'category'"),
        ("lexicon", '{"k": [{"lang": "fr", "prob": "1", "category": "c"}]}', "1:31", '"prob" must be'),
        ("lexicon", '{"k": [{"lang": "fr", "lang": "en", "prob": 1, "category": "c"}]}', "1:23", "occurs twice"),
        (
            "lexicon",
            '{"k": [{"lang": "fr", "latin_word": 3, "prob": 1, "category": "c"}]}',
            "1:37",
            '"latin_word" must be',
        ),
        ("string_list", '["a", 1]', "1:7", "must be a JSON string"),
        ("string_list_groups", '{"b": [], "B-2": []}', "1:11", "not a lower-case C++ identifier"),
        ("string_list_groups", "{}", "1:1", "at least one member"),
        ("string_list_groups", "[]", "1:1", "must be a JSON object"),
    ],
)
def test_malformed_resource_fails_with_position(tmp_path, kind, text, where, message):
    result, source, out = embed(tmp_path, kind, text, *(["Lists"] if "groups" in kind else []))
    assert result.returncode == 1
    assert result.stderr.startswith(f"{source}:{where}: "), result.stderr
    assert message in result.stderr
    assert not out.exists()
    assert not (tmp_path / "resources").exists()


@pytest.mark.parametrize("kind,enum", [("string_list_groups", []), ("string_list", ["Lists"])])
def test_enum_goes_with_documents_of_lists_only(tmp_path, kind, enum):
    result, _, out = embed(tmp_path, kind, '{"a": []}' if "groups" in kind else "[]", *enum)
    assert result.returncode == 2
    assert "ENUM" in result.stderr
    assert not out.exists()


def test_invalid_utf8_is_reported(tmp_path):
    source = tmp_path / "resource.json"
    source.write_bytes(b'{"a":\n "\xff"}')
    result = subprocess.run(
        [sys.executable, str(TOOL), "string_map", str(source), str(tmp_path / "o.cpp"), "s"],
        capture_output=True,
        text=True,
    )
    assert result.returncode == 1
    assert ":2:3: the document is not valid UTF-8" in result.stderr


def test_good_documents_become_cpp_data(tmp_path):
    result, _, out = embed(
        tmp_path,
        "lexicon",
        '{"دار": [{"lang": "darija", "latin_word": null, "prob": 50.0, "category": "c",'
        ' "note": "skipped"}, {"lang": "fr", "latin_word": "té?", "prob": 50, "category": "d"}]}',
    )
    assert result.returncode == 0, result.stderr
    code = out.read_text(encoding="utf-8")
    # Every distinct text once in one array, UTF-8 bytes as octal escapes, '?'
    # escaped against trigraphs; the rows give each text's offset and length.
    assert '"darijacfrt\\303\\251\\077d\\330\\257\\330\\247\\330\\261"' in code
    assert "{{14, 6}, 0, 2}" in code
    assert "{{0, 6}, {6, 0}, false, 50.0, {6, 1}}" in code
    assert "{{7, 2}, {9, 4}, true, 50.0, {13, 1}}" in code
    assert "sym_entries_size = 2;" in code
    assert '#include "resources/resource_data.hpp"' in code
    header = header_of(tmp_path)
    assert "extern const LexiconEntry sym_entries[];" in header
    assert "extern const std::size_t sym_slots_size;" in header


def test_group_index_gives_each_distinct_word_the_bits_of_its_lists(tmp_path):
    result, _, out = embed(tmp_path, "string_list_groups_index", '{"a": ["x", "y", "x"], "b": ["y", "z"]}', "WordLists")
    assert result.returncode == 0, result.stderr
    code = out.read_text(encoding="utf-8")
    assert 'const char sym_index_text[] =\n    "xyz";' in code
    assert "{{0, 1}, 1u},\n    {{1, 1}, 3u},\n    {{2, 1}, 2u}," in code
    assert "sym_index_words_size = 3;" in code
    assert "sym_index_slots_size = 16;" in code


def test_lists_are_named_by_the_document(tmp_path):
    # The enumeration, its count and the names come from the document's
    # members, in document order; the lists are indexed by it.
    result, _, out = embed(tmp_path, "string_list_groups", '{"zeta": ["x"], "alpha": []}', "NerTable")
    assert result.returncode == 0, result.stderr
    header = header_of(tmp_path)
    assert "enum class NerTable : std::uint8_t {\n    zeta,\n    alpha,\n};" in header
    assert "inline constexpr std::size_t ner_table_count = 2;" in header
    assert 'ner_table_names = {\n    "zeta",\n    "alpha",\n};' in header
    assert "extern const StringList sym_lists[ner_table_count];" in header
    code = out.read_text(encoding="utf-8")
    assert (
        "const StringList sym_lists[ner_table_count] = {\n    {sym_zeta_items, 1},\n    {sym_alpha_items, 0},\n};"
        in code
    )
