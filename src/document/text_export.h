// The text export of a document: the whole of it, or the selection, as plain
// text with CR LF line ends and filled paragraphs wrapped at 72 columns (see
// text_writer.h). The document window uses it for Copy and for saving as text.
// While it works, the window's status line says so (busy level 3).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

struct BrowserWindow;
class Document;

std::optional<std::string> Text_ExportDocument(BrowserWindow* window, const Document& document);
// The same, handed to `sink` in pieces of whole lines as it is written, so that
// a large document is never held whole a second time; false when memory ran out
// (what was handed on stays handed on).
bool Text_ExportDocumentTo(BrowserWindow* window, const Document& document,
                           const std::function<void(std::string_view)>& sink);
// nullopt when nothing is selected.
std::optional<std::string> Text_ExportSelection(BrowserWindow* window, const Document& document);

}  // namespace kv
