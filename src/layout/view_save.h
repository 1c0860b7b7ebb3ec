// Save As of the document shown: its HTML source as it was received, or its
// plain-text export. The file is replaced atomically (a temporary file beside it,
// written, flushed, then renamed over it), so a failed save keeps what was there
// and never leaves a half-written file. Failures are reported to the window.
#pragma once

#include <string>

#include "document/document.h"

namespace kv {

struct BrowserWindow;

enum class SaveFormat { kHtml, kText };
enum class SaveResult {
  kSaved,
  kNoSource,  // HTML asked for a document that kept no source: said so
  kFailed,    // the file could not be written: said so, the old file kept
};

SaveResult View_SaveDocument(BrowserWindow* window, const Document& document,
                             const std::string& path, SaveFormat format);

}  // namespace kv
