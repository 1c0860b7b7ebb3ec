// Plugs layout into the program: the document model's layout hooks (incremental
// layout after each block, the style sheet of a new document) and the start-up
// step that reads the style sheets from the preferences file.
#pragma once

namespace kv {

void Layout_Install();

}  // namespace kv
