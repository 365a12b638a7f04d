# pyright: strict
"""Three mistakes the type checkers must report (tests/test_typing.py).

Each line ends with the mypy error code expected on it. At run time all three
calls would go through without a word: an unknown mode reads as the default, an
unknown field name is skipped, and only the third raises, when it runs.
"""

import qalamor

qalamor.analyze("salam", mode="compakt")  # expect: call-overload
qalamor.analyze("salam", fields=["tokenn"])  # expect: list-item
qalamor.tokenize(42)  # expect: arg-type
