// The byte-at-a-time SGML lexer; see sgml_lexer.h.
#include "document/sgml_lexer.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "core/error.h"
#include "core/preferences.h"
#include "core/status.h"
#include "document/element.h"
#include "document/input_coding.h"
#include "document/jconv.h"
#include "platform/text_codec.h"

namespace kv {

namespace {

using enum LexState;

// Values are kept whole up to the longest link an element can name, so a long
// address is never cut (a cut address leads elsewhere); a runaway quote costs at
// most this much. A longer value is dropped: the attribute stays, without value.
constexpr std::size_t kMaxValue = static_cast<std::size_t>(kMaxLinkLength);
// A reference inside a value is replaced only up to this length, "&" included.
constexpr std::size_t kMaxValueReference = 254;
// Names longer than this match no tag, attribute or entity; they are not kept.
constexpr std::size_t kMaxName = 64;
// Elements nested deeper than this are not pushed, as if the push had failed.
constexpr std::size_t kMaxOpenElements = 65536;
// A number in a reference is counted up to here; anything larger is as bad.
constexpr unsigned kTooLarge = 256;

bool IsSpace(unsigned char c) {
  return c <= 32;
}

bool IsNameChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}

unsigned char Upper(unsigned char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Whether `name` is `upper` (an upper-case name) in any case.
bool NameIs(std::string_view name, std::string_view upper) {
  if (name.size() != upper.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (Upper(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(upper[i]))
      return false;
  return true;
}

// The elements whose content is script or style sheet: read as raw text up to
// their own end tag and never shown, since the program runs no scripts and has
// style sheets of its own. They are not in the tag table, whose numbers are an
// interface; the lexer knows them by name.
constexpr std::string_view kRawTextElements[] = {"SCRIPT", "STYLE"};

// The value of the decimal digits at the start of `digits`, stopping at kTooLarge.
unsigned LeadingNumber(std::string_view digits) {
  unsigned n = 0;
  for (char ch : digits) {
    if (!IsDigit(static_cast<unsigned char>(ch))) break;
    n = std::min(n * 10 + static_cast<unsigned>(ch - '0'), kTooLarge);
  }
  return n;
}

// A byte that a numeric reference may stand for: NUL and numbers past 255 stand
// for nothing the engine can hold.
bool IsByteValue(unsigned n) {
  return n >= 1 && n <= 255;
}

}  // namespace

struct SgmlParser {
  const TagTable* table = nullptr;
  StructuredStream* target = nullptr;
  LexState state = LEX_TEXT;
  LexState saved_state = LEX_TEXT;  // the value state to return to after a reference
  int current_tag = -1;
  int current_attribute = -1;
  std::string buffer;              // the name or value being read
  bool name_too_long = false;      // the name in the buffer was cut: it matches nothing
  bool value_too_long = false;     // the value being read passed max_value: it is dropped
  std::string_view raw_text_name;  // SCRIPT or STYLE while its content is skipped
  std::size_t entity_start = 0;
  unsigned charref = 0;        // the number of a reference in text, so far
  bool charref_digits = true;  // still reading its leading digits
  TagAttributes attributes;
  std::vector<int> open;        // open elements by tag index, innermost last
  std::vector<int> open_count;  // how often each tag is on the stack
  BrowserWindow* window = nullptr;
  std::int64_t count = 0;
  std::int64_t expected = 0;
  std::size_t max_value = kMaxValue;
  InputDecoder input;         // the document's coding, and the converter into engine text
  bool tag_attribute = true;  // the Tag_Attribute setting when the lexer was made
  std::string converted;      // the converter's output for the run being lexed

  // Lexes a run of converted bytes; text, comments and skipped markup go in bulk.
  void Lex(std::string_view run);
  void Step(unsigned char c);
  // The lexer's bytes so far, to the window's gauge.
  void Progress() const;

 private:
  const TagInfo& Tag(int index) const { return table->tags[static_cast<std::size_t>(index)]; }
  int Innermost() const { return open.empty() ? -1 : open.back(); }
  ContentModel InnermostContent() const {
    return open.empty() ? ContentModel::CONTENT_MIXED : Tag(open.back()).content;
  }
  void Text(unsigned char c) { target->isa->put_char(target, static_cast<char>(c)); }
  void Text(std::string_view bytes) {
    if (bytes.empty()) return;
    if (target->isa->put_block) {
      target->isa->put_block(target, bytes);
      return;
    }
    for (char ch : bytes)
      Text(static_cast<unsigned char>(ch));
  }
  // A named reference that turned out to be text: "&" and the name read so far.
  void ReferenceAsText() {
    Text('&');
    Text(buffer);
  }
  void ClearBuffer() {
    buffer.clear();
    name_too_long = false;
    value_too_long = false;
  }
  void AppendName(unsigned char c) {
    if (buffer.size() < kMaxName)
      buffer.push_back(static_cast<char>(c));
    else
      name_too_long = true;
  }
  int FindTag() const { return name_too_long ? -1 : TagTable_FindTag(*table, buffer); }

  void BeginTag(int tag);
  void StartElement();
  void EndElement(int tag);
  void EndAttributeName();
  void EndValue();
  void ValueByte(unsigned char c);
  void EndValueReference(unsigned char c);
  void EndEntity(unsigned char c);
  void EndCharRef();
  void Literal(unsigned char c);
  bool BeginRawText(unsigned char c);
  void RawTextEnd(unsigned char c);

 public:
  void EndPendingText();
};

// Where the next of two bytes is in `run` from `from`; npos when neither is.
std::size_t FindEither(std::string_view run, std::size_t from, char a, char b) {
  for (std::size_t i = from; i < run.size(); ++i)
    if (run[i] == a || run[i] == b) return i;
  return std::string_view::npos;
}

void SgmlParser::Lex(std::string_view run) {
  count += static_cast<std::int64_t>(run.size());
  if (target->isa->add_source) target->isa->add_source(target, run);
  std::size_t i = 0;
  while (i < run.size()) {
    // The states that read long stretches find the byte that ends the stretch
    // and take what comes before it at once.
    std::size_t end;
    switch (state) {
      case LEX_TEXT:
        end = FindEither(run, i, '<', '&');
        if (end == std::string_view::npos) end = run.size();
        Text(run.substr(i, end - i));
        break;
      case LEX_COMMENT:
        end = run.find('-', i);
        break;
      case LEX_JUNK_TAG:
      case LEX_RAW_TAG:
        end = run.find('>', i);
        break;
      case LEX_RAW_TEXT:
        end = run.find('<', i);
        break;
      default:
        end = i;
        break;
    }
    if (end >= run.size()) return;
    Step(static_cast<unsigned char>(run[end]));
    i = end + 1;
  }
}

void SgmlParser::Progress() const {
  if (expected > 0)
    Status_Advance(window, static_cast<int>(std::min<std::int64_t>(count, INT_MAX)));
}

// A known start tag: its attributes start empty, so that no value of an earlier
// tag can be taken for one of this tag.
void SgmlParser::BeginTag(int tag) {
  current_tag = tag;
  attributes = TagAttributes{};
  ClearBuffer();
  current_attribute = -1;
}

// Reports the current tag's start and goes back to text.
void SgmlParser::StartElement() {
  state = LEX_TEXT;
  target->isa->begin_element(target, current_tag, attributes);
  const ContentModel content = Tag(current_tag).content;
  if (content == ContentModel::CONTENT_EMPTY || content == ContentModel::CONTENT_UNNESTED) return;
  if (open.size() >= kMaxOpenElements) return;
  open.push_back(current_tag);
  ++open_count[static_cast<std::size_t>(current_tag)];
}

void SgmlParser::EndElement(int tag) {
  const ContentModel content = Tag(tag).content;
  if (content == ContentModel::CONTENT_EMPTY) return;
  if (content == ContentModel::CONTENT_UNNESTED) {
    target->isa->close_element(target, tag);
    return;
  }
  // The count answers "is it open?" at once, so stray end tags cost nothing
  // however deep the stack is.
  if (open_count[static_cast<std::size_t>(tag)] == 0) return;
  int popped;
  do {
    popped = open.back();
    open.pop_back();
    --open_count[static_cast<std::size_t>(popped)];
    target->isa->close_element(target, popped);
  } while (popped != tag);
}

void SgmlParser::EndAttributeName() {
  current_attribute = name_too_long ? -1 : TagInfo_FindAttribute(Tag(current_tag), buffer);
  if (current_attribute >= kMaxAttributes) current_attribute = -1;  // no slot for it
  if (current_attribute >= 0) {
    attributes.present[static_cast<std::size_t>(current_attribute)] = true;
    attributes.values[static_cast<std::size_t>(current_attribute)].reset();
  }
  ClearBuffer();
}

void SgmlParser::EndValue() {
  // A value longer than the limit would have to be cut, and a cut address leads
  // elsewhere: the attribute keeps no value at all.
  if (current_attribute >= 0 && !value_too_long)
    attributes.values[static_cast<std::size_t>(current_attribute)] = buffer;
  current_attribute = -1;
  ClearBuffer();
}

// A byte of a value, quoted or not, that does not end it.
void SgmlParser::ValueByte(unsigned char c) {
  if (buffer.size() >= max_value) {
    value_too_long = true;
    return;
  }
  if (c == '&') {
    entity_start = buffer.size();
    buffer.push_back('&');
    saved_state = state;
    state = LEX_VALUE_ENTITY;
    return;
  }
  buffer.push_back(static_cast<char>(c));
}

// The end of a reference inside a value, at byte c.
void SgmlParser::EndValueReference(unsigned char c) {
  state = saved_state;
  const std::string_view reference = std::string_view(buffer).substr(entity_start);
  bool replaced = false;
  if (reference.size() <= kMaxValueReference) {
    if (reference.starts_with("&#")) {
      const unsigned n = LeadingNumber(reference.substr(2));
      if (IsByteValue(n)) {
        buffer.resize(entity_start);
        buffer.push_back(static_cast<char>(n));
        replaced = true;
      }
    } else {
      const int entity = TagTable_FindEntity(*table, reference.substr(1));
      if (entity >= 0) {
        buffer.resize(entity_start);
        buffer += table->entity_values[static_cast<std::size_t>(entity)];
        replaced = true;
      }
    }
  }
  // An unreplaced reference stays as text, and the byte that ended it is read
  // again in the value state. It has passed the converter and reached the source
  // once already; only the state machine sees it again.
  if (!replaced) Step(c);
}

// The end of a named reference in text, at byte c.
void SgmlParser::EndEntity(unsigned char c) {
  state = LEX_TEXT;
  const int entity = name_too_long ? -1 : TagTable_FindEntity(*table, buffer);
  if (entity >= 0) {
    target->isa->add_entity(target, entity);
    return;  // the ending byte is consumed, whatever it is
  }
  ReferenceAsText();
  ClearBuffer();
  Step(c);
}

void SgmlParser::EndCharRef() {
  state = LEX_TEXT;
  if (!IsByteValue(charref)) return;
  Text(Jconv_ShiftReference(static_cast<unsigned char>(charref)));
}

// Inside LISTING, PLAINTEXT or XMP after "<": only the element's own end tag,
// exactly, ends it; anything else turns out to be text.
void SgmlParser::Literal(unsigned char c) {
  buffer.push_back(static_cast<char>(c));
  const std::string_view name = Tag(Innermost()).name;
  const std::size_t matched = buffer.size() - 1;  // bytes before c
  const int expect = matched == 0 ? '/' : matched - 1 < name.size() ? name[matched - 1] : -1;
  if (Upper(c) == expect) return;
  if (c == '>' && matched == name.size() + 1) {
    EndElement(Innermost());
    ClearBuffer();
    current_attribute = -1;
    state = LEX_TEXT;
    return;
  }
  Text('<');
  if (c == '<') {
    // This "<" may begin the end tag itself ("<</XMP>"): it starts a new match.
    Text(std::string_view(buffer).substr(0, buffer.size() - 1));
    ClearBuffer();
    return;
  }
  Text(buffer);
  ClearBuffer();
  state = LEX_TEXT;
}

// An unknown start tag that is SCRIPT or STYLE: its attributes are skipped like
// those of any unknown tag, and its content is skipped as raw text.
bool SgmlParser::BeginRawText(unsigned char c) {
  if (name_too_long) return false;
  for (std::string_view name : kRawTextElements) {
    if (!NameIs(buffer, name)) continue;
    raw_text_name = name;
    ClearBuffer();
    state = c == '>' ? LEX_RAW_TEXT : LEX_RAW_TAG;
    return true;
  }
  return false;
}

// After "<" in raw text: only "</" and the element's name, in any case, followed
// by a space, "/" or ">", ends it; anything else is more of the skipped content,
// "</" inside a script's string included.
void SgmlParser::RawTextEnd(unsigned char c) {
  const std::size_t matched = buffer.size();  // bytes after the "<" so far
  if (matched <= raw_text_name.size()) {
    const int expect = matched == 0 ? '/' : raw_text_name[matched - 1];
    if (Upper(c) == expect) {
      buffer.push_back(static_cast<char>(c));
      return;
    }
    ClearBuffer();
    state = LEX_RAW_TEXT;
    if (c == '<') state = LEX_RAW_END;  // this "<" may begin the end tag itself
    return;
  }
  ClearBuffer();
  if (c == '>') {
    state = LEX_TEXT;
  } else if (IsSpace(c) || c == '/') {
    state = LEX_JUNK_TAG;  // the rest of the end tag is skipped
  } else {
    state = c == '<' ? LEX_RAW_END : LEX_RAW_TEXT;  // "</scripts" is content
  }
}

void SgmlParser::Step(unsigned char c) {
  switch (state) {
    case LEX_TEXT:
      if (c == '&') {
        if (InnermostContent() == ContentModel::CONTENT_MIXED) {
          ClearBuffer();
          state = LEX_ENTITY_OPEN;
          return;
        }
        Text(c);
        return;
      }
      if (c == '<') {
        ClearBuffer();
        state = InnermostContent() == ContentModel::CONTENT_LITERAL ? LEX_LITERAL : LEX_TAG;
        return;
      }
      Text(c);
      return;

    case LEX_LITERAL:
      Literal(c);
      return;

    case LEX_TAG: {
      if (IsNameChar(c)) {
        AppendName(c);
        return;
      }
      if (c == '!') {
        state = LEX_DECL;
        return;
      }
      // "/" right after "<" begins an end tag; after a name it ends the name, as
      // in "<BR/>", and is skipped in the gap that follows.
      if (c == '/' && buffer.empty() && !name_too_long) {
        state = LEX_END_TAG;
        return;
      }
      const int tag = FindTag();
      if (tag < 0) {
        if (BeginRawText(c)) return;
        state = c == '>' ? LEX_TEXT : LEX_JUNK_TAG;  // an unknown tag is dropped
        return;
      }
      BeginTag(tag);
      if (c == '>') {
        StartElement();
      } else {
        state = LEX_TAG_GAP;
      }
      return;
    }

    case LEX_TAG_GAP:
      // A "/" between attributes, as in "<IMG SRC=a.gif />", stands for nothing:
      // the start tag ends at its ">" as any other.
      if (IsSpace(c) || c == '/') return;
      if (c == '>') {
        StartElement();
        return;
      }
      AppendName(c);
      state = LEX_ATTR;
      return;

    case LEX_ATTR:
      if (IsSpace(c) || c == '>' || c == '=' || c == '/') {
        EndAttributeName();
        if (c == '>') {
          StartElement();
        } else {
          state = c == '=' ? LEX_EQUALS : LEX_ATTR_GAP;
        }
        return;
      }
      AppendName(c);
      return;

    case LEX_ATTR_GAP:
      if (IsSpace(c) || c == '/') return;
      if (c == '>') {
        StartElement();
      } else if (c == '=') {
        state = LEX_EQUALS;
      } else {
        AppendName(c);
        state = LEX_ATTR;
      }
      return;

    case LEX_EQUALS:
      if (IsSpace(c)) return;
      if (c == '>') {
        StartElement();  // the attribute stays present with no value
      } else if (c == '\'') {
        state = LEX_SQUOTED;
      } else if (c == '"') {
        state = LEX_DQUOTED;
      } else {
        state = LEX_VALUE;
        ValueByte(c);
      }
      return;

    case LEX_VALUE:
      if (IsSpace(c) || c == '>') {
        EndValue();
        if (c == '>') {
          StartElement();
        } else {
          state = LEX_TAG_GAP;
        }
        return;
      }
      ValueByte(c);
      return;

    case LEX_SQUOTED:
    case LEX_DQUOTED:
      if (c == (state == LEX_SQUOTED ? '\'' : '"')) {
        EndValue();
        state = LEX_TAG_GAP;
        return;
      }
      if (c == '>' && tag_attribute) {
        EndValue();
        StartElement();
        return;
      }
      ValueByte(c);
      return;

    case LEX_VALUE_ENTITY:
      if (IsNameChar(c) || c == '#') {
        if (buffer.size() < max_value)
          buffer.push_back(static_cast<char>(c));
        else
          value_too_long = true;
        return;
      }
      EndValueReference(c);
      return;

    case LEX_END_TAG: {
      if (IsNameChar(c)) {
        AppendName(c);
        return;
      }
      // "</>" (an empty name) ends the innermost open element.
      const int tag = buffer.empty() && !name_too_long ? Innermost() : FindTag();
      if (tag >= 0) {
        current_tag = tag;
        EndElement(tag);
      }
      ClearBuffer();
      current_attribute = -1;
      state = c == '>' ? LEX_TEXT : LEX_JUNK_TAG;
      return;
    }

    case LEX_ENTITY_OPEN:
      if (c == '#') {
        charref = 0;
        charref_digits = true;
        state = LEX_CHARREF;
        return;
      }
      state = LEX_ENTITY;
      Step(c);
      return;

    case LEX_ENTITY:
      if (IsNameChar(c)) {
        if (buffer.size() < kMaxName) {
          buffer.push_back(static_cast<char>(c));
          return;
        }
        // Longer than any entity: it can only be text, as it would be at its end.
        ReferenceAsText();
        Text(c);
        ClearBuffer();
        state = LEX_TEXT;
        return;
      }
      EndEntity(c);
      return;

    case LEX_CHARREF:
      if (IsNameChar(c)) {
        // The number is the run of digits at the start; it is counted as it
        // arrives and stops growing once it is too large to be a byte.
        if (!IsDigit(c)) charref_digits = false;
        if (charref_digits) charref = std::min(charref * 10 + (c - '0'), kTooLarge);
        return;
      }
      EndCharRef();  // the ending byte is consumed, whatever it is
      return;

    case LEX_JUNK_TAG:
      if (c == '>') state = LEX_TEXT;
      return;

    case LEX_RAW_TAG:
      if (c == '>') state = LEX_RAW_TEXT;
      return;

    case LEX_RAW_TEXT:
      if (c == '<') state = LEX_RAW_END;
      return;

    case LEX_RAW_END:
      RawTextEnd(c);
      return;

    case LEX_DECL:
      state = c == '-' ? LEX_DECL_DASH : c == '>' ? LEX_TEXT : LEX_JUNK_TAG;
      return;

    case LEX_DECL_DASH:
      state = c == '-' ? LEX_COMMENT : c == '>' ? LEX_TEXT : LEX_JUNK_TAG;
      return;

    case LEX_COMMENT:
      if (c == '-') state = LEX_COMMENT_DASH;
      return;

    case LEX_COMMENT_DASH:
      state = c == '-' ? LEX_COMMENT_END : LEX_COMMENT;
      return;

    case LEX_COMMENT_END:
      if (c == '>')
        state = LEX_TEXT;
      else if (c != '-')
        state = LEX_COMMENT;
      return;
  }
}

// At the end of the document, a reference or a literal "<..." still being read is
// text the reader would otherwise lose: it is ended as if a space followed.
void SgmlParser::EndPendingText() {
  switch (state) {
    case LEX_ENTITY_OPEN:
      Text('&');
      break;
    case LEX_ENTITY: {
      const int entity = name_too_long ? -1 : TagTable_FindEntity(*table, buffer);
      if (entity >= 0) {
        target->isa->add_entity(target, entity);
      } else {
        ReferenceAsText();
      }
      break;
    }
    case LEX_CHARREF:
      EndCharRef();
      break;
    case LEX_LITERAL:
      Text('<');
      Text(buffer);
      break;
    default:
      break;  // unfinished markup is dropped, as an unknown tag would be
  }
  ClearBuffer();
  state = LEX_TEXT;
}

void SgmlParserDeleter::operator()(SgmlParser* parser) const {
  delete parser;
}

SgmlParserPtr SGML_Create(BrowserWindow* window, const TagTable& table, StructuredStream* target,
                          std::int64_t expected_length) {
  SgmlParserPtr parser;
  try {
    parser.reset(new SgmlParser);
    parser->buffer.reserve(128);
    parser->converted.reserve(8192);
    parser->open_count.assign(table.tags.size(), 0);
  } catch (const std::bad_alloc&) {
    const bool japanese = Prefs().use_japanese_dlgmsg;
    Error_Report(
        window, 0,
        japanese ? platform::Sjis("ドキュメントを解釈") : std::string("parse the document"));
    return nullptr;
  }
  parser->table = &table;
  parser->target = target;
  parser->window = window;
  parser->expected = std::max<std::int64_t>(expected_length, 0);
  parser->tag_attribute = Prefs().tag_attribute;
  InputDecoder_Init(parser->input, {}, true);
  if (parser->expected > 0)
    Status_SetRange(window, 0, 100,
                    static_cast<int>(std::min<std::int64_t>(parser->expected, INT_MAX)));
  return parser;
}

namespace {

// Converts and lexes `bytes` (and at the `end` what the converter still holds).
// The code detected is the target's from the output of the byte on which it was
// detected, as the target reads it for what follows; the text before it was read
// with none.
void ConvertAndLex(SgmlParser& parser, std::string_view bytes, bool end = false) {
  const JapaneseCode before = parser.target->detected_code;
  parser.input.jconv.detected = before;
  parser.converted.clear();
  std::size_t detected_from = 0;
  InputDecoder_Run(parser.converted, bytes, parser.input, &detected_from, end);
  const std::string_view run = parser.converted;
  if (parser.input.jconv.detected != before) {
    parser.Lex(run.substr(0, detected_from));
    parser.target->detected_code = parser.input.jconv.detected;
    parser.Lex(run.substr(detected_from));
  } else {
    parser.Lex(run);
  }
}

}  // namespace

void SGML_SetValueLimit(SgmlParser& parser, std::size_t limit) {
  parser.max_value = limit;
}

void SGML_SetCharset(SgmlParser& parser, std::string_view label) {
  parser.input.label = Charset_FromLabel(label);
}

void SGML_PutChar(SgmlParser& parser, char byte) {
  ConvertAndLex(parser, std::string_view(&byte, 1));
  parser.Progress();
}

void SGML_PutString(SgmlParser& parser, std::string_view text) {
  ConvertAndLex(parser, text);
  parser.Progress();
}

// The gauge moves in whole percents: once per block is as often as it can show.
void SGML_PutBlock(SgmlParser& parser, std::string_view bytes) {
  ConvertAndLex(parser, bytes);
  parser.Progress();
  if (parser.target->isa->block_done) parser.target->isa->block_done(parser.target);
}

void SGML_Finish(SgmlParserPtr parser) {
  if (!parser) return;
  // What the converter still holds (a Latin-1 letter at the very end, the first
  // bytes still waiting for the guess) is text too.
  ConvertAndLex(*parser, {}, true);
  parser->EndPendingText();
  parser->open.clear();
  parser->target->isa->finish(parser->target);
  if (parser->expected > 0)
    Status_Advance(parser->window,
                   static_cast<int>(std::min<std::int64_t>(parser->expected, INT_MAX)));
}

void SGML_Abort(SgmlParserPtr parser, int error) {
  if (!parser) return;
  // Bytes still waiting for the guess of the coding are part of what arrived.
  ConvertAndLex(*parser, {}, true);
  parser->open.clear();
  parser->target->isa->abort(parser->target, error);
}

const SgmlStreamTexts& SGML_StreamTexts(bool japanese) {
  static const SgmlStreamTexts english = {"SGMLParser", "Receiving HTML document: %s",
                                          "Receiving HTML document (%s): %s"};
  static const SgmlStreamTexts japanese_texts = {
      "SGMLParser", platform::Sjis("HTMLドキュメントを受信中: %s"),
      platform::Sjis("HTMLドキュメントを受信中 (%s): %s")};
  return japanese ? japanese_texts : english;
}

}  // namespace kv
