// The real updater, started as its own process on a prepared installation and
// used as a player would: every scenario reads the windows and boxes it shows,
// presses what a player presses, and checks the files, the registry and the
// exit code afterwards. Every wait is bounded, so a hang fails instead of stalling.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "CaseName.h"
#include "Game.h"
#include "Player.h"

namespace {

// The installed game of most scenarios, and what a failed run leaves.
class Installation : public InstalledGame {
protected:
    // After a failed run: the error box says what (a path, say), the buttons stay
    // disabled, and only the title bar closes the window, with exit code 0.
    void ExpectFailedRunNaming(Player& player, HWND window, const std::wstring& what)
    {
        HWND box = player.WaitForMessageBox();
        ASSERT_NE(box, nullptr) << "no error box: " << player.Describe();
        EXPECT_NE(MessageBoxText(box).find(what), std::wstring::npos)
            << "box text does not name " << ToUtf8(what);
        EXPECT_TRUE(MessageBoxShowsIcon(box, IDI_ERROR));
        Dismiss(player, box);
        EXPECT_FALSE(IsWindowEnabled(FindButton(window, kStartCaption)));
        EXPECT_FALSE(IsWindowEnabled(FindButton(window, kExitCaption)));
        Click(FindButton(window, kExitCaption));
        EXPECT_TRUE(player.Settle(window))
            << "after a click on the disabled exit button " << player.Describe();
        EXPECT_FALSE(player.WaitForExit(0ms)) << "the disabled exit button ended the program";
        PressCloseBox(window);
        EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
    }
};

}  // namespace

TEST_F(Installation, EnterOnTheStartButtonUpdatesAndReportsCompletion)
{
    Player player(program_);
    HWND window = OpenWindow(player);
    ASSERT_NE(window, nullptr);
    // The banner: Image1 sits at (8, 8); its right-hand end holds no text. The X
    // server shows a new window a moment after it is visible to Windows.
    WaitUntil([&] { return ScreenPixel(window, 8 + 580, 8 + 192) == RGB(0, 0, 1); });
    EXPECT_EQ(ScreenPixel(window, 8 + 580, 8 + 0), RGB(0, 0, 255));
    EXPECT_EQ(ScreenPixel(window, 8 + 580, 8 + 96), RGB(0, 0, 128));
    EXPECT_EQ(ScreenPixel(window, 8 + 580, 8 + 192), RGB(0, 0, 1));

    PressKey(player.ThreadId(), VK_RETURN);
    HWND box = player.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no completion box: " << player.Describe();
    EXPECT_EQ(Text(box), L"情報");
    EXPECT_EQ(MessageBoxText(box), L"アップデート完了しました");
    EXPECT_TRUE(MessageBoxShowsIcon(box, IDI_INFORMATION));
    EXPECT_FALSE(IsWindowEnabled(FindButton(window, kStartCaption)));
    EXPECT_FALSE(IsWindowEnabled(FindButton(window, kExitCaption)));
    PressKey(player.ThreadId(), VK_RETURN);
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
    ExpectUpdated();
}

TEST_F(Installation, ExitButtonCloseBoxAndAltF4LeaveEverythingUntouched)
{
    const std::function<void(Player&, HWND)> ways[] = {
        [](Player&, HWND window) { Click(FindButton(window, kExitCaption)); },
        [](Player&, HWND window) { PressCloseBox(window); },
        [](Player& player, HWND) { PressKey(player.ThreadId(), VK_F4, true); },
    };
    for (const auto& leave : ways) {
        Player player(program_);
        HWND window = OpenWindow(player);
        ASSERT_NE(window, nullptr);
        leave(player, window);
        EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
        ExpectUntouched();
    }
}

TEST_F(Installation, MissingInstallationShowsOneBoxAndEnds)
{
    const DWORD nothing = 0;
    const std::function<void()> cases[] = {
        [] { RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey); },
        [] { SetGameDir(std::wstring()); },
        [&] { SetGameDir(REG_BINARY, &nothing, 0); },
    };
    for (const auto& breakIt : cases) {
        breakIt();
        Player player(program_);
        HWND box = player.WaitForMessageBox();
        ASSERT_NE(box, nullptr) << "no box: " << player.Describe();
        EXPECT_EQ(Text(box), L"中止");
        EXPECT_EQ(MessageBoxText(box), kNotInstalled);
        EXPECT_FALSE(MessageBoxHasIcon(box));
        Dismiss(player, box);
        EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
        EXPECT_TRUE(KeyExists(kMakerKey));
        ExpectUntouched();
    }
}

