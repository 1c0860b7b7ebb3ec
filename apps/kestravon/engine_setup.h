// What joins the engine's subsystems in the browser program: the seams each
// subsystem left for the ones it cannot see are filled here, where every library
// is visible. The Qt shell and the headless dump mode both start from it.
#pragma once

namespace kv {

// Fills every seam of the engine; once, before start-up.
void Browser_InstallEngine();

}  // namespace kv
