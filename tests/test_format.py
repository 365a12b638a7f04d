"""The C++ sources follow the project's clang-format style."""

import shutil
import subprocess
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent


@pytest.mark.skipif(shutil.which("clang-format") is None, reason="clang-format not installed")
def test_cpp_sources_are_formatted():
    patterns = ("src/**/*.cpp", "src/**/*.hpp", "tests/cpp/**/*.cpp", "fuzz/*.cpp", "fuzz/*.hpp")
    files = sorted(str(p) for pattern in patterns for p in ROOT.glob(pattern))
    result = subprocess.run(["clang-format", "--dry-run", "-Werror", *files], cwd=ROOT, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr[-4000:]
