// The HTML export checked in a real browser: headless chromium driven over its DevTools pipe
// (plain Node 18+, no packages). For each export folder given, the handicap board's rows are
// read back from the rendered page and held against the CSV files beside it, and every page
// must load clean, fit a phone's width, show tables and charts that a screen reader can name,
// and keep its text readable; the board must print on one page. With axe-core, every page
// must pass its rules at 320, 360 and 1024 px wide.
//
//   node board_check.mjs EXPORT_DIR...   (status 0: all passed, 1: a check failed,
//                                         2: wrong command line or no browser)
//
// CHROMIUM names the browser (default: chromium on the PATH); AXE_CORE names axe-core's
// axe.min.js, read from disk (nothing is fetched): without it the rules are not run, and the
// report says so. Every command to the browser has a bound, and so has the whole run; the
// browser's process group is killed at the end.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const kCommandMs = 15000;  // the longest wait for one answer or event of the browser
const kRunMs = 240000;     // the longest whole run
const kDesktop = { width: 1280, height: 900, deviceScaleFactor: 1, mobile: false };
const kMobile = { width: 360, height: 740, deviceScaleFactor: 1, mobile: true };
// The widths axe-core's rules are run at: a small phone, a phone, a tablet or small desktop.
const kAxeWidths = [
  { width: 320, height: 640, deviceScaleFactor: 1, mobile: true },
  kMobile,
  { width: 1024, height: 768, deviceScaleFactor: 1, mobile: false },
];
// A chart's text on a phone: at least this many CSS pixels high.
const kPhoneChartText = 11;
const kPapers = { letter: [8.5, 11], A4: [8.27, 11.69] };  // inches
const kMinContrast = 4.5;
const kHtmlSpecial = /[<>&"']/;

// ---- A small DevTools client over the pipe: JSON messages, each ended by a NUL byte. ----

class Browser {
  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next_id = 1;
    this.pending = new Map();  // id -> {resolve, reject, timer}
    this.listeners = [];       // (message) -> void, for events
    this.stderr = '';
    this.exited = new Promise((resolve) => child.once('exit', resolve));
    let buffered = '';
    // A browser gone mid-run ends the pipes: what is pending is rejected on its exit.
    for (const fd of [3, 4]) child.stdio[fd].on('error', () => {});
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const text = buffered.slice(0, end);
        buffered = buffered.slice(end + 1);
        this.receive(JSON.parse(text));
      }
    });
    child.stderr.on('data', (chunk) => {
      this.stderr = (this.stderr + chunk.toString('utf8')).slice(-4000);
    });
    child.once('exit', () => {
      for (const { reject, timer } of this.pending.values()) {
        clearTimeout(timer);
        reject(new Error('the browser ended'));
      }
      this.pending.clear();
    });
  }

  static async start() {
    const exe = process.env.CHROMIUM || 'chromium';
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'varlo-browser-'));
    const args = ['--headless', '--no-sandbox', '--remote-debugging-pipe',
      `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check',
      '--disable-gpu', '--disable-extensions', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-default-apps',
      '--mute-audio', '--hide-scrollbars', '--allow-file-access-from-files',
      '--disable-dev-shm-usage',  // a container's small /dev/shm is no reason to crash
      // No name resolves, so a page's request outside its folder fails here and is seen.
      '--host-resolver-rules=MAP * ~NOTFOUND', 'about:blank'];
    const child = spawn(exe, args, {
      stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true,
    });
    const started = new Promise((resolve, reject) => {
      child.once('spawn', resolve);
      child.once('error', reject);
    });
    try {
      await started;
    } catch (e) {
      fs.rmSync(profile, { recursive: true, force: true });
      throw new Error(`${exe} could not start: ${e.message}`);
    }
    // However this process ends, the browser's process group goes with it.
    process.once('exit', () => {
      try {
        process.kill(-child.pid, 'SIGKILL');
      } catch {
        // already gone
      }
    });
    return new Browser(child, profile);
  }

  receive(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      clearTimeout(waiting.timer);
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of [...this.listeners]) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next_id++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer in ${kCommandMs} ms`));
      }, kCommandMs);
      this.pending.set(id, { resolve, reject, timer, method });
      this.child.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    });
  }

  // The next event named method (of the session), within the command bound.
  event(method, sessionId) {
    return new Promise((resolve, reject) => {
      const listener = (message) => {
        if (message.method !== method || message.sessionId !== sessionId) return;
        done();
        resolve(message.params);
      };
      const timer = setTimeout(() => {
        done();
        reject(new Error(`${method}: not seen in ${kCommandMs} ms`));
      }, kCommandMs);
      const done = () => {
        clearTimeout(timer);
        this.listeners = this.listeners.filter((l) => l !== listener);
      };
      this.listeners.push(listener);
    });
  }

  // Kills the browser's whole process group and removes its profile.
  async close() {
    try {
      process.kill(-this.child.pid, 'SIGKILL');
    } catch {
      // already gone
    }
    await Promise.race([this.exited, new Promise((r) => setTimeout(r, 3000))]);
    for (let tries = 0; tries < 5; ++tries) {
      try {
        fs.rmSync(this.profile, { recursive: true, force: true });
        return;
      } catch {
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  }
}

// One tab: loads pages, keeps what went wrong while each loaded, runs code in it.
class Tab {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.session = sessionId;
    this.problems = [];  // what went wrong since the last load
    this.folder = '';    // the file URL every request must stay under
    this.urls = new Map();  // request id -> URL, to name a failed load
    browser.listeners.push((m) => {
      if (m.sessionId === sessionId) this.note(m.method, m.params);
    });
  }

  static async open(browser) {
    const { targetId } = await browser.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId, flatten: true });
    const tab = new Tab(browser, sessionId);
    for (const domain of ['Page', 'Runtime', 'Network', 'Log']) await tab.send(`${domain}.enable`);
    if (axe_source)
      await tab.send('Page.addScriptToEvaluateOnNewDocument', { source: axe_source });
    return tab;
  }

  send(method, params) {
    return this.browser.send(method, params, this.session);
  }

  note(method, p) {
    if (method === 'Runtime.exceptionThrown')
      this.problems.push(`exception: ${(p.exceptionDetails.exception?.description ?? p.exceptionDetails.text).split('\n')[0]}`);
    else if (method === 'Runtime.consoleAPICalled' && (p.type === 'error' || p.type === 'assert'))
      this.problems.push(`console ${p.type}: ${p.args.map((a) => a.value ?? a.description).join(' ')}`);
    else if (method === 'Log.entryAdded' && p.entry.level === 'error')
      this.problems.push(`log error: ${p.entry.text} ${p.entry.url ?? ''}`.trim());
    else if (method === 'Network.loadingFailed')
      this.problems.push(`failed load: ${p.errorText} (${this.urls.get(p.requestId) ?? p.requestId})`);
    else if (method === 'Network.requestWillBeSent') {
      this.urls.set(p.requestId, p.request.url);
      if (!p.request.url.startsWith(this.folder))
        this.problems.push(`request outside the export folder: ${p.request.url}`);
    }
  }

  // The window's size, and whether it is a phone's (whose window grows to hold a page wider
  // than itself); the page loaded lays itself out again.
  size(metrics) {
    return this.send('Emulation.setDeviceMetricsOverride', metrics);
  }

  async load(file, metrics) {
    await this.size(metrics);
    this.folder = pathToFileURL(path.dirname(file)).href + '/';
    this.problems = [];
    const loaded = this.browser.event('Page.loadEventFired', this.session);
    loaded.catch(() => {});  // when navigate fails first, its own error is the one told
    const { errorText } = await this.send('Page.navigate', { url: pathToFileURL(file).href });
    if (errorText) this.problems.push(`navigation: ${errorText}`);
    await loaded;
  }

  // fn run in the page with the arguments (plain JSON values); its value comes back.
  async run(fn, ...args) {
    const r = await this.send('Runtime.evaluate', {
      expression: `(${fn})(...${JSON.stringify(args)})`, returnByValue: true, awaitPromise: true,
    });
    if (r.exceptionDetails)
      throw new Error(`in the page: ${r.exceptionDetails.exception?.description ?? r.exceptionDetails.text}`);
    return r.result.value;
  }
}

