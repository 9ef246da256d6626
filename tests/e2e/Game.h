// What the end-to-end tests know of the updater and of the player's game: the
// window's texts, the registry value that names the game's folder, and files read
// and written through the wide API.
#pragma once

#include <windows.h>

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
