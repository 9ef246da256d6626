// The update run, Button1Click of the updater's window, in an installation
// folder: what it deletes, writes and reports, where it stops, what it leaves of a
// run that was cut short; and how file names are joined to the folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CaseName.h"
#include "Handle.h"
#include "SysUtils.h"
#include "TestFiles.h"
#include "Text.h"
#include "UiTestSupport.h"
#include "Unit1.h"
#include "UpdateFiles.h"

namespace {

using Names = std::vector<std::string>;

TEST(ShiftJis, SoAndHyoEndWithTheByteOfABackslash)
{
    // The trap the join rule must step around.
    EXPECT_EQ(std::string("ソ").back(), '\\');
    EXPECT_EQ(std::string("表").back(), '\\');
}

struct JoinCase {
    const char* name;
    const char* folder;
    const char* joined;
};

class JoinPathOf : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinPathOf, FolderAndFileNameAddsASeparatorOnlyWhereOneIsMissing)
{
    EXPECT_EQ(JoinPath(GetParam().folder, "readme.txt"), GetParam().joined);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, JoinPathOf,
    ::testing::Values(JoinCase{"WithItsBackslash", "C:\\Games\\", "C:\\Games\\readme.txt"},
                      JoinCase{"WithItsSlash", "C:/Games/", "C:/Games/readme.txt"},
                      JoinCase{"WithoutASeparator", "C:\\Games", "C:\\Games\\readme.txt"},
                      JoinCase{"JapaneseWithoutASeparator", "C:\\ゲーム\\ミルカナード",
                               "C:\\ゲーム\\ミルカナード\\readme.txt"},
                      JoinCase{"EndingInSo", "C:\\ゲーム\\ソ", "C:\\ゲーム\\ソ\\readme.txt"},
                      JoinCase{"EndingInSoAndItsBackslash", "C:\\ゲーム\\ソ\\", "C:\\ゲーム\\ソ\\readme.txt"},
                      JoinCase{"EndingInHyo", "D:\\一覧表", "D:\\一覧表\\readme.txt"},
                      JoinCase{"EndingInHyoAndASlash", "D:\\一覧表/", "D:\\一覧表/readme.txt"},
                      JoinCase{"OneSpace", " ", " \\readme.txt"}, JoinCase{"Empty", "", "readme.txt"}),
    CaseName());

// The updater's window, made from its description and shown on a fresh
// installation folder; the maker's key is set aside while the window reads it.
class UpdateRun : public InstallFolderTest {
protected:
    void SetUp() override
    {
        InstallFolderTest::SetUp();
        SetMakerKeyAside();
        form_ = std::make_unique<TForm1>(nullptr);
        InstallDir = Folder();
        form_->Show();
    }
    void TearDown() override
    {
        form_.reset();
        InstallDir.clear();
        PutMakerKeyBack();
        InstallFolderTest::TearDown();
    }

    // Runs the start button's handler on folder, answering every box with OK;
    // inspect, when set, runs while a box is up. Returns the boxes shown.
    std::vector<TShownBox> Press(const std::string& folder, std::function<void(HWND)> inspect = nullptr)
    {
        InstallDir = folder;
        const TMessageBoxWatcher watcher(std::move(inspect));
        try {
            form_->Button1Click(nullptr);
        } catch (...) {
            boxes_ = watcher.Boxes();
            throw;
        }
        return watcher.Boxes();
    }

    void ExpectButtonsDisabled() const
    {
        EXPECT_FALSE(IsWindowEnabled(form_->Button1->Handle()));
        EXPECT_FALSE(IsWindowEnabled(form_->Button3->Handle()));
    }

    void WriteOldInstallation() const
    {
        WriteBytes(PathOf("md_scr2.mbl"), "old index");
        WriteBytes(PathOf("md_scr2.med"), "old game data");
        WriteBytes(PathOf("readme.txt"), "old readme");
    }

    std::unique_ptr<TForm1> form_;
    // The boxes shown by a run that raised.
    std::vector<TShownBox> boxes_;
};

