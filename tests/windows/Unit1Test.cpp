// The updater's window as its description and its handlers make it: the layout
// of TFORM1, the centring, the banner read back from the picture, and the
// installation check when a folder was found.
#include <windows.h>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "CaseName.h"
#include "Text.h"
#include "UiTestSupport.h"
#include "Unit1.h"

namespace {

// y is the top of the line's text; every line starts at x = 10, where SetUp of BannerTest measures
// its cell.
struct BannerLine {
    int y;
    std::string text;
};

// The lines the banner must show, and where.
const std::vector<BannerLine> kBannerLines = {
    {10, "『ミルカナード』をお買い求めいただき、まことにありがとうございます。"},
    {50, "このたびは、製品の不具合により、お客様各位に多大なご迷惑を"},
    {70, "おかけしましたこと、深くお詫び申し上げます。"},
    {95, "本プログラムは製品の不具合を修正するものです。"},
    {130, "[アップデート開始] ボタンで自動的にアップデートを開始します。"},
};

// A TForm1 made from the program's own description, with an installation folder
// found, so that showing it goes no further than the banner.
class Form1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        form_ = std::make_unique<TForm1>(nullptr);
        InstallDir = "C:\\Games\\ミルカナード\\";
    }
    // InstallDir is shared by all tests, so clearing it keeps one test's folder from reaching the
    // next.
    void TearDown() override { InstallDir.clear(); }

    TImage& Picture() { return *form_->Image1; }
    TCanvas& Canvas() { return form_->Image1->Canvas(); }
    // Copies the whole picture from (0, 0) at its full size; each call makes a new copy, so a
    // capture taken earlier can be compared with a later one.
    TPixels Pixels() { return Capture(Canvas().Handle(), 0, 0, Canvas().Width(), Canvas().Height()); }

    std::unique_ptr<TForm1> form_;
};

TEST_F(Form1Test, TakesItsLayoutAndCaptionsFromTheDescription)
{
    EXPECT_EQ(WindowText(form_->Handle()), L"アップデーター");
    EXPECT_EQ(form_->Width(), 618);
    EXPECT_EQ(form_->Height(), 291);
    struct Expected {
        TControl* control;
        int left, top, width, height;
        const wchar_t* caption;
    };
    // The picture has no caption to check, so only its bounds are compared.
    const Expected controls[] = {
        {form_->Image1, 8, 8, 593, 193, nullptr},
        {form_->Button1, 8, 216, 113, 33, L"アップデート開始"},
        {form_->Button3, 496, 216, 83, 33, L"終了"},
    };
    for (const Expected& e : controls) {
        ASSERT_NE(e.control, nullptr);
        EXPECT_EQ(e.control->Left(), e.left);
        EXPECT_EQ(e.control->Top(), e.top);
        EXPECT_EQ(e.control->Width(), e.width);
        EXPECT_EQ(e.control->Height(), e.height);
        if (e.caption != nullptr) {
            EXPECT_EQ(WindowText(e.control->Handle()), e.caption);
        }
    }
    // Tabbing forward from the start button lands on the quit button.
    EXPECT_EQ(GetNextDlgTabItem(form_->Handle(), form_->Button1->Handle(), FALSE), form_->Button3->Handle());
}

// Only a display size listed in kCentrings is checked, and the first match ends the test: on 1024
// × 768 the window starts at (1024 − 618) / 2 = 203 and (768 − 291) / 2 = 238.5, truncated to 238.
TEST_F(Form1Test, IsCentredOnThePrimaryDisplayWhenCreated)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    for (const TCentring& expected : kCentrings) {
        if (expected.screenWidth != width || expected.screenHeight != height) continue;
        EXPECT_EQ(form_->Left(), expected.left);
        EXPECT_EQ(form_->Top(), expected.top);
        return;
    }
    // The Wine runner's own display is 1024 × 768.
    GTEST_SKIP() << "no expected position for a display of " << width << " × " << height;
}

