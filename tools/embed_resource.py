#!/usr/bin/env python3
"""Embed one JSON resource of data/ into the module as C++ source.

    embed_resource.py KIND INPUT.json OUTPUT.cpp SYMBOL [ENUM]

The document is read with the standard json module, through a scanner that
remembers where each value starts (so every fault names the file, line and
column), its format is checked strictly for its KIND, and the content is
written out as constant tables of the shapes declared in
src/resources/embedded.hpp. Beside OUTPUT.cpp, in resources/ under its
folder, the tool writes the header NAME_data.hpp (NAME: the document's file
name without .json) that declares every symbol the source defines; the
source includes it, so the compiler checks each definition against its
declaration and gives it external linkage. The lists of a document of lists
are named by the document alone: the header also defines ENUM, one value per
list in document order, with its count and the lists' names. Any fault exits
with status 1 and one line "FILE:LINE:COLUMN: message" on standard error,
which fails the build.

Kinds:
  string_map          an object whose values are strings
                      -> StringPair SYMBOL[], size_t SYMBOL_size, and the
                         keys' hash table SYMBOL_hashes[] and SYMBOL_slots[]
                         as for the lexicon
  lexicon             an object whose values are arrays of entry objects
                      -> char SYMBOL_text[] (every distinct text once),
                         LexiconKey SYMBOL_keys[], LexiconEntry SYMBOL_entries[]
                         (and their _size counts), texts as offsets into
                         SYMBOL_text; and the keys' open-addressing hash
                         table: uint64_t SYMBOL_hashes[] (word_hash of each
                         key) and uint32_t SYMBOL_slots[] (a power of two in
                         size, 1 + key index or 0 for an empty slot)
  string_list         an array of strings -> StringList SYMBOL
  string_list_groups  an object whose members (named as C++ identifiers)
                      are arrays of strings
                      -> enum class ENUM (one value per member, in document
                         order), size_t ENUM_count and ENUM_names (ENUM in
                         snake case), and StringList SYMBOL_lists[], indexed
                         by ENUM
  string_list_groups_index
                      the same, and an index of the words of all the groups:
                      char SYMBOL_index_text[], WordBits
                      SYMBOL_index_words[] (every distinct word once, with bit
                      g set for each group g, counted from 0 in document
                      order, that lists it), and their hash table
                      SYMBOL_index_hashes[] and SYMBOL_index_slots[] as for
                      the lexicon
"""

from __future__ import annotations

import json
import json.decoder
import json.scanner
import math
import re
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Any


class ResourceError(Exception):
    """A fault in the document; `offset` (a character index) is filled in by
    the innermost value being read when the fault is raised without one."""

    def __init__(self, message: str, offset: int | None = None):
        super().__init__(message)
        self.message = message
        self.offset = offset


@dataclass
class Node:
    """A JSON value with the offset of its first character."""

    value: Any  # str, float, bool, None, list[Node] or Members
    kind: str  # "string", "number", "bool", "null", "array", "object"
    offset: int


class Members(list):
    """The members of a JSON object: (name, value node, name offset), in order."""


WHITESPACE = re.compile(r"[ \t\n\r]*")


def line_and_column(text: str, offset: int) -> tuple[int, int]:
    """Both counted from 1; columns in characters."""
    line_start = text.rfind("\n", 0, offset) + 1
    return text.count("\n", 0, offset) + 1, offset - line_start + 1


def kind_of(value: Any) -> str:
    if isinstance(value, Members):
        return "object"
    if isinstance(value, list):
        return "array"
    if isinstance(value, str):
        return "string"
    if isinstance(value, bool):
        return "bool"
    if value is None:
        return "null"
    return "number"


def has_lone_surrogate(text: str) -> bool:
    return any(0xD800 <= ord(ch) < 0xE000 for ch in text)


def name_offset(text: str, value_offset: int) -> int:
    """The offset of the opening quote of the member name before a value."""
    pos = text.rindex(":", 0, value_offset)
    pos = text.rindex('"', 0, pos)  # the closing quote of the name
    while True:
        pos = text.rindex('"', 0, pos)
        backslashes = 0
        while text[pos - 1 - backslashes] == "\\":
            backslashes += 1
        if backslashes % 2 == 0:
            return pos


