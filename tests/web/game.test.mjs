// The game in headless Chromium: a first launch played to the win with real mouse events, and
// with one finger of two on a touch screen; the progress kept across a reload and a browser
// restart, the test banner, a booster, the keys, the page's layout and its pause when hidden.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import {
  ARTIFACTS, cellPoint, clickElement, launch, newProfile, openPage, pathToCell, playFromHome,
  removeProfile, serveDist, state, waitForState,
} from './support.mjs';

// A page that stops answering fails its suite instead of holding up the run.
const SUITE_TIMEOUT = 180000;

let server;
before(async () => {
  server = await serveDist();
  await mkdir(ARTIFACTS, { recursive: true });
});
after(() => server?.close());

// A pointer that presses, moves and releases at page points: the mouse, or one finger of a
// touch screen through the DevTools protocol (Playwright's touchscreen only taps). The finger
// version keeps a second finger down elsewhere the whole time, which the game must ignore.
function mousePointer(page) {
  return {
    down: async ([x, y]) => { await page.mouse.move(x, y); await page.mouse.down(); },
    move: ([x, y]) => page.mouse.move(x, y, { steps: 3 }),
    up: () => page.mouse.up(),
  };
}

async function fingerPointer(page, [otherX, otherY]) {
  const session = await page.context().newCDPSession(page);
  const other = { x: otherX, y: otherY, id: 2 };
  let at = null;
  const send = (type, points) => session.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ ...p, radiusX: 1, radiusY: 1, force: 1 })),
  });
  return {
    down: async ([x, y]) => {
      at = { x, y, id: 1 };
      await send('touchStart', [at]);
      await send('touchStart', [at, other]);
    },
    move: async ([x, y]) => {
      for (let i = 1; i <= 3; i++) {
        await send('touchMove', [{ ...at, x: at.x + ((x - at.x) * i) / 3,
          y: at.y + ((y - at.y) * i) / 3 }, other]);
      }
      at = { ...at, x, y };
    },
    up: async () => {
      await send('touchEnd', [other]);
      await send('touchEnd', []);
    },
  };
}

// Drags the head of the snake along `cells`, each step once the head has reached the last one.
async function dragAlong(page, pointer, snakeIndex, cells) {
  const [start, ...rest] = cells;
  await pointer.down(await cellPoint(page, start));
  for (const cell of rest) {
    await pointer.move(await cellPoint(page, cell));
    await waitForState(page, `the head at ${cell}`, (s) => {
      const snake = s.snakes[snakeIndex];
      return snake.enteringHole || snake.inHole ||
        (snake.segments[0][0] === cell[0] && snake.segments[0][1] === cell[1]);
    }, 5000);
  }
  await pointer.up();
}

// Accepts the consent form of a first launch and waits for the test banner, which comes with
// the first advertisements.
async function acceptConsent(page) {
  await waitForState(page, 'the consent form', (s) => s.consent?.formShown);
  await clickElement(page, 'ConsentAcceptButton');
  return waitForState(page, 'the test banner', (s) => s.overlay.banner !== null);
}

// Puts every snake of the level, read from the page, into the hole of its colour; returns the
// state once the win panel shows.
async function winLevel(page, pointer) {
  const level = await state(page);
  assert.ok(level.snakes.length > 0, 'the level has snakes');
  for (let i = 0; i < level.snakes.length; i++) {
    const now = await state(page);
    const color = now.snakes[i].colorKey;
    const hole = now.holes.find((h) => h.colorKey === color);
    assert.ok(hole, `a hole for the ${color} snake`);
    const cells = pathToCell(now, i, hole.position);
    assert.ok(cells, `a free way from the ${color} snake to its hole`);
    await dragAlong(page, pointer, i, cells);
    await waitForState(page, `the ${color} snake in its hole`, (s) => s.snakes[i].inHole);
  }
  return waitForState(page, 'the win panel', (s) => s.panels.win);
}

describe('a first launch in the browser', { timeout: SUITE_TIMEOUT }, () => {
  let profile;
  before(async () => { profile = await newProfile(); });
  after(() => removeProfile(profile));

  test('plays level 1 to the win, and the next level survives a reload and a restart',
    async () => {
      let context = await launch(profile);
      const page = context.pages()[0] ?? await context.newPage();
      const first = await openPage(page, server.url);
      assert.equal(first.levelIndex, 0);
      assert.equal(first.storedLevel, 0);

      await acceptConsent(page);
      await playFromHome(page);
      const won = await winLevel(page, mousePointer(page));
      assert.equal(won.levelComplete, true);
      assert.equal(won.storedLevel, 1, 'the stored level advanced');
      await page.locator('#canvas').screenshot({ path: path.join(ARTIFACTS, 'level-1-won.png') });
      await waitForState(page, 'the save written to IndexedDB', (s) => s.page.saveFlushed);

      await page.reload();
      const reloaded = await openPage(page, server.url);
      assert.equal(reloaded.levelIndex, 1);
      assert.equal(reloaded.storedLevel, 1);
      assert.equal((await playFromHome(page)).levelLabel, 'Level 2');
      await context.close();

      context = await launch(profile);
      const restarted = await openPage(context.pages()[0] ?? await context.newPage(), server.url);
      assert.equal(restarted.levelIndex, 1, 'the level survives a browser restart');
      assert.equal(restarted.consent.formShown, false, 'consent is not asked again');
      await context.close();
    });
});

