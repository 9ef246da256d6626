// The picture and its canvas: what each drawing call leaves in the picture.
#include <windows.h>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "Text.h"
#include "UiTestSupport.h"

namespace {

// Each test gets a new TTestForm, and its canvas is the form's Picture control, so no drawing
// carries over from one test to the next.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Script is cleared before the form is built, so no handler left by another test runs
        // while it is built.
        TTestForm::Script = {};
        form_ = std::make_unique<TTestForm>(nullptr);
    }

    TImage& Picture() { return *form_->Picture; }
    TCanvas& Canvas() { return form_->Picture->Canvas(); }
    // The whole canvas is captured from its device context at each call, so a test captures only
    // after it has drawn.
    TPixels Pixels() { return Capture(Canvas().Handle(), 0, 0, Canvas().Width(), Canvas().Height()); }

    std::unique_ptr<TTestForm> form_;
};

TEST_F(CanvasTest, StartsAsAWhitePictureOfTheControlsSize)
{
    // 593 × 193 is the Picture control's own size: FormTest places it from 8,8 to 601,201 in the
    // client area.
    ASSERT_EQ(Canvas().Width(), 593);
    ASSERT_EQ(Canvas().Height(), 193);
    const TPixels pixels = Pixels();
    // A white picture means all 593 × 193 = 114449 pixels are 0xFFFFFF.
    EXPECT_EQ(std::count(pixels.rgb.begin(), pixels.rgb.end(), 0xFFFFFFu), 593 * 193);
}

TEST_F(CanvasTest, FillRectCoversTheLeftAndTopEdgesButNotTheRightAndBottom)
{
    Canvas().Brush().SetColor(clBlack);
    Canvas().FillRect({2, 3, 5, 6});
    const TPixels pixels = Pixels();
    // The scan covers the rectangle and a border of at least one pixel round it. For {2, 3, 5, 6},
    // only x 2..4 and y 3..5 are black, so (5, 5) and (4, 6) stay white.
    for (int y = 1; y <= 7; ++y) {
        for (int x = 1; x <= 6; ++x) {
            const bool filled = x >= 2 && x < 5 && y >= 3 && y < 6;
            EXPECT_EQ(pixels.At(x, y), filled ? 0x000000u : 0xFFFFFFu) << "at " << x << "," << y;
        }
    }
}

TEST_F(CanvasTest, AClearBrushFillsNothing)
{
    // 0x00FF00 is green in both 0x00BBGGRR and 0x00RRGGBB, so At compares it with no swap.
    Canvas().Brush().SetColor(0x00FF00);  // green
    Canvas().FillRect({0, 0, 593, 193});
    // Neither the colour the brush had (red) nor the white a clear brush holds
    // may reach the picture.
    Canvas().Brush().SetColor(0x0000FF);
    Canvas().Brush().SetStyle(bsClear);
    Canvas().FillRect({0, 0, 593, 193});
    // Green at (100, 100) after the second full fill shows the clear brush wrote nothing at all.
    EXPECT_EQ(Pixels().At(100, 100), 0x00FF00u);
}

TEST_F(CanvasTest, AClearBrushIsWhiteOnceSolidAgain)
{
    Canvas().Brush().SetColor(clBlack);
    Canvas().FillRect({0, 0, 593, 193});
    Canvas().Brush().SetColor(0x0000FF);
    Canvas().Brush().SetStyle(bsClear);
    // Setting bsClear turns the colour set just before (red) into clWhite.
    EXPECT_EQ(Canvas().Brush().Color(), clWhite);
    Canvas().Brush().SetStyle(bsSolid);
    // The brush is solid again but keeps the white it took on, so it paints white over the black.
    Canvas().FillRect({0, 0, 10, 10});
    EXPECT_EQ(Pixels().At(5, 5), 0xFFFFFFu);
}

TEST_F(CanvasTest, SettingAColourMakesAClearBrushSolid)
{
    Canvas().Brush().SetStyle(bsClear);
    Canvas().Brush().SetColor(0xFF0000);  // blue, as 0x00BBGGRR
    // A colour set on a clear brush switches the style back to bsSolid.
    EXPECT_EQ(Canvas().Brush().Style(), bsSolid);
    Canvas().FillRect({0, 0, 10, 10});
    EXPECT_EQ(Pixels().At(5, 5), 0x0000FFu);  // blue, as 0x00RRGGBB
}

TEST_F(CanvasTest, TextOnASolidBrushFillsItsCellWithTheBrushColour)
{
    Canvas().Brush().SetColor(clBlack);
    Canvas().Font().SetHeight(16);
    Canvas().Font().SetColor(clWhite);
    Canvas().TextOut(10, 10, "テキスト");
    // TextCell is given the same origin and text as TextOut, so it gives the cell that TextOut
    // filled.
    const RECT cell = TextCell(Canvas(), 10, 10, "テキスト");
    const TPixels pixels = Pixels();
    int white = 0;
    for (int y = cell.top; y < cell.bottom; ++y) {
        for (int x = cell.left; x < cell.right; ++x) white += pixels.At(x, y) == 0xFFFFFF ? 1 : 0;
    }
    // The text itself is white: the rest of the cell must be the brush's black.
    EXPECT_GT(white, 0);
    // With white count above zero the text was drawn; below half the cell means the rest was
    // filled black, not left white.
    EXPECT_LT(white, (cell.right - cell.left) * (cell.bottom - cell.top) / 2);
}

TEST_F(CanvasTest, TheDefaultFontWritesJapaneseInACellOf16Pixels)
{
    Canvas().Font().SetHeight(16);
    // The font is put into the canvas's device context only to read metrics and glyphs; the
    // previous object goes back afterwards, so the canvas is left as it was.
    const HGDIOBJ previous = SelectObject(Canvas().Handle(), Canvas().Font().Handle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(Canvas().Handle(), &metrics);
    const std::wstring title = ToWide("ミルカナード");
    std::vector<WORD> glyphs(title.size());
    // GGI_MARK_NONEXISTING_GLYPHS puts 0xFFFF in place of each glyph the font lacks, which the
    // count below looks for.
    GetGlyphIndicesW(Canvas().Handle(), title.data(), int(title.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    SelectObject(Canvas().Handle(), previous);

    EXPECT_EQ(metrics.tmHeight, 16);
    EXPECT_EQ(metrics.tmCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), WORD(0xFFFF)), 0)
        << "a glyph of ミルカナード is missing";
}

TEST_F(CanvasTest, DrawingInvalidatesTheImagesWindow)
{
    form_->Show();
    // UpdateWindow paints at once, so the picture's window has no update region before the
    // drawing.
    UpdateWindow(form_->Handle());
    RECT dirty{};
    ASSERT_FALSE(GetUpdateRect(Picture().Handle(), &dirty, FALSE));
    Canvas().FillRect({0, 0, 1, 1});
    // A fill of a single pixel is enough to give the picture's window an update region.
    EXPECT_TRUE(GetUpdateRect(Picture().Handle(), &dirty, FALSE));
}

}  // namespace
