// Output to standard output, to a device, or to a file put in place on
// success.
#include "cli/output/output_sink.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

#include "cli/running/interrupt.hpp"

namespace qalamor::cli {
namespace {

std::string system_message(int error) {
    return std::strerror(error);
}

// The folder part of `path`, with its final slash ("" for a bare name).
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Where `path` leads when its last component is a symbolic link, followed
// link by link, so that the file put in place is the one the link points to
// (and a missing target is created, as a shell's `>` does). `through_proc`
// tells that a link of /proc (/proc/self/fd/1, which /dev/stdout leads to)
// was met: such a link names an open file, not a path, and is not followed.
std::string follow_links(const std::string& path, bool& through_proc) {
    std::string current = path;
    through_proc = false;
    for (int hops = 0; hops < 40; ++hops) {
        const int fd = open(current.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) break;  // missing: the name is created; other errors show later
        struct stat info;
        struct statfs where;
        const bool link = fstat(fd, &info) == 0 && S_ISLNK(info.st_mode);
        const bool proc = link && fstatfs(fd, &where) == 0 && where.f_type == PROC_SUPER_MAGIC;
        close(fd);
        if (!link) break;
        if (proc) {
            through_proc = true;
            break;
        }
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        const ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) break;
        const std::string destination(buffer.data(), static_cast<std::size_t>(n));
        current = destination.front() == '/' ? destination : folder_of(current) + destination;
    }
    return current;
}

// Six letters or digits for a temporary name.
std::string random_suffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    // From the kernel's random source (read as a file: the getrandom call is
    // newer than the oldest C library the tool is built for), else from the
    // clock and the process number.
    bool random = false;
    const int source = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (source >= 0) {
        random = read(source, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
        close(source);
    }
    if (!random) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^
                                 (static_cast<unsigned long long>(getpid()) << 20);
        for (unsigned char& byte : bytes) {
            mix = mix * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string suffix;
    for (unsigned char byte : bytes) suffix.push_back(kLetters[byte % (sizeof kLetters - 1)]);
    return suffix;
}

// The temporary name is short whatever the file's own name, so that a name
// of up to the file system's limit can be replaced.
constexpr std::string_view kTemporaryPrefix = ".qalamor.partial-";

// A run holds a lock on its new file for as long as it lives, so that a file
// left under a temporary name (by kill -9, where the file system cannot make
// unnamed files) can be told from the file of a run still going: the lock of
// a dead process is free. Such files of this user in `folder` are removed.
void remove_dead_temporaries(const std::string& folder) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != kTemporaryPrefix.size() + 6 || !name.starts_with(kTemporaryPrefix)) {
            continue;
        }
        const std::string path = folder + std::string(name);
        const int fd =
            open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held;
        struct stat named;
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            unlink(path.c_str());
        }
        close(fd);
    }
    closedir(dir);
}

// Once interrupted, the rest of a line is written only while it goes at once.
constexpr auto kLineGrace = std::chrono::milliseconds(100);

}  // namespace

OutputSink::OutputSink() = default;

OutputSink::OutputSink(std::string path) : fd_(-1), name_(std::move(path)) {
    bool through_proc = false;
    path_ = follow_links(name_, through_proc);
    struct stat target;
    if (stat(name_.c_str(), &target) != 0) {
        if (errno != ENOENT) {
            error_ = "cannot write " + name_ + ": " + system_message(errno);
            return;
        }
        create_beside(path_, std::nullopt);
        return;
    }
    if (S_ISDIR(target.st_mode)) {
        error_ = "cannot write " + name_ + ": " + system_message(EISDIR);
        return;
    }
    if (!S_ISREG(target.st_mode) || through_proc) {
        open_directly(name_, S_ISREG(target.st_mode));
        return;
    }
    // A file the user may not write is refused, as a shell's `>` refuses
    // it, rather than replaced through the folder's permission.
    const int probe = open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        error_ = "cannot write " + name_ + ": " + system_message(errno);
        return;
    }
    close(probe);
    create_beside(path_, target.st_mode & 07777);
}

// A device or a pipe (/dev/null, a FIFO, a terminal) or an open file named
// through /proc (/dev/stdout) has nothing to replace: it is written as it
// is. When it is this process's standard output or error, that descriptor
// is used, with its position and append mode, as a shell does.
void OutputSink::open_directly(const std::string& path, bool regular) {
    struct stat wanted;
    if (stat(path.c_str(), &wanted) == 0) {
        for (int standard : {1, 2}) {
            struct stat open_file;
            if (fstat(standard, &open_file) == 0 && open_file.st_dev == wanted.st_dev &&
                open_file.st_ino == wanted.st_ino) {
                fd_ = fcntl(standard, F_DUPFD_CLOEXEC, 3);
                if (fd_ < 0) error_ = "cannot write " + name_ + ": " + system_message(errno);
                return;
            }
        }
        // Emptying the file standard input reads (-o /dev/stdin) would lose
        // the input before it is read.
        struct stat input;
        if (regular && fstat(0, &input) == 0 && input.st_dev == wanted.st_dev &&
            input.st_ino == wanted.st_ino) {
            error_ = "cannot write " + name_ + ": it is the file standard input reads";
            return;
        }
    }
    fd_ = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (regular ? O_TRUNC : 0));
    if (fd_ < 0) error_ = "cannot write " + name_ + ": " + system_message(errno);
}

