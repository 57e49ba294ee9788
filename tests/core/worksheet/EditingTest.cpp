// The editing operations on pages written in the page text form. A fixture in
// tests/data/worksheet/editing holds the page before the edit and, after a line "%% after", the
// page the edit must leave; a fixture without that line is a refused edit, and the page must
// then be byte-identical to before.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "TestFeedback.h"
#include "calc/Errors.h"
#include "recognition/Router.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::Snapshot;

class TEditingFeedback final : public IFeedback {
public:
    void Beep() override { ++Beeps; }
    void Message(const std::string& text) override { Messages.push_back(text); }
    void CellsChanged(int, int, int, int) override {}
    void Status(const std::string& text) override { Statuses.push_back(text); }

    int Beeps = 0;
    std::vector<std::string> Messages;
    std::vector<std::string> Statuses;
};

class TEditCounter final : public IEditObserver {
public:
    void PageEdited(TEditEvent event) override {
        ++(event == TEditEvent::CellsMoved ? Moves : UndoSteps);
    }
    int Moves = 0;
    int UndoSteps = 0;
};

struct TFixture {
    std::string Before;
    std::string After;
    bool Changes = false;
};

TFixture LoadFixture(const std::string& name) {
    std::ifstream in(std::string(QUORBEL_TEST_DATA) + "/worksheet/editing/" + name + ".txt",
                     std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::string mark = "%% after\n";
    TFixture f;
    const size_t at = all.find(mark);
    if (at == std::string::npos) {
        f.Before = all;
        return f;
    }
    f.Before = all.substr(0, at);
    f.After = all.substr(at + mark.size());
    f.Changes = true;
    return f;
}

class EditingTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope state;
    TEditingFeedback feedback;
    std::unique_ptr<TEditText> page = test::NewPage(feedback);
    TRouter router{*page};
    TEditCounter counter;

    void SetUp() override {
        state.State().ColumnSpace = 2;
        page->Blocks = &router;
        page->EditObserver = &counter;
    }

    void Load(const std::string& text) {
        TPageTextError error;
        ASSERT_TRUE(ReadPageText(text, *page, nullptr, &error))
            << error.Line << ":" << error.Column << " " << error.Message;
    }
};

using TEdit = std::function<void(TEditText&)>;

TEdit Type(uint8_t ch) {
    return [ch](TEditText& p) {
        int col = p.CursorCol;
        p.WriteChar(ch, p.CursorCol, p.CursorRow, &col);
    };
}

TEdit Root(int right, int top, int bottom) {
    return [=](TEditText& p) {
        p.RootAnchorCol = p.CursorCol;
        p.RootAnchorRow = p.CursorRow;
        p.RootArea = {p.CursorCol + 1, top, right, bottom};
        p.CreateRoot();
    };
}

const TEdit InsertCell = [](TEditText& p) { p.InsertCell(); };
const TEdit InsertRow = [](TEditText& p) { p.InsertRow(); };
const TEdit DeleteCell = [](TEditText& p) { p.DeleteCell(); };
const TEdit DeleteRow = [](TEditText& p) { p.DeleteRow(); };
const TEdit FractionBar = [](TEditText& p) { p.DrawFractionBar(); };

struct TEditCase {
    const char* Fixture;
    int Col, Row; // the cursor
    TEdit Edit;
    int Beeps = 0;
    const char* Message = nullptr;
    const char* Status = nullptr;
};

constexpr const char* TooManyRoots = "To many roots, maximum of 7 levels allows";

