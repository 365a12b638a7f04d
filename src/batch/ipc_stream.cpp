// The Arrow IPC stream writer.
#include "batch/ipc_stream.hpp"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace qalamor::batch {
namespace {

// ------------------------------------------------------------ FlatBuffers

// A FlatBuffers object to write: a table (its fields by slot), a string, a
// vector of tables or a vector of structs of two 64-bit integers (the
// format's FieldNode and Buffer). Written front to back: an object is
// written before the objects it refers to, which therefore lie after it, as
// the format's unsigned offsets need.
struct Flat {
    // A table uses fields, a string uses text, tables uses items and pairs uses pairs; the other
    // members stay empty.
    enum class Kind : std::uint8_t { table, string, tables, pairs };
    struct Field {
        std::uint16_t slot;
        std::uint8_t size;  // 1, 2, 4 or 8 bytes; 4 for a reference
        std::int64_t value;
        std::shared_ptr<Flat> object;  // a reference when set
    };

    Kind kind = Kind::table;
    std::vector<Field> fields;
    std::string text;
    std::vector<std::shared_ptr<Flat>> items;
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;

    // Fields are laid out in the order they are pushed, not in slot order. The returned reference
    // lets calls be chained.
    Flat& scalar(std::uint16_t slot, std::uint8_t size, std::int64_t value) {
        fields.push_back({slot, size, value, nullptr});
        return *this;
    }
    Flat& object(std::uint16_t slot, std::shared_ptr<Flat> child) {
        fields.push_back({slot, 4, 0, std::move(child)});
        return *this;
    }
};

using FlatPtr = std::shared_ptr<Flat>;

FlatPtr table() {
    return std::make_shared<Flat>();
}

FlatPtr string(std::string_view text) {
    auto flat = std::make_shared<Flat>();
    flat->kind = Flat::Kind::string;
    flat->text = std::string(text);
    return flat;
}

FlatPtr tables(std::vector<FlatPtr> items) {
    auto flat = std::make_shared<Flat>();
    flat->kind = Flat::Kind::tables;
    flat->items = std::move(items);
    return flat;
}

FlatPtr pairs(std::vector<std::pair<std::int64_t, std::int64_t>> values) {
    auto flat = std::make_shared<Flat>();
    flat->kind = Flat::Kind::pairs;
    flat->pairs = std::move(values);
    return flat;
}

class FlatWriter {
  public:
    // Positions are counted from base_, so alignment is relative to the start of this buffer, not
    // to the start of the whole string.
    explicit FlatWriter(std::string& out) : out_(out), base_(out.size()) {}

    // The buffer: the root offset, then the root table and what it refers to.
    void root(const Flat& flat) {
        // The 4-byte root offset is reserved at the start and filled in once the root table's
        // position is known.
        const std::size_t at = place(4);
        patch(at, write(flat));
    }

  private:
    std::size_t pos() const { return out_.size() - base_; }

    void pad_to(std::size_t alignment) {
        while (pos() % alignment != 0) out_.push_back('\0');
    }

    template <class T>
    void put(T value) {
        char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        out_.append(bytes, sizeof(T));
    }

    std::size_t place(std::size_t size) {
        const std::size_t at = pos();
        out_.append(size, '\0');
        return at;
    }

    // Sets the unsigned offset at `at` to point at `target`.
    void patch(std::size_t at, std::size_t target) {
        // Every target is written after the offset that points at it, so target - at is positive
        // and fits the format's unsigned 32-bit offset.
        const auto offset = static_cast<std::uint32_t>(target - at);
        std::memcpy(out_.data() + base_ + at, &offset, 4);
    }

