// What a PHP script echoes, read as the answer of a call: an error of the script, a value, a
// field by the data sheet rules, or nothing.

#include <string>
#include <string_view>

#include "FuzzTargets.h"
#include "calc/Errors.h"
#include "pages/PhpCall.h"
#include "values/Simple.h"

namespace quorbel {

namespace {

// The word is matched anywhere in the text, so callers pass an already upper-cased text and an
// upper-case word.
bool Holds(std::string_view upper, std::string_view word) {
    return upper.find(word) != std::string_view::npos;
}

// The promises of each kind of answer: which texts make it, and what it carries.
std::string AnswerFault(std::string_view text, bool ok, const TPhpAnswer& answer,
                        const TNumber& value, bool errorPending) {
    // Only ASCII letters are upper-cased, so "Warning" and "error" match while other bytes stay as
    // they are.
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Any "ERROR" or "WARNING" anywhere, or a bold NOTICE tag, makes the text a script error; for
    // example "Warning: x" counts.
    const bool scriptError =
        Holds(upper, "ERROR") || Holds(upper, "WARNING") || Holds(upper, "<B>NOTICE</B>");
    const bool separated = text.find_first_of(",;") != std::string_view::npos;
    using K = TPhpAnswer::TKind;
    // The answer must be of kind Error exactly when the text looks like a script error.
    if (scriptError != (answer.Kind == K::Error)) return "a script error missed or made up";
    // "ARRAY" is judged only without a script error: the kind is ArrayError exactly when the text
    // holds it.
    if (!scriptError && Holds(upper, "ARRAY") != (answer.Kind == K::ArrayError))
        return "an array answer missed or made up";
    switch (answer.Kind) {
    case K::Error:
        if (ok || errorPending) return "a script error read as an answer";
        if (answer.Message.find_first_of("<\r\n") != std::string::npos)
            return "a tag or a line break left in the script's message";
        if (answer.Line < 0) return "a negative script line";
        if (answer.Line > 0 && answer.Message.find("on line") == std::string::npos)
            return "a script line without \"on line\"";
        return {};
    case K::ArrayError:
    case K::Empty:
        if (ok || errorPending) return "no answer read as one";
        return {};
    case K::Field:
        if (!separated) return "a field without separators";
        // A field must either succeed with no pending error or fail with one; equal flags break
        // that.
        if (ok == errorPending) return ok ? "a field with an error" : "a failure without an error";
        if (ok && !value.Has(nkField)) return "a field answer that is no field";
        return {};
    case K::Value:
        if (separated) return "a value with separators";
        if (!ok || errorPending) return "a value answer that failed";
        if (value.Has(nkField) || value.Kind == 0) return "a value answer without a value";
        return {};
    }
    // Reached only when Kind holds a value outside the listed kinds.
    return "an answer of no kind";
}

} // namespace

TFuzzResult FuzzPhpAnswer(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A fresh error record, so the pending error read below comes from this read alone.
    TErrorsScope errors;
    TPhpAnswer answer;
    TSimple value;
    const bool ok = ReadPhpAnswer(text, answer, value);
    const TError e = errors.Get().Pending();
    if (std::string fault = AnswerFault(text, ok, answer, value, e.Code != 0); !fault.empty())
        return {TFuzzOutcome::Fault, fault};
    // Faults are reported before errors, and a pending error comes before a bare failure.
    if (e.Code != 0)
        return {TFuzzOutcome::Error, std::to_string(e.Code) + " " + errors.Get().ErrorText(e.Code)};
    if (!ok) return {TFuzzOutcome::Error, answer.Message.empty() ? "no answer" : answer.Message};
    return {};
}

} // namespace quorbel
