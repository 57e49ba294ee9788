/*
 * Checks the table of window commands against what the user should see. ShownNow lists, row by
 * row, each command visible with the window's own features, with its menu, caption, shortcut and
 * button text. The first test also requires every command outside that list to stay hidden, so the
 * list must change whenever a command becomes visible. Further tests cover adding the calculation
 * feature, the shortcuts of hidden commands, that ids and shortcuts are unique, and the storage
 * caption.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "window/Commands.h"

namespace quorbel {
namespace {

using enum TCommandId;

// An empty string means the command has no menu, shortcut or button. A caption's leading space is
// part of the expected text, as in " Lock Page".
struct TShownCase {
    TCommandId Id;
    std::string_view Menu, Caption, Shortcut, Button;
};

// What the window offers before the calculation driver is attached, exactly as shown.
const TShownCase ShownNow[] = {
    {FileOpenPageText, "File", "Open Page Text...", "", ""},
    {FileExit, "File", "Exit", "", ""},
    {ViewGrid, "View", "Grid", "Ctrl+Alt+G", "View Grid"},
    {ExtrasLockPage, "Extras", " Lock Page", "", "Lock Page"},
    {ExtrasUnlockCell, "Extras", "Unlock Cell", "", "Unlock Cell"},
    {ExtrasRemark, "Extras", " Remark", "F2", ""},
    {OptionsColumnSpace, "Options", "Column Space", "", "SpeedColSpace"},
    {OptionsLongTerm, "Options", "Long Term", "", ""},
    {OptionsSettingsStorage, "Options", "Settings to Registry", "", ""},
    {HelpAbout, "Help", "About Quorbel", "", ""},
    {PanelClear, "", "", "F6", "Clear"},
    {ButtonPrecision, "", "", "", "SpeedButtonPrecision"},
};

TEST(Commands, TheWindowShowsItsOwnCommandsAsTheUserSeesThem) {
    std::set<TCommandId> expected;
    for (const TShownCase& c : ShownNow) {
        const TCommand& cmd = Command(c.Id);
        // Caption and button are joined because panel entries such as PanelClear have an empty
        // caption.
        SCOPED_TRACE(std::string(c.Caption) + std::string(c.Button));
        EXPECT_TRUE(CommandShown(cmd, WindowFeatures));
        EXPECT_EQ(cmd.Menu, c.Menu);
        EXPECT_EQ(cmd.Caption, c.Caption);
        EXPECT_EQ(cmd.Shortcut, c.Shortcut);
        EXPECT_EQ(cmd.Button, c.Button);
        expected.insert(c.Id);
    }
    // Any command not named in ShownNow must be hidden, whatever its text.
    for (const TCommand& cmd : Commands()) {
        if (expected.count(cmd.Id)) continue;
        EXPECT_FALSE(CommandShown(cmd, WindowFeatures))
            << cmd.Menu << " " << cmd.Caption << cmd.Button << " is not built yet";
    }
}

TEST(Commands, TheDriverBringsEnterResetAndAutoCalc) {
    // Adding the Calculation bit to the window's own features stands for an attached driver.
    const TFeatureSet withDriver = WindowFeatures | FeatureBit(TFeature::Calculation);
    // Each of these three is hidden without the driver and shown with it.
    for (TCommandId id : {PanelEnter, PanelReset, OptionsAutoCalc}) {
        EXPECT_FALSE(CommandShown(Command(id), WindowFeatures));
        EXPECT_TRUE(CommandShown(Command(id), withDriver));
    }
    EXPECT_EQ(Command(OptionsAutoCalc).Hint, "sign <=> starts calculation");
    EXPECT_TRUE(Command(OptionsAutoCalc).Checkable);
    // Commands of what is not built yet stay hidden with the driver too.
    EXPECT_FALSE(CommandShown(Command(EditUndo), withDriver));
    // A visible command needs more than the Calculation feature alone.
    EXPECT_FALSE(CommandShown(Command(OptionsDisplayBuffer), withDriver));
}

TEST(Commands, HiddenCommandsKeepTheirShortcuts) {
    struct {
        TCommandId Id;
        std::string_view Shortcut;
    } const cases[] = {
        {FileOpen, "Ctrl+Alt+O"},
        {FileReopen, "Ctrl+Alt+R"},
        {FileSave, "Ctrl+Alt+S"},
        {FilePrint, "Ctrl+Alt+P"},
        {EditUndo, "Ctrl+Alt+Z"},
        {EditRedo, "Ctrl+Alt+Y"},
        {EditCut, "Ctrl+Alt+X"},
        {EditCopy, "Ctrl+Alt+C"},
        {EditPaste, "Ctrl+Alt+V"},
        {EditDelete, "Ctrl+Del"},
        {ViewUndockFunctionPanel, "Ctrl+Alt+U"},
        {ViewVirtualKeyboard, "Ctrl+Alt+K"},
        {DebugStepInto, "F10"},
        {DebugStepOver, "F11"},
        {DebugRun, "F12"},
        {DebugIgnoreBreak, "Shift+F12"},
    };
    // The caption is printed so that a failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(Command(c.Id).Shortcut, c.Shortcut) << Command(c.Id).Caption;
}

TEST(Commands, EveryIdHasOneRowAndShortcutsDoNotCollide) {
    std::set<TCommandId> ids;
    std::set<std::string_view> shortcuts;
    for (const TCommand& cmd : Commands()) {
        // insert(...).second is false on a repeated id, so each id must appear in exactly one row.
        EXPECT_TRUE(ids.insert(cmd.Id).second) << cmd.Caption;
        if (!cmd.Shortcut.empty()) {
            // Commands without a shortcut are exempt; all others must have distinct shortcut
            // strings.
            EXPECT_TRUE(shortcuts.insert(cmd.Shortcut).second) << cmd.Shortcut;
        }
        // Each command needs a caption or a button, or it would have no visible text at all.
        EXPECT_FALSE(cmd.Caption.empty() && cmd.Button.empty());
    }
    // The ids are unique, so the table must have exactly HelpExamples + 1 rows.
    EXPECT_EQ(ids.size(), size_t(HelpExamples) + 1);
}

TEST(Commands, StorageCaptionFollowsTheChoice) {
    // true selects the Registry caption and false the File caption.
    EXPECT_EQ(StorageCaption(true), "Settings to Registry");
    EXPECT_EQ(StorageCaption(false), "Settings to File");
}

} // namespace
} // namespace quorbel
