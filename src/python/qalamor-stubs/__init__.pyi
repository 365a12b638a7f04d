"""Natural-language toolkit for Moroccan Arabic (Darija).

Nine functions over short texts (a word, a phrase, a sentence) in Arabic script
or in Arabizi. Offsets count Unicode code points, so they index the Python
string directly. Every call returns new plain Python values.

Errors:

- A wrong argument type raises ``TypeError`` whose message names the argument,
  for example ``argument 'text': 'int' object cannot be converted to 'str'``.
- A ``str`` that cannot be encoded as UTF-8 (it holds a lone surrogate such as
  ``"\\ud800"``) raises the interpreter's own ``UnicodeEncodeError``, unchanged.
- A broken internal invariant (a bug in qalamor, never the caller's input)
  raises ``qalamor.InternalError``. It derives directly from ``BaseException``,
  so ``except Exception`` does not hide it. It is created on first need and is
  not an attribute of the module: ``qalamor.InternalError`` cannot be named in
  an ``except`` clause; recognise it by ``type(e).__module__ == "qalamor"`` and
  ``type(e).__qualname__ == "InternalError"``.
- Running out of memory raises ``MemoryError``.

The record types below (``Token``, ``TokenAnalysis``, ``NerResult`` ...) are
``TypedDict`` classes that exist for type checkers only: import them under
``if typing.TYPE_CHECKING:``. Closed sets of values (scripts, methods,
languages, categories, semantic tags, entity types) are ``Literal`` types.
"""

from collections.abc import Sequence
from typing import Final, Literal, TypeAlias, TypedDict, overload, type_check_only

__all__ = [
    "analyze",
    "run_ner",
    "run_codeswitch",
    "lookup",
    "normalize_arabic",
    "arabizi_to_arabic",
    "normalize",
    "tokenize",
    "detect_script",
    "__version__",
]

__version__: Final[str]

# ---------------------------------------------------------------------------
# Closed sets of values (private: the records and functions below carry them)

_Script: TypeAlias = Literal["arabic", "latin", "mixed", "unknown"]
"""The label of ``detect_script`` and the "script" of ``normalize``."""

_Method: TypeAlias = Literal["normalize_arabic", "arabizi_to_arabic", "mixed", "none"]
"""The "method" of ``normalize``: one per script label, in the same order."""

_Language: TypeAlias = Literal["darija", "fr", "en", "es"]
"""The language of a lexicon reading: Darija, or a French, English or Spanish loanword."""

