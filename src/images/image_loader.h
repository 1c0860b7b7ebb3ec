// The threads that load a document's pictures once it is shown. A loader walks
// the document for pictures that are missing (only local "file:" ones when
// inline images are off) and runs a few fetches at once, each in a worker
// thread of the window; a picture whose file is still in the cache is decoded
// again from memory instead of being fetched. The loader's status entry
// ("Loading Images") stays while any worker runs; each fetch shows its own.
#pragma once

namespace kv {

struct BrowserWindow;
class Document;

// How many pictures of one document load at once.
inline constexpr int kImagesAtOnce = 3;

// Pushes the loader onto the running thread (after a load has shown the
// document); false when the document has no picture to load.
bool Image_PushLoader(BrowserWindow* window, Document& document, bool local_only);
// Starts a thread of the window that runs the loader (a document shown again
// from the cache).
void Image_StartLoader(BrowserWindow* window, Document& document, bool local_only);
// The "Load Images" command: every missing picture of the shown document,
// remote ones too.
void Image_LoadMissing(BrowserWindow* window);
// A click on one missing or broken picture: that picture alone, tried again.
void Image_LoadOne(BrowserWindow* window, Document& document, int element);

}  // namespace kv
