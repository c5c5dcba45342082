// Keeps Wine's virtual desktop alive for a whole test run. The desktop
// closes itself a while after its last window has gone; a desktop started
// afresh under each test program makes that program's windows wait, and
// holds its output open. One hidden window, kept until Wine is shut down,
// prevents both. Its one argument names a file it makes once the window,
// and with it the desktop, exists.

#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR readyFile, int /*show*/) {
  if (::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                        nullptr) == nullptr) {
    return 1;
  }
  std::wstring name = readyFile;
  if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"') {
    name = name.substr(1, name.size() - 2);  // quoted when it holds a blank
  }
  ::CloseHandle(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  return 0;
}
