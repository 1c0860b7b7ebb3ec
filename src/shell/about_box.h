// The About box: one at a time, modeless, and holding the program-wide modal
// lock while it shows, so every frame is disabled until it closes. Its picture is
// the product's, its text the version; OK (or Cancel, or closing) ends it, and
// its Support button stays disabled.
#pragma once

class QDialog;

namespace kv::shell {

// Shows the box, or brings the open one to the front. Null (after the beep of
// Shell_EnableAll) when another dialog holds the modal lock.
QDialog* AboutBox_Show();

}  // namespace kv::shell
