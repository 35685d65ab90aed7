// Runs inside the game's module, before it starts: keeps the data directory in IndexedDB, starts
// the sound on the first touch, saves and pauses while the page is hidden or asks to be turned,
// survives a lost WebGL context by saving and coming back into the game, asks for fullscreen and
// a landscape lock on the first tap, tells the game the screen's safe area, and gives the page's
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
// `waiting` are told when a sync that began after they asked has ended, `riding` when this one has.
var qarmPersist = { running: false, again: false, waiting: [], riding: [] };
Module['qarmandisPersist'] = function () {
  if (qarmPersist.running) {
    qarmPersist.again = true;
    return;
  }
  qarmPersist.running = true;
  qarmPersist.riding = qarmPersist.waiting;
  qarmPersist.waiting = [];
  FS.syncfs(false, function (err) {
    qarmPersist.running = false;
    var told = qarmPersist.riding;
    qarmPersist.riding = [];
    if (qarmPersist.again) {
      qarmPersist.again = false;
      Module['qarmandisPersist']();
    } else if (err) {
      console.warn('qarmandis: the kept files could not be written:', err);
      Module['_qarmandis_persist_failed']();
    }
    told.forEach(function (done) { done(err); });
  });
};
// Calls done(err) once everything written so far is in IndexedDB (err: null) or could not be.
Module['qarmandisFlush'] = function (done) {
  qarmPersist.waiting.push(done);
  Module['qarmandisPersist']();
};

// --- touches ------------------------------------------------------------------------------------
// The game's input cancels every touch it takes. One the browser has made uncancelable (it had
// begun to scroll or zoom) cannot be, and asking only puts an error in the console: it is not
// asked.
if (typeof TouchEvent !== 'undefined') {
  TouchEvent.prototype.preventDefault = function () {
    if (this.cancelable) Event.prototype.preventDefault.call(this);
  };
}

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

// --- hiding the page, or holding it upright, saves and pauses -------------------------------------
// The game stands still while the page is hidden or the turn-your-device overlay covers it (the
// style sheet shows it in portrait), and goes on when neither is so.
var qarmRunning = false;
var qarmPause = { hidden: false, portrait: false, paused: false };
function qarmUpdatePause() {
  if (!qarmRunning || qarmLost.lost) return;
  var pause = qarmPause.hidden || qarmPause.portrait;
  if (pause === qarmPause.paused) return;
  qarmPause.paused = pause;
  Module['_qarmandis_page_hidden'](pause ? 1 : 0);
  if (pause) Module['qarmandisPersist']();
}
function qarmSetHidden(hidden) {
  qarmAudio.hidden = hidden;
  qarmAudio.contexts.forEach(function (ctx) {
    if (hidden && ctx.state === 'running') ctx.suspend();
  });
  if (!hidden) qarmResumeAudio();  // a context the player had started plays again
  qarmPause.hidden = hidden;
  qarmUpdatePause();
}
document.addEventListener('visibilitychange', function () {
  qarmSetHidden(document.visibilityState === 'hidden');
});
var qarmPortrait = window.matchMedia ? window.matchMedia('(orientation: portrait)') : null;
function qarmPortraitChanged() {
  qarmPause.portrait = !!(qarmPortrait && qarmPortrait.matches);
  qarmUpdatePause();
}
if (qarmPortrait) {
  if (qarmPortrait.addEventListener) qarmPortrait.addEventListener('change', qarmPortraitChanged);
  else qarmPortrait.addListener(qarmPortraitChanged);
}
window.addEventListener('pagehide', function () { qarmSetHidden(true); });
window.addEventListener('pageshow', function () {
  if (document.visibilityState === 'visible') qarmSetHidden(false);
});

