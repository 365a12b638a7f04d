"""Builds the C++ core with its GoogleTest unit tests and runs them.

The core (tokenizer, normalizers, lexicon, tagger, recognizer...) is plain
C++ and has unit tests of its own for what Python cannot reach. They are
built here with AddressSanitizer and UndefinedBehaviorSanitizer, so that a
run of the Python suite is also a run of every C++ test.
"""

import os
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parent.parent


def _have(tool):
    return shutil.which(tool) is not None


@pytest.mark.skipif(
    os.environ.get("QALAMOR_SANITIZER_RUN") == "1",
    reason="the C++ unit tests already ran, sanitized, in the main run",
)
@pytest.mark.skipif(not Path("/usr/include/gtest/gtest.h").exists(), reason="GoogleTest not installed")
@pytest.mark.skipif(not (_have("cmake") and _have("ctest")), reason="cmake/ctest not installed")
def test_cpp_unit_tests(tmp_path_factory):
    build = tmp_path_factory.mktemp("cpp-build")
    configure = [
        "cmake",
        "-S",
        str(ROOT),
        "-B",
        str(build),
        "-DCMAKE_BUILD_TYPE=Debug",
        "-DQALAMOR_BUILD_MODULE=OFF",
        "-DQALAMOR_BUILD_CPP_TESTS=ON",
        "-DQALAMOR_SANITIZE=ON",
        f"-DPython_EXECUTABLE={sys.executable}",
        # Extra CMake settings the way scikit-build-core takes them (CI turns
        # warnings into errors this way).
        *shlex.split(os.environ.get("CMAKE_ARGS", "")),
    ]
    if _have("ninja"):
        configure[1:1] = ["-G", "Ninja"]
    env = dict(
        os.environ, ASAN_OPTIONS="detect_leaks=1:halt_on_error=1", UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    )
    env.pop("LD_PRELOAD", None)
    for cmd in (
        configure,
        ["cmake", "--build", str(build), "--parallel", "2"],
        ["ctest", "--test-dir", str(build), "--output-on-failure", "-j", "2"],
    ):
        result = subprocess.run(cmd, cwd=ROOT, env=env, capture_output=True, text=True)
        assert result.returncode == 0, f"{' '.join(cmd)} failed:\n{result.stdout[-8000:]}\n{result.stderr[-8000:]}"