def read_document(text: str) -> Node:
    """Reads `text` with the standard library's JSON scanner, wrapping every
    value in a Node that remembers where it starts. Strict RFC 8259: no NaN
    or infinities, no lone surrogate escapes, no repeated member names."""

    def number(literal: str) -> float:
        value = float(literal)
        if not math.isfinite(value):
            raise ResourceError("number out of range")
        return value

    def constant(literal: str) -> float:
        raise ResourceError("invalid value")

    def members(pairs: list[tuple[str, Node]]) -> Members:
        result = Members()
        seen: set[str] = set()
        for name, node in pairs:
            at = name_offset(text, node.offset)
            if has_lone_surrogate(name):
                raise ResourceError("lone surrogate escape in a string", at)
            if name in seen:
                raise ResourceError(f"the member {name!r} occurs twice", at)
            seen.add(name)
            result.append((name, node, at))
        return result

    def positioned(scan):
        def scan_once(string: str, idx: int) -> tuple[Node, int]:
            try:
                value, end = scan(string, idx)
            except ResourceError as exc:
                if exc.offset is None:
                    exc.offset = idx
                raise
            if isinstance(value, str) and has_lone_surrogate(value):
                raise ResourceError("lone surrogate escape in a string", idx)
            return Node(value, kind_of(value), idx), end

        return scan_once

    decoder = json.JSONDecoder(
        object_pairs_hook=members, parse_float=number, parse_int=number, parse_constant=constant, strict=True
    )
    # The pure-Python scanner reads nested values through these two hooks,
    # which hand it a scanner that keeps positions.
    decoder.parse_object = lambda s_and_end, strict, scan, *rest: json.decoder.JSONObject(
        s_and_end, strict, positioned(scan), *rest
    )
    decoder.parse_array = lambda s_and_end, scan, *rest: json.decoder.JSONArray(s_and_end, positioned(scan), *rest)
    scanner = positioned(json.scanner.py_make_scanner(decoder))

    start = WHITESPACE.match(text, 0).end()
    try:
        root, end = scanner(text, start)
    except StopIteration as exc:
        raise ResourceError("Expecting value", exc.value) from None
    except json.JSONDecodeError as exc:
        raise ResourceError(exc.msg.removesuffix(" at"), exc.pos) from None
    end = WHITESPACE.match(text, end).end()
    if end != len(text):
        raise ResourceError("unexpected text after the JSON document", end)
    return root


def fault(node: Node, message: str) -> ResourceError:
    return ResourceError(message, node.offset)


def expect(node: Node, kind: str, what: str) -> None:
    if node.kind != kind:
        raise fault(node, f"{what} must be a JSON {kind}, found a {node.kind}")


def string_items(node: Node, what: str) -> list[str]:
    expect(node, "array", what)
    items = []
    for item in node.value:
        expect(item, "string", f"an item of {what}")
        items.append(item.value)
    return items


# ---------------------------------------------------------------- C++ output


def cpp_string(text: str) -> str:
    """A C++ string_view expression for `text` (UTF-8, octal escapes)."""
    data = text.encode("utf-8")
    parts = []
    for byte in data:
        ch = chr(byte)
        if 0x20 <= byte < 0x7F and ch not in '"\\?':
            parts.append(ch)
        else:
            parts.append(f"\\{byte:03o}")
    return f'std::string_view{{"{"".join(parts)}", {len(data)}}}'


def cpp_double(value: float) -> str:
    return repr(float(value))


SOURCE_HEAD = """// Generated by tools/embed_resource.py from {source}; do not edit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/{name}_data.hpp"

namespace qalamor::embedded {{
"""

SOURCE_FOOT = "\n}  // namespace qalamor::embedded\n"

DECLARATIONS_HEAD = """// Generated by tools/embed_resource.py from {source}; do not edit.
// The content of {source} compiled into the module.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "resources/embedded.hpp"
"""


@dataclass
class Emitted:
    """What one document becomes: the definitions of the source, the
    declarations of the embedded namespace, and the header's own definitions
    in the qalamor namespace (the enumeration of a document of lists)."""

    definitions: str
    declarations: str
    names: str = ""


MASK64 = (1 << 64) - 1


