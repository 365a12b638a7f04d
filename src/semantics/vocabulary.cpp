#include "semantics/vocabulary.hpp"

#include <span>

namespace qalamor {

namespace {

// Source lists, in source order. Some rows repeat ("هكتار" in the units,
// "تالتة" in the ordinals, two day-part phrases); the sets keep one copy.
// Entries with tanween, with a space, and the odd spellings ("التسعود",
// "ساعدين") are stored exactly as they stand.

constexpr std::string_view kCurrencyWords[] = {
    "درهم", "دراهم", "ديرهم", "أورو", "يورو", "دولار", "فرنك", "سنتيم", "دورو",
};

constexpr std::string_view kUnitWords[] = {
    "كيلو",       "غيكتو",    "غرام",      "ليطر",    "ليتر",         "ميطرو",    "متر",
    "سونتيميطرو", "سنتيمتر",  "كيلوميطرو", "كيلومتر", "كانطار",       "كنتار",    "درجة",
    "درجات",      "جيغا",     "جيجا",      "كلم",     "فولت",         "فولط",     "لتر",
    "واط",        "ملم",      "ميترو",     "سم",      "كيلوغرام",     "هكتار",    "طن",
    "طنان",       "قدم",      "هرتز",      "مل",      "ميليلتر",      "ميغا",     "ميغابيكسل",
    "أمتار",      "مليمتر",   "سنتيميطرو", "أمبير",   "ميلي أمبير",   "كيلووات",  "مليم",
    "سنتيم",      "أونصة",    "أونس",      "مربع",    "كيلومتر مربع", "هكتار",    "ميل",
    "كيلوهرتز",   "ميغاهرتز", "غيغاهرتز",  "بايت",    "كيلوبايت",     "ميغابايت", "غيغابايت",
    "تيرابايت",
};

constexpr std::string_view kDurationWords[] = {
    "ساعة",  "ساعات", "ساعه",  "سوايع", "ساعتين", "ساعدين", "دقيقة",
    "دقائق", "دقايق", "مينيت", "دايقي", "ثانية",  "ثواني",
};

constexpr std::string_view kDayPartWords[] = {
    "الصباح", "الليل", "العشية", "النهار", "العصر", "مساء", "مساءً", "صباحا",
    "صباحاً",  "ليلا",  "ليلاً",   "ظهرا",   "ظهراً",  "عصرا", "عصراً",
};

constexpr std::string_view kClockHourWords[] = {
    "الوحدة",  "الواحدة",  "الجوج",   "الثنين", "التلاتة", "الثلاثة", "الربعة",
    "الرابعة", "الخمسة",   "الخامسة", "الستة",  "السادسة", "السبعة",  "السابعة",
    "الثمنية", "الثمانية", "التمنية", "التسعة", "التسعود", "العشرة",  "الحداش",
};

constexpr std::string_view kDateWords[] = {
    "اليوم",   "غدوة",     "البارح",   "أمس",      "غدا",      "بكرا",  "يناير",  "فيفري",
    "فبراير",  "مارس",     "أبريل",    "ماي",      "مايو",     "يونيو", "يوليو",  "يوليوز",
    "غشت",     "أغشت",     "شتنبر",    "سبتمبر",   "أكتوبر",   "نونبر", "نوفمبر", "دجنبر",
    "ديسمبر",  "شتنبير",   "شتمبر",    "جانفي",    "جونفيي",   "جوان",  "جويلية", "ديسامبر",
    "ديسومبر", "دوجنبير",  "دوجمبر",   "دجمبر",    "نوبمبر",   "ابريل", "الجمعة", "السبت",
    "الأحد",   "الاثنين",  "الخميس",   "الثلاثاء", "الأربعاء", "الحد",  "التنين", "لثنين",
    "اللثنين", "الاربعا",  "الاربعاء", "رمضان",    "شوال",     "شعبان", "محرم",   "ربيع",
    "جمادى",   "ذو الحجة", "تموز",
};

constexpr std::string_view kPeriodWords[] = {
    "سنين",  "سنوات", "سنة", "سنه",  "عام",  "عاما",  "عامين", "شهر",    "شهور",   "أشهر",
    "شهرين", "شهري",  "يوم", "أيام", "يوما", "يومين", "أسبوع", "أسابيع", "سيمانة", "سيمانات",
};

constexpr std::string_view kWeekdayWords[] = {
    "الجمعة", "السبت",  "الأحد", "الاثنين", "الخميس",  "الثلاثاء", "الأربعاء",
    "الحد",   "التنين", "لثنين", "اللثنين", "الاربعا", "الاربعاء",
};

constexpr std::string_view kCardinalWords[] = {
    "واحد",   "واحدة", "جوج",  "إثنين", "تلاتة",  "ربعة",  "خمسة",  "ستة",  "سبعة",
    "تمنية",  "تسعة",  "عشرة", "عشرين", "تلاتين", "ربعين", "خمسين", "ستين", "سبعين",
    "تمانين", "تسعين", "مية",  "ألف",   "الف",    "مليون", "صفر",
};

constexpr std::string_view kOrdinalWords[] = {
    "أول",     "أولا",      "أولاً",    "أولى",     "لول",     "لولة",     "تاني",      "تانية",
    "تانيا",   "تالت",      "تالتة",   "رابع",     "رابعا",   "خامس",     "سادس",      "سابع",
    "تامن",    "تاسع",      "عاشر",    "ثاني",     "ثانيا",   "ثالث",     "ثالثا",     "تالتة",
    "الأخيرة", "اللول",     "اللولة",  "اللولى",   "اللولين", "اللولاني", "اللولانية", "الأول",
    "الأولى",  "الثاني",    "الثانية", "التاني",   "التانية", "الثالث",   "الثالثة",   "التالت",
    "التالتة", "الرابع",    "الرابعة", "الخامس",   "الخامسة", "السادس",   "السادسة",   "السابع",
    "السابعة", "الثامن",    "الثامنة", "التاسع",   "التاسعة", "العاشر",   "العاشرة",   "الاول",
    "الاولى",  "السانكيام", "سانكيام", "الدوزيام", "دوزيام",  "السيزيام", "سيزيام",
};

constexpr std::string_view kFractionWords[] = {
    "نص", "تلت", "ثلث", "ربع", "خمس", "سدس", "سبع", "تمن", "تسع", "عشر",
};

constexpr std::string_view kAddressWords[] = {
    "زنقة", "شارع", "حي", "عمارة", "باب", "رقم", "دوار",
};

struct TableSource {
    SemanticTable table;
    std::span<const std::string_view> words;
};

// The thirteen tables in build order.
constexpr TableSource table_sources[semantic_table_count] = {
    {SemanticTable::currency_words, kCurrencyWords},
    {SemanticTable::unit_words, kUnitWords},
    {SemanticTable::duration_words, kDurationWords},
    {SemanticTable::day_part_words, kDayPartWords},
    {SemanticTable::day_part_phrases, semantic_words::day_part_phrase_list},
    {SemanticTable::clock_hour_words, kClockHourWords},
    {SemanticTable::date_words, kDateWords},
    {SemanticTable::period_words, kPeriodWords},
    {SemanticTable::weekday_words, kWeekdayWords},
    {SemanticTable::cardinal_words, kCardinalWords},
    {SemanticTable::ordinal_words, kOrdinalWords},
    {SemanticTable::fraction_words, kFractionWords},
    {SemanticTable::address_words, kAddressWords},
};

constexpr bool sources_in_table_order() {
    for (std::size_t i = 0; i < semantic_table_count; ++i) {
        if (static_cast<std::size_t>(table_sources[i].table) != i) return false;
    }
    return true;
}
static_assert(sources_in_table_order());

struct FixedSource {
    FixedWordList list;
    std::span<const std::string_view> words;
};

constexpr FixedSource fixed_sources[] = {
    {FixedWordList::genitive_connectors, semantic_words::genitive_connectors},
    {FixedWordList::hour_nouns, semantic_words::hour_nouns},
    {FixedWordList::middle_word,
     std::span<const std::string_view>(&semantic_words::middle_word, 1)},
    {FixedWordList::night_day_nouns, semantic_words::night_day_nouns},
    {FixedWordList::time_prepositions, semantic_words::time_prepositions},
    {FixedWordList::and_fraction_words, semantic_words::and_fraction_words},
    {FixedWordList::percent_words, semantic_words::percent_words},
};

}  // namespace

SemanticVocabulary::SemanticVocabulary() {
    std::size_t rows = 0;
    for (const TableSource& source : table_sources) {
        WordSet& set = tables_[static_cast<std::size_t>(source.table)];
        set.reserve(source.words.size());
        for (std::string_view word : source.words) set.insert(word);
        rows += source.words.size();
    }
    for (const FixedSource& source : fixed_sources) rows += source.words.size();

    classes_.reserve(rows);
    for (const TableSource& source : table_sources) {
        const std::uint32_t bit = WordClasses::bit(source.table);
        for (std::string_view word : source.words) classes_[word].add(bit);
    }
    for (const FixedSource& source : fixed_sources) {
        const std::uint32_t bit = WordClasses::bit(source.list);
        for (std::string_view word : source.words) classes_[word].add(bit);
    }
}

const SemanticVocabulary& vocabulary() {
    static const SemanticVocabulary instance;
    return instance;
}

}  // namespace qalamor
