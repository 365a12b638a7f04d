// The command-line tool's own pieces that its end-to-end tests cannot reach
// well: every kind of double and of broken UTF-8 through the JSON writer,
// and line splitting that must not depend on where the input's chunks end.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/input/line_splitter.hpp"
#include "cli/output/json_text.hpp"
#include "unicode/utf8_check.hpp"

namespace {

using qalamor::cli::append_json_double;
using qalamor::cli::append_json_string;
using qalamor::cli::JsonOut;
using qalamor::cli::LineSplitter;
using qalamor::cli::RawLine;
using qalamor::unicode::find_utf8_error;
using qalamor::unicode::invalid_sequence_length;

// Doubles and Python's repr of each (json.dumps writes floats with repr):
// edge cases, then random bit patterns, rounded decimals and magnitudes.
struct DoubleCase {
    // The value's IEEE-754 bit pattern, turned into a double with std::bit_cast, so each input is
    // exact and no decimal parsing stands between the table and the writer.
    std::uint64_t bits;
    // Exact text the writer must produce; pairs such as "1e+16" beside "9999999999999998.0" show
    // where output switches between fixed and exponent notation.
    std::string_view repr;
};

// Each entry is checked on its own, so cases can be added or removed anywhere in the table without
// affecting the others.
constexpr DoubleCase kDoubles[] = {
    {0x0000000000000000ull, "0.0"},
    {0x8000000000000000ull, "-0.0"},
    {0x3ff0000000000000ull, "1.0"},
    {0x4059000000000000ull, "100.0"},
    {0x3fb999999999999aull, "0.1"},
    {0x3feb333333333333ull, "0.85"},
    {0x4040aa3d70a3d70aull, "33.33"},
    {0x4050aae147ae147bull, "66.67"},
    {0x3fd5555555555555ull, "0.3333333333333333"},
    {0x3fe5555555555555ull, "0.6666666666666666"},
    {0x430c6bf526340000ull, "1000000000000000.0"},
    {0x4341c37937e08000ull, "1e+16"},
    {0x4341c37937e07fffull, "9999999999999998.0"},
    {0x4341c37937e08001ull, "1.0000000000000002e+16"},
    {0x437b69b4ba630f35ull, "1.2345678901234568e+17"},
    {0x3f50624dd2f1a9fcull, "0.001"},
    {0x3f1a36e2eb1c432dull, "0.0001"},
    {0x3f202e4b6ce5dc68ull, "0.00012345"},
    {0x3ee4f8b588e368f1ull, "1e-05"},
    {0x3efa36e2eb1c432dull, "2.5e-05"},
    {0x3e7ad7f29abcaf48ull, "1e-07"},
    {0x0000000000000001ull, "5e-324"},
    {0x0010000000000000ull, "2.2250738585072014e-308"},
    {0x7fefffffffffffffull, "1.7976931348623157e+308"},
    {0x4480f0cf064dd592ull, "1e+22"},
    {0x44b52d02c7e14af6ull, "1e+23"},
    {0x7e41eb2d66005835ull, "1.5e+300"},
    {0x81b01297d23ab683ull, "-1.5e-300"},
    {0x40c81cd6c8b43958ull, "12345.678"},
    {0x4011666666666666ull, "4.35"},
    {0x3fd3333333333333ull, "0.3"},
    {0x54b249ad2594c37dull, "1e+100"},
    {0x4023000000000000ull, "9.5"},
    {0x3fe0000000000000ull, "0.5"},
    {0x405ec00000000000ull, "123.0"},
    {0x43118b54f22aeb03ull, "1234567890123456.8"},
    {0x3fd3333333333334ull, "0.30000000000000004"},
    {0x08577eb1924770d3ull, "1.7789241144760088e-268"},
    {0x7b89296c6dcbac50ull, "1.1973132167542844e+287"},
    {0x03cc0f2793fdcab8ull, "2.2494142465967565e-290"},
    {0x766bad0734c2da80ull, "2.723377564663307e+262"},
    {0x7dc59a3ad035d259ull, "7.063971478498519e+297"},
    {0x470b9805d2d6b877ull, "1.7909425354055159e+34"},
    {0xcf84b683a749f9c5ull, "-1.171091472041008e+75"},
    {0x08ceac392904cdefull, "2.972668774468263e-266"},
    {0x7d763fb9854a9657ull, "2.273551385708611e+296"},
    {0x137a977753e8eb43ull, "7.713804505104042e-215"},
    {0xf3d06f863fffc830ull, "-7.35466842215585e+249"},
    {0xbedc25e6f3ebcf12ull, "-6.711019351557871e-06"},
    {0x5c74e45eff1e5befull, "2.4296270081658236e+137"},
    {0x6b9f15c40b680c1cull, "2.554866307109874e+210"},
    {0x238123e5dc338383ull, "1.1514591564882656e-137"},
    {0x5ae6a2289a6ab329ull, "7.844378891785634e+129"},
    {0x6bd7f50361b0ee09ull, "3.1504377897877757e+211"},
    {0xd3ac535f489b340full, "-1.1817044842015649e+95"},
    {0x432779eeacca7f0dull, "3303995236237190.5"},
    {0x2cb7362c74f2e2edull, "2.7819333917140466e-93"},
    {0x4d984bffaf949e5eull, "6.396897704583382e+65"},
    {0x5cd2875ea96ec2b3ull, "1.3790659338205316e+139"},
    {0x74f942cb220adb0aull, "2.9632300379049787e+255"},
    {0xdc2c2e2cc49104d0ull, "-1.0241292309628771e+136"},
    {0x3d4806c2fb7f6f5dull, "1.7071793007172246e-13"},
    {0x708cc1b6f829d29full, "1.4286494124542945e+234"},
    {0x600fecc19d02fc90ull, "5.3505247439560644e+154"},
    {0x953b00b00b54aa22ull, "-2.1026643576591284e-206"},
    {0x3c53d0e30109c207ull, "4.2969022018873556e-18"},
    {0x31e875ba224c0601ull, "2.8352095484237455e-68"},
    {0xe8dac663f0e58650ull, "-1.250909965803569e+197"},
    {0x894deab44d88450full, "-7.42248191987085e-264"},
    {0xc5a56d7e5dbbb7ceull, "-3.315777433918394e+27"},
    {0x3d7c95f9e5f0307eull, "1.6249171263702734e-12"},
    {0xaaac3142507a2560ull, "-3.9335422911123075e-103"},
    {0x735c076b8c8a18b2ull, "4.8994104193916666e+247"},
    {0x785036de6f9fb997ull, "3.4263770850660045e+271"},
    {0xa7298c6610a37558ull, "-4.946932635184144e-120"},
    {0x531ec56c95a4d257ull, "2.5072806892928155e+92"},
    {0x807da245d814d575ull, "-2.6375027115554044e-306"},
    {0xd798c9cf280b11fdull, "-9.538178009305797e+113"},
    {0xf843bdb8396ba83aull, "-2.0858222190605074e+271"},
    {0x3d06143769b1dcbfull, "9.805032578435093e-15"},
    {0x08208d090973e89cull, "1.5664480859712132e-269"},
    {0x4d1919a07f216822ull, "2.5813960969680865e+63"},
    {0x9b4f32afd167533aull, "-3.8494550298310382e-177"},
    {0x1270dee2a86b8a6eull, "7.467494084494686e-220"},
    {0xec9cce6f889263ceull, "-1.5516213544710213e+215"},
    {0x14b91c79dae98554ull, "7.638200938274065e-209"},
    {0x626946462651f637ull, "1.1643682021214737e+166"},
    {0xf2108d619136580bull, "-2.759269382734285e+241"},
    {0xe9b7ea615fc9eba4ull, "-1.8306168826694496e+201"},
    {0x265039f699ef1857ull, "3.8353454201898695e-124"},
    {0xf6bb5ea11ce80b12ull, "-8.618375207035529e+263"},
    {0xc5ec6148c6880007ull, "-7.026551801713772e+28"},
    {0x7109799918bb28e9ull, "3.2399676601287653e+236"},
    {0xfb605ee62a96d06aull, "-1.9474805639456234e+286"},
    {0x30e0888fceb506f6ull, "2.9242493339426404e-73"},
    {0x59432a19f29c11adull, "9.89748408909434e+121"},
    {0xf871cfde6ee84270ull, "-1.5055961199372637e+272"},
    {0xc104f9f2b22d0e56ull, "-171838.337"},
    {0x411611ac8f5c28f6ull, "361579.14"},
    {0x410ca04c51eb851full, "234505.54"},
    {0x4126454a5b71758eull, "729765.1786"},
    {0xc0f59d247ae147aeull, "-88530.28"},
    {0x4113952d851eb852ull, "320843.38"},
    {0x4120f01d8eb86cc3ull, "555022.7787508"},
    {0x4120a745629dc726ull, "545698.69261"},
    {0xc0ffe13000000000ull, "-130579.0"},
    {0x40f5e65000000000ull, "89701.0"},
    {0xc1148cb6380b2420ull, "-336685.55473"},
    {0xc11f6b0a8c2f837bull, "-514754.6369"},
    {0xc0f95d0266666666ull, "-103888.15"},
    {0xc10ab650ee3623a8ull, "-218826.1163142"},
    {0x41152949bb645a1dull, "346706.433"},
    {0x411cd906cc2f837bull, "472641.6994"},
    {0x40e3a36c6fc3067aull, "40219.3886428"},
    {0xc12aafa981378ee3ull, "-874452.752377"},
    {0x411546b3dc6cdaf5ull, "348588.965259"},
    {0xc1263b3db7137654ull, "-728478.85757036"},
    {0x4104bc70ca12dcd1ull, "169870.09866879"},
    {0xc10b633bae147ae1ull, "-224359.46"},
    {0x40fcac019999999aull, "117440.1"},
    {0x412c9b18cb539325ull, "937356.397122"},
    {0x412415aa00000000ull, "658133.0"},
    {0xc0fdfdb4cccccccdull, "-122843.3"},
    {0xc12b6e4c33333333ull, "-898854.1"},
    {0xc1253d4fd371b54full, "-695975.9129769"},
    {0x41245a302ef6b92full, "666904.0917261"},
    {0xc12603f15f58e219ull, "-721400.686225"},
    {0x4120c2a5d2b99ac1ull, "549202.9115723"},
    {0xc113231530553261ull, "-313541.2972"},
    {0x412849d6247b7ba1ull, "795883.0712546"},
    {0xc102b9165b791266ull, "-153378.79466452"},
    {0x4128ff1266666666ull, "819081.2"},
    {0x411d40ca113404eaull, "479282.5168"},
    {0x410d148000000000ull, "238224.0"},
    {0x41116841c81d1fcbull, "285200.4454236"},
    {0xc12cff64cccccccdull, "-950194.4"},
    {0x412c384f63358f2eull, "924711.693768"},
    {0x3cceab11c670f813ull, "8.512146536919891e-16"},
    {0x454db4afdea79a29ull, "7.182423791983076e+25"},
    {0x4160fbfa790a738eull, "8904659.782525804"},
    {0x43dfadf1f2fecc92ull, "9.130986448423635e+18"},
    {0x3af306f05f712162ull, "9.836782884775021e-25"},
    {0x3d71437831242b38ull, "9.8131935906942e-13"},
    {0x3fc4d12baab8534cull, "0.16263337932528044"},
    {0x416af21f23495632ull, "14127353.102702234"},
    {0x440160547aec4418ull, "4.006699466674006e+19"},
    {0x3e207d89b8aa0ba7ull, "1.919733210344334e-09"},
    {0x413bdaa16d0fa215ull, "1825441.4260197927"},
    {0x3c41f4313acbd1dcull, "1.9465631564517616e-18"},
    {0x42a1f0b1bc94b9ddull, "9862735874652.932"},
    {0x4554ac5b7afbb9f1ull, "9.996980377175203e+25"},
    {0x451fd62e8177c8a7ull, "9.622036178690193e+24"},
    {0x42d0e8eb011ef5bcull, "74370244705238.94"},
    {0x433d649664bb3dd4ull, "8273371422473684.0"},
    {0x4258a671eb218a2full, "423486794886.1591"},
    {0x3c6124860366d68cull, "7.434447970652571e-18"},
    {0x3e5c8cb953eba1d9ull, "2.6588982788868695e-08"},
    {0x43e41c36bf05b920ull, "1.1592746993353032e+19"},
    {0x3c5cebd4c605674eull, "6.271288917045859e-18"},
    {0x3f0639323e28cefaull, "4.238781527412905e-05"},
    {0x451cf2ef535901d1ull, "8.749287603932816e+24"},
    {0x3c2df6345e1c18d4ull, "8.121144969184943e-19"},
    {0x3f12653558cb3f7dull, "7.017267325726095e-05"},
    {0x447b01e87a6a9c6aull, "7.971193350033632e+21"},
    {0x3cc3e7e4f81cc4faull, "5.524979791048535e-16"},
    {0x3f379b86495fecfcull, "0.000360222134417845"},
    {0x41fc4a32b291ed88ull, "7593995049.120491"},
};

// Each case starts from an empty string, so the writer's whole output must equal the expected text
// byte for byte; on a mismatch the bit pattern is printed in hex to identify the case.
TEST(JsonDouble, WritesWhatPythonReprWrites) {
    for (const DoubleCase& c : kDoubles) {
        std::string out;
        append_json_double(out, std::bit_cast<double>(c.bits));
        EXPECT_EQ(out, c.repr) << std::hex << c.bits;
    }
}

// The three non-finite values go into one string with spaces between, so one comparison checks all
// three and also that each call appends rather than replaces.
TEST(JsonDouble, NotANumberAndInfinitiesAsJsonDumps) {
    std::string out;
    append_json_double(out, std::numeric_limits<double>::quiet_NaN());
    out += ' ';
    append_json_double(out, std::numeric_limits<double>::infinity());
    out += ' ';
    append_json_double(out, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(out, "NaN Infinity -Infinity");
}

// Bytes, and json.dumps(bytes.decode("utf-8", "replace"), ensure_ascii=False).
struct StringCase {
    // Raw input that may hold any byte, including zero; the explicit length on each view keeps
    // embedded zero bytes that a plain literal would cut off.
    std::string_view bytes;
    // Expected writer output for those bytes, quotes included.
    std::string_view json;
};

// Every entry is spelled with explicit byte escapes and lengths, so the table does not depend on
// the source file's encoding.
const StringCase kStrings[] = {
    {std::string_view("", 0), std::string_view("\x22\x22", 2)},
    {std::string_view("\x70\x6c\x61\x69\x6e", 5),
     std::string_view("\x22\x70\x6c\x61\x69\x6e\x22", 7)},
    {std::string_view("\x22\x71\x22\x20\x5c\x20\x2f", 7),
     std::string_view("\x22\x5c\x22\x71\x5c\x22\x20\x5c\x5c\x20\x2f\x22", 12)},
    {std::string_view("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12"
                      "\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f",
                      33),
     std::string_view(
         "\x22\x5c\x75\x30\x30\x30\x30\x5c\x75\x30\x30\x30\x31\x5c\x75\x30\x30\x30\x32\x5c\x75\x30"
         "\x30\x30\x33\x5c\x75\x30\x30\x30\x34\x5c\x75\x30\x30\x30\x35\x5c\x75\x30\x30\x30\x36\x5c"
         "\x75\x30\x30\x30\x37\x5c\x62\x5c\x74\x5c\x6e\x5c\x75\x30\x30\x30\x62\x5c\x66\x5c\x72\x5c"
         "\x75\x30\x30\x30\x65\x5c\x75\x30\x30\x30\x66\x5c\x75\x30\x30\x31\x30\x5c\x75\x30\x30\x31"
         "\x31\x5c\x75\x30\x30\x31\x32\x5c\x75\x30\x30\x31\x33\x5c\x75\x30\x30\x31\x34\x5c\x75\x30"
         "\x30\x31\x35\x5c\x75\x30\x30\x31\x36\x5c\x75\x30\x30\x31\x37\x5c\x75\x30\x30\x31\x38\x5c"
         "\x75\x30\x30\x31\x39\x5c\x75\x30\x30\x31\x61\x5c\x75\x30\x30\x31\x62\x5c\x75\x30\x30\x31"
         "\x63\x5c\x75\x30\x30\x31\x64\x5c\x75\x30\x30\x31\x65\x5c\x75\x30\x30\x31\x66\x7f\x22",
         175)},
    {std::string_view("\xd9\x88\xd8\xa7\xd8\xb4\x20\xf0\x9f\x98\x80\x20\xc3\xa9\xe2\x80\xa8", 17),
     std::string_view(
         "\x22\xd9\x88\xd8\xa7\xd8\xb4\x20\xf0\x9f\x98\x80\x20\xc3\xa9\xe2\x80\xa8\x22", 19)},
    {std::string_view("\x61\xc0\xaf\x62", 4),
     std::string_view("\x22\x61\xef\xbf\xbd\xef\xbf\xbd\x62\x22", 10)},
    {std::string_view("\xe0\x80\xaf", 3),
     std::string_view("\x22\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\x22", 11)},
    {std::string_view("\xed\xa0\x80", 3),
     std::string_view("\x22\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\x22", 11)},
    {std::string_view("\xf4\x90\x80\x80", 4),
     std::string_view("\x22\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\x22", 14)},
    {std::string_view("\x61\x62\x63\xd8", 4),
     std::string_view("\x22\x61\x62\x63\xef\xbf\xbd\x22", 8)},
    {std::string_view("\xe2\x82", 2), std::string_view("\x22\xef\xbf\xbd\x22", 5)},
    {std::string_view("\xe2\x82\x78", 3), std::string_view("\x22\xef\xbf\xbd\x78\x22", 6)},
    {std::string_view("\x80\xbf", 2), std::string_view("\x22\xef\xbf\xbd\xef\xbf\xbd\x22", 8)},
    {std::string_view("\xff\xfe", 2), std::string_view("\x22\xef\xbf\xbd\xef\xbf\xbd\x22", 8)},
    {std::string_view("\xf0\x9f\x98", 3), std::string_view("\x22\xef\xbf\xbd\x22", 5)},
    {std::string_view("\xf0\x9f\x98\x80\xf0", 5),
     std::string_view("\x22\xf0\x9f\x98\x80\xef\xbf\xbd\x22", 9)},
    {std::string_view("\xf8\x88\x80\x80\x80", 5),
     std::string_view("\x22\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\x22", 17)},
    {std::string_view("\xc2", 1), std::string_view("\x22\xef\xbf\xbd\x22", 5)},
};

// Each case is appended to a fresh empty string; a mismatch means the writer's escaping or its
// replacement of ill-formed sequences differs from the Python reference.
TEST(JsonString, EscapesAndReplacesAsPython) {
    for (const StringCase& c : kStrings) {
        std::string out;
        append_json_string(out, c.bytes);
        EXPECT_EQ(out, c.json);
    }
}

// The writer's buffer grows the string ahead of the writing and cuts it back
// at the end: what it leaves must be exactly the string's earlier content
// followed by every piece, across many steps of growth, and whatever was
// written before an exception.
TEST(JsonOut, LeavesExactlyWhatWasAppended) {
    // Only the first 10 bytes of this array, ending at the space after the colon, may reach the
    // output; the bytes after them are present in memory but must never be copied into the target.
    static constexpr char kPadded[32] = "\"padded\": and bytes past it";
    // Runs from no pieces up to 20000, enough appends to push the buffer through many rounds of
    // growth.
    for (const std::size_t pieces : {0, 1, 7, 300, 20000}) {
        // The target starts non-empty, so the test also checks that JsonOut keeps what was already
        // there and only appends after it.
        std::string target = "earlier content\n";
        std::string expected = target;
        {
            JsonOut out(target);
            // Piece i adds i % 97 copies of one letter, a comma, i % 5 zeros, the padded prefix
            // and one byte written into reserved room; for i = 3 that is ddd,000"padded": x.
            for (std::size_t i = 0; i < pieces; ++i) {
                const std::string text(i % 97, static_cast<char>('a' + i % 26));
                out.append(text);
                out.push_back(',');
                out.append(i % 5, '0');
                out.append_padded(kPadded, 10);
                // Three bytes are reserved but advance(1) commits only one, so the two unused
                // bytes must be cut away when the writer finishes.
                char* room = out.reserve(3);
                room[0] = 'x';
                out.advance(1);
                expected += text + "," + std::string(i % 5, '0') + "\"padded\": x";
            }
        }
        // Compared only after the block closes, since the target holds its final content once
        // JsonOut's destructor has cut the buffer back.
        EXPECT_EQ(target, expected) << pieces << " pieces";
    }
    // An exception that leaves the scope must still run the destructor and leave the text appended
    // so far in the target.
    std::string target = "kept";
    try {
        JsonOut out(target);
        out.append(" and this");
        // Thrown while JsonOut is live, so the cut-back happens during stack unwinding.
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(target, "kept and this");
}

// Runs of two-byte characters are checked eight bytes at a time. One wrong
// byte anywhere in such a run must be found and replaced exactly as the
// sequence-by-sequence reading finds and replaces it.
struct SlowReading {
    // Starts with the opening quote so the finished string can be compared directly with the
    // writer's quoted output.
    std::string json = "\"";
    // Offset of the first ill-formed sequence; stays empty when the text is valid.
    std::optional<std::size_t> first_error;
};

// Reference reading used as the expected result: it walks one sequence at a time, with no
// eight-byte blocks, copying valid sequences and replacing each ill-formed one. It does no JSON
// escaping, which is enough here because the texts it is given hold no quote, backslash or control
// byte (a zero byte is erased, never written).
SlowReading read_slowly(std::string_view text) {
    SlowReading r;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        // Bytes below 0x80 pass as one-byte sequences; for any other lead, valid_sequence_length
        // gives the length of a well-formed sequence at pos, or 0 when there is none.
        const std::size_t n = lead < 0x80 ? 1 : qalamor::unicode::valid_sequence_length(text, pos);
        if (n != 0) {
            r.json.append(text.substr(pos, n));
            pos += n;
            continue;
        }
        // Only the first error is kept, matching the single offset that find_utf8_error reports.
        if (!r.first_error) r.first_error = pos;
        r.json.append("\xEF\xBF\xBD");
        // invalid_sequence_length decides how many bytes one replacement covers, so a broken
        // stretch may give one replacement or several.
        pos += invalid_sequence_length(text, pos);
    }
    r.json.push_back('"');
    return r;
}

TEST(Utf8, OneWrongByteInARunOfTwoByteCharacters) {
    // Twelve Arabic letters, after 0 to 2 ASCII bytes so that blocks start
    // at every alignment.
    const std::string letters =
        "\xD9\x88\xD8\xA7\xD8\xB4\xD9\x86\xD8\xAA\xD8\xA7\xD9\x84\xD8\xA8\xD9\x8A\xD8\xAA\xD8\xAC"
        "\xD9\x85";
    // Each of these bytes is written over every position of the text; the zero byte is handled
    // differently below.
    const unsigned char wrong[] = {0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE2,
                                   0xF0, 0xFF, 0x80, 0xBF, 0x41, 0x00};
    for (const std::string prefix : {"", "a", "ab"}) {
        const std::string base = prefix + letters;
        // With the 24 bytes of letters plus a prefix of 0, 1 or 2 bytes, this gives (24 + 25 + 26)
        // × 12 = 900 texts in all.
        for (std::size_t at = 0; at < base.size(); ++at) {
            for (const unsigned char byte : wrong) {
                std::string text = base;
                text[at] = static_cast<char>(byte);
                // For byte 0 the byte at that place is removed instead of overwritten, so the text
                // is one byte shorter and the character there loses a byte.
                if (byte == 0) text.erase(at, 1);  // a sequence cut short
                const SlowReading expected = read_slowly(text);
                const auto error = find_utf8_error(text);
                // The detector's first-error offset must match the reference's, including both
                // being empty when the substituted byte happens to leave valid text; ASSERT stops
                // the test at the first mismatch among the many cases.
                ASSERT_EQ(error ? std::optional(error->offset) : std::nullopt, expected.first_error)
                    << "byte " << int(byte) << " at " << at << " after " << prefix.size();
                std::string json;
                // The writer must give the same bytes as the reference reading, so its block path
                // and its per-sequence path must replace identically.
                append_json_string(json, text);
                ASSERT_EQ(json, expected.json)
                    << "byte " << int(byte) << " at " << at << " after " << prefix.size();
            }
        }
    }
}

// Feeds input to a LineSplitter in pieces of chunk bytes, the last possibly shorter, then calls
// finish so a final line with no newline is emitted as well. Each line becomes "number:text", or
// "number:too long N" with N the line's too_long value. For chunk 3, "ab\r\ncd\r" is fed as
// "ab\r", "\ncd" and "\r", splitting the "\r\n" across two calls.
std::vector<std::string> split_in_chunks(std::string_view input, std::size_t chunk,
                                         std::size_t max_line_bytes) {
    std::vector<std::string> lines;
    const auto emit = [&](const RawLine& line) {
        // A nonzero too_long marks a line over the limit, and its text is then left out; otherwise
        // the bytes are copied into the stored string at once.
        lines.push_back(std::to_string(line.number) + ":" +
                        (line.too_long != 0 ? "too long " + std::to_string(line.too_long)
                                            : std::string(line.bytes)));
    };
    LineSplitter splitter(max_line_bytes);
    // Called before any feed; the tests below show that a leading mark is dropped only at the
    // start of a source.
    splitter.start_source();
    for (std::size_t at = 0; at < input.size(); at += chunk) {
        splitter.feed(input.substr(at, chunk), emit);
    }
    splitter.finish(emit);
    return lines;
}

TEST(LineSplitter, SameLinesWhereverTheChunksEnd) {
    const std::string input =
        "\xEF\xBB\xBF"
        "one\r\n\ntwo\rthree\r\r\n0123456789\n01234567890123\nlast";
    // With a limit of 12 the 10-byte line is kept and the 14-byte line is reported as too long
    // with its length; "last" has no newline and comes from finish.
    const std::vector<std::string> expected = {
        "1:one", "2:", "3:two\rthree\r", "4:0123456789", "5:too long 14", "6:last",
    };
    // Chunk size 1 puts a feed boundary between every pair of adjacent bytes, and the sizes above
    // it group bytes differently, up to a single feed of the whole input.
    for (std::size_t chunk = 1; chunk <= input.size(); ++chunk) {
        EXPECT_EQ(split_in_chunks(input, chunk, 12), expected) << "chunks of " << chunk;
    }
}

TEST(LineSplitter, CarriageReturnEndsALineOnlyBeforeANewline) {
    // A "\r" at the very end is text, and counts towards the limit there.
    for (std::size_t chunk = 1; chunk <= 8; ++chunk) {
        EXPECT_EQ(split_in_chunks("ab\r\ncd\r", chunk, 100),
                  (std::vector<std::string>{"1:ab", "2:cd\r"}));
        // Limit 3: "abc" before "\r\n" fits, but the trailing "abc\r" is 4 bytes and so over the
        // limit.
        EXPECT_EQ(split_in_chunks("abc\r\nabc\r", chunk, 3),
                  (std::vector<std::string>{"1:abc", "2:too long 4"}));
        // A lone "\r" is a whole line of text by itself.
        EXPECT_EQ(split_in_chunks("\r", chunk, 100), std::vector<std::string>{"1:\r"});
    }
}

TEST(LineSplitter, LargestLimitKeepsEveryLine) {
    // The largest size_t as the limit: lines must still be split and "\r\n" removed as with any
    // other limit.
    const std::size_t largest = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(split_in_chunks("one\r\ntwo\n", 3, largest),
              (std::vector<std::string>{"1:one", "2:two"}));
}

TEST(LineSplitter, MarkOnlyAtTheStartOfASource) {
    EXPECT_EQ(split_in_chunks("\xEF\xBB\xBF", 1, 100), std::vector<std::string>{});
    EXPECT_EQ(split_in_chunks("\xEF\xBB", 1, 100), std::vector<std::string>{"1:\xEF\xBB"});
    EXPECT_EQ(split_in_chunks("a\n\xEF\xBB\xBF"
                              "b",
                              2, 100),
              (std::vector<std::string>{"1:a",
                                        "2:\xEF\xBB\xBF"
                                        "b"}));
}

}  // namespace
