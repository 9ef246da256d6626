#include "Game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

const wchar_t* const kMakerKey = L"Software\\KESTRAVO";
const wchar_t* const kGameKey = L"Software\\KESTRAVO\\ミルカナード";
const std::wstring kWindowTitle = L"アップデーター";
const std::wstring kStartCaption = L"アップデート開始";
const std::wstring kExitCaption = L"終了";
const std::wstring kNotInstalled = L"ゲーム本体が正常にインストールされていません。";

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
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(file);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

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
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    const HANDLE guard = OpenMutexW(SYNCHRONIZE, FALSE, L"RQX_SETUP");
    if (guard == nullptr) return false;
    CloseHandle(guard);
    return true;
}
