// Arrow columns from the result records: the columns of a record are found
// from its description (results/fields.hpp), by the types of its values;
// appending a row visits the record once.
#include "batch/arrow_table.hpp"

#include <array>
#include <cerrno>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

#include "results/fields.hpp"

namespace qalamor::batch {
namespace {

using cli::Command;
using cli::Outcome;

// ------------------------------------------------------------------ shapes

// The kind of a column holding values of type T.
template <class T>
void describe(Column& column) {
    using U = std::remove_cvref_t<T>;
    // The branches are tried in order and the first match wins. bool is tested before the
    // unsigned-integer branch because bool is itself an unsigned integral type; with the order
    // swapped, a bool would get an int32 column.
    if constexpr (std::is_same_v<U, bool>) {
        column.kind = ColumnKind::boolean;
    } else if constexpr (std::is_integral_v<U> && std::is_unsigned_v<U>) {
        // Every unsigned integer type shares a signed 32-bit column. append throws length_error
        // for a value above INT32_MAX rather than let it wrap.
        column.kind = ColumnKind::int32;
    } else if constexpr (std::is_floating_point_v<U>) {
        column.kind = ColumnKind::float64;
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        column.kind = ColumnKind::utf8;
        // String columns start with a single 0 offset, so n values have n+1 offsets and value k
        // spans bytes [offsets[k], offsets[k+1]). fresh repeats this start for each new batch.
        column.offsets.assign(1, 0);
    } else if constexpr (kIsOptional<U>) {
        // An optional takes the kind of its value type, and the column is then marked nullable so
        // that mark pushes a validity bit for every slot.
        describe<typename U::value_type>(column);
        column.nullable = true;
    } else if constexpr (kIsVector<U>) {
        // A list column has one child, named "item", that holds the items of all rows back to
        // back. The list's offsets are running item counts, starting from 0.
        column.kind = ColumnKind::list;
        column.offsets.assign(1, 0);
        Column item;
        item.name = "item";
        describe<typename U::value_type>(item);
        column.children.push_back(std::move(item));
    } else if constexpr (TextValue<U>) {
        // Text-valued labels are dictionary-encoded: the column stores int32 indices, and the
        // strings they point at collect in column.dictionary as values arrive.
        column.kind = ColumnKind::label;
    } else {
        // Any other type must be a record. A default-constructed sample is walked only to learn
        // each field's key and type. Children are made in for_each_field's order, and append later
        // fills them by position in that same order.
        static_assert(Record<U>, "a value of a result record");
        column.kind = ColumnKind::record;
        const U sample{};
        for_each_field(sample, [&column](FieldKey key, const auto& value) {
            Column child;
            child.name = std::string(qalamor::to_text(key));
            describe<decltype(value)>(child);
            column.children.push_back(std::move(child));
        });
    }
}

// One value of a row that is not a record: its column's name and the value.
template <class T>
struct Named {
    std::string_view name;
    // This is a reference, not a copy, so the value must outlive the Named. shape_columns and
    // append_outcome only use one within the call that builds it.
    const T& value;
};

template <class T, class Visit>
void visit_row(const Named<T>& row, Visit&& visit) {
    // A value that is not a record gives the row one column of its own.
    visit(row.name, row.value);
}

template <Record R, class Visit>
void visit_row(const R& row, Visit&& visit) {
    // A record's fields become separate top-level columns, each named by its field key.
    for_each_field(
        row, [&visit](FieldKey key, const auto& value) { visit(qalamor::to_text(key), value); });
}

template <class Row>
Column row_shape(const Row& sample) {
    // The top of every table is a struct column. Its first child is always text_index, and
    // append_row relies on this by filling the row's own columns from child 1.
    Column top;
    top.kind = ColumnKind::record;
    Column index;
    index.name = "text_index";
    index.kind = ColumnKind::int64;
    top.children.push_back(std::move(index));
    visit_row(sample, [&top](std::string_view name, const auto& value) {
        Column child;
        child.name = std::string(name);
        describe<decltype(value)>(child);
        top.children.push_back(std::move(child));
    });
    return top;
}

// ---------------------------------------------------------------- appending

void mark(Column& column, bool valid) {
    // Only nullable columns keep validity bits, but length counts every slot, nulls included.
    if (column.nullable) column.validity.push(valid);
    ++column.length;
}

std::int32_t offset_of(std::size_t size) {
    // Arrow's 32-bit offsets limit a utf8 column's byte total, and a list's item total, to
    // INT32_MAX. A batch whose strings add up to 2^31 bytes throws instead of producing a wrapped
    // offset.
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("an Arrow batch column is over 2 GiB");
    }
    return static_cast<std::int32_t>(size);
}

// A placeholder value: the slot of a null (or of a child of a null record).
void append_placeholder(Column& column, bool valid) {
    // A null still takes a slot in each value buffer so that row k stays at index k everywhere.
    // Fixed-width columns get a zero, and utf8 and list columns repeat their last offset, which
    // makes the slot empty.
    mark(column, valid);
    switch (column.kind) {
        case ColumnKind::boolean:
            column.bits.push(false);
            break;
        case ColumnKind::int32:
        case ColumnKind::label:
            column.int32s.push_back(0);
            break;
        case ColumnKind::int64:
            column.int64s.push_back(0);
            break;
        case ColumnKind::float64:
            column.reals.push_back(0.0);
            break;
        case ColumnKind::utf8:
        case ColumnKind::list:
            column.offsets.push_back(column.offsets.back());
            break;
        case ColumnKind::record:
            // Children of a null record get slots that are marked valid; the parent's null bit is
            // what hides them.
            for (Column& child : column.children) append_placeholder(child, true);
            break;
    }
}

// The number of a label among the values of its type, when it has one (a
// lexicon language that is none of the named ones has only its text).
template <class T>
std::optional<std::size_t> label_number(const T& value) {
    if constexpr (std::is_enum_v<T>) {
        // An enum label is numbered by its underlying value.
        return static_cast<std::size_t>(value);
    } else {
        static_assert(std::is_same_v<T, LanguageLabel>);
        // An unlisted language has no number, so label_index finds it by comparing its text
        // against the dictionary.
        if (value.language == Language::unlisted) return std::nullopt;
        return static_cast<std::size_t>(value.language);
    }
}

// The label's index in the column's dictionary, added when new.
template <class T>
std::int32_t label_index(Column& column, const T& value) {
    // label_index maps a numbered label to its dictionary slot, with -1 meaning not seen yet, and
    // grows on demand. Example: the first label, numbered 3, resizes the map to four entries of
    // -1; it is not found, so it is added at dictionary slot 0 and label_index[3] becomes 0.
    const std::string_view text = qalamor::to_text(value);
    const std::optional<std::size_t> number = label_number(value);
    std::int32_t found = -1;
    if (number) {
        if (*number >= column.label_index.size()) column.label_index.resize(*number + 1, -1);
        found = column.label_index[*number];
    } else {
        // Unnumbered labels are found by a linear scan; if a text were listed twice, the last
        // match would win.
        for (std::size_t i = 0; i < column.dictionary.size(); ++i) {
            if (column.dictionary[i] == text) found = static_cast<std::int32_t>(i);
        }
    }
    if (found < 0) {
        found = static_cast<std::int32_t>(column.dictionary.size());
        column.dictionary.emplace_back(text);
        if (number) column.label_index[*number] = found;
    }
    return found;
}

template <class T>
void append(Column& column, const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (kIsOptional<U>) {
        // A present value is appended as its inner type, which marks its own slot. An absent one
        // becomes a placeholder with its validity bit cleared.
        if (value) {
            append(column, *value);
        } else {
            append_placeholder(column, false);
        }
        return;
    } else {
        // Every value that is not optional marks its slot as valid before its data is written.
        mark(column, true);
        if constexpr (std::is_same_v<U, bool>) {
            column.bits.push(value);
        } else if constexpr (std::is_integral_v<U> && std::is_unsigned_v<U>) {
            // This matches the int32 kind that describe gives to every unsigned type.
            if (value > static_cast<U>(std::numeric_limits<std::int32_t>::max())) {
                throw std::length_error("a value is too large for its 32-bit Arrow column");
            }
            column.int32s.push_back(static_cast<std::int32_t>(value));
        } else if constexpr (std::is_floating_point_v<U>) {
            column.reals.push_back(static_cast<double>(value));
        } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
            column.bytes.append(std::string_view(value));
            // The new offset is the cumulative byte count, which is where this value ends.
            column.offsets.push_back(offset_of(column.bytes.size()));
        } else if constexpr (kIsVector<U>) {
            // Items are appended to the single child, and the offset records the child's length
            // afterwards. Rows with 2 items and then 3 items give offsets 0, 2, 5.
            Column& items = column.children.front();
            for (const auto& item : value) append(items, item);
            column.offsets.push_back(offset_of(static_cast<std::size_t>(items.length)));
        } else if constexpr (TextValue<U>) {
            column.int32s.push_back(label_index(column, value));
        } else {
            // Fields go to children by position. This relies on for_each_field visiting the same
            // fields in the same order as it did for describe's sample.
            std::size_t i = 0;
            for_each_field(value, [&column, &i](FieldKey, const auto& field) {
                append(column.children[i++], field);
            });
        }
    }
}

