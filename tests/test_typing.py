"""The type stubs (the qalamor-stubs package) against the module and the type checkers.

The record types and Literal sets are read from the installed stub file and
compared with the core's record descriptions and enumerations and with real
results, so the stubs cannot drift from the module; the static checks run mypy
(stubtest and --strict) and pyright on tests/typing.
"""

import ast
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import qalamor
from conftest import SANITIZED

ROOT = Path(__file__).resolve().parent.parent
SOURCE_STUB = ROOT / "src" / "python" / "qalamor-stubs" / "__init__.pyi"
INSTALLED_STUB = Path(qalamor.__file__).resolve().parent / "qalamor-stubs" / "__init__.pyi"
TYPING_DIR = ROOT / "tests" / "typing"

# The static checks look at the stub text, not at native code: the sanitizer
# run of the suite leaves them to the ordinary run.
static_check = pytest.mark.skipif(SANITIZED, reason="static checks run in the ordinary test run")


class Stub:
    """The Literal aliases and TypedDict records of the stub, in source order."""

    def __init__(self, text):
        self.aliases = {}  # name -> tuple of the Literal's values
        self.records = {}  # name -> {key: annotation}, in key order
        self.total = {}  # name -> whether every key is required
        for node in ast.parse(text).body:
            if isinstance(node, ast.AnnAssign) and isinstance(node.value, ast.Subscript):
                values = literal_values(node.value)
                if values is not None:
                    self.aliases[node.target.id] = values
            elif isinstance(node, ast.ClassDef) and any(
                isinstance(b, ast.Name) and b.id == "TypedDict" for b in node.bases
            ):
                self.records[node.name] = {s.target.id: s.annotation for s in node.body if isinstance(s, ast.AnnAssign)}
                self.total[node.name] = not any(k.arg == "total" and k.value.value is False for k in node.keywords)

    def literal(self, record, key):
        """The Literal values of one key of a record (its annotation may add `| None`)."""
        annotation = self.records[record][key]
        names = [n.id for n in ast.walk(annotation) if isinstance(n, ast.Name)]
        (alias,) = [n for n in names if n in self.aliases]
        return self.aliases[alias]

    def problems(self, value, annotation, path="result"):
        """How `value` departs from a type annotation of the stub (an empty list when it fits)."""
        if isinstance(annotation, str):
            annotation = ast.parse(annotation, mode="eval").body
        if isinstance(annotation, ast.BinOp):  # X | Y
            branches = [annotation.left, annotation.right]
            if any(not self.problems(value, b, path) for b in branches):
                return []
            return [f"{path}: {value!r} is not {ast.unparse(annotation)}"]
        if isinstance(annotation, ast.Constant) and annotation.value is None:
            return [] if value is None else [f"{path}: {value!r} is not None"]
        if isinstance(annotation, ast.Subscript):
            if annotation.value.id == "list":
                if type(value) is not list:
                    return [f"{path}: {type(value).__name__} is not a list"]
                return [
                    p for i, item in enumerate(value) for p in self.problems(item, annotation.slice, f"{path}[{i}]")
                ]
            values = literal_values(annotation)
            return [] if value in values else [f"{path}: {value!r} is not one of {values}"]
        name = annotation.id
        if name in ("str", "int", "float", "bool"):
            # Exact types: a bool is no int here, an int no float.
            ok = type(value).__name__ == name
            return [] if ok else [f"{path}: {value!r} is a {type(value).__name__}, not a {name}"]
        if name in self.aliases:
            return (
                [] if value in self.aliases[name] else [f"{path}: {value!r} is not one of {name} {self.aliases[name]}"]
            )
        keys = self.records[name]
        if type(value) is not dict:
            return [f"{path}: {type(value).__name__} is not a {name} dict"]
        if self.total[name] and list(value) != list(keys):
            return [f"{path}: keys {list(value)} differ from {name} {list(keys)}"]
        if not set(value) <= set(keys):
            return [f"{path}: keys {sorted(set(value) - set(keys))} are not in {name}"]
        return [p for key in value for p in self.problems(value[key], keys[key], f"{path}[{key!r}]")]


def literal_values(node):
    if isinstance(node.value, ast.Name) and node.value.id == "Literal":
        elements = node.slice.elts if isinstance(node.slice, ast.Tuple) else [node.slice]
        return tuple(e.value for e in elements)
    return None


@pytest.fixture(scope="module")
def stub():
    return Stub(INSTALLED_STUB.read_text(encoding="utf-8"))


def test_the_stubs_are_installed_with_the_module():
    assert INSTALLED_STUB.is_file(), "the qalamor-stubs package is not installed next to the module"
    assert INSTALLED_STUB.read_bytes() == SOURCE_STUB.read_bytes(), "the installed stubs are stale"


