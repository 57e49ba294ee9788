#pragma once
// The one frame of the program's own dialogs (message boxes, choosers, request dialogs): a
// 320 x 240 window centred over the main window, a framed panel and up to three buttons along
// the bottom. Geometry, button sets and answers live here; the widgets only follow them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorbel {

// Modal results. Every caller tests for mrOk alone; everything else is "not confirmed".
enum : int {
    mrNone = 0,   // shown without waiting, or not answered yet
    mrOk = 1,     // "Ok" or "Yes"
    mrClosed = 2, // the window's close box
    mrNo = 3,     // "No"
    mrCancel = 4, // "Cancel"
};
constexpr int mrYes = mrOk;

// Button sets (and, for messages, the modal bit).
enum : uint8_t {
    mbOk = 0x02,
    mbYes = 0x04, // in place of "Ok"; "Ok" wins when both are given
    mbNo = 0x08,
    mbCancel = 0x10,
    mbModal = 0x20,
};

// The window's outer size, which centring uses, and the client area it leaves inside the
// dialog border and caption.
constexpr int DialogWidth = 320;
constexpr int DialogHeight = 240;
constexpr int DialogClientWidth = 314;
constexpr int DialogClientHeight = 208;

struct TFrameBox {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TFrameBox&, const TFrameBox&) = default;
};

// Top-left of the dialog over a main window at (left, top) of the given outer size.
struct TFramePos {
    int Left = 0, Top = 0;
    friend bool operator==(const TFramePos&, const TFramePos&) = default;
};
TFramePos DialogPosition(int mainLeft, int mainTop, int mainWidth, int mainHeight);
// A window of the given outer size at pos, moved just far enough to lie on the screen area;
// one larger than the area keeps its top-left corner on it.
TFramePos KeepOnScreen(TFramePos pos, int width, int height, const TFrameBox& screen);

// The bevel around the dialog's content.
TFrameBox FrameBevel(int clientWidth = DialogClientWidth);

enum class TFrameButtonKind : uint8_t { Cancel, No, Positive };

struct TFrameButton {
    TFrameButtonKind Kind = TFrameButtonKind::Positive;
    std::string_view Caption;
    int Result = mrOk;
    TFrameBox Box;
};

// The buttons of a set, laid out from the right: Cancel, No, then "Ok" or "Yes", each
// 90 x 24 at top 170. Three buttons span the bevel's width.
std::vector<TFrameButton> FrameButtons(uint8_t set, int clientWidth = DialogClientWidth);

// Message flags 0 mean a plain "Ok" notice.
inline uint8_t MessageFlags(uint8_t flags) {
    return flags == 0 ? uint8_t(mbOk) : flags;
}

// The column-space dialog's answer: a whole number becomes the column space, never below 2;
// any other text leaves the current value.
int ColumnSpaceFromText(std::string_view text, int current);
constexpr int MinColumnSpace = 2;

// The font-size request's box: its text as a decimal number, -1 when it is not one.
int RequestedFontSize(std::string_view text);

} // namespace quorbel