TEST_F(Installation, WrongValueTypeShowsTheErrorThenTheNotInstalledBox)
{
    // The error box's caption comes from the program's file name.
    const std::wstring copy = folder_ + L"\\..\\RQX_Patch.v2.EXE";
    ASSERT_TRUE(CopyFileW(program_.c_str(), copy.c_str(), FALSE));
    const DWORD number = 42;
    SetGameDir(REG_DWORD, &number, sizeof number);
    {
        Player player(copy);
        ExpectErrorThenNotInstalled(player, L"Rqx_patch", L"'GameDir' のデータ型が不正です.");
    }
    DeleteFileW(copy.c_str());
}

// The window the program stands minimised in (on the taskbar), once it is there.
HWND WaitForMinimisedWindow(const Player& player)
{
    HWND minimised = nullptr;
    WaitUntil([&] {
        for (HWND w : player.Windows())
            if (IsIconic(w)) minimised = w;
        return minimised != nullptr;
    });
    return minimised;
}

TEST_F(Installation, StartedMinimisedWithoutAnInstallationShowsTheBoxOnRestoreWithNoWindowVisible)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
    Player player(program_, SW_SHOWMINNOACTIVE);
    const HWND minimised = WaitForMinimisedWindow(player);
    ASSERT_NE(minimised, nullptr) << "the program did not stand minimised";
    // Nothing comes up until the player restores the program: once it has started
    // up and handled all it was given, there is still no box.
    ASSERT_TRUE(player.Settle(minimised)) << player.Describe();
    EXPECT_EQ(player.WaitForMessageBox(0ms), nullptr);
    const HWND window = player.WindowTitled(kWindowTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));

    // The taskbar's restore.
    PostMessageW(minimised, WM_SYSCOMMAND, SC_RESTORE, 0);
    HWND box = player.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no box: " << player.Describe();
    EXPECT_EQ(Text(box), L"中止");
    EXPECT_EQ(MessageBoxText(box), kNotInstalled);
    // The box is all there is to see: the main window has not come up.
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(player.Windows(), std::vector<HWND>{box});
    Dismiss(player, box);
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
    ExpectUntouched();
}

TEST_F(Installation, StartedMinimisedShowsTheWindowWhenRestored)
{
    Player player(program_, SW_SHOWMINNOACTIVE);
    const HWND minimised = WaitForMinimisedWindow(player);
    ASSERT_NE(minimised, nullptr) << "the program did not stand minimised";
    PostMessageW(minimised, WM_SYSCOMMAND, SC_RESTORE, 0);
    HWND window = OpenWindow(player);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsIconic(window));
    // The restored window is all: once the program has handled the restore and
    // what it set off, no box has come up.
    ASSERT_TRUE(player.Settle(window)) << player.Describe();
    EXPECT_EQ(player.WaitForMessageBox(0ms), nullptr);
    PressCloseBox(window);
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
    ExpectUntouched();
}

TEST_F(Installation, SecondInstanceEndsAtOnceWithCodeOne)
{
    Player first(program_);
    HWND window = OpenWindow(first);
    ASSERT_NE(window, nullptr);
    {
        Player second(program_);
        EXPECT_EQ(second.WaitForExit(), std::optional<DWORD>(1));
    }
    EXPECT_TRUE(IsWindowEnabled(FindButton(window, kStartCaption)));
    PressCloseBox(window);
    EXPECT_EQ(first.WaitForExit(), std::optional<DWORD>(0));
    ExpectUntouched();
}

TEST_F(Installation, SecondInstanceIsRefusedWhileTheFirstShowsItsNotInstalledBox)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
    Player first(program_);
    HWND box = first.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no box: " << first.Describe();
    {
        Player second(program_);
        EXPECT_EQ(second.WaitForExit(), std::optional<DWORD>(1));
    }
    EXPECT_TRUE(IsWindow(box));
    Dismiss(first, box);
    EXPECT_EQ(first.WaitForExit(), std::optional<DWORD>(0));
}