    // Writes `flat` and everything it refers to; returns where an offset to
    // it must point.
    std::size_t write(const Flat& flat) {
        switch (flat.kind) {
            case Flat::Kind::string: {
                pad_to(4);
                const std::size_t at = pos();
                // A string is its 32-bit length, its bytes, then a terminating zero byte that the
                // length does not count.
                put(static_cast<std::uint32_t>(flat.text.size()));
                out_.append(flat.text);
                out_.push_back('\0');
                return at;
            }
            case Flat::Kind::pairs: {
                // The elements hold 64-bit integers: they start on 8 bytes.
                pad_to(4);
                // The elements follow the 4-byte length, so the length must sit 4 bytes before a
                // multiple of 8. At 12, the elements start at 16 and no padding is needed. At 8, 4
                // zero bytes move the length to 12.
                if ((pos() + 4) % 8 != 0) put(std::uint32_t{0});
                const std::size_t at = pos();
                put(static_cast<std::uint32_t>(flat.pairs.size()));
                for (const auto& [a, b] : flat.pairs) {
                    put(a);
                    put(b);
                }
                return at;
            }
            case Flat::Kind::tables: {
                pad_to(4);
                const std::size_t at = pos();
                put(static_cast<std::uint32_t>(flat.items.size()));
                std::vector<std::size_t> slots;
                // All item offsets are reserved together first, as the vector's body. The items
                // are then written after the vector, and each offset is patched as its item is
                // placed.
                for (std::size_t i = 0; i < flat.items.size(); ++i) slots.push_back(place(4));
                for (std::size_t i = 0; i < flat.items.size(); ++i) {
                    patch(slots[i], write(*flat.items[i]));
                }
                return at;
            }
            case Flat::Kind::table:
                break;
        }
        // The table's layout: its soffset, then each field aligned to its size.
        std::uint16_t slot_count = 0;
        std::vector<std::uint16_t> field_at(flat.fields.size());
        std::size_t size = 4;
        for (std::size_t i = 0; i < flat.fields.size(); ++i) {
            const Flat::Field& field = flat.fields[i];
            // Each field is rounded up to a multiple of its own size, counted from the table's
            // start. Fields of sizes 2, 1 and 8 land at 4, 6 and 8, which gives a size of 16.
            size = (size + field.size - 1) / field.size * field.size;
            field_at[i] = static_cast<std::uint16_t>(size);
            size += field.size;
            // Slots left unused up to the highest one get a 0 entry in the vtable. This marks them
            // absent.
            slot_count = std::max<std::uint16_t>(slot_count, field.slot + 1);
        }
        // The vtable, then the table on 8 bytes.
        pad_to(2);
        const std::size_t vtable = pos();
        // The vtable holds its own byte size (4 plus 2 per slot), the table's byte size, and then
        // one field position per slot.
        put(static_cast<std::uint16_t>(4 + 2 * slot_count));
        put(static_cast<std::uint16_t>(size));
        std::vector<std::uint16_t> slots(slot_count, 0);
        for (std::size_t i = 0; i < flat.fields.size(); ++i)
            slots[flat.fields[i].slot] = field_at[i];
        for (std::uint16_t offset : slots) put(offset);
        // The table starts on 8 bytes, so its 8-byte fields, already aligned relative to the
        // start, are aligned in the buffer as well.
        pad_to(8);
        const std::size_t start = pos();
        // The table's first word is the signed distance back to its vtable, which lies just before
        // it.
        put(static_cast<std::int32_t>(start - vtable));
        out_.append(size - 4, '\0');
        // Positions are kept here instead of pointers, because writing the referenced objects
        // appends to out_ and may move its storage. Writing them after the table keeps every
        // offset pointing forward.
        std::vector<std::pair<std::size_t, const Flat*>> references;
        for (std::size_t i = 0; i < flat.fields.size(); ++i) {
            const Flat::Field& field = flat.fields[i];
            char* at = out_.data() + base_ + start + field_at[i];
            if (field.object) {
                references.emplace_back(start + field_at[i], field.object.get());
            } else if (field.size == 1) {
                const auto v = static_cast<std::uint8_t>(field.value);
                std::memcpy(at, &v, 1);
            } else if (field.size == 2) {
                const auto v = static_cast<std::int16_t>(field.value);
                std::memcpy(at, &v, 2);
            } else if (field.size == 4) {
                const auto v = static_cast<std::int32_t>(field.value);
                std::memcpy(at, &v, 4);
            } else {
                std::memcpy(at, &field.value, 8);
            }
        }
        for (const auto& [at, object] : references) patch(at, write(*object));
        return start;
    }

