/*
 * Tests the page-text helpers. It checks splitting text into lines on CR, LF or CR LF and joining
 * lines back with CR LF. It checks compressing text into a zlib stream and inflating it again, and
 * reading a module file from the test data folder. It also checks the status and the pending error
 * that each kind of bad stream gives. InflatePageText replaces its output string only on success,
 * so on failure the caller's string keeps its old value.
 */
#include "pages/ModuleText.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calc/Errors.h"

namespace quorbel {
namespace {

// The file is read in binary mode so that CR LF pairs and compressed bytes reach the test
// unchanged. A missing file gives an empty string.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(QUORBEL_TEST_DATA) + "/pages/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModuleTextTest, LinesAndText) {
    using TLines = std::vector<std::string>;
    struct Case {
        const char* Text;
        TLines Lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\rb\r", {"a", "", "b"}},
        {"\r\n\r\n", {"", ""}},
    };
    // A CR right after an LF is a line end of its own, so "a\n\rb\r" gives an empty line between a
    // and b. A final line end adds no empty line.
    for (const auto& c : cases)
        EXPECT_EQ(SplitPageLines(c.Text), c.Lines) << c.Text;
    // JoinPageLines ends every line with CR LF, the last line included.
    EXPECT_EQ(JoinPageLines({"x", "", "y"}), "x\r\n\r\ny\r\n");
}

TEST(ModuleTextTest, RoundTrip) {
    TErrorsScope errors;
    std::string big;
    // Each function is about 40 bytes, so big comes to roughly 800 kilobytes. It must stay within
    // MaxPageTextBytes for the round trip to succeed.
    for (int i = 0; i < 20000; ++i)
        big += "FUNCTION f" + std::to_string(i) + "(x)\r\n  result:=x*" + std::to_string(i) +
               "\r\nEND\r\n";
    for (const std::string& text :
         {std::string(), std::string("x:=1\r\n\r\n  y:=\"a\xE4\"\r\n"), big}) {
        std::string packed = CompressPageText(text);
        // back starts non-empty to show that a successful inflate replaces the text rather than
        // appending to it.
        std::string back = "old";
        ASSERT_TRUE(InflatePageText(packed, back)) << text.size();
        EXPECT_EQ(back, text);
        // Whatever follows the stream in the file is not part of the text.
        back.clear();
        ASSERT_TRUE(InflatePageText(packed + CompressPageText("more") + "junk", back));
        EXPECT_EQ(back, text);
    }
    // None of the successful inflates may leave an error pending.
    EXPECT_FALSE(ErrorPending());
}

// A module file written by another zlib: lines ended by CR LF.
TEST(ModuleTextTest, ReadsModuleFile) {
    std::string packed = ReadFixture("Sample.qbm");
    ASSERT_FALSE(packed.empty());
    std::string text;
    ASSERT_TRUE(InflatePageText(packed, text));
    EXPECT_EQ(SplitPageLines(text).size(), 7u);
    EXPECT_EQ(text.substr(0, 25), "PROGRAM Sample\r\nUSES M2\r\n");
    EXPECT_EQ(text.substr(text.size() - 5), "END\r\n");
}

TEST(ModuleTextTest, BadStreams) {
    std::string packed = CompressPageText("FUNCTION f(a)\r\n  result:=a*a\r\nEND\r\n");
    std::string flipped = packed;
    // An XOR with 0x55 flips four bits of the byte in the middle of the stream.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    std::string header = packed;
    // Replacing the first byte makes the stream header invalid.
    header[0] = 'X';
    struct Case {
        const char* What;
        std::string Data;
        TModuleTextStatus Status;
    } cases[] = {
        {"plain text", "PROGRAM x\r\n", TModuleTextStatus::Corrupt},
        {"bad header", header, TModuleTextStatus::Corrupt},
        {"damaged data", flipped, TModuleTextStatus::Corrupt},
        {"empty", "", TModuleTextStatus::Truncated},
        {"cut short", packed.substr(0, packed.size() - 6), TModuleTextStatus::Truncated},
        {"too large", CompressPageText(std::string(MaxPageTextBytes + 1, ' ')),
         TModuleTextStatus::TooLarge},
    };
    // Empty input and a stream cut short both read as Truncated. Bytes that do not form a valid
    // stream read as Corrupt, whether they are plain text, a bad header or damaged data.
    for (const auto& c : cases) {
        TErrorsScope errors;
        std::string text = "kept";
        TModuleTextStatus status = TModuleTextStatus::Ok;
        EXPECT_FALSE(InflatePageText(c.Data, text, &status)) << c.What;
        EXPECT_EQ(status, c.Status) << c.What;
        EXPECT_EQ(text, "kept") << c.What;
        EXPECT_TRUE(ErrorPending()) << c.What;
        // The free text of the pending error must match the text of the status.
        EXPECT_EQ(errors.Get().ErrorText(ErrFreeText), ModuleTextStatusText(c.Status));
    }
    std::string exact;
    // A text of exactly MaxPageTextBytes still inflates; the case above, one byte longer, is
    // TooLarge.
    EXPECT_TRUE(InflatePageText(CompressPageText(std::string(MaxPageTextBytes, ' ')), exact));
    EXPECT_EQ(exact.size(), MaxPageTextBytes);
}

} // namespace
} // namespace quorbel