// TForm1 as the updater makes it: the main form of a fresh application, shown
// once a folder was found.
TEST(Form1Lifecycle, ShowingWithAFolderFoundShowsNoBoxAndKeepsTheApplicationRunning)
{
    // Each folder gets its own application and watcher, so a box or quit request from one run
    // cannot reach the other.
    const struct {
        const char* what;
        const char* folder;
    } found[] = {{"a single space", " "}, {"a Japanese folder", "C:\\Games\\ミルカナード\\"}};
    for (const auto& each : found) {
        SCOPED_TRACE(std::string("with ") + each.what + " found");
        const TOwnApplication application;
        // Declared after the application, so it is destroyed first and stops answering boxes
        // before the application and its forms go.
        const TMessageBoxWatcher watcher;
        // CreateForm sets the global Form1, and as the application's first form it becomes the
        // main form.
        Application->CreateForm(Form1);
        EXPECT_EQ(Application->MainForm(), Form1) << "TForm1 is the main form";
        // Counting starts after creation, so only boxes raised by showing the form are compared.
        const std::size_t boxesBefore = watcher.Boxes().size();
        InstallDir = each.folder;
        Form1->Show();
        // Lets the messages that showing posted run before anything is checked.
        Application->ProcessMessages();
        EXPECT_EQ(watcher.Boxes().size(), boxesBefore) << "no box was shown";
        EXPECT_FALSE(Application->Terminated()) << "the application runs on";
        EXPECT_TRUE(IsWindowVisible(Form1->Handle())) << "the window is shown";
        InstallDir.clear();
        // The form goes with the application at the end of this pass, so the global is cleared
        // rather than left pointing at it.
        Form1 = nullptr;
    }
}

class BannerTest : public Form1Test {
protected:
    // The banner is painted and captured once; every test in the suite reads that capture and the
    // text cells measured from the same canvas.
    void SetUp() override
    {
        Form1Test::SetUp();
        form_->PaintBanner();
        pixels_ = Pixels();
        for (const BannerLine& line : kBannerLines)
            cells_.push_back(TextCell(Canvas(), 10, line.y, line.text));
    }

    // The colour of row y where no text is: x = 0 lies left of every line,
    // which starts at x = 10.
    DWORD RowColour(int y) const { return pixels_.At(0, y); }

    // A pixel counts as text when it lies inside the cell of any banner line, even where no glyph
    // is drawn.
    bool InText(int x, int y) const
    {
        for (const RECT& cell : cells_) {
            if (Inside(cell, x, y)) return true;
        }
        return false;
    }

    TPixels pixels_;
    std::vector<RECT> cells_;
};