// axe-core's script, when AXE_CORE names it; put in every page before the page's own.
const axe_source = process.env.AXE_CORE && fs.existsSync(process.env.AXE_CORE)
  ? fs.readFileSync(process.env.AXE_CORE, 'utf8') : '';

// ---- The export's own figures, from its CSV files. ----

// RFC 4180: quoted fields, doubled quotes, CRLF row ends. Rows of cells.
function parse_csv(text) {
  const rows = [[]];
  let cell = '', quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') cell += '"', ++i;
      else if (c === '"') quoted = false;
      else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') rows.at(-1).push(cell), cell = '';
    else if (c === '\r' && text[i + 1] === '\n') rows.at(-1).push(cell), cell = '', rows.push([]), ++i;
    else cell += c;
  }
  if (rows.at(-1).length === 0) rows.pop();
  return rows;
}

// The CSV file as objects keyed by its header's names.
function read_table(file) {
  const [header, ...rows] = parse_csv(fs.readFileSync(file, 'utf8'));
  return rows.map((row) => Object.fromEntries(header.map((name, i) => [name, row[i]])));
}

// The rows of a CSV file below its header; undefined when there is no such file.
function csv_rows(file) {
  return fs.existsSync(file) ? read_table(file).length : undefined;
}

// A number shown with some digits stands for value when they differ by at most half a unit
// of its last digit (with room for the binary fraction of the stored figure).
function shows(shown, value) {
  const text = shown.trim();
  if (!/^-?\d+(\.\d+)?$/.test(text)) return false;
  const decimals = text.includes('.') ? text.split('.')[1].length : 0;
  return Math.abs(Number(text) - Number(value)) <= 0.5 * 10 ** -decimals + 1e-6;
}

