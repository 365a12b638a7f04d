#!/usr/bin/env python3
"""Generate src/unicode/unicode_tables.cpp from the Unicode Character Database.

Reads three UCD text files (as installed by Debian's `unicode-data` package
under /usr/share/unicode):

  DerivedCoreProperties.txt  the Alphabetic property
  UnicodeData.txt            general categories Nd, Nl and No
  PropList.txt               the White_Space property

and writes a C++ file implementing the functions of src/unicode/properties.hpp:
a 256-entry flag table for U+0000..U+00FF and, above it, one sorted array of
disjoint inclusive ranges per property, searched by binary search.

Usage: tools/gen_unicode_tables.py [--ucd DIR] [--output FILE]
"""

from __future__ import annotations

import argparse
import re
import sys
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parent.parent
DEFAULT_UCD = Path("/usr/share/unicode")
DEFAULT_OUTPUT = REPO_ROOT / "src" / "unicode" / "unicode_tables.cpp"

MAX_CODE_POINT = 0x10FFFF
LATIN1_END = 0x100  # code points below this are answered by the flag table
NUMERIC_CATEGORIES = {"Nd", "Nl", "No"}

Range = tuple[int, int]  # inclusive


def fail(message: str) -> None:
    sys.exit(f"gen_unicode_tables: {message}")


def file_version(path: Path) -> str:
    """The version from a UCD file's first line, e.g. '# PropList-15.0.0.txt'."""
    with path.open(encoding="utf-8") as f:
        first = f.readline()
    m = re.match(r"#\s*[A-Za-z]+-(\d+\.\d+\.\d+)\.txt", first)
    if not m:
        fail(f"{path}: no version in the first line {first.strip()!r}")
    return m.group(1)


def readme_version(path: Path) -> str | None:
    if not path.exists():
        return None
    m = re.search(r"for Version (\d+\.\d+\.\d+) of the Unicode Standard", path.read_text("utf-8"))
    return m.group(1) if m else None


def parse_property_file(path: Path, prop: str) -> list[Range]:
    """Ranges of `prop` in a file of 'XXXX..YYYY ; Property # comment' lines."""
    ranges: list[Range] = []
    with path.open(encoding="utf-8") as f:
        for line in f:
            data = line.split("#", 1)[0].strip()
            if not data:
                continue
            fields = [field.strip() for field in data.split(";")]
            if len(fields) < 2 or fields[1] != prop:
                continue
            if ".." in fields[0]:
                lo, hi = (int(x, 16) for x in fields[0].split(".."))
            else:
                lo = hi = int(fields[0], 16)
            ranges.append((lo, hi))
    if not ranges:
        fail(f"{path}: no code point has the property {prop}")
    return ranges


