"""A short tour of qalamor on a few real-looking Darija phrases, in Arabic
script and in Arabizi (Darija written with Latin letters and digits)."""

import qalamor

PHRASES = [
    "السلام، واش نتا لاباس؟",
    "بغيت نمشي للدار مع الخمسة دالعشية",
    "salam khouya, wach nta labas?",
    "3lach ma jitich lbare7? 3ayet lik f 0612345678",
    "ana f tri9 l casa, ghadi nwsel m3a 10:30",
]


def show(title, value):
    print(f"  {title:<18} {value}")


for phrase in PHRASES:
    print(phrase)
    show("detect_script", qalamor.detect_script(phrase))
    show("tokenize", [t["text"] for t in qalamor.tokenize(phrase)])
    result = qalamor.normalize(phrase)
    show("normalize", f"{result['normalized']}  ({result['method']})")
    if result["script"] != "arabic":
        show("arabizi_to_arabic", qalamor.arabizi_to_arabic(phrase))
    else:
        show("normalize_arabic", qalamor.normalize_arabic(phrase))
    print()
