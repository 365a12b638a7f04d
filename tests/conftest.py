import os
from pathlib import Path

import pytest

CORPUS_DIR = Path(__file__).resolve().parent.parent.parent / "shared" / "corpus"
SANITIZED = os.environ.get("QALAMOR_SANITIZER_RUN") == "1"

# The nine functions of qalamor, which qalamor_plus and the tool offer too.
FUNCTIONS = (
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


def corpus_lines(limit=None):
    """Lines of the real Darija corpus next to the repository, if present."""
    lines = []
    for name in ("darija_arabic.txt", "darija_arabizi.txt"):
        path = CORPUS_DIR / name
        if not path.exists():
            continue
        with path.open(encoding="utf-8") as fh:
            for i, line in enumerate(fh):
                if limit is not None and i >= limit:
                    break
                lines.append(line.rstrip("\n"))
    return lines


@pytest.fixture(scope="session")
def corpus():
    lines = corpus_lines(limit=400 if SANITIZED else None)
    if not lines:
        pytest.skip("the shared Darija corpus is not present")
    return lines
