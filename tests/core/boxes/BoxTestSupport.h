#pragma once
// Fakes for the box tests: a fixed-pitch text measurer, a symbol table of named values, an
// observer that counts undo steps, and a fixture with a fresh page, error record, program state
// and value state.

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../worksheet/TestFeedback.h"
#include "boxes/ObjectBoxes.h"
#include "calc/Errors.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel::test {

// Every character 8 pixels wide and 16 high, whatever the font.
class TFixedMeasure final : public ITextMeasure {
public:
    TSize TextExtent(const TObjFont&, std::string_view text) override {
        return {static_cast<int32_t>(text.size()) * 8, 16};
    }
};

class TCountingObserver final : public IBoxObserver {
public:
    void BoxUndoStep() override { ++UndoSteps; }
    void BoxDeleting(TObjBox&) override { ++Deleted; }
    int UndoSteps = 0;
    int Deleted = 0;
};

// Names map to one or more variables; a name with several is ambiguous unless exactly one is
// current.
class TFakeSource final : public IVariableSource {
public:
    struct TEntry {
        std::unique_ptr<TNumber> Value;
        int Col = 0, Row = 0;
        bool Current = false;
    };

    TNumber& Add(const std::string& name, int col = 0, int row = 0, bool current = false) {
        auto& list = Vars[name];
        list.push_back({std::make_unique<TNumber>(), col, row, current});
        return *list.back().Value;
    }

    TLookup FindVariable(const TXString& cells, TVariableRef& var) override {
        if (Throw) throw std::runtime_error("boom");
        std::string name;
        for (const TXChar& c : cells)
            name += static_cast<char>(c.Ch);
        auto it = Vars.find(name);
        if (it == Vars.end() || it->second.empty()) return TLookup::Unknown;
        const TEntry* chosen = nullptr;
        int current = 0;
        for (const TEntry& e : it->second)
            if (e.Current) {
                ++current;
                chosen = &e;
            }
        TLookup answer = TLookup::Found;
        if (it->second.size() > 1 && current != 1) {
            chosen = &it->second.front();
            answer = TLookup::Ambiguous;
        }
        if (chosen == nullptr) chosen = &it->second.front();
        var.Value = chosen->Value.get();
        var.Col = chosen->Col;
        var.Row = chosen->Row;
        var.Handle = chosen;
        return answer;
    }

    void MarkReferenced(const TVariableRef& var) override { Marked.push_back(var.Handle); }

    std::map<std::string, std::vector<TEntry>> Vars;
    std::vector<const void*> Marked;
    bool Throw = false;
};

inline void SetReals(TNumber& v, std::initializer_list<double> xs) {
    v.SetLength(static_cast<int>(xs.size()));
    int i = 0;
    for (double x : xs)
        v.Element(i++)->SetReal(x);
}

inline void SetGrid(TNumber& v, std::initializer_list<std::initializer_list<double>> rows) {
    v.SetLength(static_cast<int>(rows.size()));
    int i = 0;
    for (auto row : rows)
        SetReals(*v.Element(i++), row);
}

// A page of 20 x 16 pixel cells with one-pixel grid lines, scrolled to the top left.
class BoxTest : public ::testing::Test {
protected:
    BoxTest() {
        list.View.ColWidth = 20;
        list.View.RowHeight = 16;
        list.View.LineWidth = 1;
        list.View.GridLines = true;
        list.View.PageFont = {"Courier New", 0, 10, 0, ColorBlack};
        list.Measure = &measure;
        list.Observer = &observer;
    }

    // A rendered box of the kind in Non Sync at a given place.
    TObjBox& NonSyncBox(int left, int top, TRenderedKind kind = TRenderedKind::Result) {
        TObjBox& box = list.CreateRenderedBox(kind);
        box.Left = left;
        box.Top = top;
        box.SyncMode = smNonSync;
        box.StartLeft = box.StartTop = -99999;
        list.Drop(box);
        return box;
    }

    void Drag(TObjBox& box, int dx, int dy) {
        ASSERT_TRUE(list.MouseDown(box, true, {100, 100}));
        list.MouseMove(box, {100 + dx, 100 + dy}, {1, 1});
        list.MouseUp(box, true);
    }

    TErrorsScope errors;
    TProgramStateScope state;
    TValueStateScope values;
    TCountingFeedback feedback;
    std::unique_ptr<TEditText> page = NewPage(feedback);
    TFixedMeasure measure;
    TCountingObserver observer;
    TBoxList list{*page};
};

} // namespace quorbel::test
