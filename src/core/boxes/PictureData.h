#pragma once
// What picture boxes and text boxes hold, as the worksheet file keeps it: a picture's bytes
// exactly as loaded, and a text box editor's options.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

namespace quorbel {

// A picture box's image exactly as loaded: JPEG bytes, or a Windows bitmap file (header
// included). Decoding it is the window's business.
enum class TPictureFormat : uint8_t { Jpeg, Bitmap };

// Bytes that copies share until one of them is changed: a picture passes from its box into the
// file model and into every undo snapshot without being copied. Reading never copies; the
// changing members copy first when the bytes are shared.
class TSharedBytes {
public:
    using TBuffer = std::vector<uint8_t>;
    using value_type = uint8_t;
    using const_iterator = TBuffer::const_iterator;
    using iterator = const_iterator;

    TSharedBytes() = default;
    TSharedBytes(TBuffer bytes) { *this = std::move(bytes); }
    TSharedBytes(std::initializer_list<uint8_t> bytes) : TSharedBytes(TBuffer(bytes)) {}
    explicit TSharedBytes(std::shared_ptr<const TBuffer> buffer) : buffer_(std::move(buffer)) {}
    TSharedBytes& operator=(TBuffer bytes) {
        if (bytes.empty())
            buffer_.reset();
        else
            buffer_ = std::make_shared<const TBuffer>(std::move(bytes));
        return *this;
    }
    TSharedBytes& operator=(std::initializer_list<uint8_t> bytes) { return *this = TBuffer(bytes); }

    bool empty() const { return !buffer_ || buffer_->empty(); }
    size_t size() const { return buffer_ ? buffer_->size() : 0; }
    const uint8_t* data() const { return buffer_ ? buffer_->data() : nullptr; }
    const_iterator begin() const { return Bytes().begin(); }
    const_iterator end() const { return Bytes().end(); }
    const uint8_t& operator[](size_t i) const { return (*buffer_)[i]; }
    const TBuffer& Bytes() const { return buffer_ ? *buffer_ : Empty(); }
    operator std::span<const uint8_t>() const { return {data(), size()}; }
    // The buffer to hold on to (null when empty); holders see the same bytes for as long as
    // they keep it.
    const std::shared_ptr<const TBuffer>& Buffer() const { return buffer_; }

    // The bytes to change, no longer shared with any other holder.
    TBuffer& Edit() {
        if (!buffer_)
            buffer_ = std::make_shared<const TBuffer>();
        else if (buffer_.use_count() > 1)
            buffer_ = std::make_shared<const TBuffer>(*buffer_);
        // Only this holder sees the buffer now.
        return const_cast<TBuffer&>(*buffer_);
    }
    uint8_t& operator[](size_t i) { return Edit()[i]; }
    template <class It> void assign(It first, It last) { *this = TBuffer(first, last); }
    void assign(size_t n, uint8_t value) { *this = TBuffer(n, value); }
    void resize(size_t n) { Edit().resize(n); }
    void clear() { buffer_.reset(); }

    friend bool operator==(const TSharedBytes& a, const TSharedBytes& b) {
        return a.buffer_ == b.buffer_ || a.Bytes() == b.Bytes();
    }

private:
    static const TBuffer& Empty() {
        static const TBuffer none;
        return none;
    }

    std::shared_ptr<const TBuffer> buffer_;
};

struct TPicture {
    TPictureFormat Format = TPictureFormat::Bitmap;
    TSharedBytes Bytes;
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