    std::string& out_;
    std::size_t base_;
};

// ------------------------------------------------------------- the format

// Message.fbs and Schema.fbs: union type numbers and enumeration values.
constexpr std::int64_t kMetadataV5 = 4;
constexpr std::int64_t kHeaderSchema = 1;
constexpr std::int64_t kHeaderDictionaryBatch = 2;
constexpr std::int64_t kHeaderRecordBatch = 3;
constexpr std::int64_t kTypeInt = 2;
constexpr std::int64_t kTypeFloatingPoint = 3;
constexpr std::int64_t kTypeUtf8 = 5;
constexpr std::int64_t kTypeBool = 6;
constexpr std::int64_t kTypeList = 12;
constexpr std::int64_t kTypeStruct = 13;
constexpr std::int64_t kPrecisionDouble = 2;

FlatPtr int_type(std::int64_t bits) {
    FlatPtr type = table();
    type->scalar(0, 4, bits).scalar(1, 1, 1);
    return type;
}

// The Field of a column; label columns take dictionary ids in the order met.
FlatPtr field_of(const Column& column, std::int64_t& next_dictionary) {
    FlatPtr field = table();
    field->object(0, string(column.name));
    field->scalar(1, 1, column.nullable ? 1 : 0);
    // Types without parameters, and record columns, get an empty type table.
    std::int64_t type_id = kTypeStruct;
    FlatPtr type = table();
    switch (column.kind) {
        case ColumnKind::boolean:
            type_id = kTypeBool;
            break;
        case ColumnKind::int32:
            type_id = kTypeInt;
            type = int_type(32);
            break;
        case ColumnKind::int64:
            type_id = kTypeInt;
            type = int_type(64);
            break;
        case ColumnKind::float64:
            type_id = kTypeFloatingPoint;
            type->scalar(0, 2, kPrecisionDouble);
            break;
        case ColumnKind::utf8:
        // A label column is declared as strings with a dictionary encoding. Its 32-bit index type
        // matches the int32s the column stores.
        case ColumnKind::label:
            type_id = kTypeUtf8;
            break;
        case ColumnKind::list:
            type_id = kTypeList;
            break;
        case ColumnKind::record:
            break;
    }
    field->scalar(2, 1, type_id);
    field->object(3, type);
    if (column.kind == ColumnKind::label) {
        FlatPtr encoding = table();
        encoding->scalar(0, 8, next_dictionary++).object(1, int_type(32)).scalar(2, 1, 0);
        field->object(4, encoding);
    }
    std::vector<FlatPtr> children;
    for (const Column& child : column.children)
        children.push_back(field_of(child, next_dictionary));
    // The children vector is always written, even when it is empty.
    field->object(5, tables(std::move(children)));
    return field;
}

// A record batch's nodes and buffers, with its body.
struct Body {
    std::vector<std::pair<std::int64_t, std::int64_t>> nodes;
    std::vector<std::pair<std::int64_t, std::int64_t>> buffers;
    std::string bytes;

    // Each buffer's offset is relative to the body, and the body is padded to 8 bytes after each
    // buffer. A 3-byte validity map sits at 0 with length 3, and the next buffer starts at 8.
    void buffer(const void* data, std::size_t size) {
        buffers.emplace_back(static_cast<std::int64_t>(bytes.size()),
                             static_cast<std::int64_t>(size));
        if (size > 0) bytes.append(static_cast<const char*>(data), size);
        while (bytes.size() % 8 != 0) bytes.push_back('\0');
    }

