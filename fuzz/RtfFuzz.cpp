// The rich text reader on arbitrary bytes: what reads must write and read back to the same
// model, and so must the bytes taken as plain text.

#include <string>
#include <string_view>

#include "FuzzTargets.h"
#include "boxes/Rtf.h"

namespace quorbel {

TFuzzResult FuzzRtf(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto roundTrip = [](const TRichText& text, const char* what) -> TFuzzResult {
        TRichText back;
        std::string problem;
        if (!ReadRtf(WriteRtf(text), back, &problem))
            return {TFuzzOutcome::Fault, std::string(what) + " written does not read: " + problem};
        if (!(back == text))
            return {TFuzzOutcome::Fault, std::string(what) + " does not come back:\n" +
                                             DumpRichText(text) + "as\n" + DumpRichText(back)};
        return {};
    };
    TFuzzResult plain = roundTrip(PlainRichText(bytes, TRichFormat{}), "plain text");
    if (plain.Outcome == TFuzzOutcome::Fault) return plain;
    TRichText text;
    std::string problem;
    if (!ReadRtf(bytes, text, &problem)) {
        if (problem.empty()) return {TFuzzOutcome::Fault, "refused without a reason"};
        return {TFuzzOutcome::Error, problem};
    }
    if (text.Paragraphs.empty()) return {TFuzzOutcome::Fault, "no paragraph"};
    return roundTrip(text, "rich text");
}

} // namespace quorbel