// A name as people sort it: accents and case dropped.
function folded(name) {
  return (name ?? '').normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/ß/g, 'ss')
    .replace(/[æÆ]/g, 'ae').replace(/ƒ/g, 'f').toLowerCase();
}

// ---- What is read in the pages (each function runs inside the page). ----

// axe-core's rules on the page as it is laid out now; each violation with its impact and the
// first elements it names.
async function read_axe() {
  if (typeof axe === 'undefined') return null;
  const result = await axe.run(document, { resultTypes: ['violations'] });
  return result.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3)
    .map((n) => n.target.join(' ')).join(', ')}${v.nodes.length > 3 ? ` and ${v.nodes.length - 3} more` : ''}`);
}

// The chart's texts as laid out: each one's height in CSS pixels (its font size through the
// drawing's scale) and whether its box meets another text's.
function read_chart_text() {
  // Only the texts laid out: the form of the chart the screen's width shows.
  const texts = [...document.querySelectorAll('figure#chart svg text')]
    .filter((t) => t.getClientRects().length > 0);
  const boxes = texts.map((t) => t.getBoundingClientRect());
  const sizes = texts.map((t) => parseFloat(getComputedStyle(t).fontSize) * (t.getScreenCTM() ? Math.hypot(t.getScreenCTM().a, t.getScreenCTM().b) : 1));
  const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  const overlaps = [];
  for (let i = 0; i < boxes.length; ++i)
    for (let j = i + 1; j < boxes.length; ++j)
      if (meet(boxes[i], boxes[j])) overlaps.push(`"${texts[i].textContent}" and "${texts[j].textContent}"`);
  const smallest = sizes.length ? Math.min(...sizes) : Infinity;
  const small = texts.filter((t, i) => sizes[i] === smallest)[0]?.textContent ?? '';
  return { count: texts.length, smallest, small, overlaps };
}

// Whether the page's main parts come in this order down the page: the summary and the chart
// before the score sheet; and whether the sheet's Date stays at the left of its box when the
// box is scrolled sideways.
function read_order() {
  const top = (sel) => document.querySelector(sel)?.getBoundingClientRect().top ?? NaN;
  const table = document.querySelector('table#games');
  const box = table?.closest('.scroll'), date = table?.querySelector('tbody th.date');
  let date_kept = null;
  if (box && date && box.scrollWidth > box.clientWidth) {
    box.scrollLeft = box.scrollWidth;
    date_kept = Math.abs(date.getBoundingClientRect().left - box.getBoundingClientRect().left) < 2;
    box.scrollLeft = 0;
  }
  return { summary: top('#summary'), chart: top('figure#chart'), table: top('table#games'), date_kept };
}

function read_board() {
  const cell = (tr, cls) => tr.querySelector(`:scope > .${cls}`);
  const rows = [...document.querySelectorAll('#board > tbody > tr')].map((tr) => {
    const link = tr.querySelector(':scope > th.player > a');
    const trend = cell(tr, 'trend')?.querySelector('svg');
    return {
      order: [...tr.children].map((c) => c.className).join(' '),
      name: link?.textContent ?? null,
      href: link?.getAttribute('href') ?? null,
      link_elements: link ? link.childElementCount : -1,
      cell_elements: tr.querySelector(':scope > th.player')?.childElementCount ?? -1,
      ...Object.fromEntries(['rank', 'handicap', 'games', 'best', 'worst', 'last']
        .map((c) => [c, cell(tr, c)?.innerText ?? ''])),
      trend: trend ? { role: trend.getAttribute('role'), label: trend.getAttribute('aria-label') } : null,
    };
  });
  const no_games = document.querySelectorAll('#no-games ul > li');
  return {
    rows, no_games: [...no_games].map((li) => li.textContent.trim()),
    has_no_games: !!document.querySelector('section#no-games'),
    head: [...document.querySelectorAll('#board > thead th')].map((th) => th.getAttribute('scope')),
  };
}

function read_outline() {
  return {
    scripts: document.querySelectorAll('script').length,
    sheets: [...document.querySelectorAll('link')].map((l) => `${l.rel} ${l.getAttribute('href')}`),
    tables: [...document.querySelectorAll('table')].map((t) => ({
      id: t.id, caption: t.caption?.textContent.trim() ?? '', th: t.querySelectorAll('th').length,
    })),
    ids: [...document.querySelectorAll('[id]')].map((e) => `${e.tagName.toLowerCase()}#${e.id}`),
    text: document.body?.textContent ?? '',
    game_rows: document.querySelectorAll('table#games > tbody > tr').length,
    chart: (() => {
      const svg = document.querySelector('figure#chart svg');
      if (!svg) return null;
      return { role: svg.getAttribute('role'), label: svg.getAttribute('aria-label') ?? '',
        title: svg.querySelector(':scope > title')?.textContent.trim() ?? '' };
    })(),
  };
}