TEST_F(BannerTest, EveryPixelOutsideTheTextIsTheBlueOfItsRow)
{
    // 193 is the picture's height in the description.
    ASSERT_EQ(pixels_.height, 193);
    int wrong = 0;
    for (int y = 0; y < pixels_.height; ++y) {
        for (int x = 0; x < pixels_.width; ++x) {
            if (!InText(x, y) && pixels_.At(x, y) != RowColour(y)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(BannerTest, FadesFromFullBlueToNearlyBlackOneOrTwoStepsARow)
{
    // 255 at the top to 1 in the last of 193 rows: 254 steps over 192 rows.
    EXPECT_EQ(RowColour(0), 0x0000FFu);
    // Full blue in row 0 falls to 1 in row 192, a drop of 254 over 192 rows, about 1.32 a row.
    EXPECT_EQ(RowColour(192), 0x000001u);
    for (int y = 1; y < 193; ++y) {
        // Masking with 0xFFFF00 keeps red and green, which must both be zero.
        ASSERT_EQ(RowColour(y) & 0xFFFF00u, 0u) << "row " << y << " is not pure blue";
        const int fall = Blue(RowColour(y - 1)) - Blue(RowColour(y));
        ASSERT_GE(fall, 1) << "row " << y;
        ASSERT_LE(fall, 2) << "row " << y;
    }
}

struct RowCase {
    const char* name;
    int row;
    int blue;
};

class BannerRowTest : public BannerTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(BannerRowTest, HasItsBlueWhereNoGlyphIs)
{
    const int y = GetParam().row;
    int checked = 0;
    for (int x = 0; x < pixels_.width; ++x) {
        if (InText(x, y)) continue;
        ++checked;
        ASSERT_EQ(Red(pixels_.At(x, y)), 0) << "at " << x;
        ASSERT_EQ(Green(pixels_.At(x, y)), 0) << "at " << x;
        ASSERT_EQ(Blue(pixels_.At(x, y)), GetParam().blue) << "at " << x;
    }
    // A row fully covered by text would pass without checking anything, so at least one pixel must
    // have been compared.
    EXPECT_GT(checked, 0);
}

// The values agree with 255 − 254·y / 192 rounded down: row 97 gives 255 − 128.3 = 126.7, so 126.
INSTANTIATE_TEST_SUITE_P(Rows, BannerRowTest,
                         ::testing::Values(RowCase{"Top", 0, 255}, RowCase{"Second", 1, 253},
                                           RowCase{"Third", 2, 252}, RowCase{"Middle", 96, 128},
                                           RowCase{"BelowTheMiddle", 97, 126}, RowCase{"LastButOne", 191, 2},
                                           RowCase{"Last", 192, 1}),
                         CaseName());

TEST_F(BannerTest, WritesEachLineInWhiteWithTheGradientShowingThrough)
{
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const RECT& cell = cells_[i];
        int white = 0;
        int gradient = 0;
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left; x < cell.right; ++x) {
                const DWORD pixel = pixels_.At(x, y);
                // White marks a glyph; a pixel equal to its row's colour shows the gradient
                // untouched.
                if (pixel == 0xFFFFFF) ++white;
                if (pixel == RowColour(y)) ++gradient;
                // White over blue: red and green rise together, blue never falls.
                ASSERT_EQ(Red(pixel), Green(pixel)) << "line " << i + 1 << " at " << x << "," << y;
                ASSERT_GE(Blue(pixel), Blue(RowColour(y))) << "line " << i + 1 << " at " << x << "," << y;
            }
        }
        // Cells are half-open rectangles, so right − left and bottom − top are the counts of
        // columns and rows.
        const int area = (cell.right - cell.left) * (cell.bottom - cell.top);
        EXPECT_GT(white, 0) << "line " << i + 1;
        // The background is not painted: most of the cell is still the gradient.
        EXPECT_GT(gradient, area / 2) << "line " << i + 1;
    }
}

TEST_F(BannerTest, ASecondPaintGivesTheSamePicture)
{
    // Paints again on the same canvas; drawing over the existing banner must not change a single
    // pixel.
    form_->PaintBanner();
    EXPECT_TRUE(Pixels().rgb == pixels_.rgb);
}

TEST_F(BannerTest, ShowsUnscaledInItsPlaceWithNothingDrawnOutsideIt)
{
    form_->Show();
    // Text that runs past the right edge is cut off there.
    Canvas().TextOut(560, 170, "はみ出すテキスト");
    // Forces the pending paint to happen now, so the capture shows the picture with the added
    // text.
    UpdateWindow(form_->Handle());
    const TPixels picture = Pixels();

    const TPixels client = CaptureClient(form_->Handle());
    // The client area must hold the picture at (8, 8) plus an 8-pixel margin on each side.
    ASSERT_GE(client.width, 8 + 593 + 8);
    ASSERT_GE(client.height, 8 + 193 + 8);
    int different = 0;
    for (int y = 0; y < 193; ++y) {
        // Each picture pixel must appear at (8 + x, 8 + y), which rules out scaling and shifting.
        for (int x = 0; x < 593; ++x) different += client.At(8 + x, 8 + y) != picture.At(x, y) ? 1 : 0;
    }
    EXPECT_EQ(different, 0);
    const DWORD face = GetSysColor(COLOR_BTNFACE);
    // GetSysColor gives 0x00BBGGRR; it is repacked as 0x00RRGGBB to compare with captured pixels.
    const DWORD faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    for (int y = 0; y < 8 + 193 + 8; ++y) {
        // Every column right of the picture, in all 209 rows, must be the plain face colour, so
        // the text past x = 593 was cut off.
        for (int x = 8 + 593; x < client.width; ++x)
            ASSERT_EQ(client.At(x, y), faceRgb) << "at " << x << "," << y;
    }
}

TEST_F(BannerTest, IsShownAgainFromMemoryWhenTheWindowIsRepainted)
{
    form_->Show();
    UpdateWindow(form_->Handle());
    const TPixels before = CaptureClient(form_->Handle());
    // Invalidates and erases the form and all its children and repaints them at once; the capture
    // must match the one taken before.
    RedrawWindow(form_->Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(CaptureClient(form_->Handle()).rgb == before.rgb);
}

}  // namespace
