"""Darija verbs in Arabic script and their inflections.

Each table holds the verbs of one conjugation class, written as Moroccan writers
spell them (no short vowels, ڭ for the g sound); `forms` makes the past, the
imperfect, the imperative and the active participle of each. The durative
(ك-, ت-), future (غا-) and negation (ما-...-ش) prefixes and the object
pronouns are left to the transliteration, which reads them as clitics.
"""

# Sound verbs: the past stem is also the imperfect stem (كتب, يكتب).
SOUND = """
كتب خرج دخل شرب فهم عرف لبس ركب سكن خدم قلب طلب سمع نعس ضرب فتح سرق غسل
هرب جلس رجع بدل حسب حضر حمل خلص دفع ربح رسم زرع سبق سجل شعل صبر طبخ عزل
غلب فرح فصل قبل قتل كسب لعب مسح نزل نقص هبط وصل وقف بلع جمع حرق خسر خلق
دبر ذكر ربط رشم رقص سلم شكر صرف طحن عمل فرق قطع كمل لمس مزح نجح نزع نظم
نفخ نقل هضر شبع شطب صدق ضحك طفر عطش فقس قرب كذب لحق نطق وعد وجد ولد تبع
خبر خطب درس رحل سخن سقط شرح شتم شعر صلح طبع عبر علق فلت قدر كسر لصق نسخ
نقش وقع برد بعد جرب حرك خلط خيط ربي سافر سهر شارك صور عاون قابل كلم نظف
وجد ودع زور دخن تفرج تعلم تكلم تزوج تعشى تغدى تفطر تحرك تقلق تخلع تسالى
تبدل تعطل تكسر تفكر تسجل تقاضى تلاقى توحش تعرف تمشى تخبى تبرع تكرفس نوض
فطر تقدم تأخر بدا قلع جبد دفن عضد حسد رفد دور شوف خلط ركز شعل سخف خطر
فكر بكر حضر صيفط رتب خمم زوق سيق جاوب طيب قشر عجن شوي قلى مسخ سرح
عجب سمح طلع عاود عيط قنع شجع حلم حتاج ستمتع تحمل عصب خطط قلق وجد رجع
صبح مسح تصل تواصل تفضل قترح سول ستعمل ستافد عرض شارك حاول ساعد عاون تسنى
"""

# Hollow verbs: (past, short past stem before a consonant ending, imperfect stem).
HOLLOW = """
كان كن كون
ڭال ڭل ڭول
قال قل قول
شاف شف شوف
جاب جب جيب
باع بع بيع
دار در دير
عاش عش عيش
طار طر طير
زاد زد زيد
خاف خف خاف
بان بن بان
داز دز دوز
فات فت فوت
مات مت موت
صام صم صوم
لام لم لوم
ناض نض نوض
فاق فق فيق
طاح طح طيح
راح رح روح
ساق سق سوق
باس بس بوس
غاب غب غيب
صاب صب صيب
شاخ شخ شيخ
حاز حز حوز
ضاع ضع ضيع
عام عم عوم
سال سل سال
نال نل نال
ختار ختر ختار
حتاج حتج حتاج
رتاح رتح رتاح
ذاق ذق ذوق
"""

# Verbs with a weak last letter: (past stem, the imperfect's last letter).
# The past ends in ا (مشا), the imperfect in ي or ا (يمشي, يقرا).
WEAK = """
مش ي
بغ ي
شر ي
نس ى
قر ا
لق ى
بق ى
جر ي
كر ي
عط ي
بك ي
حك ي
سم ي
رم ي
خل ي
صل ي
غط ي
ول ي
سال ي
تسن ى
تمن ى
تشك ى
تخل ى
تلق ى
تنس ى
بد ا
شك ي
عي ا
نو ي
لو ي
كو ي
شو ي
قل ي
رب ي
غن ي
سق ي
دع ي
خش ي
مل ا
"""

# Doubled verbs: the stem's two letters (حب, يحب).
DOUBLED = """
حب شد حط ضر رد عض حل سد كب دق شك قص ظن حس طل جر صب خص مد عد ضم لف
غش رش مص كح شم حك هز بز فك دز
"""

PRONOUN_SUFFIXES = ("ت", "تي", "ات", "نا", "تو", "و")