PHRASE = "جوج كيلو ب 30 درهم"
NER_PHRASE = "مشيت لمراكش مع محمد نهار 3 يناير"
ARABIZI = "bghit nchri telephone jdid"


def record_samples():
    """One real result per record type of the stub."""
    looked_up = qalamor.lookup("الدار")
    ner = qalamor.run_ner(NER_PHRASE)
    codeswitch = qalamor.run_codeswitch(ARABIZI)
    return {
        "Token": qalamor.tokenize("Salam, labas?")[0],
        "NormalizeResult": qalamor.normalize("salam khouya"),
        "TokenAnalysis": looked_up,
        "Entry": looked_up["entries"][0],
        "StemMatch": looked_up["stem"],
        "CompactToken": qalamor.analyze(PHRASE, mode="compact")[0],
        "Entity": ner["entities"][0],
        "NerTokenTag": ner["tokens"][0],
        "NerResult": ner,
        "CodeSwitchSpan": codeswitch["spans"][0],
        "CodeSwitchToken": codeswitch["tokens"][0],
        "CodeSwitchStats": codeswitch["stats"],
        "CodeSwitchResult": codeswitch,
    }


def test_every_record_has_the_keys_of_real_results_in_order(stub):
    samples = record_samples()
    # Two records are not whole results: the keys `fields` may select, and
    # run_ner's config (both checked below).
    assert set(stub.records) == set(samples) | {"SelectedFields", "NerConfig"}
    for name, value in samples.items():
        assert list(value) == list(stub.records[name]), name
        assert stub.problems(value, name) == [], name


def test_selected_fields_are_the_names_analyze_accepts(stub):
    names = stub.aliases["_FieldName"]
    assert list(stub.records["SelectedFields"]) == list(names)
    (record,) = qalamor.analyze("الدار", fields=list(names))
    assert list(record) == list(names)
    assert stub.problems(record, "SelectedFields") == []


@pytest.mark.parametrize(
    "switch,phrase",
    [
        ("disable_lexicon", "بالجامعة"),
        ("disable_morphology", "بالجامعة"),
        ("disable_semantic", "10:30"),
        ("disable_temporal", "10:30"),
        ("disable_ner_triggers", "مع محمد"),
    ],
)
def test_every_config_key_is_a_switch_of_run_ner(stub, switch, phrase):
    assert switch in stub.records["NerConfig"]
    assert qalamor.run_ner(phrase, config={switch: True}) != qalamor.run_ner(phrase)


def test_config_keys_are_the_five_switches(stub):
    assert list(stub.records["NerConfig"]) == [
        "disable_lexicon",
        "disable_morphology",
        "disable_semantic",
        "disable_temporal",
        "disable_ner_triggers",
    ]


# The core describes every result record once (src/results/fields.hpp) and
# keeps every labelled value as an enumeration written by to_text; the stubs
# must say the same.
CORE = ROOT / "src"
CORE_RECORD_NAMES = {"CompactRecord": "CompactToken", "EntitySpan": "Entity", "TokenView": "Token"}
CORE_ENUMS = {  # alias in the stubs: (header, enumeration)
    "_Script": ("normalize/script.hpp", "Script"),
    "_Method": ("normalize/combined.hpp", "NormalizeMethod"),
    "_SemanticLabel": ("semantics/semantic_label.hpp", "SemanticLabel"),
    "_EntityType": ("ner/entity_type.hpp", "EntityType"),
    "_CodeSwitchLanguage": ("router/language.hpp", "Language"),
}


def core_enum_texts(header, enum):
    """The texts to_text gives for the values of an enumeration of the core: the
    names in its name table (a value named "" has no text of its own)."""
    text = (CORE / header).read_text(encoding="utf-8")
    found = re.search(r"Named<" + enum + r"> k\w+Names\[\] = \{(.*?)\n\};", text, re.S)
    assert found, f"no name table of {enum} in {header}"
    return re.findall(r"\{" + enum + r'::\w+, "([^"]+)"\}', found.group(1))


def core_records():
    """{record: [key, ...]} from the for_each_field descriptions of the core; a
    description that only forwards to another one (Token to TokenView) is left
    out, the one it forwards to gives the keys."""
    text = (CORE / "results" / "fields.hpp").read_text(encoding="utf-8")
    members = re.findall(r"(\w+),", re.search(r"enum class FieldKey[^{]*\{(.*?)\};", text, re.S).group(1))
    names = re.findall(r'"(\w+)"', re.search(r"kFieldKeyNames\[\] = \{(.*?)\};", text, re.S).group(1))
    key_text = dict(zip(members, names, strict=True))
    return {
        CORE_RECORD_NAMES.get(m.group(1), m.group(1)): [
            key_text[key] for key in re.findall(r"FieldKey::(\w+)", m.group(2))
        ]
        for m in re.finditer(r"void for_each_field\(const (\w+)& \w+, Visitor&& v\) \{(.*?)\n\}", text, re.S)
        if "FieldKey::" in m.group(2) or "for_each_field(" not in m.group(2)
    }


