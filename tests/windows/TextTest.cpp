// The walk over code page 932 text that every rule about characters goes through.
// Texts here are code page 932, as the program's are; "ソ" is 83 5C and "表" is
// 95 5C, their second byte the code of a backslash.
#include <gtest/gtest.h>
#include <string>

#include "CaseName.h"
#include "Text.h"

namespace {

struct LastCharCase {
    const char* name;
    const char* text;
    std::size_t last;
};

class LastCharTest : public ::testing::TestWithParam<LastCharCase> {};

TEST_P(LastCharTest, StartsAtTheLastWholeCharacter)
{
    EXPECT_EQ(LastChar(GetParam().text), GetParam().last);
}

INSTANTIATE_TEST_SUITE_P(Texts, LastCharTest,
                         ::testing::Values(LastCharCase{"Empty", "", 0}, LastCharCase{"OneLetter", "a", 0},
                                           LastCharCase{"TwoLetters", "ab", 1},
                                           LastCharCase{"OneKana", "ソ", 0},
                                           LastCharCase{"LetterAndKana", "aソ", 1},
                                           LastCharCase{"KanaAndBackslash", "ソ\\", 2},
                                           LastCharCase{"KanjiAndKana", "表ソ", 2},
                                           // A half-width katakana is one byte above 0x80.
                                           LastCharCase{"HalfWidthKatakana", "ｴﾗｰ", 2},
                                           // A lead byte cut off from its second byte is the last character.
                                           LastCharCase{"LoneLeadByte", "a\x83", 1}),
                         CaseName());

TEST(NextChar, NeverStepsPastTheEnd)
{
    EXPECT_EQ(NextChar("\x83", 0), 1u);
    EXPECT_EQ(NextChar("ソa", 0), 2u);
    EXPECT_EQ(NextChar("ソa", 2), 3u);
}

struct FolderCase {
    const char* name;
    const char* path;
    const char* folder;
};

class FolderOfTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfTest, EndsAtTheLastSeparatorThatIsAWholeCharacter)
{
    EXPECT_EQ(FolderOf(GetParam().path), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderOfTest,
                         ::testing::Values(FolderCase{"Backslashes", "C:\\Games\\md_scr2.med", "C:\\Games\\"},
                                           FolderCase{"ForwardSlashes", "C:/games/readme.txt", "C:/games/"},
                                           FolderCase{"DriveWithoutAFolder", "D:SETUP.EXE", "D:"},
                                           FolderCase{"FileNameAlone", "readme.txt", ""},
                                           FolderCase{"Empty", "", ""},
                                           FolderCase{"NameStartingWithABackslashByte", "ソフト.exe", ""},
                                           FolderCase{"NameEndingInABackslashByte", "C:\\表\\ソ", "C:\\表\\"},
                                           FolderCase{"FolderEndingInABackslashByte",
                                                      "C:\\ゲーム\\ソ\\md_scr2.med", "C:\\ゲーム\\ソ\\"}),
                         CaseName());

}  // namespace
