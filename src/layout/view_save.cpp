// Save As; see view_save.h.
#include "layout/view_save.h"

#include "core/error.h"
#include "core/messages.h"
#include "core/preferences.h"
#include "document/text_export.h"
#include "platform/files.h"
#include "platform/text_codec.h"

namespace kv {

SaveResult View_SaveDocument(BrowserWindow* window, const Document& d, const std::string& path,
                             SaveFormat format) {
  // Stays empty for HTML, which writes the received source directly. For text it holds the export,
  // and an export that yields nothing counts as a failed save.
  std::optional<std::string> text;
  if (format == SaveFormat::kHtml) {
    if (!d.source) {
      Error_Report(window, kMsgText,
                   Prefs().use_japanese_dlgmsg
                       ? platform::Sjis("このドキュメントはHTML形式にできません")
                       : std::string("HTML source is not available for this document"));
      return SaveResult::kNoSource;
    }
  } else {
    text = Text_ExportDocument(window, d);
  }
  // No bytes are chosen when the export failed; the || below then stops before
  // ReplaceFileAtomically, so the old file is never touched.
  const std::string_view bytes = format == SaveFormat::kHtml ? std::string_view(*d.source)
                                 : text                      ? std::string_view(*text)
                                                             : std::string_view();
  // A full disk shows as a failed write: the old file stays and nothing is cut.
  if ((format == SaveFormat::kText && !text) || platform::ReplaceFileAtomically(path, bytes) != 0) {
    // Any nonzero result from the replace, or a missing export, is reported with the path.
    Error_Report(window, kMsgSaveFailed, path);
    return SaveResult::kFailed;
  }
  return SaveResult::kSaved;
}

}  // namespace kv
