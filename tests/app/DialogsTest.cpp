/*
 * Checks the program's request dialogs, message boxes and choosers, with a plain shown widget as
 * their parent. A single TRequest is reused by building one layout (edit, list or message),
 * showing it and freeing it, and several tests check that freeing leaves no fields or child
 * widgets behind for the next build. Each modal dialog is driven by a callback set with
 * OnNextModal before the call that shows it. The callback reads captions, layout and flags, then
 * presses a button by object name, and the test checks the result code and output value once the
 * call returns.
 */
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "window/DialogFrame.h"
#include "app/boxes/MessageBoxes.h"
#include "app/dialogs/RequestDialogs.h"

namespace quorbel {
namespace {

using test::ClickOnNextModal;
using test::OnNextModal;

// The buttons of a dialog from left to right, by caption.
QStringList ButtonsLeftToRight(QWidget* dialog) {
    // findChildren also finds buttons nested inside the frame; sorting by x puts them in on-screen
    // order rather than creation order.
    QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    QStringList captions;
    for (QPushButton* b : buttons)
        captions << b->text();
    return captions;
}

// A dialog counts as having a close box when its window flags carry Qt::WindowCloseButtonHint.
bool HasCloseBox(QWidget* w) {
    return w->windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed geometry gives the dialogs a known parent frame to centre over.
        main.setGeometry(100, 80, 900, 700);
        main.show();
    }
    QWidget main;
};

// ---- request dialogs ----------------------------------------------------------------------

TEST_F(Dialogs, EditRequestAnswersEachWay) {
    // One dialog serves all three cases, so each answer must tear its layout down before the next
    // question builds it again.
    TRequest dialog(&main);
    // Button holds an object name. Value is what RequestInput leaves in the preset "7": only Ok
    // writes back the typed "42", while Cancel and the close box keep "7".
    struct {
        const char* Button; // null: the close box
        int Result;
        QString Value;
    } const cases[] = {
        {"OkButton", mrOk, "42"},
        {"CancelButton", mrCancel, "7"},
        {nullptr, mrClosed, "7"},
    };
    for (const auto& c : cases) {
        QString value = "7";
        QString selected;
        // The callback is set before RequestInput because that call does not return until the
        // dialog is answered, and the callback is what answers it.
        OnNextModal([&](QWidget* w) {
            auto* edit = w->findChild<QLineEdit*>("EditField");
            // This is read before setText, so it captures the selection of the preset.
            selected = edit->selectedText();
            edit->setText("42");
            if (c.Button)
                w->findChild<QPushButton*>(c.Button)->click();
            else
                w->close();
        });
        EXPECT_EQ(RequestInput(dialog, "Value of x", value), c.Result) << c.Result;
        EXPECT_EQ(value, c.Value);
        EXPECT_EQ(selected, "7") << "the preset is selected for typing over";
        // Nothing of the question is left for the next one.
        EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 0);
        EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 0);
        EXPECT_EQ(dialog.EditField, nullptr);
    }
}

TEST_F(Dialogs, EditRequestGeometry) {
    TRequest dialog(&main);
    dialog.BuildEditRequest("Prompt");
    EXPECT_EQ(dialog.windowTitle(), "Quorbel");
    EXPECT_TRUE(HasCloseBox(&dialog));
    EXPECT_EQ(dialog.size(), QSize(DialogClientWidth, DialogClientHeight));
    EXPECT_EQ(ButtonsLeftToRight(&dialog), QStringList({"Ok", "Cancel"}));
    // Ok stands left of Cancel, the pair right-aligned to the frame's right edge.
    const QRect frame = dialog.Frame->geometry();
    EXPECT_EQ(dialog.CancelButton->geometry().right(), frame.right());
    EXPECT_LT(dialog.OkButton->geometry().right(), dialog.CancelButton->x());
    EXPECT_EQ(dialog.OkButton->y(), 170);
    EXPECT_EQ(dialog.Prompt->pos(), QPoint(35, 55));
    // The edit field lines up with the prompt at x 35, sits 30 pixels below it, and is 40 pixels
    // narrower than the frame.
    EXPECT_EQ(dialog.EditField->geometry(), QRect(35, 85, frame.width() - 40, 20));
    EXPECT_EQ(dialog.Prompt->font().pointSize(), 10);
    // Centred over the main window when shown.
    OnNextModal([&](QWidget* w) {
        const QRect m = main.frameGeometry();
        // The expected place comes from DialogPosition applied to the main window's frame
        // rectangle, with its outer frame included.
        const TFramePos p = DialogPosition(m.x(), m.y(), m.width(), m.height());
        EXPECT_EQ(w->pos(), QPoint(p.Left, p.Top));
        w->findChild<QPushButton*>("CancelButton")->click();
    });
    // Cancel answers with mrCancel, and the layout is then freed as after every build.
    EXPECT_EQ(dialog.ShowRequest(), mrCancel);
    dialog.FreeEditRequest();
}

