"""qalamor_plus: a Darija pipeline that users can teach, strict about misspelt values.

``qalamor`` is the specified module: nine functions over the standard knowledge,
lenient about labels, modes and fields it does not know. ``qalamor_plus`` is built on
the same C++ core and adds what users of a library need around it:

- ``Pipeline``: the nine functions as methods, over the standard knowledge, the
  project's extended one, or either of them taught the names, places,
  organisations, words and Arabizi spellings of a user's own domain;
- strict arguments: an unknown entity label, ``analyze`` mode or field, or
  recognizer switch raises ``UnknownNameError`` (a ``ValueError``) naming the
  nearest valid one;
- the result records as ``TypedDict`` classes and the closed sets of values as
  ``Literal`` aliases, importable at run time (``qalamor_plus.records``);
- ``Pipeline.render_html``: the command-line tool's HTML view as an object that
  notebooks display;
- ``python -m qalamor_plus``: the command-line tool.

A ``Pipeline()`` with no argument returns exactly what the ``qalamor`` functions
return, for every input.
"""

from __future__ import annotations

import os
from collections.abc import Iterable, Mapping, Sequence
from pathlib import Path
from typing import Any, Literal, overload

from qalamor_plus import _native
from qalamor_plus.records import (
    AnalyzeMode,
    Category,
    CodeSwitchLanguage,
    CodeSwitchResult,
    CodeSwitchSpan,
    CodeSwitchStats,
    CodeSwitchToken,
    CompactToken,
    Entity,
    EntityLabel,
    Entry,
    FieldName,
    HtmlFunction,
    KnowledgeProfile,
    Language,
    NerConfig,
    NerResult,
    NerSwitch,
    NerTokenTag,
    NormalizeMethod,
    NormalizeResult,
    Script,
    SelectedFields,
    SemanticLabel,
    StemMatch,
    Token,
    TokenAnalysis,
)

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
    "HtmlView",
    "KnowledgeError",
    "KnowledgeProfile",
    "Language",
    "NerConfig",
    "NerResult",
    "NerSwitch",
    "NerTokenTag",
    "NormalizeMethod",
    "NormalizeResult",
    "Pipeline",
    "Script",
    "SelectedFields",
    "SemanticLabel",
    "StemMatch",
    "Token",
    "TokenAnalysis",
    "UnknownNameError",
    "__version__",
]

__version__: str = _native.__version__


class KnowledgeError(ValueError):
    """Knowledge given to a ``Pipeline`` that cannot be used.

    The message names the argument, the item (or the file and line, or the
    document, line and column) and why. Nothing is built when it is raised.
    """


class UnknownNameError(ValueError):
    """An entity label, ``analyze`` mode or field, or recognizer switch that does not exist.

    The message names the argument and, when one is near, the valid name that was
    probably meant: ``unknown entity label 'PERSN' in 'labels' (did you mean 'PERSON'?)``.
    ``name`` is the name given, ``suggestion`` the valid one (or ``None``).
    """

    def __init__(self, message: str, name: str, suggestion: str | None) -> None:
        super().__init__(message)
        self.name = name
        self.suggestion = suggestion


_ENTITY_LABELS: tuple[str, ...] = tuple(_native.names("entity_labels"))
_MODES: tuple[str, ...] = tuple(_native.names("modes"))
_FIELDS: tuple[str, ...] = tuple(_native.names("fields"))
_SWITCHES: tuple[str, ...] = tuple(_native.names("switches"))
_PROFILES: tuple[str, ...] = ("standard", "extended")
_HTML_FUNCTIONS: tuple[str, ...] = ("run_ner", "run_codeswitch")
_READING_KEYS: tuple[str, ...] = ("lang", "latin_word", "prob", "category")


def _unknown(what: str, name: object, valid: Sequence[str], argument: str) -> UnknownNameError:
    text = name if isinstance(name, str) else repr(name)
    suggestion = _native.nearest_name(text, list(valid)) if isinstance(name, str) else None
    message = f"unknown {what} {text!r} in {argument!r}"
    if suggestion is not None:
        message += f" (did you mean {suggestion!r}?)"
    else:
        message += " (valid: " + ", ".join(repr(v) for v in valid) + ")"
    return UnknownNameError(message, text, suggestion)