const TEditCase EditCases[] = {
    // Typing over the free end of a bar lengthens the bar; over its free start the text moves.
    {"type-right-of-numerator", 5, 0, Type('c')},
    {"type-right-of-denominator", 5, 2, Type('e')},
    {"type-left-of-numerator", 2, 0, Type('x')},
    // Insert before a formula moves it and the formula that stands close after it.
    {"insert-moves-neighbour", 0, 0, InsertCell},
    // Insert inside a formula before a fraction takes numerator and denominator along.
    {"insert-before-fraction", 0, 1, InsertCell},
    {"insert-in-radicand", 4, 0, InsertCell},
    {"insert-beside-tall-bracket", 0, 1, InsertCell},
    // The neighbour of the numerator moves before the bar row's neighbour hits the page edge:
    // the whole insertion is undone.
    {"make-room-refused", 0, 1, InsertCell, 1},
    {"delete-in-numerator", 4, 0, DeleteCell},
    {"delete-on-bar", 3, 1, DeleteCell},
    {"delete-on-bar-refused", 3, 1, DeleteCell, 1},
    {"delete-cell-last-column", 0, 0, DeleteCell},
    {"insert-row-bar", 0, 1, InsertRow, 1},
    {"insert-row-bar", 3, 2, InsertRow, 1},
    {"insert-row-numerator", 0, 0, InsertRow},
    {"insert-row-root-moves", 0, 1, InsertRow},
    // A root whose area runs across the new row, or reaches the last row, stays as it is.
    {"insert-row-tears-root", 0, 2, InsertRow, 1},
    {"insert-row-tears-root", 0, 3, InsertRow, 1},
    {"insert-row-root-at-bottom", 0, 0, InsertRow, 1},
    {"insert-row-last-row-full", 0, 0, InsertRow, 1},
    {"delete-row", 0, 1, DeleteRow},
    {"delete-row-denominator", 0, 2, DeleteRow, 1},
    {"delete-row-denominator", 0, 1, DeleteRow, 1},
    {"delete-row-last-row", 0, 0, DeleteRow},
    {"overwrite-tall-middle", 1, 1, Type('y')},
    {"integral-template", 2, 1, [](TEditText& p) { p.WriteIntegralTemplate(2, 1); }},
    {"tall-paren", 2, 1,
     [](TEditText& p) { p.WriteTallSign(TallSigns::ParenLeft, 1, p.CursorCol); }},
    // Writing over a middle piece replaces the whole sign.
    {"tall-replace", 1, 1,
     [](TEditText& p) { p.WriteTallSign(TallSigns::BraceLeft, 1, p.CursorCol); }},
    {"tall-bracket-blocked", 2, 1,
     [](TEditText& p) { p.WriteTallSign(TallSigns::BracketLeft, 1, p.CursorCol); }, 1},
    {"bar-short", 2, 1, FractionBar},
    {"bar-under-text", 4, 1, FractionBar},
    {"bar-extends", 3, 1, FractionBar},
    {"bar-page-locked", 2, 1, FractionBar, 1, nullptr,
     "Page Locked : unlock page on menu <Option - Page Lock>"},
    {"root-new", 2, 0, Root(4, 0, 0)},
    {"root-nested", 1, 0, Root(3, 0, 0)},
    // An eighth root inside the seven, and one around them.
    {"roots-seven", 8, 0, Root(9, 0, 0), 0, TooManyRoots},
    {"roots-seven", 0, 0, Root(9, 0, 0), 0, TooManyRoots},
    // The inner sign already has an area; the refused wider one must not cost it that area.
    {"root-larger-than-parent", 2, 0, Root(4, 0, 0), 0,
     "The range can not be larger than the parent root area"},
    {"remark-root", 2, 0, [](TEditText& p) { p.ToggleRemark(); }},
    // Bars, three-row pieces and lowered cells keep their place on the line.
    {"script-selection", 0, 0,
     [](TEditText& p) {
         const TRect all{0, 0, 4, 0};
         p.ToggleScript(true, &all);
     }},
    {"unlocked-toggle", 0, 0,
     [](TEditText& p) {
         p.ToggleUnlocked({1, 1, 2, 1});
     }},
};

