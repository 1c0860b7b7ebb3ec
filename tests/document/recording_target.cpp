// The recording target; see recording_target.h.
#include "recording_target.h"

#include <cstdio>

namespace kv::test {

namespace {

// Bytes 0x20 to 0x7E pass as they are, except the quote and the backslash, which would blur the
// quoted runs and the escapes. Every other byte becomes \x with two uppercase hex digits, e.g. a
// line feed becomes \x0A and 255 becomes \xFF.
void AppendEscaped(std::string& out, char byte) {
  auto b = static_cast<unsigned char>(byte);
  if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
    out.push_back(byte);
    return;
  }
  char buf[8];
  // The largest output, "\xFF" plus the terminator, is five bytes, within buf's eight.
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  out += buf;
}

}  // namespace

// Static functions placed in the class table. The lexer calls them with the base stream pointer,
// and Of casts it back to the RecordingTarget. Friendship lets them read and set in_text_.
struct RecordingOps {
  static RecordingTarget& Of(StructuredStream* s) { return *static_cast<RecordingTarget*>(s); }

  // Closes an open text run before any markup event, so consecutive characters share one pair of
  // quotes and each tag stands outside them.
  static void CloseText(RecordingTarget& t) {
    if (t.in_text_) t.events.push_back('"');
    t.in_text_ = false;
  }

  static void PutChar(StructuredStream* s, char byte) {
    RecordingTarget& t = Of(s);
    if (!t.in_text_) t.events.push_back('"');
    t.in_text_ = true;
    AppendEscaped(t.events, byte);
  }
  // Each byte goes through PutChar, so string text joins the current run exactly as single
  // characters do.
  static void PutString(StructuredStream* s, std::string_view text) {
    for (char c : text)
      PutChar(s, c);
  }
  static void Begin(StructuredStream* s, int tag, const TagAttributes& attributes) {
    RecordingTarget& t = Of(s);
    CloseText(t);
    const TagInfo& info = t.table->tags[static_cast<std::size_t>(tag)];
    t.events += "<" + std::string(info.name);
    for (std::size_t i = 0; i < info.attributes.size(); ++i) {
      const std::string name(info.attributes[i]);
      // An absent attribute is not written, but a value left in its slot is shown and counted as a
      // leak.
      if (!attributes.present[i]) {
        if (attributes.values[i]) {
          t.events += " {leak " + name + "}";
          ++t.leaks;
        }
        continue;
      }
      t.events += " " + name;
      // Present with no value prints as a bare flag, e.g. ISMAP.
      if (!attributes.values[i]) continue;
      t.events += "=\"";
      for (char c : *attributes.values[i])
        AppendEscaped(t.events, c);
      t.events += "\"";
    }
    // Slots beyond the tag's own attributes must stay empty; any use of one counts as a leak.
    for (std::size_t i = info.attributes.size(); i < attributes.present.size(); ++i)
      if (attributes.present[i] || attributes.values[i]) {
        t.events += " {leak slot}";
        ++t.leaks;
      }
    t.events += ">";
  }
  static void Close(StructuredStream* s, int tag) {
    RecordingTarget& t = Of(s);
    CloseText(t);
    t.events += "</" + std::string(t.table->tags[static_cast<std::size_t>(tag)].name) + ">";
  }
  static void Entity(StructuredStream* s, int entity) {
    RecordingTarget& t = Of(s);
    CloseText(t);
    t.events += "&" + std::string(t.table->entity_names[static_cast<std::size_t>(entity)]) + ";";
  }
  static void Source(StructuredStream* s, std::string_view bytes) { Of(s).source += bytes; }
  static void BlockDone(StructuredStream* s) { ++Of(s).blocks_done; }
  static void Finish(StructuredStream* s) { ++Of(s).finished; }
  static void Abort(StructuredStream* s, int error) {
    ++Of(s).aborted;
    Of(s).abort_error = error;
  }
};

RecordingTarget::RecordingTarget(const TagTable& t) : table(&t) {
  // Each target starts with the full class; a test may swap isa before handing the target to a
  // parser.
  isa = &RecordingClass();
}

std::string RecordingTarget::Events() const {
  // The run is closed only in the returned copy, so more text can still join the open run
  // afterwards.
  return in_text_ ? events + '"' : events;
}

const StructuredStreamClass& RecordingClass() {
  // Both string slots point at PutString.
  static const StructuredStreamClass ops = {"Recording",
                                            &RecordingOps::Finish,
                                            &RecordingOps::Abort,
                                            &RecordingOps::PutChar,
                                            &RecordingOps::PutString,
                                            &RecordingOps::PutString,
                                            &RecordingOps::Begin,
                                            &RecordingOps::Close,
                                            &RecordingOps::Entity,
                                            &RecordingOps::Source,
                                            &RecordingOps::BlockDone};
  return ops;
}

const StructuredStreamClass& RecordingClassWithoutOptional() {
  // Built once, from a copy of the full class with the two optional slots cleared. A target using
  // it never has its source or block count changed.
  static const StructuredStreamClass ops = [] {
    StructuredStreamClass copy = RecordingClass();
    copy.add_source = nullptr;
    copy.block_done = nullptr;
    return copy;
  }();
  return ops;
}

}  // namespace kv::test
