// Files on disk: whole-file reads, and saves that never leave a half-written file in place of a
// good one; worksheet files through them.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calc/Errors.h"
#include "documents/FileIO.h"
#include "documents/WorksheetFile.h"

namespace quorbel {

namespace {

bool Refuse(TFileError e, TFileIssue* issue = nullptr) {
    if (issue) *issue = TFileIssue{e, -1, {}};
    SetErrorTextCode(std::string(FileErrorText(e)));
    return false;
}

bool WriteAll(int fd, TByteView bytes) {
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= size_t(n);
    }
    return true;
}

// A name beside the target that no other save, in this process or another, is using.
int CreateTemporary(const std::string& path, std::string& tmp, int mode) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

namespace {

TFileRead ReadFailed(TReadProblem* problem, TReadProblem::TKind kind, size_t limit = 0) {
    if (problem) *problem = TReadProblem{kind, kind == TReadProblem::System ? errno : 0, limit};
    return TFileRead::Failed;
}

} // namespace

std::string TReadProblem::Text() const {
    switch (Kind) {
    case None:
        return {};
    case System:
        return std::strerror(Errno);
    case NotAFile:
        return "not a regular file";
    case TooLarge:
        return "larger than " + std::to_string(Limit >> 20) + " MiB";
    }
    return {};
}

TFileRead ReadWholeStream(int fd, TBytes& bytes, size_t limit, TReadProblem* problem) {
    uint8_t buf[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadFailed(problem, TReadProblem::System);
        if (n == 0) return TFileRead::Ok;
        if (size_t(n) > limit - bytes.size())
            return ReadFailed(problem, TReadProblem::TooLarge, limit);
        bytes.insert(bytes.end(), buf, buf + n);
    }
}

TFileRead ReadWholeFile(const std::string& path, TBytes& bytes, size_t limit,
                        TReadProblem* problem) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return TFileRead::Missing;
        return ReadFailed(problem, TReadProblem::System);
    }
    struct stat st {};
    TFileRead result = TFileRead::Ok;
    if (::fstat(fd, &st) != 0)
        result = ReadFailed(problem, TReadProblem::System);
    else if (!S_ISREG(st.st_mode))
        result = ReadFailed(problem, TReadProblem::NotAFile);
    else if (uint64_t(st.st_size) > limit)
        result = ReadFailed(problem, TReadProblem::TooLarge, limit);
    else if (::fcntl(fd, F_SETFL, 0) != 0)
        result = ReadFailed(problem, TReadProblem::System);
    if (result == TFileRead::Ok) {
        bytes.reserve(size_t(st.st_size));
        // A file that grows while it is read is still held to the limit.
        result = ReadWholeStream(fd, bytes, limit, problem);
    }
    ::close(fd);
    return result;
}

namespace {

// What a save writes: path itself or, when path is a symbolic link, the file its chain of links
// ends in, so that the link stays a link. Empty (errno set) when the chain does not end.
std::string SaveTarget(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char buf[4096];
        const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
        if (n <= 0 || size_t(n) >= sizeof buf) return {};
        std::string to(buf, size_t(n));
        const size_t slash = at.rfind('/');
        if (to[0] != '/' && slash != std::string::npos) to = at.substr(0, slash + 1) + to;
        at = std::move(to);
    }
    errno = ELOOP;
    return {};
}

// Temporaries are "<file>.tmp<pid>-<n>" beside the file. One whose process is gone was left by a
// save that was killed; the next save of the same file removes it.
void RemoveStaleTemporaries(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string prefix = target.substr(slash + 1) + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        name.remove_prefix(prefix.size());
        const size_t dash = name.find('-');
        auto digits = [](std::string_view d) {
            return !d.empty() && d.size() < 10 &&
                   d.find_first_not_of("0123456789") == std::string_view::npos;
        };
        if (dash == std::string_view::npos || !digits(name.substr(0, dash)) ||
            !digits(name.substr(dash + 1)))
            continue;
        const pid_t pid = pid_t(std::stol(std::string(name.substr(0, dash))));
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

bool WriteFailed(std::string* problem, std::string why) {
    if (problem) *problem = std::move(why);
    return false;
}

} // namespace

bool ReplaceFileAtomically(const std::string& path, TByteView bytes, int mode,
                           std::string* problem) {
    if (path.empty()) return WriteFailed(problem, "no file name");
    const std::string target = SaveTarget(path);
    if (target.empty()) return WriteFailed(problem, std::strerror(errno));
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A directory, FIFO or device is never replaced by a file.
    if (exists && !S_ISREG(old.st_mode)) return WriteFailed(problem, "not a regular file");
    RemoveStaleTemporaries(target);
    std::string tmp;
    int fd = CreateTemporary(target, tmp, mode == KeepMode ? 0666 : mode);
    if (fd < 0) return WriteFailed(problem, std::strerror(errno));
    bool ok = true;
    if (mode != KeepMode)
        ok = ::fchmod(fd, mode_t(mode)) == 0;
    else if (exists)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (ok) return true;
    ::unlink(tmp.c_str());
    // A write the file size limit stops has no errno of its own.
    return WriteFailed(problem, failure != 0 ? std::strerror(failure) : "the file cannot grow");
}

std::string QuotedBytes(std::string_view s) {
    std::string q = "\"";
    for (unsigned char c : s) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            q += char(c);
            continue;
        }
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        q += buf;
    }
    return q + "\"";
}

bool WriteFileAtomically(const std::string& path, TByteView bytes, std::string* problem) {
    return ReplaceFileAtomically(path, bytes, KeepMode, problem) || Refuse(TFileError::CannotWrite);
}

bool SaveWorksheetFile(const std::string& path, const TWorksheetModel& model,
                       std::string* problem) {
    TBytes bytes;
    if (!WriteWorksheet(model, bytes, TWriteTarget::File)) {
        if (problem) *problem = Errors().ErrorText(ErrFreeText);
        return false;
    }
    return WriteFileAtomically(path, bytes, problem);
}

bool LoadWorksheetFile(const std::string& path, TWorksheetModel& model, TFileIssue* issue) {
    TBytes bytes;
    TReadProblem why;
    if (ReadWholeFile(path, bytes, MaxInputBytes, &why) != TFileRead::Ok) {
        if (why.Kind == TReadProblem::NotAFile) return Refuse(TFileError::NotAFile, issue);
        if (why.Kind == TReadProblem::TooLarge) return Refuse(TFileError::TooLarge, issue);
        return Refuse(TFileError::CannotRead, issue);
    }
    return LoadWorksheet(bytes, model, issue);
}

} // namespace quorbel
