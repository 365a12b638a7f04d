// Output to standard output or to a file renamed into place on success.
#include "cli/output/output_sink.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/running/interrupt.hpp"

namespace qalamor::cli {
namespace {

std::string system_message(int error) {
    return std::strerror(error);
}

}  // namespace

OutputSink::OutputSink() = default;

OutputSink::OutputSink(std::string path) : fd_(-1), name_(path), path_(std::move(path)) {
    struct stat target;
    if (stat(path_.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        if (S_ISDIR(target.st_mode)) {
            error_ = "cannot write " + path_ + ": " + system_message(EISDIR);
            return;
        }
        // A device or a pipe (/dev/null, /dev/stdout, a FIFO) is written
        // directly: there is nothing to rename.
        fd_ = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) error_ = "cannot write " + path_ + ": " + system_message(errno);
        return;
    }
    const std::size_t slash = path_.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    std::string pattern = directory + "." + base + ".partial-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot create " + path_ + ": " + system_message(errno);
        return;
    }
    temporary_ = buffer.data();
    // The file gets the mode a plain creation would give it: the existing
    // file's mode when it is replaced, else 0666 less the umask.
    struct stat existing;
    mode_t mode;
    if (stat(path_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd_, mode);
}

OutputSink::~OutputSink() {
    discard();
    if (fd_ > 2) close(fd_);
}

WriteStatus OutputSink::write(std::string_view data) {
    std::size_t done = 0;
    std::size_t end = data.size();
    bool stopping = false;
    while (done < end) {
        const ssize_t n = ::write(fd_, data.data() + done, end - done);
        if (n < 0) {
            if (errno == EINTR) {
            } else if (errno == EPIPE) {
                return WriteStatus::closed;
            } else {
                error_ = "cannot write " + name_ + ": " + system_message(errno);
                return WriteStatus::failed;
            }
        } else {
            done += static_cast<std::size_t>(n);
        }
        if (!stopping && interrupted()) {
            // Finish the line being written, then stop.
            stopping = true;
            if (done == 0 || data[done - 1] == '\n') return WriteStatus::interrupted;
            const std::size_t newline = data.find('\n', done);
            end = newline == std::string_view::npos ? data.size() : newline + 1;
        }
    }
    return stopping ? WriteStatus::interrupted : WriteStatus::ok;
}

bool OutputSink::commit() {
    if (temporary_.empty()) return true;
    // No fsync: the rename guards against a run that stops half-way, which
    // is what the temporary name is for; forcing every byte to disk first
    // would cost a corpus run more than its analysis.
    const bool closed = close(fd_) == 0;
    fd_ = -1;
    if (!closed) {
        error_ = "cannot write " + name_ + ": " + system_message(errno);
        return false;
    }
    if (rename(temporary_.c_str(), path_.c_str()) != 0) {
        error_ = "cannot rename the output to " + path_ + ": " + system_message(errno);
        return false;
    }
    temporary_.clear();
    return true;
}

void OutputSink::discard() noexcept {
    if (temporary_.empty()) return;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace qalamor::cli
