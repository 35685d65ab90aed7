// Runs inside the game's module, before it starts: keeps the data directory in IndexedDB, starts
// the sound on the first touch, saves and pauses while the page is hidden, and gives the page's
// scripts window.qarmandisState(). The page (page.js) has made Module with its canvas and hooks.

// SDL files every program's data directory under this folder; the program checks that its own is
// below it when it starts.
var QARM_KEPT_ROOT = '/libsdl';

// --- the data directory in IndexedDB ------------------------------------------------------------
// Loaded before main() reads the settings and looks for a save; persisted after every change.
Module['preRun'] = [].concat(Module['preRun'] || [], function () {
  FS.mkdirTree(QARM_KEPT_ROOT);
  FS.mount(IDBFS, {}, QARM_KEPT_ROOT);
  addRunDependency('qarmandis-kept-files');
  FS.syncfs(true, function (err) {
    // Without IndexedDB the game still runs; each persist then fails and says so.
    if (err) console.warn('qarmandis: the kept files could not be loaded:', err);
    removeRunDependency('qarmandis-kept-files');
  });
});

Module['qarmandisKeeps'] = function (path) {
  try {
    return FS.lookupPath(path).node.mount.type === IDBFS ? 1 : 0;
  } catch (e) {
    return 0;
  }
};

// One sync at a time; changes made while one runs are picked up by one more after it. Only the
// last sync's failure is told: one queued behind a failure writes everything again anyway.
var qarmPersist = { running: false, again: false };
Module['qarmandisPersist'] = function () {
  if (qarmPersist.running) {
    qarmPersist.again = true;
    return;
  }
  qarmPersist.running = true;
  FS.syncfs(false, function (err) {
    qarmPersist.running = false;
    if (qarmPersist.again) {
      qarmPersist.again = false;
      Module['qarmandisPersist']();
    } else if (err) {
      console.warn('qarmandis: the kept files could not be written:', err);
      Module['_qarmandis_persist_failed']();
    }
  });
};

// --- sound starts on the first touch ------------------------------------------------------------
// Browsers start an AudioContext suspended until a gesture; touchstart is not one, touchend is.
var qarmAudio = { contexts: [], hidden: false };
(function () {
  var Native = window.AudioContext || window.webkitAudioContext;
  if (!Native) return;
  var Tracked = function (options) {
    var ctx = options === undefined ? new Native() : new Native(options);
    qarmAudio.contexts.push(ctx);
    return ctx;
  };
  Tracked.prototype = Native.prototype;
  window.AudioContext = Tracked;
  if (window.webkitAudioContext) window.webkitAudioContext = Tracked;
})();

function qarmResumeAudio() {
  if (qarmAudio.hidden) return;
  qarmAudio.contexts.forEach(function (ctx) {
    if (ctx.state !== 'running' && ctx.state !== 'closed') ctx.resume();
  });
}
['touchend', 'pointerup', 'mouseup', 'keydown'].forEach(function (type) {
  window.addEventListener(type, qarmResumeAudio, { capture: true, passive: true });
});

// --- hiding the page saves and pauses -----------------------------------------------------------
var qarmRunning = false;
function qarmSetHidden(hidden) {
  qarmAudio.hidden = hidden;
  qarmAudio.contexts.forEach(function (ctx) {
    if (hidden && ctx.state === 'running') ctx.suspend();
  });
  if (!hidden) qarmResumeAudio();  // a context the player had started plays again
  if (!qarmRunning) return;
  Module['_qarmandis_page_hidden'](hidden ? 1 : 0);
  if (hidden) Module['qarmandisPersist']();
}
document.addEventListener('visibilitychange', function () {
  qarmSetHidden(document.visibilityState === 'hidden');
});
window.addEventListener('pagehide', function () { qarmSetHidden(true); });
window.addEventListener('pageshow', function () {
  if (document.visibilityState === 'visible') qarmSetHidden(false);
});

// The page's own words take the game's face, from the file the game has just loaded.
function qarmPageFont() {
  if (typeof FontFace === 'undefined' || !document.fonts) return;
  try {
    var face = new FontFace('Amiri', FS.readFile('/fonts/Amiri-Regular.ttf'));
    face.load().then(function (f) { document.fonts.add(f); }, function () {});
  } catch (e) {
    // the system's Arabic face stays
  }
}

// --- what the page's scripts read ---------------------------------------------------------------
Module['qarmandisRunning'] = function () {
  qarmRunning = true;
  qarmPageFont();
  if (Module['onGameRunning']) Module['onGameRunning']();
};
Module['qarmandisFailed'] = function () {
  if (Module['onGameFailed']) Module['onGameFailed']();
};
// A stopped program is asked nothing more.
var qarmPageAbort = Module['onAbort'];
Module['onAbort'] = function (what) {
  qarmRunning = false;
  if (qarmPageAbort) qarmPageAbort(what);
};

// The same JSON as the headless driver's `state`, as a string; null until the game runs.
window.qarmandisState = function () {
  return qarmRunning ? UTF8ToString(Module['_qarmandis_state']()) : null;
};

// For scripts that play by touch: {"buttons": {text: [x, y]}, "stick": [x, y]} in CSS pixels of
// the canvas, the visible buttons a tap there presses; null until the game runs.
window.qarmandisPoints = function () {
  return qarmRunning ? UTF8ToString(Module['_qarmandis_points']()) : null;
};

// How many frames the page has run the game; 0 until it runs.
window.qarmandisFrames = function () {
  return qarmRunning ? Module['_qarmandis_frames']() : 0;
};