template <class Row>
void append_row(Column& top, std::uint64_t text_index, const Row& row) {
    // Each row marks the top struct and text_index together, so both keep equal lengths. The row's
    // values then fill children from position 1.
    mark(top, true);
    Column& index = top.children.front();
    mark(index, true);
    index.int64s.push_back(static_cast<std::int64_t>(text_index));
    std::size_t i = 1;
    visit_row(
        row, [&top, &i](std::string_view, const auto& value) { append(top.children[i++], value); });
}

// An empty column of the same shape, keeping the dictionaries.
Column fresh(const Column& shape) {
    // The new column has empty buffers and length 0 but keeps the same name, kind and nullability.
    // Dictionaries and label_index are copied, so a label keeps the same index in later batches as
    // in earlier ones.
    Column column;
    column.name = shape.name;
    column.kind = shape.kind;
    column.nullable = shape.nullable;
    if (shape.kind == ColumnKind::utf8 || shape.kind == ColumnKind::list)
        column.offsets.assign(1, 0);
    column.dictionary = shape.dictionary;
    column.label_index = shape.label_index;
    column.children.reserve(shape.children.size());
    for (const Column& child : shape.children) column.children.push_back(fresh(child));
    return column;
}

// ------------------------------------------------------------------ shapes

enum Shape : int {
    // Each shape fixes both the row type in shape_columns and the outcome alternative read in
    // append_outcome, so the two switches must handle the same cases.
    kTokens,           // tokenize: Token
    kScript,           // detect_script
    kNormalizedText,   // normalize_arabic
    kArabicText,       // arabizi_to_arabic
    kNormalizeRecord,  // normalize
    kWordRecord,       // lookup
    kTokenRecords,     // analyze
    kCompactRecords,   // analyze, mode "compact"
    kSelectedRecords,  // analyze with fields
    kEntities,         // run_ner, analyze mode "ner"
    kEntityTags,       //   their token tags
    kLanguageTokens,   // run_codeswitch, analyze mode "codeswitch"
    kLanguageSpans,
    kLanguageStats,
};

