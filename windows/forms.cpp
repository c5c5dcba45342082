#include "forms.h"

namespace velunara {

void FrmManual::load(FormControls& controls) {
  controls.browser(ControlId::webManual).navigate(launcher_.appRelativePath(kManualStartPage));
}

void FrmLaun::load(FormControls& /*controls*/) { launcher_.startUp(); }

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
