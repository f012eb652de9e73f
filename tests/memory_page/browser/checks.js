// The memory page's browser checks: one set for every engine. A driver
// (chromium.py, firefox.mjs, webkit.py) evaluates this file in the opened
// page, and before the page's own script too where its engine can, then
// asks memoryPageChecks.plan() for the run and does what it says, in order:
//
//   { click: ID }           a real click on the element with that id
//   { key: NAME }           a real key press: ArrowLeft, ArrowRight, Home, End, Tab
//   { scheme: NAME }        the colour scheme, light or dark, where the driver can set it
//   { call: NAME, args }    memoryPageChecks[NAME](...args), waited for if it returns a promise
//
// The checks hold what the page shows to the trace it carries, and keep
// every fault they find; end() returns them, one string each. Everything
// the page's own run is compared with comes from the page itself, so that
// a new page changes this file and no driver.
"use strict";

(() => {
  if (window.memoryPageChecks) {
    return;
  }

  // Each language the page speaks, and a few of its words in it.
  const LANGUAGES = {
    "pt-BR": { previous: "← Anterior", next: "Próximo →", counter: (n, m) => `passo ${n} de ${m}` },
    en: { previous: "← Previous", next: "Next →", counter: (n, m) => `step ${n} of ${m}` },
  };
  const CONTROLS = ["language", "previous", "next"];

  const faults = [];
  const state = { language: null, words: null, reached: {}, backgrounds: {}, asked: [] };

  function fault(where, message) {
    const line = `${where}: ${message}`;
    if (!faults.includes(line)) {
      faults.push(line);
    }
  }

  function check(where, holds, message) {
    if (!holds) {
      fault(where, message);
    }
  }

  function show(value) {
    return JSON.stringify(value);
  }

  // What the page reports of itself from the moment this file runs: a
  // driver that evaluates it before the page's script sees the page's
  // whole life, others from the moment it opened.
  function watch() {
    const original = { error: window.console.error, warn: window.console.warn };
    for (const level of ["error", "warn"]) {
      window.console[level] = (...parts) => {
        fault("the console", `console.${level}: ${parts.map(String).join(" ")}`);
        original[level].apply(window.console, parts);
      };
    }
    window.addEventListener(
      "error",
      (event) => {
        const target = event.target;
        if (target && target !== window && target.tagName) {
          fault("the page", `a ${target.tagName.toLowerCase()} failed to load ${target.src || target.href || ""}`);
        } else {
          fault("the page", `uncaught error: ${event.message}`);
        }
      },
      true,
    );
    window.addEventListener("unhandledrejection", (event) => {
      fault("the page", `unhandled rejection: ${event.reason}`);
    });
    window.addEventListener(
      "securitypolicyviolation",
      (event) => {
        fault("the page", `Content-Security-Policy refused ${event.blockedURI} (${event.violatedDirective})`);
      },
      true,
    );
    // A resource that loads fires load at its element; that event never
    // reaches the window, but the document's capture sees it.
    document.addEventListener(
      "load",
      (event) => {
        const url = event.target && (event.target.src || event.target.href);
        // An inline style sheet fires load too, having asked for nothing.
        if (url) {
          state.asked.push(url);
        }
      },
      true,
    );
    const fetch = window.fetch;
    window.fetch = (resource, ...rest) => {
      state.asked.push(String(resource && resource.url ? resource.url : resource));
      return fetch.call(window, resource, ...rest);
    };
    const open = window.XMLHttpRequest.prototype.open;
    window.XMLHttpRequest.prototype.open = function (method, url, ...rest) {
      state.asked.push(String(url));
      return open.call(this, method, url, ...rest);
    };
  }

  // What the page names to load, in its elements and its style rules: a
  // load made before this file ran, which an engine's records may leave
  // out (a file: URL), is still named here while its element is there.
  function named() {
    const urls = [];
    const elements = document.querySelectorAll("[src], [srcset], [poster], link[href], object[data]");
    for (const element of elements) {
      for (const attribute of ["src", "srcset", "poster", "href", "data"]) {
        if (element.hasAttribute(attribute)) {
          urls.push(element.getAttribute(attribute));
        }
      }
    }
    for (const sheet of document.styleSheets) {
      for (const rule of sheet.cssRules) {
        for (const found of rule.cssText.matchAll(/url\(([^)]*)\)/g)) {
          urls.push(found[1]);
        }
      }
    }
    return urls;
  }

  function trace() {
    const holder = document.getElementById("trace");
    return holder ? JSON.parse(holder.textContent) : null;
  }

  function cellsOf(hex) {
    return hex.match(/../g) || [];
  }

  function sameList(a, b) {
    return a.length === b.length && a.every((item, i) => item === b[i]);
  }

  // Which cells of a local the step changed: those whose byte differs from
  // the step before, or all of them on the step that set it.
  function expectedChanges(steps, index, local) {
    const cells = cellsOf(local.bytes);
    if (index === 0) {
      return cells.map(() => false);
    }
    const before = steps[index - 1].locals.find(
      (old) => old.name === local.name && old.address === local.address,
    );
    if (!before || (local.set && !before.set)) {
      return cells.map(() => local.set);
    }
    const earlier = cellsOf(before.bytes);
    return cells.map((cell, i) => cell !== earlier[i]);
  }

  // The address of the box whose bytes hold the address, if any.
  function boxHolding(locals, hex) {
    const wanted = BigInt("0x" + hex);
    for (const local of locals) {
      const start = BigInt("0x" + local.address);
      if (wanted >= start && wanted < start + BigInt(local.size)) {
        return local.address;
      }
    }
    return null;
  }

  // The box under an arrow's end: the first point of a shape, its line's
  // start or its head's tip, a little way into the box. The point is
  // scrolled to the middle of the window first, so that the sticky
  // controls cannot cover it.
  function boxAt(shape, inward) {
    const point = shape.getPointAtLength(0);
    const before = point.matrixTransform(shape.getScreenCTM());
    window.scrollBy(0, before.y - window.innerHeight / 2);
    const screen = point.matrixTransform(shape.getScreenCTM());
    const found = document.elementFromPoint(screen.x + inward, screen.y);
    const box = found && found.closest(".box");
    return box ? box.dataset.address : null;
  }

  // What the page shows at this moment.
  function snapshot() {
    const text = (id) => document.getElementById(id).textContent;
    const boxes = [...document.querySelectorAll("#boxes .box")].map((box) => ({
      name: box.dataset.name,
      address: box.dataset.address,
      shownAddress: box.querySelector(".address").textContent,
      value: box.querySelector(".value").textContent,
      cells: [...box.querySelectorAll(".cell .byte")].map((cell) => cell.textContent),
      changed: [...box.querySelectorAll(".cell")].map((cell) => cell.classList.contains("changed")),
      top: box.getBoundingClientRect().top + window.scrollY,
    }));
    const arrows = [...document.querySelectorAll("#arrows .arrow")].map((arrow) => ({
      from: arrow.dataset.from,
      startsIn: boxAt(arrow.querySelector("path:not(.head)"), -4),
      endsIn: boxAt(arrow.querySelector(".head"), 2),
    }));
    window.scrollTo(0, 0);
    const lines = (mark) =>
      [...document.querySelectorAll("#source .line." + mark)].map((line) => Number(line.dataset.line));
    const announcement = document.getElementById("announcement");
    return {
      counter: text("counter"),
      next: lines("next"),
      ran: lines("ran"),
      boxes,
      arrows,
      output: text("output"),
      announcement: announcement.textContent,
      announced: Boolean(
        announcement.closest("[aria-live=polite], [aria-live=assertive], [role=status], [role=alert]"),
      ),
      byteOrder: text("byte-order"),
      wineNoteShown: !document.getElementById("wine-note").hidden,
    };
  }

  // The page as it is now must be step INDEX of its trace.
  function step(index, how) {
    const where = `${state.language}, step ${index + 1} (${how})`;
    const run = trace();
    const current = run.steps[index];
    const shown = snapshot();
    state.asked.push(...named());
    const counter = LANGUAGES[state.language].counter(index + 1, run.steps.length);
    check(where, shown.counter === counter, `the counter says ${show(shown.counter)}, not ${show(counter)}`);
    for (const [mark, line] of [
      ["next", current.next_line],
      ["ran", current.ran_line],
    ]) {
      const wanted = line === null ? [] : [line];
      const marked = show(shown[mark]);
      check(where, sameList(shown[mark], wanted), `the line marked ${mark} is ${marked}, not ${show(wanted)}`);
    }

    const boxes = new Map(shown.boxes.map((box) => [`${box.name}@${box.address}`, box]));
    check(where, boxes.size === current.locals.length, `${boxes.size} boxes for ${current.locals.length} locals`);
    for (const local of current.locals) {
      const name = local.name;
      const box = boxes.get(`${name}@${local.address}`);
      if (!box) {
        fault(where, `no box for ${name} at ${local.address}`);
        continue;
      }
      check(where, box.shownAddress === local.address, `${name}'s box shows the address ${box.shownAddress}`);
      let cells;
      if (local.set) {
        cells = cellsOf(local.bytes);
        check(where, box.value === local.value, `${name}'s value shows ${show(box.value)}, not ${show(local.value)}`);
      } else {
        cells = Array(local.size).fill("??");
        // Garbage would show as a number or an address, with digits.
        check(where, !/[0-9]/.test(box.value), `${name} is not set yet, but shows the value ${show(box.value)}`);
      }
      check(where, sameList(box.cells, cells), `${name}'s cells show ${box.cells.join(" ")}, not ${cells.join(" ")}`);
      const changes = expectedChanges(run.steps, index, local);
      check(
        where,
        sameList(box.changed, changes),
        `${name}'s changed cells are ${show(box.changed)}, not ${show(changes)}`,
      );
    }
    const byAddress = [...shown.boxes].sort((a, b) => {
      const difference = BigInt("0x" + b.address) - BigInt("0x" + a.address);
      return difference > 0n ? 1 : difference < 0n ? -1 : 0;
    });
    const tops = byAddress.map((box) => box.top);
    check(
      where,
      tops.every((top, i) => i === 0 || tops[i - 1] <= top),
      "the boxes are not in address order, higher addresses above",
    );

    // Each set pointer into one of the boxes: one arrow, from its box into that one.
    const pointers = new Map();
    for (const local of current.locals) {
      if (local.set && local.points_to) {
        const target = boxHolding(current.locals, local.points_to);
        if (target) {
          pointers.set(local.address, { name: local.name, target });
        }
      }
    }
    const starts = shown.arrows.map((arrow) => arrow.from).sort();
    const wanted = [...pointers.keys()].sort();
    check(where, sameList(starts, wanted), `arrows from the boxes at ${show(starts)}, not ${show(wanted)}`);
    for (const arrow of shown.arrows) {
      const pointer = pointers.get(arrow.from);
      if (pointer) {
        check(where, arrow.startsIn === arrow.from, `${pointer.name}'s arrow starts in the box at ${arrow.startsIn}`);
        check(
          where,
          arrow.endsIn === pointer.target,
          `${pointer.name}'s arrow ends in the box at ${arrow.endsIn}, not the one at ${pointer.target}`,
        );
      }
    }

    check(
      where,
      shown.output === current.output,
      `the output shows ${show(shown.output)}, not ${show(current.output)}`,
    );
    const order = run.machine.byte_order + "-endian";
    check(where, shown.byteOrder.includes(order), `the byte order sentence does not say ${order}`);
    const windows = run.machine.system === "Windows";
    check(
      where,
      shown.wineNoteShown === windows,
      "the note on wine's timing is shown off a Windows row, or hidden on one",
    );
    check(where, shown.announcement !== "" && shown.announced, "the step is not announced in a live region");
  }

  // Every piece of text the page words itself, as opposed to what it shows
  // of the run (names, types, bytes, the source, the output), with what names it.
  function words() {
    const texts = document.querySelectorAll(
      "[data-text], #language, #counter, #announcement, #byte-order, #pointers li, #machine dt, " +
        "#machine dd[data-fact=byte_order], #machine dd[data-fact=runner], .box dt, .gap",
    );
    return [...texts].map((text) => [text.id || text.dataset.text || text.tagName, text.textContent]);
  }

  // The page in LANGUAGE: its lang, every label filled in, and, after the
  // switch, none left as it was (both lists taken at the same step).
  function language(wanted, switched) {
    const where = switched ? `${wanted} by the switch` : wanted;
    state.language = wanted;
    const lang = document.documentElement.lang;
    check(where, lang === wanted, `<html lang> is ${show(lang)}`);
    const now = words();
    for (const [label, word] of now) {
      check(
        where,
        word.trim() !== "" && !/undefined|null|NaN|\[object/.test(word),
        `the label ${label} reads ${show(word)}`,
      );
    }
    if (switched) {
      const before = state.words;
      check(where, before.length === now.length, "the switch changed how many labels there are");
      now.forEach(([label, word], i) => {
        check(
          where,
          !before[i] || before[i][1] !== word,
          `the label ${label} did not change with the language: ${show(word)}`,
        );
      });
      const run = trace();
      const counter = document.getElementById("counter").textContent;
      const first = LANGUAGES[wanted].counter(1, run.steps.length);
      check(where, counter === first, `the counter says ${show(counter)}, not ${show(first)}`);
    } else {
      state.words = now;
    }
  }

  // What the page opened with: the trace, the source as its text, the
  // buttons' words.
  function opened(wanted) {
    language(wanted, false);
    const run = trace();
    if (!run || !run.steps || run.steps.length === 0) {
      fault(wanted, "the page holds no trace");
      return;
    }
    const shown = [...document.querySelectorAll("#source .line .code")].map((line) => line.textContent).join("\n");
    // One line a line of the source, the newline that ends the last one aside.
    const source = run.source.endsWith("\n") ? run.source.slice(0, -1) : run.source;
    check(wanted, shown === source, "the source is not shown as its text");
    for (const name of ["previous", "next"]) {
      const label = document.getElementById(name).textContent;
      const word = LANGUAGES[wanted][name];
      check(wanted, label === word, `the ${name} button says ${show(label)}, not ${show(word)}`);
    }
  }

  // Where Tab has brought the focus, and whether it shows.
  function focused() {
    const active = document.activeElement;
    const style = window.getComputedStyle(active);
    const visible = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2;
    state.reached[active.id] = visible;
  }

  function keyboard() {
    for (const control of CONTROLS) {
      check(state.language, control in state.reached, `Tab never reaches #${control}`);
      check(state.language, state.reached[control] !== false, `#${control} shows no visible focus`);
    }
    state.reached = {};
  }

  // axe-core, which the driver has evaluated in the page, in the scheme the
  // browser is in now, which must be the one asked for.
  function axe(where, scheme) {
    const dark = window.matchMedia("(prefers-color-scheme: dark)").matches;
    check(`${where}, ${scheme}`, dark === (scheme === "dark"), `the browser is not in the ${scheme} scheme`);
    state.backgrounds[scheme] = window.getComputedStyle(document.body).backgroundColor;
    if (typeof window.axe === "undefined") {
      fault(where, "axe-core is not in the page");
      return null;
    }
    const nodes = (violation) => violation.nodes.map((node) => node.target.join(" ")).join(", ");
    return window.axe
      .run(document, { resultTypes: ["violations"] })
      .then((results) => {
        for (const found of results.violations) {
          fault(`${where}, ${scheme}`, `axe-core: ${found.id} (${nodes(found)})`);
        }
      })
      .catch((error) => fault(where, `axe-core failed: ${error}`));
  }

  function tabbable() {
    return [...document.querySelectorAll("button, a[href], input, select, textarea, [tabindex]")].filter(
      (control) => control.tabIndex >= 0 && !control.disabled && control.getClientRects().length > 0,
    ).length;
  }

  // Every step with the buttons and the keys, both ways.
  function walk(actions, last) {
    const at = (index, how) => actions.push({ call: "step", args: [index, how] });
    at(0, "opened");
    for (let index = 1; index <= last; index += 1) {
      actions.push({ click: "next" });
      at(index, "Next");
    }
    actions.push({ click: "next" });
    at(last, "Next at the end");
    for (let index = last - 1; index >= 0; index -= 1) {
      actions.push({ click: "previous" });
      at(index, "Previous");
    }
    actions.push({ key: "End" });
    at(last, "End");
    actions.push({ key: "Home" });
    at(0, "Home");
    for (let index = 1; index <= last; index += 1) {
      actions.push({ key: "ArrowRight" });
      at(index, "→");
    }
    for (let index = last - 1; index >= 0; index -= 1) {
      actions.push({ key: "ArrowLeft" });
      at(index, "←");
    }
  }

  // The whole run for one opening of the page. LANGUAGE is the one the
  // browser was set to; SCHEMES the colour schemes axe-core is run in: a
  // driver that can switch them asks for both and gets a scheme action
  // before each, one that cannot names the one its browser was started in.
  function plan(wanted, schemes, switchable) {
    const actions = [{ call: "opened", args: [wanted] }];
    const run = trace();
    if (!run || !run.steps || run.steps.length === 0) {
      return actions;
    }
    const last = run.steps.length - 1;
    const other = wanted === "en" ? "pt-BR" : "en";
    const axeIn = (where) => {
      for (const scheme of schemes) {
        if (switchable) {
          actions.push({ scheme });
        }
        actions.push({ call: "axe", args: [where, scheme] });
      }
      if (switchable) {
        actions.push({ scheme: schemes[0] });
      }
    };
    walk(actions, last);
    // Tab from the title, once over every control and no further: past the
    // last one a browser may take the focus into its own toolbar. The click
    // is where the next Tab starts from; a blur would leave that point at
    // the control that had the focus.
    actions.push({ click: "title" });
    for (let count = tabbable(); count > 0; count -= 1) {
      actions.push({ key: "Tab" }, { call: "focused", args: [] });
    }
    actions.push({ call: "keyboard", args: [] });
    axeIn(wanted);
    // The other language by the switch, at the step the words were taken.
    actions.push({ click: "language" }, { call: "language", args: [other, true] });
    if (last > 0) {
      actions.push({ click: "next" }, { call: "step", args: [1, "Next after the switch"] });
    }
    axeIn(`${other} by the switch`);
    return actions;
  }

  // The faults found, with what the page asked for; BACKGROUNDS are the
  // body's colours that earlier openings saw in each scheme, and the ones
  // seen here are returned for the next.
  function end(backgrounds) {
    const seen = Object.assign({}, backgrounds || {}, state.backgrounds);
    if (seen.light && seen.dark) {
      const message = `the dark scheme has the light one's background, ${seen.dark}`;
      check("the colour schemes", seen.light !== seen.dark, message);
    }
    const asked = window.performance.getEntriesByType("resource").map((entry) => entry.name);
    for (const url of [...asked, ...state.asked, ...named()]) {
      fault(state.language, `the page asked for ${url}`);
    }
    return { faults: faults.slice(), backgrounds: seen };
  }

  window.memoryPageChecks = { plan, opened, step, language, focused, keyboard, axe, end };
  watch();
})();
