// The floor for the Windows launcher's time to window: a bare Win32 window
// with the launcher's caption, style and client size, and nothing in it.

#include <windows.h>

#include <string>

#include "form_layout.h"

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring wide(std::string_view text) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command*/, int show) {
  const velunara::FormLayout& layout = velunara::frmLaunLayout();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"VelunaraBenchBare";
  RegisterClassExW(&windowClass);

  constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU;
  RECT frame{0, 0, velunara::twipsToPixels(layout.clientWidth, 96),
             velunara::twipsToPixels(layout.clientHeight, 96)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  HWND const window =
      CreateWindowExW(0, windowClass.lpszClassName, wide(layout.caption).c_str(), kStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
