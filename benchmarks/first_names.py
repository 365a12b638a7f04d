"""How often the recognizer finds a common Moroccan first name in a plain sentence.

Every name below is put into each of five everyday sentences (Arabic script for
the Arabic-script names, Arabizi for the Latin-script ones, capitalized and in
lower case): four with a word that points to a person (a verb of seeing or
calling before the name, "with" before it, a verb after it), one without any,
and a name counts as found in a sentence when a PERSON entity covers
it. Prints, per profile (standard ``qalamor``, and ``qalamor_plus`` with
``knowledge="extended"`` when it is installed), the share of (name, sentence)
pairs found and the names missed in every sentence.

The names are the most common given names of Moroccans of the last decades, men
and women, in their usual spelling, written for this measurement (a name of two
words is written with "_" in the list below); several of them
are also common words (علي, حسن, أمين), which the extended recognizer takes as
names only with support from the sentence.

    python benchmarks/first_names.py
"""

import qalamor

ARABIC_NAMES = """محمد أحمد يوسف عمر حسن علي إبراهيم رشيد كريم ياسين أمين بلال خالد مروان هشام سعيد
عبدالله عبدالرحمن زكرياء أيوب طارق رضا مصطفى الحسين عبدالعزيز سليمان إدريس المهدي حمزة
إسماعيل عثمان أنس إلياس نبيل عادل عزيز جمال نور_الدين سفيان أسامة وليد حميد عبد_الإله
فاطمة خديجة عائشة مريم زينب سلمى نادية سميرة هند سارة ليلى نسرين إيمان حنان ربيعة لطيفة
جميلة رقية آمنة حليمة سعاد كوثر هاجر أسماء نجاة وفاء لبنى غيثة ياسمين سكينة مليكة نعيمة
فتيحة زهرة رجاء حياة إكرام شيماء""".split()
ARABIC_NAMES = [name.replace("_", " ") for name in ARABIC_NAMES]

LATIN_NAMES = """Mohamed Mohammed Ahmed Youssef Omar Hassan Ali Ibrahim Rachid Karim Yassine Amine Bilal
Khalid Marouane Hicham Said Abdellah Zakaria Ayoub Tarik Reda Mustapha Hamza Ismail Othmane
Anas Ilyas Nabil Adil Aziz Jamal Soufiane Oussama Walid Hamid Driss Mehdi Simo Badr
Fatima Khadija Aicha Meryem Zineb Salma Nadia Samira Hind Sara Laila Nisrine Imane Hanane
Latifa Jamila Amina Halima Souad Kawtar Hajar Asmae Najat Loubna Ghita Yasmine Malika Naima
Fatiha Zahra Houda Ikram Chaimae Salima""".split()

ARABIC_SENTENCES = [
    "البارح شفت {} فالزنقة",
    "{} جا للدار معطل",
    "مشيت مع {} للسوق",
    "عيطت ل {} باش يجي",
    "{} خدام فالبنك",
]

ARABIZI_SENTENCES = [
    "lbare7 chft {} f zn9a",
    "{} ja l dar m3ttl",
    "mchit m3a {} l souk",
    "3iyet 3la {} bach yji",
    "{} khdam f lbanka",
]


def found(run_ner, sentence, name):
    start = sentence.index(name)
    end = start + len(name)
    return any(
        e["entity_type"] == "PERSON" and e["start"] < end and start < e["end"] for e in run_ner(sentence)["entities"]
    )


def measure(run_ner, names, sentences, transform=str):
    hits, total, missed = 0, 0, []
    for name in names:
        written = transform(name)
        got = [found(run_ner, s.format(written), written) for s in sentences]
        hits += sum(got)
        total += len(got)
        if not any(got):
            missed.append(written)
    return hits / total, missed


def main():
    runs = [("standard", qalamor.run_ner)]
    try:
        import qalamor_plus
    except ImportError:
        print("(qalamor_plus is not installed: standard only)")
    else:
        runs.append(("extended", qalamor_plus.Pipeline(knowledge="extended").run_ner))
    cases = [
        ("Arabic script", ARABIC_NAMES, ARABIC_SENTENCES, str),
        ("Latin script, capitalized", LATIN_NAMES, ARABIZI_SENTENCES, str),
        ("Latin script, lower case", LATIN_NAMES, ARABIZI_SENTENCES, str.lower),
    ]
    print(f"{'names':<28}{'count':>6}" + "".join(f"{name:>12}" for name, _ in runs))
    misses = {}
    for label, names, sentences, transform in cases:
        row = f"{label:<28}{len(names):>6}"
        for profile, run_ner in runs:
            share, missed = measure(run_ner, names, sentences, transform)
            row += f"{share:>12.0%}"
            misses[(label, profile)] = missed
        print(row)
    for (label, profile), missed in misses.items():
        if profile == runs[-1][0] and missed:
            print(f"\nmissed in every sentence ({profile}, {label}): {' '.join(missed)}")


if __name__ == "__main__":
    main()