def _check_names(values: object, what: str, valid: Sequence[str], argument: str) -> None:
    # Only a sequence of str is checked: for anything else (a str, an iterator,
    # an item that is no str) the module raises its own TypeError.
    if isinstance(values, (str, bytes)) or not isinstance(values, Sequence):
        return
    for value in values:
        if isinstance(value, str) and value not in valid:
            raise _unknown(what, value, valid, argument)


def _string_items(argument: str, items: object) -> list[str]:
    if isinstance(items, (str, bytes)) or not isinstance(items, Iterable):
        raise TypeError(f"{argument!r} must be an iterable of strings, not {type(items).__name__}")
    out = []
    for index, item in enumerate(items):
        if not isinstance(item, str):
            raise TypeError(f"{argument!r} item {index + 1} must be a str, not {type(item).__name__}")
        _check_encodable(argument, index, item)
        out.append(item)
    return out


def _check_encodable(argument: str, index: int, item: str, text: str | None = None, what: str = "") -> None:
    """A KnowledgeError for an item (or its ``text``) that cannot be written in UTF-8 (a lone surrogate)."""
    try:
        (item if text is None else text).encode("utf-8")
    except UnicodeEncodeError as error:
        raise KnowledgeError(
            f"{argument} item {index + 1} ({item!r}): {what}it holds a lone surrogate at position {error.start}"
        ) from None


def _lexicon_entries(lexicon: object) -> list[tuple[str, list[dict[str, Any]]]]:
    if not isinstance(lexicon, Mapping):
        raise TypeError(f"'lexicon' must be a mapping of words to lists of readings, not {type(lexicon).__name__}")
    entries = []
    for index, (word, readings) in enumerate(lexicon.items()):
        if not isinstance(word, str):
            raise TypeError(f"'lexicon' keys must be str, not {type(word).__name__}")
        _check_encodable("lexicon", index, word)
        if isinstance(readings, Mapping):
            readings = [readings]
        if isinstance(readings, (str, bytes)) or not isinstance(readings, Iterable):
            raise TypeError(f"'lexicon' entry {word!r}: the readings must be a list of dicts")
        checked = []
        for reading in readings:
            if not isinstance(reading, Mapping):
                raise TypeError(f"'lexicon' entry {word!r}: a reading must be a dict, not {type(reading).__name__}")
            for key in reading:
                if key not in _READING_KEYS:
                    raise _unknown("reading key", key, _READING_KEYS, "lexicon")
            for key in ("lang", "prob", "category"):
                if key not in reading:
                    raise KnowledgeError(f"'lexicon' entry {word!r}: a reading lacks {key!r}")
            lang, prob, category = reading["lang"], reading["prob"], reading["category"]
            latin = reading.get("latin_word")
            if not isinstance(lang, str) or not isinstance(category, str):
                raise TypeError(f"'lexicon' entry {word!r}: 'lang' and 'category' must be str")
            if isinstance(prob, bool) or not isinstance(prob, (int, float)):
                raise TypeError(f"'lexicon' entry {word!r}: 'prob' must be a number")
            if latin is not None and not isinstance(latin, str):
                raise TypeError(f"'lexicon' entry {word!r}: 'latin_word' must be a str or None")
            checked.append({"lang": lang, "latin_word": latin, "prob": float(prob), "category": category})
        if not checked:
            # A word matched with no reading would be a record the module never gives.
            raise KnowledgeError(f"lexicon item {index + 1} ({word!r}): it has no readings")
        entries.append((word, checked))
    return entries


def _word_pairs(arabizi: object) -> list[tuple[str, str]]:
    if not isinstance(arabizi, Mapping):
        raise TypeError(
            f"'arabizi' must be a mapping of Arabizi words to their Arabic form, not {type(arabizi).__name__}"
        )
    pairs = []
    for index, (word, arabic) in enumerate(arabizi.items()):
        if not isinstance(word, str) or not isinstance(arabic, str):
            raise TypeError("'arabizi' keys and values must be str")
        _check_encodable("arabizi", index, word)
        _check_encodable("arabizi", index, word, arabic, "its Arabic form: ")
        pairs.append((word, arabic))
    return pairs


