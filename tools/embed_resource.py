#!/usr/bin/env python3
"""Embed one JSON resource of data/ into the module as a C++ source file.

    embed_resource.py KIND INPUT.json OUTPUT.cpp SYMBOL [GROUP ...]

The document is read with a small position-tracking reader (so every fault
names the file, line and column), its format is checked strictly for its
KIND, and the content is written out as constant arrays of the shapes
declared in src/resources/embedded.hpp. Any fault exits with status 1 and
one line "FILE:LINE:COLUMN: message" on standard error, which fails the
build.

Kinds:
  string_map          an object whose values are strings
                      -> StringPair SYMBOL[], size_t SYMBOL_size
  lexicon             an object whose values are arrays of entry objects
                      -> LexiconKey SYMBOL_keys[], LexiconEntry SYMBOL_entries[]
                         (and their _size counts)
  string_list         an array of strings -> StringList SYMBOL
  string_list_groups  an object with exactly the keys GROUP ..., in that
                      order, each an array of strings
                      -> StringList SYMBOL_GROUP for each group
"""

from __future__ import annotations

import bisect
import math
import sys
from dataclasses import dataclass
from pathlib import Path
from typing import Any


class ResourceError(Exception):
    def __init__(self, line: int, column: int, message: str):
        super().__init__(message)
        self.line = line
        self.column = column
        self.message = message


@dataclass
class Node:
    """A JSON value with the position of its first character."""

    value: Any  # str, float, bool, None, list[Node] or list[tuple[Node, Node]]
    kind: str  # "string", "number", "bool", "null", "array", "object"
    line: int
    column: int


