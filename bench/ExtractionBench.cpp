// Times the update of a large game data file by the real updater, beside a durable
// write of the same bytes by a program in the same Wine prefix:
//
//   extraction_bench UPDATER.exe FOLDER SOURCE
//
// UPDATER.exe carries SOURCE as its game data; FOLDER is a folder of the bench's own,
// which becomes the installation. Like the update, the write replaces a file at
// least as large as SOURCE, so that both pay for giving the old file's space back.
// Everything written before a timing is flushed to disk, so that the timing does
// not pay for it. One run:
//   1. write: SOURCE's bytes written over an earlier copy of them in FOLDER
//      (CREATE_ALWAYS) in blocks of 1 MiB, flushed (FlushFileBuffers) and closed;
//      the file is then deleted;
//   2. the installation: an old md_scr2.med 4 KiB larger than SOURCE (its size tells
//      it from the new one), md_scr2.mbl and readme.txt, and the registry pointing
//      at FOLDER; the updater started and its window waited for;
//   3. Enter on the start button, then, looked at every millisecond:
//      extraction  from the moment md_scr2.mbl is gone, which the run deletes first,
//                  to the moment the new md_scr2.med stands in the old one's place,
//                  which the run puts there once it is complete and flushed;
//      update      from Enter to the completion box;
//   4. the completion box dismissed, the program's exit code checked, and the new
//      md_scr2.med compared with SOURCE.
// Prints "write_ms=W extraction_ms=E update_ms=U"; exits with 1 when anything went wrong.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Player.h"

namespace {

const wchar_t kGameKey[] = L"Software\\KESTRAVO\\ミルカナード";
const wchar_t kWindowTitle[] = L"アップデーター";
const wchar_t kStartCaption[] = L"アップデート開始";
constexpr DWORD kBlock = 1 << 20;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "extraction_bench: %s (error %lu)\n", what, GetLastError());
    std::exit(1);
}

double Milliseconds()
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * double(now.QuadPart) / double(frequency.QuadPart);
}

std::string ReadAll(const std::wstring& path)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("a file cannot be opened for reading");
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    std::string bytes(std::size_t(size.QuadPart), '\0');
    DWORD got = 0;
    for (std::size_t at = 0; at < bytes.size(); at += got) {
        if (!ReadFile(file, &bytes[at], DWORD(std::min<std::size_t>(kBlock, bytes.size() - at)), &got,
                      nullptr) ||
            got == 0)
            Fail("a file cannot be read");
    }
    CloseHandle(file);
    return bytes;
}

// Writes the bytes to a new file in blocks of 1 MiB, flushes it to disk and closes it.
void WriteDurably(const std::wstring& path, const std::string& bytes)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("a file cannot be created");
    DWORD put = 0;
    for (std::size_t at = 0; at < bytes.size(); at += put) {
        if (!WriteFile(file, bytes.data() + at, DWORD(std::min<std::size_t>(kBlock, bytes.size() - at)), &put,
                       nullptr) ||
            put == 0)
            Fail("a file cannot be written");
    }
    if (!FlushFileBuffers(file)) Fail("a file cannot be flushed");
    CloseHandle(file);
}

void SetGameDir(const std::wstring& folder)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kGameKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        Fail("the game's registry key cannot be made");
    RegSetValueExW(key, L"GameDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::int64_t SizeOf(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return std::int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

bool ShowsMessageBox(const Player& player)
{
    for (HWND window : player.Windows())
        if (ClassName(window) == L"#32770") return true;
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: extraction_bench UPDATER.exe FOLDER SOURCE\n");
        return 2;
    }
    const std::wstring updater = argv[1];
    const std::wstring folder = std::wstring(argv[2]) + L"\\";
    const std::string source = ReadAll(argv[3]);

    WriteDurably(folder + L"written.bin", source);
    const double writeStart = Milliseconds();
    WriteDurably(folder + L"written.bin", source);
    const double writeMs = Milliseconds() - writeStart;
    DeleteFileW((folder + L"written.bin").c_str());

    const std::wstring med = folder + L"md_scr2.med";
    const std::wstring mbl = folder + L"md_scr2.mbl";
    WriteDurably(med, source + std::string(4096, '\0'));
    WriteDurably(mbl, "old index");
    WriteDurably(folder + L"readme.txt", "old readme");
    SetGameDir(folder);

    Player player(updater);
    HWND window = player.WaitForWindow(kWindowTitle);
    if (window == nullptr) Fail("the updater's window did not appear");
    if (!WaitUntil([&] { return IsWindowEnabled(FindButton(window, kStartCaption)) != FALSE; }))
        Fail("the start button is not enabled");

    const double enter = Milliseconds();
    PressKey(player.ThreadId(), VK_RETURN);
    const double deadline = enter + 120000;
    auto waitFor = [&](const char* what, const auto& condition) {
        while (!condition()) {
            if (Milliseconds() > deadline) Fail(what);
            Sleep(1);
        }
        return Milliseconds();
    };
    const double started = waitFor("md_scr2.mbl was not deleted", [&] { return !Exists(mbl); });
    const double replaced =
        waitFor("md_scr2.med was not replaced", [&] { return SizeOf(med) == std::int64_t(source.size()); });
    const double box = waitFor("no completion box", [&] { return ShowsMessageBox(player); });

    PressKey(player.ThreadId(), VK_RETURN);
    if (player.WaitForExit() != std::optional<DWORD>(0)) Fail("the updater did not end with exit code 0");
    if (ReadAll(folder + L"md_scr2.med") != source)
        Fail("md_scr2.med is not the file the release was made from");
    DeleteFileW((folder + L"md_scr2.med").c_str());
    DeleteFileW((folder + L"readme.txt").c_str());

    std::printf("write_ms=%.1f extraction_ms=%.1f update_ms=%.1f\n", writeMs, replaced - started,
                box - enter);
    return 0;
}
