// The browser build played in headless Chromium with touch emulation, through the page's own
// window.qarmandisState() (the driver's `state` JSON) and window.qarmandisPoints() (where the
// visible buttons and the stick are, and how large, in CSS pixels). Every wait is on the game's
// state or on its play time (frames), never on the clock; the timeouts only stop a hung run.
// The page is served by scripts/web/serve.py, as `make web-serve` serves it, with its
// precompressed copies. Every page fails on a console error or warning, and on a WebGL error
// (each frame ends with a look at every context's getError).
//
// Two profiles and a trace: a desktop-sized window, then a phone (915×412 CSS px at 2.625 pixels a CSS
// pixel, with touch) that starts upright, is turned, has every button of the main menu, the
// pause screen and the settings screen pressed by touch at the default and the largest interface
// size, and has its WebGL context lost and given back in the middle of a game. Last, the
// village's frames are traced (Chromium's own trace, kept as web_trace_village.json) for any call
// that makes the page wait for the GPU process.
//
//   node tools/web-test/web_test.mjs --dir build/web-dist --out build/test/test-artifacts
//        [--chromium /usr/bin/chromium] [--angle swiftshader|gl-egl] [--only desktop|phone|trace]
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { get } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

function args() {
  const out = { dir: 'build/web-dist', out: 'build/test/test-artifacts', chromium: '', angle: 'swiftshader', only: '' };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i += 2) {
    const key = a[i].replace(/^--/, '');
    if (!(key in out) || a[i + 1] === undefined) {
      console.error(`web_test: unknown or incomplete option ${a[i]}`);
      process.exit(2);
    }
    out[key] = a[i + 1];
  }
  if (!out.chromium) {
    const found = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' });
    out.chromium = (found.stdout || '').trim() || process.env.PUPPETEER_EXECUTABLE_PATH || '';
  }
  return out;
}

const SERVE = join(dirname(fileURLToPath(import.meta.url)), '../../scripts/web/serve.py');

// The folder served by serve.py on 127.0.0.1, on a port the system picks.
function serve(root) {
  return new Promise((ok, fail) => {
    const child = spawn('python3', [SERVE, '--dir', root, '--host', '127.0.0.1', '--port', '0'],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /at (http:\/\/[^\s]+)/.exec(out);
      if (m) ok({ url: m[1], close: () => child.kill() });
    });
    child.on('exit', (code) => fail(new Error(`serve.py ended with ${code}: ${out}`)));
  });
}