// --- a lost WebGL context ------------------------------------------------------------------------
// A phone takes the context from a page in the background, and a driver may drop it. The game
// saves at once, the page says so, and once the save is in IndexedDB and the browser gives the
// context back the page loads again and goes straight into the game where it stood. Should no
// context come back while the page shows, it loads again all the same.
var QARM_RESUME_KEY = 'qarmandis-resume';
var QARM_NO_RESTORE_MS = 4000;
var qarmLost = { lost: false, saved: -1, flushed: false, restored: false, timer: 0 };
function qarmReloadWhenReady() {
  if (!qarmLost.flushed || qarmLost.saved === 0) return;  // a failed save waits for the player
  if (!qarmLost.restored) {
    if (!qarmLost.timer && document.visibilityState === 'visible')
      qarmLost.timer = setTimeout(function () {
        qarmLost.restored = true;
        qarmReloadWhenReady();
      }, QARM_NO_RESTORE_MS);
    return;
  }
  try {
    if (qarmLost.saved === 1) sessionStorage.setItem(QARM_RESUME_KEY, '1');
  } catch (e) {
    // without session storage the page comes back to the main menu, Continue on it
  }
  location.reload();
}
Module['canvas'].addEventListener('webglcontextlost', function (e) {
  e.preventDefault();  // asks the browser for the context back
  if (qarmLost.lost) return;
  qarmLost.lost = true;
  // 1: saved; 2: no game to save (the main menu); 0: the save failed.
  qarmLost.saved = qarmRunning ? Module['_qarmandis_context_lost']() : 2;
  if (Module['onContextLost']) Module['onContextLost'](qarmLost.saved);
  Module['qarmandisFlush'](function (err) {
    if (err && qarmLost.saved === 1) {
      qarmLost.saved = 0;
      if (Module['onContextLost']) Module['onContextLost'](0);
    }
    qarmLost.flushed = true;
    qarmReloadWhenReady();
  });
}, false);
Module['canvas'].addEventListener('webglcontextrestored', function () {
  if (!qarmLost.lost) return;
  qarmLost.restored = true;
  qarmReloadWhenReady();
}, false);
document.addEventListener('visibilitychange', function () {
  if (qarmLost.lost) qarmReloadWhenReady();
});

// Whether this load comes back from a lost context into the game; asked once.
Module['qarmandisResumes'] = function () {
  try {
    var resume = sessionStorage.getItem(QARM_RESUME_KEY) === '1';
    sessionStorage.removeItem(QARM_RESUME_KEY);
    return resume ? 1 : 0;
  } catch (e) {
    return 0;
  }
};

// --- the first tap asks for the whole screen, held sideways -------------------------------------
// Where the browser allows it; a refusal changes nothing and says nothing.
function qarmLockLandscape() {
  try {
    var o = screen.orientation;
    if (o && o.lock) o.lock('landscape').catch(function () {});
  } catch (e) {
    // no lock here
  }
}
function qarmFirstTap(e) {
  if (e.pointerType !== 'touch') return;
  window.removeEventListener('pointerup', qarmFirstTap, true);
  var el = document.documentElement;
  var ask = el.requestFullscreen || el.webkitRequestFullscreen;
  var already = document.fullscreenElement || document.webkitFullscreenElement ||
                (window.matchMedia && window.matchMedia('(display-mode: fullscreen)').matches);
  if (already || !ask) {
    qarmLockLandscape();
    return;
  }
  try {
    var asked = ask.call(el, { navigationUI: 'hide' });
    if (asked && asked.then) asked.then(qarmLockLandscape, function () {});
  } catch (err) {
    // refused
  }
}
window.addEventListener('pointerup', qarmFirstTap, { capture: true, passive: true });

// --- the safe area ------------------------------------------------------------------------------
// What a notch, rounded corners or the system's bars cover, read from the style sheet's
// env(safe-area-inset-*) in CSS pixels; the game lays its HUD out clear of it.
var qarmInsetProbe = null;
function qarmSafeInsets() {
  if (!qarmRunning) return;
  if (!qarmInsetProbe) {
    qarmInsetProbe = document.createElement('div');
    qarmInsetProbe.id = 'safe-area-probe';
    document.body.appendChild(qarmInsetProbe);
  }
  var cs = getComputedStyle(qarmInsetProbe);
  var px = function (v) { return parseFloat(v) || 0; };
  Module['_qarmandis_safe_insets'](px(cs.paddingLeft), px(cs.paddingTop), px(cs.paddingRight),
                                   px(cs.paddingBottom));
}
window.addEventListener('resize', qarmSafeInsets);
window.addEventListener('orientationchange', qarmSafeInsets);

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
  if (window.performance && performance.mark) performance.mark('qarmandis-running');
  qarmPageFont();
  qarmSafeInsets();
  qarmSetHidden(document.visibilityState === 'hidden');
  qarmPortraitChanged();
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

// For scripts that play by touch: {"buttons": {text: [x, y]}, "sizes": {text: [w, h]},
// "stick": [x, y]} in CSS pixels of the canvas, the visible buttons a tap there presses and how
// large each is; null until the game runs.
window.qarmandisPoints = function () {
  return qarmRunning ? UTF8ToString(Module['_qarmandis_points']()) : null;
};

// How many frames the page has run the game; 0 until it runs.
window.qarmandisFrames = function () {
  return qarmRunning ? Module['_qarmandis_frames']() : 0;
};

