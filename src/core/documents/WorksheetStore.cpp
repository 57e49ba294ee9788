// Files on disk: whole-file reads, and saves that never leave a half-written file in place of a
// good one; worksheet files through them.

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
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

TFileRead ReadWholeFile(const std::string& path, TBytes& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? TFileRead::Missing : TFileRead::Failed;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    uint8_t buf[64 * 1024];
    while (ok) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return ok ? TFileRead::Ok : TFileRead::Failed;
}

bool ReplaceFileAtomically(const std::string& path, TByteView bytes, int mode) {
    if (path.empty()) return false;
    std::string tmp;
    int fd = CreateTemporary(path, tmp, mode == KeepMode ? 0666 : mode);
    if (fd < 0) return false;
    bool ok = true;
    struct stat old {};
    if (mode != KeepMode)
        ok = ::fchmod(fd, mode_t(mode)) == 0;
    else if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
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

bool WriteFileAtomically(const std::string& path, TByteView bytes) {
    return ReplaceFileAtomically(path, bytes) || Refuse(TFileError::CannotWrite);
}

bool SaveWorksheetFile(const std::string& path, const TWorksheetModel& model) {
    TBytes bytes;
    if (!WriteWorksheet(model, bytes, TWriteTarget::File)) return false;
    return WriteFileAtomically(path, bytes);
}

bool LoadWorksheetFile(const std::string& path, TWorksheetModel& model, TFileIssue* issue) {
    TBytes bytes;
    if (ReadWholeFile(path, bytes) != TFileRead::Ok) return Refuse(TFileError::CannotRead, issue);
    TWorksheetModel staged{TWorksheetModel::TNoPlanes{}};
    staged.Settings = model.Settings;
    if (!ReadWorksheet(bytes, staged, issue)) return false;
    // Snapshots keep the extents as the cell list grew them; a file gets exact ones.
    ComputeExtents(staged);
    model = std::move(staged);
    return true;
}

} // namespace quorbel
