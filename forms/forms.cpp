#include "forms.h"

#include "manual_links.h"

namespace velunara {

bool FrmManual::load(FormControls& controls) {
  Browser& browser = controls.browser(ControlId::webManual);
  if (const std::string why = browser.whyUnavailable(); !why.empty()) {
    launcher_.reportManualUnavailable(why);
    return false;
  }
  browser.navigate(launcher_.appRelativePath(kManualStartPage));
  return true;
}

bool FrmManual::beforeNavigate(ControlId /*id*/, const Navigation& navigation) {
  switch (whereLinkGoes(navigation.location, launcher_.module1().appPath)) {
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

bool FrmLaun::load(FormControls& /*controls*/) { return launcher_.startUp(); }

void FrmLaun::click(ControlId id) {
  switch (id) {
    case ControlId::cmdRun:
      launcher_.startGame();
      break;
    case ControlId::cmdManual:
      windows_.showModal(manual_);
      break;
    case ControlId::cmdAbout:
      launcher_.about();
      break;
    case ControlId::cmdQuit:
      launcher_.quit();
      break;
    case ControlId::Image1:
    case ControlId::webManual:
      break;
  }
}

int runLauncher(PlatformServices& platform, WindowServices& windows) {
  Launcher launcher(platform);
  FrmManual manual(launcher);
  FrmLaun main(launcher, windows, manual);
  return windows.run(main);
}

}  // namespace velunara
