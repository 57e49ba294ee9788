#pragma once
// The worksheet file: one tagged byte stream for worksheet files, the history worksheet and
// the undo snapshots. docs/worksheet-file.md describes the records.
//
// Reading fills a TWorksheetModel and nothing else; a file that fails to read changes nothing
// and leaves a clear error in the pending-error record (as free text).

#include <cstdint>
#include <string>
#include <string_view>

#include "documents/FileRecords.h"
#include "documents/WorksheetModel.h"

namespace quorbel {

enum class TFileError : uint8_t {
    None,
    NotWorksheet, // the stream does not start with "VERSION"
    Truncated,    // a record or its data runs past the end of the stream
    BadLength,    // a negative length or count
    BadCellList,  // a cell list whose size is no whole number of entries or too large
    BadZlib,      // a compressed stream that does not inflate
    WrongSize,    // a compressed stream that inflates to another size than stated
    OutsidePage,  // a cell or the cursor outside columns and rows 0-255
    BadPicture,   // picture data that is no bitmap file, or too large a picture
    NoBox,        // a record for the preceding box before any box
    OwnParent,    // a box that names itself as its parent
    ParentCycle,  // boxes that are each other's parents
    CannotRead,   // the file cannot be opened or read
    CannotWrite,  // the file cannot be written; the old one is kept
    TooLarge,     // a page, text or picture too large for the format
    NotAFile,     // a directory, FIFO or device named as the file
};

// The text recorded in the pending-error record for each error.
std::string_view FileErrorText(TFileError e);

// Where a read failed, for tests and bug reports.
struct TFileIssue {
    TFileError Error = TFileError::None;
    int64_t Offset = -1; // start of the record that failed, -1 when no record is involved
    std::string Tag;     // that record's tag
};

// The largest picture a file may hold once inflated, and the most all its compressed pictures
// may inflate to together; a larger claim is refused before any memory is spent on it.
// A picture of 4096 x 4096 pixels of 32 bits is 64 MiB: more than a box on a worksheet ever
// shows.
constexpr size_t MaxPictureBytes = size_t(64) << 20;
constexpr size_t MaxPictureTotal = size_t(128) << 20;
// The program, data and script pages a file may hold, and their text together.
constexpr size_t MaxPages = 1000;
constexpr size_t MaxPageTextTotal = size_t(64) << 20;

// Reads a whole worksheet stream. On success model is replaced by what the stream holds; the
// page settings start from those model had, since a stream need not carry every setting (and
// "PRECDIG" goes to the places of whichever display mode is on when it is read). On failure
// model is untouched, the error is recorded and false returned.
bool ReadWorksheet(TByteView bytes, TWorksheetModel& model, TFileIssue* issue = nullptr);

enum class TWriteTarget : uint8_t {
    File,     // everything
    Snapshot, // an undo snapshot: no program pages
};

// The whole worksheet as bytes, records in the order the format fixes. Automatic result
// boxes are not written. False (with the error recorded) only when something is too large for
// the format or zlib fails.
bool WriteWorksheet(const TWorksheetModel& model, TBytes& out,
                    TWriteTarget target = TWriteTarget::File);

// Reads the file at path and, on success, makes the extents exact (LoadWorksheet).
bool LoadWorksheetFile(const std::string& path, TWorksheetModel& model,
                       TFileIssue* issue = nullptr);
// The bytes of a whole file: ReadWorksheet, then the extents made exact from the cells.
bool LoadWorksheet(TByteView bytes, TWorksheetModel& model, TFileIssue* issue = nullptr);

// Writes the file to a temporary file beside path and renames it over path only once it is
// complete and flushed, so a failed save leaves the old file as it was.
// problem, when given, gets the reason of a failure.
bool SaveWorksheetFile(const std::string& path, const TWorksheetModel& model,
                       std::string* problem = nullptr);
bool WriteFileAtomically(const std::string& path, TByteView bytes, std::string* problem = nullptr);

// The records of a stream, one line each: offset, tag, payload length, the length of the data
// that follows the payload, and the decoded header fields; the line of the failure, if any.
std::string DumpDirectory(TByteView bytes);

} // namespace quorbel