def sound_forms(stem):
    past = [stem, stem + "ت", stem + "تي", stem + "ات", stem + "نا", stem + "تو", stem + "و"]
    present = [p + stem for p in "نتي"] + [stem.join(("ت", "ي")), *(p + stem + "و" for p in "نتي")]
    imperative = [stem, stem + "ي", stem + "و"]
    participle = []
    if len(stem) == 3:
        participle = [stem[0] + "ا" + stem[1:], stem[0] + "ا" + stem[1:] + "ة", stem[0] + "ا" + stem[1:] + "ين"]
    return past + present + imperative + participle


def hollow_forms(past, short, present_stem):
    forms = [past, past + "ت", past + "و"]
    forms += [short + "ت", short + "تي", short + "نا", short + "تو"]
    forms += [p + present_stem for p in "نتي"] + ["ت" + present_stem + "ي"]
    forms += [p + present_stem + "و" for p in "نتي"]
    forms += [present_stem, present_stem + "ي", present_stem + "و"]
    if len(past) == 3:
        participle = past[:2] + "ي" + past[2]
        forms += [participle, participle + "ة", participle + "ين"]
    return forms


def weak_forms(stem, last):
    forms = [stem + "ا", stem + "ات", stem + "او", stem + "يت", stem + "يتي", stem + "ينا", stem + "يتو"]
    present = stem + last
    plural = stem + ("يو" if last == "ي" else "او")
    forms += [p + present for p in "نتي"] + ["ت" + stem + "اي" if last != "ي" else "ت" + present]
    forms += [p + plural for p in "نتي"]
    forms += [present, plural]
    if last == "ى":
        # The past of these is written with ى too (بقى, نسى).
        forms[0] = stem + "ى"
    if len(stem) == 2:
        forms += [stem[0] + "ا" + stem[1] + "ي", stem[0] + "ا" + stem[1] + "ية", stem[0] + "ا" + stem[1] + "يين"]
    return forms


def doubled_forms(stem):
    forms = [stem, stem + "يت", stem + "يتي", stem + "ات", stem + "ينا", stem + "يتو", stem + "و"]
    forms += [p + stem for p in "نتي"] + ["ت" + stem + "ي"]
    forms += [p + stem + "و" for p in "نتي"]
    forms += [stem + "ي"]
    forms += [stem[0] + "ا" + stem[1], stem[0] + "ا" + stem[1] + "ة", stem[0] + "ا" + stem[1] + "ين"]
    return forms


# Forms that follow no class.
IRREGULAR = """
جا جات جاو جيت جيتي جينا جيتو نجي تجي يجي نجيو تجيو يجيو جاي جاية جايين
كلا كلات كلاو كليت كليتي كلينا كليتو ناكل تاكل ياكل تاكلي ناكلو تاكلو ياكلو كول كولي كولو واكل واكلة واكلين
خدا خدات خداو خديت خديتي خدينا خديتو ناخد تاخد ياخد تاخدي ناخدو تاخدو ياخدو خود خودي خودو واخد واخدة واخدين
عطا عطات عطاو نعطي تعطي يعطي نعطيو تعطيو يعطيو عطيني عطيه عطيها عطيهم
ڭلس ڭلسات ڭلسو ڭلست ڭلستي ڭلسنا نڭلس تڭلس يڭلس نڭلسو يڭلسو ڭالس ڭالسة ڭالسين
بغيت بغيتي بغينا بغيتو بغا بغات بغاو باغي باغية باغيين
عندي عندك عندو عندها عندنا عندكم عندهم
ماعندي ماعندك ماعندو ماعندها ماعندنا ماعندكم ماعندهم ماعنديش ماعندكش ماعندوش ماعندهاش ماعندناش ماعندكمش ماعندهمش
خاصني خاصك خاصو خاصها خاصنا خاصكم خاصهم
راني راك راه راها رانا راكم راهم راكي
كاين كاينة كاينين ماكاينش
"""


def all_verb_forms():
    forms = []
    for stem in SOUND.split():
        forms += sound_forms(stem)
    for line in HOLLOW.strip().splitlines():
        past, short, present = line.split()
        forms += hollow_forms(past, short, present)
    for line in WEAK.strip().splitlines():
        parts = line.split()
        stem, last = "".join(parts[:-1]), parts[-1]
        forms += weak_forms(stem, last)
    for stem in DOUBLED.split():
        forms += doubled_forms(stem)
    forms += IRREGULAR.split()
    return forms
