#include "window_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "forms.h"
#include "message_text.h"

namespace velunara {

std::vector<const ControlLayout*> controlsInTabOrder(const FormLayout& layout) {
  std::vector<const ControlLayout*> order;
  order.reserve(layout.controls.size());
  for (const ControlLayout& control : layout.controls) order.push_back(&control);
  std::ranges::stable_sort(order, {}, [](const ControlLayout* control) {
    return control->tabIndex.value_or(std::numeric_limits<int>::max());
  });
  return order;
}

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
  if (owner != nullptr) owner->rememberFocus();
  {
    const std::unique_ptr<BackendWindow> window = openWindow(form, owner);
    if (!form.load(*window)) return;
    window->makeModalOver(owner);
    modal_ = window.get();
    window->show(WindowRole::Modal);
    window->waitUntilClosed();
    modal_ = nullptr;
  }  // gone, and the owner free again, whichever way the loop ended
  if (owner != nullptr) owner->activateAfterModal();
}

int WindowBackend::run(Form& mainForm) {
  const std::unique_ptr<BackendWindow> window = openWindow(mainForm, nullptr);
  main_ = window.get();
  if (mainForm.load(*window)) {
    window->show(WindowRole::Main);
    window->waitUntilClosed();
  }
  main_ = nullptr;
  return EXIT_SUCCESS;
}

void WindowBackend::showMessageOverWindows(const std::string& text, MessageStyle style,
                                           const std::string& title) {
  // Not the main window under an open modal one: the box frees its owner
  // when it closes, which would free the launcher under the manual.
  const auto shows = [](const BackendWindow* window) {
    return window != nullptr && window->isShowing();
  };
  BackendWindow* const owner = shows(modal_) ? modal_ : shows(main_) ? main_ : nullptr;
  // The box disables its owner, which takes the focus away first.
  if (owner != nullptr) owner->rememberFocus();
  showMessageBox(messageBoxText(text), style, title, owner);
}

void WindowBackend::hideWindowsWhileStarting() {
  if (main_ != nullptr) main_->hide();
}

void WindowBackend::showWindowsAgain() {
  if (main_ != nullptr) main_->showAgain();
}

}  // namespace velunara
