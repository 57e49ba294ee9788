#pragma once
// The bodies of the fuzz targets. The libFuzzer entry points call them and abort on a fault;
// robust_tests replays the kept inputs through the very same functions with the ordinary
// build, so a crasher found once stays a test for good.
//
// Each target runs with a fresh error record and program state and answers how the input
// ended: read (Ok), refused with a clear error (Error), or a broken promise of the code under
// test (Fault: a failure without an error, an error without a failure, a round trip that does
// not come back, a page changed by a refused edit, a malformed token stream).

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorbel {

enum class TFuzzOutcome : uint8_t { Ok, Error, Fault };

struct TFuzzResult {
    TFuzzOutcome Outcome = TFuzzOutcome::Ok;
    std::string Detail; // the error or the fault; empty for Ok
};

// Bytes as the page text form; what reads must write and read back to the same page.
TFuzzResult FuzzPageText(const uint8_t* data, size_t size);

// A page built from the bytes, routed and scanned twice. Byte 0 chooses how the rest becomes
// a page (page text, or raw cells in a small rectangle) and the calculation switches.
TFuzzResult FuzzRecognition(const uint8_t* data, size_t size);

// The number readers on arbitrary text: ParseDigits in a chosen radix, ReadNumber in both
// modes, the "$" literals from a chosen start, and the radix forms of what reads.
TFuzzResult FuzzNumbers(const uint8_t* data, size_t size);

// Outside text pasted into a page with content at a chosen cursor (or the page's own cells
// copied and pasted back), then the page text writer and reader.
TFuzzResult FuzzClipboard(const uint8_t* data, size_t size);

// A whole calculation by the driver on the synchronous host, with a budget of break polls.
// Byte 0: calculation switches; then page text (with its settings and program sections), or
// raw cells as the recognition target reads them. The page may be calculated twice.
TFuzzResult FuzzCalculation(const uint8_t* data, size_t size);

// Program pages compiled and run with a budget of break polls. Byte 0: switches; then the
// worksheet as page text, a 0 byte, the text of program page m, a 0 byte, program page n. With
// the compare switch the page runs again without the evaluator's fast form: both must agree.
TFuzzResult FuzzProgram(const uint8_t* data, size_t size);

// What a PHP script echoes, read as the answer of a call: each kind of answer comes from the
// texts that make it and carries what it promises (a script error its message without tags
// or line breaks, a field or a value with no error, a failure with one).
TFuzzResult FuzzPhpAnswer(const uint8_t* data, size_t size);

// A data sheet read as a field from the bytes as its file would give them: the field must be
// rectangular once it is two-dimensional, and a failure must come with its error.
TFuzzResult FuzzDataSheet(const uint8_t* data, size_t size);

// Bytes read as the rich text of a text box: what reads must write and read back to the same
// model, and so must the bytes taken as plain text.
TFuzzResult FuzzRtf(const uint8_t* data, size_t size);

// Bytes opened as a worksheet file: read, its boxes made live and laid out on the page as
// the window lays them out, then written from the live list and read back.
TFuzzResult FuzzWorksheetFile(const uint8_t* data, size_t size);

// The recognition target's raw cells (switches as its byte 0) written into page.
class TEditText;
void BuildRawPageForFuzz(TEditText& page, uint8_t switches, const uint8_t* data, size_t size);

// "ok", "error: <detail>" or "FAULT: <detail>".
std::string DescribeFuzzResult(const TFuzzResult& result);

// The target of a name ("worksheet_file", "page_text", "recognition", "numbers", "clipboard",
// "calculation", "program", "data_sheet", "php_answer"); null for others.
using TFuzzTarget = TFuzzResult (*)(const uint8_t*, size_t);
TFuzzTarget FuzzTargetByName(const std::string& name);

} // namespace quorbel
