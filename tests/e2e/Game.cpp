/*
 * Gives the end-to-end tests of the updater a game installation to work on, along with file and
 * registry helpers. SetUp first waits until no updater holds its named mutex and clears the
 * registry tree. It then makes a temporary folder for the current test, and Reset fills that
 * folder with the old files and points GameDir at it. The tests start the program, and the Expect
 * helpers check the folder's files afterwards. TearDown deletes the folder's files and the
 * registry tree again. The window and box helpers follow the program's windows through a Player.
 */
#include "Game.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <iterator>

#include "Player.h"

// The tree that SetUp and TearDown delete whole, so that no value outlives a test.
const wchar_t* const kMakerKey = L"Software\\KESTRAVO";
const wchar_t* const kGameKey = L"Software\\KESTRAVO\\ミルカナード";
const std::wstring kWindowTitle = L"アップデーター";
const std::wstring kStartCaption = L"アップデート開始";
const std::wstring kExitCaption = L"終了";
const std::wstring kNotInstalled = L"ゲーム本体が正常にインストールされていません。";

// Widens each byte to one wide character after "Z:" and turns each slash into a backslash:
// "/tmp/a" gives "Z:\tmp\a".
std::wstring FromUnixPath(const std::string& unix)
{
    std::wstring path = L"Z:";
    for (char c : unix) path += c == '/' ? L'\\' : wchar_t(static_cast<unsigned char>(c));
    return path;
}

std::string ReadAll(const std::wstring& path)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    // A marker instead of an empty string, so that a missing file never equals expected empty
    // content.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got != 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

void WriteAll(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // A fatal failure returns from this function only; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(file);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names directly in folder, subfolders included but not descended into; the set is empty when the
// folder cannot be searched.
std::set<std::wstring> FileNames(const std::wstring& folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0)
            names.insert(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string SourceOf(const char* name)
{
    std::ifstream in(std::string(RQX_SOURCE_DIR) + "/resources/payload-src/" + name, std::ios::binary);
    // Yields an empty string when the file cannot be opened.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes any value type and raw bytes, so a test can store a GameDir of a type or length that the
// string overload would not produce.
void SetGameDir(DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kGameKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, L"GameDir", 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
}

void SetGameDir(const std::wstring& folder)
{
    // The size counts the terminating null: "C:\x\" has 5 characters, which gives 12 bytes.
    SetGameDir(REG_SZ, folder.c_str(), DWORD((folder.size() + 1) * sizeof(wchar_t)));
}

bool KeyExists(const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

bool AnUpdaterRuns()
{
    // Only the mutex's existence is tested; the handle is closed at once.
    const HANDLE guard = OpenMutexW(SYNCHRONIZE, FALSE, L"RQX_SETUP");
    if (guard == nullptr) return false;
    CloseHandle(guard);
    return true;
}

const std::string kOldMed = "old game data";
const std::string kOldMbl = "old index";
const std::string kOldReadme = "old readme";

namespace {

// Makes a folder and every folder above it that is missing.
void CreateFolders(const std::wstring& path)
{
    // The search starts after "X:\", so the drive root is never created. "C:\a\b" makes C:\a, then
    // C:\a\b. Creating a folder that already exists just fails without effect.
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

}  // namespace

void InstalledGame::MoveTo(const std::wstring& folder)
{
    folder_ = folder;
    // The old folder is left as it is; Reset fills the new one and moves GameDir to it.
    Reset();
}

void InstalledGame::SetUp()
{
    // An updater that is still running would turn the one started here away
    // with exit code 1 (one at a time): the last test's is gone once it has
    // ended; one that stays belongs to something else on this Wine server,
    // such as the other build's suite run beside this one.
    ASSERT_TRUE(WaitUntil([] { return !AnUpdaterRuns(); }))
        << "another updater runs on this Wine server (RQX_SETUP exists): is another suite running beside "
           "this one?";
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A folder of the test's own; a table's test name has a "/" in it.
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // A parameterised test's names give "Prefix/Suite.Test/Name", which becomes
    // "Prefix-Suite.Test-Name" below.
    std::wstring folderName(name.begin(), name.end());
    std::replace(folderName.begin(), folderName.end(), L'/', L'-');
    folder_ = std::wstring(temp) + L"rqx-e2e-" + folderName + L"\\ミルカナード";
    Reset();
    program_ = FromUnixPath(RQX_UPDATER);
}

void InstalledGame::TearDown()
{
    for (const auto& name : FileNames(folder_)) {
        // Clears attributes such as read-only, which would make DeleteFileW fail.
        SetFileAttributesW((folder_ + L"\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((folder_ + L"\\" + name).c_str());
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kMakerKey);
}

void InstalledGame::Reset()
{
    CreateFolders(folder_);
    WriteAll(Path(L"md_scr2.med"), kOldMed);
    WriteAll(Path(L"md_scr2.mbl"), kOldMbl);
    WriteAll(Path(L"readme.txt"), kOldReadme);
    // GameDir is stored with a trailing backslash.
    SetGameDir(folder_ + L"\\");
}

void InstalledGame::ExpectUntouched() const
{
    EXPECT_EQ(ReadAll(Path(L"md_scr2.med")), kOldMed);
    EXPECT_EQ(ReadAll(Path(L"md_scr2.mbl")), kOldMbl);
    EXPECT_EQ(ReadAll(Path(L"readme.txt")), kOldReadme);
}

void InstalledGame::ExpectUpdated() const
{
    EXPECT_FALSE(Exists(Path(L"md_scr2.mbl")));
    EXPECT_EQ(ReadAll(Path(L"md_scr2.med")), SourceOf("md_scr2.med"));
    EXPECT_EQ(ReadAll(Path(L"readme.txt")), SourceOf("readme.txt"));
    // The updated folder must hold exactly these two files, with the index gone.
    EXPECT_EQ(FileNames(folder_), (std::set<std::wstring>{L"md_scr2.med", L"readme.txt"}));
}

HWND InstalledGame::OpenWindow(Player& player)
{
    // Returns nullptr when no window appears; the button checks run only when a window is found.
    HWND window = player.WaitForWindow(kWindowTitle);
    EXPECT_NE(window, nullptr) << "the updater's window did not appear: " << player.Describe();
    if (window != nullptr) {
        EXPECT_TRUE(IsWindowEnabled(FindButton(window, kStartCaption)));
        EXPECT_TRUE(IsWindowEnabled(FindButton(window, kExitCaption)));
    }
    return window;
}

void InstalledGame::Dismiss(Player& player, HWND box)
{
    EXPECT_TRUE(DismissBox(box)) << "the box did not close: " << player.Describe();
}

void InstalledGame::ExpectErrorThenNotInstalled(Player& player, const std::wstring& caption,
                                                const std::wstring& text)
{
    HWND error = player.WaitForMessageBox();
    // A fatal failure returns at once, so no later box or exit is awaited.
    ASSERT_NE(error, nullptr) << "no error box: " << player.Describe();
    EXPECT_EQ(Text(error), caption);
    EXPECT_EQ(MessageBoxText(error), text);
    EXPECT_TRUE(MessageBoxShowsIcon(error, IDI_ERROR));
    Dismiss(player, error);
    HWND box = player.WaitForMessageBox();
    ASSERT_NE(box, nullptr) << "no not-installed box: " << player.Describe();
    EXPECT_EQ(MessageBoxText(box), kNotInstalled);
    Dismiss(player, box);
    // The program must exit with code 0 after both boxes are dismissed in this order.
    EXPECT_EQ(player.WaitForExit(), std::optional<DWORD>(0));
}
