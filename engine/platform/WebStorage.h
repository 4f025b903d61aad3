// Saved files in the browser. The page's files live in memory; the save folder is backed by
// IndexedDB: it is loaded once before the game reads its preferences, and written back after
// every file a store replaces (WriteFileAtomically), so progress survives a reload and a browser
// restart. The browser build's counterpart of the desktop's plain files.
#pragma once

#include <string>

namespace Engine::WebStorage {

// The IndexedDB-backed folder.
inline constexpr const char* SAVE_FOLDER = "/save";

// Mounts the save folder and starts loading it from IndexedDB; from then on every replaced file
// is written back. Call once, before the first frame.
void Start();
// True once the saved files are loaded (or loading failed, which is logged: the game then starts
// with empty preferences).
bool Loaded();
// True while no write-back is pending or running: everything saved so far is in IndexedDB.
bool Flushed();

}  // namespace Engine::WebStorage
