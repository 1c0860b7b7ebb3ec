// The engine side of a frame's controls, which the shell's widgets only show:
//   - command_table.h: every command with its texts, shortcuts, menus, toolbar;
//   - command_state.h: the one enabling function over a small state record;
//   - command_run.h: the dispatcher, and the CommandTarget the frame implements;
//   - custom_url_menu.h: the user's URL menu from the preferences;
//   - url_input.h: what Enter in the URL field loads;
//   - login_prompt.h: a user name and password asked for a load;
//   - busy_frames.h: the busy animation's frames and the checks of user frames;
//   - status_throttle.h: coalesced status bar repaints.
#pragma once

#include "ui/busy_frames.h"
#include "ui/command_run.h"
#include "ui/command_state.h"
#include "ui/command_table.h"
#include "ui/custom_url_menu.h"
#include "ui/login_prompt.h"
#include "ui/status_throttle.h"
#include "ui/url_input.h"