def test_records_have_the_keys_of_the_core_descriptions(stub):
    records = core_records()
    assert set(records) == set(stub.records) - {"NerConfig"}
    for name, keys in records.items():
        assert keys == list(stub.records[name]), name


@pytest.mark.parametrize("alias", CORE_ENUMS)
def test_closed_sets_are_the_values_of_the_core_enumerations(stub, alias):
    assert sorted(core_enum_texts(*CORE_ENUMS[alias])) == sorted(stub.aliases[alias])


# Texts that between them give every value of every closed set.
SAMPLES = [
    "",
    "123",
    "salam khouya",
    "واش نتا labas",
    NER_PHRASE,
    PHRASE,
    ARABIZI,
    "وزارة الصحة العمومية و في سبيطار و حفل كريم بلال و المغربي المسلم",
    "user@example.org https://example.org 0612345678 , 50% 3.5 الساعة 10 و نص",
    "الطابق الثالث ف زنقة 5",
    "the weekend is great",
    "amigo mzyan",
]


def test_closed_sets_are_exactly_the_values_the_module_gives(stub):
    seen = {name: set() for name in stub.aliases}
    for text in SAMPLES:
        seen["_Script"].add(qalamor.detect_script(text))
        seen["_Method"].add(qalamor.normalize(text)["method"])
        seen["_SemanticLabel"].update(r["semantic"] for r in qalamor.analyze(text))
        # An address word is taken over by the place rules; alone it stays an "ADDRESS".
        for config in (None, {"disable_ner_triggers": True}):
            seen["_EntityType"].update(e["entity_type"] for e in qalamor.run_ner(text, config=config)["entities"])
        seen["_CodeSwitchLanguage"].update(t["lang"] for t in qalamor.run_codeswitch(text)["tokens"])
    keys = (ROOT / "data" / "lexicon_keys.txt").read_text(encoding="utf-8").splitlines()
    for key in keys:
        for entry in qalamor.lookup(key)["entries"]:
            seen["_Language"].add(entry["lang"])
            seen["_Category"].add(entry["category"])
    seen["_FieldName"] = {
        name for name in stub.aliases["_FieldName"] if list(qalamor.analyze("x", fields=[name])[0]) == [name]
    }
    seen["_SemanticLabel"].discard(None)
    for name, values in stub.aliases.items():
        assert seen[name] == set(values), name
    # A code-switching token takes a lexicon reading's language as it is.
    assert set(stub.aliases["_Language"]) <= set(stub.aliases["_CodeSwitchLanguage"])
    assert list(stub.records["CodeSwitchStats"]) == list(stub.aliases["_CodeSwitchLanguage"])


def test_results_on_real_text_fit_the_stubs(stub, corpus):
    calls = [
        ("list[Token]", qalamor.tokenize),
        ("_Script", qalamor.detect_script),
        ("NormalizeResult", qalamor.normalize),
        ("str", qalamor.normalize_arabic),
        ("str", qalamor.arabizi_to_arabic),
        ("list[TokenAnalysis]", qalamor.analyze),
        ("list[CompactToken]", lambda text: qalamor.analyze(text, mode="compact")),
        ("list[SelectedFields]", lambda text: qalamor.analyze(text, fields=["lang", "latin", "category"])),
        ("NerResult", qalamor.run_ner),
        ("CodeSwitchResult", qalamor.run_codeswitch),
    ]
    for text in corpus[::20]:
        for annotation, call in calls:
            assert stub.problems(call(text), annotation) == [], (annotation, text)
        for word in text.split():
            assert stub.problems(qalamor.lookup(word), "TokenAnalysis") == [], word


def run(command, cwd):
    env = {k: v for k, v in os.environ.items() if not k.startswith(("MYPY", "PYRIGHT"))}
    return subprocess.run(command, cwd=cwd, env=env, capture_output=True, text=True, timeout=600)


@pytest.fixture(scope="module")
def mypy_cache(tmp_path_factory):
    pytest.importorskip("mypy", reason="mypy comes with the test extras")
    return tmp_path_factory.mktemp("mypy-cache")


def mypy(args, cache, cwd):
    return run([sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(cache), *args], cwd)


