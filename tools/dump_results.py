"""Writes what every function of the installed module returns, and what the
`qalamor` command beside the interpreter writes, for a fixed set of texts, so
that two builds (the published wheel and a build from source with the
system's compiler, say) can be compared byte for byte with `cmp`.

    python tools/dump_results.py OUTPUT

The texts: the phrases of benchmarks/phrases.txt and, when the shared corpus
is present next to the repository, the first 400 lines of each of its files.
Each line of OUTPUT is one JSON document: the function, the text and the
result.
"""

import json
import subprocess
import sys
import tempfile
from pathlib import Path

import qalamor

ROOT = Path(__file__).resolve().parent.parent
CORPUS = ROOT.parent / "shared" / "corpus"

FUNCTIONS = {
    "tokenize": qalamor.tokenize,
    "detect_script": qalamor.detect_script,
    "normalize_arabic": qalamor.normalize_arabic,
    "arabizi_to_arabic": qalamor.arabizi_to_arabic,
    "normalize": qalamor.normalize,
    "analyze": qalamor.analyze,
    "analyze compact": lambda text: qalamor.analyze(text, mode="compact"),
    "analyze ner": lambda text: qalamor.analyze(text, mode="ner"),
    "analyze codeswitch": lambda text: qalamor.analyze(text, mode="codeswitch"),
    "run_ner": qalamor.run_ner,
    "run_codeswitch": qalamor.run_codeswitch,
}
COMMANDS = ["tokenize", "normalize", "lookup", "analyze", "run_ner", "run_codeswitch"]


def texts():
    lines = []
    for line in (ROOT / "benchmarks" / "phrases.txt").read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            lines.append(line.split("\t", 1)[1])
    if CORPUS.is_dir():
        for path in sorted(CORPUS.glob("*.txt")):
            lines += [line for line in path.read_text(encoding="utf-8").splitlines()[:400] if line]
    return lines


def main():
    output = Path(sys.argv[1])
    lines = texts()
    command = Path(sys.executable).parent / "qalamor"
    with output.open("w", encoding="utf-8") as out, tempfile.TemporaryDirectory() as tmp:
        for text in lines:
            for word in text.split():
                out.write(json.dumps(["lookup", word, qalamor.lookup(word)], ensure_ascii=False) + "\n")
            for name, function in FUNCTIONS.items():
                out.write(json.dumps([name, text, function(text)], ensure_ascii=False) + "\n")
        source = Path(tmp) / "texts.txt"
        source.write_text("".join(line + "\n" for line in lines), encoding="utf-8")
        for name in COMMANDS:
            result = subprocess.run([command, name, source], capture_output=True, check=True)
            out.write(json.dumps(["command " + name]) + "\n")
            out.write(result.stdout.decode("utf-8"))
    print(f"{output}: {len(lines)} texts")


if __name__ == "__main__":
    main()
