/*
 * Normalizes text by the script detect_script finds, returning the output with that script and
 * method; the result views the input, which must outlive it.
 */
#include "normalize/combined.hpp"

#include "normalize/arabic.hpp"
#include "normalize/arabizi.hpp"

namespace qalamor {

NormalizeResult normalize(std::string_view text, const ArabiziDictionary& dictionary,
                          const ArabiziReader* reader) {
    const Script script = detect_script(text);
    switch (script) {
        case Script::arabic:
            return {text, normalize_arabic(text), script, NormalizeMethod::normalize_arabic};
        case Script::latin:
            return {text, arabizi_to_arabic(text, dictionary, reader), script,
                    NormalizeMethod::arabizi_to_arabic};
        case Script::mixed:
            // Transliteration runs first so the Arabic it produces is normalized together with the
            // text's own Arabic letters.
            return {text, normalize_arabic(arabizi_to_arabic(text, dictionary, reader)), script,
                    NormalizeMethod::mixed};
        case Script::unknown:
            break;
    }
    return {text, std::string(text), script, NormalizeMethod::none};
}

}  // namespace qalamor
