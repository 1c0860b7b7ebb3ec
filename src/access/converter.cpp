// The converter list, its built-in rows and the choice of a converter; see
// converter.h.
#include "access/converter.h"

#include <array>

#include "access/load_request.h"

namespace kv {

namespace {

// kSave is the last enumerator, so this counts every built-in constructor (eight).
constexpr int kBuiltins = static_cast<int>(BuiltinConverter::kSave) + 1;

std::array<ConverterFn, kBuiltins>& Builtins() {
  // Value-initialised, so every slot stays null until Format_SetBuiltinConstructor fills it.
  static std::array<ConverterFn, kBuiltins> constructors{};
  return constructors;
}

// The row's constructor is looked up when a stream is built, so a subsystem may
// register after lists were made.
template <BuiltinConverter kWhich>
StreamPtr CallBuiltin(BrowserWindow* window, LoadRequest* request, ConverterParameter* parameter,
                      FormatAtom input, FormatAtom output, StreamPtr sink) {
  ConverterFn constructor = Builtins()[static_cast<int>(kWhich)];
  if (!constructor) return nullptr;
  return constructor(window, request, parameter, input, output, std::move(sink));
}

// Formats are written as names; Format_AddConverter turns them into atoms when the row is
// registered.
struct BuiltinRow {
  std::string_view input;
  std::string_view output;
  ConverterFn constructor;
  float quality;
};

using B = BuiltinConverter;

// Registered in this order, so searched last row first.
const BuiltinRow kDefaultRows[] = {
    {"image/gif", kFormatInlineImage, CallBuiltin<B::kGifInline>, 1.0f},
    {"image/jpeg", kFormatInlineImage, CallBuiltin<B::kJpegInline>, 1.0f},
    {"image/x-xbitmap", kFormatInlineImage, CallBuiltin<B::kXbmInline>, 0.8f},
    {"text/html", kFormatPresent, CallBuiltin<B::kPresent>, 1.0f},
    {"text/plain", kFormatPresent, CallBuiltin<B::kPresent>, 1.0f},
    {"image/gif", kFormatPresent, CallBuiltin<B::kPresent>, 1.0f},
    {"image/jpeg", kFormatPresent, CallBuiltin<B::kPresent>, 1.0f},
    {"audio/basic", kFormatPresent, CallBuiltin<B::kPresent>, 1.0f},
    {"audio/x-aiff", kFormatPresent, CallBuiltin<B::kPresent>, 1.0f},
    {"text/html", kFormatHotlist, CallBuiltin<B::kHotlist>, 1.0f},
    {"text/html", kFormatGlobalHistory, CallBuiltin<B::kGlobalHistory>, 1.0f},
    {"text/html", kFormatMap, CallBuiltin<B::kMap>, 1.0f},
    {kFormatAny, kFormatPresent, CallBuiltin<B::kPresent>, 0.3f},
    {kFormatAny, kFormatUnknown, CallBuiltin<B::kSave>, 0.3f},
};

bool Covers(FormatAtom pattern, FormatAtom format) {
  return pattern == format || Format_Matches(pattern, format);
}

}  // namespace

int Format_AddConverter(ConverterList& list, std::string_view input, std::string_view output,
                        ConverterFn constructor, float quality,
                        std::unique_ptr<ConverterParameter> parameter) {
  FormatAtom in = Format_Atom(input);
  FormatAtom out = Format_Atom(output);
  // A name Format_Atom cannot take gives 0, and nothing is added.
  if (in == 0 || out == 0) return -1;
  auto converter = std::make_unique<Converter>();
  converter->input = in;
  converter->output = out;
  converter->constructor = constructor;
  converter->parameter = std::move(parameter);
  converter->quality = quality;
  list.items.push_front(std::move(converter));
  return 0;
}

void Format_AddDefaultConverters(ConverterList& list) {
  for (const BuiltinRow& row : kDefaultRows) {
    Format_AddConverter(list, row.input, row.output, row.constructor, row.quality);
  }
}

void Format_FreeConverters(ConverterList& list) {
  list.items.clear();
}

StreamPtr Format_BuildStream(BrowserWindow* window, FormatAtom input, LoadRequest* request) {
  if (!request) return nullptr;
  FormatAtom wanted = request->wanted_output;
  // The sink is moved out, so the request no longer holds it afterwards.
  if (wanted == Format_Atom(kFormatAny) || wanted == input) return std::move(request->sink);

  Converter* best = nullptr;
  // Starts below any real quality, so the first qualifying converter is taken even if its quality
  // is negative.
  float best_quality = -1.0e30f;
  for (const auto& converter : request->converters.items) {
    if (!Covers(converter->input, input) || !Covers(converter->output, wanted)) continue;
    if (converter->quality > best_quality) {
      best = converter.get();
      best_quality = converter->quality;
    }
  }
  // With no match the sink stays in the request. Once a constructor is called, the sink is handed
  // to it even if it then returns null.
  if (!best || !best->constructor) return nullptr;
  return best->constructor(window, request, best->parameter.get(), input, wanted,
                           std::move(request->sink));
}

void Format_SetBuiltinConstructor(BuiltinConverter which, ConverterFn constructor) {
  // Replaces any earlier registration; CallBuiltin reads the slot at build time, so lists made
  // earlier use the new constructor.
  Builtins()[static_cast<int>(which)] = constructor;
}

}  // namespace kv