class Reader:
    """A strict JSON (RFC 8259) reader that keeps the position of every value."""

    def __init__(self, text: str):
        self.text = text
        self.pos = 0
        # Offsets at which each line starts, for turning a position into a
        # line and a column (both counted from 1, columns in characters).
        self.line_starts = [0] + [i + 1 for i, ch in enumerate(text) if ch == "\n"]

    def where(self, pos: int) -> tuple[int, int]:
        line = bisect.bisect_right(self.line_starts, pos)
        return line, pos - self.line_starts[line - 1] + 1

    def fail(self, message: str, pos: int | None = None) -> ResourceError:
        line, column = self.where(self.pos if pos is None else pos)
        return ResourceError(line, column, message)

    def skip_ws(self) -> None:
        text = self.text
        while self.pos < len(text) and text[self.pos] in " \t\r\n":
            self.pos += 1

    def document(self) -> Node:
        self.skip_ws()
        node = self.value()
        self.skip_ws()
        if self.pos != len(self.text):
            raise self.fail("unexpected text after the JSON document")
        return node

    def value(self) -> Node:
        self.skip_ws()
        if self.pos >= len(self.text):
            raise self.fail("unexpected end of document")
        start = self.pos
        line, column = self.where(start)
        ch = self.text[self.pos]
        if ch == "{":
            return Node(self.object_members(), "object", line, column)
        if ch == "[":
            return Node(self.array_items(), "array", line, column)
        if ch == '"':
            return Node(self.string(), "string", line, column)
        for literal, val, kind in (("true", True, "bool"), ("false", False, "bool"),
                                   ("null", None, "null")):
            if self.text.startswith(literal, self.pos):
                self.pos += len(literal)
                return Node(val, kind, line, column)
        return Node(self.number(), "number", line, column)

    def object_members(self) -> list[tuple[Node, Node]]:
        self.pos += 1
        members: list[tuple[Node, Node]] = []
        self.skip_ws()
        if self.text.startswith("}", self.pos):
            self.pos += 1
            return members
        while True:
            self.skip_ws()
            if not self.text.startswith('"', self.pos):
                raise self.fail("expected a member name in double quotes")
            line, column = self.where(self.pos)
            name = Node(self.string(), "string", line, column)
            self.skip_ws()
            if not self.text.startswith(":", self.pos):
                raise self.fail("expected ':' after a member name")
            self.pos += 1
            members.append((name, self.value()))
            self.skip_ws()
            if self.text.startswith(",", self.pos):
                self.pos += 1
                continue
            if self.text.startswith("}", self.pos):
                self.pos += 1
                return members
            raise self.fail("expected ',' or '}' in an object")

    def array_items(self) -> list[Node]:
        self.pos += 1
        items: list[Node] = []
        self.skip_ws()
        if self.text.startswith("]", self.pos):
            self.pos += 1
            return items
        while True:
            items.append(self.value())
            self.skip_ws()
            if self.text.startswith(",", self.pos):
                self.pos += 1
                continue
            if self.text.startswith("]", self.pos):
                self.pos += 1
                return items
            raise self.fail("expected ',' or ']' in an array")

    ESCAPES = {'"': '"', "\\": "\\", "/": "/", "b": "\b", "f": "\f", "n": "\n", "r": "\r",
               "t": "\t"}

    def string(self) -> str:
        text = self.text
        self.pos += 1
        out: list[str] = []
        while True:
            if self.pos >= len(text):
                raise self.fail("unterminated string")
            ch = text[self.pos]
            if ch == '"':
                self.pos += 1
                return "".join(out)
            if ch == "\\":
                esc = text[self.pos + 1:self.pos + 2]
                if esc in self.ESCAPES:
                    out.append(self.ESCAPES[esc])
                    self.pos += 2
                    continue
                if esc == "u":
                    code = self.hex4(self.pos + 2)
                    self.pos += 6
                    if 0xD800 <= code < 0xDC00 and text.startswith("\\u", self.pos):
                        low = self.hex4(self.pos + 2)
                        if 0xDC00 <= low < 0xE000:
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
                            self.pos += 6
                    if 0xD800 <= code < 0xE000:
                        raise self.fail("lone surrogate escape in a string", self.pos - 6)
                    out.append(chr(code))
                    continue
                raise self.fail("invalid escape in a string")
            if ord(ch) < 0x20:
                raise self.fail("control character in a string")
            out.append(ch)
            self.pos += 1

    def hex4(self, at: int) -> int:
        digits = self.text[at:at + 4]
        if len(digits) != 4 or any(c not in "0123456789abcdefABCDEF" for c in digits):
            raise self.fail("invalid \\u escape", at)
        return int(digits, 16)

    def number(self) -> float:
        text = self.text
        start = self.pos
        i = start
        if i < len(text) and text[i] == "-":
            i += 1
        if i < len(text) and text[i] == "0":
            i += 1
        elif i < len(text) and text[i] in "123456789":
            while i < len(text) and text[i].isdigit() and text[i] in "0123456789":
                i += 1
        else:
            raise self.fail("invalid value")
        if i < len(text) and text[i] == ".":
            i += 1
            if not (i < len(text) and text[i] in "0123456789"):
                raise self.fail("invalid number", i)
            while i < len(text) and text[i] in "0123456789":
                i += 1
        if i < len(text) and text[i] in "eE":
            i += 1
            if i < len(text) and text[i] in "+-":
                i += 1
            if not (i < len(text) and text[i] in "0123456789"):
                raise self.fail("invalid number", i)
            while i < len(text) and text[i] in "0123456789":
                i += 1
        self.pos = i
        value = float(text[start:i])
        if not math.isfinite(value):
            raise self.fail("number out of range", start)
        return value


def fault(node: Node, message: str) -> ResourceError:
    return ResourceError(node.line, node.column, message)


def expect(node: Node, kind: str, what: str) -> None:
    if node.kind != kind:
        raise fault(node, f"{what} must be a JSON {kind}, found a {node.kind}")


def unique_members(node: Node, what: str) -> list[tuple[Node, Node]]:
    seen: set[str] = set()
    for name, _ in node.value:
        if name.value in seen:
            raise fault(name, f"{what} {name.value!r} occurs twice")
        seen.add(name.value)
    return node.value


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


HEADER = """// Generated by tools/embed_resource.py from {source}; do not edit.
#include <cstddef>
#include <string_view>

#include "resources/embedded.hpp"

namespace qalamor::embedded {{
"""

FOOTER = "\n}  // namespace qalamor::embedded\n"


def emit_string_map(root: Node, symbol: str) -> str:
    expect(root, "object", "the document")
    rows = []
    for name, value in unique_members(root, "the member"):
        expect(value, "string", f"the value of {name.value!r}")
        rows.append(f"    {{{cpp_string(name.value)}, {cpp_string(value.value)}}},")
    return (f"extern const StringPair {symbol}[] = {{\n" + "\n".join(rows)
            + f"\n}};\nextern const std::size_t {symbol}_size = {len(rows)};\n")


LEXICON_MEMBERS = ("lang", "latin_word", "prob", "category")


