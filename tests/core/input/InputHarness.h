/*
 * Builds a page, its router and a key controller whose commands go to a log, so that a test can
 * type key sequences and then compare the page text, the logged commands and the feedback. Members
 * start in declaration order: the feedback exists before the page that uses it, and the page
 * before the router and controller built on it. SetUp hooks the router and the undo counter to the
 * page. Fresh lets one test run many table cases on the same objects. Keys splits a sequence into
 * typed characters and named keys, and each ends in one down, press and up on the controller.
 */
#pragma once
// A page with its router and an input controller, driven by key sequences written as text:
// plain characters are typed as the key that types them on the chosen layout (key-down, key
// press, key-up), and braces name other keys with their modifiers: "{Enter}", "{S-Enter}",
// "{C-2}", "{C-S-4}", "{C-/}", "{C-#220}" (a raw virtual-key code), "{Dec}" (the keypad's
// decimal key).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "window/Input.h"
#include "window/Keyboard.h"
#include "calc/Errors.h"
#include "recognition/Router.h"
#include "worksheet/Edit.h"
#include "worksheet/PageText.h"
#include "worksheet/State.h"

namespace quorbel::test {

// Keeps beeps, messages and status texts in the order they came, for a test to compare.
class TInputFeedback final : public IFeedback {
public:
    void Beep() override { ++Beeps; }
    void Message(const std::string& text) override { Messages.push_back(text); }
    void CellsChanged(int, int, int, int) override {}
    void Status(const std::string& text) override { Statuses.push_back(text); }

    int Beeps = 0;
    std::vector<std::string> Messages;
    std::vector<std::string> Statuses;
};

// Every command the controller sends, in order, as text; key releases and other buttons only
// count, because every key sends one.
class TCommandLog final : public IInputCommands {
public:
    void Calculate(bool fromControl) override {
        Log(fromControl ? "Calculate" : "Calculate(silent)");
    }
    void ResetResults() override { Log("ResetResults"); }
    void ClearActualBlock() override { Log("ClearActualBlock"); }
    void NewPage() override { Log("NewPage"); }
    // With RouteSucceeds false, the call reports error 110 and returns false, so a test can follow
    // the controller down the path of a failed routing.
    bool RouteAll() override {
        Log("RouteAll");
        if (!RouteSucceeds) SetError(110, 3, 1);
        return RouteSucceeds;
    }
    void DrawReadingPath() override { Log("DrawReadingPath"); }
    void RegisterBlock(int col, int row) override {
        Log("RegisterBlock(" + std::to_string(col) + "," + std::to_string(row) + ")");
    }
    void ForgetBlocks() override { ++Forgets; }
    void CutCells(const TRect& r) override { Log("CutCells" + Text(r)); }
    void CopyCells(const TRect& r) override { Log("CopyCells" + Text(r)); }
    void DeleteCells(const TRect& r) override { Log("DeleteCells" + Text(r)); }
    void PasteCells() override { Log("PasteCells"); }
    void ShowDiagnostics(bool rootMasks, bool barFlags) override {
        Log(std::string("ShowDiagnostics(") + (rootMasks ? "roots" : "-") + "," +
            (barFlags ? "bars" : "-") + ")");
    }
    void CascadeBoxes() override { Log("CascadeBoxes"); }
    void RestoreBoxes() override { Log("RestoreBoxes"); }
    void ModesChanged() override { ++ModeChanges; }
    void StatusNormal() override { ++StatusResets; }
    void FocusGrid() override { Log("FocusGrid"); }

    std::vector<std::string> Calls;
    int Forgets = 0;
    int ModeChanges = 0;
    int StatusResets = 0;
    bool RouteSucceeds = true;

private:
    void Log(const std::string& call) { Calls.push_back(call); }
    // Writes a rectangle as "(Left,Top..Right,Bottom)", for example "(1,2..3,4)".
    static std::string Text(const TRect& r) {
        return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + ".." +
               std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
    }
};

// Counts only UndoStep events and ignores every other kind of edit event.
class TUndoCounter final : public IEditObserver {
public:
    void PageEdited(TEditEvent event) override {
        if (event == TEditEvent::UndoStep) ++Steps;
    }
    int Steps = 0;
};

class InputTest : public ::testing::Test {
protected:
    TErrorsScope errors;
    TProgramStateScope state;
    TInputFeedback feedback;
    // Declared after feedback, because NewPage hands feedback to the page; router and input come
    // later because they are built on *page.
    std::unique_ptr<TEditText> page = NewPage();
    TRouter router{*page};
    TUndoCounter undo;
    TKeyboard keyboard;
    TCommandLog commands;
    std::unique_ptr<TPageInput> input = std::make_unique<TPageInput>(*page, keyboard, commands);

    std::unique_ptr<TEditText> NewPage() {
        auto p = std::make_unique<TEditText>(feedback);
        p->Reset();
        return p;
    }

    // The page links to the router and the undo counter before any key reaches it, and Column
    // Space is fixed at 2 for every test.
    void SetUp() override {
        state.State().ColumnSpace = 2;
        page->Blocks = &router;
        page->EditObserver = &undo;
    }

