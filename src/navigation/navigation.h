// The navigation records: where the user has been and the places they keep.
//   - window_history.h: each window's Back and Forward list, scroll positions kept;
//   - global_history.h: every URL visited, with title and time (visited links, the
//     History window);
//   - hotlist.h: the user's saved places (add, edit, delete, move);
//   - nav_files.h: both kept as HTML files, read at start-up, written safely;
//   - nav_window_model.h: what the Hotlist and History windows list and do;
//   - navigation_setup.h: the hooks and start-up steps that plug them in.
#pragma once

#include "navigation/global_history.h"
#include "navigation/hotlist.h"
#include "navigation/nav_files.h"
#include "navigation/nav_window_model.h"
#include "navigation/navigation_setup.h"
#include "navigation/window_history.h"