// What stops a run part-way, and what the player must find afterwards.
struct Obstacle {
    const char* name;
    // Puts the obstacle in the installation's way and returns what the error box
    // must name; nothing when the obstacle cannot be had on this machine.
    std::optional<std::wstring> (*place)(Installation& installation, HANDLE& held);
    bool gameDataReplaced;  // the run stopped at readme.txt, after md_scr2.med was complete
    bool indexKept;         // the run never reached the installation's folder
};

class FailedRun : public Installation, public ::testing::WithParamInterface<Obstacle> {
public:
    static std::optional<std::wstring> ReadOnly(Installation& at, const wchar_t* name)
    {
        SetFileAttributesW(at.Path(name).c_str(), FILE_ATTRIBUTE_READONLY);
        return at.Path(name);
    }
};

const Obstacle kObstacles[] = {
    {"ReadOnlyGameData", [](Installation& at, HANDLE&) { return FailedRun::ReadOnly(at, L"md_scr2.med"); },
     false, false},
    {"GameDataHeldOpenByAnotherProgram",
     [](Installation& at, HANDLE& held) -> std::optional<std::wstring> {
         held = CreateFileW(at.Path(L"md_scr2.med").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                            nullptr);
         EXPECT_NE(held, INVALID_HANDLE_VALUE);
         return at.Path(L"md_scr2.med");
     },
     false, false},
    {"MissingFolder",
     [](Installation& at, HANDLE&) -> std::optional<std::wstring> {
         SetGameDir(at.Path(L"消えたフォルダ\\"));
         return at.Path(L"消えたフォルダ\\md_scr2.med");
     },
     false, true},
    // The write fails part-way; the stream's own error says so, without a path.
    {"FullDisk",
     [](Installation& at, HANDLE&) -> std::optional<std::wstring> {
         // A file system too small for the new game data, made for this test by ctest.
         const char* disk = std::getenv("RQX_SMALL_DISK");
         if (disk == nullptr || !Exists(FromUnixPath(disk))) return std::nullopt;
         at.MoveTo(FromUnixPath(disk));
         return L"ストリームへの書き込みエラー.";
     },
     false, false},
    {"ReadOnlyReadme", [](Installation& at, HANDLE&) { return FailedRun::ReadOnly(at, L"readme.txt"); }, true,
     false},
};

INSTANTIATE_TEST_SUITE_P(Obstacles, FailedRun, ::testing::ValuesIn(kObstacles), CaseName());

TEST_P(FailedRun, StopsNamingTheObstacleAndLosesNoFile)
{
    HANDLE held = INVALID_HANDLE_VALUE;
    const auto named = GetParam().place(*this, held);
    if (!named) GTEST_SKIP() << "no small file system was mounted for this test";
    Player player(program_);
    HWND window = OpenWindow(player);
    ASSERT_NE(window, nullptr);
    Click(FindButton(window, kStartCaption));
    ExpectFailedRunNaming(player, window, *named);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);

    EXPECT_EQ(ReadAll(Path(L"md_scr2.med")), GetParam().gameDataReplaced ? SourceOf("md_scr2.med") : kOldMed);
    EXPECT_EQ(ReadAll(Path(L"readme.txt")), kOldReadme);
    if (GetParam().indexKept)
        ExpectUntouched();
    else
        EXPECT_EQ(FileNames(folder_), (std::set<std::wstring>{L"md_scr2.med", L"readme.txt"}));
    EXPECT_FALSE(Exists(Path(L"消えたフォルダ")));
}

TEST_F(Installation, FolderWithoutFinalBackslashStillGetsTheFilesInside)
{
    SetGameDir(folder_);
    Player player(program_);
    HWND window = OpenWindow(player);
    ASSERT_NE(window, nullptr);
    Click(FindButton(window, kStartCaption));
    HWND box = player.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no box: " << player.Describe();
    EXPECT_EQ(MessageBoxText(box), L"アップデート完了しました");
    Dismiss(player, box);
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
    ExpectUpdated();
}

TEST_F(Installation, CloseBoxRightAfterStartStillWritesBothFilesAndEnds)
{
    Player player(program_);
    HWND window = OpenWindow(player);
    ASSERT_NE(window, nullptr);
    // Both reach the queue before the run lets messages through.
    PressKey(player.ThreadId(), VK_RETURN);
    PressCloseBox(window);
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
    ExpectUpdated();
}