_Category: TypeAlias = Literal[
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

_SemanticLabel: TypeAlias = Literal[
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

_EntityType: TypeAlias = Literal[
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

_CodeSwitchLanguage: TypeAlias = Literal["darija", "fr", "en", "es", "num", "punct", "other", "unknown"]
"""The language of a code-switching token or span.

The language of a lexicon reading (taken over as it is), or "num" (numbers and numeric
expressions), "punct" (punctuation), "other" (web and e-mail addresses, telephone numbers)
or "unknown" (nothing recognised).
"""

_FieldName: TypeAlias = Literal[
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

@type_check_only
class Token(TypedDict):
    """One token of ``tokenize``."""

    text: str
    """The token's characters, an exact substring of the input."""
    is_punct: bool
    """True for a single punctuation character."""
    char_offset: int
    """Code-point index of the token's first character in the input."""

@type_check_only
class NormalizeResult(TypedDict):
    """The result of ``normalize``."""

    original: str
    normalized: str
    script: _Script
    method: _Method

@type_check_only
class Entry(TypedDict):
    """One lexicon reading of a word."""

    lang: _Language
    latin_word: str | None
    """The Latin-script source word of a loanword; ``None`` for Darija words."""
    prob: float
    """The reading's weight, on a 0 to 100 scale."""
    category: _Category

@type_check_only
class StemMatch(TypedDict):
    """How a word was matched after stripping clitics or changing a final teh marbuta."""

    matched_stem: str
    """The form found in the lexicon."""
    stripped_prefix: str | None
    stripped_suffix: str | None
    normalized: bool
    """True exactly when the match came from the teh-marbuta variant with no affix removed."""

@type_check_only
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
    semantic: _SemanticLabel | None
    """The token's tag (always ``None`` for ``lookup``)."""
    confidence: float

@type_check_only
class CompactToken(TypedDict):
    """A record of ``analyze(phrase, mode="compact")``."""

    token: str
    index: int
    lang: _Language | None
    """The language of the token's first reading; ``None`` without readings."""

@type_check_only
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
    semantic: _SemanticLabel | None
    confidence: float
    lang: _Language | None
    """The language of the first reading; ``None`` without readings."""
    latin: str | None
    """The Latin word of the first reading; ``None`` without readings or without a Latin word."""
    category: _Category | None
    """The category of the first reading; ``None`` without readings."""

@type_check_only
class Entity(TypedDict):
    """One named entity of ``run_ner``."""

    text: str
    """The texts of the entity's tokens joined with one space."""
    entity_type: _EntityType
    start: int
    """Code-point offset of the entity's first character."""
    end: int
    """Code-point offset one past the entity's last character."""
    token_indices: list[int]
    """The indexes of the entity's tokens, consecutive and ascending."""
    confidence: float

@type_check_only
class NerTokenTag(TypedDict):
    """The entity tag of one token in ``run_ner``."""

    token: str
    index: int
    ner_tag: _EntityType | None

@type_check_only
class NerResult(TypedDict):
    """The result of ``run_ner`` and of ``analyze(phrase, mode="ner")``."""

    entities: list[Entity]
    tokens: list[NerTokenTag]

@type_check_only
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

@type_check_only
class CodeSwitchSpan(TypedDict):
    """A run of consecutive tokens of one language."""

    text: str
    """The texts of the run's tokens joined with one space."""
    lang: _CodeSwitchLanguage
    start: int
    end: int

@type_check_only
class CodeSwitchToken(TypedDict):
    """The language of one token."""

    token: str
    index: int
    lang: _CodeSwitchLanguage
    latin: str | None
    """The Latin word of the token's first lexicon reading, if any."""
    confidence: float

@type_check_only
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

@type_check_only
class CodeSwitchResult(TypedDict):
    """The result of ``run_codeswitch`` and of ``analyze(phrase, mode="codeswitch")``.

    Texts and offsets refer to the text finally analysed: the phrase itself, or
    its Arabizi transliteration when that explains the phrase better.
    """

    spans: list[CodeSwitchSpan]
    tokens: list[CodeSwitchToken]
    stats: CodeSwitchStats

# ---------------------------------------------------------------------------
# Functions

@overload
def analyze(phrase: str, mode: None = None, fields: None = None) -> list[TokenAnalysis]:
    """Analyse every token of a phrase: lexicon readings, stem, semantic tag, confidence.

    With no ``mode`` (or ``None``), one ``TokenAnalysis`` per token; ``fields``
    (a list of "token", "index", "char_offset", "entries", "stem", "semantic",
    "confidence", "lang", "latin", "category") keeps only the named keys, in the
    order of their first occurrence; "lang", "latin" and "category" come from
    the token's first lexicon reading.

    ``mode="compact"`` gives token, index and language only; ``mode="ner"``
    returns exactly what ``run_ner(phrase)`` returns and ``mode="codeswitch"``
    what ``run_codeswitch(phrase)`` returns. These three modes ignore
    ``fields`` (its type is still checked).

    At run time any other ``mode`` string behaves like ``None`` and unknown
    names in ``fields`` are skipped; the types accept only the listed values,
    so that a misspelt mode or field name is caught before it runs.

    Raises ``TypeError`` for a wrong argument type (``fields`` must be a
    sequence of ``str``, not a ``str``) and ``UnicodeEncodeError`` for a text
    with a lone surrogate.
    """

@overload
def analyze(phrase: str, mode: None = None, *, fields: Sequence[_FieldName]) -> list[SelectedFields]:
    """Analyse every token of a phrase, keeping only the keys named in ``fields``.

    Each record holds the named keys in the order of their first occurrence in
    ``fields``; "lang", "latin" and "category" come from the token's first
    lexicon reading (``None`` without one). An empty ``fields`` gives one empty
    dict per token.
    """

@overload
def analyze(phrase: str, mode: None, fields: Sequence[_FieldName]) -> list[SelectedFields]:
    """Analyse every token of a phrase, keeping only the keys named in ``fields``."""

@overload
def analyze(phrase: str, mode: Literal["compact"], fields: Sequence[_FieldName] | None = None) -> list[CompactToken]:
    """Give token, index and language (of the first lexicon reading) of every token.

    ``fields`` is ignored (its type is still checked).
    """

@overload
def analyze(phrase: str, mode: Literal["ner"], fields: Sequence[_FieldName] | None = None) -> NerResult:
    """Return exactly what ``run_ner(phrase)`` returns; ``fields`` is ignored."""

@overload
def analyze(phrase: str, mode: Literal["codeswitch"], fields: Sequence[_FieldName] | None = None) -> CodeSwitchResult:
    """Return exactly what ``run_codeswitch(phrase)`` returns; ``fields`` is ignored."""

def run_ner(phrase: str, labels: Sequence[_EntityType] | None = None, config: NerConfig | None = None) -> NerResult:
    """Find named entities and numeric and temporal expressions in a phrase.

    Returns the entities (persons, places, organisations, facilities, events,
    nationality, language and religion words, numbers, money, measures, dates,
    times, addresses, telephone numbers and e-mail and web addresses), each with
    its code-point span, and the entity tag of every token.

    ``labels`` keeps only the listed entity types: other entities are dropped
    and other token tags become ``None``; an empty list removes all of them.
    ``config`` is a ``dict`` of ``bool`` switches (see ``NerConfig``); a missing
    switch is off and other keys are ignored.

    Raises ``TypeError`` for a wrong argument type (``labels`` must be a
    sequence of ``str``, not a ``str``; ``config`` must be a ``dict`` whose values
    are ``bool``) and ``UnicodeEncodeError`` for a text with a lone surrogate.
    """

def run_codeswitch(phrase: str) -> CodeSwitchResult:
    """Label every token of a phrase with its language, with spans and shares.

    A phrase in Latin letters is also read through its Arabizi transliteration;
    when that reading is recognised better, tokens, spans and offsets refer to
    the transliterated text.

    Raises ``TypeError`` when ``phrase`` is not a ``str`` and
    ``UnicodeEncodeError`` for a text with a lone surrogate.
    """

def lookup(word: str) -> TokenAnalysis:
    """Find the lexicon readings of one word, stripping Darija clitics if needed.

    The word is looked up as written first (confidence 1.0); then after a final
    teh marbuta is read as heh (0.95), after stripping one prefix or suffix
    (0.85), or after stripping both or one with the teh-marbuta change (0.7).
    No match gives empty "entries" and confidence 0.0. "index" and
    "char_offset" are 0 and "semantic" is ``None``.

    Raises ``TypeError`` when ``word`` is not a ``str`` and
    ``UnicodeEncodeError`` for a text with a lone surrogate.
    """

def normalize_arabic(text: str) -> str:
    """Bring Arabic-script text to one orthographic form.

    Hamzated and madda alef become bare alef, Farsi yeh becomes Arabic yeh,
    diacritics, tatweel and superscript alef are removed, repeated Arabic
    letters and runs of spaces are collapsed to one, and the ends are trimmed.

    Raises ``TypeError`` when ``text`` is not a ``str`` and
    ``UnicodeEncodeError`` for a text with a lone surrogate.
    """

def arabizi_to_arabic(text: str) -> str:
    """Transliterate Arabizi (Darija in Latin letters and digits) into Arabic script.

    Known words come from a built-in dictionary, other words are transliterated
    letter by letter; web and e-mail addresses and numbers are kept, punctuation
    becomes Arabic punctuation, and the tokens are joined with single spaces.

    Raises ``TypeError`` when ``text`` is not a ``str`` and
    ``UnicodeEncodeError`` for a text with a lone surrogate.
    """

def normalize(text: str) -> NormalizeResult:
    """Normalize any Darija text to Arabic script, choosing the method by script.

    "arabic" text goes through ``normalize_arabic``, "latin" text through
    ``arabizi_to_arabic``, "mixed" text through both, and "unknown" text (no
    letters) is returned unchanged with the method "none".

    Raises ``TypeError`` when ``text`` is not a ``str`` and
    ``UnicodeEncodeError`` for a text with a lone surrogate.
    """

def tokenize(text: str) -> list[Token]:
    """Cut a text into tokens with their code-point offsets.

    Words, single punctuation marks, and whole e-mail addresses, web addresses,
    Moroccan telephone numbers, decimals and clock times. Spaces, tabs, line
    feeds and carriage returns separate tokens and belong to none.

    Raises ``TypeError`` when ``text`` is not a ``str`` and
    ``UnicodeEncodeError`` for a text with a lone surrogate.
    """

def detect_script(text: str) -> _Script:
    """Tell whether a text is in Arabic script, in Latin letters, mixed, or neither.

    Counts Arabic code points and ASCII letters: "latin" above 85 % ASCII
    letters, "arabic" below 15 %, "mixed" in between, "unknown" when there is
    neither (also for the empty text).

    Raises ``TypeError`` when ``text`` is not a ``str`` and
    ``UnicodeEncodeError`` for a text with a lone surrogate.
    """