std::optional<AnalyzeMode> mode_of(const cli::CommandSettings& settings) {
    // A mode only matters for analyze; any other command, or an analyze without --mode, gives no
    // mode.
    if (settings.command != Command::analyze || !settings.mode) return std::nullopt;
    return value_named(kAnalyzeModeNames, *settings.mode);
}

bool recognizes(const cli::CommandSettings& settings) {
    return settings.command == Command::run_ner || mode_of(settings) == AnalyzeMode::ner;
}

bool switches(const cli::CommandSettings& settings) {
    return settings.command == Command::run_codeswitch ||
           mode_of(settings) == AnalyzeMode::codeswitch;
}

Shape shape_of(const cli::CommandSettings& settings, RowSet rows) {
    // With NER, the tokens row set gives the per-token tags and any other row set gives the
    // entities.
    if (recognizes(settings)) return rows == RowSet::tokens ? kEntityTags : kEntities;
    if (switches(settings)) {
        if (rows == RowSet::spans) return kLanguageSpans;
        if (rows == RowSet::stats) return kLanguageStats;
        return kLanguageTokens;
    }
    // lookup rows have the same layout as analyze's full token records, since both append
    // TokenAnalysis. analyze reaches the default branch and is decided by its mode and fields.
    switch (settings.command) {
        case Command::tokenize:
            return kTokens;
        case Command::detect_script:
            return kScript;
        case Command::normalize_arabic:
            return kNormalizedText;
        case Command::arabizi_to_arabic:
            return kArabicText;
        case Command::normalize:
            return kNormalizeRecord;
        case Command::lookup:
            return kWordRecord;
        default:
            break;
    }
    if (mode_of(settings) == AnalyzeMode::compact) return kCompactRecords;
    return settings.fields ? kSelectedRecords : kTokenRecords;
}

