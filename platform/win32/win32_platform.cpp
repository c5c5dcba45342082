#include "win32/win32_platform.h"

#include <algorithm>

#include "message_text.h"
#include "win32/wide.h"

namespace velunara {

void Win32Platform::showMessage(const std::string& text, MessageStyle style,
                                const std::string& title) {
  // Over the window the player is in: the manual while it shows, else the
  // launcher window once it shows; before that, on its own. The box
  // disables its owner while it shows (and enables it again after, which
  // would free the launcher under an open manual were it the owner then).
  const auto shows = [](const FormWindow* window) {
    return window != nullptr && window->isOpen() && ::IsWindowVisible(window->window());
  };
  FormWindow* const over = shows(modal_) ? modal_ : shows(main_) ? main_ : nullptr;
  HWND const owner = over != nullptr ? over->window() : nullptr;
  // Disabling the owner takes the focus away first.
  if (over != nullptr) over->rememberFocus();
  // The style values are the message box's own icon flags.
  ::MessageBoxW(owner, widen(messageBoxText(text)).c_str(), widen(title).c_str(),
                MB_OK | static_cast<UINT>(style));
}

void Win32Platform::showModal(Form& form) {
  if (modal_ != nullptr) return;  // one at a time, whatever input was queued
  HWND const owner = main_ != nullptr ? main_->window() : nullptr;
  if (main_ != nullptr) main_->rememberFocus();
  const auto& controls = form.layout().controls;
  if (!ole_ && std::ranges::any_of(controls, [](const ControlLayout& control) {
        return control.kind == ControlKind::Browser;
      })) {
    ole_.emplace();  // if it fails, the browser control shows no page
  }
  {
    FormWindow window(form, pictures_, owner, browserClass_);
    if (!form.load(window)) return;
    window.disableOwnerWhileOpen();
    modal_ = &window;
    window.show();
    waitUntilClosed(window);
    modal_ = nullptr;
  }  // gone, and the owner enabled again, whichever way the loop ended
  if (owner != nullptr && ::IsWindow(owner)) ::SetForegroundWindow(owner);
}

int Win32Platform::run(Form& mainForm) {
  FormWindow window(mainForm, pictures_, nullptr, browserClass_);
  main_ = &window;
  if (!mainForm.load(window)) {
    main_ = nullptr;
    return EXIT_SUCCESS;
  }
  window.show(SW_SHOWDEFAULT);
  waitUntilClosed(window);
  main_ = nullptr;
  return EXIT_SUCCESS;
}

void Win32Platform::waitUntilClosed(FormWindow& window) {
  MSG message{};
  while (window.isOpen()) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT belongs to whoever runs the outermost loop.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got == -1) return;
    if (window.translate(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace velunara
