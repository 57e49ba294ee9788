/*
 * Read fills only the fields whose keys appear, Override copies another set's engaged fields over
 * these, and Apply writes each engaged field into the shared value and program states, leaving the
 * rest as they are.
 */
#include "engine/CalcSettings.h"

#include <algorithm>
#include <charconv>

#include "display/Format.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {

bool ReadSwitch(const std::string& text, bool& on) {
    if (text != "on" && text != "off") return false;
    on = text == "on";
    return true;
}

bool ReadCount(const std::string& text, int lo, int hi, int& n) {
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, n);
    // The whole text must parse: "12x" stops short of end and fails, and from_chars refuses a
    // leading '+' or space.
    return r.ec == std::errc() && r.ptr == end && n >= lo && n <= hi;
}

bool TCalcSettings::Read(const std::vector<std::pair<std::string, std::string>>& settings,
                         std::string& problem) {
    // Unknown keys leave ok true and are skipped; a repeated key overwrites the earlier value.
    for (const auto& [key, value] : settings) {
        bool on = false;
        int n = 0;
        bool ok = true;
        if (key == "Angle Mode") {
            ok = value == "DEG" || value == "RAD";
            Radians = value == "RAD";
        } else if (key == "Number Form") {
            // All three flags become engaged whichever form is named, so "float" sets all three to
            // false rather than leaving them unnamed.
            ok = value == "float" || value == "fixed" || value == "eng" || value == "hex";
            Fix = value == "fixed";
            Engineering = value == "eng";
            Hex = value == "hex";
        } else if (key == "Places") {
            ok = ReadCount(value, 0, 255, n);
            Places = n;
        } else if (key == "High Precision") {
            ok = ReadSwitch(value, on);
            HighPrecision = on;
        } else if (key == "Long Term") {
            ok = ReadSwitch(value, on);
            LongTerm = on;
        } else if (key == "Column Space") {
            ok = ReadCount(value, 2, 255, n);
            ColumnSpace = n;
        }
        // Fields are set before this check, so a rejected value still leaves its field engaged,
        // and later pairs are not read.
        if (!ok) {
            problem = key + " = " + value;
            return false;
        }
    }
    return true;
}

void TCalcSettings::Override(const TCalcSettings& o) {
    auto take = [](auto& mine, const auto& theirs) {
        // Engagement decides, not the value: o.Radians holding false still replaces Radians
        // holding true, while an empty o.Places keeps the current Places.
        if (theirs) mine = theirs;
    };
    take(Radians, o.Radians);
    take(Fix, o.Fix);
    take(Engineering, o.Engineering);
    take(Hex, o.Hex);
    take(Places, o.Places);
    take(HighPrecision, o.HighPrecision);
    take(LongTerm, o.LongTerm);
    take(ColumnSpace, o.ColumnSpace);
}

void TCalcSettings::Apply() const {
    TValueState& values = ValueState();
    TProgramState& state = ProgramState();
    if (HighPrecision) {
        values.HighPrecisionMode = *HighPrecision;
        SetHighPrecisionPlaces(*HighPrecision);
    }
    if (Radians) values.AngleRadians = *Radians;
    const TDisplaySettings& d = values.Display;
    // The display mode is always set; each part not named comes from the current display, and Fix
    // defaults to !FltMode.
    SetDisplayMode(Fix.value_or(!d.FltMode), Engineering.value_or(d.EngMode.load()),
                   Hex.value_or(d.HexMode.load()));
    if (Places) SetPlaces(*Places);
    if (LongTerm) state.LongTerm = *LongTerm;
    // Read only accepts 2 or more, but a value set directly, such as 0, is raised to 2 here.
    if (ColumnSpace) state.ColumnSpace = std::max(2, *ColumnSpace);
}

} // namespace quorbel
