#pragma once
// A page's text in compressed form: one zlib stream (default level) of the text with every
// line ended by CR LF. Module files hold nothing else; data sheets are saved the same way.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorbel {

// The most text a compressed page may inflate to; a larger one is refused unread.
constexpr size_t MaxPageTextBytes = size_t(16) << 20;

enum class TModuleTextStatus : uint8_t {
    Ok,
    Corrupt,   // not a zlib stream, or damaged data
    Truncated, // the data ends before the stream does
    TooLarge,  // the text would pass MaxPageTextBytes
};

std::string_view ModuleTextStatusText(TModuleTextStatus status);

// The lines joined, each ended by CR LF.
std::string JoinPageLines(const std::vector<std::string>& lines);
// Split at CR LF, lone CR or lone LF; a line end after the last line adds no empty line.
std::vector<std::string> SplitPageLines(std::string_view text);

std::string CompressPageText(std::string_view text);
// Inflates up to the end of the zlib stream (bytes after it are not read). On failure text
// is untouched, the error is recorded as free text and false returned.
bool InflatePageText(std::string_view data, std::string& text, TModuleTextStatus* status = nullptr);
// The same without recording anything: for callers that only ask whether data inflates.
TModuleTextStatus TryInflatePageText(std::string_view data, std::string& text);

// The text of a data sheet file. The page menu saves data sheets compressed, while a sheet
// made elsewhere is plain text: a file that opens with a zlib stream which inflates is read
// as that stream, any other file is the text as it stands.
std::string DataSheetFileText(std::string_view bytes);

} // namespace quorbel
