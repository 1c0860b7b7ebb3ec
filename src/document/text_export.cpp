// The text export of a document or of its selection; see text_export.h.
#include "document/text_export.h"

#include <algorithm>
#include <new>

#include "core/preferences.h"
#include "core/status.h"
#include "document/document.h"
#include "document/paragraph_style.h"
#include "document/text_writer.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

// Shown while the export runs, popped however it ends.
class StatusScope {
 public:
  // The message is pushed here and popped by the destructor, so it comes off the status line both
  // on a normal return and when bad_alloc unwinds out of an export. Copying is deleted so that
  // only one pop is ever made. With the Japanese menu preference, the Japanese text is converted
  // with platform::Sjis before it is shown.
  StatusScope(BrowserWindow* window, const char* english, const char* japanese) : window_(window) {
    Status_Push(window, 3, Prefs().use_japanese_menu ? platform::Sjis(japanese) : english);
  }
  ~StatusScope() { Status_Pop(window_); }
  StatusScope(const StatusScope&) = delete;
  StatusScope& operator=(const StatusScope&) = delete;

 private:
  BrowserWindow* window_;
};

// Any negative or past-the-end index gives null. The chain walks below stop on that null.
const Element* At(const Document& document, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= document.elements.size()) return nullptr;
  return &document.elements[static_cast<std::size_t>(index)];
}

// Part of a text element, wrapped or not by its style.
void WritePart(TextWriter& writer, const Document& document, const Element& element,
               std::int32_t from, std::int32_t to) {
  const std::string_view text = Document_Text(document, element);
  const auto size = static_cast<std::int32_t>(text.size());
  // The range is clamped to the text, with `to` never below `from`, so a reversed or outside range
  // writes nothing. Example: size 10, from 4, to 2 gives to 4 and an empty part; from 12 becomes
  // 10 and the part is empty.
  from = std::clamp(from, 0, size);
  to = std::clamp(to, from, size);
  const std::string_view part =
      text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  // No following run is passed, so a partial element is wrapped without the glue check that
  // WriteElement applies.
  if (Style_Fills(element.style))
    writer.WriteWrapped(part);
  else
    writer.WriteVerbatim(part);
}

}  // namespace

namespace {

// Every element in chain order, the gauge advancing per element.
void WriteDocument(BrowserWindow* window, const Document& document, TextWriter& writer) {
  const auto count = static_cast<int>(document.elements.size());
  Status_SetRange(window, 0, 100, count);
  int done = 0;
  // Elements are visited in `next` order, not vector order. The walk ends at a link that At
  // rejects, or after `count` elements, so a looping chain still ends. An empty document starts at
  // -1, which At turns into null.
  for (const Element* e = At(document, count > 0 ? 0 : -1); e && done < count;
       e = At(document, e->next)) {
    writer.WriteElement(document, *e);
    // The gauge moves in whole percents: every few hundred elements is enough.
    if ((++done & 255) == 0) Status_Advance(window, done);
  }
  // This reports the final total, including any remainder below 256. Example: with 1000 elements,
  // the gauge advances at 256, 512 and 768, then at 1000 here.
  Status_Advance(window, done);
}

}  // namespace

std::optional<std::string> Text_ExportDocument(BrowserWindow* window, const Document& document) {
  StatusScope status(window, "Formatting plain text", "プレーンテキストをフォーマット中です");
  try {
    TextWriter writer;
    WriteDocument(window, document, writer);
    // Moving avoids copying a possibly large text. nullopt is returned only when memory ran out.
    return std::move(writer.out);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

bool Text_ExportDocumentTo(BrowserWindow* window, const Document& document,
                           const std::function<void(std::string_view)>& sink) {
  StatusScope status(window, "Formatting plain text", "プレーンテキストをフォーマット中です");
  try {
    TextWriter writer;
    // The sink must be in place before writing starts. LineEnd checks it at each line end to hand
    // on pieces once `out` holds 64 KiB or more.
    writer.sink = sink;
    WriteDocument(window, document, writer);
    // Without this final Flush, the tail smaller than one piece would stay in `out` and never
    // reach the sink.
    writer.Flush();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The selection ends are checked before the status is pushed, so an element index out of range
// returns nullopt without touching the status line.
std::optional<std::string> Text_ExportSelection(BrowserWindow* window, const Document& document) {
  const TextPosition start = document.selection_start;
  const TextPosition end = document.selection_end;
  const Element* first = At(document, start.element);
  const Element* last = At(document, end.element);
  if (!first || !last) return std::nullopt;
  StatusScope status(window, "Converting selection to plain text", "プレーンテキストに変換中です");
  try {
    TextWriter writer;
    // When the selection lies within one element, a text element gives the bytes from the start
    // offset to the end offset. Any other element is written whole.
    if (first == last) {
      if (first->type == EL_TEXT)
        WritePart(writer, document, *first, start.offset, end.offset);
      else
        writer.WriteElement(document, *first);
      return std::move(writer.out);
    }
    if (first->type == EL_TEXT)
      WritePart(writer, document, *first, start.offset, first->text_length);
    else
      writer.WriteElement(document, *first);
    // The chain visits each element once; the count bounds a walk that never
    // meets the end (an end before the start).
    std::size_t steps = 0;
    // Elements between the two ends are written whole, with wrapping.
    const Element* e = At(document, first->next);
    for (; e && e != last && steps < document.elements.size(); e = At(document, e->next), ++steps)
      writer.WriteElement(document, *e);
    // When the walk stops at a broken link or at the step bound instead, the last element is left
    // out.
    if (e == last) {
      if (last->type == EL_TEXT)
        WritePart(writer, document, *last, 0, end.offset);
      else
        writer.WriteElement(document, *last);
    }
    return std::move(writer.out);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace kv
