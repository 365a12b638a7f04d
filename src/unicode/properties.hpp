// Unicode character properties used by the tokenizer and the trimming of the
// normalizers. The tables behind them are generated from the Unicode
// Character Database by tools/gen_unicode_tables.py.
#pragma once

namespace qalamor::unicode {

// The Alphabetic derived property.
bool is_alphabetic(char32_t cp) noexcept;

// General category Nd, Nl or No.
bool is_numeric_category(char32_t cp) noexcept;

// The White_Space property.
bool is_white_space(char32_t cp) noexcept;

// The Unicode version the tables were generated from, e.g. "15.0.0".
const char* unicode_version() noexcept;

}  // namespace qalamor::unicode