Column shape_columns(Shape shape, const cli::CommandSettings& settings) {
    // Only the field types of this default record matter: they fix the columns, not any values.
    const TokenAnalysis sample{};
    switch (shape) {
        case kTokens:
            return row_shape(Token{});
        case kScript:
            return row_shape(Named<Script>{"script", Script::unknown});
        case kNormalizedText:
        case kArabicText: {
            // This string outlives the row_shape call, which is all that the reference inside
            // Named needs.
            const std::string empty;
            return row_shape(
                Named<std::string>{shape == kArabicText ? "arabic" : "normalized", empty});
        }
        case kNormalizeRecord:
            return row_shape(NormalizeResult{});
        case kWordRecord:
        case kTokenRecords:
            return row_shape(sample);
        case kCompactRecords:
            return row_shape(CompactRecord{sample});
        case kSelectedRecords: {
            // The columns follow the parsed --fields list. Rows are later appended with
            // SelectedRecords::fields, which must list the same fields in the same order for the
            // children to line up.
            const std::vector<TokenField> fields = selected_fields(*settings.fields);
            return row_shape(SelectedFields{sample, fields});
        }
        case kEntities:
            return row_shape(EntitySpan{});
        case kEntityTags:
            return row_shape(NerTokenTag{});
        case kLanguageTokens:
            return row_shape(CodeSwitchToken{});
        case kLanguageSpans:
            return row_shape(CodeSwitchSpan{});
        case kLanguageStats:
            return row_shape(CodeSwitchStats{});
    }
    // Reached only when shape holds a value outside the enumeration.
    throw std::logic_error("unknown table shape");
}

// The result of run_ner or run_codeswitch, or of analyze in one of its
// modes.
template <class T>
const T& result_of(const Outcome& outcome) {
    // run_ner and run_codeswitch hold their result directly in the outcome; analyze in a mode
    // holds it inside AnalyzeResult. The record types are looked up only inside AnalyzeResult, and
    // std::get throws bad_variant_access if the outcome holds anything else.
    if constexpr (std::is_same_v<T, NerResult> || std::is_same_v<T, CodeSwitchResult>) {
        if (const T* direct = std::get_if<T>(&outcome)) return *direct;
    }
    return std::get<T>(std::get<AnalyzeResult>(outcome));
}

template <class Items>
void append_each(Column& top, std::uint64_t text_index, const Items& items) {
    for (const auto& item : items) append_row(top, text_index, item);
}