function read_width() {
  return { scroll: document.documentElement.scrollWidth, window: innerWidth };
}

// Every shown piece of text against the background behind it (the first opaque background
// up its ancestors, over white), by the contrast ratio of their relative luminances.
function read_contrast(min) {
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 1;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  const rgba = (css) => {  // any CSS colour the browser computed, as 0-255 and alpha 0-1
    ctx.clearRect(0, 0, 1, 1);
    ctx.fillStyle = 'rgba(0,0,0,0)';
    ctx.fillStyle = css;
    ctx.fillRect(0, 0, 1, 1);
    const d = ctx.getImageData(0, 0, 1, 1).data;
    return [d[0], d[1], d[2], d[3] / 255];
  };
  const over = (top, under) => top.slice(0, 3).map((c, i) => c * top[3] + under[i] * (1 - top[3]));
  const backgrounds = new Map();  // element -> the colour behind its text, null for a picture
  const background = (el) => {
    if (!el) return [255, 255, 255];
    if (!backgrounds.has(el)) {
      const style = getComputedStyle(el);
      const c = rgba(style.backgroundColor);
      const under = style.backgroundImage !== 'none' ? null : c[3] >= 1 ? c : background(el.parentElement);
      backgrounds.set(el, under && over(c, under));
    }
    return backgrounds.get(el);
  };
  // In a drawing the text lies over the rectangles drawn before it (a chart's paper, its
  // shaded band) that hold its centre, themselves over the drawing's background.
  const behind_in_svg = (text) => {
    const svg = text.closest('svg'), box = text.getBoundingClientRect();
    const x = box.left + box.width / 2, y = box.top + box.height / 2;
    let bg = background(svg);
    for (const rect of svg.querySelectorAll('rect')) {
      if (!bg || !(rect.compareDocumentPosition(text) & Node.DOCUMENT_POSITION_FOLLOWING)) continue;
      const r = rect.getBoundingClientRect(), style = getComputedStyle(rect);
      if (x < r.left || x > r.right || y < r.top || y > r.bottom || style.fill.startsWith('url')) continue;
      const fill = rgba(style.fill);
      fill[3] *= Number(style.fillOpacity) * Number(style.opacity);
      bg = over(fill, bg);
    }
    return bg;
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const faults = [], seen = new Set();
  let measured = 0;
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node; (node = walker.nextNode());) {
    const el = node.parentElement;
    if (!node.textContent.trim() || !el || seen.has(el)) continue;
    seen.add(el);
    const style = getComputedStyle(el);
    if (el.getClientRects().length === 0 || style.visibility !== 'visible') continue;
    const bg = el instanceof SVGElement ? behind_in_svg(el) : background(el);
    if (!bg) continue;
    const fg = over(rgba(el instanceof SVGElement ? style.fill : style.color), bg);
    const lighter = Math.max(luminance(fg), luminance(bg)), darker = Math.min(luminance(fg), luminance(bg));
    const ratio = (lighter + 0.05) / (darker + 0.05);
    ++measured;
    if (ratio < min) {
      const cls = typeof el.className === 'string' ? el.className : el.className.baseVal;
      const what = `${el.tagName.toLowerCase()}${cls ? '.' + cls.split(' ').join('.') : ''}`;
      faults.push(`${what} "${node.textContent.trim().slice(0, 30)}" ${ratio.toFixed(2)}:1 ` +
        `(rgb ${fg.map(Math.round)} on rgb ${bg.map(Math.round)})`);
    }
  }
  return { measured, faults };
}

