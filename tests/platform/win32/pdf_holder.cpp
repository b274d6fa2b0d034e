// Holds a file open without sharing, as a PDF viewer on Windows typically holds the
// PDF it shows, until it is ended (two minutes at most, so that a broken test cannot
// leave it behind for long).
//   pdf_holder.exe <file> <event name>
// Signals the named event once the file is held.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!held) return 4;
    SetEvent(held);
    CloseHandle(held);
    Sleep(120000);
    CloseHandle(file);
    return 0;
}