// One outcome may append many rows, all carrying the same text_index; tokenize on a line of three
// tokens appends three rows with index i. Names are empty here because only shapes use them.
void append_outcome(Shape shape, Column& top, std::uint64_t i, const Outcome& outcome) {
    switch (shape) {
        case kTokens:
            return append_each(top, i, std::get<std::vector<Token>>(outcome));
        case kScript:
            return append_row(top, i, Named<Script>{{}, std::get<Script>(outcome)});
        case kNormalizedText:
        case kArabicText:
            return append_row(top, i, Named<std::string>{{}, std::get<std::string>(outcome)});
        case kNormalizeRecord:
            return append_row(top, i, std::get<NormalizeResult>(outcome));
        case kWordRecord:
            return append_row(top, i, std::get<TokenAnalysis>(outcome));
        case kTokenRecords:
            return append_each(top, i, result_of<TokenRecords>(outcome).records);
        case kCompactRecords:
            for (const TokenAnalysis& record : result_of<CompactRecords>(outcome).records) {
                append_row(top, i, CompactRecord{record});
            }
            return;
        case kSelectedRecords: {
            const SelectedRecords& selected = result_of<SelectedRecords>(outcome);
            for (const TokenAnalysis& record : selected.records) {
                append_row(top, i, SelectedFields{record, selected.fields});
            }
            return;
        }
        case kEntities:
            return append_each(top, i, result_of<NerResult>(outcome).entities);
        case kEntityTags:
            return append_each(top, i, result_of<NerResult>(outcome).tokens);
        case kLanguageTokens:
            return append_each(top, i, result_of<CodeSwitchResult>(outcome).tokens);
        case kLanguageSpans:
            return append_each(top, i, result_of<CodeSwitchResult>(outcome).spans);
        case kLanguageStats:
            // Statistics give exactly one row per text.
            return append_row(top, i, result_of<CodeSwitchResult>(outcome).stats);
    }
}

// ----------------------------------------------------------------- export

const std::int64_t kNoBytes[2] = {0, 0};  // the buffer of an empty array

const void* buffer(const void* data) {
    // Gives a non-null pointer in place of the null data() that an empty vector can return, so
    // every value buffer points at readable memory.
    return data != nullptr ? data : kNoBytes;
}

// These are Arrow C data interface format strings: boolean, int32, int64, float64, utf8, list and
// struct. Labels export as int32 indices, with a utf8 dictionary attached by schema_of and
// array_of.
const char* format_of(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::boolean:
            return "b";
        case ColumnKind::int32:
        case ColumnKind::label:
            return "i";
        case ColumnKind::int64:
            return "l";
        case ColumnKind::float64:
            return "g";
        case ColumnKind::utf8:
            return "u";
        case ColumnKind::list:
            return "+l";
        case ColumnKind::record:
            return "+s";
    }
    // The null-type format is returned only for a value outside ColumnKind.
    return "n";
}

struct SchemaHolder {
    // The schema's name pointer points into this string, so the holder has to live as long as the
    // schema. Format strings are literals and need no owner.
    std::string name;
    std::vector<ArrowSchema*> children;
    ArrowSchema* dictionary = nullptr;
};

// Releases and frees the children and the dictionary that a holder owns:
// schemas and arrays own theirs alike.
template <class Node, class Holder>
void release_owned(Holder* holder) {
    // Each child is released first, if it has not been already, and then deleted, because
    // schema_of and array_of allocate every child separately.
    for (Node* child : holder->children) {
        if (child->release != nullptr) child->release(child);
        delete child;
    }
    if (holder->dictionary != nullptr) {
        if (holder->dictionary->release != nullptr) holder->dictionary->release(holder->dictionary);
        delete holder->dictionary;
    }
}

void release_schema(ArrowSchema* schema) {
    auto* holder = static_cast<SchemaHolder*>(schema->private_data);
    release_owned<ArrowSchema>(holder);
    delete holder;
    // Setting release to null marks the structure as released, as the C data interface requires.
    schema->release = nullptr;
}

void fill_schema(const char* format, std::string name, bool nullable, ArrowSchema* out,
                 SchemaHolder* holder) {
    // The name is moved into the holder before its c_str() is taken. The children array points
    // into the holder's vector, so that vector must not change afterwards.
    holder->name = std::move(name);
    out->format = format;
    out->name = holder->name.c_str();
    out->metadata = nullptr;
    out->flags = nullable ? ARROW_FLAG_NULLABLE : 0;
    out->n_children = static_cast<std::int64_t>(holder->children.size());
    out->children = holder->children.empty() ? nullptr : holder->children.data();
    out->dictionary = holder->dictionary;
    out->release = release_schema;
    out->private_data = holder;
}

