#include "python/text_object.hpp"

#include <cstdint>
#include <cstring>

namespace qalamor::py {
namespace {

// Past a few dozen characters the interpreter's own setup cost no longer
// counts, and its decoder's long-run loops are as fast as this one.
constexpr std::size_t kShortText = 64;

constexpr bool is_continuation(unsigned char b) noexcept {
    return (b & 0xC0) == 0x80;
}

bool is_ascii(const char* data, std::size_t size) noexcept {
    std::uint64_t bits = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t block;
        std::memcpy(&block, data + i, 8);
        bits |= block;
    }
    for (; i < size; ++i) bits |= static_cast<unsigned char>(data[i]);
    return (bits & 0x8080808080808080ull) == 0;
}

template <typename Unit>
void narrow_into(const char32_t* units, std::size_t count, Unit* out) noexcept {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<Unit>(units[i]);
}

}  // namespace

PyObject* text_object(const char* data, std::size_t size) noexcept {
    if (size > kShortText) return PyUnicode_FromStringAndSize(data, static_cast<Py_ssize_t>(size));
    // The empty text and single characters come from the interpreter's cache.
    if (size <= 1) return PyUnicode_FromStringAndSize(data, static_cast<Py_ssize_t>(size));
    // Words in Latin script are mostly pure ASCII, words in Arabic script
    // never: the first byte tells which check to make first.
    if (static_cast<unsigned char>(data[0]) < 0x80 && is_ascii(data, size)) {
        PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(size), 0x7F);
        if (text != nullptr) std::memcpy(PyUnicode_1BYTE_DATA(text), data, size);
        return text;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(data);
    const auto* const end = s + size;
    // One pass checks the sequences as the interpreter's decoder does (no
    // overlong form, no surrogate, nothing beyond U+10FFFF), decodes them and
    // finds the widest; malformed text goes the interpreter's way, which
    // raises its own error.
    char32_t units[kShortText];
    std::size_t count = 0;
    char32_t widest = 0;
    while (s < end) {
        const unsigned char b = *s;
        const std::size_t left = static_cast<std::size_t>(end - s);
        char32_t cp;
        if (b < 0x80) {
            cp = b;
            s += 1;
        } else if (b >= 0xC2 && b <= 0xDF && left >= 2 && is_continuation(s[1])) {
            cp = (static_cast<char32_t>(b & 0x1F) << 6) | (s[1] & 0x3F);
            s += 2;
        } else if (b >= 0xE0 && b <= 0xEF && left >= 3 && is_continuation(s[1]) &&
                   is_continuation(s[2]) && !(b == 0xE0 && s[1] < 0xA0) &&
                   !(b == 0xED && s[1] >= 0xA0)) {
            cp = (static_cast<char32_t>(b & 0x0F) << 12) |
                 (static_cast<char32_t>(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
            s += 3;
        } else if (b >= 0xF0 && b <= 0xF4 && left >= 4 && is_continuation(s[1]) &&
                   is_continuation(s[2]) && is_continuation(s[3]) && !(b == 0xF0 && s[1] < 0x90) &&
                   !(b == 0xF4 && s[1] >= 0x90)) {
            cp = (static_cast<char32_t>(b & 0x07) << 18) |
                 (static_cast<char32_t>(s[1] & 0x3F) << 12) |
                 (static_cast<char32_t>(s[2] & 0x3F) << 6) | (s[3] & 0x3F);
            s += 4;
        } else {
            return PyUnicode_FromStringAndSize(data, static_cast<Py_ssize_t>(size));
        }
        units[count++] = cp;
        if (cp > widest) widest = cp;
    }
    if (count <= 1) return PyUnicode_FromStringAndSize(data, static_cast<Py_ssize_t>(size));
    PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(count), widest);
    if (text == nullptr) return nullptr;
    if (widest < 0x100) {
        narrow_into(units, count, PyUnicode_1BYTE_DATA(text));
    } else if (widest < 0x10000) {
        narrow_into(units, count, PyUnicode_2BYTE_DATA(text));
    } else {
        std::memcpy(PyUnicode_4BYTE_DATA(text), units, count * sizeof(char32_t));
    }
    return text;
}

}  // namespace qalamor::py
