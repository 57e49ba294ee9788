#pragma once
// The settings a calculation reads, as a page text names them in its "@@ settings" section and
// as quorbel-calc's options override them: angle mode, number form and places, high precision,
// Long Term names and the column space. Whatever is not named keeps its current value.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorbel {

struct TCalcSettings {
    std::optional<bool> Radians;
    std::optional<bool> Fix;         // FIX (places after the point) instead of FLT
    std::optional<bool> Engineering; // the EXP option: exponents in multiples of 3
    std::optional<bool> Hex;
    std::optional<int> Places;
    std::optional<bool> HighPrecision;
    std::optional<bool> LongTerm;
    std::optional<int> ColumnSpace;

    // Reads the keys it knows ("Angle Mode", "Number Form", "Places", "High Precision",
    // "Long Term", "Column Space"); other keys are left to others. False, with the key and the
    // value in problem, for a value it cannot read.
    bool Read(const std::vector<std::pair<std::string, std::string>>& settings,
              std::string& problem);
    // The settings named in other replace these.
    void Override(const TCalcSettings& other);
    // Into the current program and value states.
    void Apply() const;
};

// "on" or "off"; false for anything else.
bool ReadSwitch(const std::string& text, bool& on);
// A whole number within lo ... hi; false for anything else.
bool ReadCount(const std::string& text, int lo, int hi, int& n);

} // namespace quorbel