// ---- The checks, each a list of faults (empty when it passed). ----

// The board against the CSV files: one row per player with games in use, the figures of
// the player's NAME-games.csv, lowest handicap first; the others in the no-games list.
function board_faults(dir, board, roster) {
  const faults = [];
  const with_games = roster.filter((p) => Number(p['Games in use']) > 0).map((p) => p.Player);
  const without = roster.filter((p) => Number(p['Games in use']) === 0).map((p) => p.Player);
  // Names one list holds and the other does not, each as often as it is there too many.
  const beyond = (a, b) => a.filter((x, i) => a.slice(0, i + 1).filter((y) => y === x).length >
    b.filter((y) => y === x).length);
  const names = board.rows.map((r) => r.name);
  for (const [list, shown, wanted] of [['board', names, with_games], ['no-games list', board.no_games, without]]) {
    const extra = beyond(shown, wanted), missing = beyond(wanted, shown);
    if (extra.length) faults.push(`the ${list} shows [${extra}], not so in players.csv`);
    if (missing.length) faults.push(`the ${list} lacks [${missing}] of players.csv`);
  }
  if (without.length > 0 && !board.has_no_games) faults.push('no section#no-games');
  if (board.head.length === 0 || board.head.some((s) => s !== 'col'))
    faults.push(`the head's th scopes are [${board.head}], not all "col"`);
  const kOrder = 'rank player handicap games best worst last trend';
  let previous = -Infinity, previous_nhc = '';
  for (const [i, row] of board.rows.entries()) {
    const who = `row ${i + 1} (${row.name})`;
    if (row.order !== kOrder) faults.push(`${who}: cells "${row.order}", not "${kOrder}"`);
    if (!row.href || !/^[^/:]+\.html$/.test(row.href)) {
      faults.push(`${who}: link "${row.href}" is no page of the folder`);
      continue;
    }
    const csv = path.join(dir, row.href.replace(/\.html$/, '-games.csv'));
    if (!fs.existsSync(csv)) {
      faults.push(`${who}: no ${path.basename(csv)} beside ${row.href}`);
      continue;
    }
    const games = read_table(csv);
    const last = games.at(-1);
    const overs = games.map((g) => Number(g.Over));
    // The last game: the latest date of the games, else the last game's date as stored.
    const dates = games.map((g) => g['ISO date']).filter((d) => d).sort();
    const last_date = dates.at(-1) || last?.Date.trim();
    const expect = [
      ['games', String(games.length), row.games.trim() === String(games.length)],
      ['handicap', last?.NHC, last && shows(row.handicap, last.NHC)],
      ['best', Math.min(...overs), shows(row.best, Math.min(...overs))],
      ['worst', Math.max(...overs), shows(row.worst, Math.max(...overs))],
      ['last', last_date, row.last.trim() === last_date],
    ];
    for (const [what, value, ok] of expect)
      if (!ok) faults.push(`${who}: ${what} shows "${row[what]}", ${path.basename(csv)} holds ${value}`);
    if (row.handicap.includes('\u2212')) faults.push(`${who}: handicap "${row.handicap}" has no ASCII minus`);
    // Ranks by the handicap as shown: a row shown as the one before shares its rank, marked
    // "=" as that one is; any other row's rank is its place. Within a rank, names go by
    // their letters, case and accents ignored.
    const before = board.rows[i - 1], after = board.rows[i + 1];
    const level = (r) => r && r.handicap.trim() === row.handicap.trim();
    const place = level(before) ? before.rank.trim().replace(/^=/, '') : String(i + 1);
    const wanted_rank = (level(before) || level(after) ? '=' : '') + place;
    if (row.rank.trim() !== wanted_rank)
      faults.push(`${who}: rank "${row.rank}" after "${before?.rank ?? ''}", not "${wanted_rank}"`);
    if (level(before) && folded(before.name) > folded(row.name))
      faults.push(`${who}: shown alike after ${before.name}, yet its name sorts before`);
    if (last && Number(row.handicap) < previous - 1e-6) faults.push(`${who}: handicap ${last.NHC} after ${previous_nhc}`);
    if (last) previous = Number(row.handicap), previous_nhc = last.NHC;
    if (!row.trend || row.trend.role !== 'img' || !row.trend.label?.trim())
      faults.push(`${who}: the trend is no svg with role="img" and an aria-label`);
    if (kHtmlSpecial.test(row.name) && (row.link_elements !== 0 || row.cell_elements !== 1))
      faults.push(`${who}: the name's cell holds elements made of it`);
  }
  return faults;
}

