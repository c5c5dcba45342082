#pragma once
// What a careless parent may leave the launcher with, undone before any
// library starts.

namespace velunara {

// SIGCHLD back to its default, should the parent have ignored it (some
// shells, services and game clients start programs so): with it ignored the
// launcher could wait for no program it starts, so a failing Wine would go
// unreported and WebKit's trial of its sandbox would fail. And /dev/null
// on whichever of descriptors 0, 1 and 2 the parent closed: else the
// launcher's own files would take those numbers, its warnings would be
// written into them, and the game would inherit them as its own.
void settleInheritedState();

}  // namespace velunara
