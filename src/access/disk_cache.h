// The read-only disk caches: a site pressed on a disc or unpacked next to the
// program answers its URLs from local files, whatever their scheme, before any
// protocol is asked, for documents and inline pictures alike. Nothing is ever
// written to a cache.
//
// The caches are named in the preferences file, read once at start-up when
// Enable_Disk_Cache is on and kept until the end of the run:
//   [DiskCaches]            one line per cache, in order: name=index file
//   [<name>]                the cache's own variables: NAME=value gives "$(NAME)"
// An index path may begin with a variable; a relative one lies in the per-user
// directory. What an index holds is in disk_cache_index.h.
//
// A URL the cache maps loads as a local file does: typed by the index or by the
// file's name, a block per step with progress. A mapped file that is missing, or a
// URL the cache refuses, fails with "'%s' could not be found." and never goes to
// the network.
#pragma once

#include <optional>
#include <string_view>

#include "access/disk_cache_index.h"
#include "access/protocol.h"

namespace kv {

// The start-up step: reads the caches when Enable_Disk_Cache is on (once; a second
// call keeps what the first read). Always succeeds: a missing section, variable
// section or index leaves that cache out, silently.
bool DiskCache_Init();
// The shut-down step: forgets the index.
void DiskCache_Free();

// What answers the URL (compared byte for byte), or nullopt when no cache maps it.
std::optional<DiskCacheMapping> DiskCache_Map(std::string_view url);

// The question of the protocol table: the cache's own protocol ("dcache") when a
// cache maps the request's address, else null.
const AccessProtocol* DiskCache_Lookup(const LoadRequest& request);

// The state function of that protocol, pushed with a LoadData.
int DiskCache_Load(BrowserWindow* window, int state, FrameDataPtr& data);

}  // namespace kv