// One GET with these headers; the body as sent (not decoded).
function fetchRaw(url, headers) {
  return new Promise((ok, fail) => {
    get(url, { headers }, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', fail);
  });
}

const LIMIT_MS = 600_000;  // a hung run ends; no step relies on it

class Game {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.fingers = new Map();  // id -> {x, y}
  }

  async state() {
    return JSON.parse(await this.page.evaluate(() => window.qarmandisState()));
  }

  async points() {
    return JSON.parse(await this.page.evaluate(() => window.qarmandisPoints()));
  }

  // Waits until `pred(state)` holds; `pred` runs in the page, so it must stand alone. A state
  // that cannot be read yet (the game not running) counts as not yet.
  async until(pred, what) {
    try {
      await this.page.waitForFunction(
        (src) => {
          try {
            const s = JSON.parse(window.qarmandisState());
            return !!s && (0, eval)(`(${src})`)(s);
          } catch {
            return false;
          }
        },
        { timeout: LIMIT_MS, polling: 100 }, pred.toString());
    } catch (e) {
      const last = await this.page.evaluate(() => {
        const s = JSON.parse(window.qarmandisState());
        return s && JSON.stringify({ modal: s.hud.modal.title, buttons: s.hud.modal.buttons,
          visible: s.hud.modal.visible, toasts: s.hud.toasts, frozen: s.player.frozen, pos: s.player.pos });
      }).catch((x) => `unreadable: ${x.message}`);
      throw new Error(`waiting for ${what}: ${e.message}; last state ${last}`);
    }
    return this.state();
  }

  // Lets `seconds` of game time pass (60 frames a second).
  async frames(n) {
    const t0 = (await this.state()).game.playtime;
    const until = t0 + n / 60 - 1e-6;
    await this.page.waitForFunction(
      (t) => JSON.parse(window.qarmandisState()).game.playtime >= t, { timeout: LIMIT_MS, polling: 50 }, until);
  }

  // Lets n frames run, counted by the page's own frame counter when the game does not advance its
  // play time (the main menu).
  async ticks(n) {
    const t0 = await this.page.evaluate(() => window.qarmandisFrames());
    await this.page.waitForFunction((t) => window.qarmandisFrames() >= t, { timeout: LIMIT_MS, polling: 50 }, t0 + n);
  }

  async touch(type) {
    const touchPoints = type === 'touchEnd' ? [] :
      [...this.fingers].map(([id, p]) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 }));
    await this.cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  }

  async down(id, x, y) {
    this.fingers.set(id, { x, y });
    await this.touch('touchStart');
  }

  async move(id, x, y) {
    this.fingers.set(id, { x, y });
    await this.touch('touchMove');
  }

  async upAll() {
    this.fingers.clear();
    await this.touch('touchEnd');
  }

  // A tap on the visible button with this text, then a few frames for it to act.
  async press(text) {
    const p = await this.points();
    const at = p.buttons[text];
    if (!at) throw new Error(`no visible button «${text}» (have: ${Object.keys(p.buttons).join('، ')})`);
    await this.down(1, at[0], at[1]);
    await this.upAll();
    await this.ticks(3);
  }
}

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push([name, true]);
    console.log(`ok   ${name}`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

function assert(cond, msg) {
  if (!cond) throw new Error(msg);
}

const dist = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

// Runs in the page before its own scripts: every WebGL context the page makes is remembered,
// and after each animation frame each one still alive is asked for its errors.
function watchGl() {
  const contexts = [];
  window.__qarmGl = { errors: [], frames: 0 };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const ctx = getContext.call(this, type, ...rest);
    if (ctx && /webgl/.test(type) && !contexts.includes(ctx)) contexts.push(ctx);
    return ctx;
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    try {
      cb(t);
    } finally {
      ++window.__qarmGl.frames;
      for (const gl of contexts) {
        if (gl.isContextLost()) continue;
        for (let i = 0, e; i < 8 && (e = gl.getError()) !== gl.NO_ERROR; ++i)
          window.__qarmGl.errors.push(`0x${e.toString(16)} after frame ${window.__qarmGl.frames}`);
      }
    }
  });
}

async function openPage(browser, url, width, height, scale, landscape = true, watch = true) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true, isLandscape: landscape },
    userAgent: (await browser.userAgent()) + ' Mobile',
  });
  const said = [];
  page.on('pageerror', (e) => said.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (!['error', 'warn', 'warning', 'assert'].includes(m.type())) return;
    if (said.allow && said.allow.test(m.text())) return;
    said.push(`console ${m.type()}: ${m.text()}`);
  });
  if (watch) await page.evaluateOnNewDocument(watchGl);
  await page.goto(url, { waitUntil: 'load' });
  const cdp = await page.createCDPSession();
  page.said = said;  // kept by the page across its reloads
  return new Game(page, cdp);
}

// What the page said that it should not have, and the WebGL errors its frames left (read before
// the page goes: a reload starts the list again, so they are read before one too).
async function glErrors(g) {
  return g.page.evaluate(() => (window.__qarmGl ? window.__qarmGl.errors.slice() : ['no GL watch']));
}
async function expectQuiet(g, glSeen = []) {
  const gl = [...glSeen, ...await glErrors(g)];
  const said = g.page.said;
  assert(said.length === 0 && gl.length === 0,
    `${said.length} console messages, ${gl.length} WebGL errors: ${[...said, ...gl].slice(0, 8).join(' | ')}`);
}

// --- the phone ------------------------------------------------------------------------------------
const PHONE = { width: 915, height: 412, scale: 2.625 };
const arabicNumber = (t) => Number(t.replace(/[٠-٩]/g, (d) => String(d.charCodeAt(0) - 0x660)).replace(/[^0-9]/g, ''));
const QUALITIES = { 'منخفضة': 0, 'متوسطة': 1, 'عالية': 2 };

async function turn(g, landscape) {
  const [width, height] = landscape ? [PHONE.width, PHONE.height] : [PHONE.height, PHONE.width];
  await g.page.setViewport({ width, height, deviceScaleFactor: PHONE.scale, isMobile: true, hasTouch: true, isLandscape: landscape });
  await g.page.waitForFunction((w) => window.innerWidth === w, { timeout: LIMIT_MS }, width);
  await g.ticks(5);
}

