"""The result records of qalamor and qalamor_plus, as classes that exist at run time.

Every function of ``qalamor`` and every method of ``qalamor_plus.Pipeline`` returns
plain dicts and lists; these ``TypedDict`` classes describe them key by key, and the
``Literal`` aliases name the closed sets of values, so that a variable can be typed
with them (``labels: list[EntityLabel] = ["PERSON", "LOC"]``) and the names can be
imported at run time (``typing.get_args(EntityLabel)`` lists the labels).
"""

# The aliases stay TypeAlias assignments, not `type` statements: at run time they
# are the Literal types themselves, so typing.get_args lists their values.
# ruff: noqa: UP040

from __future__ import annotations

from typing import Literal, TypeAlias, TypedDict

__all__ = [
    "AnalyzeMode",
    "Category",
    "CodeSwitchLanguage",
    "CodeSwitchResult",
    "CodeSwitchSpan",
    "CodeSwitchStats",
    "CodeSwitchToken",
    "CompactToken",
    "Entity",
    "EntityLabel",
    "Entry",
    "FieldName",
    "HtmlFunction",
    "KnowledgeProfile",
    "Language",
    "NerConfig",
    "NerResult",
    "NerSwitch",
    "NerTokenTag",
    "NormalizeMethod",
    "NormalizeResult",
    "RowSet",
    "Script",
    "SelectedFields",
    "SemanticLabel",
    "StemMatch",
    "Token",
    "TokenAnalysis",
]

# ---------------------------------------------------------------------------
# Closed sets of values

Script: TypeAlias = Literal["arabic", "latin", "mixed", "unknown"]
"""The label of ``detect_script`` and the "script" of ``normalize``."""

NormalizeMethod: TypeAlias = Literal["normalize_arabic", "arabizi_to_arabic", "mixed", "none"]
"""The "method" of ``normalize``: one per script label, in the same order."""

Language: TypeAlias = Literal["darija", "fr", "en", "es"]
"""The language of a lexicon reading: Darija, or a French, English or Spanish loanword."""

Category: TypeAlias = Literal[
    "adjectives_expressions",
    "administration_official",
    "clothing_fashion",
    "colors_descriptions",
    "common_descriptions",
    "common_despressions",
    "common_verbs",
    "education_school",
    "family_relationships",
    "food_kitchen",
    "functional_grammar",
    "health_medicine",
    "home_household",
    "money_commerce",
    "nature_animals",
    "numbers_quantities",
    "slang_fillers",
    "sports_recreation",
    "technology_digital",
    "time_expressions",
    "time_weather",
    "transportation_vehicles",
    "work_professions",
]
"""The semantic category of a lexicon reading, as written in the built-in lexicon.

"common_despressions" is one reading's category exactly as the lexicon stores it.
"""

SemanticLabel: TypeAlias = Literal[
    "PUNCT",
    "EMAIL",
    "URL",
    "PHONE",
    "PERCENT",
    "DATE",
    "DECIMAL",
    "CARDINAL",
    "TIME",
    "MONEY",
    "MEASURE",
    "ADDRESS",
    "ORDINAL",
    "FRACTION",
]
"""The "semantic" tag of an analysed token: "PUNCT" for punctuation, or a label of the tagger."""

EntityLabel: TypeAlias = Literal[
    "TIME",
    "DATE",
    "MONEY",
    "PHONE",
    "EMAIL",
    "MEASURE",
    "DECIMAL",
    "ORDINAL",
    "PERCENT",
    "ADDRESS",
    "CARDINAL",
    "FRACTION",
    "URL",
    "PERSON",
    "LOC",
    "ORG",
    "FACILITY",
    "EVENT",
    "MISC",
]
"""The type of a named entity: thirteen copied from semantic tags, six given by the recognizer's rules."""

CodeSwitchLanguage: TypeAlias = Literal["darija", "fr", "en", "es", "num", "punct", "other", "unknown"]
"""The language of a code-switching token or span.

The language of a lexicon reading (taken over as it is), or "num" (numbers and numeric
expressions), "punct" (punctuation), "other" (web and e-mail addresses, telephone numbers)
or "unknown" (nothing recognised).
"""

FieldName: TypeAlias = Literal[
    "token",
    "index",
    "char_offset",
    "entries",
    "stem",
    "semantic",
    "confidence",
    "lang",
    "latin",
    "category",
]
"""The names ``analyze`` accepts in ``fields``."""

# ---------------------------------------------------------------------------
# Result records (every dict is built with its keys in the order listed)


class Token(TypedDict):
    """One token of ``tokenize``."""

    text: str
    """The token's characters, an exact substring of the input."""
    is_punct: bool
    """True for a single punctuation character."""
    char_offset: int
    """Code-point index of the token's first character in the input."""


class NormalizeResult(TypedDict):
    """The result of ``normalize``."""

    original: str
    normalized: str
    script: Script
    method: NormalizeMethod


class Entry(TypedDict):
    """One lexicon reading of a word."""

    lang: Language
    latin_word: str | None
    """The Latin-script source word of a loanword; ``None`` for Darija words."""
    prob: float
    """The reading's weight, on a 0 to 100 scale."""
    category: Category


