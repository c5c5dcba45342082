#include "win32/win32_platform.h"

#include <algorithm>
#include <memory>

#include "win32/wide.h"

namespace velunara {

std::unique_ptr<Win32FormWindow> Win32Platform::openWindowImpl(Form& form, Win32FormWindow* owner) {
  if (!ole_ && std::ranges::any_of(form.layout().controls, [](const ControlLayout& control) {
        return control.kind == ControlKind::Browser;
      })) {
    ole_.emplace();  // if it fails, the browser control shows no page
  }
  HWND const ownerWindow = owner != nullptr ? owner->window() : nullptr;
  return std::make_unique<Win32FormWindow>(form, pictures_, ownerWindow, browserClass_);
}

void Win32Platform::showMessageBoxImpl(const std::string& text, MessageStyle style,
                                       const std::string& title, Win32FormWindow* owner) {
  HWND const ownerWindow = owner != nullptr ? owner->window() : nullptr;
  const UINT icon = style == MessageStyle::Stop ? MB_ICONSTOP : MB_ICONINFORMATION;
  ::MessageBoxW(ownerWindow, widen(text).c_str(), widen(title).c_str(), MB_OK | icon);
}

}  // namespace velunara