// The new file: unnamed in the target's folder where the file system allows
// it, so that nothing is left behind whatever ends the process; otherwise
// under a temporary name, removed on failure and on a signal.
void OutputSink::create_beside(const std::string& target, std::optional<unsigned> mode) {
    const std::string folder = folder_of(target);
    if (!mode) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    remove_dead_temporaries(folder);
    fd_ = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        // Linking it later goes through /proc; without /proc, a named file
        // is used instead.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        if (access(proc.c_str(), F_OK) == 0) {
            unnamed_ = true;
            flock(fd_, LOCK_EX | LOCK_NB);  // for the moment it has a temporary name
        } else {
            close(fd_);
            fd_ = -1;
        }
    }
    if (fd_ < 0) {
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            std::string pattern = folder + std::string(kTemporaryPrefix) + "XXXXXX";
            std::vector<char> buffer(pattern.begin(), pattern.end());
            buffer.push_back('\0');
            fd_ = mkostemp(buffer.data(), O_CLOEXEC);
            if (fd_ < 0) {
                error_ = "cannot create " + name_ + ": " + system_message(errno);
                return;
            }
            // Another run may have taken it for dead before it was locked (a
            // file system without locks leaves it unlocked, and never removed).
            const bool taken = flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            struct stat info;
            if (taken || fstat(fd_, &info) != 0 || info.st_nlink == 0) {
                close(fd_);
                fd_ = -1;
                continue;
            }
            temporary_ = buffer.data();
            set_emergency_removal(temporary_.c_str());
        }
        if (fd_ < 0) {
            error_ = "cannot create " + name_ + ": " + system_message(EEXIST);
            return;
        }
    }
    replacing_ = true;
    fchmod(fd_, static_cast<mode_t>(*mode));
}

OutputSink::~OutputSink() {
    discard();
    if (fd_ > 2) close(fd_);
}

WriteStatus OutputSink::write(std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        if (interrupted()) return finish_line(data, done);
        const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EPIPE) return WriteStatus::closed;
            error_ = "cannot write " + name_ + ": " + system_message(errno);
            return WriteStatus::failed;
        }
        done += static_cast<std::size_t>(n);
    }
    return interrupted() ? WriteStatus::interrupted : WriteStatus::ok;
}

// After an interrupt: a file being replaced is dropped anyway; elsewhere the
// line begun is ended when the reader takes it at once, so that what was
// written stays whole lines, and is left cut short when it does not.
WriteStatus OutputSink::finish_line(std::string_view data, std::size_t done) {
    if (replacing_ || done == 0 || data[done - 1] == '\n') return WriteStatus::interrupted;
    const std::size_t newline = data.find('\n', done);
    const std::size_t end = newline == std::string_view::npos ? data.size() : newline + 1;
    const auto deadline = std::chrono::steady_clock::now() + kLineGrace;
    while (done < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd room{fd_, POLLOUT, 0};
        const int ready = poll(&room, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 1 || !(room.revents & POLLOUT)) break;
        // No more than a pipe takes without blocking once it has room.
        const std::size_t size = std::min<std::size_t>(end - done, PIPE_BUF);
        const ssize_t n = ::write(fd_, data.data() + done, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return WriteStatus::interrupted;
}

bool OutputSink::commit() {
    if (!replacing_) return true;
    // A signal now waits until the file is in place (or given up), so that
    // no temporary name is left between the two steps.
    BlockedInterrupts quiet;
    if (unnamed_) {
        // The file gets a temporary name, then takes the final one in one
        // step: a file of that name is replaced whole or not at all.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        const std::string folder = folder_of(path_);
        for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
            const std::string name = folder + std::string(kTemporaryPrefix) + random_suffix();
            if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporary_ = name;
                set_emergency_removal(temporary_.c_str());
            } else if (errno != EEXIST) {
                error_ = "cannot create " + name_ + ": " + system_message(errno);
                return false;
            }
        }
        if (temporary_.empty()) {
            error_ = "cannot create " + name_ + ": " + system_message(EEXIST);
            return false;
        }
        unnamed_ = false;
    }
    // No fsync: the rename guards against a run that stops half-way, which
    // is what the temporary file is for; forcing every byte to disk first
    // would cost a corpus run more than its analysis.
    // The lock stays held through `keeper` until the file has its name.
    const int keeper = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
    const bool closed = close(fd_) == 0;
    fd_ = keeper;
    if (!closed) {
        error_ = "cannot write " + name_ + ": " + system_message(errno);
        return false;
    }
    if (rename(temporary_.c_str(), path_.c_str()) != 0) {
        error_ = "cannot rename the output to " + name_ + ": " + system_message(errno);
        return false;
    }
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    set_emergency_removal(nullptr);
    temporary_.clear();
    replacing_ = false;
    return true;
}

void OutputSink::discard() noexcept {
    if (!replacing_) return;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        set_emergency_removal(nullptr);
        temporary_.clear();
    }
    replacing_ = false;
}

}  // namespace qalamor::cli