TEST_F(Dialogs, ListRequestChoices) {
    TRequest dialog(&main);
    const QStringList lines{"first", "second", "third"};
    // Chosen starts at 99 in each case. Cancel leaves it untouched, Ok with no clicked line gives
    // -1, and a clicked line gives its row. A double click answers Ok by itself, with no button
    // pressed.
    struct {
        const char* Name;
        std::function<void(QListWidget*, QWidget*)> Act;
        int Result, Chosen;
    } const cases[] = {
        {"double click answers Ok",
         [](QListWidget* list, QWidget*) { emit list->itemDoubleClicked(list->item(2)); }, mrOk, 2},
        {"click, then Ok",
         [](QListWidget* list, QWidget* w) {
             emit list->itemClicked(list->item(1));
             w->findChild<QPushButton*>("OkButton")->click();
         },
         mrOk, 1},
        {"Ok without a line",
         [](QListWidget*, QWidget* w) { w->findChild<QPushButton*>("OkButton")->click(); }, mrOk,
         -1},
        {"Cancel",
         [](QListWidget* list, QWidget* w) {
             emit list->itemClicked(list->item(0));
             w->findChild<QPushButton*>("CancelButton")->click();
         },
         mrCancel, 99},
    };
    for (const auto& c : cases) {
        int chosen = 99;
        bool closeBox = true;
        QString title;
        OnNextModal([&](QWidget* w) {
            closeBox = HasCloseBox(w);
            title = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape); // no close box: Escape changes nothing
            c.Act(w->findChild<QListWidget*>("ChoiceList"), w);
        });
        EXPECT_EQ(RequestMenu(dialog, "Pick one", lines, chosen), c.Result) << c.Name;
        EXPECT_EQ(chosen, c.Chosen) << c.Name;
        EXPECT_FALSE(closeBox);
        EXPECT_EQ(title, "Pick one");
        // After each answer the list is freed along with the rest of the layout.
        EXPECT_EQ(dialog.ChoiceList, nullptr);
    }
}

TEST_F(Dialogs, ListRequestLayout) {
    TRequest dialog(&main);
    dialog.BuildListRequest();
    const QRect frame = dialog.Frame->geometry();
    // The list is inset 16 pixels from each side of the frame, placed at y 48 with a height of 90,
    // on a pale blue base.
    EXPECT_EQ(dialog.ChoiceList->geometry(), QRect(frame.x() + 16, 48, frame.width() - 32, 90));
    EXPECT_EQ(dialog.ChoiceList->palette().color(QPalette::Base), QColor(223, 230, 246));
    EXPECT_EQ(dialog.Prompt->pos(), QPoint(35, 25));
    dialog.FreeListRequest();
    // Freeing also deletes the frame: the pointer is cleared and no child named Frame remains.
    EXPECT_EQ(dialog.Frame, nullptr);
    EXPECT_EQ(dialog.findChildren<QFrame*>("Frame").size(), 0);
}

TEST_F(Dialogs, MessageRequestShowsOnlyOkAndNoCloseBox) {
    TRequest dialog(&main);
    QStringList buttons;
    bool closeBox = true;
    QString caption;
    QPoint promptCentre, frameCentre;
    OnNextModal([&](QWidget* w) {
        buttons = ButtonsLeftToRight(w);
        closeBox = HasCloseBox(w);
        caption = w->windowTitle();
        auto* prompt = w->findChild<QLabel*>("Prompt");
        promptCentre = prompt->geometry().center();
        frameCentre = w->findChild<QFrame*>("Frame")->geometry().center();
        // Escape is pressed first and Ok still gives the answer, so Escape did not close this box,
        // which has no close box.
        QTest::keyClick(w, Qt::Key_Escape);
        w->findChild<QPushButton*>("OkButton")->click();
    });
    EXPECT_EQ(RequestDisplay(dialog, "x = 3.1415"), mrOk);
    EXPECT_EQ(buttons, QStringList{"Ok"});
    EXPECT_FALSE(closeBox);
    EXPECT_EQ(caption, "Display Result");
    // The prompt counts as centred when its centre lies within 2 pixels of the frame's centre,
    // summed over x and y.
    EXPECT_LE((promptCentre - frameCentre).manhattanLength(), 2);
    // The next build sets the program's caption again.
    dialog.BuildMessageRequest();
    EXPECT_EQ(dialog.windowTitle(), "Quorbel");
    dialog.FreeMessageRequest();
}