describe('a touch screen at twice the pixel density, in a landscape window',
  { timeout: SUITE_TIMEOUT }, () => {
  let profile;
  before(async () => { profile = await newProfile(); });
  after(() => removeProfile(profile));

  test('one finger wins level 1 while a second one rests elsewhere', async () => {
    const context = await launch(profile, {
      viewport: { width: 900, height: 600 }, deviceScaleFactor: 2, hasTouch: true,
    });
    try {
      const page = context.pages()[0] ?? await context.newPage();
      await openPage(page, server.url);
      await acceptConsent(page);
      await playFromHome(page);
      // The second finger rests on the left bar beside the game, off the canvas.
      const won = await winLevel(page, await fingerPointer(page, [20, 300]));
      assert.equal(won.storedLevel, 1);
    } finally {
      await context.close();
    }
  });
});

describe('the page', { timeout: SUITE_TIMEOUT }, () => {
  let profile;
  let context;
  let page;
  before(async () => {
    profile = await newProfile();
    context = await launch(profile);
    page = context.pages()[0] ?? await context.newPage();
    await openPage(page, server.url);
    await acceptConsent(page);
    await playFromHome(page);
  });
  after(async () => {
    await context?.close();
    await removeProfile(profile);
  });

  test('a booster button freezes the countdown after its first-use popup', async () => {
    const before = await waitForState(page, 'the freeze booster', (s) =>
      s.boosters.freeze.interactable && !s.consent.formShown);
    assert.equal(before._timeFrozen, false);
    await clickElement(page, 'TimeFreezer_PowerUp');
    await waitForState(page, 'the freeze popup', (s) => s.popups.freeze);
    await clickElement(page, 'ButtonContinue');
    const frozen = await waitForState(page, 'the countdown frozen', (s) => s._timeFrozen);
    assert.equal(frozen.boosters.freeze.uses, 0);
  });

  test('hiding the tab stops the game, and showing it again opens the pause menu', async () => {
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', {
        configurable: true, get: () => (h ? 'hidden' : 'visible'),
      });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    const hidden = await waitForState(page, 'the pause', (s) => s.page.hidden);
    assert.equal(hidden.app, 'background');
    await page.waitForTimeout(300);
    assert.equal((await state(page)).page.frames, hidden.page.frames, 'no frames while hidden');
    await setHidden(false);
    // Back in front, the game waits in its pause menu, as after a minimised window.
    const shown = await waitForState(page, 'the pause menu', (s) => !s.page.hidden &&
      s.page.frames > hidden.page.frames && s.paused === true);
    assert.equal(shown.app, 'foreground');
    await clickElement(page, 'ResumeButton');
    await waitForState(page, 'the game resumed', (s) => s.paused === false);
  });

  test('the right arrow key moves on to the next level', async () => {
    const before = await state(page);
    await page.keyboard.press('ArrowRight');
    const next = await waitForState(page, 'the next level', (s) =>
      s.levelIndex === before.levelIndex + 1 && s.scene === 'Game' && s.snakes !== undefined);
    assert.equal(next.levelLabel, `Level ${before.levelIndex + 2}`);
  });

  // Sizes in CSS pixels: the canvas fills a portrait window, and in a landscape one it is a
  // 9:16 column in the middle; its drawing buffer has the screen's pixel density.
  for (const { name, width, height, scale, canvasWidth } of [
    { name: 'portrait', width: 540, height: 960, scale: 1, canvasWidth: 540 },
    { name: 'landscape at 2x', width: 960, height: 540, scale: 2, canvasWidth: 303.75 },
  ]) {
    test(`the canvas in a ${name} window`, async () => {
      const dir = await newProfile();
      const view = await launch(dir, { viewport: { width, height }, deviceScaleFactor: scale });
      try {
        const p = view.pages()[0] ?? await view.newPage();
        const s = await openPage(p, server.url);
        const box = await p.locator('#canvas').boundingBox();
        assert.ok(Math.abs(box.width - canvasWidth) < 1, `canvas ${box.width} wide`);
        assert.equal(box.height, height);
        assert.ok(Math.abs(box.x - (width - box.width) / 2) < 1, 'centred');
        await waitForState(p, 'the drawing buffer', (st) =>
          Math.abs(st.page.screen.width - box.width * scale) <= 1);
        assert.equal(s.page.screen.height, height * scale);
        assert.equal(await p.locator('#progress').evaluate((bar) => bar.value), 1);
        assert.equal(await p.locator('#loading').isVisible(), false, 'the progress bar is gone');
      } finally {
        await view.close();
        await removeProfile(dir);
      }
    });
  }
});
