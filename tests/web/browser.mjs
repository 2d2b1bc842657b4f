// The browser build as a phone player meets it: Debian's Chromium, driven through its DevTools
// protocol, opens the page our services serve; the menu shows, a match is played with touches
// on a 390 x 844 phone screen and reported, the services' native replay accepts the report, and
// the player's identifier is still there after a reload (the data folder lives in IndexedDB).
//   node browser.mjs SERVICES_URL OUT_DIR
import fs from 'node:fs';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const [base, out] = process.argv.slice(2);
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
let failures = 0, passes = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok' : 'FAILED'}: ${what}`);
  if (ok) passes++; else failures++;
  return ok;
}

// A PNG's pixels (8-bit RGB or RGBA, not interlaced), enough for Chromium's screenshots.
function decodePng(buffer) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < buffer.length) {
    const length = buffer.readUInt32BE(at), type = buffer.toString('latin1', at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4);
      channels = {2: 3, 6: 4}[body[9]];
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data)), stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      pixels[y * stride + x] = (line[x] + predictor) & 255;
    }
  }
  return {width, height, channels, pixels};
}

// How many distinct colours a grid of samples finds: a blank or single-colour page has one.
function coloursSampled(png) {
  const seen = new Set();
  for (let y = 0; y < png.height; y += Math.max(1, png.height >> 6))
    for (let x = 0; x < png.width; x += Math.max(1, png.width >> 5)) {
      const i = (y * png.width + x) * png.channels;
      seen.add((png.pixels[i] >> 4) << 8 | (png.pixels[i + 1] >> 4) << 4 | png.pixels[i + 2] >> 4);
    }
  return seen.size;
}

