"""A short tour of qalamor on a few real-looking Darija phrases, in Arabic
script and in Arabizi (Darija written with Latin letters and digits)."""

import qalamor

PHRASES = [
    "السلام، واش نتا لاباس؟",
    "مشيت لمراكش مع محمد نهار 3 يناير وخلصت 50 درهم",
    "salam khouya, wach nta labas?",
    "3lach ma jitich lbare7? 3ayet lik f 0612345678",
    "bghit nchri telephone jdid",
]


def show(title, value):
    print(f"  {title:<18} {value}")


for phrase in PHRASES:
    print(phrase)
    show("detect_script", qalamor.detect_script(phrase))
    show("tokenize", [t["text"] for t in qalamor.tokenize(phrase)])
    result = qalamor.normalize(phrase)
    show("normalize", f"{result['normalized']}  ({result['method']})")
    if result["script"] == "arabic":
        show("normalize_arabic", qalamor.normalize_arabic(phrase))
    else:
        show("arabizi_to_arabic", qalamor.arabizi_to_arabic(phrase))
    langs = [(t["token"], t["lang"]) for t in qalamor.analyze(phrase, mode="compact") if t["lang"]]
    show("analyze compact", langs)
    entities = [(e["text"], e["entity_type"]) for e in qalamor.run_ner(phrase)["entities"]]
    show("run_ner", entities)
    stats = qalamor.run_codeswitch(phrase)["stats"]
    show("run_codeswitch", {lang: share for lang, share in stats.items() if share})
    print()

word = "التيليفون"
found = qalamor.lookup(word)
print(
    f"lookup({word!r}): stem {found['stem']['matched_stem']!r} "
    f"(stripped {found['stem']['stripped_prefix']!r}), "
    f"{[(e['lang'], e['latin_word']) for e in found['entries']]}, confidence {found['confidence']}"
)
