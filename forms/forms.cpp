#include "forms.h"

#include "manual_links.h"

namespace velunara {

bool ManualForm::load(FormControls& controls) {
  Browser& browser = controls.browser(ControlId::ManualBrowser);
  if (const std::string why = browser.whyUnavailable(); !why.empty()) {
    launcher_.reportManualUnavailable(why);
    return false;
  }
  browser.navigate(launcher_.installFolderPath(kManualStartPage));
  return true;
}

bool ManualForm::beforeNavigate(ControlId /*id*/, const Navigation& navigation) {
  switch (whereLinkGoes(navigation.location, launcher_.state().installFolder)) {
    case LinkTarget::Manual:
      return true;
    case LinkTarget::Desktop:
      // Only on the player's word: a page's own script or frame does not
      // get to open the player's browser.
      if (navigation.byPlayer) launcher_.openOutside(navigation.location);
      return false;
    case LinkTarget::Nowhere:
      return false;
  }
  return false;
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
