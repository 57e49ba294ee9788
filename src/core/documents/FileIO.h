#pragma once
// Whole files on disk, for worksheets and the settings file alike: whole-file reads, and writes
// that never leave a half-written file in place of a good one.

#include <string>
#include <string_view>

#include "documents/FileRecords.h"

namespace quorbel {

enum class TFileRead : uint8_t { Ok, Missing, Failed };

// Only regular files are read.
TFileRead ReadWholeFile(const std::string& path, TBytes& bytes);

// Writes the bytes to a new file beside path, flushes it to disk and renames it over path.
// mode gives the new file's permission bits; KeepMode keeps those of the file it replaces.
// On failure the old file is untouched and the new one removed. Records no error.
constexpr int KeepMode = -1;
bool ReplaceFileAtomically(const std::string& path, TByteView bytes, int mode = KeepMode);

// The bytes in double quotes, with anything outside printable ASCII (and the quote and the
// backslash) as \xHH, for the readable dumps of binary files.
std::string QuotedBytes(std::string_view s);

} // namespace quorbel
