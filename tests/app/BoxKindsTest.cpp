// Pictures, text boxes and sliders in the main window, driven the way a user drives them:
// inserting them, a slider's release and Enter calculating again, image files and the
// clipboard, and a worksheet with all three saved and opened again.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "WindowFixture.h"
#include "app/MainWindow.h"
#include "app/PageView.h"
#include "app/boxes/BoxControls.h"
#include "boxes/Picture.h"
#include "boxes/Slider.h"
#include "calc/Errors.h"
#include "documents/SettingsStore.h"
#include "platform/QtText.h"
#include "values/ValueState.h"
#include "worksheet/State.h"

namespace quorbel {
namespace {

using test::OnNextModal;
using enum TCommandId;

// Every test opens its own main window through the fixture and reaches the boxes' widgets through
// the helpers below. Files the tests write go under the fixture's dir.
class BoxKindsTest : public test::TWindowFixture {
protected:
    // Looks up the one child widget named "BoxControls", which holds each box's slider panel, text
    // editor and picture.
    static TBoxControls& Controls(TMainWindow& w) {
        auto* c = w.findChild<TBoxControls*>(QStringLiteral("BoxControls"));
        EXPECT_NE(c, nullptr);
        return *c;
    }

    static void Idle() {
        // Waits up to 20 seconds for the program to stop being busy. The events processed
        // afterwards let the calculation's results reach the page before the test reads it.
        ASSERT_TRUE(QTest::qWaitFor([] { return !ProgramState().Busy; }, 20000));
        QApplication::processEvents();
    }

