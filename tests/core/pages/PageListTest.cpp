/*
 * Tests the page list behind the program tabs. It covers which names a page may take, default
 * names, and when the worksheet tab shows in and out of split mode. It also covers renaming and
 * its messages, the compiler's view through IPageDirectory, the split layout arithmetic and module
 * file names. TPageList keeps two orders: tabs in creation order, with the Sheet tab first outside
 * split mode, and a list with the newest page first. FakeReserved is given to the lists whose
 * tests check reserved names.
 */
#include "pages/ProEdit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quorbel {
namespace {

// A few of the language's reserved names, matched the way the language matches them.
bool FakeReserved(std::string_view name) {
    // The names are stored in capitals and the input is upper-cased before the search, so any mix
    // of case matches.
    static constexpr std::string_view Names[] = {"SIN", "LOG10", "LN", "TRUNC"};
    std::string upper(name);
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return std::find(std::begin(Names), std::end(Names), upper) != std::end(Names);
}

// Gives the tab captions in tab order, which includes the Sheet tab when it shows.
std::vector<std::string> TabNames(const TPageList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.TabCount(); ++i)
        names.push_back(list.Tab(i).Name);
    return names;
}

// Gives the page names in list order, newest first.
std::vector<std::string> ListNames(const TPageList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.ListCount(); ++i)
        names.push_back(list.Page(i).Name);
    return names;
}

using Names = std::vector<std::string>;

TEST(PageListTest, NameChecks) {
    TPageList list(FakeReserved);
    ASSERT_NE(list.CreatePage("Prog", PageKind::Program), nullptr);
    struct Case {
        const char* Name;
        TPageNameCheck Check;
    } cases[] = {
        {"M2", TPageNameCheck::Ok},
        {"_x9", TPageNameCheck::Ok},
        {"Sine", TPageNameCheck::Ok},
        {"prog", TPageNameCheck::Ok}, // tab captions are compared exactly
        {"", TPageNameCheck::Empty},
        {"2M", TPageNameCheck::NotIdentifier},
        {"a b", TPageNameCheck::NotIdentifier},
        {"a.b", TPageNameCheck::NotIdentifier},
        {"../etc", TPageNameCheck::NotIdentifier},
        {"x/y", TPageNameCheck::NotIdentifier},
        {"\xE4x", TPageNameCheck::NotIdentifier},
        {"Sin", TPageNameCheck::Reserved},
        {"sin", TPageNameCheck::Reserved},
        {"log10", TPageNameCheck::Reserved},
        {"Prog", TPageNameCheck::InUse},
        {"Sheet", TPageNameCheck::InUse},
    };
    // "prog" is Ok next to "Prog", but "sin" is Reserved, because tab names compare exactly while
    // reserved names ignore case. "Sheet" is InUse although no page was created under that name.
    for (const auto& c : cases)
        EXPECT_EQ(list.CheckName(c.Name), c.Check) << c.Name;
    // CreatePage applies the same check: it returns null and adds no page unless the name is Ok.
    // Because this loop runs after all the checks, the Ok names are created here.
    for (const auto& c : cases) {
        size_t before = size_t(list.PageCount());
        TPage* page = list.CreatePage(c.Name, PageKind::Program);
        EXPECT_EQ(page != nullptr, c.Check == TPageNameCheck::Ok) << c.Name;
        EXPECT_EQ(size_t(list.PageCount()), before + (page ? 1 : 0)) << c.Name;
    }
}