void schema_of(const Column& column, ArrowSchema* out) {
    // Each child's ArrowSchema is allocated and recorded in the holder before it is filled, so
    // release_owned can find it later.
    auto holder = std::make_unique<SchemaHolder>();
    for (const Column& child : column.children) {
        auto made = std::make_unique<ArrowSchema>();
        made->release = nullptr;
        holder->children.push_back(made.get());
        schema_of(child, made.release());
    }
    if (column.kind == ColumnKind::label) {
        // A label column's dictionary schema is a non-nullable, unnamed utf8.
        holder->dictionary = new ArrowSchema{};
        fill_schema("u", "", false, holder->dictionary, new SchemaHolder);
    }
    SchemaHolder* raw = holder.release();
    fill_schema(format_of(column.kind), column.name, column.nullable, out, raw);
}

struct ArrayHolder {
    // Buffers point straight into the table's columns, so this shared_ptr keeps the table alive
    // for as long as any exported array is unreleased.
    std::shared_ptr<const TableData> table;
    std::array<const void*, 3> buffers{};
    std::vector<ArrowArray*> children;
    ArrowArray* dictionary = nullptr;
    // A dictionary's own strings.
    std::vector<std::int32_t> offsets;
    std::string bytes;
};

void release_array(ArrowArray* array) {
    auto* holder = static_cast<ArrayHolder*>(array->private_data);
    release_owned<ArrowArray>(holder);
    delete holder;
    array->release = nullptr;
}

void fill_array(ArrowArray* out, ArrayHolder* holder, std::int64_t length, std::int64_t nulls,
                std::int64_t buffers) {
    out->length = length;
    out->null_count = nulls;
    out->offset = 0;
    out->n_buffers = buffers;
    out->n_children = static_cast<std::int64_t>(holder->children.size());
    // n_buffers is 1 for a struct (validity only), 2 for fixed-width and list columns, and 3 for
    // utf8 (validity, offsets, bytes).
    out->buffers = holder->buffers.data();
    out->children = holder->children.empty() ? nullptr : holder->children.data();
    out->dictionary = holder->dictionary;
    out->release = release_array;
    out->private_data = holder;
}

// The whole shape dictionary is exported as a utf8 array with no nulls. A dictionary {"PER",
// "LOC"} gives offsets 0, 3, 6 over the bytes "PERLOC".
ArrowArray* dictionary_array(const Column& shape, const std::shared_ptr<const TableData>& table) {
    auto holder = std::make_unique<ArrayHolder>();
    holder->table = table;
    holder->offsets.push_back(0);
    for (const std::string& text : shape.dictionary) {
        holder->bytes.append(text);
        holder->offsets.push_back(static_cast<std::int32_t>(holder->bytes.size()));
    }
    holder->buffers = {nullptr, holder->offsets.data(), buffer(holder->bytes.data())};
    auto* out = new ArrowArray{};
    const auto length = static_cast<std::int64_t>(shape.dictionary.size());
    fill_array(out, holder.release(), length, 0, 3);
    return out;
}