TEST_F(UpdateRun, DeletesTheIndexReplacesBothFilesThenReportsCompletionAndCloses)
{
    WriteOldInstallation();
    WriteBytes(PathOf("save01.dat"), "the player's own");

    // While the completion box is up, both files are already complete.
    std::string medWhileReporting;
    std::string readmeWhileReporting;
    const auto boxes = Press(Folder(), [&](HWND) {
        medWhileReporting = ReadBytes(PathOf("md_scr2.med"));
        readmeWhileReporting = ReadBytes(PathOf("readme.txt"));
    });

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"情報");
    EXPECT_EQ(boxes[0].text, L"アップデート完了しました");
    EXPECT_EQ(medWhileReporting, PackedFrom("SCR2"));
    EXPECT_EQ(readmeWhileReporting, PackedFrom("TXT"));
    ExpectButtonsDisabled();
    // Not the application's main form here, so closing hides it.
    EXPECT_FALSE(IsWindowVisible(form_->Handle()));

    EXPECT_EQ(ReadBytes(PathOf("md_scr2.med")), PackedFrom("SCR2"));
    EXPECT_EQ(ReadBytes(PathOf("readme.txt")), PackedFrom("TXT"));
    EXPECT_EQ(ReadBytes(PathOf("save01.dat")), "the player's own");
    EXPECT_EQ(Entries(Folder()), (Names{"md_scr2.med", "readme.txt", "save01.dat"}));
}

TEST_F(UpdateRun, WritesBothFilesWhereNoneWasBefore)
{
    EXPECT_EQ(Press(Folder()).size(), 1u);
    EXPECT_EQ(Entries(Folder()), (Names{"md_scr2.med", "readme.txt"}));
}

TEST_F(UpdateRun, LeavesAnIndexItCannotDeleteAndGoesOn)
{
    // Another program holds the index open without sharing it, so that it cannot be
    // deleted, under Wine as under Windows. (A read-only index, which Windows keeps,
    // Wine running as root deletes.)
    WriteBytes(PathOf("md_scr2.mbl"), "old index");
    const UniqueFile held(CreateFileW(ToWide(PathOf("md_scr2.mbl")).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);

    const auto boxes = Press(Folder());

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"アップデート完了しました");
    EXPECT_EQ(ReadBytes(PathOf("md_scr2.med")), PackedFrom("SCR2"));
    EXPECT_EQ(ReadBytes(PathOf("readme.txt")), PackedFrom("TXT"));
    EXPECT_EQ(Entries(Folder()), (Names{"md_scr2.mbl", "md_scr2.med", "readme.txt"}));
}