const overlayShown = (g) => g.page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');

// Presses a button of the open dialog, scrolling its body up by finger while the button is not
// yet in reach.
async function scrollUntil(g, found) {
  for (let i = 0; i < 8; ++i) {
    const p = await g.points();
    if (found(p)) return p;
    const x = PHONE.width / 2, y0 = PHONE.height * 0.7, y1 = PHONE.height * 0.3;
    await g.down(1, x, y0);
    for (let k = 1; k <= 4; ++k) await g.move(1, x, y0 + (y1 - y0) * k / 4);
    await g.upAll();
    await g.ticks(3);
  }
  return g.points();
}
async function pressInDialog(g, text) {
  await scrollUntil(g, (p) => !!p.buttons[text]);
  return g.press(text);  // fails, naming what is in reach, when it is not
}

// Every button of the main menu, the pause screen and the settings screen pressed by touch, each
// seen to act; the interface sizes pressed smallest first, ending with `endSize` ('largest': the
// largest offered). Returns the
// buttons' sizes per screen.
async function everyButton(g, label, endSize, shot, seen, offered = []) {
  const problems = [];
  const note = async (screen) => {
    const p = await g.points();
    seen[screen] = Object.entries(p.sizes).map(([text, [w, h]]) => ({ text, w, h }));
  };
  // The main menu: About and back, New game through its intro, then Continue from the pause
  // screen's way back to the menu.
  if (!(await g.state()).hud.modal.visible) {
    await g.press('إيقاف');
    await g.until((s) => s.hud.modal.title === 'إيقاف مؤقت', 'the pause screen');
    await note('pause');
    await pressInDialog(g, 'القائمة الرئيسية');
  }
  await g.until((s) => s.hud.modal.title === 'قرمنديس' && s.hud.modal.buttons.includes('لعبة جديدة'), 'the main menu');
  await note('main menu');
  await shot(g, `web_phone_menu_${label}`);
  await g.press('عن اللعبة');
  await g.until((s) => s.hud.modal.buttons.length === 1 && s.hud.modal.buttons[0] === 'تم', 'the About dialog');
  await pressInDialog(g, 'تم');
  await g.until((s) => s.hud.modal.buttons.includes('لعبة جديدة'), 'the main menu again');
  // Over a save, New game asks first: Cancel goes back, then it begins anew.
  await g.press('لعبة جديدة');
  const asked = await g.until((s) => ['البداية', 'بدء لعبة جديدة؟'].includes(s.hud.modal.title), 'the intro or the question');
  if (asked.hud.modal.title !== 'البداية') {
    await pressInDialog(g, 'إلغاء');
    await g.until((s) => s.hud.modal.title === 'قرمنديس', 'the main menu after Cancel');
    await g.press('لعبة جديدة');
    await g.until((s) => s.hud.modal.title === 'بدء لعبة جديدة؟', 'the question');
    await note('question');
    await pressInDialog(g, 'ابدأ من جديد');
  }
  await g.until((s) => s.hud.modal.title === 'البداية', 'the intro');
  await pressInDialog(g, 'تم');
  await g.until((s) => !s.hud.modal.visible && !s.player.frozen, 'play');
  await g.frames(10);
  await note('play');
  await shot(g, `web_phone_village_${label}`);
  await g.press('إيقاف');
  await g.until((s) => s.hud.modal.title === 'إيقاف مؤقت', 'the pause screen');
  await note('pause');
  await shot(g, `web_phone_pause_${label}`);
  await pressInDialog(g, 'القائمة الرئيسية');
  const menu = await g.until((s) => s.hud.modal.title === 'قرمنديس' && s.hud.modal.buttons.includes('استكمال اللعبة'), 'the menu with Continue');
  if (menu.hud.modal.buttons.includes('استعادة اللعبة السابقة')) {
    // The game New game gave up, brought back; then back to the menu.
    const before = (await g.state()).hud.toasts.length;
    await g.press('استعادة اللعبة السابقة');
    const r = await g.until(new Function('s', `return !s.player.frozen || s.hud.toasts.length > ${before}`),
      'the restored game');
    if (r.player.frozen) {
      // Told, and the rest goes on from the menu it left the player on.
      problems.push(`Restore did not restore: «${r.hud.toasts.slice(before).join('، ')}»`);
    } else {
      await g.until((s) => !s.hud.modal.visible && !s.player.frozen, 'the restored game');
      await g.press('إيقاف');
      await g.until((s) => s.hud.modal.title === 'إيقاف مؤقت', 'the pause screen');
      await pressInDialog(g, 'القائمة الرئيسية');
    }
    await g.until((s) => s.hud.modal.title === 'قرمنديس' && s.hud.modal.buttons.includes('استكمال اللعبة'), 'the menu with Continue');
  }
  await g.press('استكمال اللعبة');
  await g.until((s) => !s.hud.modal.visible && s.hud.toasts.includes('تم استكمال اللعبة'), 'the continued game');

  // The pause screen: Save (which closes it), Resume, Settings (its way to the menu was pressed
  // above).
  await g.press('إيقاف');
  await g.until((s) => s.hud.modal.title === 'إيقاف مؤقت', 'the pause screen');
  await pressInDialog(g, 'حفظ اللعبة');
  await g.until((s) => !s.hud.modal.visible && s.hud.toasts.includes('تم الحفظ'), 'the saved toast');
  await g.press('إيقاف');
  await g.until((s) => s.hud.modal.title === 'إيقاف مؤقت', 'the pause screen');
  await pressInDialog(g, 'استكمال');
  await g.until((s) => !s.hud.modal.visible, 'the pause screen to close');
  await g.press('إيقاف');
  await g.until((s) => s.hud.modal.title === 'إيقاف مؤقت', 'the pause screen');
  await pressInDialog(g, 'الإعدادات');
  await g.until((s) => s.hud.modal.title === 'الإعدادات', 'the settings screen');
  await note('settings');
  await shot(g, `web_phone_settings_${label}`);

  // The settings: every quality (the one in use last), every interface size (endSize last).
  const start = await g.state();
  const qualities = Object.keys(QUALITIES).sort((a, b) =>
    (QUALITIES[a] === start.settings.quality) - (QUALITIES[b] === start.settings.quality));
  for (const q of qualities) {
    await pressInDialog(g, q);
    await g.until(new Function('s', `return s.settings.quality === ${QUALITIES[q]}`), `quality ${q}`);
  }
  const p = await scrollUntil(g, (q) => Object.keys(q.buttons).some((t) => t.endsWith('٪')));
  const sizes = Object.keys(p.buttons).filter((t) => t.endsWith('٪')).map((t) => [t, arabicNumber(t)]);
  assert(sizes.length >= 2, `interface sizes in reach: ${JSON.stringify(sizes)}`);
  offered.push(...sizes.map(([, n]) => n));
  const last = endSize === 'largest' ? Math.max(...sizes.map(([, n]) => n)) : endSize;
  sizes.sort((a, b) => (a[1] === last) - (b[1] === last) || a[1] - b[1]);
  for (const [text, n] of sizes) {
    await pressInDialog(g, text);
    await g.until(new Function('s', `return s.settings.interface_size === ${n}`), `interface size ${n}`);
  }
  await pressInDialog(g, 'إغلاق');
  await g.until((s) => !s.hud.modal.visible, 'the settings to close');
  assert(problems.length === 0, problems.join('; '));
}

