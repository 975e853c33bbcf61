// The save folder of the browser build: /save lives in memory while the game runs and is kept in
// the browser's IndexedDB. It is read back before the game starts, and written after every change
// the game makes durable (engine/platform/WebStorage.cpp asks through Module.lairkeepFlush).
var Module = typeof Module !== "undefined" ? Module : {};
Module["preRun"] = Module["preRun"] || [];
Module["lairkeepStorage"] = { requested: 0, stored: 0, failed: 0, lastError: "" };
Module["preRun"].push(function () {
  var status = Module["lairkeepStorage"];
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("lairkeep-save");
  FS.syncfs(true, function (err) {
    if (err) {
      // The game still runs, from a new game; every save tries the storage again.
      status.lastError = String(err);
      console.warn("Lairkeep: the saved game could not be read from this browser's storage: " + err);
    }
    removeRunDependency("lairkeep-save");
  });

  // One write at a time; changes made while one runs go in the next, started as soon as it ends.
  var busy = false;
  var again = false;
  function write() {
    busy = true;
    again = false;
    var covers = status.requested;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        ++status.failed;
        status.lastError = String(err);
        console.error("Lairkeep: the game could not be saved in this browser's storage: " + err);
        if (Module["lairkeepNotice"]) Module["lairkeepNotice"]("The game could not be saved in this browser (" + err + ").");
      } else {
        status.stored = covers;
      }
      if (again) write();
    });
  }
  Module["lairkeepFlush"] = function () {
    ++status.requested;
    if (busy) again = true;
    else write();
  };
});
