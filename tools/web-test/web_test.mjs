// The browser build played in headless Chromium with touch emulation, through the page's own
// window.qarmandisState() (the driver's `state` JSON) and window.qarmandisPoints() (where the
// visible buttons and the stick are, in CSS pixels). Every wait is on the game's state or on its
// play time (frames), never on the clock; the timeouts only stop a hung run.
//
//   node tools/web-test/web_test.mjs --dir build/web --out build/test/test-artifacts
//        [--chromium /usr/bin/chromium] [--angle swiftshader|gl-egl]
import { spawnSync } from 'node:child_process';
import { createReadStream, existsSync, mkdirSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

function args() {
  const out = { dir: 'build/web', out: 'build/test/test-artifacts', chromium: '', angle: 'swiftshader' };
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

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.css': 'text/css',
  '.ttf': 'font/ttf', '.svg': 'image/svg+xml',
};

// The build folder over HTTP on 127.0.0.1, on a port the system picks.
function serve(root) {
  const base = resolve(root);
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    let file = normalize(join(base, path));
    if (file !== base && !file.startsWith(base + sep)) {
      res.writeHead(403).end();
      return;
    }
    if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
    if (!existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' });
    createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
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
      const last = await this.page.evaluate(() => window.qarmandisState()).catch((x) => `unreadable: ${x.message}`);
      throw new Error(`waiting for ${what}: ${e.message}; last state ${String(last).slice(0, 600)}`);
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

async function openPage(browser, url, width, height, scale) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true, isLandscape: true },
    userAgent: (await browser.userAgent()) + ' Mobile',
  });
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await page.goto(url, { waitUntil: 'load' });
  const cdp = await page.createCDPSession();
  return new Game(page, cdp);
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
  const url = `http://127.0.0.1:${server.address().port}/`;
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
    let g = await openPage(browser, url, 1280, 720, 1);

    await check('the main menu of a fresh profile offers New game and About', async () => {
      const s = await g.until((s) => s.hud.modal.visible && s.hud.modal.title === 'قرمنديس', 'the main menu');
      assert(!s.game.has_save, 'a fresh profile holds no save');
      const want = ['لعبة جديدة', 'عن اللعبة'];  // and «استكمال اللعبة» first once there is one
      assert(JSON.stringify(s.hud.modal.buttons) === JSON.stringify(want),
        `buttons ${JSON.stringify(s.hud.modal.buttons)}, not ${JSON.stringify(want)}`);
      await shot(g, 'web_menu_1280x720');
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

    await g.page.close();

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
      await p.page.close();
    });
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

main().catch((e) => {
  console.error(`web_test: ${e.stack || e}`);
  console.log(`${results.filter(([, ok]) => ok).length} passed, ${results.filter(([, ok]) => !ok).length + 1} failed`);
  process.exit(1);
});