// Back in play from the main menu or the pause screen.
async function toPlay(g) {
  const s = await g.state();
  if (s.hud.modal.visible && s.hud.modal.title === 'إيقاف مؤقت') await pressInDialog(g, 'استكمال');
  else if (s.hud.modal.visible && s.hud.modal.buttons.includes('استكمال اللعبة')) await g.press('استكمال اللعبة');
  return g.until((s) => !s.hud.modal.visible && !s.player.frozen, 'play');
}

async function phone(browser, url, shot) {
  let g = null;
  await check('the phone, held upright, asks to be turned', async () => {
    g = await openPage(browser, url, PHONE.height, PHONE.width, PHONE.scale, false);
    await g.until((s) => s.hud.modal.title === 'قرمنديس', 'the main menu behind the overlay');
    assert(await overlayShown(g), 'no overlay');
    await shot(g, 'web_phone_portrait');
    const ms = await g.page.evaluate(() => performance.getEntriesByName('qarmandis-running')[0]?.startTime);
    console.log(`     the game ran its menu ${Math.round(ms)} ms after the page began loading`);
  });
  if (!g) return;
  const said = g.page.said;
  const glSeen = [];
  const sizes = [];  // the interface sizes the settings offer
  const table = [];

  await check('turned sideways, the overlay goes and the menu is in reach', async () => {
    await turn(g, true);
    assert(!await overlayShown(g), 'the overlay still shows');
    const p = await g.points();
    for (const [text, [x, y]] of Object.entries(p.buttons))
      assert(x > 0 && y > 0 && x < PHONE.width && y < PHONE.height, `«${text}» at ${x}, ${y}`);
  });

  const start = (await g.state()).settings.interface_size;
  const atStart = {}, atLargest = {};
  table.push([start, atStart]);
  await check(`every button of the menu, pause and settings screens answers a tap at ${start}٪`, async () => {
    await everyButton(g, `${start}`, 'largest', shot, atStart, sizes);
  });
  await check('held upright in a game, the game stands still until it is turned back', async () => {
    const s = await toPlay(g);
    await turn(g, false);
    assert(await overlayShown(g), 'no overlay');
    const t0 = (await g.state()).game.playtime;
    await g.ticks(30);
    const t1 = (await g.state()).game.playtime;
    assert(t1 === t0, `play time went ${t0} → ${t1} behind the overlay`);
    await turn(g, true);
    await g.frames(10);
    assert((await g.state()).game.playtime > s.game.playtime, 'the game did not go on');
  });

  await check('a lost WebGL context saves, comes back into the game with nothing lost, and play goes on', async () => {
    // A few steps first, so the place to come back to is not where the last save left the player.
    const { stick } = await g.points();
    await g.down(1, stick[0], stick[1]);
    await g.move(1, stick[0], stick[1] - 80);
    await g.frames(30);
    await g.upAll();
    await g.frames(5);
    said.allow = /CONTEXT_LOST_WEBGL/;  // Chromium's own note on the loss the test asks for
    const lost = await g.state();
    const nav = g.page.waitForNavigation({ waitUntil: 'load', timeout: LIMIT_MS });
    await g.page.evaluate(() => {
      window.__qarmLose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.__qarmLose.loseContext();
    });
    await g.page.waitForFunction(() => !document.getElementById('message').hidden, { timeout: LIMIT_MS });
    const told = await g.page.evaluate(() => document.getElementById('message-text').textContent);
    assert(told.includes('حُفظت'), `the page says «${told}»`);
    await shot(g, 'web_phone_context_lost');
    glSeen.push(...await glErrors(g));
    await g.page.evaluate(() => window.__qarmLose.restoreContext());
    await nav;
    said.allow = null;
    g = new Game(g.page, await g.page.createCDPSession());
    const back = await g.until((s) => !s.hud.modal.visible && s.hud.toasts.includes('تم استكمال اللعبة'), 'the game again');
    assert(dist(back.player.pos, lost.player.pos) < 0.5,
      `back at ${JSON.stringify(back.player.pos)}, lost at ${JSON.stringify(lost.player.pos)}`);
    assert(back.game.playtime >= lost.game.playtime - 0.05, `play time ${back.game.playtime} < ${lost.game.playtime}`);
    assert(JSON.stringify(back.game.notes) === JSON.stringify(lost.game.notes), 'the notebook changed');
    const st = (await g.points()).stick;
    await g.down(1, st[0], st[1]);
    await g.move(1, st[0], st[1] - 80);
    await g.frames(60);
    const moved = await g.state();
    await g.upAll();
    assert(dist(moved.player.pos, back.player.pos) > 1.0, `moved ${dist(moved.player.pos, back.player.pos).toFixed(2)} m`);
    await shot(g, 'web_phone_after_context_loss');
  });

  const largest = Math.max(start, ...sizes);
  table.push([largest, atLargest]);
  await check(`every button of the menu, pause and settings screens answers a tap at ${largest}٪`, async () => {
    const s = await g.state();
    assert(s.settings.interface_size === largest, `the size is ${s.settings.interface_size}`);
    await everyButton(g, `${largest}`, start, shot, atLargest);
  });
  for (const [size, seen] of table)
    for (const [screen, buttons] of Object.entries(seen)) {
      if (!buttons.length) continue;
      const small = buttons.reduce((a, b) => (Math.min(b.w, b.h) < Math.min(a.w, a.h) ? b : a));
      console.log(`     ${size}٪ ${screen}: smallest button «${small.text}» ${small.w.toFixed(1)}×${small.h.toFixed(1)} CSS px`);
    }

  await check('the phone page says nothing in its console and its frames leave no WebGL error', async () => {
    await expectQuiet(g, glSeen);
  });
  await g.page.close();
}