def word_hash(data: bytes) -> int:
    """word_hash of src/resources/word_map.hpp, bit for bit: eight bytes at a
    time read little-endian, then the tail bytes, first byte lowest."""
    h = 0x9E3779B97F4A7C15 ^ ((len(data) * 0xD6E8FEB86659FD93) & MASK64)
    full = len(data) - len(data) % 8
    for start in range(0, full, 8):
        word = int.from_bytes(data[start : start + 8], "little")
        h = ((h ^ word) * 0xBF58476D1CE4E5B9) & MASK64
        h ^= h >> 31
    tail = int.from_bytes(data[full:], "little")
    h = ((h ^ tail) * 0x94D049BB133111EB) & MASK64
    return h ^ (h >> 32)


def hash_slots(hashes: list[int]) -> list[int]:
    """The slots of a table probed linearly from `hash & (size - 1)`, at most
    half full: slot i holds 1 + the index of its key, 0 when empty. Keys are
    placed in order, as inserting them one by one would."""
    size = 16
    while size < 2 * len(hashes):
        size *= 2
    slots = [0] * size
    for index, h in enumerate(hashes):
        i = h & (size - 1)
        while slots[i] != 0:
            i = (i + 1) & (size - 1)
        slots[i] = index + 1
    return slots


def emit_numbers(ctype: str, name: str, values: list[int], suffix: str = "") -> str:
    rows = [", ".join(f"{value}{suffix}" for value in values[start : start + 8]) for start in range(0, len(values), 8)]
    body = ",\n".join(f"    {row}" for row in rows) if rows else "    0"
    return f"const {ctype} {name}[] = {{\n{body},\n}};\n"


def emit_hash_table(name: str, hashes: list[int]) -> str:
    """NAME_hashes[], NAME_slots[] and NAME_slots_size for keys of `hashes`."""
    slots = hash_slots(hashes)
    return (
        emit_numbers("std::uint64_t", f"{name}_hashes", hashes, "ull")
        + emit_numbers("std::uint32_t", f"{name}_slots", slots)
        + f"const std::size_t {name}_slots_size = {len(slots)};\n"
    )


def declare_hash_table(name: str) -> str:
    return (
        f"extern const std::uint64_t {name}_hashes[];\n"
        f"extern const std::uint32_t {name}_slots[];\n"
        f"extern const std::size_t {name}_slots_size;\n"
    )


def emit_string_map(root: Node, symbol: str) -> Emitted:
    expect(root, "object", "the document")
    rows = []
    hashes = []
    for name, value, _ in root.value:
        expect(value, "string", f"the value of {name!r}")
        rows.append(f"    {{{cpp_string(name)}, {cpp_string(value.value)}}},")
        hashes.append(word_hash(name.encode("utf-8")))
    return Emitted(
        f"const StringPair {symbol}[] = {{\n"
        + "\n".join(rows)
        + f"\n}};\nconst std::size_t {symbol}_size = {len(rows)};\n"
        + emit_hash_table(symbol, hashes),
        f"extern const StringPair {symbol}[];\nextern const std::size_t {symbol}_size;\n" + declare_hash_table(symbol),
    )


LEXICON_MEMBERS = ("lang", "latin_word", "prob", "category")


class TextBlob:
    """One character array holding every distinct text once; each text is
    written as its (offset, size) in the array. The module then holds no
    pointer per text, so loading it has nothing to relocate for them."""

    def __init__(self) -> None:
        self.data = bytearray()
        self.offsets: dict[bytes, int] = {}

    def ref(self, text: str) -> str:
        data = text.encode("utf-8")
        if data not in self.offsets:
            self.offsets[data] = len(self.data)
            self.data += data
        return f"{{{self.offsets[data]}, {len(data)}}}"

    def definition(self, name: str) -> str:
        lines = []
        for start in range(0, len(self.data), 48):
            parts = []
            for byte in self.data[start : start + 48]:
                ch = chr(byte)
                parts.append(ch if 0x20 <= byte < 0x7F and ch not in '"\\?' else f"\\{byte:03o}")
            lines.append(f'    "{"".join(parts)}"')
        # An empty blob still needs one element (its terminating NUL).
        return f"const char {name}[] =\n" + ("\n".join(lines) if lines else '    ""') + ";\n"


