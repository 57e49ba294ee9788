// The rich text of text boxes: hand-made files read into the model (NAME.rtf beside
// NAME.expected, the model's dump), models written and read back unchanged, and the limits the
// reader holds outside bytes to.

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "boxes/Rtf.h"

namespace quorbel {
namespace {

const std::filesystem::path Corpus = std::filesystem::path(QUORBEL_TEST_DATA) / "boxes/rtf";

// Reads in binary mode so the bytes reach the comparison unchanged. A file that cannot be opened
// yields an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Rtf, HandMadeFilesReadAsExpected) {
    int count = 0;
    // Files other than .rtf, including the .expected ones, are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(Corpus)) {
        if (entry.path().extension() != ".rtf") continue;
        std::filesystem::path expected = entry.path();
        expected.replace_extension(".expected");
        ++count;
        TRichText text;
        std::string problem;
        // problem receives the reader's explanation when reading fails.
        ASSERT_TRUE(ReadRtf(ReadFile(entry.path()), text, &problem)) << entry.path() << problem;
        EXPECT_EQ(DumpRichText(text), ReadFile(expected)) << entry.path();
        // What the writer makes of it reads back the same.
        TRichText again;
        ASSERT_TRUE(ReadRtf(WriteRtf(text), again)) << entry.path();
        EXPECT_EQ(again, text) << entry.path() << "\n" << WriteRtf(text);
    }
    // At least five files must be found, so an empty or misplaced corpus cannot pass with no
    // checks.
    EXPECT_GE(count, 5);
}

// Arguments follow the struct's order: font, size in half points, bold, italic, underline, color.
TRichFormat Format(std::string font, int halfPoints, bool b, bool i, bool u, uint32_t color) {
    return {std::move(font), halfPoints, b, i, u, color};
}

TEST(Rtf, ModelsRoundTrip) {
    const TRichFormat plain = Format("Arial", 20, false, false, false, 0);
    // Cases cover a lone empty paragraph, the characters RTF must escape (tab, braces, backslash),
    // an empty paragraph between two others, a semicolon inside a font name, two fonts in one
    // paragraph, non-ASCII text and each alignment.
    const TRichText cases[] = {
        {{TRichParagraph{}}},
        {{TRichParagraph{{{"NEW TEXT BOX", plain}}, raLeft}}},
        {{TRichParagraph{{{"a\tb {c} \\d", plain}}, raRight}, TRichParagraph{},
          TRichParagraph{{{"second", Format("Times New Roman", 28, true, true, true, 0x0000FF)},
                          {" third", Format("Courier;New", 9, false, true, false, 0xFF8000)}},
                         raCenter}}},
        {{TRichParagraph{{{"caf\xC3\xA9 \xE2\x82\xAC \xCE\xBB \xF0\x9F\x98\x80 \xE2\x80\x94",
                           Format("Symbol", 3276, false, false, false, 0xFFFFFF)}},
                         raJustify}}},
    };
    for (const TRichText& t : cases) {
        const std::string rtf = WriteRtf(t);
        TRichText back;
        ASSERT_TRUE(ReadRtf(rtf, back)) << rtf;
        EXPECT_EQ(back, t) << rtf << "\n" << DumpRichText(back);
    }
}

TEST(Rtf, PlainTextBecomesParagraphs) {
    const TRichFormat f;
    // Both "\r\n" and "\n" end a paragraph, giving four paragraphs with an empty third.
    // RichPlainText joins them with "\n", so the CRLF does not come back.
    const TRichText t = PlainRichText("one\r\ntwo\n\nthree", f);
    ASSERT_EQ(t.Paragraphs.size(), 4u);
    EXPECT_EQ(RichPlainText(t), "one\ntwo\n\nthree");
    EXPECT_TRUE(t.Paragraphs[2].Runs.empty());
}

// The "\rtf1" group counts toward RtfMaxDepth, so RtfMaxDepth - 1 more braces reach the limit and
// one more is refused. Input cut short, or followed by extra closing braces, still reads.
TEST(Rtf, OutsideBytesAreBounded) {
    struct {
        const char* Name;
        std::string Bytes;
        bool Read;
    } const cases[] = {
        {"no rich text", "hello", false},
        {"empty", "", false},
        {"nesting at the limit", "{\\rtf1" + std::string(RtfMaxDepth - 1, '{') + "x}", true},
        {"nesting too deep", "{\\rtf1" + std::string(RtfMaxDepth, '{') + "x}", false},
        {"number too long", "{\\rtf1\\fs12345678901 x}", false},
        {"control word too long", "{\\rtf1\\" + std::string(40, 'a') + " x}", false},
        {"cut inside an escape", "{\\rtf1 x\\'4", true},
        {"cut after a backslash", "{\\rtf1 x\\", true},
        {"stray closing braces", "{\\rtf1 x}}}}", true},
    };
    for (const auto& c : cases) {
        TRichText t;
        EXPECT_EQ(ReadRtf(c.Bytes, t), c.Read) << c.Name;
    }
    // Each "\red1;" adds a color table entry, three times RtfMaxTableEntries in all. The read
    // still succeeds, and \cf2000 leaves the run's color at 0.
    std::string many = "{\\rtf1{\\colortbl;";
    for (int i = 0; i < 3 * RtfMaxTableEntries; ++i)
        many += "\\red1;";
    many += "}\\cf2000 x}";
    TRichText t;
    ASSERT_TRUE(ReadRtf(many, t));
    EXPECT_EQ(t.Paragraphs[0].Runs[0].Format.Color, 0u);
}

} // namespace
} // namespace quorbel