// What makes the page's main thread wait for the GPU process: a WebGL call that must have an
// answer (a getParameter, a getError, a readPixels) flushes the command buffer and waits for it to
// drain. Counted on the page's main thread inside its animation frames, from a Chromium trace.
const ROUND_TRIPS = /^(CommandBufferHelper::Finish|CommandBufferProxyImpl::WaitForGetOffset|CommandBufferProxyImpl::WaitForToken)/;

async function roundTrips(g, frames, file) {
  await g.page.tracing.start({ path: file, categories: ['gpu', 'devtools.timeline', 'toplevel', 'blink'] });
  await g.ticks(frames);
  const trace = JSON.parse(Buffer.from(await g.page.tracing.stop()).toString('utf8'));
  const events = trace.traceEvents || trace;
  const main = new Set(events.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain')
    .map((e) => `${e.pid}:${e.tid}`));
  const onMain = (e) => main.has(`${e.pid}:${e.tid}`);
  const rafs = events.filter((e) => onMain(e) && e.name === 'FireAnimationFrame' && e.ph === 'X');
  const waits = events.filter((e) => onMain(e) && ROUND_TRIPS.test(e.name) && e.ph === 'X');
  const inside = waits.filter((w) => rafs.some((f) => w.ts >= f.ts && w.ts < f.ts + f.dur));
  const ms = inside.reduce((a, w) => a + (w.dur || 0), 0) / 1000;
  return { frames: rafs.length, waits: inside.length, ms, names: [...new Set(inside.map((w) => w.name))] };
}

