// The text export of a document: the whole of it, or the selection, as plain
// text with CR LF line ends and filled paragraphs wrapped at 72 columns (see
// text_writer.h). The document window uses it for Copy and for saving as text.
// While it works, the window's status line says so (busy level 3).
#pragma once

#include <optional>
#include <string>

namespace kv {

struct BrowserWindow;
class Document;

std::optional<std::string> Text_ExportDocument(BrowserWindow* window, const Document& document);
// nullopt when nothing is selected.
std::optional<std::string> Text_ExportSelection(BrowserWindow* window, const Document& document);

}  // namespace kv