TEST_F(Dialogs, OkActionOfTheCaller) {
    // The slider rename: the caller's own check decides when Ok closes the dialog.
    TRequest dialog(&main);
    dialog.BuildEditRequest("New Slider Name");
    int tries = 0;
    dialog.SetOkAction([&] {
        // The first click only counts. The second calls done(mrOk), and tries == 2 shows that Ok
        // closed nothing by itself once an Ok action was set.
        if (++tries == 2) dialog.done(mrOk);
    });
    OnNextModal([](QWidget* w) {
        auto* ok = w->findChild<QPushButton*>("OkButton");
        ok->click();
        ok->click();
    });
    EXPECT_EQ(dialog.ShowRequest(), mrOk);
    EXPECT_EQ(tries, 2);
    dialog.FreeEditRequest();
}

TEST_F(Dialogs, FontSizeRequest) {
    // The caption is set in the constructor, and unlike the edit request this dialog has no close
    // box.
    TEditFontSize dialog(&main, "Editor font size");
    EXPECT_FALSE(HasCloseBox(&dialog));
    // Eleven entries, 8 through 18.
    ASSERT_EQ(dialog.SizeBox->count(), 11);
    EXPECT_EQ(dialog.SizeBox->itemText(0), "8");
    EXPECT_EQ(dialog.SizeBox->itemText(10), "18");
    EXPECT_EQ(dialog.SizeLabel->text(), "Editor font size");
    EXPECT_EQ(dialog.SizeLabel->pos(), QPoint(48, 80));
    EXPECT_EQ(dialog.SizeBox->geometry().topLeft(), QPoint(160, 80));
    EXPECT_EQ(dialog.SizeBox->width(), 48);
    dialog.SetSize(11);
    EXPECT_EQ(dialog.GetSize(), 11);
    // GetSize reads the edit text, not the chosen entry: 24 lies outside the list and still comes
    // back, while text that is not a number gives -1.
    dialog.SizeBox->setEditText("24");
    EXPECT_EQ(dialog.GetSize(), 24);
    dialog.SizeBox->setEditText("abc");
    EXPECT_EQ(dialog.GetSize(), -1);
    ClickOnNextModal("OkButton");
    EXPECT_EQ(dialog.ShowRequest(), mrOk);
}

TEST_F(Dialogs, SliderNameError) {
    TSliderNameError dialog(&main);
    EXPECT_TRUE(HasCloseBox(&dialog));
    EXPECT_EQ(ButtonsLeftToRight(&dialog), QStringList{"Ok"});
    auto* label = dialog.findChild<QLabel*>("Prompt");
    EXPECT_EQ(label->text(), "\n\nSlider Name Error !\n\nSlider name double defined\n\n");
    ClickOnNextModal("OkButton");
    EXPECT_EQ(dialog.ShowRequest(), mrOk);
}

TEST_F(Dialogs, ListBoxRequestLeavesTheListToItsOwner) {
    TListBoxRequest dialog(&main);
    dialog.InitListDialog();
    dialog.ChoiceList->addItems({"a", "b"});
    OnNextModal([](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("ChoiceList");
        emit list->itemDoubleClicked(list->item(1)); // no handler: the dialog stays
        list->setCurrentRow(1);
        w->findChild<QPushButton*>("OkButton")->click();
    });
    EXPECT_EQ(dialog.ShowRequest(), mrOk);
    // Ok leaves ChosenIndex at -1; only the list's own current row records the choice, for the
    // owner to read.
    EXPECT_EQ(dialog.ChosenIndex, -1);
    EXPECT_EQ(dialog.ChoiceList->currentRow(), 1);
}

// ---- message boxes and choosers -------------------------------------------------------------

TEST_F(Dialogs, YesNoCancelFromLeftToRight) {
    // With these flags ShowMessage shows three buttons. The one named OkButton carries the caption
    // Yes and answers mrYes.
    TQuorbelMsg msg(&main);
    using TCase = std::pair<const char*, int>;
    for (auto [button, result] :
         {TCase{"OkButton", mrYes}, TCase{"NoButton", mrNo}, TCase{"CancelButton", mrCancel}}) {
        QStringList buttons;
        QString text;
        OnNextModal([&, button = button](QWidget* w) {
            buttons = ButtonsLeftToRight(w);
            text = w->findChild<QLabel*>("MessageLabel")->text();
            w->findChild<QPushButton*>(button)->click();
        });
        EXPECT_EQ(msg.ShowMessage("\n\nSave changes to: \n\nfile ?", 0x3C), result);
        EXPECT_EQ(buttons, QStringList({"Yes", "No", "Cancel"}));
        EXPECT_EQ(text, "\n\nSave changes to: \n\nfile ?");
    }
}