async function trace(browser, url, opt) {
  // No GL watch here: its getError after each frame is itself a round trip.
  const g = await openPage(browser, url, 1280, 720, 1, true, false);
  await check('the village\'s frames in the browser never wait for the GPU (a Chromium trace)', async () => {
    await g.until((s) => s.hud.modal.visible && s.hud.modal.title === 'قرمنديس', 'the main menu');
    await g.press('لعبة جديدة');
    // The profiles before left a game: the question whether to start afresh comes first.
    const first = await g.until((s) => ['البداية', 'بدء لعبة جديدة؟'].includes(s.hud.modal.title), 'the intro or the question');
    if (first.hud.modal.title !== 'البداية') await pressInDialog(g, 'ابدأ من جديد');
    await g.until((s) => s.hud.modal.title === 'البداية', 'the intro');
    await g.press('تم');
    await g.until((s) => !s.hud.modal.visible && !s.player.frozen, 'play');
    await g.ticks(60);
    const steady = await roundTrips(g, 200, join(opt.out, 'web_trace_village.json'));
    // The same frames with one question a frame that must be answered, as a per-frame
    // glGetIntegerv would ask: the trace must show it, or its silence above proves nothing.
    await g.page.evaluate(() => {
      const gl = document.querySelector('canvas').getContext('webgl2');
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => raf((t) => { cb(t); gl.getParameter(gl.SAMPLE_BUFFERS); });
    });
    await g.ticks(10);
    const asked = await roundTrips(g, 100, join(opt.out, 'web_trace_asked.json'));
    console.log(`     ${steady.frames} frames traced: ${steady.waits} waits for the GPU (${steady.ms.toFixed(1)} ms);` +
      ` with a question a frame, ${asked.waits} in ${asked.frames} (${asked.ms.toFixed(1)} ms, ${asked.names.join(', ')})`);
    assert(steady.frames >= 100, `only ${steady.frames} animation frames in the trace`);
    assert(asked.waits >= asked.frames / 2, 'the trace does not show a question a frame: it cannot see a wait');
    assert(steady.waits === 0, `${steady.waits} waits for the GPU in ${steady.frames} frames: ${steady.names.join(', ')}`);
  });
  await g.page.close();
}