TEST(PageListTest, FirstPageWithoutSplitBringsTheSheetTab) {
    TPageList list(FakeReserved);
    // Before any page exists, the default name is M2.
    EXPECT_EQ(list.DefaultName(), "M2");
    TPage* m2 = list.NewPage(PageKind::Program);
    ASSERT_NE(m2, nullptr);
    // The first page shows the list and, outside split mode, puts the Sheet tab before it.
    EXPECT_TRUE(list.Shown());
    EXPECT_EQ(TabNames(list), (Names{"Sheet", "M2"}));
    EXPECT_EQ(list.Tab(0).Kind, PageKind::Sheet);

    // Default names fill the smallest free number.
    list.NewPage(PageKind::DataSheet);
    list.NewPage(PageKind::Php);
    EXPECT_EQ(TabNames(list), (Names{"Sheet", "M2", "M3", "M4"}));
    // Closing a page that is not the last one returns false, and the list stays shown.
    ASSERT_TRUE(list.ClosePage(*list.Find("M3")) == false);
    // M3 is free again, so the next default name reuses it even though M4 exists.
    EXPECT_EQ(list.NewPage(PageKind::Program)->Name, "M3");
    // Tabs keep creation order; the list is newest first.
    EXPECT_EQ(TabNames(list), (Names{"Sheet", "M2", "M4", "M3"}));
    EXPECT_EQ(ListNames(list), (Names{"M3", "M4", "M2", "Sheet"}));

    for (const char* name : {"M2", "M4"})
        EXPECT_FALSE(list.ClosePage(*list.Find(name))) << name;
    // Closing the last page returns true, hides the list and takes the Sheet tab with it.
    EXPECT_TRUE(list.ClosePage(*list.Find("M3")));
    EXPECT_FALSE(list.Shown());
    EXPECT_EQ(list.TabCount(), 0);
    EXPECT_EQ(list.PageCount(), 0);
}

TEST(PageListTest, SplitMode) {
    TPageList list;
    // In split mode the first page brings no Sheet tab.
    list.SetSplitMode(true);
    TPage* m2 = list.NewPage(PageKind::Program);
    EXPECT_EQ(TabNames(list), (Names{"M2"}));
    // Leaving split mode brings the worksheet back as the first tab, and entering takes it out.
    list.SetSplitMode(false);
    list.NewPage(PageKind::Program);
    EXPECT_EQ(TabNames(list), (Names{"Sheet", "M2", "M3"}));
    list.SetSplitMode(true);
    EXPECT_EQ(TabNames(list), (Names{"M2", "M3"}));
    // Closing M3 leaves M2, so the call returns false. Closing M2, the last page, returns true and
    // hides the list.
    EXPECT_FALSE(list.ClosePage(*list.Find("M3")));
    EXPECT_TRUE(list.ClosePage(*m2));
    EXPECT_FALSE(list.Shown());
    // Without pages the mode only changes the flag.
    list.SetSplitMode(false);
    EXPECT_EQ(list.TabCount(), 0);
}

TEST(PageListTest, Rename) {
    TPageList list(FakeReserved);
    TPage* page = list.CreatePage("Alpha", PageKind::Program);
    list.CreatePage("Beta", PageKind::Program);
    struct Case {
        const char* Name;
        TRenameResult Result;
        const char* Message;
    } cases[] = {
        {"", TRenameResult::NoName, "No name declared"},
        {"Beta", TRenameResult::Redeclared, "Tab name \"Beta\" redeclared"},
        {"Alpha", TRenameResult::Redeclared, "Tab name \"Alpha\" redeclared"},
        {"SIN", TRenameResult::Redeclared, "Tab name \"SIN\" redeclared"},
        {"Trunc", TRenameResult::Redeclared, "Tab name \"Trunc\" redeclared"},
        {"1x", TRenameResult::NotIdentifier, "Module name already exists"},
        {"a\\b", TRenameResult::NotIdentifier, "Module name already exists"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.Rename(*page, c.Name), c.Result) << c.Name;
        EXPECT_EQ(RenameMessage(c.Result, c.Name), c.Message);
        EXPECT_EQ(page->Name, "Alpha");
    }
    std::string longName(40, 'L');
    // Names longer than 32 characters are accepted. ShortName gives the first 32 characters, while
    // FullName keeps the name the page was created with.
    EXPECT_EQ(list.Rename(*page, longName), TRenameResult::Renamed);
    EXPECT_EQ(page->Name, longName);
    EXPECT_EQ(page->ShortName(), std::string(32, 'L'));
    EXPECT_EQ(page->FullName, "Alpha"); // the module file keeps its name
    EXPECT_EQ(list.TabIndex(*page), 1); // and the tab its place
    // FindPage finds the new name at list index 1, because Beta, created later, comes first in the
    // list. The old name is no longer found.
    EXPECT_EQ(list.FindPage(longName), 1);
    EXPECT_EQ(list.FindPage("Alpha"), -1);
}

