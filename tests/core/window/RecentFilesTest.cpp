/*
 * Checks TRecentFiles, a newest-first list of worksheet paths capped at Capacity entries. The
 * tests cover reading the list from stored line-separated text and writing it back, and how Add
 * and Remove reorder, drop and refuse entries. The last test covers SteppedFontSize, which moves a
 * font size along the size list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "window/RecentFiles.h"

namespace quorbel {
namespace {

using TPaths = std::vector<std::string>;

TEST(RecentFilesTest, StoredTextReadsBackAsTheList) {
    struct TCase {
        const char* Text;
        TPaths Paths;
    };
    // The ten-line case shows that FromText keeps only the first eight paths, the same cap that
    // Add keeps.
    const TCase cases[] = {
        {"", {}},
        {"/a.qbc", {"/a.qbc"}},
        {"/a.qbc\n/b.qbc\n", {"/a.qbc", "/b.qbc"}},
        // Written elsewhere with CR LF, blank lines, a path twice.
        {"/a.qbc\r\n\n/b.qbc\n/a.qbc", {"/a.qbc", "/b.qbc"}},
        {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", {"1", "2", "3", "4", "5", "6", "7", "8"}},
    };
    for (const TCase& c : cases) {
        const TRecentFiles list = TRecentFiles::FromText(c.Text);
        EXPECT_EQ(list.Paths(), c.Paths) << c.Text;
        // Round trip: reading back what Text writes must give the same paths, so nothing Text
        // writes is parsed differently by FromText.
        EXPECT_EQ(TRecentFiles::FromText(list.Text()).Paths(), c.Paths) << c.Text;
    }
}

TEST(RecentFilesTest, NewestFirstWithoutRepeatsAndAtMostEight) {
    TRecentFiles list;
    for (int i = 1; i <= 10; ++i)
        list.Add("/w" + std::to_string(i) + ".qbc");
    ASSERT_EQ(list.Paths().size(), TRecentFiles::Capacity);
    EXPECT_EQ(list.Paths().front(), "/w10.qbc");
    // After ten adds the list runs from /w10 down to /w3, so /w1 and /w2 have fallen off the end.
    EXPECT_EQ(list.Paths().back(), "/w3.qbc");

    list.Add("/w5.qbc"); // opened again: moves to the top, nothing falls off
    EXPECT_EQ(list.Paths().front(), "/w5.qbc");
    EXPECT_EQ(list.Paths().size(), TRecentFiles::Capacity);
    EXPECT_EQ(std::count(list.Paths().begin(), list.Paths().end(), "/w5.qbc"), 1);

    list.Remove("/w5.qbc");
    EXPECT_EQ(list.Paths().front(), "/w10.qbc");
    // Remove shrinks the list and does not bring back a path that fell off earlier.
    EXPECT_EQ(list.Paths().size(), TRecentFiles::Capacity - 1);

    // A line break would split the stored path in two.
    list.Add("/odd\nname.qbc");
    // Neither the path with a line break nor the empty path is added, so the front stays /w10.
    list.Add("");
    EXPECT_EQ(list.Paths().front(), "/w10.qbc");
}

TEST(RecentFilesTest, FontSizeStepsAlongTheList) {
    struct TCase {
        int Size, Steps, Expected;
    };
    // A size on the list steps to its neighbour, so 14 goes to 16 or 12. A size between entries,
    // such as 15, goes to the next entry in the step's direction. Stepping down from 8 or up from
    // 512 stays put, 3 comes up to 8, and zero steps change nothing.
    const TCase cases[] = {
        {14, 1, 16}, {14, -1, 12},  {15, 1, 16}, {15, -1, 14},
        {8, -1, 8},  {512, 1, 512}, {3, -1, 8},  {14, 0, 14},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SteppedFontSize(c.Size, c.Steps), c.Expected) << c.Size << " " << c.Steps;
}

} // namespace
} // namespace quorbel
