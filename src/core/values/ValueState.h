#pragma once
// Process-wide settings of the values unit and the display settings the arithmetic and the
// number formatter read. One instance is current; tests install a fresh one with
// TValueStateScope so that a changed angle mode or precision never leaks into the next test.

#include <atomic>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorbel {

class TNumber;

// Mantissa and exponent text of a number as the result formatter writes it; the exponent is
// empty when there is none.
struct TRealText {
    std::string Mantissa;
    std::string Exponent;
};
using TRealFormatter = TRealText (*)(double x);

// The debugger's trace list listens here for changes of values it shows.
class IValueTrace {
public:
    virtual ~IValueTrace() = default;
    // Called after a traced value (DebugFlags bit 2) was set or assigned.
    virtual void ValueChanged(const TNumber& value) = 0;
};

// The display settings at one moment, as plain values: what a formatting call works with.
struct TDisplayMode {
    bool FltMode = true;
    int FixPlaces = 2;
    int FltPlaces = 6;
    int Places = 6;
    bool EngMode = false;
    bool HexMode = false;
};

// Settings of the FIX/FLT/EXP/HEX buttons and the places box. Written by the main window,
// read by the formatter and by the text join on the calculation thread.
struct TDisplaySettings {
    std::atomic<bool> FltMode{true};
    std::atomic<int> FixPlaces{2};
    std::atomic<int> FltPlaces{6};
    std::atomic<int> Places{6};
    std::atomic<bool> EngMode{false};
    std::atomic<bool> HexMode{false};
    std::atomic<int> MaxPlaces{15};

    TDisplayMode Load() const {
        return {FltMode.load(), FixPlaces.load(), FltPlaces.load(),
                Places.load(),  EngMode.load(),   HexMode.load()};
    }
};

struct TValueState {
    TValueState();
    TValueState(const TValueState&) = delete;
    TValueState& operator=(const TValueState&) = delete;

    // Precision of high-precision numbers; LargeLimbs follows LargeDigits.
    int32_t LargeDigits = 24;
    int32_t LargeLimbs = 7;
    void SetLargeDigits(int32_t digits);

    // When on, number literals are read as high-precision numbers.
    std::atomic<bool> HighPrecisionMode{false};

    // Seed table of high-precision division: entry i - 1000 is 1e6 / i for i = 1000 ... 10000.
    std::vector<double> Reciprocals;

    // DEG (false) or RAD (true); the program starts in RAD.
    std::atomic<bool> AngleRadians{true};
    // Set by the evaluator while it computes a table definition; changes how fields combine.
    bool TableMode = false;

    TDisplaySettings Display;

    // The one pseudo-random generator of rnd and urnd, seeded from the clock.
    std::mt19937_64 Random;

    // The result formatter writes numbers for the text join and str; until the display unit
    // installs its own, a plain 15-digit form is used (see NumberText in Simple.h).
    TRealFormatter RealFormatter = nullptr;

    IValueTrace* Trace = nullptr;
};

TValueState& ValueState();

// Installs a fresh value state for its lifetime and puts the previous one back after.
class TValueStateScope {
public:
    TValueStateScope();
    ~TValueStateScope();
    TValueStateScope(const TValueStateScope&) = delete;
    TValueStateScope& operator=(const TValueStateScope&) = delete;
    TValueState& State() { return own_; }

private:
    TValueState own_;
    TValueState* previous_;
};

} // namespace quorbel
