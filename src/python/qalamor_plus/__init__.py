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

import math
import os
from collections.abc import Callable, Iterable, Iterator, Mapping, Sequence
from itertools import islice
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
    RowSet,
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
    "ResultTable",
    "RowSet",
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
_FUNCTIONS: tuple[str, ...] = (
    "tokenize",
    "detect_script",
    "normalize_arabic",
    "arabizi_to_arabic",
    "normalize",
    "lookup",
    "analyze",
    "run_ner",
    "run_codeswitch",
)
# Texts per batch handed to the threads: large enough that a batch's trip
# through the lock is rare, small enough that little waits in memory.
_BATCH_SIZE = 256
# The most threads a pool may have, as for the command line's --threads.
_MOST_THREADS = 1024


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
            try:
                weight = float(prob)
            except OverflowError:
                # An int beyond any float is out of range all the same.
                weight = math.inf if prob > 0 else -math.inf
            checked.append({"lang": lang, "latin_word": latin, "prob": weight, "category": category})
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


def _locate(message: str, documents: Sequence[tuple[str, str]]) -> str:
    """A fault of a JSON document read from a file, told with its argument: ``documents``
    pairs the arguments with their file names, which start the faults found in them
    (``file:line:column: why``)."""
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
                    # Each item checked here as the list's items are, so that a fault names its line.
                    items = _native.read_text_list(name, data, argument)
                except _native.KnowledgeError as error:
                    raise KnowledgeError(f"{argument!r}: {error}") from None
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
            raise KnowledgeError(_locate(str(error), names)) from None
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

    # ------------------------------------------------------------ many texts at once

    def _check_options(self, function: object, options: Mapping[str, Any]) -> str:
        function = _function_name(function)
        if function == "run_ner":
            _check_names(options.get("labels"), "entity label", _ENTITY_LABELS, "labels")
            config = options.get("config")
            if isinstance(config, Mapping):
                _check_names(list(config), "switch", _SWITCHES, "config")
        elif function == "analyze":
            mode = options.get("mode")
            if mode is not None and isinstance(mode, str) and mode not in _MODES:
                raise _unknown("mode", mode, _MODES, "mode")
            _check_names(options.get("fields"), "field", _FIELDS, "fields")
        return function

    def pipe(self, texts: Iterable[str], function: str, *, threads: int | None = None, **options: Any) -> Iterator[Any]:
        """``function``'s result for each of ``texts``, in order, computed on a pool of threads.

        ``texts`` is any iterable of strings (a list, a generator, a pandas Series);
        ``options`` are the function's other arguments (``labels=``, ``mode=`` ...).
        The analysis runs on ``threads`` threads without the interpreter's lock; only
        the result objects are built with it, by the calling thread, so by default the
        pool has one thread fewer than the processors this process may use (and at
        least one). Texts are read a batch at a time, a few batches ahead of the results
        used, so an endless generator is fine. An item that is not a str raises
        ``TypeError`` naming its index once the results before it are given; leaving
        the loop early (``break``) or an exception stops the threads.
        """
        _iterable_texts(texts)
        name = self._check_options(function, options)
        runner = self._knowledge.runner(name, _thread_count(threads, leave_caller=True), options, None)
        return _pipe_results(runner, texts)

    def json_lines(
        self,
        texts: Iterable[str],
        function: str,
        *,
        threads: int | None = None,
        strict: bool = True,
        **options: Any,
    ) -> Iterator[bytes]:
        """``function``'s results over ``texts`` as JSON Lines, a batch of lines at a time.

        The same run as ``pipe``, with each result written by the core as
        ``json.dumps(result, ensure_ascii=False) + "\\n"`` (UTF-8), the lines the
        command-line tool writes: no Python object is made for any result. Joined,
        the chunks have one line per text, in order. ``strict=False`` takes the
        options as the ``qalamor`` module does (an unknown label, mode or field is
        ignored) instead of raising ``UnknownNameError``.
        """
        _iterable_texts(texts)
        if not isinstance(strict, bool):
            raise TypeError(f"'strict' must be a bool, not {type(strict).__name__}")
        name = self._check_options(function, options) if strict else _function_name(function)
        runner = self._knowledge.runner(name, _thread_count(threads), options, None)
        return _run_batches(runner, texts, runner.take_json)

    def table(
        self,
        texts: Iterable[str],
        function: str,
        *,
        threads: int | None = None,
        rows: RowSet | None = None,
        **options: Any,
    ) -> ResultTable:
        """``function``'s results over ``texts`` as Arrow data (a ``ResultTable``).

        One row per entity for ``run_ner`` (and ``analyze`` with ``mode="ner"``), per
        token for ``tokenize``, ``analyze`` and ``run_codeswitch``, per text for the
        other functions; each row carries ``text_index``. ``rows`` picks another set
        of rows where a function has several: ``"tokens"`` (the token tags) for
        ``run_ner``, ``"spans"`` or ``"stats"`` for ``run_codeswitch``. The rows are
        built from the analysis directly, on ``threads`` threads as in ``pipe``, with
        no Python object per row. The README lists every table's columns.
        """
        _iterable_texts(texts)
        name = self._check_options(function, options)
        mode = options.get("mode") if name == "analyze" else None
        choices = tuple(_native.row_sets(name, mode if isinstance(mode, str) else None))
        if rows is None:
            rows = choices[0]
        elif rows not in choices:
            raise _unknown("rows", rows, choices, "rows")
        runner = self._knowledge.runner(name, _thread_count(threads), options, rows)
        for _ in _run_batches(runner, texts, runner.take_rows):
            pass
        return ResultTable(runner.table(), name, rows)

    # --------------------------------------------------------------- the HTML view

    def render_html(self, texts: Iterable[str], function: HtmlFunction = "run_ner") -> HtmlView:
        """The command-line tool's HTML page of ``function``'s results over ``texts``.

        Each text is one line of the page, with its ``lang`` and ``dir``; entities (or
        language spans) are marked in colour. Notebooks display the returned object.
        """
        if function not in _HTML_FUNCTIONS:
            raise _unknown("function", function, _HTML_FUNCTIONS, "function")
        return HtmlView(self._knowledge.render_html(_text_items(texts), function))


