// The data sheet reader on arbitrary text, and the reading of data sheet files (plain or
// compressed) on the same bytes.

#include <string>
#include <string_view>

#include "FuzzTargets.h"
#include "calc/Errors.h"
#include "pages/DataSheet.h"
#include "pages/ModuleText.h"
#include "values/Simple.h"

namespace quorbel {

namespace {

// A field of at least one element; either every row a number or every row a field of the
// same length; never more elements than a sheet may make.
std::string ShapeFault(const TNumber& v) {
    if (!v.Has(nkField) || v.Count() < 1) return "the sheet is no field";
    const bool twoD = v.Items[0]->Has(nkField);
    const int cols = twoD ? v.Items[0]->Count() : 1;
    if (int64_t(v.Count()) * cols > MaxDataSheetElements) return "more elements than allowed";
    for (const auto& row : v.Items) {
        if (row->Has(nkField) != twoD) return "rows of both dimensions";
        if (twoD && row->Count() != cols) return "rows of different lengths";
        for (const auto& e : row->Items)
            if (e->Has(nkField)) return "a field inside a row";
        if (!twoD && row->Kind != 0 && !row->Has(nkReal))
            return "an element neither number nor empty";
    }
    return {};
}

} // namespace

TFuzzResult FuzzDataSheet(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TErrorsScope errors;
    const std::string text = DataSheetFileText(bytes);
    if (DataSheetFileText(CompressPageText(text)) != text)
        return {TFuzzOutcome::Fault, "a compressed sheet does not read back"};
    TSimple value;
    const bool ok = ReadDataSheet(text, value);
    const TError e = errors.Get().Pending();
    if (ok != (e.Code == 0))
        return {TFuzzOutcome::Fault, ok ? "error " + std::to_string(e.Code) + " on success"
                                        : "failure without an error"};
    if (std::string fault = ShapeFault(value); !fault.empty()) return {TFuzzOutcome::Fault, fault};
    if (!ok)
        return {TFuzzOutcome::Error, std::to_string(e.Code) + " " + errors.Get().ErrorText(e.Code)};
    return {};
}

} // namespace quorbel