@static_check
def test_stubtest_finds_the_stubs_match_the_module(mypy_cache, tmp_path):
    result = run([sys.executable, "-m", "mypy.stubtest", "qalamor"], tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


@static_check
def test_typed_usage_passes_mypy_strict(mypy_cache, tmp_path):
    result = mypy([str(TYPING_DIR / "typed_usage.py")], mypy_cache, tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


@static_check
def test_readme_typed_example_passes_mypy_strict(mypy_cache, tmp_path):
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    (example,) = [block for block in re.findall(r"```python\n(.*?)```", readme, re.S) if "TYPE_CHECKING" in block]
    path = tmp_path / "readme_example.py"
    path.write_text(example, encoding="utf-8")
    result = mypy([str(path)], mypy_cache, tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


def expected_errors(path):
    """{line: mypy error code} from the `# expect: CODE` comments of a file."""
    lines = path.read_text(encoding="utf-8").splitlines()
    return {i: m.group(1) for i, line in enumerate(lines, 1) if (m := re.search(r"# expect: ([a-z-]+)$", line))}


@static_check
def test_planted_mistakes_are_reported_by_mypy(mypy_cache, tmp_path):
    path = TYPING_DIR / "planted_mistakes.py"
    result = mypy([str(path)], mypy_cache, tmp_path)
    found = {
        int(m.group(1)): m.group(2)
        for m in re.finditer(r"^[^\n]*planted_mistakes\.py:(\d+): error: .*\[([a-z-]+)\]$", result.stdout, re.M)
    }
    assert found == expected_errors(path), result.stdout


@pytest.fixture(scope="module")
def pyright(tmp_path_factory):
    pytest.importorskip("pyright", reason="pyright comes with the test extras")
    cwd = tmp_path_factory.mktemp("pyright")
    probe = run([sys.executable, "-m", "pyright", "--version"], cwd)
    if probe.returncode != 0:
        # The PyPI wrapper runs pyright on Node.js, and fetches one when the
        # machine has none, which fails offline.
        pytest.skip("pyright cannot start here: " + (probe.stderr or probe.stdout).strip()[-300:])
    return lambda path: run([sys.executable, "-m", "pyright", "--pythonpath", sys.executable, str(path)], cwd)


@static_check
def test_typed_usage_passes_pyright_strict(pyright):
    result = pyright(TYPING_DIR / "typed_usage.py")
    assert result.returncode == 0, result.stdout + result.stderr
    assert "0 errors" in result.stdout


@static_check
def test_planted_mistakes_are_reported_by_pyright(pyright):
    path = TYPING_DIR / "planted_mistakes.py"
    result = pyright(path)
    lines = {int(m.group(1)) for m in re.finditer(r"planted_mistakes\.py:(\d+):\d+ - error", result.stdout)}
    assert lines == set(expected_errors(path)), result.stdout


# qalamor_plus: its inline types and the stub of its native part.

PLUS_ALLOWLIST = TYPING_DIR / "plus_stubtest_allowlist.txt"


@static_check
def test_stubtest_finds_the_plus_stub_matches_its_native_part(tmp_path):
    pytest.importorskip("mypy", reason="mypy comes with the test extras")
    result = run([sys.executable, "-m", "mypy.stubtest", "qalamor_plus", "--allowlist", str(PLUS_ALLOWLIST)], tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


@static_check
def test_the_plus_package_passes_mypy_strict(mypy_cache, tmp_path):
    result = mypy(["-p", "qalamor_plus"], mypy_cache, tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


@static_check
def test_plus_typed_usage_passes_mypy_strict(mypy_cache, tmp_path):
    result = mypy([str(TYPING_DIR / "plus_typed_usage.py")], mypy_cache, tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr


@static_check
def test_plus_planted_mistakes_are_reported_by_mypy(mypy_cache, tmp_path):
    path = TYPING_DIR / "plus_planted_mistakes.py"
    result = mypy([str(path)], mypy_cache, tmp_path)
    found = {
        int(m.group(1)): m.group(2)
        for m in re.finditer(r"^[^\n]*plus_planted_mistakes\.py:(\d+): error: .*\[([a-z-]+)\]$", result.stdout, re.M)
    }
    assert found == expected_errors(path), result.stdout


@static_check
def test_the_plus_package_and_its_typed_usage_pass_pyright(pyright):
    import qalamor_plus

    package = pyright(Path(qalamor_plus.__file__).parent)
    assert package.returncode == 0, package.stdout + package.stderr
    result = pyright(TYPING_DIR / "plus_typed_usage.py")
    assert result.returncode == 0, result.stdout + result.stderr
    assert "0 errors" in result.stdout


@static_check
def test_plus_planted_mistakes_are_reported_by_pyright(pyright):
    path = TYPING_DIR / "plus_planted_mistakes.py"
    result = pyright(path)
    lines = {int(m.group(1)) for m in re.finditer(r"plus_planted_mistakes\.py:(\d+):\d+ - error", result.stdout)}
    assert lines == set(expected_errors(path)), result.stdout