// shape mirrors column's tree and is passed alongside it only to supply each label column's
// dictionary from the matching position.
void array_of(const Column& column, const Column& shape,
              const std::shared_ptr<const TableData>& table, ArrowArray* out) {
    auto holder = std::make_unique<ArrayHolder>();
    holder->table = table;
    for (std::size_t i = 0; i < column.children.size(); ++i) {
        auto made = std::make_unique<ArrowArray>();
        made->release = nullptr;
        holder->children.push_back(made.get());
        array_of(column.children[i], shape.children[i], table, made.release());
    }
    const std::int64_t nulls = column.nullable ? column.validity.zeros : 0;
    // The validity bitmap is exported only when some slot is null; a null pointer there tells the
    // consumer that every slot is valid.
    const void* validity = nulls > 0 ? column.validity.bytes.data() : nullptr;
    std::int64_t count = 2;
    switch (column.kind) {
        case ColumnKind::boolean:
            holder->buffers = {validity, buffer(column.bits.bytes.data())};
            break;
        case ColumnKind::int32:
            holder->buffers = {validity, buffer(column.int32s.data())};
            break;
        case ColumnKind::label:
            holder->buffers = {validity, buffer(column.int32s.data())};
            holder->dictionary = dictionary_array(shape, table);
            break;
        case ColumnKind::int64:
            holder->buffers = {validity, buffer(column.int64s.data())};
            break;
        case ColumnKind::float64:
            holder->buffers = {validity, buffer(column.reals.data())};
            break;
        case ColumnKind::utf8:
            // A utf8 column's offsets always hold at least the initial 0, set by describe or
            // fresh, so data() is never empty here.
            holder->buffers = {validity, column.offsets.data(), buffer(column.bytes.data())};
            count = 3;
            break;
        case ColumnKind::list:
            holder->buffers = {validity, column.offsets.data()};
            break;
        case ColumnKind::record:
            holder->buffers = {validity};
            count = 1;
            break;
    }
    fill_array(out, holder.release(), column.length, nulls, count);
}

struct StreamHolder {
    std::shared_ptr<const TableData> table;
    // next is the index of the batch the next get_next call exports; error keeps the message
    // returned by get_last_error.
    std::size_t next = 0;
    std::string error;
};

int stream_schema(ArrowArrayStream* stream, ArrowSchema* out) {
    auto* holder = static_cast<StreamHolder*>(stream->private_data);
    try {
        export_schema(*holder->table, out);
        return 0;
    } catch (const std::bad_alloc&) {
        holder->error = "out of memory";
        return ENOMEM;
    }
}

int stream_next(ArrowArrayStream* stream, ArrowArray* out) {
    auto* holder = static_cast<StreamHolder*>(stream->private_data);
    try {
        if (holder->next == holder->table->batches.size()) {
            // The stream interface signals its end by returning 0 with an array whose release is
            // null.
            out->release = nullptr;  // the end of the stream
            return 0;
        }
        const Column& batch = holder->table->batches[holder->next];
        // Every batch is exported against the table's shape, whose dictionaries cover every batch.
        // next only advances after a successful export, so a call that fails can be retried on the
        // same batch.
        array_of(batch, holder->table->shape, holder->table, out);
        ++holder->next;
        return 0;
    } catch (const std::bad_alloc&) {
        holder->error = "out of memory";
        return ENOMEM;
    }
}

const char* stream_error(ArrowArrayStream* stream) {
    auto* holder = static_cast<StreamHolder*>(stream->private_data);
    // Returns null when no error has been recorded.
    return holder->error.empty() ? nullptr : holder->error.c_str();
}

void release_stream(ArrowArrayStream* stream) {
    delete static_cast<StreamHolder*>(stream->private_data);
    stream->release = nullptr;
}

}  // namespace

// ------------------------------------------------------------ row sets

std::string_view to_text(RowSet rows) noexcept {
    switch (rows) {
        case RowSet::texts:
            return "texts";
        case RowSet::tokens:
            return "tokens";
        case RowSet::entities:
            return "entities";
        case RowSet::spans:
            return "spans";
        case RowSet::stats:
            return "stats";
    }
    // Reached only for a value outside RowSet.
    return {};
}

// NER is checked first, so analyze in ner mode gets the entity and tag tables rather than a single
// token table. Each row set becomes its own builder through shape_of.
std::span<const RowSet> row_sets(const cli::CommandSettings& settings) noexcept {
    static constexpr RowSet kTexts[] = {RowSet::texts};
    static constexpr RowSet kTokens[] = {RowSet::tokens};
    static constexpr RowSet kRecognized[] = {RowSet::entities, RowSet::tokens};
    static constexpr RowSet kSwitched[] = {RowSet::tokens, RowSet::spans, RowSet::stats};
    if (recognizes(settings)) return kRecognized;
    if (switches(settings)) return kSwitched;
    if (settings.command == Command::tokenize || settings.command == Command::analyze) {
        return kTokens;
    }
    return kTexts;
}

