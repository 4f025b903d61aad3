// What the browser tests share: a static server for the built page, a headless Chromium through
// Playwright, and the page's read-only state hook (the headless trace's members, see
// apps/tanglehop/WebMain.cpp).
import { createServer } from 'node:http';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const DIST = path.resolve(process.env.TANGLEHOP_DIST ?? 'dist');
export const ARTIFACTS = path.resolve(process.env.TANGLEHOP_ARTIFACTS ?? 'test-artifacts/web');
const CHROMIUM = process.env.TANGLEHOP_CHROMIUM ?? '/usr/bin/chromium';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the page folder on 127.0.0.1 at a free port; resolves to { url, close }.
export async function serveDist() {
  const server = createServer(async (request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname.replace(/^\/$/, '/index.html');
    const file = path.join(DIST, path.normalize(name));
    try {
      if (!file.startsWith(DIST + path.sep)) throw new Error('outside the page folder');
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] ?? 'text/plain' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/index.html`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// A browser profile in a scratch folder; the same folder can be opened again (a browser restart
// that keeps IndexedDB).
export async function newProfile() {
  return mkdtemp(path.join(tmpdir(), 'tanglehop-web-'));
}

export async function removeProfile(dir) {
  await rm(dir, { recursive: true, force: true });
}

export async function launch(profileDir, options = {}) {
  return chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    headless: true,
    viewport: { width: 540, height: 960 },
    deviceScaleFactor: 1,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
      '--disable-quic', '--disable-background-networking', '--disable-component-update'],
    ...options,
  });
}

// The page's state hook, parsed.
export async function state(page) {
  return JSON.parse(await page.evaluate(() => Module.ccall('tanglehop_state', 'string', [], [])));
}

// Polls the state until `accept(state)` holds; fails naming `what` after `timeout` ms.
export async function waitForState(page, what, accept, timeout = 20000) {
  const end = Date.now() + timeout;
  let last = null;
  while (Date.now() < end) {
    last = await state(page);
    if (accept(last)) return last;
    await page.waitForTimeout(50);
  }
  const { snakes, drag, panels, scene, levelIndex, page: pageState } = last ?? {};
  throw new Error(`timed out waiting for ${what}; last state: ` +
    JSON.stringify({ scene, levelIndex, page: pageState, panels, drag, snakes }));
}

// Opens the page and waits until the game draws frames of its first screen after the start-up
// scene.
export async function openPage(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun);
  return waitForState(page, 'the first screen', (s) => s.page.frames > 0 && s.scene !== 'Boot');
}

async function canvasOrigin(page) {
  const box = await page.locator('#canvas').boundingBox();
  return [box.x, box.y];
}

// The page point of a board cell's centre, or of an interface element's (null when none).
export async function cellPoint(page, [x, y]) {
  const [left, top] = await canvasOrigin(page);
  const point = JSON.parse(await page.evaluate(([cx, cy]) =>
    Module.ccall('tanglehop_cell_point', 'string', ['number', 'number'], [cx, cy]), [x, y]));
  return [left + point[0], top + point[1]];
}

export async function elementPoint(page, name) {
  const [left, top] = await canvasOrigin(page);
  const point = JSON.parse(await page.evaluate((n) =>
    Module.ccall('tanglehop_element_point', 'string', ['string'], [n]), name));
  return point && [left + point[0], top + point[1]];
}

// Clicks an interface element with real mouse events once it is on screen.
export async function clickElement(page, name, timeout = 10000) {
  const end = Date.now() + timeout;
  let point = null;
  while (!(point = await elementPoint(page, name))) {
    if (Date.now() > end) throw new Error(`no element ${name} on screen`);
    await page.waitForTimeout(50);
  }
  await page.mouse.click(point[0], point[1]);
}

const key = ([x, y]) => `${x},${y}`;

// The shortest path of cells from a snake's head to `goal` (both included) through cells that are
// on the board and free of walls, of other holes and of every snake's body; null when there is
// none.
export function pathToCell(board, snakeIndex, goal) {
  const blocked = new Set(board.levelObstacles.map(key));
  for (const hole of board.holes) blocked.add(key(hole.position));
  board.snakes.forEach((snake, i) => {
    if (!snake.active || snake.inHole) return;
    snake.segments.forEach((cell, s) => {
      if (i !== snakeIndex || s > 0) blocked.add(key(cell));
    });
  });
  blocked.delete(key(goal));
  const start = board.snakes[snakeIndex].segments[0];
  const previous = new Map([[key(start), null]]);
  const queue = [start];
  while (queue.length > 0) {
    const cell = queue.shift();
    if (key(cell) === key(goal)) {
      const path = [];
      for (let at = cell; at; at = previous.get(key(at))) path.unshift(at);
      return path;
    }
    for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]]) {
      const next = [cell[0] + dx, cell[1] + dy];
      if (next[0] < 0 || next[1] < 0 || next[0] >= board.cols || next[1] >= board.rows) continue;
      if (blocked.has(key(next)) || previous.has(key(next))) continue;
      previous.set(key(next), cell);
      queue.push(next);
    }
  }
  return null;
}

// Goes from the home screen to the board of the level it offers.
export async function playFromHome(page) {
  await waitForState(page, 'the home screen', (s) => s.scene === 'Home');
  await clickElement(page, 'PlayButton');
  return waitForState(page, 'the board', (s) => s.scene === 'Game' && s.snakes !== undefined &&
    !s.consent?.formShown);
}