class StemMatch(TypedDict):
    """How a word was matched after stripping clitics or changing a final teh marbuta."""

    matched_stem: str
    """The form found in the lexicon."""
    stripped_prefix: str | None
    stripped_suffix: str | None
    normalized: bool
    """True exactly when the match came from the teh-marbuta variant with no affix removed."""


class TokenAnalysis(TypedDict):
    """The analysis of one token: the result of ``lookup`` and the records of ``analyze``."""

    token: str
    index: int
    """The token's position in the phrase, from 0 (always 0 for ``lookup``)."""
    char_offset: int
    """Code-point offset of the token in the phrase (always 0 for ``lookup``)."""
    entries: list[Entry]
    """The lexicon readings of the form that matched; empty when nothing matched."""
    stem: StemMatch | None
    """``None`` for a direct match and for no match."""
    semantic: SemanticLabel | None
    """The token's tag (always ``None`` for ``lookup``)."""
    confidence: float


class CompactToken(TypedDict):
    """A record of ``analyze(phrase, mode="compact")``."""

    token: str
    index: int
    lang: Language | None
    """The language of the token's first reading; ``None`` without readings."""


class SelectedFields(TypedDict, total=False):
    """A record of ``analyze(phrase, fields=[...])``.

    It holds exactly the keys named in ``fields``, in the order of their first
    occurrence there; none of them is guaranteed, so read them with ``.get`` or
    after an ``in`` test.
    """

    token: str
    index: int
    char_offset: int
    entries: list[Entry]
    stem: StemMatch | None
    semantic: SemanticLabel | None
    confidence: float
    lang: Language | None
    """The language of the first reading; ``None`` without readings."""
    latin: str | None
    """The Latin word of the first reading; ``None`` without readings or without a Latin word."""
    category: Category | None
    """The category of the first reading; ``None`` without readings."""


class Entity(TypedDict):
    """One named entity of ``run_ner``."""

    text: str
    """The texts of the entity's tokens joined with one space."""
    entity_type: EntityLabel
    start: int
    """Code-point offset of the entity's first character."""
    end: int
    """Code-point offset one past the entity's last character."""
    token_indices: list[int]
    """The indexes of the entity's tokens, consecutive and ascending."""
    confidence: float


class NerTokenTag(TypedDict):
    """The entity tag of one token in ``run_ner``."""

    token: str
    index: int
    ner_tag: EntityLabel | None


class NerResult(TypedDict):
    """The result of ``run_ner`` and of ``analyze(phrase, mode="ner")``."""

    entities: list[Entity]
    tokens: list[NerTokenTag]


class NerConfig(TypedDict, total=False):
    """The switches of ``run_ner``'s ``config``; a missing switch is off."""

    disable_lexicon: bool
    """Look no token up in the lexicon."""
    disable_morphology: bool
    """Look tokens up only as written: no clitic stripping, no teh-marbuta variant."""
    disable_semantic: bool
    """Run no semantic tagger: only punctuation is tagged."""
    disable_temporal: bool
    """Drop every "TIME" and "DATE" tag of the semantic tagger."""
    disable_ner_triggers: bool
    """Skip the recognizer's rule passes: only entities seeded from semantic tags remain."""


class CodeSwitchSpan(TypedDict):
    """A run of consecutive tokens of one language."""

    text: str
    """The texts of the run's tokens joined with one space."""
    lang: CodeSwitchLanguage
    start: int
    end: int


class CodeSwitchToken(TypedDict):
    """The language of one token."""

    token: str
    index: int
    lang: CodeSwitchLanguage
    latin: str | None
    """The Latin word of the token's first lexicon reading, if any."""
    confidence: float


class CodeSwitchStats(TypedDict):
    """Each language's share of the tokens, in percent with two decimals."""

    darija: float
    fr: float
    en: float
    es: float
    num: float
    punct: float
    other: float
    unknown: float


class CodeSwitchResult(TypedDict):
    """The result of ``run_codeswitch`` and of ``analyze(phrase, mode="codeswitch")``.

    Texts and offsets refer to the text finally analysed: the phrase itself, or
    its Arabizi transliteration when that explains the phrase better.
    """

    spans: list[CodeSwitchSpan]
    tokens: list[CodeSwitchToken]
    stats: CodeSwitchStats


AnalyzeMode: TypeAlias = Literal["compact", "ner", "codeswitch"]
"""The modes of ``analyze``; without a mode it returns the token records."""

NerSwitch: TypeAlias = Literal[
    "disable_lexicon",
    "disable_morphology",
    "disable_semantic",
    "disable_temporal",
    "disable_ner_triggers",
]
"""The switches of ``run_ner``'s ``config``."""

KnowledgeProfile: TypeAlias = Literal["standard", "extended"]
"""The built-in knowledge a pipeline starts from."""

HtmlFunction: TypeAlias = Literal["run_ner", "run_codeswitch"]
"""The functions whose results ``Pipeline.render_html`` draws."""

RowSet: TypeAlias = Literal["texts", "tokens", "entities", "spans", "stats"]
"""What one row of a ``Pipeline.table`` is: a text, a token, an entity, a run of one
language, or a text's language shares."""