async function main() {
  const opt = args();
  if (!existsSync(join(opt.dir, 'index.html'))) {
    console.error(`web_test: no ${opt.dir}/index.html: run make web first`);
    process.exit(2);
  }
  if (!opt.chromium) {
    console.error('web_test: no chromium found: run scripts/web/bootstrap.sh --browser');
    process.exit(2);
  }
  mkdirSync(opt.out, { recursive: true });
  const server = await serve(opt.dir);
  const url = server.url;
  const profile = mkdtempSync(join(tmpdir(), 'qarm-web-test-'));
  const flags = [
    '--headless=new', `--use-angle=${opt.angle}`, '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--disable-quic', '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
    '--disable-backgrounding-occluded-windows', '--autoplay-policy=no-user-gesture-required',
  ];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: opt.chromium, args: flags, userDataDir: profile, headless: true });
  const shot = async (g, name) => g.page.screenshot({ path: join(opt.out, `${name}.png`) });

  try {
    if (!opt.only || opt.only === 'desktop') await desktop(browser, url, shot, opt);
    if (!opt.only || opt.only === 'phone') await phone(browser, url, shot);
    if (!opt.only || opt.only === 'trace') await trace(browser, url, opt);
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }

  const passed = results.filter(([, ok]) => ok).length;
  const failed = results.length - passed;
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

