#pragma once
// Whole files on disk, for worksheets and the settings file alike: whole-file reads, and writes
// that never leave a half-written file in place of a good one.

#include <string>
#include <string_view>

#include "documents/FileRecords.h"

namespace quorbel {

enum class TFileRead : uint8_t { Ok, Missing, Failed };

// The most a worksheet file or a page text may hold: far above what the format can describe
// with its pictures, page texts and cells at their caps. A larger input is refused unread.
constexpr size_t MaxInputBytes = size_t(256) << 20;

// Why a read failed.
struct TReadProblem {
    enum TKind : uint8_t { None, System, NotAFile, TooLarge } Kind = None;
    int Errno = 0;    // System: the system's error number
    size_t Limit = 0; // TooLarge: the limit passed
    // "not a regular file", "larger than 256 MiB", or the system's text.
    std::string Text() const;
};

// Only regular files are read (opening never waits, so a FIFO or a device is refused at once,
// not read), and at most limit bytes of them.
TFileRead ReadWholeFile(const std::string& path, TBytes& bytes, size_t limit = MaxInputBytes,
                        TReadProblem* problem = nullptr);
// The same for an open descriptor (standard input), which need not be a regular file: it is
// read to its end, and refused once it passes limit.
TFileRead ReadWholeStream(int fd, TBytes& bytes, size_t limit, TReadProblem* problem = nullptr);

// Writes the bytes to a new file beside path, flushes it to disk and renames it over path.
// mode gives the new file's permission bits; KeepMode keeps those of the file it replaces.
// On failure the old file is untouched and the new one removed. Records no error; problem
// gets the reason (the system's text: permission, disk full, missing folder). A symbolic link
// is followed: its target is replaced and the link stays. Anything but a regular file is never
// replaced. The new file is named "<file>.tmp<pid>-<n>"; such files left behind by a save that
// was killed are removed by the next save of the same file.
constexpr int KeepMode = -1;
bool ReplaceFileAtomically(const std::string& path, TByteView bytes, int mode = KeepMode,
                           std::string* problem = nullptr);

// The bytes in double quotes, with anything outside printable ASCII (and the quote and the
// backslash) as \xHH, for the readable dumps of binary files.
std::string QuotedBytes(std::string_view s);

} // namespace quorbel
