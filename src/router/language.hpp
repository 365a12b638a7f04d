// Languages, kept as an enumeration inside the module and turned into text
// (to_text) only where a result is written. The lexicon gives each reading a
// language; code-switching labels every token with one of eight languages.
// A lexicon reading may name a language that is none of the eight: its label
// then carries that reading's own text, so results show it unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/name_table.hpp"

namespace qalamor {

enum class Language : std::uint8_t {
    darija,
    fr,
    en,
    es,
    num,    // numbers and numeric expressions
    punct,  // punctuation
    other,  // web and e-mail addresses, telephone numbers
    unknown,
    unlisted,  // a lexicon language that is none of the above (see LanguageLabel)
};

// The eight named languages, in the order their shares are reported.
inline constexpr std::array<Language, 8> kNamedLanguages = {
    Language::darija, Language::fr,    Language::en,    Language::es,
    Language::num,    Language::punct, Language::other, Language::unknown,
};

inline constexpr std::size_t kLanguageCount = static_cast<std::size_t>(Language::unlisted) + 1;

// An unlisted language has no name of its own: its label carries its text.
inline constexpr Named<Language> kLanguageNames[] = {
    {Language::darija, "darija"}, {Language::fr, "fr"},           {Language::en, "en"},
    {Language::es, "es"},         {Language::num, "num"},         {Language::punct, "punct"},
    {Language::other, "other"},   {Language::unknown, "unknown"}, {Language::unlisted, ""},
};
static_assert(names_every_value(kLanguageNames, kLanguageCount));

constexpr std::string_view to_text(Language language) noexcept {
    return name_in(kLanguageNames, language);
}

// A language as results show it: one of the eight, or, for
// Language::unlisted, the text of the lexicon reading that named it (a view
// of the lexicon's data; empty for every other language).
struct LanguageLabel {
    Language language = Language::unknown;
    std::string_view unlisted;

    constexpr LanguageLabel() noexcept = default;
    constexpr LanguageLabel(Language named) noexcept : language(named) {}  // NOLINT: implicit

    constexpr bool is(Language named) const noexcept { return language == named; }
    friend constexpr bool operator==(const LanguageLabel&, const LanguageLabel&) = default;
};

constexpr std::string_view to_text(const LanguageLabel& label) noexcept {
    return label.language == Language::unlisted ? label.unlisted : to_text(label.language);
}

// The label of a language read as text (a lexicon reading's "lang"): the
// named language with exactly that text, else an unlisted one viewing `text`.
constexpr LanguageLabel language_label(std::string_view text) noexcept {
    for (Language named : kNamedLanguages) {
        if (to_text(named) == text) return named;
    }
    LanguageLabel label(Language::unlisted);
    label.unlisted = text;
    return label;
}

}  // namespace qalamor
