// The rules of the exception box's text and caption, and the centring arithmetic.
// Texts here are code page 932, as the program's are.
#include <gtest/gtest.h>
#include <string>

#include "Application.h"
#include "CaseName.h"
#include "Screen.h"
#include "UiTestSupport.h"

namespace {

struct TextCase {
    const char* name;
    const char* message;
    const char* shown;
};

class ExceptionBoxTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ExceptionBoxTextTest, AppendsAFullStopOnlyAfterACharacterGreaterThanIt)
{
    EXPECT_EQ(ExceptionBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ExceptionBoxTextTest,
    ::testing::Values(
        // An empty message stays empty.
        TextCase{"Empty", "", ""},
        // Letters and digits are greater than ".".
        TextCase{"EndingInALetter", "ok", "ok."}, TextCase{"EndingInADigit", "version 1.5", "version 1.5."},
        // "." itself, and what sorts before it, get nothing.
        TextCase{"EndingInAFullStop", "done.", "done."},
        TextCase{"EndingInAnExclamationMark", "Stop!", "Stop!"}, TextCase{"EndingInAHyphen", "a-", "a-"},
        TextCase{"EndingInAComma", "x,", "x,"},
        // "/" comes right after "." in ASCII.
        TextCase{"EndingInASlash", "C:/", "C:/."},
        // A double-byte last character compares by its lead byte, always above ".".
        TextCase{"EndingInKatakana", "ストリームからの読み込みエラー", "ストリームからの読み込みエラー."},
        TextCase{"EndingInKanaWithAPathBefore", "ファイル C:\\ゲーム\\md_scr2.med を作成できません",
                 "ファイル C:\\ゲーム\\md_scr2.med を作成できません."},
        // A Japanese full stop is a double-byte character too.
        TextCase{"EndingInAJapaneseFullStop", "終了しました。", "終了しました。."},
        // A half-width katakana is one byte above 0x80.
        TextCase{"EndingInHalfWidthKatakana", "ｴﾗｰ", "ｴﾗｰ."},
        // One that ends in a full stop from an earlier double-byte character.
        TextCase{"EndingInAFullStopAfterKatakana", "エラー.", "エラー."},
        TextCase{"TheExternalException", "外部例外 E06D7363", "外部例外 E06D7363."}),
    CaseName());

struct TitleCase {
    const char* name;
    const char* fileName;
    const char* title;
};

class TitleFromFileNameTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(TitleFromFileNameTest, IsTheNameCutAtItsFirstDotAndLoweredAfterItsFirstCharacter)
{
    EXPECT_EQ(TitleFromFileName(GetParam().fileName), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    FileNames, TitleFromFileNameTest,
    ::testing::Values(TitleCase{"LowerCase", "C:\\Program Files\\RQX\\updater.exe", "updater"},
                      TitleCase{"UpperCase", "C:\\GAMES\\UPDATER.EXE", "Updater"},
                      TitleCase{"AfterADriveWithoutAFolder", "D:SETUP.EXE", "Setup"},
                      TitleCase{"AfterForwardSlashes", "C:/games/Patch.exe", "Patch"},
                      // Cut at the first dot, not the last; a dot in a folder does not count.
                      TitleCase{"WithTwoDotsInAFolderWithADot", "C:\\a.b\\Patch.v2.exe", "Patch"},
                      // No dot: the whole name.
                      TitleCase{"WithoutADot", "C:\\tools\\README", "Readme"},
                      // The first character stays as it is.
                      TitleCase{"OfOneCharacter", "x.exe", "x"}, TitleCase{"Empty", "", ""},
                      // Double-byte names: the second bytes of ア (83 41), ッ (83 62) and ト (83 67)
                      // are the codes of "A", "b" and "g" and must not be lowered.
                      TitleCase{"InKatakana", "C:\\ゲーム\\アップデート.EXE", "アップデート"},
                      // The second byte of 表 (95 5C) and of ソ (83 5C) is a backslash, and no separator.
                      TitleCase{"InAFolderEndingInABackslashByte", "C:\\表\\ソフト.exe", "ソフト"},
                      TitleCase{"StartingWithABackslashByte", "表示.EXE", "表示"},
                      // Full-width letters are letters: all but the first are lowered.
                      TitleCase{"InFullWidthLetters", "ＡＢＣ.exe", "Ａｂｃ"},
                      TitleCase{"InFullWidthAndHalfWidthLetters", "ＡBC.exe", "Ａbc"},
                      TitleCase{"OfOneFullWidthLetter", "Ｚ.exe", "Ｚ"}),
    CaseName());

class CentredPositionTest : public ::testing::TestWithParam<TCentring> {};

TEST_P(CentredPositionTest, HalvesTheDifferenceTowardZero)
{
    EXPECT_EQ(CentredPosition(GetParam().screenWidth, 618), GetParam().left);
    EXPECT_EQ(CentredPosition(GetParam().screenHeight, 291), GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(Displays, CentredPositionTest, ::testing::ValuesIn(kCentrings), CaseName());

}  // namespace
