// What the end-to-end tests know of the updater and of the player's game: the
// window's texts, the registry value that names the game's folder, and files read
// and written through the wide API.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

extern const wchar_t* const kMakerKey;
extern const wchar_t* const kGameKey;
extern const std::wstring kWindowTitle;
extern const std::wstring kStartCaption;
extern const std::wstring kExitCaption;
extern const std::wstring kNotInstalled;

// A Unix path as Wine shows it: drive Z: is the Unix root.
std::wstring FromUnixPath(const std::string& unix);

// A file's bytes, or "<missing>" when it cannot be opened.
std::string ReadAll(const std::wstring& path);
void WriteAll(const std::wstring& path, const std::string& bytes);
bool Exists(const std::wstring& path);
// The names in a folder, without "." and "..".
std::set<std::wstring> FileNames(const std::wstring& folder);

// What the updater must write: the file a payload in resources/ was packed from,
// an oracle that owes nothing to the decoder.
std::string SourceOf(const char* name);

// Sets the value GameDir of the game's key, making the key where it is missing.
void SetGameDir(DWORD type, const void* data, DWORD size);
void SetGameDir(const std::wstring& folder);
bool KeyExists(const wchar_t* path);

// Whether an updater runs on this Wine server: its guard, the mutex RQX_SETUP, exists
// as long as one has it open.
bool AnUpdaterRuns();

// The old files of a game installed before the update.
extern const std::string kOldMed;
extern const std::string kOldMbl;
extern const std::string kOldReadme;

class Player;

// A game installed in a fresh folder of the test's own with a Japanese name, its
// old files in it, and the registry pointing at it with a final backslash; the
// updater under test in program_.
class InstalledGame : public ::testing::Test {
public:
    std::wstring Path(const wchar_t* name) const { return folder_ + L"\\" + name; }

    // Puts the old installation in another folder instead.
    void MoveTo(const std::wstring& folder);

protected:
    void SetUp() override;
    void TearDown() override;

    // Puts the old installation back in folder_ and points the registry at it.
    void Reset();
    // The old files, as they were.
    void ExpectUntouched() const;
    // md_scr2.mbl gone, the two files as they were packed, nothing else in the folder.
    void ExpectUpdated() const;
    // Waits for the updater's window with both buttons enabled.
    HWND OpenWindow(Player& player);
    // Dismisses a box with a click on its OK button.
    static void Dismiss(Player& player, HWND box);
    // What a lookup that failed while the window was made shows: the error box
    // (captioned from the program's file name, with the error icon), then the
    // not-installed box, and the program ends with exit code 0.
    static void ExpectErrorThenNotInstalled(Player& player, const std::wstring& caption,
                                            const std::wstring& text);

    std::wstring folder_;
    std::wstring program_;
};
