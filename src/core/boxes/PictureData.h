#pragma once
// What picture boxes and text boxes hold, as the worksheet file keeps it: a picture's bytes
// exactly as loaded, and a text box editor's options.

#include <cstdint>
#include <vector>

namespace quorbel {

// A picture box's image exactly as loaded: JPEG bytes, or a Windows bitmap file (header
// included). Decoding it is the window's business.
enum class TPictureFormat : uint8_t { Jpeg, Bitmap };

struct TPicture {
    TPictureFormat Format = TPictureFormat::Bitmap;
    std::vector<uint8_t> Bytes;
    bool Empty() const { return Bytes.empty(); }
    friend bool operator==(const TPicture&, const TPicture&) = default;
};

struct TTextBoxOptions {
    bool WordWrap = true;
    bool ReadOnly = false;
    uint8_t ScrollBars = 0; // 0 none, 1 horizontal, 2 vertical, 3 both
    friend bool operator==(const TTextBoxOptions&, const TTextBoxOptions&) = default;
};

} // namespace quorbel