def parse_categories(path: Path, wanted: set[str]) -> list[Range]:
    """Ranges of code points whose general category is in `wanted`.

    UnicodeData.txt lists large blocks as a pair of rows whose names end in
    ', First>' and ', Last>'; every code point between them shares the row's
    category.
    """
    ranges: list[Range] = []
    pending_first: tuple[int, str] | None = None
    with path.open(encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.strip()
            if not line:
                continue
            fields = line.split(";")
            if len(fields) < 3:
                fail(f"{path}:{lineno}: malformed row")
            cp = int(fields[0], 16)
            name, category = fields[1], fields[2]
            if name.endswith(", First>"):
                pending_first = (cp, category)
                continue
            if name.endswith(", Last>"):
                if pending_first is None or pending_first[1] != category:
                    fail(f"{path}:{lineno}: range end without a matching start")
                lo = pending_first[0]
                pending_first = None
            else:
                lo = cp
            if category in wanted:
                ranges.append((lo, cp))
    if pending_first is not None:
        fail(f"{path}: range start without an end")
    return ranges


def merge(ranges: list[Range]) -> list[Range]:
    """Sorted, disjoint, non-adjacent ranges covering the same code points."""
    merged: list[Range] = []
    for lo, hi in sorted(ranges):
        if not 0 <= lo <= hi <= MAX_CODE_POINT:
            fail(f"bad range {lo:04X}..{hi:04X}")
        if merged and lo <= merged[-1][1] + 1:
            merged[-1] = (merged[-1][0], max(merged[-1][1], hi))
        else:
            merged.append((lo, hi))
    return merged


def above_latin1(ranges: list[Range]) -> list[Range]:
    return [(max(lo, LATIN1_END), hi) for lo, hi in ranges if hi >= LATIN1_END]


def contains(ranges: list[Range], cp: int) -> bool:
    return any(lo <= cp <= hi for lo, hi in ranges)


def format_ranges(name: str, ranges: list[Range]) -> str:
    lines = [f"constexpr Range {name}[] = {{"]
    row: list[str] = []
    for lo, hi in ranges:
        row.append(f"{{0x{lo:04X}, 0x{hi:04X}}},")
        if len(row) == 4:
            lines.append("    " + " ".join(row))
            row = []
    if row:
        lines.append("    " + " ".join(row))
    lines.append("};")
    return "\n".join(lines)


def format_latin1(flags: list[int]) -> str:
    lines = ["constexpr std::uint8_t kLatin1Flags[256] = {"]
    for start in range(0, 256, 16):
        lines.append("    " + " ".join(f"{v}," for v in flags[start : start + 16]))
    lines.append("};")
    return "\n".join(lines)


def render(version: str, alphabetic: list[Range], numeric: list[Range], white_space: list[Range]) -> str:
    flags = []
    for cp in range(LATIN1_END):
        flags.append(
            (1 if contains(alphabetic, cp) else 0)
            | (2 if contains(numeric, cp) else 0)
            | (4 if contains(white_space, cp) else 0)
        )
    return f"""\
// Unicode {version} character property tables.
// Generated by tools/gen_unicode_tables.py from the Unicode Character Database
// files DerivedCoreProperties.txt (Alphabetic), UnicodeData.txt (general
// categories Nd, Nl, No) and PropList.txt (White_Space). Do not edit by hand:
// rerun the tool to regenerate.
//
// U+0000..U+00FF are answered by a flag table; higher code points by binary
// search over sorted, disjoint, inclusive ranges.

// clang-format off

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "unicode/properties.hpp"

namespace qalamor::unicode {{
namespace {{

struct Range {{
    char32_t first;
    char32_t last;
}};

constexpr std::uint8_t kAlphabetic = 1;
constexpr std::uint8_t kNumeric = 2;
constexpr std::uint8_t kWhiteSpace = 4;

{format_latin1(flags)}

// Ranges from U+0100 up.
{format_ranges("kAlphabeticRanges", above_latin1(alphabetic))}

{format_ranges("kNumericRanges", above_latin1(numeric))}

{format_ranges("kWhiteSpaceRanges", above_latin1(white_space))}

template <std::size_t N>
constexpr bool well_formed(const Range (&ranges)[N]) {{
    for (std::size_t i = 0; i < N; ++i) {{
        if (ranges[i].first < 0x100 || ranges[i].first > ranges[i].last) return false;
        if (i > 0 && ranges[i - 1].last >= ranges[i].first) return false;
    }}
    return true;
}}
static_assert(well_formed(kAlphabeticRanges));
static_assert(well_formed(kNumericRanges));
static_assert(well_formed(kWhiteSpaceRanges));

template <std::size_t N>
bool in_ranges(const Range (&ranges)[N], char32_t cp) noexcept {{
    // Below the first range (all of the Arabic block for White_Space) no search is needed.
    if (cp < ranges[0].first) return false;
    // First range that starts after cp; the one before it is the only candidate.
    const Range* it = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                                       [](char32_t v, const Range& r) {{ return v < r.first; }});
    return it != std::begin(ranges) && cp <= (it - 1)->last;
}}

}}  // namespace

bool is_alphabetic(char32_t cp) noexcept {{
    if (cp < 0x100) return (kLatin1Flags[cp] & kAlphabetic) != 0;
    return in_ranges(kAlphabeticRanges, cp);
}}

bool is_numeric_category(char32_t cp) noexcept {{
    if (cp < 0x100) return (kLatin1Flags[cp] & kNumeric) != 0;
    return in_ranges(kNumericRanges, cp);
}}

bool is_white_space(char32_t cp) noexcept {{
    if (cp < 0x100) return (kLatin1Flags[cp] & kWhiteSpace) != 0;
    return in_ranges(kWhiteSpaceRanges, cp);
}}

const char* unicode_version() noexcept {{ return "{version}"; }}

}}  // namespace qalamor::unicode
"""


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument(
        "--ucd", type=Path, default=DEFAULT_UCD, help=f"directory of the UCD text files (default {DEFAULT_UCD})"
    )
    parser.add_argument(
        "--output", type=Path, default=DEFAULT_OUTPUT, help="C++ file to write (default src/unicode/unicode_tables.cpp)"
    )
    args = parser.parse_args()

    derived = args.ucd / "DerivedCoreProperties.txt"
    proplist = args.ucd / "PropList.txt"
    unicode_data = args.ucd / "UnicodeData.txt"
    for path in (derived, proplist, unicode_data):
        if not path.exists():
            fail(f"{path} not found (Debian package unicode-data)")

    versions = {file_version(derived), file_version(proplist)}
    readme = readme_version(args.ucd / "ReadMe.txt")
    if readme is not None:
        versions.add(readme)
    if len(versions) != 1:
        fail(f"the UCD files disagree on the version: {sorted(versions)}")
    version = versions.pop()

    alphabetic = merge(parse_property_file(derived, "Alphabetic"))
    numeric = merge(parse_categories(unicode_data, NUMERIC_CATEGORIES))
    white_space = merge(parse_property_file(proplist, "White_Space"))

    text = render(version, alphabetic, numeric, white_space)
    args.output.write_text(text, encoding="utf-8")
    print(
        f"wrote {args.output} (Unicode {version}: {len(alphabetic)} Alphabetic, "
        f"{len(numeric)} numeric, {len(white_space)} White_Space ranges)"
    )


if __name__ == "__main__":
    main()
