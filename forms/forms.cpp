#include "forms.h"

#include <algorithm>
#include <string_view>

#include "manual_links.h"
#include "on_screen_texts.h"

namespace velunara {

namespace {

// `text` as HTML text: its markup characters escaped, CR LF a line break.
std::string asHtml(std::string_view text) {
  std::string html;
  for (std::size_t at = 0; at < text.size(); ++at) {
    switch (const char c = text[at]) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '\r':
        if (text.substr(at, 2) == "\r\n") ++at;
        html += "<br>";
        break;
      default:
        html += c;
    }
  }
  return html;
}

// The short page shown in the manual window where its start page cannot
// be: what failed, and which file.
std::string startPageNotShown(const std::string& shownPath) {
  std::string page = "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>";
  page += asHtml(texts::kManualCaption);
  page += "</title></head><body><p>";
  for (const std::string_view line :
       {texts::kManualNotShown, std::string_view(shownPath), texts::kStartPageUnreadable}) {
    page += asHtml(line);
    page += "<br>";
  }
  page.resize(page.size() - std::string_view("<br>").size());
  page += "</p></body></html>\n";
  return page;
}

// How long one location handed to the desktop stays handed over: the
// second click of a double-click, or a key the player holds, asks again.
constexpr std::chrono::seconds kHandOverOnceWithin{1};

}  // namespace

bool ManualForm::load(FormControls& controls) {
  Browser& browser = controls.browser(ControlId::ManualBrowser);
  if (const std::string why = browser.whyUnavailable(); !why.empty()) {
    launcher_.reportManualUnavailable(why);
    return false;
  }
  const std::string startPage = launcher_.installFolderPath(kManualStartPage);
  browser.navigate(startPage, startPageNotShown(launcher_.displayPath(startPage)));
  return true;
}

bool ManualForm::beforeNavigate(ControlId /*id*/, const Navigation& navigation) {
  switch (whereLinkGoes(navigation.location, launcher_.state().installFolder)) {
    case LinkTarget::Manual:
    case LinkTarget::PageItself:
      return true;
    case LinkTarget::Desktop:
      // Only on the player's word: a page's own script or frame does not
      // get to open the player's browser.
      if (navigation.byPlayer) handOver(navigation.location);
      return false;
    case LinkTarget::Nowhere:
      return false;
  }
  return false;
}

void ManualForm::handOver(const std::string& location) {
  const auto now = now_();
  std::erase_if(recentHandOvers_,
                [now](const HandOver& earlier) { return now - earlier.at >= kHandOverOnceWithin; });
  if (std::ranges::find(recentHandOvers_, location, &HandOver::location) !=
      recentHandOvers_.end()) {
    return;
  }
  recentHandOvers_.push_back({location, now});
  launcher_.openOutside(location);
}

bool LauncherForm::load(FormControls& /*controls*/) { return launcher_.startUp(); }

void LauncherForm::click(ControlId id) {
  switch (id) {
    case ControlId::StartGame:
      launcher_.startGame();
      break;
    case ControlId::Manual:
      windows_.showModal(manual_);
      break;
    case ControlId::About:
      launcher_.about();
      break;
    case ControlId::Quit:
      launcher_.quit();
      break;
    case ControlId::TitlePicture:
    case ControlId::ManualBrowser:
      break;
  }
}

int runLauncher(PlatformServices& platform, WindowServices& windows) {
  Launcher launcher(platform);
  ManualForm manual(launcher);
  LauncherForm main(launcher, windows, manual);
  return windows.run(main);
}

}  // namespace velunara
