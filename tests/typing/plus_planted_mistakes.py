# pyright: strict
"""Mistakes in qalamor_plus programs the type checkers must report (tests/test_typing.py).

Each line ends with the mypy error code expected on it.
"""

from qalamor_plus import EntityLabel, FieldName, Pipeline

pipeline = Pipeline("extnded")  # expect: arg-type
pipeline.run_ner("x", ["PERSN"])  # expect: list-item
labels: list[EntityLabel] = ["PERSON", "place"]  # expect: list-item
fields: list[FieldName] = ["tokn"]  # expect: list-item
pipeline.run_ner("x", config={"disable_temporl": True})  # expect: arg-type
pipeline.render_html(["x"], "tokenize")  # expect: arg-type
Pipeline(places=["تمنار", 1])  # expect: list-item
