/*
 * Turns the knowledge options into a Knowledge. With no file added, it returns the extended
 * profile's shared knowledge, or a null pointer that callers read as the standard one. Otherwise
 * it reads each given file whole, parses it by kind into a KnowledgeSources, sets the extended
 * profile as the base when chosen, and builds from that. Files are taken in a fixed order (names,
 * places, organisations, then lexicon and Arabizi), and the first failure ends the load with a
 * message led by its option. knowledge_info loads the same way and formats the version, the
 * profile, the files and the sizes of the result.
 */
#include "cli/running/knowledge_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "knowledge/build.hpp"
#include "knowledge/extended.hpp"

namespace qalamor::cli {
namespace {

// The bytes of `path`; nullopt, with the message for `option` in `error`,
// when it cannot be read (a folder cannot).
std::optional<std::string> read_file(std::string_view option, const std::string& path,
                                     std::string& error) {
    // Returns nullopt so that every failure path can end with `return refused(code)` under the
    // function's optional type. The message is the option, the quoted path and the strerror text
    // of the code.
    const auto refused = [&](int code) {
        error = std::string(option) + ": cannot read '" + path + "': " + std::strerror(code);
        return std::nullopt;
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return refused(errno);
    struct stat info;
    // Opening a folder read-only succeeds, so a folder is caught here and reported with EISDIR's
    // text. If fstat itself fails, reading simply goes ahead.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(fd);
        return refused(EISDIR);
    }
    std::string bytes;
    std::array<char, 1 << 16> buffer;
    while (true) {
        // Reads in 64 KiB chunks until read returns 0 at end of file. EINTR, which a signal can
        // cause because the handlers have no SA_RESTART, retries the read. Any other error closes
        // the descriptor and is reported.
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            bytes.append(buffer.data(), static_cast<std::size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            const int code = errno;
            close(fd);
            return refused(code);
        }
    }
    close(fd);
    return bytes;
}

}  // namespace

std::variant<std::shared_ptr<const Knowledge>, std::string> load_knowledge(
    const KnowledgeOptions& options) {
    const bool extended = options.profile == "extended";
    // No file given means nothing is built. The extended profile's knowledge is returned as is,
    // and for the standard profile a null pointer is returned, which callers replace with
    // standard_knowledge().
    if (options.adds_nothing()) {
        return extended ? extended_knowledge() : std::shared_ptr<const Knowledge>();
    }
    KnowledgeSources sources;
    // Ties each list option to its path, the sources vector it fills and the kind of list
    // read_text_list is asked to read.
    struct ListFile {
        std::string_view option;
        const std::optional<std::string>* path;
        std::vector<std::string>* items;
        AddedList list;
    };
    const ListFile lists[] = {
        {"--names", &options.names, &sources.person_names, AddedList::person_names},
        {"--places", &options.places, &sources.places, AddedList::places},
        {"--organisations", &options.organisations, &sources.organisations,
         AddedList::organisations},
    };
    try {
        for (const ListFile& list : lists) {
            if (!*list.path) continue;
            std::string problem;
            auto bytes = read_file(list.option, **list.path, problem);
            // The first unreadable file ends the load, and no file after it is opened.
            if (!bytes) return problem;
            try {
                *list.items =
                    read_text_list(KnowledgeDocument{**list.path, std::move(*bytes)}, list.list);
            } catch (const KnowledgeError& error) {
                // A parse fault in a list gets its option in front, for example "--places: "
                // followed by the error's own text, which names the file and line.
                return std::string(list.option) + ": " + error.what();
            }
        }
        const std::pair<std::string_view, const std::optional<std::string>*> documents[] = {
            {"--lexicon", &options.lexicon},
            {"--arabizi", &options.arabizi},
        };
        for (const auto& [option, path] : documents) {
            if (!*path) continue;
            std::string problem;
            auto bytes = read_file(option, **path, problem);
            if (!bytes) return problem;
            // The kind is chosen by the option's text, so a new row in documents also needs its
            // case here.
            const DocumentKind kind =
                option == "--lexicon" ? DocumentKind::lexicon : DocumentKind::arabizi_dictionary;
            // Read here, so that a fault names its option.
            const KnowledgeDocument document{**path, std::move(*bytes)};
            // Lexicon entries and Arabizi pairs are moved one by one onto the ends of the sources'
            // vectors, in file order.
            try {
                if (kind == DocumentKind::lexicon) {
                    for (auto& entry : read_lexicon_document(document)) {
                        sources.lexicon.push_back(std::move(entry));
                    }
                } else {
                    for (auto& pair : read_word_map_document(document)) {
                        sources.arabizi.push_back(std::move(pair));
                    }
                }
            } catch (const KnowledgeError& error) {
                return std::string(option) + ": " + error.what();
            }
        }
        // The extended profile becomes the base only after every file has parsed. For the standard
        // profile the base is left as default-constructed.
        if (extended) sources.base = extended_knowledge();
        return build_knowledge(sources);
    } catch (const KnowledgeError& error) {
        // A KnowledgeError not caught per file above, such as one from build_knowledge, is
        // returned without an option name, since no single file is at fault.
        return std::string(error.what());
    }
}

std::string knowledge_info(const KnowledgeOptions& options, std::string_view version,
                           std::string& error) {
    auto loaded = load_knowledge(options);
    if (auto* problem = std::get_if<std::string>(&loaded)) {
        error = *problem;
        return {};
    }
    const std::shared_ptr<const Knowledge>& knowledge = std::get<0>(loaded);
    // A null knowledge here means the standard profile with nothing added, so its sizes are those
    // of standard_knowledge().
    const KnowledgeSizes sizes = sizes_of(knowledge ? *knowledge : standard_knowledge());
    std::string text = "qalamor " + std::string(version) + "\n";
    text += "knowledge: " + options.profile;
    // Example: --knowledge extended --names n.txt --lexicon l.json gives the line "knowledge:
    // extended, with names from n.txt, lexicon from l.json".
    if (!options.adds_nothing()) {
        text += ", with";
        const std::pair<std::string_view, const std::optional<std::string>*> files[] = {
            {"names", &options.names},
            {"places", &options.places},
            {"organisations", &options.organisations},
            {"lexicon", &options.lexicon},
            {"Arabizi words", &options.arabizi},
        };
        bool first = true;
        for (const auto& [what, path] : files) {
            if (!*path) continue;
            text += std::string(first ? " " : ", ") + std::string(what) + " from " + **path;
            first = false;
        }
    }
    text += "\n";
    // One indented line per size, always these six in this order, whatever the options added.
    const std::pair<std::string_view, std::size_t> rows[] = {
        {"lexicon entries", sizes.lexicon_entries},
        {"Arabizi words", sizes.arabizi_words},
        {"person names", sizes.person_names},
        {"places", sizes.places},
        {"organisations", sizes.organisations},
        {"nationality, language and religion words", sizes.nationality_words},
    };
    for (const auto& [what, count] : rows) {
        text += "  " + std::string(what) + ": " + std::to_string(count) + "\n";
    }
    text +=
        "built-in knowledge: written by the qalamor project (the lexicon, the Arabizi dictionary,\n"
        "the name lists and word tables of its data/ folder), compiled into this program\n";
    return text;
}

}  // namespace qalamor::cli