def emit_lexicon(root: Node, symbol: str) -> str:
    expect(root, "object", "the document")
    key_rows = []
    entry_rows = []
    for name, value in unique_members(root, "the key"):
        expect(value, "array", f"the readings of {name.value!r}")
        first = len(entry_rows)
        for entry in value.value:
            expect(entry, "object", f"a reading of {name.value!r}")
            fields = {}
            for member, member_value in unique_members(entry, "the member"):
                # Members with other names are not part of a reading.
                if member.value in LEXICON_MEMBERS:
                    fields[member.value] = member_value
            for required in ("lang", "prob", "category"):
                if required not in fields:
                    raise fault(entry, f"a reading of {name.value!r} lacks {required!r}")
            expect(fields["lang"], "string", '"lang"')
            expect(fields["category"], "string", '"category"')
            expect(fields["prob"], "number", '"prob"')
            latin = fields.get("latin_word")
            if latin is not None and latin.kind not in ("string", "null"):
                raise fault(latin, f'"latin_word" must be a string or null, found a {latin.kind}')
            has_latin = latin is not None and latin.kind == "string"
            entry_rows.append(
                f"    {{{cpp_string(fields['lang'].value)}, "
                f"{cpp_string(latin.value if has_latin else '')}, "
                f"{'true' if has_latin else 'false'}, {cpp_double(fields['prob'].value)}, "
                f"{cpp_string(fields['category'].value)}}},")
        key_rows.append(
            f"    {{{cpp_string(name.value)}, {first}, {len(entry_rows) - first}}},")
    return (f"extern const LexiconKey {symbol}_keys[] = {{\n" + "\n".join(key_rows)
            + f"\n}};\nextern const std::size_t {symbol}_keys_size = {len(key_rows)};\n"
            + f"extern const LexiconEntry {symbol}_entries[] = {{\n" + "\n".join(entry_rows)
            + f"\n}};\nextern const std::size_t {symbol}_entries_size = {len(entry_rows)};\n")


def emit_list(items: list[str], symbol: str) -> str:
    rows = "\n".join(f"    {cpp_string(item)}," for item in items)
    # A zero-length array is not valid C++; an empty list still gets one
    # unused element and a size of 0.
    body = rows if items else '    std::string_view{},'
    return (f"static const std::string_view {symbol}_items[] = {{\n{body}\n}};\n"
            f"extern const StringList {symbol} = {{{symbol}_items, {len(items)}}};\n")


def emit_string_list(root: Node, symbol: str) -> str:
    return emit_list(string_items(root, "the document"), symbol)


def emit_string_list_groups(root: Node, symbol: str, groups: list[str]) -> str:
    expect(root, "object", "the document")
    members = unique_members(root, "the member")
    names = [name.value for name, _ in members]
    if names != groups:
        raise fault(root, f"the document must have exactly the members {groups}, in that "
                          f"order; found {names}")
    return "".join(emit_list(string_items(value, f"{name.value!r}"), f"{symbol}_{name.value}")
                   for name, value in members)


def main(argv: list[str]) -> int:
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    kind, source, output, symbol = argv[1:5]
    groups = argv[5:]
    path = Path(source)
    try:
        raw = path.read_bytes()
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as exc:
            prefix = raw[:exc.start]
            line = prefix.count(b"\n") + 1
            column = len(prefix) - (prefix.rfind(b"\n") + 1) + 1
            raise ResourceError(line, column, "the document is not valid UTF-8") from None
        if text.startswith("\ufeff"):
            raise ResourceError(1, 1, "the document starts with a byte-order mark")
        root = Reader(text).document()
        if kind == "string_map":
            body = emit_string_map(root, symbol)
        elif kind == "lexicon":
            body = emit_lexicon(root, symbol)
        elif kind == "string_list":
            body = emit_string_list(root, symbol)
        elif kind == "string_list_groups":
            body = emit_string_list_groups(root, symbol, groups)
        else:
            print(f"embed_resource.py: unknown kind {kind!r}", file=sys.stderr)
            return 2
    except ResourceError as exc:
        print(f"{source}:{exc.line}:{exc.column}: {exc.message}", file=sys.stderr)
        return 1
    out = Path(output)
    out.parent.mkdir(parents=True, exist_ok=True)
    content = HEADER.format(source=path.name) + "\n" + body + FOOTER
    # Rewrite only on change so that a re-run does not force a recompile.
    if not out.exists() or out.read_text(encoding="utf-8") != content:
        out.write_text(content, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
