#pragma once
// The pending-error record. Every module that fails while a formula or a program is read or
// evaluated records a code (and, when it knows it, a page cell or text position) here; the
// first error wins and the driver reports it once when the calculation ends.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "worksheet/Edit.h"

namespace quorbel {

constexpr uint16_t ErrFreeText = 200;
constexpr uint16_t ErrLongTerm = 500;
constexpr int ErrorSlots = 906;

// Fixed text of a code; empty for codes without one (and for the free-text slot 200).
std::string_view ErrorTableText(uint16_t code);

// The program-page editor an error lies in, as the report and the marker need it.
class IErrorEditor {
public:
    virtual ~IErrorEditor() = default;
    // Puts the caret at a character position of the page text; returns the caret's line.
    virtual int PlaceCaret(int charPos) = 0;
    virtual void SetErrorLine(int line) = 0; // 0 clears the mark
    virtual int ErrorLine() const = 0;
    virtual bool IsActivePage() const = 0;
    virtual void BringToFront() = 0;
    virtual void TakeFocus() = 0;
    virtual void Repaint() = 0;
};

struct TError {
    uint16_t Code = 0;
    uint16_t SecondCode = 0;
    int32_t Row = -1;
    int32_t Col = -1;
    TEditText* Grid = nullptr;
    IErrorEditor* Editor = nullptr;
    std::string PageName;
    bool InSlider = false;
    std::string SliderName;
    // The text of a free-text error (code 200) as it was when the error was recorded.
    std::string FreeText;
};

// What the window draws over the page for a worksheet error.
struct TErrorMarker {
    bool Visible = false;
    TRect Block; // the red frame: the cells of the formula block
    int Col = 0; // the blue frame starts at this cell...
    int Row = 0;
    int LetterCount = 1; // ...and is this many cells wide
};

class TErrors {
public:
    TErrors();

    void SetError(uint16_t code, int col, int row);
    void SetErrorCode(uint16_t code);
    void SetErrorColumn(uint16_t code, int col);
    uint16_t SetErrorKeepPosition(uint16_t code);
    void SetErrorText(const std::string& text, int col, int row);
    void SetErrorTextCode(const std::string& text);
    void SetErrorTextKeep(const std::string& text);
    void ForceErrorCode(uint16_t code);
    bool ErrorPending() const { return code_.load(std::memory_order_acquire) != 0; }
    bool SetErrorPosition(int col, int row);
    void SetErrorSource(IErrorEditor* editor, const std::string& pageName);
    void GetErrorSource(IErrorEditor*& editor, std::string& pageName) const;
    void SetErrorGrid(TEditText* grid);
    void SetErrorSlider(const std::string& sliderName);
    void SetSecondCode(uint16_t code);
    void ClearError();
    void ClearErrorSource();
    void ClearErrorAll();
    void SaveError();
    void RestoreError();

    // The status-line report; places the worksheet cursor (or the editor caret) on the error
    // and starts the marker countdown.
    std::string ErrorReport();
    // The marker geometry for a worksheet error; invisible for a program-page error, where
    // the editor is told to mark the line instead.
    TErrorMarker MarkError(IBlockLocator* locator);

    // Text of slot code as the report shows it (slot 200 holds the latest free text).
    std::string ErrorText(uint16_t code) const;
    TError Pending() const;

    // Ticks of the main window's 10 ms timer during which the marker is redrawn.
    int MarkerCountdown = 0;

private:
    void StoreLocked(uint16_t code, int col, int row, bool keepPosition);

    mutable std::mutex mutex_;
    std::atomic<uint16_t> code_{0};
    TError pending_;
    TError saved_;
    std::string freeTextSlot_;
};

// The current error record; tests install a fresh one with TErrorsScope.
TErrors& Errors();

class TErrorsScope {
public:
    TErrorsScope();
    ~TErrorsScope();
    TErrorsScope(const TErrorsScope&) = delete;
    TErrorsScope& operator=(const TErrorsScope&) = delete;
    TErrors& Get() { return own_; }

private:
    TErrors own_;
    TErrors* previous_;
};

// Shorthands on the current record, for code that records errors deep inside a calculation.
inline void SetError(uint16_t code, int col, int row) {
    Errors().SetError(code, col, row);
}
inline void SetErrorCode(uint16_t code) {
    Errors().SetErrorCode(code);
}
inline void SetErrorColumn(uint16_t code, int col) {
    Errors().SetErrorColumn(code, col);
}
inline uint16_t SetErrorKeepPosition(uint16_t code) {
    return Errors().SetErrorKeepPosition(code);
}
inline void SetErrorText(const std::string& t, int col, int row) {
    Errors().SetErrorText(t, col, row);
}
inline void SetErrorTextCode(const std::string& t) {
    Errors().SetErrorTextCode(t);
}
inline void SetErrorTextKeep(const std::string& t) {
    Errors().SetErrorTextKeep(t);
}
inline bool ErrorPending() {
    return Errors().ErrorPending();
}
inline bool SetErrorPosition(int col, int row) {
    return Errors().SetErrorPosition(col, row);
}
inline void ClearErrorAll() {
    Errors().ClearErrorAll();
}

} // namespace quorbel
