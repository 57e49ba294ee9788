#pragma once
// The display modes of the main window's panels and boxes: FIX and FLT with their places, EXP,
// HEX, the angle mode and high precision. They live in the value state, where the arithmetic
// and the number formatter read them; the window only draws what is set here.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "values/ValueState.h"

namespace quorbel {

constexpr int NormalMaxPlaces = 15;
constexpr int HighMaxPlaces = 255;

// The places box: what it lists, how many characters may be typed into it, how many entries
// its list shows and the largest value it takes.
struct TPlacesChoices {
    std::vector<std::string> Items;
    int MaxLength = 2;
    int DropDownCount = 10;
    int Maximum = NormalMaxPlaces;
};
TPlacesChoices PlacesChoices(bool highPrecision);
// The box's text for a number of places: two blanks, then the number.
std::string PlacesText(int places);

// The entries of the font-size box, 8 to 254 points.
std::span<const int> FontSizeItems();
// Sizes typed into the box are clamped to 8..512.
int ClampFontSize(int size);
// The font size as the box shows it, padded to three characters.
std::string FontSizeText(int size);

// A whole decimal number as the boxes read it: blanks around it and a sign are allowed. Empty
// when the text is no such number or does not fit an int.
std::optional<int> ParseWholeNumber(std::string_view text);

// FIX (fix = true) or FLT: the places in force become that format's own places.
void SelectFixMode(TValueState& state, bool fix);
bool FixModeOn(const TValueState& state);
// Leaving the places box: the value, clamped to 0..MaxPlaces, becomes the places of the active
// format and the places in force. Returns the value taken.
int SetPlaces(TValueState& state, int value);
int ActivePlaces(const TValueState& state);
// The precision button. Leaving high precision also brings places above 15 down to 15, so
// that normal numbers never run with more places than their box can show.
void SetHighPrecision(TValueState& state, bool on);
// "Int " and the digit count while high precision is on, else "Float".
std::string PrecisionCaption(bool on, int digits);

} // namespace quorbel