    void column(const Column& column) {
        // Without nulls, an empty validity buffer still takes the first place. This keeps every
        // column's buffer count the same whether or not it has nulls.
        const std::int64_t nulls = column.nullable ? column.validity.zeros : 0;
        nodes.emplace_back(column.length, nulls);
        if (nulls > 0) {
            buffer(column.validity.bytes.data(), column.validity.bytes.size());
        } else {
            buffer(nullptr, 0);
        }
        switch (column.kind) {
            case ColumnKind::boolean:
                buffer(column.bits.bytes.data(), column.bits.bytes.size());
                break;
            case ColumnKind::int32:
            case ColumnKind::label:
                buffer(column.int32s.data(), column.int32s.size() * 4);
                break;
            case ColumnKind::int64:
                buffer(column.int64s.data(), column.int64s.size() * 8);
                break;
            case ColumnKind::float64:
                buffer(column.reals.data(), column.reals.size() * 8);
                break;
            case ColumnKind::utf8:
                buffer(column.offsets.data(), column.offsets.size() * 4);
                buffer(column.bytes.data(), column.bytes.size());
                break;
            case ColumnKind::list:
                buffer(column.offsets.data(), column.offsets.size() * 4);
                break;
            case ColumnKind::record:
                break;
        }
        // Children follow their parent depth-first, which matches the order of the fields in the
        // schema.
        for (const Column& child : column.children) this->column(child);
    }
};

FlatPtr record_batch(std::int64_t length, const Body& body) {
    FlatPtr batch = table();
    batch->scalar(0, 8, length).object(1, pairs(body.nodes)).object(2, pairs(body.buffers));
    return batch;
}

// One encapsulated message: the continuation marker, the metadata's length,
// the metadata (a Message) padded to 8 bytes, then the body.
void message(std::string& out, std::int64_t header_type, FlatPtr header, const std::string& body) {
    FlatPtr root = table();
    root->scalar(0, 2, kMetadataV5)
        .scalar(1, 1, header_type)
        .object(2, std::move(header))
        .scalar(3, 8, static_cast<std::int64_t>(body.size()));
    std::string metadata;
    // The metadata is built in an empty string, so its positions and alignment start at zero.
    FlatWriter(metadata).root(*root);
    while (metadata.size() % 8 != 0) metadata.push_back('\0');
    const std::uint32_t marker = 0xFFFFFFFFu;
    const auto length = static_cast<std::int32_t>(metadata.size());
    out.append(reinterpret_cast<const char*>(&marker), 4);
    out.append(reinterpret_cast<const char*>(&length), 4);
    out.append(metadata);
    out.append(body);
}

void label_columns(const Column& column, std::vector<const Column*>& found) {
    if (column.kind == ColumnKind::label) found.push_back(&column);
    for (const Column& child : column.children) label_columns(child, found);
}

}  // namespace

void write_ipc_stream(const TableData& data, std::string& out) {
    // The schema: the fields of the rows' record.
    std::int64_t next_dictionary = 0;
    std::vector<FlatPtr> fields;
    for (const Column& column : data.shape.children)
        fields.push_back(field_of(column, next_dictionary));
    FlatPtr schema = table();
    schema->scalar(0, 2, 0).object(1, tables(std::move(fields)));
    // The schema message has no body.
    message(out, kHeaderSchema, schema, {});

    // The dictionaries, in the order of their ids.
    std::vector<const Column*> labels;
    // The dictionaries come from the table's shape, which holds the texts met in all batches, so
    // one dictionary message per id covers every record batch.
    for (const Column& column : data.shape.children) label_columns(column, labels);
    for (std::size_t id = 0; id < labels.size(); ++id) {
        Column values;
        values.kind = ColumnKind::utf8;
        // A string column's offsets start with 0 and have one more entry than there are strings.
        // Each later offset is the end of one string.
        values.offsets.assign(1, 0);
        for (const std::string& text : labels[id]->dictionary) {
            values.bytes += text;
            values.offsets.push_back(static_cast<std::int32_t>(values.bytes.size()));
        }
        values.length = static_cast<std::int64_t>(labels[id]->dictionary.size());
        Body body;
        body.column(values);
        FlatPtr batch = table();
        batch->scalar(0, 8, static_cast<std::int64_t>(id))
            .object(1, record_batch(values.length, body))
            .scalar(2, 1, 0);
        // Every dictionary is sent before any record batch that refers to it.
        message(out, kHeaderDictionaryBatch, batch, body.bytes);
    }

    for (const Column& batch : data.batches) {
        Body body;
        // Only the batch's children are written: the row record itself becomes the batch, with no
        // node of its own.
        for (const Column& column : batch.children) body.column(column);
        message(out, kHeaderRecordBatch, record_batch(batch.length, body), body.bytes);
    }
    // A continuation marker followed by a zero metadata length ends the stream.
    const std::uint32_t end[2] = {0xFFFFFFFFu, 0};
    out.append(reinterpret_cast<const char*>(end), sizeof end);
}

}  // namespace qalamor::batch
