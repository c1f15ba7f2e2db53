// The data folder in the browser: a folder of the compiler's file system kept
// in IndexedDB (see WebStorage.js, linked in front of the game). C++ only
// needs its path and a way to ask for the copy to be written out now.
#pragma once

#include <string>

namespace bh::web {

// Where the page mounts the saved folder; everything the game keeps goes here.
std::string DataFolder();
// Starts writing the folder to IndexedDB now (it is also written after every
// frame that changed it); the write finishes after the current frame.
void FlushDataFolder();
// For a page that is going away (pagehide): it gets no later turn of the
// event loop, so what changed since the last write is put into IndexedDB in
// one transaction started within this call, which the browser completes.
void FlushDataFolderNow();
// How many writes to IndexedDB have finished, and how many failed.
int DataFlushes();
int DataFlushFailures();
// True while the last write to IndexedDB failed (a full quota, storage the
// browser took away); false again once one succeeds. With its reason.
bool DataWritesFailing();
std::string DataLastWriteError();

}  // namespace bh::web
