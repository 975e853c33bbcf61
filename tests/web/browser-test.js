// The web build in a real browser (Debian's Chromium, driven by playwright-core), as a player on a
// phone meets it: the page loads in a portrait phone viewport with touch, the first frame comes, the
// terms are accepted with a tap, a monster is dragged onto its twin and merges, the page goes to
// the background (which saves), is reloaded, and the merged monster is still there. No console
// error on the way. Screenshots go to build/web-test/. Then the frame time, drawn by WebGL and by
// the game's own rasteriser.
//   node tests/web/browser-test.js [--browser /usr/bin/chromium] [--out build/web-test]
"use strict";
const fs = require("fs");
const path = require("path");
const { chromium } = require("playwright-core");
const { serve } = require("./serve.js");

const root = path.join(__dirname, "..", "..");
const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && args[i + 1] ? args[i + 1] : fallback;
}
const browserPath = option("--browser", process.env.LAIRKEEP_CHROMIUM || "/usr/bin/chromium");
const outDir = path.resolve(option("--out", path.join(root, "build", "web-test")));
const webDir = path.join(root, "build", "web");
const phone = { width: 390, height: 844 };  // CSS pixels of a common phone in portrait

function fail(text) {
  throw new Error(text);
}

async function waitFor(what, seconds, probe) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const got = await probe();
    if (got) return got;
    if (Date.now() > until) fail(`timed out after ${seconds} s waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Where a point of the game's 1080 x 1920 canvas is on the page, in CSS pixels.
async function toPage(page, state, p) {
  const rect = await page.evaluate(() => {
    const r = document.getElementById("canvas").getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const s = state.screen;
  const k = rect.width / s.windowWidth;  // drawing pixels to CSS pixels
  return { x: rect.left + (s.offsetX + p.x * s.scale) * k, y: rect.top + (s.offsetY + p.y * s.scale) * k };
}

class Finger {
  constructor(session, page) {
    this.session = session;
    this.page = page;
    this.id = 0;  // each touch its own, as a phone numbers them
  }
  async send(type, points) {
    await this.session.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  }
  // The game reads its input once a frame: a finger's steps a frame apart, however slow the frames.
  async frames(n) {
    await this.page.evaluate(async (count) => {
      for (let i = 0; i < count; ++i) await new Promise((r) => requestAnimationFrame(() => r()));
    }, n);
  }
  async tap(p) {
    const id = ++this.id;
    await this.send("touchStart", [{ x: p.x, y: p.y, id }]);
    await this.frames(2);
    await this.send("touchEnd", []);
    await this.frames(1);
  }
  // Down, a glide of small steps, up: as a finger drags.
  async drag(from, to, steps = 12) {
    const id = ++this.id;
    await this.send("touchStart", [{ x: from.x, y: from.y, id }]);
    await this.frames(2);
    for (let i = 1; i <= steps; ++i) {
      const t = i / steps;
      await this.send("touchMove", [{ x: from.x + (to.x - from.x) * t, y: from.y + (to.y - from.y) * t, id }]);
      await this.frames(1);
    }
    await this.frames(2);
    await this.send("touchEnd", []);
    await this.frames(1);
  }
}

async function state(page) {
  return page.evaluate(() => (window.lairkeepState ? window.lairkeepState() : null));
}

const problems = [];

async function openGame(page, url, label) {
  await page.goto(url);
  await waitFor(`the first frame (${label})`, 90, () => page.evaluate(() => window.lairkeepFirstFrame === true));
  const st = await waitFor("the game's state", 10, () => state(page));
  // The game's frame covers the canvas's every pixel, not a corner of it.
  const canvas = await page.evaluate(() => {
    const c = document.getElementById("canvas");
    return { width: c.width, height: c.height };
  });
  if (st.screen.windowWidth !== canvas.width || st.screen.windowHeight !== canvas.height)
    problems.push(`${label}: the game draws ${st.screen.windowWidth} x ${st.screen.windowHeight} on a canvas of ${canvas.width} x ${canvas.height}`);
  return st;
}

// Two merge slots holding the same level that a finger can reach (no title card or dialog over
// them), the board's first such pair.
function twins(st) {
  const slots = st.slots;
  for (let i = 0; i < slots.length; ++i)
    for (let j = i + 1; j < slots.length; ++j)
      if (slots[i].level >= 0 && slots[i].level === slots[j].level && slots[i].touchable && slots[j].touchable)
        return [i, j];
  return null;
}

async function frameTime(page, seconds) {
  await page.evaluate(() => window.lairkeepResetFrames());
  await page.waitForTimeout(seconds * 1000);
  return page.evaluate(() => window.lairkeepFrames());
}

async function main() {
  if (!fs.existsSync(path.join(webDir, "index.html"))) fail(`no web build in ${webDir}: run make web first`);
  if (!fs.existsSync(browserPath)) fail(`no browser at ${browserPath}: scripts/install-deps.sh --web installs chromium`);
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(webDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: browserPath });
  const browsers = [browser];
  const started = Date.now();
  let page = null;
  try {
    const context = await browser.newContext({
      viewport: phone, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
    });
    page = await context.newPage();
    page.on("console", (m) => {
      if (m.type() === "error") problems.push(`console error: ${m.text()}`);
    });
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
    // A touch must reach the game once, as a finger: no mouse events made up from it.
    await page.addInitScript(() => {
      // As a phone's browser does (headless Chromium driven by a test does not): no sound before
      // the first touch, and a resume() before it does nothing.
      let touched = false;
      for (const t of ["touchstart", "touchend", "pointerdown", "mousedown", "keydown"])
        window.addEventListener(t, () => (touched = true), true);
      const Real = window.AudioContext;
      window.AudioContext = window.webkitAudioContext = class extends Real {
        constructor(...a) {
          super(...a);
          super.suspend();
        }
        resume() {
          return touched ? super.resume() : Promise.resolve();
        }
      };
      window.lairkeepMouseEvents = 0;
      window.addEventListener("mousedown", () => ++window.lairkeepMouseEvents, true);
      window.addEventListener("mouseup", () => ++window.lairkeepMouseEvents, true);
    });
    const finger = new Finger(await context.newCDPSession(page), page);

    let st = await openGame(page, base, "first load");
    await page.screenshot({ path: path.join(outDir, "1-first-frame.png") });
    console.log(`web-test: first frame, drawn by ${st.renderer}`);
    if (!/^gpu/.test(st.renderer)) problems.push(`with WebGL the game draws with ${st.renderer}`);

    const sound = () => page.evaluate(() => {
      const a = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      return a ? a.state : "none";
    });
    const soundBefore = await sound();
    if (soundBefore !== "suspended") problems.push(`before any touch the sound is ${soundBefore}, not suspended`);

    // A new player is asked to accept the terms first.
    const accept = await waitFor("the terms' Accept button", 30, async () => {
      const s = await state(page);
      return s.buttons.find((b) => b.text === "Accept");
    });
    await finger.tap(await toPage(page, st, accept));
    await waitFor("the terms dialog to close", 10, async () => !(await state(page)).buttons.some((b) => b.text === "Accept"));
    const soundAfter = await waitFor("the sound to start after the first touch", 5, async () => {
      const s = await sound();
      return s === "running" ? s : null;
    }).catch((e) => e.message);
    if (soundAfter !== "running") problems.push(soundAfter);

    // Monsters arrive on the board over time; the first twins are merged by a drag.
    const pair = await waitFor("two monsters of one level on the board", 60, async () => {
      st = await state(page);
      return twins(st);
    });
    const [from, to] = pair;
    const level = st.slots[from].level;
    const mergesBefore = st.summary.merges;
    await finger.drag(await toPage(page, st, st.slots[from]), await toPage(page, st, st.slots[to]));
    st = await waitFor("the merge", 10, async () => {
      const s = await state(page);
      return s.summary.merges > mergesBefore && s.slots[to].level === level + 1 ? s : null;
    });
    console.log(`web-test: merged the level ${level} monsters of slots ${from} and ${to} into level ${level + 1}`);
    await page.waitForTimeout(700);  // the merge's burst settles
    await page.screenshot({ path: path.join(outDir, "2-after-merge.png") });
    const mouse = await page.evaluate(() => window.lairkeepMouseEvents);
    if (mouse !== 0) problems.push(`the touches also arrived as ${mouse} mouse events`);

    // Going to the background saves, and the save is written to the browser's storage.
    const before = st.storage.requested;
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    const kept = await waitFor("the save to reach the browser's storage", 10, async () => {
      const s = await state(page);
      return s.storage.requested > before && s.storage.stored === s.storage.requested ? s : null;
    });
    if (kept.storage.failed) problems.push(`${kept.storage.failed} writes to storage failed: ${kept.storage.lastError}`);
    if (kept.summary.errors) problems.push(`the game logged ${kept.summary.errors} errors before the reload`);

    // The reload continues the game: the merged monster is where it was, the terms stay accepted.
    st = await openGame(page, base, "reload");
    st = await waitFor("the board after the reload", 10, async () => {
      const s = await state(page);
      return s.slots.length ? s : null;
    });
    if (st.slots[to].level !== level + 1)
      problems.push(`after the reload slot ${to} holds level ${st.slots[to].level}, not the merged ${level + 1}`);
    if (st.summary.highestReached < level + 1)
      problems.push(`after the reload the highest level reached is ${st.summary.highestReached}`);
    await page.waitForTimeout(6000);  // the title card has gone, and the terms would have been asked again
    st = await state(page);
    if (st.buttons.some((b) => b.text === "Accept")) problems.push("the terms were asked again after the reload");
    await page.screenshot({ path: path.join(outDir, "3-after-reload.png") });
    console.log(`web-test: after the reload slot ${to} holds level ${st.slots[to].level}`);


    // The back arrow is the phone's back key: it closes the screen on top.
    const texts = (x) => x.buttons.map((b) => b.text).sort().join("|");
    const board = texts(st);
    const power = st.buttons.find((b) => b.text === "Power");
    if (!power) fail("no Power button on the board");
    await finger.tap(await toPage(page, st, power));
    await waitFor("the upgrades screen", 10, async () => texts(await state(page)) !== board);
    const arrow = await page.evaluate(() => {
      const r = document.getElementById("back").getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width };
    });
    if (!arrow.width) fail("the back arrow is not shown");
    await finger.tap(arrow);
    await waitFor("the back arrow to close the upgrades screen", 10, async () => texts(await state(page)) === board);

    // A second save keeps the first as the backup, in the browser's storage as on a disk.
    const saved = (await state(page)).storage.requested;
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await waitFor("the second save to reach the browser's storage", 10, async () => {
      const s = await state(page);
      return s.storage.requested > saved && s.storage.stored === s.storage.requested;
    });
    const files = await page.evaluate(() => FS.readdir("/save/Monster1"));
    if (!files.includes("gameData.txt") || !files.includes("gameData.txt.bak"))
      problems.push(`the save folder holds ${files.join(", ")}: no save with its backup`);
    await page.evaluate(() => {
      Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
      document.dispatchEvent(new Event("visibilitychange"));
    });

    const gpu = await frameTime(page, 4);
    if (st.summary.errors) problems.push(`the game logged ${st.summary.errors} errors after the reload`);

    // A browser without WebGL: the page says so and the game's own rasteriser draws.
    const noGl = await chromium.launch({ executablePath: browserPath, args: ["--disable-webgl"] });
    browsers.push(noGl);
    const soft = await (await noGl.newContext({ viewport: phone, deviceScaleFactor: 2, isMobile: true, hasTouch: true })).newPage();
    soft.on("console", (m) => {
      if (m.type() === "error") problems.push(`console error (software): ${m.text()}`);
    });
    soft.on("pageerror", (e) => problems.push(`page error (software): ${e.message}`));
    await openGame(soft, base, "no WebGL");
    const software = await frameTime(soft, 4);
    await soft.screenshot({ path: path.join(outDir, "4-no-webgl.png") });
    const notice = await soft.evaluate(() => document.getElementById("message").textContent);
    if (!/no WebGL/.test(notice)) problems.push(`without WebGL the page says "${notice}"`);
    const drawnBy = (await state(soft)).renderer;
    if (drawnBy !== "software") problems.push(`without WebGL the game draws with ${drawnBy}`);

    // A browser without WebAssembly (taken away before the page runs) gets a message, not a blank page.
    const bare = await (await browser.newContext({ viewport: phone })).newPage();
    await bare.addInitScript(() => delete globalThis.WebAssembly);
    await bare.goto(base);
    const said = await waitFor("the message about WebAssembly", 10, () =>
      bare.evaluate(() => {
        const m = document.getElementById("message");
        return m && m.style.display !== "none" && m.textContent;
      }));
    if (!/WebAssembly/.test(said)) problems.push(`without WebAssembly the page says "${said}"`);
    const line = (name, f) =>
      `web-test: ${name}: ${f.msPerFrameBusy.toFixed(2)} ms of work a frame (worst ${f.worstMs.toFixed(1)} ms), ${f.fps.toFixed(1)} frames a second`;
    console.log(line("WebGL", gpu));
    console.log(line("software", software));
  } catch (e) {
    // What the page showed when it went wrong.
    if (page) await page.screenshot({ path: path.join(outDir, "failed.png") }).catch(() => {});
    throw e;
  } finally {
    for (const b of browsers) await b.close();
    server.close();
  }
  console.log(`web-test: screenshots in ${outDir}; ${((Date.now() - started) / 1000).toFixed(1)} s`);
  if (problems.length) {
    for (const p of problems) console.error("web-test: " + p);
    process.exit(1);
  }
  console.log("web-test: passed");
}

main().catch((e) => {
  console.error("web-test: " + (e && e.message ? e.message : e));
  process.exit(1);
});
