/*
 * Produces the entries and texts of the places and font-size boxes, reads numbers typed into them,
 * and keeps the display settings of the value state consistent. FIX and FLT each remember their
 * own places, while Places holds the copy in force. SelectFixMode and SetPlaces write both
 * together. MaxPlaces bounds SetPlaces and is changed only by SetHighPrecision.
 */
#include "window/Modes.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace quorbel {

namespace {

// Kept ascending, since SteppedFontSize binary-searches it.
constexpr std::array<int, 41> FontSizes{8,   9,   10,  11,  12,  14,  16,  18,  20,  22,  24,
                                        28,  30,  36,  40,  44,  48,  56,  60,  64,  68,  72,
                                        76,  80,  88,  96,  104, 112, 120, 128, 136, 148, 158,
                                        168, 180, 192, 204, 216, 228, 240, 254};

// Appended after 1 to 15 in the high-precision places list; each exceeds 15, so that list stays
// ascending.
constexpr std::array<int, 18> HighPrecisionPlaces{16, 18, 20, 22, 24, 28,  32,  36,  40,
                                                  48, 56, 64, 80, 96, 128, 160, 192, 256};

constexpr int FontSizeLowest = 8;
constexpr int FontSizeHighest = 512;

// Right-aligned in three characters, as both boxes list their numbers.
std::string Padded3(int n) {
    std::string s = std::to_string(n);
    // Example: 8 becomes "  8" and 48 becomes " 48"; longer numbers stay whole.
    if (s.size() < 3) s.insert(0, 3 - s.size(), ' ');
    return s;
}

} // namespace

TPlacesChoices PlacesChoices(bool highPrecision) {
    TPlacesChoices choices;
    for (int i = 1; i <= NormalMaxPlaces; ++i)
        choices.Items.push_back(Padded3(i));
    if (!highPrecision) return choices;
    for (int n : HighPrecisionPlaces)
        choices.Items.push_back(Padded3(n));
    // Normal precision gives 15 entries with MaxLength 2 and Maximum 15; high precision gives 33
    // entries with 3 and 255.
    choices.MaxLength = 3;
    choices.Maximum = HighMaxPlaces;
    return choices;
}

std::string PlacesText(int places) {
    return "  " + std::to_string(places);
}

std::span<const int> FontSizeItems() {
    return FontSizes;
}

int ClampFontSize(int size) {
    return std::clamp(size, FontSizeLowest, FontSizeHighest);
}

std::string FontSizeText(int size) {
    return Padded3(size);
}

std::optional<int> ParseWholeNumber(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a '-' but not a '+', so one '+' is dropped here; a lone "+" then fails as
    // empty.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Example: " 12\t" gives 12, but "1 2" fails because from_chars stops early. A number too big
    // for int fails as out of range.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void SelectFixMode(TValueState& state, bool fix) {
    TDisplaySettings& d = state.Display;
    d.FltMode = !fix;
    d.Places = fix ? d.FixPlaces.load() : d.FltPlaces.load();
}

bool FixModeOn(const TValueState& state) {
    return !state.Display.FltMode.load();
}

int SetPlaces(TValueState& state, int value) {
    TDisplaySettings& d = state.Display;
    value = std::clamp(value, 0, d.MaxPlaces.load());
    (d.FltMode ? d.FltPlaces : d.FixPlaces) = value;
    d.Places = value;
    return value;
}

int ActivePlaces(const TValueState& state) {
    return state.Display.Places.load();
}

void SetHighPrecision(TValueState& state, bool on) {
    state.HighPrecisionMode = on;
    TDisplaySettings& d = state.Display;
    d.MaxPlaces = on ? HighMaxPlaces : NormalMaxPlaces;
    // Turning high precision on keeps every stored places value; turning it off brings, for
    // example, FixPlaces 40 down to 15.
    if (on) return;
    d.FixPlaces = std::min(d.FixPlaces.load(), NormalMaxPlaces);
    d.FltPlaces = std::min(d.FltPlaces.load(), NormalMaxPlaces);
    d.Places = std::min(d.Places.load(), NormalMaxPlaces);
}

std::string PrecisionCaption(bool on, int digits) {
    return on ? "Int " + std::to_string(digits) : std::string("Float");
}

} // namespace quorbel