TEST_F(Dialogs, AnOkNoticeReturnsAtOnceAndItsOkFreesIt) {
    TQuorbelMsg msg(&main);
    EXPECT_EQ(msg.ShowMessage("Quorbel Version 04.46.00", 0), mrNone);
    QPointer<TFrameDialog> notice = msg.Dialog();
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(ButtonsLeftToRight(notice), QStringList{"Ok"});
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    notice->findChild<QPushButton*>("OkButton")->click();
    // Ok deletes the notice through deferred deletion, so those events are delivered before the
    // QPointer, which clears when its object is destroyed, is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(notice);
    EXPECT_EQ(msg.Dialog(), nullptr);
}

TEST_F(Dialogs, ANewMessageReplacesTheOldOne) {
    TQuorbelMsg msg(&main);
    msg.ShowMessage("first", mbOk);
    QPointer<TFrameDialog> first = msg.Dialog();
    msg.ShowMessage("second", mbOk);
    // The first notice is gone once deferred deletions run, and the dialog now held is the second
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(msg.Dialog());
    EXPECT_EQ(msg.Dialog()->findChild<QLabel*>("MessageLabel")->text(), "second");
}

TEST_F(Dialogs, ColumnSpaceDialog) {
    TQuorbelMsg msg(&main);
    // Typed values come back trimmed ("  8" gives 8) and a typed 1 comes back as 2. Text that is
    // not a number keeps the preset 4, and Cancel keeps 4 whatever was typed.
    struct {
        const char* Typed; // null: the preset stays
        const char* Button;
        int Result, Space;
    } const cases[] = {
        {nullptr, "OkButton", mrOk, 4},      {"  8", "OkButton", mrOk, 8},
        {"1", "OkButton", mrOk, 2},          {"abc", "OkButton", mrOk, 4},
        {"10", "CancelButton", mrCancel, 4},
    };
    for (const auto& c : cases) {
        int space = 4;
        QString preset;
        int items = 0;
        OnNextModal([&](QWidget* w) {
            auto* box = w->findChild<QComboBox*>("ColumnSpaceBox");
            preset = box->currentText();
            items = box->count();
            if (c.Typed) box->setEditText(c.Typed);
            w->findChild<QPushButton*>(c.Button)->click();
        });
        EXPECT_EQ(msg.ColumnSpaceDialog(space), c.Result) << c.Typed;
        EXPECT_EQ(space, c.Space) << c.Typed;
        // The preset 4 is shown padded as "  4", among 12 entries.
        EXPECT_EQ(preset, "  4");
        EXPECT_EQ(items, 12);
    }
}

TEST_F(Dialogs, KeyboardAndTableChoosers) {
    TQuorbelMsg msg(&main);
    const QStringList layouts{"US-default", "German", "Italian", "Portoguese (Brazil)"};
    int index = 0;
    bool closeBox = true;
    OnNextModal([&](QWidget* w) {
        closeBox = HasCloseBox(w);
        w->findChild<QListWidget*>("ChooserList")->setCurrentRow(2);
        w->findChild<QPushButton*>("OkButton")->click();
    });
    EXPECT_EQ(msg.KeyboardChooser(layouts, index), mrOk);
    // Choosing row 2 and pressing Ok writes 2 back into index.
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(closeBox);
    OnNextModal([](QWidget* w) {
        w->findChild<QListWidget*>("ChooserList")->setCurrentRow(3);
        w->findChild<QPushButton*>("CancelButton")->click();
    });
    // Cancel leaves index at 2 even though row 3 was chosen.
    EXPECT_EQ(msg.KeyboardChooser(layouts, index), mrCancel);
    EXPECT_EQ(index, 2);

    OnNextModal([](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("ChooserList");
        list->setCurrentRow(1);
        emit list->itemDoubleClicked(list->item(1));
    });
    // A double click answers the table chooser with Ok, and the chosen line's text is kept in
    // ChosenText.
    EXPECT_EQ(msg.TableChooser({"orders", "customers"}), mrOk);
    EXPECT_EQ(msg.ChosenText, "customers");
}

} // namespace
} // namespace quorbel
