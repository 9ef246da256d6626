// The paths a player rarely meets, end to end: a start-up that fails, with a box
// or without one; a launcher that asks for the window hidden or maximised; memory
// that runs out, at start-up and in the update run. A failure that cannot be had
// from outside comes from the real WinMain built with something else beside it
// (CMakeLists.txt says what); memory is taken from the real updater's own address
// space, which a 32-bit process has little enough of to fill.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "AddressSpace.h"
#include "CaseName.h"
#include "Game.h"
#include "Player.h"

namespace {

// What makes start-up fail, in an updater built for it.
struct StartUpFailure {
    const char* name;
    const char* program;
    const wchar_t* shown;
};

void PrintTo(const StartUpFailure& failure, std::ostream* os)
{
    *os << failure.name;
}

const StartUpFailure kStartUpFailures[] = {
    // A window description that has lost the updater's exit button: an Exception.
    {"DamagedDescription", RQX_DAMAGED_FORM_UPDATER, L"フォーム記述 TFORM1 に部品 Button3 がありません."},
    // A window description larger than an allocator gives, which says so with a
    // plain std::bad_alloc: a C++ exception that is no Exception.
    {"FailureThatIsNoException", RQX_FOREIGN_FAILURE_UPDATER, L"外部例外 E06D7363."},
};

class FailedStartUp : public InstalledGame, public ::testing::WithParamInterface<StartUpFailure> {};

TEST_P(FailedStartUp, ShowsOneErrorBoxReleasesTheGuardAndEndsWithZero)
{
    const std::wstring program = FromUnixPath(GetParam().program);
    Player player(program);
    HWND box = player.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no error box: " << player.Describe();
    // The caption is the program's file name without its folder and extension.
    const std::wstring file = program.substr(program.rfind(L'\\') + 1);
    EXPECT_EQ(Text(box), file.substr(0, file.find(L'.')));
    EXPECT_EQ(MessageBoxText(box), GetParam().shown);
    EXPECT_TRUE(MessageBoxShowsIcon(box, IDI_ERROR)) << "not the error icon";
    EXPECT_FALSE(MessageBoxShowsIcon(box, IDI_INFORMATION));
    // No window was shown.
    EXPECT_EQ(player.Windows(), std::vector<HWND>{box});

    // The guard is held while the box is up ...
    HANDLE guard = OpenMutexW(SYNCHRONIZE, FALSE, L"RQX_SETUP");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(WaitForSingleObject(guard, 0), DWORD(WAIT_TIMEOUT));
    Dismiss(player, box);
    // ... and after the one box the program ends with 0, having released the
    // guard: a mutex whose owner ended without releasing it comes abandoned.
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_EQ(WaitForSingleObject(guard, 0), DWORD(WAIT_OBJECT_0));
    ReleaseMutex(guard);
    CloseHandle(guard);
    ExpectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedStartUp, ::testing::ValuesIn(kStartUpFailures), CaseName());

using StartUp = InstalledGame;

TEST_F(StartUp, WhenNotEvenTheErrorBoxCanBeShownTheProgramEndsQuietlyWithZero)
{
    // The application's hidden window cannot be made, and every box needs it.
    Player player(FromUnixPath(RQX_WINDOWLESS_UPDATER));
    bool windowSeen = false;
    std::optional<DWORD> code;
    WaitUntil([&] {
        windowSeen = windowSeen || !player.Windows().empty();
        code = player.WaitForExit(0ms);
        return code.has_value();
    });
    // Not the abort that a failure escaping WinMain would end in (exit code 3).
    EXPECT_EQ(code, std::optional<DWORD>(0));
    EXPECT_FALSE(windowSeen);
    ExpectUntouched();
}

// A show command that the program's start may carry, and how the window then
// first comes up.
struct StartCommand {
    const char* name;
    WORD showCommand;
    bool maximised;
};

void PrintTo(const StartCommand& start, std::ostream* os)
{
    *os << start.name;
}

const StartCommand kStartCommands[] = {
    // A launcher that hides what it starts: the window is shown all the same,
    // or the player could never update and every later start would be refused.
    {"Hidden", SW_HIDE, false},
    {"Maximised", SW_SHOWMAXIMIZED, true},
};

class StartedWith : public InstalledGame, public ::testing::WithParamInterface<StartCommand> {};

TEST_P(StartedWith, TheWindowComesUpAndThePlayerCanUpdate)
{
    Player player(program_, GetParam().showCommand);
    HWND window = player.WaitForWindow(kWindowTitle);
    ASSERT_NE(window, nullptr) << "the window did not come up";
    EXPECT_FALSE(IsIconic(window));
    EXPECT_EQ(IsZoomed(window) != FALSE, GetParam().maximised);

    PressKey(player.ThreadId(), VK_RETURN);
    HWND box = player.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no completion box: " << player.Describe();
    EXPECT_EQ(MessageBoxText(box), L"アップデート完了しました");
    PressKey(player.ThreadId(), VK_RETURN);
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
    ExpectUpdated();
}

INSTANTIATE_TEST_SUITE_P(ShowCommands, StartedWith, ::testing::ValuesIn(kStartCommands), CaseName());

using MemoryRunsOut = InstalledGame;

constexpr std::size_t kMiB = 1 << 20;

TEST_F(MemoryRunsOut, AtStartUpTheProgramsOwnShortageShowsThatMemoryIsShort)
{
    if (!TAddressSpaceLimit::Possible()) GTEST_SKIP() << "a 64-bit address space cannot be filled";
    // A folder name of sixteen megabytes, which the lookup reads into a string of
    // its own while the window is made, in a process with no free block that
    // large: every smaller one, the system's DLLs among them, still fits.
    const std::wstring huge(8 * kMiB, L'a');
    SetGameDir(REG_SZ, huge.c_str(), DWORD((huge.size() + 1) * sizeof(wchar_t)));
    std::unique_ptr<TAddressSpaceLimit> limit;
    Player player(program_, std::nullopt, [&](HANDLE process) {
        limit = std::make_unique<TAddressSpaceLimit>(process, 16 * kMiB);
        EXPECT_TRUE(TAddressSpaceLimit::Refuses(process, 16 * kMiB));
    });

    // The folder was not read: the game counts as not installed.
    ExpectErrorThenNotInstalled(player, L"updater", L"メモリが足りません.");
    ExpectUntouched();
}

TEST_F(MemoryRunsOut, InTheRunTheDecodersWindowShowsAsAnExternalExceptionAndNoFileIsLost)
{
    if (!TAddressSpaceLimit::Possible()) GTEST_SKIP() << "a 64-bit address space cannot be filled";
    Player player(program_);
    HWND window = player.WaitForWindow(kWindowTitle);
    ASSERT_NE(window, nullptr);
    // The decoder's window is three megabytes; the program's own strings and the
    // box are far smaller.
    const TAddressSpaceLimit limit(player.Process(), 3 * kMiB);
    ASSERT_TRUE(TAddressSpaceLimit::Refuses(player.Process(), 3 * kMiB));

    Click(FindButton(window, kStartCaption));
    HWND box = player.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no error box: " << player.Describe();
    EXPECT_EQ(MessageBoxText(box), L"外部例外 E06D7363.");
    EXPECT_TRUE(MessageBoxShowsIcon(box, IDI_ERROR));
    Dismiss(player, box);
    EXPECT_FALSE(IsWindowEnabled(FindButton(window, kStartCaption)));
    PressCloseBox(window);
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));

    // The run stopped in the game data, which stays as it was.
    EXPECT_EQ(ReadAll(Path(L"md_scr2.med")), kOldMed);
    EXPECT_EQ(ReadAll(Path(L"readme.txt")), kOldReadme);
    EXPECT_EQ(FileNames(folder_), (std::set<std::wstring>{L"md_scr2.med", L"readme.txt"}));
}

}  // namespace
