# pyright: strict
"""A typed program using every function and every form of analyze.

Checked by mypy --strict and by pyright in strict mode (tests/test_typing.py);
never run: the record types exist for type checkers only.
"""

from __future__ import annotations

from typing import TYPE_CHECKING, Literal, assert_type

import qalamor

if TYPE_CHECKING:
    from qalamor import (
        CodeSwitchResult,
        CodeSwitchStats,
        CompactToken,
        Entity,
        Entry,
        NerResult,
        NormalizeResult,
        SelectedFields,
        StemMatch,
        Token,
        TokenAnalysis,
    )


def tokens() -> None:
    result = qalamor.tokenize("Salam, labas?")
    assert_type(result, list[Token])
    first = result[0]
    assert_type(first["text"], str)
    assert_type(first["is_punct"], bool)
    assert_type(first["char_offset"], int)
    assert_type(qalamor.tokenize(text="3lach"), list[Token])


def scripts() -> None:
    script = qalamor.detect_script("3lach")
    assert_type(script, Literal["arabic", "latin", "mixed", "unknown"])
    assert_type(qalamor.normalize_arabic("أنا"), str)
    assert_type(qalamor.arabizi_to_arabic("labas"), str)
    normalized = qalamor.normalize("salam khouya")
    assert_type(normalized, NormalizeResult)
    assert_type(normalized["script"], Literal["arabic", "latin", "mixed", "unknown"])
    assert_type(normalized["method"], Literal["normalize_arabic", "arabizi_to_arabic", "mixed", "none"])


def word() -> None:
    record = qalamor.lookup("الدار")
    assert_type(record, TokenAnalysis)
    assert_type(record["entries"], list[Entry])
    for entry in record["entries"]:
        assert_type(entry["lang"], Literal["darija", "fr", "en", "es"])
        assert_type(entry["latin_word"], str | None)
        assert_type(entry["prob"], float)
    assert_type(record["stem"], StemMatch | None)
    if record["stem"] is not None:
        assert_type(record["stem"]["stripped_prefix"], str | None)
        assert_type(record["stem"]["normalized"], bool)
    semantic = record["semantic"]
    if semantic is not None:
        assert semantic != "PUNCT"


def analysis_forms() -> None:
    phrase = "جوج كيلو ب 30 درهم"
    assert_type(qalamor.analyze(phrase), list[TokenAnalysis])
    assert_type(qalamor.analyze(phrase, None), list[TokenAnalysis])
    assert_type(qalamor.analyze(phrase, mode=None, fields=None), list[TokenAnalysis])

    selected = qalamor.analyze(phrase, fields=["token", "lang", "latin"])
    assert_type(selected, list[SelectedFields])
    assert_type(qalamor.analyze(phrase, None, ("semantic",)), list[SelectedFields])
    for record in selected:
        if "lang" in record:
            assert_type(record["lang"], Literal["darija", "fr", "en", "es"] | None)
        assert_type(record.get("latin"), str | None)

    compact = qalamor.analyze(phrase, mode="compact")
    assert_type(compact, list[CompactToken])
    assert_type(compact[0]["lang"], Literal["darija", "fr", "en", "es"] | None)
    assert_type(qalamor.analyze(phrase, "compact", ["token"]), list[CompactToken])

    assert_type(qalamor.analyze(phrase, mode="ner"), NerResult)
    assert_type(qalamor.analyze(phrase, "codeswitch"), CodeSwitchResult)


def entities() -> None:
    result = qalamor.run_ner("مشيت لمراكش مع محمد نهار 3 يناير")
    assert_type(result, NerResult)
    assert_type(result["entities"], list[Entity])
    people = [e["text"] for e in result["entities"] if e["entity_type"] == "PERSON"]
    assert_type(people, list[str])
    for tag in result["tokens"]:
        assert_type(
            tag["ner_tag"],
            Literal[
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
            | None,
        )
    only = qalamor.run_ner("مشيت لمراكش مع محمد", labels=["PERSON", "LOC"], config={"disable_temporal": True})
    assert_type(only["entities"][0]["token_indices"], list[int])


def languages() -> None:
    result = qalamor.run_codeswitch("bghit nchri telephone jdid")
    assert_type(result, CodeSwitchResult)
    assert_type(result["stats"], CodeSwitchStats)
    assert_type(result["stats"]["darija"], float)
    for token in result["tokens"]:
        assert_type(token["lang"], Literal["darija", "fr", "en", "es", "num", "punct", "other", "unknown"])
        assert_type(token["latin"], str | None)
    assert_type(result["spans"][0]["end"], int)


def version() -> None:
    assert_type(qalamor.__version__, str)
