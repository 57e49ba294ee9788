// Worksheet files on disk: whole-file reads, and saves that never leave a half-written file in
// place of a good one.

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "calc/Errors.h"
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

bool ReadAll(const std::string& path, TBytes& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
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
    return ok;
}

// A name beside the target that no other save, in this process or another, is using.
int CreateTemporary(const std::string& path, std::string& tmp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

bool WriteFileAtomically(const std::string& path, TByteView bytes) {
    if (path.empty()) return Refuse(TFileError::CannotWrite);
    std::string tmp;
    int fd = CreateTemporary(path, tmp);
    if (fd < 0) return Refuse(TFileError::CannotWrite);
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    bool ok = true;
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return Refuse(TFileError::CannotWrite);
    }
    return true;
}

bool SaveWorksheetFile(const std::string& path, const TWorksheetModel& model) {
    TBytes bytes;
    if (!WriteWorksheet(model, bytes, TWriteTarget::File)) return false;
    return WriteFileAtomically(path, bytes);
}

bool LoadWorksheetFile(const std::string& path, TWorksheetModel& model, TFileIssue* issue) {
    TBytes bytes;
    if (!ReadAll(path, bytes)) return Refuse(TFileError::CannotRead, issue);
    TWorksheetModel staged{TWorksheetModel::TNoPlanes{}};
    staged.Settings = model.Settings;
    if (!ReadWorksheet(bytes, staged, issue)) return false;
    // Snapshots keep the extents as the cell list grew them; a file gets exact ones.
    ComputeExtents(staged);
    model = std::move(staged);
    return true;
}

} // namespace quorbel