function outline_faults(outline, { wants, name, sections, games }) {
  const faults = [];
  if (outline.scripts) faults.push(`${outline.scripts} script element(s)`);
  // The stylesheet, and an empty icon of the page's own so no browser asks for /favicon.ico.
  const sheets = outline.sheets.filter((l) => l !== 'icon data:,');
  if (JSON.stringify(sheets) !== JSON.stringify(['stylesheet varlo.css']))
    faults.push(`links [${outline.sheets}], not just the stylesheet varlo.css`);
  for (const t of outline.tables)
    if (!t.caption || !t.th) faults.push(`table#${t.id} has ${t.caption ? '' : 'no caption '}${t.th ? '' : 'no th'}`);
  for (const id of wants) if (!outline.ids.includes(id)) faults.push(`no ${id}`);
  if (wants.includes('figure#chart')) {
    const c = outline.chart;
    if (!c) faults.push('no svg in figure#chart');
    else if (c.role !== 'img' || !(c.label.trim() || c.title))
      faults.push(`the chart's svg has role "${c.role}", label "${c.label}", title "${c.title}"`);
  }
  const course_sections = outline.ids.filter((id) => /^section#course-\d+$/.test(id)).length;
  if (sections !== undefined && course_sections !== sections)
    faults.push(`${course_sections} section#course-N, courses.csv has ${sections} courses`);
  if (games !== undefined && outline.game_rows !== games)
    faults.push(`table#games has ${outline.game_rows} rows, the CSV file ${games} games`);
  if (name && !outline.text.includes(name)) faults.push(`the page does not show the name ${name} as text`);
  return faults;
}

// Board rows and no-games names laid out (not hidden) in the given media.
function read_shown() {
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility === 'visible';
  const all = [...document.querySelectorAll('#board > tbody > tr, #no-games li')];
  return { all: all.length, shown: all.filter(shown).length };
}

// The board printed on each paper is one page, and printing hides none of its players.
async function pdf_faults(tab) {
  const faults = [];
  await tab.send('Emulation.setEmulatedMedia', { media: 'print' });
  const printed = await tab.run(read_shown);
  await tab.send('Emulation.setEmulatedMedia', { media: '' });
  if (printed.shown !== printed.all) faults.push(`print shows ${printed.shown} of the ${printed.all} players`);
  for (const [paper, [paperWidth, paperHeight]] of Object.entries(kPapers)) {
    const { data } = await tab.send('Page.printToPDF', { paperWidth, paperHeight, printBackground: true });
    const pdf = Buffer.from(data, 'base64').toString('latin1');
    const pages = (pdf.match(/\/Type\s*\/Page(?![a-zA-Z])/g) ?? []).length;
    if (pages !== 1) faults.push(`printed on ${paper}: ${pages} pages`);
  }
  return faults;
}

// ---- The run: the pages of each folder and what each must pass. ----

async function check_folder(tab, dir, report) {
  const roster = read_table(path.join(dir, 'players.csv'));
  const pages = [{ file: path.join(dir, 'index.html'), wants: ['table#board'], board: true },
    { file: path.join(dir, 'courses.html'), wants: ['table#directory'],
      sections: csv_rows(path.join(dir, 'courses.csv')) }];
  const names = new Set(roster.map((p) => p.Player));

  for (const page of pages) {
    const label = `${path.basename(dir)}/${path.basename(page.file)}`;
    const say = (what, faults) => {
      report.push(`${faults.length ? 'FAIL' : 'ok  '} ${label}: ${what}`);
      for (const f of faults.slice(0, 8)) report.push(`       ${f}`);
      if (faults.length > 8) report.push(`       ... ${faults.length - 8} more`);
    };
    if (!fs.existsSync(page.file)) {
      say('the page is there', [`no ${path.basename(page.file)}${page.player ? ` (${page.player}'s, linked from the board)` : ''}`]);
      continue;
    }
    await tab.load(page.file, kDesktop);
    if (page.board) {
      const read = await tab.run(read_board);
      say(`the board's ${read.rows.length} rows hold the CSV files' figures, lowest handicap first`,
        board_faults(dir, read, roster));
      // Each player's page, as the board links it; the name it must show is the roster's.
      for (const row of read.rows.filter((r) => r.href && /^[^/:]+\.html$/.test(r.href)))
        pages.push({ file: path.join(dir, row.href), wants: ['table#games', 'figure#chart', 'p#best-course', 'p#summary'],
          player: row.name, name: names.has(row.name) && kHtmlSpecial.test(row.name) ? row.name : '',
          games: csv_rows(path.join(dir, row.href.replace(/\.html$/, '-games.csv'))) });
      say(`prints on one page (letter, A4) with ${read.rows.length + read.no_games.length} players`,
        await pdf_faults(tab));
    }
    say('has its parts, captions and th, no script, only varlo.css',
      outline_faults(await tab.run(read_outline), page));
    const contrast = await tab.run(read_contrast, kMinContrast);
    say(`text reaches ${kMinContrast}:1 against its background (${contrast.measured} pieces)`, contrast.faults);
    await tab.size(kMobile);
    const width = await tab.run(read_width);
    say(`fits ${kMobile.width} px: ${width.scroll} px wide in a window of ${width.window}`,
      // A phone's window grows to hold a page wider than itself (or one without a viewport
      // meta of the device's width), so a window of another width is a page too wide.
      width.window !== kMobile.width ? [`the window grew from ${kMobile.width} px: the page is wider, ` +
        "or it has no viewport meta of the device's width"]
        : width.scroll > width.window ? ['wider than the window'] : []);
    if (page.wants.includes('figure#chart')) {
      const text = await tab.run(read_chart_text);
      const order = await tab.run(read_order);
      say(`the chart reads on a phone: its ${text.count} texts at least ${kPhoneChartText} px, none over another`,
        [...(text.smallest < kPhoneChartText ? [`"${text.small}" is ${text.smallest.toFixed(1)} px high`] : []),
          ...text.overlaps.map((o) => `${o} overlap`)]);
      say('a phone shows the summary and the chart before the score sheet, its Date in view',
        [...(order.summary < order.chart && order.chart < order.table ? []
          : [`summary at ${order.summary}, chart at ${order.chart}, table at ${order.table} px`]),
        ...(order.date_kept === false ? ['the Date scrolls out of view with the table'] : [])]);
    }
    say('loads with no error, exception, failed load or outside request',
      [...new Set(tab.problems)]);
    if (axe_source) {
      for (const metrics of kAxeWidths) {
        await tab.size(metrics);
        const violations = await tab.run(read_axe);
        say(`passes axe-core's rules at ${metrics.width} px`,
          violations === null ? ['axe-core did not load in the page'] : violations);
      }
    }
  }
}

async function main(dirs) {
  const report = [];
  const browser = await Browser.start();
  const limit = setTimeout(async () => {
    console.log(report.join('\n'));
    console.log(`FAIL the run took longer than ${kRunMs} ms`);
    await browser.close();
    process.exit(1);
  }, kRunMs);
  try {
    const tab = await Tab.open(browser);
    for (const dir of dirs) await check_folder(tab, path.resolve(dir), report);
  } catch (e) {
    report.push(`FAIL ${e.message}`);
    if (browser.stderr) report.push(`browser's last words: ${browser.stderr.trim().split('\n').slice(-5).join(' | ')}`);
  } finally {
    clearTimeout(limit);
    await browser.close();
  }
  if (!axe_source)
    report.push(`skip axe-core's rules: AXE_CORE names no axe.min.js (${process.env.AXE_CORE ?? 'not set'})`);
  const failed = report.filter((line) => line.startsWith('FAIL')).length;
  report.push(`${failed ? `${failed} check(s) failed` : 'all checks passed'}, ` +
    `${report.filter((line) => /^(ok|FAIL)/.test(line)).length} in all`);
  console.log(report.join('\n'));
  return failed ? 1 : 0;
}

const dirs = process.argv.slice(2);
if (dirs.length === 0 || dirs.some((d) => !fs.existsSync(path.join(d, 'players.csv')))) {
  console.error('usage: node board_check.mjs EXPORT_DIR...  (each with the HTML and CSV export)');
  process.exit(2);
}
main(dirs).then((status) => process.exit(status), (e) => {
  console.error(`board_check: ${e.message}`);
  process.exit(2);
});
