# pyright: strict
"""A typed program using qalamor_plus: a taught Pipeline, every method, and the
labels, config, mode and fields of run_ner and analyze held in plain variables.

Checked by mypy --strict and by pyright in strict mode (tests/test_typing.py);
never run.
"""

from __future__ import annotations

from pathlib import Path
from typing import Literal, assert_type

from qalamor_plus import (
    AnalyzeMode,
    CodeSwitchResult,
    CompactToken,
    Entity,
    EntityLabel,
    FieldName,
    HtmlView,
    KnowledgeError,
    NerConfig,
    NerResult,
    NormalizeResult,
    Pipeline,
    SelectedFields,
    Token,
    TokenAnalysis,
    UnknownNameError,
)


def building() -> Pipeline:
    pipeline = Pipeline(
        "extended",
        person_names=["تاشفين", "Tachfine"],
        places=("تمنار",),
        organisations={"Atlas Robotics Club"},
        nationality_words=[],
        lexicon={"طروطينيط": [{"lang": "fr", "latin_word": "trottinette", "prob": 100, "category": "food_kitchen"}]},
        arabizi={"trotinet": "طروطينيط"},
    )
    assert_type(pipeline.knowledge, Literal["standard", "extended"])
    try:
        Pipeline.from_files(places=Path("places.txt"), lexicon="lexicon.json")
    except KnowledgeError as error:
        assert_type(str(error), str)
    assert_type(pipeline.info(), dict[str, int | str])
    return pipeline


def the_nine(pipeline: Pipeline, text: str) -> None:
    assert_type(pipeline.tokenize(text), list[Token])
    assert_type(pipeline.detect_script(text), Literal["arabic", "latin", "mixed", "unknown"])
    assert_type(pipeline.normalize_arabic(text), str)
    assert_type(pipeline.arabizi_to_arabic(text), str)
    assert_type(pipeline.normalize(text), NormalizeResult)
    assert_type(pipeline.lookup(text), TokenAnalysis)
    assert_type(pipeline.run_ner(text), NerResult)
    assert_type(pipeline.run_codeswitch(text), CodeSwitchResult)
    assert_type(pipeline.analyze(text), list[TokenAnalysis])
    assert_type(pipeline.analyze(text, fields=["token", "lang"]), list[SelectedFields])
    assert_type(pipeline.analyze(text, "compact"), list[CompactToken])
    assert_type(pipeline.analyze(text, mode="ner"), NerResult)
    assert_type(pipeline.analyze(text, "codeswitch", None), CodeSwitchResult)


# The four programs a user's audit saw rejected, now with the public aliases.


def labels_in_a_variable(pipeline: Pipeline, text: str) -> list[Entity]:
    labels: list[EntityLabel] = ["PERSON", "LOC"]
    return pipeline.run_ner(text, labels)["entities"]


def config_in_a_variable(pipeline: Pipeline, text: str) -> NerResult:
    config: NerConfig = {"disable_temporal": True, "disable_morphology": False}
    return pipeline.run_ner(text, config=config)


def mode_in_a_variable(pipeline: Pipeline, text: str) -> list[CompactToken] | NerResult | CodeSwitchResult:
    mode: AnalyzeMode = "ner"
    return pipeline.analyze(text, mode)


def mode_chosen_at_run_time(pipeline: Pipeline, text: str, modes: list[AnalyzeMode]) -> None:
    for mode in modes:
        assert_type(pipeline.analyze(text, mode), list[CompactToken] | NerResult | CodeSwitchResult)


def fields_in_a_variable(pipeline: Pipeline, text: str) -> list[str | None]:
    fields: list[FieldName] = ["token", "lang", "latin"]
    return [record.get("latin") for record in pipeline.analyze(text, fields=fields)]


def strict_names(pipeline: Pipeline) -> None:
    try:
        pipeline.run_ner("x", labels=["PERSON"])
    except UnknownNameError as error:
        assert_type(error.suggestion, str | None)
        assert_type(error.name, str)


def notebook(pipeline: Pipeline) -> str:
    view = pipeline.render_html(["مشيت لتمنار"], "run_codeswitch")
    assert_type(view, HtmlView)
    return view.html + str(view)
