// Sliders in a worksheet session: the driver's slider hooks give the slider variable its value
// before any formula is evaluated, the track takes the field's size afterwards, a missing
// reference names the slider in the report, a slider stays while a calculation runs, and
// sliders, text boxes and pictures keep what they hold through a worksheet file.

#include <filesystem>

#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "boxes/Picture.h"
#include "boxes/Slider.h"
#include "session/Session.h"

namespace quorbel {
namespace {

using test::TCountingFeedback;
using test::TDeferredHost;

struct TSliderRun {
    TErrorsScope ErrorsScope;
    TProgramStateScope StateScope;
    TValueStateScope ValueScope;
    TLanguageStateScope LanguageScope;
    TCountingFeedback Feedback;
    std::unique_ptr<ICalcHost> Host;
    std::unique_ptr<TWorksheetSession> Session;
    TObjBox* Slider = nullptr;

    explicit TSliderRun(std::string_view page,
                        std::unique_ptr<ICalcHost> host = std::make_unique<TSyncCalcHost>())
        : Host(std::move(host)) {
        InstallResultFormatter(ValueScope.State());
        Session = std::make_unique<TWorksheetSession>(Feedback, *Host);
        TPageTextError error;
        EXPECT_TRUE(Session->OpenPageText(page, "page.txt", error)) << error.Message;
        Slider = InsertSlider(Session->Boxes());
        EXPECT_TRUE(ChangeSliderName(Session->Boxes(), *Slider, "s"));
        Slider->Reference = ReferenceFromText("x");
    }

    std::string Calculate() {
        Session->Calculate(true);
        return Session->PageText() + Session->Outcome().StatusText;
    }
};

constexpr std::string_view Page = "x=[10, 20, 30]\ny=s*2=\n";

TEST(SliderSession, TheSliderVariableFollowsTheTrack) {
    TSliderRun run(Page);
    TrackMoved(*run.Slider, 2);
    EXPECT_NE(run.Calculate().find("y=s*2=60"), std::string::npos) << run.Calculate();
    // The track now spans the field: 0..2.
    EXPECT_EQ(run.Slider->Slider.Track.Max, 2);
    TrackMoved(*run.Slider, 0);
    EXPECT_NE(run.Calculate().find("y=s*2=20"), std::string::npos);
    TrackMoved(*run.Slider, 5); // beyond the adapted range: the last element
    EXPECT_NE(run.Calculate().find("y=s*2=60"), std::string::npos);
}

TEST(SliderSession, ASelectionGivesPartOfTheField) {
    TSliderRun run("x=[10, 20, 30]\ny=sum(s)=\n@@ settings\nLong Term = on\n");
    TrackMoved(*run.Slider, 2);
    SelectStart(run.Session->Boxes(), *run.Slider);
    TrackMoved(*run.Slider, 0);
    SelectEnd(run.Session->Boxes(), *run.Slider);
    EXPECT_NE(run.Calculate().find("y=sum(s)=60"), std::string::npos) << run.Calculate();
}

TEST(SliderSession, AMissingReferenceNamesTheSlider) {
    TSliderRun run(Page);
    run.Slider->Reference = ReferenceFromText("nothere");
    const std::string out = run.Calculate();
    EXPECT_NE(out.find("Unknown identifier or symbol"), std::string::npos) << out;
    EXPECT_NE(out.find(" in slider: s"), std::string::npos) << out;
}

TEST(SliderSession, ASliderStaysWhileACalculationRuns) {
    auto host = std::make_unique<TDeferredHost>();
    TDeferredHost& deferred = *host;
    TSliderRun run(Page, std::move(host));
    run.Session->SliderCalculate();
    ASSERT_TRUE(run.Session->Busy());
    EXPECT_FALSE(run.Session->DeleteSlider(*run.Slider));
    EXPECT_EQ(run.Feedback.Beeps, 1);
    EXPECT_EQ(run.Session->Boxes().Count(), 1);
    deferred.Finish();
    EXPECT_TRUE(run.Session->DeleteSlider(*run.Slider));
    EXPECT_EQ(run.Session->Boxes().Count(), 0);
}

TEST(SliderSession, BoxesKeepWhatTheyHoldThroughAFile) {
    TSliderRun run(Page);
    TBoxList& boxes = run.Session->Boxes();
    TrackMoved(*run.Slider, 7);
    TObjBox& text = CreateTextBox(boxes, "{\\rtf1 hello\\par}");
    text.TextOptions = {false, true, 3};
    text.BoxKind = bkPicture; // shown as the picture of its text
    TPicture picture{TPictureFormat::Jpeg, {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9}};
    CreatePictureBox(boxes, picture, 3, 4);
    // The file keeps pictures in the form the window asks for.
    int asked = 0;
    run.Session->PictureForFile = [&asked](TPicture&) { ++asked; };

    const auto path = std::filesystem::temp_directory_path() / "quorbel-slider-session.qbc";
    ASSERT_TRUE(run.Session->WriteWorksheet(path.string()));
    EXPECT_EQ(asked, 1);
    std::string problem;
    ASSERT_TRUE(run.Session->OpenWorksheet(path.string(), problem)) << problem;
    std::filesystem::remove(path);

    ASSERT_EQ(boxes.Count(), 3);
    const TObjBox& s = *boxes.At(0);
    EXPECT_EQ(s.BoxKind, bkSlider);
    EXPECT_EQ(s.Slider.SliderName, "s");
    EXPECT_EQ(ReferenceText(s.Reference), "x");
    EXPECT_EQ(s.Slider.Track.LastPosition, 7);
    const TObjBox& t = *boxes.At(1);
    EXPECT_TRUE(IsTextBox(t));
    EXPECT_EQ(t.Rtf, "{\\rtf1 hello\\par}");
    EXPECT_EQ(t.TextOptions, (TTextBoxOptions{false, true, 3}));
    const TObjBox& p = *boxes.At(2);
    EXPECT_EQ(p.BoxKind, bkPicture);
    EXPECT_EQ(p.TextBoxState, 0);
    EXPECT_EQ(p.Image, picture);
}

} // namespace
} // namespace quorbel