async function desktop(browser, url, shot, opt) {
  {
    let g = await openPage(browser, url, 1280, 720, 1);

    await check('the main menu of a fresh profile offers New game and About', async () => {
      const s = await g.until((s) => s.hud.modal.visible && s.hud.modal.title === 'قرمنديس', 'the main menu');
      assert(!s.game.has_save, 'a fresh profile holds no save');
      const want = ['لعبة جديدة', 'عن اللعبة'];  // and «استكمال اللعبة» first once there is one
      assert(JSON.stringify(s.hud.modal.buttons) === JSON.stringify(want),
        `buttons ${JSON.stringify(s.hud.modal.buttons)}, not ${JSON.stringify(want)}`);
      await shot(g, 'web_menu_1280x720');
      const ms = await g.page.evaluate(() => performance.getEntriesByName('qarmandis-running')[0]?.startTime);
      console.log(`     the game ran its menu ${Math.round(ms)} ms after the page began loading`);
    });

    await check('New game opens the intro, and «تم» lets the player walk', async () => {
      await g.press('لعبة جديدة');
      await g.until((s) => s.hud.modal.title === 'البداية', 'the intro');
      await shot(g, 'web_dialog_1280x720');
      await g.press('تم');
      const s = await g.until((s) => !s.hud.modal.visible && !s.player.frozen, 'the intro to close');
      assert(s.game.has_save, 'New game saved');
    });

    await check('the stick moves the player while a second finger looks around', async () => {
      const before = await g.state();
      const { stick } = await g.points();
      const w = 1280, h = 720;
      await g.down(1, stick[0], stick[1]);
      await g.move(1, stick[0], stick[1] - 80);       // push the stick forward
      await g.down(2, w * 0.6, h * 0.45);              // the look finger, elsewhere
      for (let i = 1; i <= 6; ++i) {
        await g.move(2, w * 0.6 + 25 * i, h * 0.45);   // drag right, stick still held
        await g.frames(4);
      }
      await g.frames(30);
      const held = await g.state();
      await g.upAll();
      assert(dist(held.player.pos, before.player.pos) > 1.0,
        `moved ${dist(held.player.pos, before.player.pos).toFixed(2)} m`);
      const turned = Math.abs(held.camera.yaw - before.camera.yaw);
      assert(turned > 0.05, `camera turned ${turned.toFixed(3)} rad`);
      await shot(g, 'web_village_1280x720');
    });

    let saved = null;
    await check('the pause screen saves, and Continue after a reload brings the player back', async () => {
      await g.press('إيقاف');
      await g.until((s) => s.hud.modal.title === 'إيقاف مؤقت', 'the pause screen');
      await g.press('حفظ اللعبة');
      const s = await g.until((s) => s.hud.toasts.includes('تم الحفظ'), 'the saved toast');
      saved = s.save.player_pos;
      // The save is in the page's files at once and in IndexedDB a moment later: the reload
      // waits for it, as the page's own reload after a lost context does.
      await g.page.evaluate(() => new Promise((done) => Module.qarmandisFlush(done)));
      await g.page.reload({ waitUntil: 'load' });
      g = new Game(g.page, await g.page.createCDPSession());
      await g.until((s) => s.hud.modal.title === 'قرمنديس' && s.hud.modal.buttons.includes('استكمال اللعبة'),
        'the main menu with Continue');
      await g.press('استكمال اللعبة');
      const back = await g.until((s) => s.hud.toasts.includes('تم استكمال اللعبة'), 'the continued game');
      assert(dist(back.player.pos, saved) < 0.5,
        `back at ${JSON.stringify(back.player.pos)}, saved at ${JSON.stringify(saved)}`);
    });

    await check('walking to a stele and tapping «تفاعل» reads it into the notebook', async () => {
      const goal = [6.6, 0, 13.2];  // the symbol dials' stele, a few steps from the spawn
      const notes = (await g.state()).game.notes.length;
      const { stick } = await g.points();
      let s = await g.state();
      // Walk toward it until its prompt shows, and still shows once the player has stopped.
      for (let leg = 0; leg < 5 && s.player.target_prompt !== 'اقرأ'; ++leg) {
        await g.down(1, stick[0], stick[1]);
        for (let i = 0; i < 400 && s.player.target_prompt !== 'اقرأ'; ++i) {
          const to = [goal[0] - s.player.pos[0], goal[2] - s.player.pos[2]];
          const len = Math.hypot(to[0], to[1]) || 1;
          const [x, z] = [to[0] / len, to[1] / len];
          // The stick that walks along (x, z) under the camera's yaw: right is +x, up is -z at yaw 0.
          const c = Math.cos(s.camera.yaw), sn = Math.sin(s.camera.yaw);
          const sx = c * x - sn * z, sy = sn * x + c * z;
          await g.move(1, stick[0] + 90 * sx, stick[1] + 90 * sy);
          await g.frames(3);
          s = await g.state();
        }
        await g.upAll();
        await g.frames(10);
        s = await g.state();
      }
      assert(s.player.target_prompt === 'اقرأ', `prompt ${s.player.target_prompt} at ${JSON.stringify(s.player.pos)}`);
      await g.press('تفاعل');
      const read = await g.until((s) => s.hud.modal.visible, 'the stele dialog');
      assert(read.game.notes.length === notes + 1, `notes ${read.game.notes.length}`);
      await shot(g, 'web_stele_1280x720');
    });

    await check('the desktop page says nothing in its console and its frames leave no WebGL error', async () => {
      await expectQuiet(g);
    });
    await g.page.close();

    await check('the server hands out the precompressed copies with their headers', async () => {
      for (const [file, type] of [['qarmandis.wasm', 'application/wasm'], ['qarmandis.js', 'text/javascript'],
        ['index.html', 'text/html'], ['manifest.webmanifest', 'application/manifest+json']]) {
        const plain = readFileSync(join(opt.dir, file));
        for (const [accept, encoding, decode] of [['br, gzip', 'br', brotliDecompressSync],
          ['gzip', 'gzip', gunzipSync], ['identity', undefined, (b) => b]]) {
          const r = await fetchRaw(url + file, { 'Accept-Encoding': accept });
          assert(r.status === 200, `${file} (${accept}): status ${r.status}`);
          assert(r.headers['content-type'].startsWith(type), `${file}: type ${r.headers['content-type']}`);
          assert(r.headers['content-encoding'] === encoding, `${file} (${accept}): encoding ${r.headers['content-encoding']}`);
          assert(/accept-encoding/i.test(r.headers.vary || ''), `${file}: vary ${r.headers.vary}`);
          assert(decode(r.body).equals(plain), `${file} (${accept}): the body is not the file`);
          if (encoding) assert(r.body.length < plain.length, `${file}: ${encoding} is not smaller`);
        }
      }
    });

    await check('a phone held sideways at 2400×1080 draws the menu, a dialog and the village', async () => {
      const p = await openPage(browser, url, 1200, 540, 2);
      await p.until((s) => s.hud.modal.title === 'قرمنديس', 'the main menu');
      await shot(p, 'web_menu_2400x1080');
      await p.press('استكمال اللعبة');
      await p.until((s) => !s.hud.modal.visible, 'the continued game');
      await p.frames(10);
      await shot(p, 'web_village_2400x1080');
      await p.press('إيقاف');
      await p.until((s) => s.hud.modal.title === 'إيقاف مؤقت', 'the pause screen');
      await shot(p, 'web_dialog_2400x1080');
      await check('the 2400×1080 page says nothing in its console and its frames leave no WebGL error',
        () => expectQuiet(p));
      await p.page.close();
    });
  }
}

main().catch((e) => {
  console.error(`web_test: ${e.stack || e}`);
  console.log(`${results.filter(([, ok]) => ok).length} passed, ${results.filter(([, ok]) => !ok).length + 1} failed`);
  process.exit(1);
});