def emit_lexicon(root: Node, symbol: str) -> Emitted:
    expect(root, "object", "the document")
    blob = TextBlob()
    key_rows = []
    entry_rows = []
    hashes = []
    for name, value, _ in root.value:
        expect(value, "array", f"the readings of {name!r}")
        hashes.append(word_hash(name.encode("utf-8")))
        first = len(entry_rows)
        for entry in value.value:
            expect(entry, "object", f"a reading of {name!r}")
            fields = {}
            for member, member_value, _ in entry.value:
                # Members with other names are not part of a reading.
                if member in LEXICON_MEMBERS:
                    fields[member] = member_value
            for required in ("lang", "prob", "category"):
                if required not in fields:
                    raise fault(entry, f"a reading of {name!r} lacks {required!r}")
            expect(fields["lang"], "string", '"lang"')
            expect(fields["category"], "string", '"category"')
            expect(fields["prob"], "number", '"prob"')
            latin = fields.get("latin_word")
            if latin is not None and latin.kind not in ("string", "null"):
                raise fault(latin, f'"latin_word" must be a string or null, found a {latin.kind}')
            has_latin = latin is not None and latin.kind == "string"
            entry_rows.append(
                f"    {{{blob.ref(fields['lang'].value)}, "
                f"{blob.ref(latin.value if has_latin else '')}, "
                f"{'true' if has_latin else 'false'}, {cpp_double(fields['prob'].value)}, "
                f"{blob.ref(fields['category'].value)}}},"
            )
        key_rows.append(f"    {{{blob.ref(name)}, {first}, {len(entry_rows) - first}}},")
    # Zero-length arrays are not valid C++: an empty table gets one unused row.
    return Emitted(
        blob.definition(f"{symbol}_text")
        + f"const LexiconKey {symbol}_keys[] = {{\n"
        + ("\n".join(key_rows) if key_rows else "    {},")
        + f"\n}};\nconst std::size_t {symbol}_keys_size = {len(key_rows)};\n"
        + f"const LexiconEntry {symbol}_entries[] = {{\n"
        + ("\n".join(entry_rows) if entry_rows else "    {},")
        + f"\n}};\nconst std::size_t {symbol}_entries_size = {len(entry_rows)};\n"
        + emit_hash_table(symbol, hashes),
        f"extern const char {symbol}_text[];\n"
        f"extern const LexiconKey {symbol}_keys[];\n"
        f"extern const std::size_t {symbol}_keys_size;\n"
        f"extern const LexiconEntry {symbol}_entries[];\n"
        f"extern const std::size_t {symbol}_entries_size;\n" + declare_hash_table(symbol),
    )


def list_items(items: list[str], symbol: str) -> str:
    rows = "\n".join(f"    {cpp_string(item)}," for item in items)
    # A zero-length array is not valid C++; an empty list still gets one
    # unused element and a size of 0.
    body = rows if items else "    std::string_view{},"
    return f"static const std::string_view {symbol}_items[] = {{\n{body}\n}};\n"


def emit_string_list(root: Node, symbol: str) -> Emitted:
    items = string_items(root, "the document")
    return Emitted(
        list_items(items, symbol) + f"const StringList {symbol} = {{{symbol}_items, {len(items)}}};\n",
        f"extern const StringList {symbol};\n",
    )


IDENTIFIER = re.compile(r"[a-z][a-z0-9_]*\Z")


def snake_case(name: str) -> str:
    return re.sub(r"(?<!^)(?=[A-Z])", "_", name).lower()


def emit_string_list_groups(root: Node, symbol: str, enum: str) -> Emitted:
    expect(root, "object", "the document")
    members = root.value
    if not members:
        raise fault(root, "the document must have at least one member")
    if len(members) > 255:
        raise fault(root, "the document holds more than 255 lists")
    for name, _, at in members:
        if not IDENTIFIER.match(name):
            raise ResourceError(f"the member name {name!r} is not a lower-case C++ identifier", at)
    names = [name for name, _, _ in members]
    count = f"{snake_case(enum)}_count"
    definitions = "".join(
        list_items(string_items(value, f"{name!r}"), f"{symbol}_{name}") for name, value, _ in members
    )
    rows = "\n".join(f"    {{{symbol}_{name}_items, {len(value.value)}}}," for name, value, _ in members)
    definitions += f"const StringList {symbol}_lists[{count}] = {{\n{rows}\n}};\n"
    quoted = "\n".join(f'    "{name}",' for name in names)
    values = "\n".join(f"    {name}," for name in names)
    header = (
        f"// The lists of the document, in document order.\n"
        f"enum class {enum} : std::uint8_t {{\n{values}\n}};\n"
        f"inline constexpr std::size_t {count} = {len(names)};\n"
        f"// The name of each list in the document.\n"
        f"inline constexpr std::array<std::string_view, {count}> {snake_case(enum)}_names = {{\n"
        f"{quoted}\n}};\n"
    )
    return Emitted(
        definitions, f"// The lists, indexed by {enum}.\nextern const StringList {symbol}_lists[{count}];\n", header
    )


