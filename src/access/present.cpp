// The presentation dispatcher; see present.h.
#include "access/present.h"

#include <array>

#include "access/browser_window.h"
#include "access/file_type.h"
#include "access/load_request.h"

namespace kv {

namespace {

// The arrays are indexed by the enumerator values of BuiltinPresenter and FileWriterKind, four
// each; an unset slot stays null.
struct Registry {
  std::array<ConverterFn, 4> presenters{};
  std::array<ConverterFn, 4> writers{};
  PresentChecks checks;
};

Registry& R() {
  static Registry registry;
  return registry;
}

// The registered constructor is looked up on each call, not when Present_Builtin hands out this
// function, which is what lets registration come after the file type table is built.
template <BuiltinPresenter kWhich>
StreamPtr CallPresenter(BrowserWindow* window, LoadRequest* request, ConverterParameter* parameter,
                        FormatAtom input, FormatAtom wanted, StreamPtr sink) {
  ConverterFn constructor = R().presenters[static_cast<std::size_t>(kWhich)];
  if (!constructor) return nullptr;
  return constructor(window, request, parameter, input, wanted, std::move(sink));
}

// An unregistered writer yields a null stream, so the load fails instead of falling back to
// another writer.
StreamPtr Writer(FileWriterKind which, BrowserWindow* window, LoadRequest* request,
                 ConverterParameter* parameter, FormatAtom input, FormatAtom wanted,
                 StreamPtr sink) {
  ConverterFn constructor = R().writers[static_cast<std::size_t>(which)];
  if (!constructor) return nullptr;
  return constructor(window, request, parameter, input, wanted, std::move(sink));
}

}  // namespace

void Present_SetBuiltin(BuiltinPresenter which, ConverterFn constructor) {
  R().presenters[static_cast<std::size_t>(which)] = constructor;
}

ConverterFn Present_Builtin(BuiltinPresenter which) {
  switch (which) {
    case BuiltinPresenter::kHtml:
      return CallPresenter<BuiltinPresenter::kHtml>;
    case BuiltinPresenter::kPlainText:
      return CallPresenter<BuiltinPresenter::kPlainText>;
    case BuiltinPresenter::kImageViewer:
      return CallPresenter<BuiltinPresenter::kImageViewer>;
    case BuiltinPresenter::kSoundPlayer:
      return CallPresenter<BuiltinPresenter::kSoundPlayer>;
  }
  // Reached only for a value outside the four enumerators.
  return nullptr;
}

void Present_SetFileWriter(FileWriterKind which, ConverterFn constructor) {
  R().writers[static_cast<std::size_t>(which)] = constructor;
}

void Present_SetChecks(PresentChecks checks) {
  R().checks = std::move(checks);
}

StreamPtr Present_Create(BrowserWindow* window, LoadRequest* request, ConverterParameter* parameter,
                         FormatAtom input, FormatAtom wanted, StreamPtr sink) {
  // Recorded before dispatch, even when no stream ends up being built.
  if (Window_Exists(window)) window->last_presented_format = input;
  // A document an automation client asked to have saved goes to its file, whatever
  // its type would present it with.
  if (request && request->save) {
    return Writer(FileWriterKind::kForSave, window, request, parameter, input, wanted,
                  std::move(sink));
  }
  const PresentChecks& checks = R().checks;
  FileType* record = FileType_ByAtom(input);
  if (record) {
    // An unset check counts as false. Each branch below also records in the type's record which
    // way the type was presented.
    if (checks.dde_viewer_answers && checks.dde_viewer_answers(input)) {
      record->mode = PresentMode::kDdeViewer;
      return Writer(FileWriterKind::kForDdeViewer, window, request, parameter, input, wanted,
                    std::move(sink));
    }
    if (!record->sdi_viewer.empty()) {
      // A single-document viewer also needs the helper program named in `viewer`; without it, or
      // when unreachable, the load fails with no fallback to the helper or the save writer.
      bool reachable = checks.sdi_viewer_reachable && checks.sdi_viewer_reachable(*record);
      if (record->viewer.empty() || !reachable) return nullptr;
      // The launch writer reaches the viewer through the record's dde_service, so the
      // single-document viewer's name is copied there.
      record->dde_service = record->sdi_viewer;
      record->mode = PresentMode::kDdeViewer;
      return Writer(FileWriterKind::kLaunchDdeViewer, window, request, parameter, input, wanted,
                    std::move(sink));
    }
    if (!record->viewer.empty()) {
      record->mode = PresentMode::kViewer;
      return Writer(FileWriterKind::kForCommand, window, request, parameter, input, wanted,
                    std::move(sink));
    }
    if (record->presenter) {
      record->mode = PresentMode::kInternal;
      return record->presenter(window, request, parameter, input, wanted, std::move(sink));
    }
    // A known type with no viewer and no presenter goes to the save writer below, like a type with
    // no record; only a type with a record gets its mode set.
    record->mode = PresentMode::kUnknown;
  }
  return Writer(FileWriterKind::kForSave, window, request, parameter, input, wanted,
                std::move(sink));
}

}  // namespace kv