TEST(PageListTest, DirectoryGivesTextsInListOrder) {
    struct TFakeEditor : IPageContent {
        std::string Text() const override { return "x:=1\r\n"; }
        void SetText(std::string_view) override {}
    } editor;
    TPageList list;
    TPage* a = list.CreatePage("A", PageKind::Program);
    a->Text = "FUNCTION f\r\n";
    TPage* b = list.CreatePage("B", PageKind::DataSheet);
    b->Content = &editor;
    IPageDirectory& dir = list;
    ASSERT_EQ(dir.PageCount(), 2) << "the worksheet's own tab is no page for the compiler";
    EXPECT_EQ(dir.PageName(0), "B");
    EXPECT_EQ(dir.PageKind(0), TPageKind::DataSheet);
    // Index 0 is B because the list puts the newest page first. The text comes from B's Content,
    // while for A the stored Text is returned as it is.
    EXPECT_EQ(dir.PageText(0), "x:=1\r\n");
    EXPECT_EQ(dir.PageText(1), "FUNCTION f\r\n");
    EXPECT_EQ(dir.PageKind(1), TPageKind::Program);
    EXPECT_EQ(dir.PageEditor(0), nullptr);
    EXPECT_EQ(list.FindPage("A"), 1);
    // FindPage compares case exactly, so "a" does not find A.
    EXPECT_EQ(list.FindPage("a"), -1);
}

TEST(PageListTest, SplitLayout) {
    struct Case {
        int Window;
        double Share;
        int Panel;
        int Grid;
    } cases[] = {
        {300, 0.1, 0, 100},                           // at least 100 pixels
        {1000, 0.5, 0, 500},    {1000, 0.99, 0, 950}, // at most the window less 50
        {1000, 0.99, 120, 830},                       // ... less the docked function panel
        {1000, 0.333, 0, 333},  {120, 0.5, 0, 70},    // a narrow window wins over the 100 pixels
        {40, 0.5, 0, 0},        {800, std::nan(""), 0, 100},
    };
    // The grid width is window times share, raised to at least 100 and then capped at window minus
    // 50 minus panel, with the cap deciding. For example, 1000 × 0.99 = 990 is capped at 1000 − 50
    // − 120 = 830. 120 × 0.5 = 60 is raised to 100 and then capped at 70. With a window of 40 the
    // cap falls below zero and the width is 0. NaN gives 100.
    for (const auto& c : cases) {
        TSplitLayout layout = SplitLayout(c.Window, c.Share, c.Panel);
        EXPECT_EQ(layout.GridWidth, c.Grid) << c.Window << " " << c.Share;
        EXPECT_DOUBLE_EQ(layout.Share, double(c.Grid) / c.Window) << c.Window << " " << c.Share;
    }
    // The share is recomputed from the final width: 300 × 0.1 = 30 is raised to 100, and 100 / 300
    // gives exactly one third.
    EXPECT_EQ(SplitLayout(300, 0.1, 0).Share, 1.0 / 3);
}

TEST(PageListTest, ModuleFileNames) {
    std::string path = "unchanged";
    EXPECT_TRUE(ModuleFilePath("/home/u/modules", "Prog_1", path));
    EXPECT_EQ(path, "/home/u/modules/Prog_1.qbm");
    EXPECT_TRUE(ModuleFilePath("/m/", "M2", path));
    EXPECT_EQ(path, "/m/M2.qbm");
    // A separator is added only when the folder lacks one. Any name that is not an identifier,
    // including one with a path or an extension, is refused, and path is left untouched.
    for (const char* bad : {"", "../x", "a/b", "x.qbm", "2nd", "a b"}) {
        path = "unchanged";
        EXPECT_FALSE(ModuleFilePath("/m", bad, path)) << bad;
        EXPECT_EQ(path, "unchanged");
    }
    struct Case {
        const char* Chosen;
        const char* Saved;
    } cases[] = {
        {"/m/prog", "/m/prog.qbm"},
        {"/m/prog.qbm", "/m/prog.qbm"},
        {"/m/prog.QbM", "/m/prog.QbM"},
        {"/m/prog.txt", "/m/prog.txt.qbm"},
        {"qbm", "qbm.qbm"},
    };
    // An existing .qbm extension is kept in any case, and any other name gets .qbm appended. "qbm"
    // on its own has no dot, so it gets the extension too.
    for (const auto& c : cases)
        EXPECT_EQ(WithModuleExtension(c.Chosen), c.Saved);
}

} // namespace
} // namespace quorbel