TEST_F(UpdateRun, RemovesTheTemporaryFilesACutShortRunLeftAndNothingElse)
{
    WriteOldInstallation();
    // What a run killed while it wrote leaves: its temporary files.
    const Names leftovers = {"rqx0000.tmp", "rqx0001.tmp", "rqx9A3F.tmp", "rqxFFFF.tmp"};
    // Names like those that the updater never makes, and one of its own names
    // on a folder: the player's, all of them.
    const Names neighbours = {"RQX0002.TMP",     "Rqx0003.tmp",  "rqx0004.TMP", "rqx9a3e.tmp",
                              "rqx123.tmp",      "rqx12345.tmp", "rqx00G1.tmp", "rqx 001.tmp",
                              "rqx0005.tmp.bak", "rqx0006.txt",  "rqx0007",     "xrqx0008.tmp",
                              "rqx-0009.tmp",    "rqx000A.tmpx", "rqx.tmp",     "セーブrqx000B.tmp"};
    for (const std::string& name : leftovers) WriteBytes(PathOf(name), "cut short");
    for (const std::string& name : neighbours) WriteBytes(PathOf(name), "the player's " + name);
    ASSERT_TRUE(CreateDirectoryW(ToWide(PathOf("rqx000C.tmp")).c_str(), nullptr));
    WriteBytes(PathOf("rqx000C.tmp\\inside.txt"), "kept");

    EXPECT_EQ(Press(Folder()).size(), 1u);

    Names expected = neighbours;
    expected.insert(expected.end(), {"md_scr2.med", "readme.txt", "rqx000C.tmp"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(Folder()), expected);
    for (const std::string& name : neighbours) EXPECT_EQ(ReadBytes(PathOf(name)), "the player's " + name);
    EXPECT_EQ(ReadBytes(PathOf("rqx000C.tmp\\inside.txt")), "kept");
    EXPECT_EQ(ReadBytes(PathOf("md_scr2.med")), PackedFrom("SCR2"));
    EXPECT_EQ(ReadBytes(PathOf("readme.txt")), PackedFrom("TXT"));
}

TEST_F(UpdateRun, GoesOnPastALeftoverThatAnotherProgramHoldsOpen)
{
    WriteOldInstallation();
    WriteBytes(PathOf("rqx0000.tmp"), "held open");
    const UniqueFile held(CreateFileW(ToWide(PathOf("rqx0000.tmp")).c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held);

    EXPECT_EQ(Press(Folder()).size(), 1u);

    EXPECT_EQ(ReadBytes(PathOf("md_scr2.med")), PackedFrom("SCR2"));
    EXPECT_EQ(ReadBytes(PathOf("readme.txt")), PackedFrom("TXT"));
    EXPECT_EQ(Entries(Folder()), (Names{"md_scr2.med", "readme.txt", "rqx0000.tmp"}));
}

struct StopCase {
    const char* name;
    const char* readOnlyFile;
    bool gameDataReplaced;
};

class UpdateRunStops : public UpdateRun, public ::testing::WithParamInterface<StopCase> {};

TEST_P(UpdateRunStops, AtTheFirstFileThatCannotBeReplacedAndNamesIt)
{
    WriteOldInstallation();
    const std::string blocked = PathOf(GetParam().readOnlyFile);
    ASSERT_TRUE(SetFileAttributesW(ToWide(blocked).c_str(), FILE_ATTRIBUTE_READONLY));

    try {
        Press(Folder());
        ADD_FAILURE() << "the run reported success";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "ファイル " + blocked + " を作成できません");
    }

    // No completion, no closing; the buttons stay disabled.
    EXPECT_TRUE(boxes_.empty());
    EXPECT_TRUE(IsWindowVisible(form_->Handle()));
    ExpectButtonsDisabled();
    SetFileAttributesW(ToWide(blocked).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(Exists(PathOf("md_scr2.mbl")));
    EXPECT_EQ(ReadBytes(PathOf("md_scr2.med")),
              GetParam().gameDataReplaced ? PackedFrom("SCR2") : "old game data");
    EXPECT_EQ(ReadBytes(PathOf("readme.txt")), "old readme");
    EXPECT_EQ(Entries(Folder()), (Names{"md_scr2.med", "readme.txt"}));
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyFiles, UpdateRunStops,
                         ::testing::Values(StopCase{"GameData", "md_scr2.med", false},
                                           StopCase{"Readme", "readme.txt", true}),
                         CaseName());

struct FolderCase {
    const char* name;
    const char* folder;
};

class FolderWithoutFinalSeparator : public UpdateRun, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderWithoutFinalSeparator, GetsTheFilesInsideItNotBesideIt)
{
    const std::string folder = PathOf(GetParam().folder);
    ASSERT_TRUE(CreateDirectoryW(ToWide(folder).c_str(), nullptr));
    WriteBytes(folder + "\\md_scr2.mbl", "old index");

    EXPECT_EQ(Press(folder).size(), 1u);

    EXPECT_EQ(Entries(folder + "\\"), (Names{"md_scr2.med", "readme.txt"}));
    EXPECT_EQ(ReadBytes(folder + "\\readme.txt"), PackedFrom("TXT"));
    EXPECT_EQ(Entries(Folder()), Names{GetParam().folder});
}

// Two names whose last character ends with the byte of a backslash, and two plain ones.
INSTANTIATE_TEST_SUITE_P(Names, FolderWithoutFinalSeparator,
                         ::testing::Values(FolderCase{"EndingInSo", "アップデートソ"},
                                           FolderCase{"EndingInHyo", "データ表"},
                                           FolderCase{"Japanese", "ミルカナード"},
                                           FolderCase{"Plain", "Game"}),
                         CaseName());

}  // namespace