def emit_string_list_groups_index(root: Node, symbol: str, enum: str) -> Emitted:
    emitted = emit_string_list_groups(root, symbol, enum)
    if len(root.value) > 32:
        raise fault(root, "an index holds at most 32 groups")
    bits: dict[str, int] = {}
    for group, (name, value, _) in enumerate(root.value):
        for word in string_items(value, f"{name!r}"):
            bits[word] = bits.get(word, 0) | (1 << group)
    blob = TextBlob()
    rows = [f"    {{{blob.ref(word)}, {word_bits}u}}," for word, word_bits in bits.items()]
    hashes = [word_hash(word.encode("utf-8")) for word in bits]
    emitted.definitions += (
        blob.definition(f"{symbol}_index_text")
        + f"const WordBits {symbol}_index_words[] = {{\n"
        + ("\n".join(rows) if rows else "    {},")
        + f"\n}};\nconst std::size_t {symbol}_index_words_size = {len(rows)};\n"
        + emit_hash_table(f"{symbol}_index", hashes)
    )
    emitted.declarations += (
        f"// Every distinct word of the lists once, with bit g set for each list g\n"
        f"// (in document order) that holds it, and their hash table.\n"
        f"extern const char {symbol}_index_text[];\n"
        f"extern const WordBits {symbol}_index_words[];\n"
        f"extern const std::size_t {symbol}_index_words_size;\n" + declare_hash_table(f"{symbol}_index")
    )
    return emitted


def main(argv: list[str]) -> int:
    if len(argv) not in (5, 6):
        print(__doc__, file=sys.stderr)
        return 2
    kind, source, output, symbol = argv[1:5]
    enum = argv[5] if len(argv) == 6 else None
    grouped = kind in ("string_list_groups", "string_list_groups_index")
    if grouped != (enum is not None):
        print(f"embed_resource.py: ENUM is given with, and only with, a kind of lists ({kind!r})", file=sys.stderr)
        return 2
    path = Path(source)
    raw = path.read_bytes()
    text = ""
    try:
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as exc:
            text = raw[: exc.start].decode("utf-8")
            raise ResourceError("the document is not valid UTF-8", len(text)) from None
        if text.startswith("\ufeff"):
            raise ResourceError("the document starts with a byte-order mark", 0)
        root = read_document(text)
        if kind == "string_map":
            emitted = emit_string_map(root, symbol)
        elif kind == "lexicon":
            emitted = emit_lexicon(root, symbol)
        elif kind == "string_list":
            emitted = emit_string_list(root, symbol)
        elif kind == "string_list_groups":
            emitted = emit_string_list_groups(root, symbol, enum)
        elif kind == "string_list_groups_index":
            emitted = emit_string_list_groups_index(root, symbol, enum)
        else:
            print(f"embed_resource.py: unknown kind {kind!r}", file=sys.stderr)
            return 2
    except ResourceError as exc:
        line, column = line_and_column(text, exc.offset or 0)
        print(f"{source}:{line}:{column}: {exc.message}", file=sys.stderr)
        return 1
    out = Path(output)
    header = out.parent / "resources" / f"{path.stem}_data.hpp"
    source_text = SOURCE_HEAD.format(source=path.name, name=path.stem) + "\n" + emitted.definitions + SOURCE_FOOT
    header_text = DECLARATIONS_HEAD.format(source=path.name)
    if emitted.names:
        header_text += "\nnamespace qalamor {\n\n" + emitted.names + "\n}  // namespace qalamor\n"
    header_text += (
        "\nnamespace qalamor::embedded {\n\n" + emitted.declarations + "\n}  // namespace qalamor::embedded\n"
    )
    for target, content in ((header, header_text), (out, source_text)):
        target.parent.mkdir(parents=True, exist_ok=True)
        # Rewrite only on change so that a re-run does not force a recompile.
        if not target.exists() or target.read_text(encoding="utf-8") != content:
            target.write_text(content, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
