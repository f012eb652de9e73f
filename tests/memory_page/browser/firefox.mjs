// Opens memory pages in Debian's firefox-esr (Gecko), as a learner would,
// and runs checks.js in each, driven over WebDriver BiDi by puppeteer-core,
// which starts the system's Firefox and downloads no browser.
//
//   node tests/memory_page/browser/firefox.mjs --firefox PATH \
//       --modules BUILD/tests/memory_page/npm --axe PATH/axe.min.js PAGE.html...
//
// --modules is the folder npm ci installed puppeteer-core into. The browser
// starts once set to Brazilian Portuguese in the light colour scheme and
// once to English in the dark one: Firefox takes its scheme from a
// preference read at its start. Each time it opens every page from file://,
// each in a tab of its own, and walks swap's and the list's pages again at
// more sizes (SIZES). Beside checks.js's faults, the console must hold
// no error or warning, the page no uncaught error and the browser's network
// log no request. Exit status 0 when all holds; otherwise one line per fault
// on stderr, led by its page, and status 1.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

const { values: options, positionals } = parseArgs({
  options: { firefox: { type: "string" }, modules: { type: "string" }, axe: { type: "string" } },
  allowPositionals: true,
});
if (!options.firefox || !options.modules || !options.axe || positionals.length === 0) {
  console.error("usage: firefox.mjs --firefox PATH --modules NPM_FOLDER --axe AXE.min.js PAGE.html...");
  process.exit(2);
}
const pages = positionals;
const puppeteer = createRequire(path.resolve(options.modules, "package.json"))("puppeteer-core");
const suite = readFileSync(new URL("checks.js", import.meta.url), "utf-8");
const axeSource = readFileSync(options.axe, "utf-8");

// Each opening: the language the browser is set to, and its scheme.
const OPENINGS = [
  { language: "pt-BR", browser: "pt-BR", scheme: "light" },
  { language: "en", browser: "en-US", scheme: "dark" },
];

// The viewport every page opens at; swap's and the list's pages are walked
// again at a projector's 853x480 (its 1280x720 at 150 %, the smallest the
// page keeps the source and the memory side by side on) and a large
// screen's 1920x1080, set by BiDi's browsingContext.setViewport.
const VIEWPORT = { width: 1280, height: 900 };
const AT_SIZES = ["swap.html", "list.html"];
const SIZES = [
  { width: 853, height: 480, deviceScaleFactor: 1.5 },
  { width: 1920, height: 1080, deviceScaleFactor: 1 },
];

async function run(opening, backgrounds) {
  // Firefox keeps a cache beside its profile, puppeteer's temporary one,
  // in the user's home unless told otherwise.
  const cache = mkdtempSync(path.join(os.tmpdir(), "memory-page-firefox-"));
  try {
    return await runIn(opening, backgrounds, cache);
  } finally {
    rmSync(cache, { recursive: true, force: true });
  }
}

async function runIn(opening, backgrounds, cache) {
  const browser = await puppeteer.launch({
    env: { ...process.env, XDG_CACHE_HOME: cache },
    browser: "firefox",
    executablePath: options.firefox,
    headless: true,
    defaultViewport: VIEWPORT,
    extraPrefsFirefox: {
      "intl.accept_languages": opening.browser,
      "ui.systemUsesDarkTheme": opening.scheme === "dark" ? 1 : 0,
    },
  });
  const faults = [];
  try {
    for (const page of pages) {
      faults.push(...(await runPage(browser, opening, page, backgrounds)));
    }
    return faults;
  } finally {
    await browser.close();
  }
}

// The walk from the first step again at each of SIZES: the faults it finds
// there, led by the size. A size the viewport did not take is one too: the
// walk would check another.
async function walkedAtSizes(tab, where) {
  const faults = [];
  const end = () => tab.evaluate(() => window.memoryPageChecks.end({}).faults);
  let seen = (await end()).length;
  for (const size of SIZES) {
    const at = `${size.width}x${size.height}`;
    await tab.setViewport(size);
    const shown = await tab.evaluate(() => `${window.innerWidth}x${window.innerHeight}`);
    if (shown !== at) {
      faults.push(`${where}: set to ${at}, the page is ${shown}`);
      continue;
    }
    try {
      await tab.evaluate(() => {
        window.document.dispatchEvent(new window.KeyboardEvent("keydown", { key: "Home" }));
        window.memoryPageChecks.walk();
      });
    } catch (error) {
      faults.push(`${where}: at ${at} the walk failed: ${error.message}`);
    }
    const found = await end();
    faults.push(...found.slice(seen).map((line) => `at ${at}: ${line}`));
    seen = found.length;
  }
  return faults;
}

// One page in a tab of its own; BACKGROUNDS, by page, what end() saw in
// the openings before, updated with what it sees in this one.
async function runPage(browser, opening, page, backgrounds) {
  const faults = [];
  const where = opening.language;
  // The first tab never has the focus, and keys sent to it go nowhere.
  const tab = await browser.newPage();
  try {
    const url = pathToFileURL(path.resolve(page)).href;
    tab.on("console", (message) => {
      if (["error", "warn"].includes(message.type())) {
        faults.push(`${where}: the console says: ${message.text()}`);
      }
    });
    // Firefox reports a Content-Security-Policy violation here too.
    tab.on("pageerror", (error) => faults.push(`${where}: the page says: ${error.message}`));
    tab.on("request", (request) => {
      // Firefox loads the font of its own list bullets from a data: URL;
      // one the page named itself is in its style rules, which checks.js reads.
      if (request.url() !== url && !request.url().startsWith("data:font/")) {
        faults.push(`${where}: the page asked for ${request.url()}`);
      }
    });
    // checks.js before the page's own script, to watch the page from its start.
    await tab.evaluateOnNewDocument(suite);
    await tab.goto(url);
    await tab.evaluate(suite);
    await tab.evaluate(axeSource);
    const plan = await tab.evaluate(
      (language, schemes) => window.memoryPageChecks.plan(language, schemes, false),
      opening.language,
      [opening.scheme],
    );
    for (const action of plan) {
      if (action.click) {
        await tab.click(`#${action.click}`);
      } else if (action.key) {
        await tab.keyboard.press(action.key);
      } else {
        try {
          await tab.evaluate((name, args) => window.memoryPageChecks[name](...args), action.call, action.args);
        } catch (error) {
          // As the selenium drivers do: the rest of the plan would only
          // report what follows from this.
          return [`${where}: ${action.call} failed: ${error.message}`, ...faults].map((line) => `${page}: ${line}`);
        }
      }
    }
    const found = await tab.evaluate((seen) => window.memoryPageChecks.end(seen), backgrounds[page] || {});
    backgrounds[page] = found.backgrounds;
    const sized = AT_SIZES.includes(path.basename(page)) ? await walkedAtSizes(tab, where) : [];
    return [...found.faults, ...sized, ...faults].map((line) => `${page}: ${line}`);
  } finally {
    await tab.close();
  }
}

const backgrounds = {};
const faults = [];
for (const opening of OPENINGS) {
  faults.push(...(await run(opening, backgrounds)));
}
for (const line of new Set(faults)) {
  console.error(line);
}
process.exitCode = faults.length > 0 ? 1 : 0;
