#include "engine/platform/WebStorage.h"

#include <emscripten/emscripten.h>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace Engine::WebStorage {
namespace {

// The state lives on the JS side (Module.saveFolder), where the asynchronous callbacks land.
// A write-back asked for while one runs is run again when it ends, so the last save always
// reaches IndexedDB.
EM_JS(void, MountSaveFolder, (const char* folder), {
    const path = UTF8ToString(folder);
    const state = {loaded : false, error : null, running : false, again : false};
    Module.saveFolder = state;
    try {
        FS.mkdir(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        state.loaded = true;
        state.error = String(e);
        return;
    }
    FS.syncfs(
        true, function(err) {
            state.loaded = true;
            if (err) state.error = String(err);
        });
});

EM_JS(void, WriteBack, (), {
    const state = Module.saveFolder;
    if (!state) return;
    if (state.running) {
        state.again = true;
        return;
    }
    state.running = true;
    const run = function() {
        FS.syncfs(
            false, function(err) {
                if (err) console.error("Saved files could not be written to IndexedDB: " + err);
                if (state.again) {
                    state.again = false;
                    run();
                } else {
                    state.running = false;
                }
            });
    };
    run();
});

EM_JS(int, SaveFolderLoaded, (), { return Module.saveFolder && Module.saveFolder.loaded ? 1 : 0; });
EM_JS(int, SaveFolderIdle, (), { return Module.saveFolder && !Module.saveFolder.running ? 1 : 0; });
// 1 once, when loading failed; the browser's console has the reason.
EM_JS(int, TakeLoadFailure, (), {
    const state = Module.saveFolder;
    if (!state || !state.error) return 0;
    console.error("Saved files could not be loaded from IndexedDB: " + state.error);
    state.error = null;
    return 1;
});

void OnFileReplaced(const std::filesystem::path&) {
    WriteBack();
}

}  // namespace

void Start() {
    MountSaveFolder(SAVE_FOLDER);
    SetFileReplacedListener(&OnFileReplaced);
}

bool Loaded() {
    if (!SaveFolderLoaded()) return false;
    if (TakeLoadFailure())
        Log::Error(
            "Saved files could not be loaded from IndexedDB; the game starts with empty "
            "preferences");
    return true;
}

bool Flushed() {
    return SaveFolderIdle() != 0;
}

}  // namespace Engine::WebStorage
