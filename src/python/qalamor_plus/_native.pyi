"""The native part of qalamor_plus (used through ``qalamor_plus.Pipeline``)."""

from collections.abc import Sequence
from typing import Any, Final, Literal, final

from qalamor_plus.records import (
    AnalyzeMode,
    CodeSwitchResult,
    CompactToken,
    EntityLabel,
    FieldName,
    KnowledgeProfile,
    NerConfig,
    NerResult,
    NormalizeResult,
    Script,
    SelectedFields,
    Token,
    TokenAnalysis,
)

__version__: Final[str]

class KnowledgeError(ValueError):
    """Knowledge that cannot be built: the message names what is wrong and where."""

@final
class Knowledge:
    """A knowledge with the nine functions as methods."""

    def __new__(
        cls,
        profile: KnowledgeProfile,
        *,
        person_names: Sequence[str] = ...,
        places: Sequence[str] = ...,
        organisations: Sequence[str] = ...,
        nationality_words: Sequence[str] = ...,
        lexicon: Sequence[tuple[str, Sequence[dict[str, Any]]]] = ...,
        arabizi: Sequence[tuple[str, str]] = ...,
        added_documents: Sequence[tuple[str, str, bytes]] = ...,
    ) -> Knowledge: ...
    def tokenize(self, text: str) -> list[Token]: ...
    def detect_script(self, text: str) -> Script: ...
    def normalize_arabic(self, text: str) -> str: ...
    def arabizi_to_arabic(self, text: str) -> str: ...
    def normalize(self, text: str) -> NormalizeResult: ...
    def lookup(self, word: str) -> TokenAnalysis: ...
    def analyze(
        self, phrase: str, mode: AnalyzeMode | None = None, fields: Sequence[FieldName] | None = None
    ) -> list[TokenAnalysis] | list[SelectedFields] | list[CompactToken] | NerResult | CodeSwitchResult: ...
    def run_ner(
        self, phrase: str, labels: Sequence[EntityLabel] | None = None, config: NerConfig | None = None
    ) -> NerResult: ...
    def run_codeswitch(self, phrase: str) -> CodeSwitchResult: ...
    def info(self) -> dict[str, int]: ...
    def render_html(self, texts: Sequence[str], function: Literal["run_ner", "run_codeswitch"], /) -> str: ...

def names(kind: Literal["entity_labels", "modes", "fields", "switches"], /) -> list[str]: ...
def nearest_name(text: str, candidates: Sequence[str], /) -> str | None: ...
def read_text_list(name: str, data: bytes, /) -> list[str]: ...
