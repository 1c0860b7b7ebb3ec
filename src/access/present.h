// The presentation dispatcher: the converter behind every "www/present" row of
// the converter table. It presents data by its type's record in the file type
// table: through an automation client registered as the type's viewer, through
// a single-document viewer application, through a helper program, through the
// type's internal presenter (HTML, plain text, the image viewer, the sound
// player), or, for a type nothing is known of, through the file writer that asks
// the user what to do. A request with its save flag set (an automation client
// asked for the document in a file) always goes to that file writer, which saves
// to the request's save path.
//
// The internal presenters and the file writers live in the subsystems that come
// later; each registers its constructor here. One that is not registered builds no
// stream, and the load fails as for a type without a converter.
#pragma once

#include <functional>

#include "access/converter.h"

namespace kv {

struct FileType;

StreamPtr Present_Create(BrowserWindow* window, LoadRequest* request, ConverterParameter* parameter,
                         FormatAtom input, FormatAtom wanted, StreamPtr sink);

enum class BuiltinPresenter { kHtml, kPlainText, kImageViewer, kSoundPlayer };
void Present_SetBuiltin(BuiltinPresenter which, ConverterFn constructor);
// The constructor the built-in types hold: it calls the one registered when a
// stream is built, so registration may come after the table is made.
ConverterFn Present_Builtin(BuiltinPresenter which);

enum class FileWriterKind {
  kForDdeViewer,     // to the automation client registered as the type's viewer
  kLaunchDdeViewer,  // to a single-document viewer application, started when needed
  kForCommand,       // to a file that a helper program is started on
  kForSave,          // to a file the user names ("Unhandled File Type")
};
void Present_SetFileWriter(FileWriterKind which, ConverterFn constructor);

// What the dispatcher asks of the automation interface and the helper programs.
struct PresentChecks {
  // An automation client registered a viewer for the type and still answers.
  std::function<bool(FormatAtom type)> dde_viewer_answers;
  // The type's single-document viewer answers, or its helper program can start.
  std::function<bool(const FileType& record)> sdi_viewer_reachable;
};
void Present_SetChecks(PresentChecks checks);

}  // namespace kv