def _item_lines(data: bytes) -> list[int]:
    """The line numbers of the items of a plain-text list the native reader accepted."""
    lines = []
    for number, line in enumerate(data.decode("utf-8").split("\n"), 1):
        line = line.removesuffix("\r")
        if number == 1:
            line = line.removeprefix("\ufeff")
        line = line.strip(" \t")
        if line and not line.startswith("#"):
            lines.append(number)
    return lines


def _locate(
    message: str, lists: Mapping[str, tuple[str, list[str], list[int]]], documents: Sequence[tuple[str, str]]
) -> str:
    """A fault of knowledge read from files, told with its argument, file and line.

    ``lists`` maps an argument to its file, items and their lines; ``documents`` pairs
    the arguments of JSON documents with their file names, which start the faults
    found in them (``file:line:column: why``).
    """
    for argument, (name, items, lines) in lists.items():
        # Faults found once the lists are read count items: "places item 3 ('...'): why".
        head = f"{argument} item "
        number = message[len(head) :].split(" ", 1)[0] if message.startswith(head) else ""
        if number.isdigit() and 0 < int(number) <= len(items):
            item, line = items[int(number) - 1], lines[int(number) - 1]
            prefix = f"{head}{number} ('{item}'): "  # quoted as the core quotes
            if message.startswith(prefix):
                return f"{argument!r}: {name}:{line}: {item!r}: {message[len(prefix) :]}"
    for argument, name in documents:
        if message.startswith(name + ":"):
            return f"{argument!r}: {message}"
    return message


def _read_file(argument: str, path: str | os.PathLike[str]) -> tuple[str, bytes]:
    try:
        return os.fspath(path), Path(path).read_bytes()
    except OSError as error:
        raise KnowledgeError(f"{argument!r}: cannot read {os.fspath(path)!r}: {error.strerror}") from None


class HtmlView:
    """The HTML page of the command-line tool's ``--format html``, for notebooks.

    ``str(view)`` and ``view.html`` give the whole page; notebooks display it through
    ``_repr_html_``.
    """

    def __init__(self, html: str) -> None:
        self.html = html

    def _repr_html_(self) -> str:
        return self.html

    def __str__(self) -> str:
        return self.html

    def __repr__(self) -> str:
        return f"<HtmlView: {len(self.html)} characters>"


