// The shapes of the tokenizer's whole special tokens that later stages ask
// about too: the prefixes of Moroccan telephone numbers and the beginnings of
// e-mail and web addresses. The token shape rules and the Arabizi
// transliteration read them from here, so they agree with the tokenizer.
#pragma once

#include <cstddef>
#include <string_view>

namespace qalamor {

// A Moroccan telephone number holds this many ASCII digits...
inline constexpr std::size_t kPhoneMinDigits = 9;
inline constexpr std::size_t kPhoneMaxDigits = 13;

// ...and its digits, read in order, start with a mobile or fixed-line prefix
// or with the country code.
constexpr bool has_moroccan_phone_prefix(std::string_view digits) noexcept {
    return digits.starts_with("06") || digits.starts_with("07") || digits.starts_with("05") ||
           digits.starts_with("212");
}

// The three beginnings of a web address.
inline constexpr std::string_view kHttpPrefix = "http://";
inline constexpr std::string_view kHttpsPrefix = "https://";
inline constexpr std::string_view kWwwPrefix = "www.";

// A whole token read as a web address: it starts with one of the prefixes.
constexpr bool has_web_address_prefix(std::string_view text) noexcept {
    return text.starts_with(kHttpPrefix) || text.starts_with(kHttpsPrefix) ||
           text.starts_with(kWwwPrefix);
}

// A whole token read as an e-mail address: more than five bytes holding an
// "@" and a ".".
constexpr bool has_email_shape(std::string_view text) noexcept {
    return text.size() > 5 && text.find('@') != std::string_view::npos &&
           text.find('.') != std::string_view::npos;
}

}  // namespace qalamor