class ResultTable:
    """Rows of results as Arrow data, made by ``Pipeline.table``.

    Read it with any library of the Arrow PyCapsule interface, without a copy:
    ``pyarrow.table(t)``, ``polars.DataFrame(t)`` (or ``polars.from_arrow(t)``),
    ``duckdb.sql("select * from t")`` (through ``pyarrow``), ``pandas`` through
    ``pyarrow.table(t).to_pandas()``. Every row carries ``text_index``, the position
    of its text in the input. The table can be read any number of times.
    """

    __slots__ = ("_table", "function", "rows")

    def __init__(self, table: _native.Table, function: str, rows: RowSet) -> None:
        self._table = table
        self.function = function
        self.rows: RowSet = rows

    def __arrow_c_stream__(self, requested_schema: object | None = None) -> object:
        return self._table.__arrow_c_stream__(requested_schema)

    def __arrow_c_schema__(self) -> object:
        return self._table.__arrow_c_schema__()

    def ipc_stream(self) -> bytes:
        """The rows as an Arrow IPC stream (what ``pyarrow.ipc.open_stream`` and
        ``polars.read_ipc_stream`` read, and the command-line tool's ``--format arrow``
        writes), made by qalamor itself."""
        return self._table.ipc_stream()

    @property
    def num_rows(self) -> int:
        """The number of rows."""
        return self._table.num_rows

    def __len__(self) -> int:
        return self._table.num_rows

    @property
    def column_names(self) -> list[str]:
        """The names of the columns, ``text_index`` first."""
        return self._table.column_names

    @property
    def nbytes(self) -> int:
        """The bytes of the table's Arrow buffers."""
        return self._table.nbytes

    def __repr__(self) -> str:
        return (
            f"<qalamor_plus.ResultTable {self.function} {self.rows}: {self.num_rows} rows, "
            f"columns {', '.join(self.column_names)}>"
        )