    // A page with a field and a formula over a slider called s that steps through it.
    TObjBox& SliderOverField(TMainWindow& w) {
        // The page holds a three-element field x and a formula over s. Once the slider's Reference
        // is x, slider position 2 gives s=30, so the formula shows y=s*2=60.
        const QString path = dir.filePath(QStringLiteral("slider.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x=[10, 20, 30]\ny=s*2=\n");
        f.close();
        EXPECT_TRUE(w.OpenPageText(path));
        w.Action(InsertSlider)->trigger();
        // The freshly inserted slider is the first slider box in the list.
        TObjBox& s = *Sliders(w.BoxList()).front();
        EXPECT_TRUE(ChangeSliderName(w.BoxList(), s, "s"));
        // The reference is set directly, without the reference dialog, so the slider steps through
        // x from here on.
        s.Reference = ReferenceFromText("x");
        return s;
    }

    // The page text is turned into a QString so tests can search the shown results with
    // contains().
    static QString Page(TMainWindow& w) { return QString::fromStdString(w.Session().PageText()); }

    QString ImageFile(const char* name, const char* format) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        // A 30 by 20 red image. Tests later match the box's Width and Height against these numbers
        // and read the red back from the picture.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }
};

// Each of the box commands must have a visible action in the main window.
TEST_F(BoxKindsTest, TheCommandsAreThere) {
    auto w = Open();
    for (TCommandId id : {InsertImageFile, InsertTextFile, InsertTextBox, InsertSlider,
                          InsertTextBoxToImage, InsertShowTextBox, EditPasteToBox})
        EXPECT_TRUE(w->Action(id)->isVisible()) << int(id);
}

TEST_F(BoxKindsTest, ReleaseWithoutAMoveDoesNothingAndEnterAlwaysCalculates) {
    auto w = Open();
    TObjBox& s = SliderOverField(*w);
    TSliderPanel* panel = Controls(*w).SliderOf(&s);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    QSlider* track = panel->Track();

    // A move and a release: calculated, silently.
    track->setValue(2);
    // Position 2 is x's last element, 30, so the release calculates and the formula shows 2*30=60.
    QTest::mouseRelease(track, Qt::LeftButton);
    QApplication::processEvents();
    Idle();
    EXPECT_TRUE(Page(*w).contains("y=s*2=60")) << Page(*w).toStdString();
    // Three elements give positions 0 to 2.
    EXPECT_EQ(track->maximum(), 2); // the track spans the field now

    // After Reset the page no longer holds the 60. Any later 60 can therefore only come from a new
    // calculation.
    w->Session().Reset();
    ASSERT_FALSE(Page(*w).contains("=60"));
    // The track still stands at 2, so this release comes without a move and must leave the page
    // uncalculated.
    QTest::mouseRelease(track, Qt::LeftButton);
    QApplication::processEvents();
    Idle();
    EXPECT_FALSE(Page(*w).contains("=60")) << "a release without a move calculated";

    // Return calculates even though the track has not moved since the last release.
    QTest::keyClick(track, Qt::Key_Return);
    Idle();
    EXPECT_TRUE(Page(*w).contains("y=s*2=60")) << Page(*w).toStdString();
}

TEST_F(BoxKindsTest, ImageFilesBecomePictureBoxes) {
    auto w = Open();
    TBoxControls& c = Controls(*w);
    const QString bmp = ImageFile("red.bmp", "BMP");
    const QString jpeg = ImageFile("photo.jpeg", "JPEG");
    // The file dialog is bypassed: the action takes its path from this function.
    c.AskImageFile = [&] { return bmp; };
    w->Action(InsertImageFile)->trigger();
    ASSERT_EQ(w->BoxList().Count(), 1);
    const TObjBox& box = *w->BoxList().At(0);
    EXPECT_EQ(box.BoxKind, bkPicture);
    EXPECT_EQ(box.Width, 30);
    EXPECT_EQ(box.Height, 20);
    ASSERT_NE(c.PictureOf(&box), nullptr);
    EXPECT_EQ(c.PictureOf(&box)->Image().pixelColor(5, 5), QColor(Qt::red));

    // Only the last three characters count: "PEG" is no picture this program reads.
    QString shown;
    // The refused file shows a modal error. The handler gathers the texts of all its labels and
    // closes it, so trigger() returns.
    OnNextModal([&shown](QWidget* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
            shown += l->text();
        d->close();
    });
    c.AskImageFile = [&] { return jpeg; };
    w->Action(InsertImageFile)->trigger();
    EXPECT_TRUE(shown.contains("Image Load Error")) << shown.toStdString();
    // The failed load adds no box, so only the BMP's box remains.
    EXPECT_EQ(w->BoxList().Count(), 1);
}

// A bitmap on the clipboard becomes a picture box. Cells the page copied itself are not taken.
// Text from elsewhere becomes a text box.
TEST_F(BoxKindsTest, PasteToBoxTakesABitmapButNotThePagesOwnCells) {
    auto w = Open();
    QImage image(12, 9, QImage::Format_RGB32);
    image.fill(Qt::green);
    QApplication::clipboard()->setImage(image);
    w->Action(EditPasteToBox)->trigger();
    ASSERT_EQ(w->BoxList().Count(), 1);
    EXPECT_EQ(w->BoxList().At(0)->Width, 12);

    QTest::keyClicks(w->View(), "a=2");
    // This copies the first four cells of row 0, where "a=2" was typed. The events processed next
    // deliver the clipboard change before the paste.
    w->ClipBoard().CopyCells(w->Page(), TRect{0, 0, 4, 1});
    QApplication::processEvents();
    w->Action(EditPasteToBox)->trigger();
    EXPECT_EQ(w->BoxList().Count(), 1) << "the page's own cells became a text box";

    QApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    w->Action(EditPasteToBox)->trigger();
    ASSERT_EQ(w->BoxList().Count(), 2);
    EXPECT_TRUE(IsTextBox(*w->BoxList().At(1)));
}

// A text box is rendered into a picture and turned back into an editor by a double-click.
// InsertTextBoxToImage then makes it a plain picture for good.
TEST_F(BoxKindsTest, TextBoxesTurnIntoTheirPictureAndBack) {
    auto w = Open();
    TBoxControls& c = Controls(*w);
    w->Action(InsertTextBox)->trigger();
    ASSERT_EQ(w->BoxList().Count(), 1);
    TObjBox& box = *w->BoxList().At(0);
    TTextBoxEditor* editor = c.EditorOf(&box);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->toPlainText(), "NEW TEXT BOX");
    EXPECT_EQ(box.BoxKind, bkTextBox);
    // The later check for exactly "Notes" expects typing to replace the default text.
    QTest::keyClicks(editor, "Notes");
    // Rendering keeps the text as Rtf and shows the picture in place of the editor.
    ASSERT_TRUE(c.RenderTextBox(box));
    EXPECT_EQ(box.BoxKind, bkPicture);
    EXPECT_NE(box.Rtf.find("Notes"), std::string::npos) << box.Rtf;
    ASSERT_NE(c.PictureOf(&box), nullptr);
    EXPECT_TRUE(c.PictureOf(&box)->isVisible());
    EXPECT_FALSE(editor->isVisible());

    QTest::mouseDClick(c.PictureOf(&box), Qt::LeftButton);
    EXPECT_EQ(box.BoxKind, bkTextBox);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->toPlainText(), "Notes");

    w->Action(InsertTextBoxToImage)->trigger();
    // After the conversion the box keeps only image bytes and no editor.
    EXPECT_EQ(box.TextBoxState, 0);
    EXPECT_FALSE(box.Image.Bytes.empty());
    EXPECT_EQ(c.EditorOf(&box), nullptr);
}

TEST_F(BoxKindsTest, ATextBoxBeingEditedIsResizedAtItsCorner) {
    auto w = Open();
    TBoxControls& c = Controls(*w);
    w->Action(InsertTextBox)->trigger();
    TObjBox& box = *w->BoxList().At(0);
    TTextBoxEditor* editor = c.EditorOf(&box);
    ASSERT_NE(editor, nullptr);
    const QSize before = editor->size();
    QWidget* area = editor->viewport();
    const QPoint corner = area->mapFrom(editor, QPoint(before.width() - 3, before.height() - 3));
    // Recorded so the resize can be checked to add exactly one undo step.
    const int steps = w->Session().UndoRing().Size();

    // The press is 3 pixels inside the bottom-right corner. Moving it by (60, 40) puts the edge at
    // the mouse: a width W becomes W-3+60 = W+57.
    QTest::mousePress(area, Qt::LeftButton, {}, corner);
    QTest::mouseMove(area, corner + QPoint(60, 40));
    QTest::mouseRelease(area, Qt::LeftButton, {}, corner + QPoint(60, 40));
    // The corner follows the mouse.
    const QSize after = before + QSize(57, 37);
    EXPECT_EQ(editor->size(), after);
    EXPECT_EQ(box.Width, after.width());
    EXPECT_EQ(box.BoxKind, bkTextBox) << "the box stays in editing";
    EXPECT_EQ(w->Session().UndoRing().Size(), steps + 1);

    // Elsewhere the mouse selects text and the box keeps its size.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
    // A drag from (5, 5) to (30, 5) lies away from the corner, so it selects text.
    QTest::mouseMove(area, QPoint(30, 5));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(30, 5));
    EXPECT_EQ(editor->size(), after);
}

