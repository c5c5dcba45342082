#include "window_backend.h"

#include <cstdio>
#include <cstdlib>

#include "forms.h"
#include "message_text.h"

namespace velunara {

Browser& BackendWindow::browser(ControlId id) {
  for (const auto& [browserId, browser] : browsers_) {
    if (browserId == id) return *browser;
  }
  // The forms ask only for the browsers their layouts hold.
  std::fprintf(stderr, "the form %.*s has no browser %d\n",
               static_cast<int>(form_.layout().name.size()), form_.layout().name.data(),
               static_cast<int>(id));
  std::abort();
}

void WindowBackend::showModal(Form& form) {
  if (modal_ != nullptr) return;  // one at a time, whatever input was queued
  BackendWindow* const owner = main_;
  // Disabling the owner takes the focus away first.
  if (owner != nullptr) owner->rememberFocusImpl();
  {
    const std::unique_ptr<BackendWindow> window = openBackendWindow(form, owner);
    if (!form.load(*window)) return;
    window->makeModalImpl();
    modal_ = window.get();
    window->showImpl(WindowRole::Modal);
    window->waitUntilClosedImpl();
    modal_ = nullptr;
  }  // gone, and the owner free again, whichever way the loop ended
  if (owner != nullptr) owner->activateAfterModalImpl();
}

int WindowBackend::run(Form& mainForm) {
  const std::unique_ptr<BackendWindow> window = openBackendWindow(mainForm, nullptr);
  main_ = window.get();
  if (mainForm.load(*window)) {
    window->showImpl(WindowRole::Main);
    window->waitUntilClosedImpl();
  }
  main_ = nullptr;
  return EXIT_SUCCESS;
}

void WindowBackend::showMessageOverWindows(const std::string& text, MessageStyle style,
                                           const std::string& title) {
  // Not the main window under an open modal one: the box frees its owner
  // when it closes, which would free the launcher under the manual.
  const auto shows = [](const BackendWindow* window) {
    return window != nullptr && window->isShowingImpl();
  };
  BackendWindow* const owner = shows(modal_) ? modal_ : shows(main_) ? main_ : nullptr;
  // The box disables its owner, which takes the focus away first.
  if (owner != nullptr) owner->rememberFocusImpl();
  showBackendMessageBox(messageBoxText(text), style, title, owner);
}

void WindowBackend::hideWindowsWhileStarting() {
  if (main_ != nullptr) main_->hideImpl();
}

void WindowBackend::showWindowsAgain() {
  if (main_ != nullptr) main_->showAgainImpl();
}

}  // namespace velunara