def _bad_text(item: object, index: int) -> Exception:
    """The error for the item at ``index`` of ``texts`` that is not a text the functions take."""
    if not isinstance(item, str):
        return TypeError(f"'texts' item at index {index} must be a str, not {type(item).__name__}")
    try:
        item.encode("utf-8")
    except UnicodeEncodeError as error:
        error.add_note(f"in 'texts' item at index {index}")
        return error
    return TypeError(f"'texts' item at index {index} cannot be read")  # pragma: no cover


def _text_items(texts: Iterable[object]) -> list[str]:
    """``texts`` as a list; a text no function takes raises the error ``pipe`` raises for it."""
    _iterable_texts(texts)
    items: list[str] = []
    for index, item in enumerate(texts):
        if not isinstance(item, str) or not _encodable(item):
            raise _bad_text(item, index)
        items.append(item)
    return items


def _encodable(text: str) -> bool:
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        return False
    return True


def _run_batches(runner: _native.Runner, texts: Iterable[str], take: Callable[[], Any]) -> Iterator[Any]:
    """Feeds ``texts`` to ``runner`` a batch at a time and yields ``take()`` once per batch, in order.

    At most one batch more than the runner has threads is in flight, so an endless
    iterable is read only as fast as its results are used. Closing the generator (a
    ``break`` in the consumer) or an exception stops the runner's threads.
    """
    iterator = iter(texts)
    try:
        limit = runner.threads + 1
        in_flight = 0
        position = 0
        # The first fault of the input (an item no function takes, or the
        # iterable's own exception), raised once the results before it are given.
        failure: Exception | None = None
        exhausted = False
        while True:
            while not exhausted and failure is None and in_flight < limit:
                batch: list[Any] = []
                try:
                    batch.extend(islice(iterator, _BATCH_SIZE))
                except Exception as error:
                    failure = error
                if failure is not None or len(batch) < _BATCH_SIZE:
                    exhausted = True
                if not batch:
                    break
                accepted = runner.submit(batch)
                if accepted:
                    in_flight += 1
                if accepted < len(batch):
                    failure = _bad_text(batch[accepted], position + accepted)
                position += accepted
            if in_flight == 0:
                break
            yield take()
            in_flight -= 1
        if failure is not None:
            raise failure
    finally:
        runner.close()


def _pipe_results(runner: _native.Runner, texts: Iterable[str]) -> Iterator[Any]:
    for results in _run_batches(runner, texts, runner.take):
        yield from results


def _thread_count(threads: object, *, leave_caller: bool = False) -> int:
    """The threads asked for, or by default one per processor the process may use.

    With ``leave_caller``, the default leaves one processor to the calling thread,
    which builds every result object while the pool runs.
    """
    if threads is None:
        processors = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 1)
        return max(1, processors - 1 if leave_caller else processors)
    if isinstance(threads, bool) or not isinstance(threads, int):
        raise TypeError(f"'threads' must be an int or None, not {type(threads).__name__}")
    if not 1 <= threads <= _MOST_THREADS:
        raise ValueError(f"'threads' must be from 1 to {_MOST_THREADS}, not {threads}")
    return threads


def _function_name(function: object) -> str:
    if not isinstance(function, str) or function not in _FUNCTIONS:
        raise _unknown("function", function, _FUNCTIONS, "function")
    return function


def _iterable_texts(texts: object) -> None:
    if isinstance(texts, (str, bytes)) or not isinstance(texts, Iterable):
        raise TypeError(f"'texts' must be an iterable of strings, not {type(texts).__name__}")
