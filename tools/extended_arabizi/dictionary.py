"""Frequent Darija words in Arabizi with their Arabic-script spelling.

One line per word: its Arabizi spellings separated by "/", then the Arabic.
`variants` adds the spellings writers alternate between (ch, sh and x; ou, o
and u; 9 and q; 8 and h; y and i after a consonant).
"""

WORDS = """
ana/ena أنا
nta/enta نتا
nti/enti نتي
ntouma/ntoma/ntuma نتوما
howa/huwa/hwa/houwa/howwa/hoa/hoowa/houa هو
hiya/hia/hya/hiyya هي
homa/houma/huma/hooma هوما
7na/i7na/a7na حنا
hna/hena هنا
tma/temma/tmma تما
had/hadd هاد
hada/hadak/hadaka هادا
hadi/hadik هادي
hadou/hado/hadu هادو
dak/dak داك
dik ديك
dok دوك
chno/chnou/chnu شنو
achno/achnou آشنو
ach/ash/aach آش
3lach/3lash/3lch علاش
kifach/kifech/kifash كيفاش
kif/kifma كيف
fin/fen فين
mnin/mnen منين
fo9ach/foqach فوقاش
imta/emta/imta امتى
ch7al/sh7al/ch7al شحال
chkoun/chkon/chkun شكون
wach/wash/wech واش
yak/yak ياك
bzaf/bezzaf/bzzaf/bzf/bezaf/bzaaf بزاف
chwiya/chwia/chwya/chouiya شوية
mzyan/mzian/mezyan/mzyane مزيان
mzyana/mziana/mezyana مزيانة
daba/dba دابا
dghya/dghia/degya دغيا
dima/dayman ديما
ghda/ghedda/ghdda/ghedwa غدا
lbare7/lbar7/lbara7 البارح
lyoum/lyom/lyum/elyoum اليوم
walakin/walakine/welakin ولكن
walo/walou/walu والو
walou والو
ola/wla/olla/wlla ولا
wla ولا
7it/hit/7ite حيت
bach/bash/bech باش
ila/ila ila إلا
ghir/gher/hir غير
gha/ghi غي
bla/bela بلا
b7al/bhal/be7al بحال
m3a/mea مع
m3aya معايا
m3ak معاك
m3ah/m3ah معاه
m3aha معاها
3la/ala على
3lia/3liya عليا
3likom عليكم
3lik عليك
3lih عليه
3liha عليها
3lihom عليهم
3nd/3end/3and عند
3ndi/3endi/3andi عندي
3ndek/3endek/3ndk/3endk عندك
3ndo/3endo/3ndou/3endou عندو
3ndha/3endha عندها
3ndna/3endna عندنا
3ndkom/3endkom عندكم
3ndhom/3endhom عندهم
fih/fi8 فيه
fiha فيها
fihom فيهم
lih/li8 ليه
liha ليها
lihom ليهم
lia/liya/lya ليا
lik/lek ليك
lina لينا
likom/likoum ليكم
dyal/dial/dyl/diel ديال
dyali/diali ديالي
dyalk/dialk/dyalek/dialek ديالك
dyalo/dialo/dyalou ديالو
dyalha/dialha ديالها
dyalna/dialna ديالنا
dyalkom/dialkom ديالكم
dyalhom/dialhom ديالهم
lli/elli اللي
li لي
safi/saafi صافي
iwa/ewa/iwaa إيوا
yallah/yalla/yalah يالاه
wakha/waxa/wakhkha واخا
la/lla/laa لا
wah/waah واه
ah/aah/eh آه
lah/allah/llah الله
hamdolah/hamdullah/l7amdolilah/hamdolillah/l7mdlh الحمدلله
inchallah/nchallah/inshallah/incha2allah/nchlh إن شاء الله
mrhba/mar7ba/mer7ba/mr7ba مرحبا
salam/slam/ssalam سلام
chokran/choukran/shukran/chkran شكرا
bslama/beslama/bsslama بسلامة
3afak/3fak/afak عافاك
smeh/sme7/smeh li سمح
mskin/meskin مسكين
nhar/nehar نهار
lila/lil ليلة
sba7/sbah صباح
3chiya/3achiya/l3chiya عشية
sa3a/sa3at/sa3a ساعة
wa9t/waqt/l9t وقت
chhar/ch8er/chher/chhr شهر
3am/l3am عام
simana/semana سيمانة
tleta/tlata تلاتة
tlat تلات
wahed/wa7ed/wahd/wa7d/wahad واحد
jouj/jouje/jooj/juj جوج
arb3a/reb3a/rb3a ربعة
khamsa/khmsa خمسة
stta/setta ستة
sb3a/seb3a سبعة
tmnya/tmenya/tmanya تمنية
ts3od/tes3oud تسعود
3achra/3ashra عشرة
mia/miya مية
alf/alef ألف
kolchi/kolshi/kulchi/koulchi/kchi كلشي
kol/koll/koul كل
chi/shi/chy شي
7aja/haja/7aja حاجة
ta7aja/ta haja تاحاجة
7ta/hta/7tta/htta حتى
hta حتى
ta/tta تا
daba دابا
mazal/mazal/mzal/mazale مازال
ba9i/baqi/ba9a باقي
kayn/kain/kayen كاين
kayna/kaina كاينة
kaynin/kaynine كاينين
makaynch/makaynsh/makaynach/makainch ماكاينش
ma3ndich/ma3endich ماعنديش
khass/khas/5as خاص
khasni/khassni/5asni خاصني
khassek/khask/khasek خاصك
khasso/khasou/khaso خاصو
khassna/khasna خاصنا
rani/raani راني
rak/raak راك
rah/raah راه
raha/raaha راها
rana رانا
rakom/rakoum راكم
rahom/rahoum راهم
bghit/bghite/bghyt بغيت
bghiti/bghity بغيتي
bgha/bgha بغا
bghat بغات
bghaw/bghao بغاو
bghina بغينا
baghi/bghi باغي
baghya/baghia باغية
ghadi/ghad/ghadia غادي
ghadya/ghadia غادية
ghadyin/ghadin غاديين
imken/imkn/imkan/ymken/yemken يمكن
momkin/mumkin/momken ممكن
lazem/lazm/lazim لازم
bsse7/bse7/bs7/bsa7 بصح
bessa7/bessah بصح
bchwiya/bchwia بشوية
m3a bzaf معا بزاف
3adi/3adiy عادي
mochkil/mouchkil/mushkil/mochkila مشكل
mochkila/mouchkila مشكلة
machi/mashi/mchi ماشي
ma3rftch/ma3reftch ماعرفتش
ma3labalich/ma3lbalich ماعلباليش
3rft/3reft/3erft عرفت
3rfti/3refti عرفتي
kan3ref/kan3rf/kan3raf كنعرف
kat3ref/kat3rf كتعرف
kay3ref/kay3rf كيعرف
makan3rfch/makan3refch/man3rfch ماكنعرفش
mcha/msha مشا
mchat/mshat مشات
mchaw/mchaou مشاو
mchit/mchite مشيت
nmchi/nemchi نمشي
ghanmchi غنمشي
kanmchi/kanemchi كنمشي
kaymchi/kayemchi كيمشي
ji/aji/aaji أجي
jit/jite جيت
ja/jah/jaa جا
jat جات
jaw/jaou جاو
jay/jai جاي
jaya/jaia جاية
gal/gaal ڭال
galt/gelt ڭالت
galo/galou ڭالو
glt/gelt/gult ڭلت
gol/goul/9ol ڭول
ngol/ngoul نڭول
kangol/kangoul كنڭول
katgol/katgoul كتڭول
kaygol/kaygoul كيڭول
chaf/chef شاف
chft/cheft/shft شفت
chof/chouf/shof/shouf شوف
kanchof/kanchouf كنشوف
dar/daar دار
dert/drt درت
dir/deer دير
ndir/ndiir ندير
kandir/kan dir كندير
kaydir/kaydire كيدير
ddar/eddar/ldar الدار
nnas/ennas الناس
nass ناس
bnadem/bnadm/ben adam بنادم
drari/drary دراري
ddrari/eddrari الدراري
wlad/wled/ouled ولاد
weld/wld/ould ولد
bent/bnt بنت
bnat/bnaat بنات
mra/mrra مرا
mrat مرات
rajel/rajl/rajil راجل
rjal/rjel رجال
khoya/khouya/5oya خويا
khti/okhti/5ti ختي
mama/mamma/mimti ماما
baba/bba/papa بابا
sa7bi/sahbi صاحبي
sa7bti/sahbti صاحبتي
s7abi/shabi صحابي
s7ab/shab صحاب
lmghrib/lmaghrib/lmaghreb/lmeghrib المغرب
maghrib/meghrib/maghreb مغرب
maghribi/meghribi/maghrebi مغربي
maghribiya/maghribia/meghribiya مغربية
lbled/lblad/lbelad البلاد
bled/blad بلاد
mdina/lmdina/medina المدينة
dari داري
khdma/khedma/5dma خدمة
lkhdma/lkhedma الخدمة
flous/flouss/floss/flus فلوس
dirham/drh درهم
drahem/drahm/dhs دراهم
l9raya/qraya/9raya القراية
madrasa/lmadrasa/mdrasa المدرسة
ostad/oustad/ostade أستاذ
khobz/5obz خبز
lkhobz الخبز
atay/ataye/latay أتاي
9ahwa/qahwa/9hwa قهوة
lma/elma/lmaa الما
makla ماكلة
lmakla الماكلة
hdra/l8dra/lhdra/l8edra/lhedra الهضرة
hdert/8dert/hdrt هضرت
nhder/n8der/nhdr نهضر
kanhder/kan8der كنهضر
kathder/kat8der كتهضر
3ajbni/3jbni عجبني
kay3jbni/kay3ejbni كيعجبني
tbarkallah/tbarkellah/tbarklah تبارك الله
machallah/mashallah/machaallah ماشاء الله
zwin/zouin/zwine زوين
zwina/zouina زوينة
kbir/kebir كبير
kbira/kebira كبيرة
sghir/sghyr صغير
sghira/sghyra صغيرة
jdid/jdide جديد
jdida/jdiida جديدة
sahel/sahl ساهل
s3ib/sa3ib/s3eb صعيب
ghali/ghaali غالي
rkhis/r5is رخيص
3iyan/3yan/3ayan عيان
fer7an/fr7an/far7an فرحان
m9le9/m9ala9/mqale9 مقلق
mrid/mreed مريض
twil/twel طويل
9sir/qsir قصير
ktir/ktar كتر
9lil/qlil قليل
bared/bard بارد
skhoun/skhon/s5on سخون
ch7al/ch7al شحال
lla/la لا
wa9ila/wa9ilan واقيلا
ya3ni/ya3ne/y3ni يعني
matalan/mathalan مثلا
hadchi/hadshi/hadxi هادشي
dakchi/dakshi داكشي
kolha كلها
b9a/b9at/bqa بقا
wsel/wsl/wesal وصل
mn/men/min من
fi في
f ف
fl/fel فال
bl/bel بال
o/w و
ou و
ta7ad/tawahed تاواحد
chi wahed/chiwahed شيواحد
walou والو
sir/seer سير
sirr سير
rja3/rje3/rjee3 رجع
mat/maat مات
tla3/tle3 طلع
hbet/hbt هبط
nzel/nzl نزل
dkhel/dkhl/d5el دخل
khrej/khrj/5rej خرج
kla/kela كلا
chreb/chrb شرب
n3ess/n3as نعس
fa9/faq فاق
n3am/na3am نعم
3lah/3lach علاش
ewa/iwa إيوا
hamdulillah الحمدلله
mabrouk/mabrok/mbrok مبروك
sahha/sa7a/sa77a/saha صحة
bssa7a/bsa7a/bsaha بالصحة
"""


def variants(word):
    """The spellings writers alternate with `word`."""
    out = {word}
    for a, b in (("ch", "sh"), ("ch", "x"), ("ou", "o"), ("ou", "u"), ("9", "q"), ("8", "h"), ("h", "8"), ("kh", "5")):
        for w in list(out):
            if a in w:
                out.add(w.replace(a, b))
    return out


def entries():
    """(arabizi, arabic) pairs, the first spelling given for a word kept."""
    pairs = {}
    for line in WORDS.strip().splitlines():
        # The Arabic (which may have several words) follows the Latin spellings.
        words = line.split(" ")
        cut = next(i for i, w in enumerate(words) if not w.isascii())
        spellings, arabic = " ".join(words[:cut]), " ".join(words[cut:])
        for spelling in spellings.split("/"):
            if " " in spelling:
                continue
            for variant in sorted(variants(spelling)):
                pairs.setdefault(variant, arabic)
    return pairs
