"""``python -m qalamor_plus ARGS``: the qalamor command-line tool with the same arguments.

The tool is the native program installed with the package (into the
environment's scripts folder); this process becomes it, so its output, exit
status and signals are the tool's own.
"""

from __future__ import annotations

import os
import shutil
import sys
import sysconfig
from pathlib import Path


def tool_path() -> str | None:
    """The ``qalamor`` program of this environment, else the first on PATH."""
    scripts = sysconfig.get_path("scripts")
    if scripts:
        candidate = Path(scripts) / "qalamor"
        if candidate.is_file() and os.access(candidate, os.X_OK):
            return str(candidate)
    return shutil.which("qalamor")


def main() -> int:
    tool = tool_path()
    if tool is None:
        print("qalamor_plus: the qalamor command-line tool is not installed in this environment", file=sys.stderr)
        return 127
    sys.stdout.flush()
    sys.stderr.flush()
    os.execv(tool, ["qalamor", *sys.argv[1:]])
    return 0  # not reached


if __name__ == "__main__":
    sys.exit(main())