class Pipeline:
    """The nine functions of ``qalamor`` over a chosen, possibly taught, knowledge.

    ``Pipeline()`` uses the standard knowledge and returns exactly what the
    ``qalamor`` functions return. ``Pipeline("extended")`` starts from the project's
    larger knowledge. Lists given here are added on top of it:

    - ``person_names``: first names, in either script (a name of several words
      teaches each word; two first names in a row make one person);
    - ``places``: place names of up to four words, found after the same prefixes
      as the built-in ones (``فالرباط``, ``للمغرب``);
    - ``organisations``: organisation names of up to six words, found the same way;
    - ``nationality_words``: nationality, language or religion words, one word each;
    - ``lexicon``: a mapping of words to lists of readings in the lexicon's own shape
      (``{"lang": "fr", "latin_word": "voiture", "prob": 100, "category": ...}``); a
      taught word's readings replace the ones it had;
    - ``arabizi``: a mapping of Arabizi words to their Arabic-script form, used
      wherever a transliteration is (words are matched in lower case).

    Everything is checked before anything is built: a bad item raises
    ``KnowledgeError`` naming the argument, the item and why. A pipeline is
    immutable and can be shared between threads.
    """

    __slots__ = ("_knowledge", "_profile")
    _knowledge: _native.Knowledge
    _profile: KnowledgeProfile

    def __init__(
        self,
        knowledge: KnowledgeProfile = "standard",
        *,
        person_names: Iterable[str] = (),
        places: Iterable[str] = (),
        organisations: Iterable[str] = (),
        nationality_words: Iterable[str] = (),
        lexicon: Mapping[str, Sequence[Mapping[str, Any]]] | None = None,
        arabizi: Mapping[str, str] | None = None,
    ) -> None:
        self._build(
            knowledge,
            person_names=_string_items("person_names", person_names),
            places=_string_items("places", places),
            organisations=_string_items("organisations", organisations),
            nationality_words=_string_items("nationality_words", nationality_words),
            lexicon=_lexicon_entries(lexicon) if lexicon is not None else [],
            arabizi=_word_pairs(arabizi) if arabizi is not None else [],
            added_documents=[],
        )

    def _build(self, knowledge: object, **sources: Any) -> None:
        profile: KnowledgeProfile
        if knowledge == "standard":
            profile = "standard"
        elif knowledge == "extended":
            profile = "extended"
        else:
            raise _unknown("knowledge", knowledge, _PROFILES, "knowledge")
        try:
            self._knowledge = _native.Knowledge(profile, **sources)
        except _native.KnowledgeError as error:
            raise KnowledgeError(str(error)) from None
        self._profile = profile

    @classmethod
    def from_files(
        cls,
        knowledge: KnowledgeProfile = "standard",
        *,
        person_names: str | os.PathLike[str] | None = None,
        places: str | os.PathLike[str] | None = None,
        organisations: str | os.PathLike[str] | None = None,
        nationality_words: str | os.PathLike[str] | None = None,
        lexicon: str | os.PathLike[str] | None = None,
        arabizi: str | os.PathLike[str] | None = None,
    ) -> Pipeline:
        """A pipeline taught from files.

        ``person_names``, ``places``, ``organisations`` and ``nationality_words`` are
        plain-text lists: UTF-8, one item per line, blank lines and lines starting with
        ``#`` skipped. ``lexicon`` and ``arabizi`` are JSON documents in the formats of
        the built-in ones (``data/master.json``, ``data/arabizi_dictionary.json``).
        A fault raises ``KnowledgeError`` naming the argument, the file and the line
        (and column, for JSON).
        """
        lists: dict[str, list[str]] = {}
        read: dict[str, tuple[str, list[str], list[int]]] = {}
        for argument, path in (
            ("person_names", person_names),
            ("places", places),
            ("organisations", organisations),
            ("nationality_words", nationality_words),
        ):
            items: list[str] = []
            if path is not None:
                name, data = _read_file(argument, path)
                try:
                    items = _native.read_text_list(name, data)
                except _native.KnowledgeError as error:
                    raise KnowledgeError(f"{argument!r}: {error}") from None
                read[argument] = (name, items, _item_lines(data))
            lists[argument] = items
        documents = []
        names = []
        for argument, path, kind in (("lexicon", lexicon, "lexicon"), ("arabizi", arabizi, "arabizi_dictionary")):
            if path is not None:
                name, data = _read_file(argument, path)
                documents.append((kind, name, data))
                names.append((argument, name))
        pipeline = cls.__new__(cls)
        try:
            pipeline._build(knowledge, lexicon=[], arabizi=[], added_documents=documents, **lists)
        except KnowledgeError as error:
            raise KnowledgeError(_locate(str(error), read, names)) from None
        return pipeline

    @property
    def knowledge(self) -> KnowledgeProfile:
        """The built-in knowledge this pipeline starts from."""
        return self._profile

    def info(self) -> dict[str, int | str]:
        """The knowledge in use and its sizes (lexicon entries, names, places ...)."""
        return {"knowledge": self._profile, **self._knowledge.info()}

    def __repr__(self) -> str:
        info = self._knowledge.info()
        return (
            f"<qalamor_plus.Pipeline {self._profile!r}: {info['lexicon_entries']} lexicon entries, "
            f"{info['person_names']} person names, {info['places']} places, "
            f"{info['organisations']} organisations, {info['arabizi_words']} Arabizi words>"
        )

    # ------------------------------------------------------------ the nine methods

    def tokenize(self, text: str) -> list[Token]:
        """Cut ``text`` into words, punctuation marks and special tokens, with offsets."""
        return self._knowledge.tokenize(text)

    def detect_script(self, text: str) -> Script:
        """The script of ``text``: "arabic", "latin", "mixed" or "unknown"."""
        return self._knowledge.detect_script(text)

    def normalize_arabic(self, text: str) -> str:
        """Normalize Arabic-script text (letter variants, diacritics, elongation)."""
        return self._knowledge.normalize_arabic(text)

    def arabizi_to_arabic(self, text: str) -> str:
        """Rewrite Arabizi (Darija in Latin letters and digits) in Arabic script."""
        return self._knowledge.arabizi_to_arabic(text)

    def normalize(self, text: str) -> NormalizeResult:
        """Normalize ``text`` by its script: Arabic normalized, Arabizi transliterated."""
        return self._knowledge.normalize(text)

    def lookup(self, word: str) -> TokenAnalysis:
        """The lexicon readings of one word, directly or after removing clitics."""
        return self._knowledge.lookup(word)

    def run_ner(
        self,
        phrase: str,
        labels: Sequence[EntityLabel] | None = None,
        config: NerConfig | None = None,
    ) -> NerResult:
        """Named entities and per-token tags of ``phrase``.

        ``labels`` keeps only entities of those types; ``config`` switches stages off.
        An unknown label or switch raises ``UnknownNameError``.
        """
        _check_names(labels, "entity label", _ENTITY_LABELS, "labels")
        if isinstance(config, Mapping):
            _check_names(list(config), "switch", _SWITCHES, "config")
        return self._knowledge.run_ner(phrase, labels, config)

    def run_codeswitch(self, phrase: str) -> CodeSwitchResult:
        """The language of every token of ``phrase``, runs of one language, and shares."""
        return self._knowledge.run_codeswitch(phrase)

    @overload
    def analyze(self, phrase: str, mode: None = None, fields: None = None) -> list[TokenAnalysis]: ...
    @overload
    def analyze(self, phrase: str, mode: None = None, *, fields: Sequence[FieldName]) -> list[SelectedFields]: ...
    @overload
    def analyze(self, phrase: str, mode: None, fields: Sequence[FieldName]) -> list[SelectedFields]: ...
    @overload
    def analyze(
        self, phrase: str, mode: Literal["compact"], fields: Sequence[FieldName] | None = None
    ) -> list[CompactToken]: ...
    @overload
    def analyze(self, phrase: str, mode: Literal["ner"], fields: Sequence[FieldName] | None = None) -> NerResult: ...
    @overload
    def analyze(
        self, phrase: str, mode: Literal["codeswitch"], fields: Sequence[FieldName] | None = None
    ) -> CodeSwitchResult: ...
    @overload
    def analyze(
        self, phrase: str, mode: AnalyzeMode, fields: Sequence[FieldName] | None = None
    ) -> list[CompactToken] | NerResult | CodeSwitchResult: ...
    def analyze(
        self,
        phrase: str,
        mode: AnalyzeMode | None = None,
        fields: Sequence[FieldName] | None = None,
    ) -> list[TokenAnalysis] | list[SelectedFields] | list[CompactToken] | NerResult | CodeSwitchResult:
        """One call: the token records (cut down to ``fields``), their compact form
        (``mode="compact"``), the entities (``"ner"``) or the code switching (``"codeswitch"``).

        An unknown mode or field raises ``UnknownNameError``.
        """
        if mode is not None and isinstance(mode, str) and mode not in _MODES:
            raise _unknown("mode", mode, _MODES, "mode")
        _check_names(fields, "field", _FIELDS, "fields")
        return self._knowledge.analyze(phrase, mode, fields)

    # --------------------------------------------------------------- the HTML view

    def render_html(self, texts: Iterable[str], function: HtmlFunction = "run_ner") -> HtmlView:
        """The command-line tool's HTML page of ``function``'s results over ``texts``.

        Each text is one line of the page, with its ``lang`` and ``dir``; entities (or
        language spans) are marked in colour. Notebooks display the returned object.
        """
        if function not in _HTML_FUNCTIONS:
            raise _unknown("function", function, _HTML_FUNCTIONS, "function")
        return HtmlView(self._knowledge.render_html(_string_items("texts", texts), function))