    // A new page and controller, for the next case of a table.
    void Fresh() {
        page->Reset();
        page->ScriptMode = 0;
        state.State().SymbolFontActive = false;
        input = std::make_unique<TPageInput>(*page, keyboard, commands);
        // The log, the feedback and the counter are reset after the new controller is made and
        // assigned in place, so the objects it was given stay the same ones and its log starts
        // empty.
        commands = {};
        feedback = {};
        undo.Steps = 0;
    }

    void Load(std::string_view text) {
        TPageTextError error;
        ASSERT_TRUE(ReadPageText(text, *page, nullptr, &error))
            << error.Line << ":" << error.Column << " " << error.Message;
    }

    // Moves the cursor and sets the selection to that single cell.
    void At(int col, int row) {
        page->CursorCol = col;
        page->CursorRow = row;
        input->Selection = {col, row, col, row};
    }

    std::string Page() const { return WritePageText(*page); }

    // One key: down, the character it types (if any), up.
    void Key(uint16_t vk, uint8_t shift, int ch) {
        input->GridKeyDown(vk, shift);
        if (ch >= 0) input->GridKeyPress(uint8_t(ch));
        input->GridKeyUp();
    }

    void Keys(std::string_view seq) {
        // After a named key, i jumps to its '}' and the loop's increment steps past it. A '{' with
        // no '}' fails the assertion, which also ends the sequence there.
        for (size_t i = 0; i < seq.size(); ++i) {
            if (seq[i] != '{') {
                TypeKey(uint8_t(seq[i]), 0);
                continue;
            }
            const size_t end = seq.find('}', i + 1);
            ASSERT_NE(end, std::string_view::npos) << seq;
            NamedKey(seq.substr(i + 1, end - i - 1));
            i = end;
        }
    }

private:
    // KeyForChar gives the key and shift state that type ch on the current layout; the requested
    // modifiers are added on top of them.
    void TypeKey(uint8_t ch, uint8_t mods) {
        uint16_t vk = 0;
        uint8_t shift = 0;
        ASSERT_TRUE(KeyForChar(ch, keyboard.Layout(), vk, shift)) << "no key types " << ch;
        shift |= mods;
        int press = ch;
        if (mods & SS::Ctrl) {
            // Ctrl turns a letter into its control character; other keys type nothing with Ctrl.
            const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
            // For example, Ctrl with 'C' gives ('C' | 0x20) - 'a' + 1 = 3. Ctrl with a digit gives
            // -1, so Key sends no press.
            press = letter ? (ch | 0x20) - 'a' + 1 : -1;
        }
        Key(vk, shift, press);
    }

    void NamedKey(std::string_view name) {
        uint8_t mods = 0;
        // Strips modifier prefixes until at most two characters remain. 'C' means Ctrl, 'S' means
        // Shift and any other letter means Alt, so "C-S-4" leaves Ctrl | Shift with "4".
        while (name.size() > 2 && name[1] == '-') {
            mods |= name[0] == 'C' ? SS::Ctrl : name[0] == 'S' ? SS::Shift : SS::Alt;
            name.remove_prefix(2);
        }
        if (name.size() == 1) return TypeKey(uint8_t(name[0]), mods);
        // "#220" sends virtual-key 220 with the modifiers and no character.
        if (name[0] == '#') return Key(uint16_t(std::stoi(std::string(name.substr(1)))), mods, -1);
        struct TNamed {
            std::string_view Name;
            uint16_t Vk;
            int Ch;
        };
        static const TNamed named[] = {
            {"Enter", VK::Return, 13}, {"Esc", VK::Escape, 27}, {"Back", VK::Back, 8},
            {"Del", VK::Delete, -1},   {"Ins", VK::Insert, -1}, {"Left", VK::Left, -1},
            {"Right", VK::Right, -1},  {"Up", VK::Up, -1},      {"Down", VK::Down, -1},
            {"Home", VK::Home, -1},    {"End", VK::End, -1},    {"F2", VK::F2, -1},
            {"F3", VK::F3, -1},        {"F4", VK::F4, -1},      {"F5", VK::F5, -1},
            {"F6", VK::F6, -1},        {"F7", VK::F7, -1},      {"F8", VK::F8, -1},
            {"F9", VK::F9, -1},        {"F12", VK::F12, -1},
        };
        if (name == "Dec") {
            // The keypad decimal key types '.' only on UsDefault and ',' on every other layout.
            const int ch = keyboard.Layout() == TLayoutId::UsDefault ? '.' : ',';
            return Key(VK::Decimal, mods, ch);
        }
        for (const TNamed& n : named) {
            if (n.Name != name) continue;
            int ch = n.Ch;
            // Ctrl+Enter presses character 10 instead of 13.
            if (n.Vk == VK::Return && (mods & SS::Ctrl)) ch = 10;
            return Key(n.Vk, mods, ch);
        }
        FAIL() << "unknown key " << name;
    }
};

} // namespace quorbel::test