const browser = await puppeteer.launch({
  executablePath: chromium, headless: true,
  args: ['--no-sandbox', '--autoplay-policy=user-gesture-required', '--use-angle=swiftshader'],
});
try {
  const page = await browser.newPage();
  const phone = {width: 390, height: 844};
  await page.setViewport({...phone, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const lines = [];
  page.on('console', m => lines.push(m.text()));
  page.on('pageerror', e => lines.push('page error: ' + e.message));
  async function waitFor(text, ms = 30000) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (lines.some(l => l.includes(text))) return true;
      await new Promise(r => setTimeout(r, 50));
    }
    console.log(lines.slice(-30).join('\n'));
    return false;
  }
  const pause = ms => new Promise(r => setTimeout(r, ms));
  // A point of the game's 1080 x 1920 canvas (origin at the centre, y up) on the phone: the
  // layout spreads the canvas over the screen's height, as it does in a taller window.
  const at = (x, y) => ({x: phone.width * (0.5 + x / 1080), y: phone.height * (0.5 - y / 1920)});
  const tap = async (x, y) => { const p = at(x, y); await page.touchscreen.tap(p.x, p.y); await pause(300); };
  async function drag(fromX, fromY, toX, toY) {
    const a = at(fromX, fromY), b = at(toX, toY);
    await page.touchscreen.touchStart(a.x, a.y);
    for (let i = 1; i <= 6; i++)
      await page.touchscreen.touchMove(a.x + (b.x - a.x) * i / 6, a.y + (b.y - a.y) * i / 6), await pause(30);
    await page.touchscreen.touchEnd();
    await pause(350);
  }

  const started = Date.now();
  await page.goto(base + '/play/', {waitUntil: 'load'});
  check(await page.evaluate(() => crossOriginIsolated), 'the page is cross-origin isolated');
  check(await waitFor('Window: first frame shown'), 'the first frame is shown');
  const firstFrame = Date.now() - started;
  check(await waitFor('No need to rate'), 'the menu started');
  await pause(500);
  const menu = await page.screenshot({path: `${out}/phone-menu.png`});
  const colours = coloursSampled(decodePng(menu));
  check(colours > 20, `the menu is drawn (${colours} colours sampled)`);
  const canvas = await page.evaluate(() => [canvas.width, canvas.height, devicePixelRatio]);
  check(canvas[0] === phone.width * 3 && canvas[1] === phone.height * 3,
        `the canvas fills the screen in device pixels (${canvas})`);

  // A second finger while the first is down presses nothing.
  const felt = at(0, 300), play = at(0, -250);
  const first = await page.touchscreen.touchStart(felt.x, felt.y);
  const second = await page.touchscreen.touchStart(play.x, play.y);
  await second.end(); await first.end(); await pause(500);
  check(!lines.some(l => l.includes('Show Tutorial Screen First Time')), 'a second finger presses nothing');

  // The intervals between the page's frames from here to the match's end, for the figures.
  await page.evaluate(() => {
    window.frameTimes = [];
    const note = t => { window.frameTimes.push(t); if (!window.stopFrames) requestAnimationFrame(note); };
    requestAnimationFrame(note);
  });
  await tap(0, -250);  // PLAY
  check(await waitFor('Name: asked before the first match'), 'PLAY asks for a name first');
  await pause(300);
  await tap(-250, -170);  // SKIP: a made-up name
  check(await waitFor('Show Tutorial Screen First Time'), 'SKIP opens the tutorial');
  await pause(300);
  for (let i = 0; i < 3; i++) await tap(0, -380);  // NEXT, NEXT, GOT IT: the deal
  check(await waitFor('Local seed ') || await waitFor('seed '), 'the match is dealt');
  await pause(600);
  for (const laneX of [-320, 0, 320]) {
    await tap(-320, -650);               // turn the stock's top card
    await drag(0, -650, laneX, 560 - 725);  // and lay it on a lane
  }
  await page.screenshot({path: `${out}/phone-match.png`});
  await pause(2000);
  await page.screenshot({path: `${out}/phone-match2.png`});
  check(lines.some(l => l.includes('Correct Step')), 'a drag placed a card');
  // END: the bar over the table keeps to the top of a screen taller than the canvas.
  await page.touchscreen.tap(phone.width * 0.852, phone.height * 0.196);
  await pause(500);
  await page.screenshot({path: `${out}/phone-question.png`});
  await tap(200, -160);  // and the question's END
  check(await waitFor('Win Popup'), 'the match ends');
  const figures = await page.evaluate(() => {
    window.stopFrames = true;
    const gaps = window.frameTimes.slice(1).map((t, i) => t - window.frameTimes[i]).sort((a, b) => a - b);
    const at = q => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))].toFixed(1);
    return {frames: gaps.length, median: at(0.5), p95: at(0.95), max: gaps[gaps.length - 1].toFixed(1),
            wasmHeapMiB: (HEAP8.length / 1048576).toFixed(0),
            jsHeapMiB: performance.memory ? (performance.memory.usedJSHeapSize / 1048576).toFixed(1) : '?'};
  });
  await pause(500);
  await tap(0, -292);    // REPORT SCORE
  check(await waitFor(' is accepted, rank ', 60000), 'the services replayed the report and accept it');
  console.log(lines.find(l => l.includes(' is accepted, rank ')));
  await page.screenshot({path: `${out}/phone-report.png`});

  // The identifier, kept in the data folder, survives a reload.
  // The parameter file keeps one value a line; the fourth is the player's identifier.
  const storedId = () => page.evaluate(() => {
    try {
      return FS.readFile('/cardivo/Solataire.txt', {encoding: 'utf8'}).split('\n')[3] || null;
    } catch (e) {
      return null;
    }
  });
  const id = await storedId();
  check(id !== null, `the player has an identifier (${id})`);
  await page.waitForFunction(() => Module.cardivoPersisted > 0, {timeout: 10000}).catch(() => {});
  lines.length = 0;
  await page.reload({waitUntil: 'load'});
  await waitFor('Window: first frame shown');
  check(await storedId() === id, 'the identifier is the same after a reload');

  // The phone turned: the canvas follows the screen.
  await page.setViewport({width: phone.height, height: phone.width, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  await pause(3000);
  const turned = await page.evaluate(() => [canvas.width, canvas.height]);
  check(turned[0] === phone.height * 3 && turned[1] === phone.width * 3,
        `the canvas fills the turned screen in device pixels (${turned})`);
  await page.screenshot({path: `${out}/phone-landscape.png`});

  // The desktop's view of the same page.
  await page.setViewport({width: 1280, height: 800, deviceScaleFactor: 1});
  await pause(1000);
  await page.screenshot({path: `${out}/desktop-menu.png`});
  console.log(`figures: first frame ${firstFrame} ms after navigation; frame intervals through ` +
              `the match (${figures.frames}): median ${figures.median} ms, 95th percentile ` +
              `${figures.p95} ms, longest ${figures.max} ms; wasm memory ${figures.wasmHeapMiB} MiB, ` +
              `JS heap ${figures.jsHeapMiB} MiB`);
} finally {
  await browser.close();
}
console.log(`browser: ${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
