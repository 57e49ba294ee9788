/*
 * Converts page text between its line list, its CR LF joined form and the zlib stream in which
 * pages are saved. Saving joins the lines and compresses them. Loading goes through one bounded
 * inflate loop shared by every entry point, which differ only in whether a failure is recorded as
 * error text. Data sheet files may be compressed or plain, so DataSheetFileText tries the stream
 * first and falls back to the raw bytes.
 */
#include "pages/ModuleText.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "calc/Errors.h"

namespace quorbel {

std::string_view ModuleTextStatusText(TModuleTextStatus status) {
    switch (status) {
    case TModuleTextStatus::Ok:
        return {};
    case TModuleTextStatus::Corrupt:
        return "bad compressed data in module file";
    case TModuleTextStatus::Truncated:
        return "module file ends before its text";
    case TModuleTextStatus::TooLarge:
        return "module text too large";
    }
    return {};
}

std::string JoinPageLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        // The last line is ended too, so an empty list gives empty text.
        text += "\r\n";
    }
    return text;
}

std::vector<std::string> SplitPageLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        // A CR LF pair ends one line only, so "a\r\n\r\nb" gives "a", "" and "b".
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string CompressPageText(std::string_view text) {
    // The buffer is sized to compressBound's worst case; compress2 writes the real length back
    // into size for the resize.
    uLongf size = compressBound(uLong(text.size()));
    std::string out(size, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()),
                       Z_DEFAULT_COMPRESSION);
    // compressBound leaves room for any input, and a page text is far below uLong's range.
    if (rc != Z_OK) return {};
    out.resize(size);
    return out;
}

namespace {

TModuleTextStatus Inflate(std::string_view data, std::string& out) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return TModuleTextStatus::Corrupt;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(std::min<size_t>(data.size(), std::numeric_limits<uInt>::max()));
    char piece[4096];
    TModuleTextStatus status = TModuleTextStatus::Truncated;
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef*>(piece);
        zs.avail_out = sizeof piece;
        // Each round inflates into one 4096-byte piece; Z_OK means progress was made and more may
        // follow.
        int rc = inflate(&zs, Z_NO_FLUSH);
        size_t got = sizeof piece - zs.avail_out;
        // Checked before appending, so out never passes MaxPageTextBytes; the stream is abandoned
        // at the first piece that would.
        if (out.size() + got > MaxPageTextBytes) {
            status = TModuleTextStatus::TooLarge;
            break;
        }
        out.append(piece, got);
        if (rc == Z_STREAM_END) {
            status = TModuleTextStatus::Ok;
            break;
        }
        if (rc == Z_OK) continue;
        // Z_BUF_ERROR: no progress possible, so the input ran out before the stream ended.
        status = rc == Z_BUF_ERROR ? TModuleTextStatus::Truncated : TModuleTextStatus::Corrupt;
        break;
    }
    // Runs on every path after a successful init, freeing zlib's state.
    inflateEnd(&zs);
    return status;
}

} // namespace

TModuleTextStatus TryInflatePageText(std::string_view data, std::string& text) {
    std::string out;
    TModuleTextStatus result = Inflate(data, out);
    // text is written only on Ok, so a partial or oversized result never reaches the caller.
    if (result == TModuleTextStatus::Ok) text = std::move(out);
    return result;
}

std::string DataSheetFileText(std::string_view bytes) {
    // A zlib stream opens with a deflate method byte whose 16-bit header is a multiple of 31.
    const bool header = bytes.size() >= 2 && (uint8_t(bytes[0]) & 0x0F) == 8 &&
                        (uint8_t(bytes[0]) >> 4) <= 7 &&
                        ((unsigned(uint8_t(bytes[0])) << 8) | uint8_t(bytes[1])) % 31 == 0;
    std::string text;
    // Plain text whose first two bytes happen to pass the check still comes back as is, because
    // only a stream that inflates fully is taken.
    if (header && TryInflatePageText(bytes, text) == TModuleTextStatus::Ok) return text;
    return std::string(bytes);
}

bool InflatePageText(std::string_view data, std::string& text, TModuleTextStatus* status) {
    std::string out;
    TModuleTextStatus result = TryInflatePageText(data, out);
    if (status) *status = result;
    if (result != TModuleTextStatus::Ok) {
        SetErrorTextCode(std::string(ModuleTextStatusText(result)));
        return false;
    }
    text = std::move(out);
    return true;
}

} // namespace quorbel