// The show-text-boxes setting is switched on before opening a worksheet. It must survive the
// opening and decide how the rendered text box is drawn.
TEST_F(BoxKindsTest, ShowTextBoxHoldsAcrossAnOpenedWorksheet) {
    const QString path = dir.filePath("text.qbc");
    {
        // The first window is gone at the end of this scope, before the second opens the saved
        // file.
        auto w = Open();
        w->Action(InsertTextBox)->trigger();
        ASSERT_TRUE(Controls(*w).RenderTextBox(*w->BoxList().At(0)));
        ASSERT_TRUE(w->SaveWorksheet(path));
    }
    auto w = Open();
    QAction* show = w->Action(InsertShowTextBox);
    show->trigger();
    ASSERT_TRUE(show->isChecked());
    ASSERT_TRUE(w->OpenWorksheet(path));
    EXPECT_TRUE(show->isChecked());
    EXPECT_TRUE(w->Page().ShowTextBoxes);
    TBoxControls& c = Controls(*w);
    const TObjBox& box = *w->BoxList().At(0);
    ASSERT_EQ(box.BoxKind, bkPicture);
    const QImage shown = c.PictureOf(&box)->Image();
    // With the setting on, the picture's top-left pixel is the frame colour (0, 128, 0).
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0, 128, 0)) << "the green frame";

    show->trigger();
    EXPECT_FALSE(show->isChecked());
    // Switched off, the same pixel is white.
    EXPECT_EQ(c.PictureOf(&box)->Image().pixelColor(0, 0), QColor(Qt::white));
}

// A slider at position 1, a rendered text box and a picture are saved together. After reopening,
// the three must come back in list order with their state.
TEST_F(BoxKindsTest, SliderTextAndPictureComeBackFromTheirFile) {
    const QString path = dir.filePath("boxes.qbc");
    {
        auto w = Open();
        TBoxControls& c = Controls(*w);
        TObjBox& s = SliderOverField(*w);
        c.SliderOf(&s)->Track()->setValue(1);
        w->Action(InsertTextBox)->trigger();
        TObjBox& text = *w->BoxList().At(1);
        c.EditorOf(&text)->selectAll();
        // The editor's text is selected first, so the typed text replaces it and the box holds
        // exactly "Kept text".
        QTest::keyClicks(c.EditorOf(&text), "Kept text");
        c.RenderTextBox(text);
        const QString bmp = ImageFile("blue.bmp", "BMP");
        c.AskImageFile = [&] { return bmp; };
        w->Action(InsertImageFile)->trigger();
        ASSERT_TRUE(w->SaveWorksheet(path));
    }
    auto w = Open();
    ASSERT_TRUE(w->OpenWorksheet(path));
    TBoxControls& c = Controls(*w);
    ASSERT_EQ(w->BoxList().Count(), 3);
    const TObjBox& s = *w->BoxList().At(0);
    ASSERT_NE(c.SliderOf(&s), nullptr);
    EXPECT_TRUE(c.SliderOf(&s)->isVisible());
    EXPECT_EQ(s.Slider.SliderName, "s");
    EXPECT_EQ(c.SliderOf(&s)->Track()->value(), 1);
    const TObjBox& text = *w->BoxList().At(1);
    ASSERT_NE(c.EditorOf(&text), nullptr);
    EXPECT_EQ(c.EditorOf(&text)->toPlainText(), "Kept text");
    // The reopened text box keeps its text in the editor but is shown as its rendered picture.
    EXPECT_EQ(text.BoxKind, bkPicture); // shown as the picture of its text
    ASSERT_NE(c.PictureOf(&text), nullptr);
    EXPECT_TRUE(c.PictureOf(&text)->isVisible());
    const TObjBox& pic = *w->BoxList().At(2);
    ASSERT_NE(c.PictureOf(&pic), nullptr);
    EXPECT_EQ(c.PictureOf(&pic)->Image().size(), QSize(30, 20));

    // And each can be deleted.
    w->Session().DeleteSlider(const_cast<TObjBox&>(s));
    w->BoxList().DeleteBox(const_cast<TObjBox&>(pic));
    EXPECT_EQ(w->BoxList().Count(), 1);
}

} // namespace
} // namespace quorbel