TEST_F(EditingTest, EditsLeaveThePageAsTheFixtureSays) {
    for (const TEditCase& c : EditCases) {
        SCOPED_TRACE(::testing::Message() << c.Fixture << " at " << c.Col << "," << c.Row);
        const TFixture fixture = LoadFixture(c.Fixture);
        Load(fixture.Before);
        page->CursorCol = c.Col;
        page->CursorRow = c.Row;
        feedback = {};
        const auto before = Snapshot(*page);
        // An edit never breaks a formula that could be read before it.
        const bool routed = TRouter(*page).RouteAll();
        Errors().ClearErrorAll();
        Load(fixture.Before); // routing marked the cells
        page->CursorCol = c.Col;
        page->CursorRow = c.Row;

        c.Edit(*page);

        // A calculation looks no further than the extents: every edit keeps them beyond the
        // last used cell.
        EXPECT_TRUE(page->ExtentsCover()) << page->UsedCol << "," << page->UsedRow;
        if (fixture.Changes)
            EXPECT_EQ(WritePageText(*page), fixture.After);
        else
            EXPECT_TRUE(Snapshot(*page) == before) << WritePageText(*page);
        EXPECT_EQ(feedback.Beeps, c.Beeps);
        EXPECT_EQ(feedback.Messages,
                  c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
        EXPECT_EQ(feedback.Statuses,
                  c.Status ? std::vector<std::string>{c.Status} : std::vector<std::string>{});
        EXPECT_TRUE(std::all_of(page->MoveMarks.begin(), page->MoveMarks.end(),
                                [](uint8_t m) { return m == 0; }));
        if (routed) {
            Errors().ClearErrorAll();
            EXPECT_TRUE(TRouter(*page).RouteAll()) << WritePageText(*page);
        }
    }
}

TEST_F(EditingTest, BarCellsStayOnThePage) {
    // Row 0 and row 255 have only one neighbour; column 255 leaves the cursor nowhere to go.
    struct Case {
        int col, row;
        bool ok;
        int above, below; // rows that must get BarBelow / BarAbove, -1 for none
    } cases[] = {
        {3, 0, true, -1, 1},
        {3, 255, true, 254, -1},
        {3, 9, true, 8, 10},
        {255, 9, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.col << "," << c.row);
        page->Reset();
        feedback = {};
        const auto before = Snapshot(*page);
        EXPECT_EQ(page->WriteBarCell(c.col, c.row), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(Snapshot(*page) == before);
            EXPECT_EQ(feedback.Beeps, 1);
            continue;
        }
        EXPECT_EQ(page->Cell(c.col, c.row).Flags(), XF::SymbolFont | XF::FractionBar);
        EXPECT_EQ(page->CursorCol, c.col + 1);
        for (int row = std::max(c.row - 1, 0); row <= std::min(c.row + 1, 255); ++row) {
            if (row == c.row) continue;
            const uint32_t expected = row == c.above ? XF::BarBelow : XF::BarAbove;
            EXPECT_EQ(page->Cell(c.col, row).Flags(), expected) << row;
        }
        EXPECT_EQ(feedback.Beeps, 0);
    }

    // A bar asked for left of column 0 opens that column first.
    Load("\nab\n");
    int shifted = 0;
    ASSERT_TRUE(page->WriteBarCell(-1, 1, &shifted));
    EXPECT_EQ(shifted, 1);
    EXPECT_EQ(WritePageText(*page), "\n\u2500ab\n");

    // The bar key works only where a bar has rows above and below it.
    for (int row : {0, 255}) {
        Load("x\n");
        feedback = {};
        const auto before = Snapshot(*page);
        page->CursorCol = 3;
        page->CursorRow = row;
        page->DrawFractionBar();
        EXPECT_TRUE(Snapshot(*page) == before);
        EXPECT_EQ(feedback.Beeps, 1);
    }
}

TEST_F(EditingTest, PageLockRefusesEveryMove) {
    struct Case {
        const char* name;
        TEdit edit;
        bool message;
    } cases[] = {
        {"InsertCell", InsertCell, true},
        {"InsertRow", InsertRow, true},
        {"DeleteCell", DeleteCell, true},
        {"DeleteRow", DeleteRow, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("x=1\ny=2\n@@ unlocked\n###\n");
        page->PageLocked = true;
        page->CursorCol = 0;
        page->CursorRow = 0;
        feedback = {};
        const auto before = Snapshot(*page);
        c.edit(*page);
        EXPECT_TRUE(Snapshot(*page) == before);
        EXPECT_EQ(feedback.Beeps, 1);
        const std::vector<std::string> expected{"Page locked ! Remove Page Lock, then repeat"};
        EXPECT_EQ(feedback.Messages, c.message ? expected : std::vector<std::string>{});
    }
    EXPECT_EQ(counter.Moves, 0);
}

TEST_F(EditingTest, ObserverHearsMovesAndUndoSteps) {
    Load("\nx=1\n");
    page->CursorCol = 0;
    page->CursorRow = 1;
    ASSERT_TRUE(page->InsertCell());
    EXPECT_EQ(counter.Moves, 1);
    EXPECT_EQ(counter.UndoSteps, 0);

    // Each bar cell is a typing advance of its own.
    page->CursorCol = 5;
    page->DrawFractionBar();
    EXPECT_EQ(WritePageText(*page), "\n x=1\u2500\u2500\u2500\n");
    EXPECT_EQ(counter.UndoSteps, 3);

    page->SetPageLock(true);
    EXPECT_TRUE(page->PageLocked);
    page->ToggleUnlocked({0, 0, 0, 0});
    EXPECT_EQ(counter.UndoSteps, 5);
    EXPECT_EQ(counter.Moves, 1);
}

TEST_F(EditingTest, WithoutTheRouterAnInsertThatMovesAFormulaFails) {
    page->Blocks = nullptr;
    Load("x=1\n");
    const auto before = Snapshot(*page);
    page->CursorCol = 0;
    page->CursorRow = 0;
    EXPECT_FALSE(page->InsertCell());
    EXPECT_TRUE(Snapshot(*page) == before);
    // Nothing to move is no failure.
    page->CursorRow = 4;
    EXPECT_TRUE(page->InsertCell());
    // DeleteCell falls back to the cursor row.
    page->CursorRow = 0;
    EXPECT_TRUE(page->DeleteCell());
    EXPECT_EQ(WritePageText(*page), "=1\n");
}

TEST_F(EditingTest, ScriptPanelOnTheCursorCell) {
    Load("xa\n");
    page->CursorCol = 1;
    page->CursorRow = 0;
    EXPECT_FALSE(page->ToggleScript(false));
    EXPECT_EQ(WritePageText(*page), "x\u2090\n"); // a lowered
    EXPECT_EQ(page->ScriptMode, 0);
    // Raising a lowered cell is refused: one script flag at a time.
    EXPECT_FALSE(page->ToggleScript(true));
    EXPECT_EQ(WritePageText(*page), "x\u2090\n");
    EXPECT_FALSE(page->ToggleScript(false));
    EXPECT_EQ(WritePageText(*page), "xa\n");
    page->CursorCol = 2;
    EXPECT_TRUE(page->ToggleScript(true));
    EXPECT_EQ(page->ScriptMode, 2);
}

// Edits pile up at random places in a small corner of the page, so that they move, overwrite and
// push one another's cells past the extents; after each one the extents must still reach every
// cell that holds anything, or the next calculation would not see it.
TEST_F(EditingTest, EveryEditKeepsTheExtentsBeyondTheLastUsedCell) {
    Load("x=1   y=2+\u221a3\n"
         "      \u2500\u2500\u2500=\n"
         "        4\n");
    const std::vector<std::pair<const char*, TEdit>> edits = {
        {"type", Type('7')},
        {"type bar char", Type(BarChar)},
        {"erase", [](TEditText& p) { p.EraseCell(p.CursorCol, p.CursorRow); }},
        {"insert cell", InsertCell},
        {"insert row", InsertRow},
        {"delete cell", DeleteCell},
        {"delete row", DeleteRow},
        {"fraction bar", FractionBar},
        {"bar cell", [](TEditText& p) { p.WriteBarCell(p.CursorCol, p.CursorRow); }},
        {"tall sign",
         [](TEditText& p) { p.WriteTallSign(TallSigns::BracketRight, p.CursorRow, p.CursorCol); }},
        {"integral", [](TEditText& p) { p.WriteIntegralTemplate(p.CursorCol, p.CursorRow); }},
        {"root", Root(12, 0, 3)},
        {"remark", [](TEditText& p) { p.ToggleRemark(); }},
        {"script", [](TEditText& p) { p.ToggleScript(true); }},
        {"unlocked",
         [](TEditText& p) {
             p.ToggleUnlocked({p.CursorCol, p.CursorRow, p.CursorCol + 2, p.CursorRow + 1});
         }},
    };
    std::mt19937 random(31);
    for (int step = 0; step < 3000; ++step) {
        const auto& [name, edit] = edits[random() % edits.size()];
        page->CursorCol = int(random() % 16);
        page->CursorRow = int(random() % 8);
        const int col = page->CursorCol, row = page->CursorRow;
        edit(*page);
        Errors().ClearErrorAll();
        ASSERT_TRUE(page->ExtentsCover())
            << "step " << step << ": " << name << " at " << col << "," << row << " left "
            << page->UsedCol << "," << page->UsedRow << "\n"
            << WritePageText(*page);
    }
}

TEST_F(EditingTest, RootsWrittenWithResultsAreResults) {
    Load("x=\u221a4\n");
    state.State().State = psWritingResults;
    page->RootAnchorCol = 2;
    page->RootAnchorRow = 0;
    page->RootArea = {3, 0, 3, 0};
    ASSERT_TRUE(page->CreateRoot());
    EXPECT_TRUE(page->Cell(3, 0).Has(XF::Result));
    EXPECT_FALSE(page->Cell(2, 0).Has(XF::Result));
    EXPECT_EQ(page->Over(2, 0).RootLevel, 1);
}

TEST(TallSigns, TypedBracketsHaveTallForms) {
    struct Case {
        uint8_t ch;
        TTallSign sign;
    } cases[] = {
        {'(', TallSigns::ParenLeft},    {')', TallSigns::ParenRight}, {'[', TallSigns::BracketLeft},
        {']', TallSigns::BracketRight}, {'{', TallSigns::BraceLeft},  {'}', TallSigns::BraceRight},
    };
    for (const Case& c : cases) {
        TTallSign s{};
        ASSERT_TRUE(TallSignFor(c.ch, s)) << c.ch;
        EXPECT_EQ(s.Top, c.sign.Top);
        EXPECT_EQ(s.Middle, c.sign.Middle);
        EXPECT_EQ(s.Bottom, c.sign.Bottom);
    }
    TTallSign s{};
    EXPECT_FALSE(TallSignFor('x', s));
}

} // namespace
} // namespace quorbel