std::size_t Column::byte_size() const noexcept {
    // Counts every buffer this column and its children hold; dictionary strings are not counted.
    std::size_t size = validity.bytes.size() + bits.bytes.size() +
                       int32s.size() * sizeof(std::int32_t) + int64s.size() * sizeof(std::int64_t) +
                       reals.size() * sizeof(double) + offsets.size() * sizeof(std::int32_t) +
                       bytes.size();
    for (const Column& child : children) size += child.byte_size();
    return size;
}

std::size_t TableData::byte_size() const noexcept {
    std::size_t size = 0;
    for (const Column& batch : batches) size += batch.byte_size();
    return size;
}

// ------------------------------------------------------------ the builder

TableBuilder::TableBuilder(const cli::CommandSettings& settings, RowSet rows)
    : shape_(shape_of(settings, rows)),
      current_(shape_columns(static_cast<Shape>(shape_), settings)) {}

// Uses the same shape that a TableBuilder made from these settings and row set would use.
UnreadParts::UnreadParts(const cli::CommandSettings& settings, RowSet rows)
    : shape_(shape_of(settings, rows)) {}

void UnreadParts::drop(cli::Outcome& outcome) const noexcept {
    // Finds the result either held directly or inside AnalyzeResult. A null result leaves the
    // outcome unchanged.
    const auto mutable_result = [&outcome]<class T>(std::type_identity<T>) -> T* {
        if (T* direct = std::get_if<T>(&outcome)) return direct;
        if (auto* analysed = std::get_if<AnalyzeResult>(&outcome)) return std::get_if<T>(analysed);
        return nullptr;
    };
    switch (static_cast<Shape>(shape_)) {
        // Each case empties the parts of the result that this row set's table never reads: the
        // entity table ignores tags, the tag table ignores entities, and the span and statistics
        // tables ignore tokens.
        case kEntities:
            if (NerResult* result = mutable_result(std::type_identity<NerResult>{})) {
                result->tokens = {};
            }
            return;
        case kEntityTags:
            if (NerResult* result = mutable_result(std::type_identity<NerResult>{})) {
                result->entities = {};
            }
            return;
        case kLanguageSpans:
        case kLanguageStats:
            if (CodeSwitchResult* result = mutable_result(std::type_identity<CodeSwitchResult>{})) {
                result->tokens = {};
            }
            return;
        default:
            return;
    }
}

void TableBuilder::append(std::uint64_t text_index, const cli::Outcome& outcome) {
    append_outcome(static_cast<Shape>(shape_), current_, text_index, outcome);
}

void TableBuilder::end_batch() {
    // An empty batch is not kept, so the stream never yields an array of zero rows.
    if (current_.length == 0) return;
    rows_ += current_.length;
    Column next = fresh(current_);
    // The filled batch moves into batches_ and is replaced by an empty one that keeps its
    // dictionaries.
    batches_.push_back(std::exchange(current_, std::move(next)));
}

std::shared_ptr<const TableData> TableBuilder::finish() {
    // The pending batch is ended first, so no appended row is lost.
    end_batch();
    auto table = std::make_shared<TableData>();
    // After every append, current_ holds the largest dictionaries, and each batch's indices are a
    // subset of them. That is why array_of exports the shape's dictionary for every batch.
    table->shape = fresh(current_);
    table->batches = std::move(batches_);
    table->rows = rows_;
    // Clearing the moved-from vector leaves the builder empty and ready for more appends; current_
    // keeps its dictionaries.
    batches_.clear();
    rows_ = 0;
    return table;
}

void export_schema(const TableData& table, ArrowSchema* out) {
    schema_of(table.shape, out);
}

void export_stream(std::shared_ptr<const TableData> table, ArrowArrayStream* out) {
    // The consumer calls get_schema, then get_next until the returned array has a null release,
    // then release. The holder owns the shared table until then.
    auto holder = std::make_unique<StreamHolder>();
    holder->table = std::move(table);
    out->get_schema = stream_schema;
    out->get_next = stream_next;
    out->get_last_error = stream_error;
    out->release = release_stream;
    out->private_data = holder.release();
}

}  // namespace qalamor::batch
