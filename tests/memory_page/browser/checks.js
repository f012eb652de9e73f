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

  // Each language the page speaks, and a few of its words in it: those
  // that say what a pointer P points at.
  const LANGUAGES = {
    "pt-BR": {
      previous: "← Anterior",
      next: "Próximo →",
      counter: (n, m) => `passo ${n} de ${m}`,
      unconstructed: "ainda não construído",
      captures: { value: "é a cópia de", reference: "é a referência da lambda a" },
      arrow: (p, t) => `A seta vai de ${p} até ${t}.`,
      pastEnd: (p, t) => `${p} guarda o endereço logo depois do fim de ${t}:`,
      happens: (o) => `Por acaso ${o} fica nesse endereço`,
      function: (p, f) => `${p} guarda o endereço da função ${f}`,
      noAddress: "não pode usar de jeito nenhum",
      returned: (f, v) => `A função ${f} retornou ${v}.`,
      made: (by, n) => `${by} deu um bloco de ${n} byte`,
      line: (n) => `na linha ${n}`,
      unreadable: "não pode ser lida neste passo: aqui o compilador não guarda o valor dela (eliminada pela otimização)",
    },
    en: {
      previous: "← Previous",
      next: "Next →",
      counter: (n, m) => `step ${n} of ${m}`,
      unconstructed: "not constructed yet",
      captures: { value: "is the lambda's own copy of", reference: "is the lambda's reference to" },
      arrow: (p, t) => `The arrow goes from ${p} to ${t}.`,
      pastEnd: (p, t) => `${p} holds the address just past the end of ${t}:`,
      happens: (o) => `${o} happens to lie at that address`,
      function: (p, f) => `${p} holds the address of the function ${f}`,
      noAddress: "cannot use at all",
      returned: (f, v) => `${f} returned ${v}.`,
      made: (by, n) => `${by} gave a block of ${n} byte`,
      line: (n) => `, line ${n}`,
      unreadable: "cannot be read at this step: the compiler keeps no value of it here (optimised out)",
    },
  };
  const CONTROLS = ["language", "previous", "next", "slider", "play", "pace", "bytes"];

  const faults = [];
  const state = { language: null, words: null, reached: {}, backgrounds: {}, asked: [], types: new Map(),
    run: null, runs: [], column: "", joint: null };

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

  // On a page of several machines each run has a column, whose elements'
  // ids end in its number: the run checked is state.run, in the column
  // whose ids end in state.column ("" on a page of one run).
  const RUN_IDS = /#(regions|arrows|notes|pointers|output|machine|right|memory|memory-panel|wine-note|byte-order|announcement)(?![\w-])/g;
  function own(selector) {
    return selector.replace(RUN_IDS, (found) => found + state.column);
  }

  function ownElement(id) {
    return document.getElementById(id + state.column);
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
    return state.run;
  }

  // The run the page holds, read by the suite's own code once the page is
  // drawn (no longer busy): page.py stores it gzipped in base64, beside the
  // format the page reads, which must be the run's own.
  async function read() {
    await new Promise((resolve) => {
      const drawn = () => !document.body.hasAttribute("aria-busy");
      if (drawn()) {
        resolve();
        return;
      }
      const watcher = new MutationObserver(() => {
        if (drawn()) {
          watcher.disconnect();
          resolve();
        }
      });
      watcher.observe(document.body, { attributes: true });
    });
    const holder = document.getElementById("trace");
    if (!holder || holder.type !== "application/gzip") {
      fault("the trace", `the page holds no gzipped trace, but ${holder ? holder.type : "no element"}`);
      return null;
    }
    const text = atob(holder.textContent);
    const packed = Uint8Array.from(text, (character) => character.charCodeAt(0));
    const stream = new Response(packed).body.pipeThrough(new DecompressionStream("gzip"));
    const stored = JSON.parse(await new Response(stream).text());
    // A page of several machines holds a run of each.
    const runs = Array.isArray(stored) ? stored : [stored];
    const reads = Number(holder.dataset.format);
    for (const run of runs) {
      if (run.format !== reads) {
        fault("the trace", `its format is ${run.format}, and the page reads format ${reads}`);
        return null;
      }
    }
    return runs;
  }

  // The page's steps: the run's, or the most any of its runs takes.
  function total() {
    return Math.max(...state.runs.map((run) => run.steps.length));
  }

  function nextOf(run, index) {
    const change = run.steps[index];
    return change.line !== null && change.line !== undefined ? change.line : change.at;
  }

  function sameList(a, b) {
    return a.length === b.length && a.every((item, i) => item === b[i]);
  }

  // The run's memory at each step, put back together from the trace by the
  // suite's own code: what the page must show.
  // Each run's steps, by the run.
  const replays = new Map();

  function replay(run, index) {
    if (!replays.has(run)) {
      replays.set(run, []);
    }
    const done = replays.get(run);
    if (done[index]) {
      return done[index];
    }
    const before = index > 0 ? replay(run, index - 1) : null;
    // stored: each byte's last store, as the index of its step and 1.
    const now = before
      ? {
          live: new Set(before.live),
          bytes: new Map([...before.bytes].map(([id, bytes]) => [id, bytes.slice()])),
          stored: new Map([...before.stored].map(([id, bytes]) => [id, bytes.slice()])),
          declared: new Set(before.declared),
          freed: new Map(before.freed),
          classes: new Map(before.classes),
          sizes: new Map(before.sizes),
          texts: new Map(before.texts),
          stack: before.stack,
          output: before.output,
          input: before.input,
        }
      : { live: new Set(), bytes: new Map(), stored: new Map(), declared: new Set(), freed: new Map(),
          sizes: new Map(), texts: new Map(), classes: new Map(), stack: [], output: "", input: "" };
    const change = run.steps[index];
    const fill = (id, offset, size) => {
      const flags = now.stored.get(id);
      if (flags) {
        flags.fill(index + 1, offset, Math.min(flags.length, offset + size));
      }
    };
    for (const id of change.enter || []) {
      const object = run.objects[id];
      now.live.add(id);
      if (object.bytes !== undefined) {
        const bytes = Uint8Array.from(object.bytes.match(/../g) || [], (pair) => parseInt(pair, 16));
        now.bytes.set(id, bytes);
        const whole = ["static", "global", "literal", "parameter", "closure", "argument"].includes(object.kind);
        now.stored.set(id, new Int32Array(bytes.length).fill(whole ? index + 1 : 0));
      }
      if (object.text !== undefined) {
        now.texts.set(id, object.text);
      }
    }
    for (const id of change.leave || []) {
      now.live.delete(id);
    }
    if (change.stack) {
      for (const id of [...now.live]) {
        const object = run.objects[id];
        if (object.frame !== undefined && object.kind !== "block" && !change.stack.includes(object.frame)) {
          now.live.delete(id);
        }
      }
      now.stack = change.stack;
    }
    for (const [id, size, text] of change.resized || []) {
      const stored = now.stored.get(id) || new Int32Array(0);
      now.sizes.set(id, size);
      now.bytes.set(id, Uint8Array.from(text.match(/../g) || [], (pair) => parseInt(pair, 16)));
      const flags = new Int32Array(size);
      flags.set(stored.subarray(0, size));
      now.stored.set(id, flags);
    }
    for (const [from, to, size] of change.moved || []) {
      if (now.stored.has(from) && now.stored.has(to)) {
        now.stored.get(to).set(now.stored.get(from).subarray(0, Math.min(size, now.stored.get(to).length)));
      }
    }
    for (const [id, offset, text] of change.bytes || []) {
      const bytes = now.bytes.get(id);
      const data = text.match(/../g).map((pair) => parseInt(pair, 16));
      bytes.set(data.slice(0, bytes.length - offset), offset);
      fill(id, offset, data.length);
    }
    for (const [id, offset, size] of change.stored || []) {
      fill(id, offset, size);
    }
    for (const id of change.declared || []) {
      now.declared.add(id);
    }
    for (const id of change.freed || []) {
      now.freed.set(id, index);
      now.live.delete(id);
    }
    for (const id of change.gone || []) {
      now.freed.delete(id);
    }
    for (const [id, text] of change.texts || []) {
      now.texts.set(id, text);
    }
    for (const [id, typeIndex] of change.dynamic || []) {
      now.classes.set(id, typeIndex);
    }
    for (const [kind, text] of change.output || []) {
      now.output += text;
      if (kind === "in") {
        now.input += text;
      }
    }
    done[index] = now;
    return now;
  }

  function startOf(object) {
    return BigInt("0x" + object.address);
  }

  function lengthOf(run, now, id) {
    const bytes = now.bytes.get(id);
    return bytes ? bytes.length : run.objects[id].size || 0;
  }

  // The object the page draws whose bytes hold ADDRESS, and how far in.
  function holder(run, now, address) {
    for (const id of now.live) {
      const object = run.objects[id];
      if (object.address === undefined || (object.kind === "block" && object.owner !== "program")) {
        continue;
      }
      const start = startOf(object);
      if (address >= start && address < start + BigInt(lengthOf(run, now, id))) {
        return { id, offset: Number(address - start) };
      }
    }
    return null;
  }

  function numberAt(run, bytes, offset, size) {
    let value = 0n;
    const little = run.machine.byte_order !== "big";
    for (let i = 0; i < size; i++) {
      value = (value << 8n) | BigInt(bytes[little ? offset + size - 1 - i : offset + i]);
    }
    return value;
  }

  // The element or field of a type that starts at OFFSET and has SIZE
  // bytes: its path (v[2], pt.y), or null where there is none.
  function pathAt(run, typeIndex, offset, size, path) {
    const described = run.types[typeIndex];
    if (offset === 0 && size === described.size && path !== "") {
      return path;
    }
    if (described.kind === "array") {
      const width = run.types[described.element].size;
      const index = Math.floor(offset / width);
      if (width > 0 && index < described.count) {
        return pathAt(run, described.element, offset - index * width, size, `${path}[${index}]`);
      }
    } else if (described.kind === "struct" || described.kind === "union") {
      for (const field of described.fields) {
        const width = run.types[field.type].size;
        if (offset >= field.offset && offset + size <= field.offset + width) {
          const found = pathAt(run, field.type, offset - field.offset, size,
            field.base ? path : `${path}.${field.name}`);
          if (found !== null) {
            return found;
          }
        }
      }
    }
    return offset === 0 && size === described.size ? path : null;
  }

  // Every path of a type's parts that start at OFFSET and have SIZE bytes: a
  // struct whose first field is as big as itself has two (l._M_impl,
  // l._M_impl._M_node).
  function pathsAt(run, typeIndex, offset, size, path, found) {
    const described = run.types[typeIndex];
    if (offset === 0 && size === described.size && path !== "") {
      found.push(path);
    }
    if (described.kind === "array") {
      const width = run.types[described.element].size;
      const index = Math.floor(offset / width);
      if (width > 0 && index < described.count) {
        pathsAt(run, described.element, offset - index * width, size, `${path}[${index}]`, found);
      }
    } else if (described.kind === "struct" || described.kind === "union") {
      for (const field of described.fields) {
        const width = run.types[field.type].size;
        if (offset >= field.offset && offset + size <= field.offset + width) {
          pathsAt(run, field.type, offset - field.offset, size, field.base ? path : `${path}.${field.name}`, found);
        }
      }
    }
    if (found.length === 0 && offset === 0 && size === described.size) {
      found.push(path);
    }
    return found;
  }

  // The pointers among the first END bytes of a type, views' own aside:
  // pointers to data, and with CODE to functions too.
  function pointersIn(run, typeIndex, base, found, end, code = false) {
    const described = run.types[typeIndex];
    if (base >= end) {
      return found;
    }
    if (described.kind === "pointer" && (code || !described.function)) {
      if (base + described.size <= end) {
        found.push(base);
      }
    } else if (described.kind === "array" && !described.view) {
      const width = run.types[described.element].size;
      for (let i = 0; i < described.count && base + i * width < end; i++) {
        pointersIn(run, described.element, base + i * width, found, end, code);
      }
    } else if ((described.kind === "struct" || described.kind === "union") && !described.view) {
      for (const field of described.fields.filter((field) => field.bits === undefined)) {
        pointersIn(run, field.type, base + field.offset, found, end, code);
      }
    }
    return found;
  }

  // The part of a type one level down that holds OFFSET, as { offset, type }.
  function partIn(run, typeIndex, offset) {
    const described = run.types[typeIndex];
    if (described.kind === "array") {
      const width = run.types[described.element].size;
      const index = width > 0 ? Math.floor(offset / width) : described.count;
      return index < described.count ? { offset: index * width, type: described.element } : null;
    }
    if (described.kind === "struct" || described.kind === "union") {
      const field = described.fields.find((inner) =>
        offset >= inner.offset && offset < inner.offset + run.types[inner.type].size);
      return field ? { offset: field.offset, type: field.type } : null;
    }
    return null;
  }

  // The type of the pointer that starts at OFFSET of a type.
  function pointerAt(run, typeIndex, offset) {
    const inner = partIn(run, typeIndex, offset);
    return inner ? pointerAt(run, inner.type, offset - inner.offset) : typeIndex;
  }

  // Whether two of the trace's types lay out their bytes alike (const and
  // typedefs aside).
  function alike(run, a, b, depth = 0) {
    const x = run.types[a];
    const y = run.types[b];
    if (a === b || (x.kind === y.kind && x.size === y.size && !["array", "struct", "union"].includes(x.kind))) {
      return true;
    }
    if (x.kind !== y.kind || x.size !== y.size) {
      return false;
    }
    if (x.kind === "array") {
      return x.count === y.count && alike(run, x.element, y.element, depth + 1);
    }
    return x.fields.length === y.fields.length && x.fields.every((field, i) => field.name === y.fields[i].name &&
      field.offset === y.fields[i].offset && (depth > 4 || alike(run, field.type, y.fields[i].type, depth + 1)));
  }

  // The part OFFSET bytes into an object that a pointer to the type POINTS
  // points at: the outermost part that starts there and is of that type,
  // else the innermost one there (TYPED says which); in a block, which has
  // the type of its pointers, the bytes of that type there.
  function partAimed(run, id, offset, points) {
    const object = run.objects[id];
    const known = points !== undefined;
    if (object.type === undefined) {
      return { offset, size: known ? run.types[points].size : 1, typed: known };
    }
    let typeIndex = object.type;
    // A block the trace types holds as many of that type as fit: the one
    // OFFSET falls in.
    const each = run.types[typeIndex].size;
    let start = object.kind === "block" && each > 0 ? Math.floor(offset / each) * each : 0;
    for (;;) {
      if (known && start === offset && alike(run, typeIndex, points)) {
        return { offset: start, size: run.types[typeIndex].size, typed: true };
      }
      const inner = partIn(run, typeIndex, offset - start);
      if (!inner) {
        return { offset: start, size: run.types[typeIndex].size, typed: false };
      }
      start += inner.offset;
      typeIndex = inner.type;
    }
  }

  // The line of the source that gave the SIZE bytes at OFFSET of object ID
  // their value by step INDEX: the one before the last step that stored
  // into them, or that brought the object in.
  function givenLine(run, index, id, offset, size) {
    for (let at = index; at > 0; at -= 1) {
      const change = run.steps[at];
      const hit = (object, start, length) => object === id && start < offset + size && offset < start + length;
      if ((change.bytes || []).some(([object, start, text]) => hit(object, start, text.length / 2)) ||
          (change.stored || []).some(([object, start, length]) => hit(object, start, length)) ||
          (change.enter || []).includes(id)) {
        return run.steps[at - 1].line;
      }
    }
    return null;
  }

  // The names the code of a line uses: not in its comments or strings,
  // nor members after . or ->.
  function namesOn(run, line) {
    const text = line ? run.source.split("\n")[line - 1] || "" : "";
    const code = text.replace(/\/\/.*|\/\*.*?\*\//g, " ").replace(/"([^"\\]|\\.)*"|'([^'\\]|\\.)*'/g, " ");
    const names = new Set();
    const word = /[A-Za-z_][A-Za-z0-9_]*/g;
    for (let found = word.exec(code); found; found = word.exec(code)) {
      const before = code.slice(0, found.index).trimEnd();
      if (!before.endsWith(".") && !before.endsWith("->")) {
        names.add(found[0]);
      }
    }
    return names;
  }

  function nameOf(object) {
    const found = /[A-Za-z_][A-Za-z0-9_]*/.exec(object.name || object.label || "");
    return found ? found[0] : null;
  }

  // What the pointer at OFFSET of the object ID, of the trace's type
  // POINTER, that holds VALUE at step INDEX is taken to point at: the part
  // its type says of the object there ({ kind: "part", id, start, size }),
  // or the place just past the end of a variable's array ({ kind: "past",
  // id, there }) where that array ends where another object starts, and
  // the type fits only the array, or fits both or neither and the line
  // that gave the pointer its value names the array or not the other; null
  // for nothing drawn.
  function aimOf(run, now, index, pointer) {
    const points = run.types[pointer.type].target;
    const inside = holder(run, now, pointer.value);
    const ends = [...now.live].filter((id) => {
      const object = run.objects[id];
      return object.type !== undefined && run.types[object.type].kind === "array" &&
        !["literal", "argument", "block"].includes(object.kind) &&
        startOf(object) + BigInt(lengthOf(run, now, id)) === pointer.value;
    });
    if (!inside) {
      return ends.length > 0 ? { kind: "past", id: ends[0], there: null } : null;
    }
    const part = partAimed(run, inside.id, inside.offset, points);
    const there = { kind: "part", id: inside.id, start: startOf(run.objects[inside.id]) + BigInt(part.offset),
      size: part.size };
    if (ends.length === 0) {
      return there;
    }
    const array = run.objects[ends[0]];
    const elements = [];
    for (let at = run.types[array.type]; at.kind === "array"; at = run.types[at.element]) {
      elements.push(at.element);
    }
    const fitsEnd = points === undefined || elements.some((element) => alike(run, element, points));
    const fitsThere = points === undefined || part.typed;
    let past = fitsEnd;
    if (fitsEnd === fitsThere) {
      const names = namesOn(run, givenLine(run, index, pointer.id, pointer.offset, run.machine.pointer_bytes));
      past = !(names.has(nameOf(run.objects[inside.id])) && !names.has(array.name));
    }
    return past ? { kind: "past", id: ends[0], there } : there;
  }

  // How the page names what an element shows: a part by its path, a box
  // by its label; null for a fold.
  function labelShown(element) {
    if (element.classList.contains("box")) {
      return element.dataset.label;
    }
    return element.dataset.path || null;
  }

  // Where the std::vectors and std::strings among a type's bytes keep the
  // address of their blocks.
  function viewPointersIn(run, typeIndex, base, found) {
    const described = run.types[typeIndex];
    if (described.view) {
      found.push(base + (described.view.kind === "vector" ? described.view.start : described.view.pointer));
    } else if (described.kind === "array") {
      const width = run.types[described.element].size;
      for (let i = 0; i < Math.min(described.count, 64); i++) {
        viewPointersIn(run, described.element, base + i * width, found);
      }
    } else if (described.kind === "struct" || described.kind === "union") {
      for (const field of described.fields.filter((field) => field.bits === undefined)) {
        viewPointersIn(run, field.type, base + field.offset, found);
      }
    }
    return found;
  }

  // The step each object came in.
  function enteredAt(run, id) {
    return run.steps.findIndex((change) => (change.enter || []).includes(id));
  }

  // The step of the last store into some bytes of an object; -1 for none.
  function lastStore(now, id, offset, size) {
    const stored = now.stored.get(id);
    return stored ? Math.max(0, ...stored.subarray(offset, offset + size)) - 1 : -1;
  }

  // The freed block, freed last before step BEFORE, that held ADDRESS: what a
  // pointer given ADDRESS before a new block was made there points at.
  function freedHolding(run, now, address, before) {
    let found;
    for (const [id, at] of now.freed) {
      const object = run.objects[id];
      if (at <= before && address >= startOf(object) && address < startOf(object) + BigInt(object.size) &&
          (found === undefined || at > now.freed.get(found))) {
        found = id;
      }
    }
    return found;
  }

  function derives(run, derived, base) {
    const plain = (name) => name.replace(/^((const|volatile) )+/, "");
    if (plain(run.types[derived].name) === plain(run.types[base].name)) {
      return true;
    }
    return (run.types[derived].fields || []).some((field) => field.base && derives(run, field.type, base));
  }

  // What a pointer to TARGET finds in a block: the class of the block's own
  // object, as the trace read it from the vtable, once the program stored
  // the vtable's address there and where it is TARGET or derived from it.
  function classIn(run, now, block, target) {
    const own = now.classes.get(block);
    const width = run.machine.pointer_bytes;
    if (own === undefined || !run.types[target].polymorphic ||
        !now.stored.get(block).subarray(0, width).some(Boolean) || !derives(run, own, target)) {
      return target;
    }
    return own;
  }

  // Where an arrow's shape starts, in the window: its first point.
  // The memory scrolls in its own panel on a wide screen, and with the page
  // on a narrow one: each is scrolled to bring the point to its middle.
  function firstPoint(shape) {
    const point = shape.getPointAtLength(0);
    const panel = ownElement("right");
    const inPanel = point.matrixTransform(shape.getScreenCTM());
    const rect = panel.getBoundingClientRect();
    panel.scrollTop += inPanel.y - (rect.top + rect.height / 2);
    panel.scrollLeft += inPanel.x - (rect.left + rect.width / 2);
    const memory = ownElement("memory");
    const inMemory = point.matrixTransform(shape.getScreenCTM());
    const shown = memory.getBoundingClientRect();
    memory.scrollLeft += inMemory.x - (shown.left + shown.width / 2);
    // In one column the source stays at the top, over what scrolls under
    // it: the middle of the window below it.
    const source = document.getElementById("source-panel");
    const covered = window.getComputedStyle(source).position === "sticky"
      ? document.getElementById("controls").offsetHeight + source.offsetHeight : 0;
    const before = point.matrixTransform(shape.getScreenCTM());
    window.scrollBy(before.x - window.innerWidth / 2, before.y - (covered + window.innerHeight) / 2);
    return point.matrixTransform(shape.getScreenCTM());
  }

  // A variable's char array, once stored into, reads as its text up to its
  // first '\0' (printable text only: the page escapes the rest).
  function checkTexts(where, run, now) {
    for (const id of now.live) {
      const object = run.objects[id];
      const described = object.type !== undefined && run.types[object.type];
      const bytes = now.bytes.get(id);
      if (!described || described.kind !== "array" || run.types[described.element].kind !== "char" ||
          object.kind === "block" || !bytes || !now.stored.get(id).some(Boolean)) {
        continue;
      }
      const end = bytes.indexOf(0);
      const text = [...bytes.subarray(0, end < 0 ? bytes.length : end)];
      if (end < 0 || text.length > 200 || text.some((byte) => byte < 32 || byte > 126 || byte === 34 || byte === 92)) {
        continue;
      }
      const box = document.querySelector(own(`#regions .box[data-id="${id}"]`));
      const value = box && box.querySelector(".facts dd.value");
      const wanted = `"${String.fromCharCode(...text)}"`;
      check(where, !box || (value && value.textContent === wanted),
        `${object.name} reads ${show(value && value.textContent)}, not its text ${wanted}`);
    }
  }

  // On a wide screen, where the source and the memory scroll in their own
  // panels, the line that runs next is in sight in the source, and the first
  // byte the step changed in the memory, both within the window.
  function checkInSight(where) {
    const panel = ownElement("right");
    const seen = (element, container) => {
      const shown = element.getBoundingClientRect();
      const within = container.getBoundingClientRect();
      return shown.top >= Math.max(within.top, 0) - 1 && shown.top < Math.min(within.bottom, window.innerHeight);
    };
    const next = document.querySelector("#source .line.next");
    check(where, !next || seen(next, document.getElementById("source")),
      `the line that runs next, ${next && next.dataset.line}, is out of sight`);
    const changed = document.querySelector(own("#regions .cell.changed, #regions .cell.stored, #regions .fold-marker.changed"));
    if (window.getComputedStyle(panel).overflowY === "auto") {
      check(where, !changed || seen(changed, panel),
        `the byte the step changed at ${changed && changed.dataset.address} is out of sight`);
    } else if (changed && state.runs.length < 2 && !document.body.classList.contains("no-bytes")) {
      // One column, the page scrolled: the byte below the source, which
      // stays at the top.
      const shown = changed.getBoundingClientRect();
      const below = document.getElementById("source-panel").getBoundingClientRect().bottom;
      check(where, shown.top >= below - 1 && shown.bottom <= window.innerHeight + 1,
        `the byte the step changed at ${changed.dataset.address} is out of sight, under the source or below the window`);
    }
  }

  // What the page shows at this moment, as the checks need it.
  function snapshot() {
    const text = (id) => document.getElementById(id).textContent;
    const ownText = (id) => ownElement(id).textContent;
    const lines = (mark) =>
      [...document.querySelectorAll("#source .line." + mark)].map((line) => Number(line.dataset.line));
    const announcement = ownElement("announcement");
    return {
      counter: text("counter"),
      next: lines("next"),
      ran: lines("ran"),
      frames: [...document.querySelectorAll(own("#regions .frame"))].map((frame) => ({
        id: Number(frame.dataset.frame),
        function: frame.dataset.function,
      })),
      output: ownText("output"),
      input: [...document.querySelectorAll(own("#output .input"))].map((part) => part.textContent).join(""),
      announcement: announcement.textContent,
      announced: Boolean(
        announcement.closest("[aria-live=polite], [aria-live=assertive], [role=status], [role=alert]"),
      ),
      byteOrder: ownText("byte-order"),
      wineNoteShown: !ownElement("wine-note").hidden,
      ended: [...document.querySelectorAll(own("#notes .ended"))].map((item) => item.textContent).join(" "),
      sentences: new Map([...document.querySelectorAll(own("#pointers li"))].map((item) => [item.dataset.from, item])),
    };
  }

  // The line that ran at a step: the step before's next line, unless the
  // step called a function or stopped midway.
  function ranAt(run, index) {
    const change = run.steps[index];
    if (index === 0 || change.at !== undefined) {
      return null;
    }
    const now = replay(run, index).stack;
    const then = replay(run, index - 1).stack;
    if (now.length > 0 && !then.includes(now[now.length - 1])) {
      return null;
    }
    return run.steps[index - 1].line;
  }

  // Each box the page draws: its object's bytes in its cells, at their
  // addresses, its parts named as its type says, in its frame.
  function checkBoxes(where, run, index, now) {
    const change = run.steps[index];
    const shown = new Map([...document.querySelectorAll(own("#regions .box"))].map((box) => [Number(box.dataset.id), box]));
    for (const id of now.live) {
      const object = run.objects[id];
      const box = shown.get(id);
      const name = object.name || object.label || `the block at ${object.address}`;
      if (object.kind === "block" && object.owner !== "program") {
        check(where, !box, `the library's block at ${object.address} is drawn as the program's`);
        continue;
      }
      if (object.address === undefined) {
        if (object.kind === "register" || object.kind === "optimized-out") {
          checkNoMemory(where, now, id, box);
        }
        continue;
      }
      if (!box) {
        fault(where, `no box for ${name} at ${object.address}`);
        continue;
      }
      check(where, box.dataset.address === object.address, `${name}'s box is at ${box.dataset.address}`);
      if (object.kind === "block") {
        // new and new[] told apart, as any other maker.
        const title = box.querySelector(".name").textContent;
        const maker = new RegExp(`(^|\\s)${object.by.replace(/[[\]]/g, "\\$&")}(?![\\w[])`);
        check(where, maker.test(title), `${name}'s title ${show(title)} does not name ${object.by}`);
      }
      if (object.name || object.label) {
        check(where, box.dataset.label === (object.name || object.label), `${name}'s box is labelled ${box.dataset.label}`);
      }
      check(where, !box.classList.contains("freed"), `${name} is drawn as freed`);
      if (object.frame !== undefined && object.kind !== "block") {
        const frame = box.closest(".frame");
        check(where, frame && Number(frame.dataset.frame) === object.frame,
          `${name}'s box is not in the frame of ${run.frames[object.frame]}`);
      }
      const bytes = now.bytes.get(id);
      if (!bytes) {
        continue;
      }
      const start = startOf(object);
      const changed = new Set();
      if (!(change.enter || []).includes(id)) {
        for (const [changedId, offset, text] of change.bytes || []) {
          for (let i = 0; changedId === id && i < text.length / 2; i++) {
            changed.add(offset + i);
          }
        }
      }
      let drawn = 0;
      const cells = new Set();
      for (const cell of box.querySelectorAll(".cell")) {
        const offset = Number(BigInt("0x" + cell.dataset.address) - start);
        const byte = cell.querySelector(".byte").textContent;
        drawn += 1;
        cells.add(offset);
        if (offset < 0 || offset >= bytes.length) {
          fault(where, `${name}'s box has a cell at ${cell.dataset.address}, outside its bytes`);
          continue;
        }
        const wanted = bytes[offset].toString(16).padStart(2, "0");
        check(where, byte === wanted, `${name}'s cell +${offset} shows ${byte}, not ${wanted}`);
        check(where, cell.classList.contains("changed") === changed.has(offset),
          `${name}'s cell +${offset} is ${changed.has(offset) ? "not " : ""}marked changed`);
      }
      const markers = [...box.querySelectorAll(".fold-marker[data-size]")];
      const folded = markers.reduce((sum, marker) => sum + Number(marker.dataset.size), 0);
      check(where, drawn + folded === bytes.length,
        `${name}'s box draws ${drawn} cells and folds ${folded} bytes of its ${bytes.length}`);
      // What the step changed stays in sight; where it touched more than a
      // few elements, those past the few may be folded, by a marker that
      // says so.
      const touchedBytes = new Set(changed);
      for (const [storedId, offset, size] of change.stored || []) {
        for (let i = 0; storedId === id && i < size; i++) {
          touchedBytes.add(offset + i);
        }
      }
      for (const offset of changed) {
        const hiddenBy = markers.find((marker) => {
          const from = Number(BigInt("0x" + marker.dataset.address) - start);
          return offset >= from && offset < from + Number(marker.dataset.size);
        });
        const marked = touchedBytes.size > 8 && hiddenBy && hiddenBy.classList.contains("changed");
        check(where, offset >= bytes.length || cells.has(offset) || marked,
          `${name}'s byte +${offset}, which the step changed, is folded away`);
      }
      // The trace keeps an object's bytes up to its bound, all of which the
      // page draws, and says so of an object it keeps in part.
      const size = now.sizes.get(id) || (object.kind === "block" ? object.size : run.types[object.type].size);
      check(where, bytes.length === Math.min(size, run.limits.bytes),
        `${name} has ${bytes.length} bytes of its ${size} in the trace, whose bound is ${run.limits.bytes}`);
      const kept = box.querySelector(":scope > .note.kept");
      const number = new Intl.NumberFormat(state.language);
      if (bytes.length < size) {
        check(where, kept && kept.textContent.includes(number.format(bytes.length)) &&
          kept.textContent.includes(number.format(size)),
          `${name}'s box does not say that only ${bytes.length} of its ${size} bytes are drawn`);
      } else {
        check(where, !kept, `${name}'s box says it is drawn in part`);
      }
      for (const part of box.querySelectorAll(".part[data-path]")) {
        const partStart = BigInt("0x" + part.dataset.address);
        const size = Number(part.dataset.size);
        for (const cell of part.querySelectorAll(":scope > .cells > .cell")) {
          const address = BigInt("0x" + cell.dataset.address);
          check(where, address >= partStart && address < partStart + BigInt(size),
            `the part ${part.dataset.path} holds the cell at ${cell.dataset.address}, which is not its`);
        }
        if (object.kind !== "block" && object.kind !== "literal" && !part.classList.contains("view-part")) {
          const paths = pathsAt(run, object.type, Number(partStart - start), size, "", []);
          const wanted = paths.map((path) => (object.name || object.label) + path);
          check(where, wanted.includes(part.dataset.path),
            `the part ${part.dataset.path} at ${part.dataset.address} is ${wanted.length === 0 ? "no part" : wanted.join(" or ")}`);
        }
      }
      if (object.kind === "block" && object.type === undefined) {
        checkBlockType(where, run, now, id, box);
      } else if (object.type !== undefined) {
        checkBitFields(where, run, now, id, box);
      }
    }
    for (const [id, box] of shown) {
      const object = run.objects[id];
      if (object.kind === "block") {
        // Its own allocation's line, whatever block had its address before.
        const entered = enteredAt(run, id);
        const line = entered > 0 ? run.steps[entered - 1].line : run.steps[entered].line;
        const title = box.querySelector(".name").textContent;
        check(where, title.includes(LANGUAGES[state.language].line(line)),
          `the block at ${object.address} is titled ${show(title)}, not for its line ${line}`);
      }
      if (now.freed.has(id)) {
        check(where, box.classList.contains("freed") && !box.querySelector(".cell"),
          `the freed block at ${object.address} is drawn as if it held bytes`);
      } else if (!now.live.has(id)) {
        fault(where, `${object.name || object.address} is drawn, but is no longer in memory`);
      }
    }
    // Higher addresses above, in each frame and each region.
    for (const group of document.querySelectorAll(own("#regions .frame, #regions .region-body"))) {
      const boxes = [...group.querySelectorAll(":scope > .box[data-address]")];
      const tops = boxes.map((box) => box.getBoundingClientRect().top);
      const addresses = boxes.map((box) => BigInt("0x" + box.dataset.address));
      // A block freed and a block allocated since at its address both stand.
      check(where, addresses.every((address, i) => i === 0 || addresses[i - 1] >= address) &&
        tops.every((top, i) => i === 0 || tops[i - 1] <= top),
        "the boxes are not in address order, higher addresses above");
    }
  }

  // A variable kept in no memory: its value as the trace read it at this
  // step, or that it cannot be read here.
  function checkNoMemory(where, now, id, box) {
    const note = box ? box.querySelector(".note").textContent : "";
    const text = now.texts.get(id);
    if (typeof text === "string") {
      check(where, note.endsWith(`: ${text}`), `${box.dataset.name} says ${show(note)}, not its value ${text}`);
    } else {
      const wanted = LANGUAGES[state.language].unreadable;
      check(where, note === wanted, `${box ? box.dataset.name : id} says ${show(note)}, not ${show(wanted)}`);
    }
  }

  // Each bit field of an object's type, by path: where its bytes start, and
  // the field.
  function bitFieldsIn(run, typeIndex, base, path, found) {
    const described = run.types[typeIndex];
    if (described.kind === "array") {
      const width = run.types[described.element].size;
      for (let i = 0; i < Math.min(described.count, 64); i++) {
        bitFieldsIn(run, described.element, base + i * width, `${path}[${i}]`, found);
      }
    } else if ((described.kind === "struct" || described.kind === "union") && !described.view) {
      for (const field of described.fields) {
        if (field.bits !== undefined) {
          found.set(`${path}.${field.name}`, { offset: base + field.offset, field });
        } else {
          bitFieldsIn(run, field.type, base + field.offset, field.base ? path : `${path}.${field.name}`, found);
        }
      }
    }
    return found;
  }

  // A bit field's value, read here from its bytes by the suite's own code:
  // gdb counts its bits from its first byte, from the least significant bit
  // on a little-endian machine and from the most significant on a big-endian
  // one.
  function bitFieldValue(run, bytes, offset, field) {
    const span = Math.ceil((field.bit + field.bits) / 8);
    const held = numberAt(run, bytes, offset, span);
    const shift = run.machine.byte_order !== "big" ? field.bit : 8 * span - field.bit - field.bits;
    let value = (held >> BigInt(shift)) & ((1n << BigInt(field.bits)) - 1n);
    if (run.types[field.type].signed && value >> BigInt(field.bits - 1)) {
      value -= 1n << BigInt(field.bits);
    }
    return { value, span };
  }

  // Every bit field is drawn by name with its value, among the fields it
  // shares its bytes with, which are drawn once, and named by it.
  function checkBitFields(where, run, now, id, box) {
    const object = run.objects[id];
    const expected = bitFieldsIn(run, object.type, 0, "", new Map());
    const rows = [...box.querySelectorAll(".bit-field")];
    const bytes = now.bytes.get(id);
    const folded = box.querySelector(".fold-marker[data-size]");
    if (!folded) {
      check(where, rows.length === expected.size, `${object.name} draws ${rows.length} bit fields, not ${expected.size}`);
    }
    for (const row of rows) {
      const path = row.dataset.path.slice(object.name.length);
      const found = expected.get(path);
      if (!found) {
        fault(where, `${row.dataset.path} is drawn as a bit field`);
        continue;
      }
      const { value, span } = bitFieldValue(run, bytes, found.offset, found.field);
      const shown = row.querySelector(".part-value").textContent;
      const stored = now.stored.get(id).subarray(found.offset, found.offset + span).some(Boolean);
      const kind = run.types[found.field.type].kind;
      check(where, !stored || kind !== "int" || shown === String(value),
        `${row.dataset.path} shows ${show(shown)}, not ${value}`);
      const group = row.closest(".bit-group");
      const cells = new Set([...group.querySelectorAll(":scope > .cells > .cell")].map((cell) => cell.dataset.address));
      for (let i = 0; i < span; i++) {
        const address = (startOf(object) + BigInt(found.offset + i)).toString(16);
        check(where, cells.has(address), `${row.dataset.path}'s byte at ${address} is not among its group's cells`);
      }
    }
    for (const group of box.querySelectorAll(".bit-group")) {
      const shared = group.querySelector(".shared").textContent;
      for (const row of group.querySelectorAll(".bit-field")) {
        check(where, shared.includes(row.dataset.path),
          `the words on the bytes that ${row.dataset.path} shares do not name it: ${show(shared)}`);
      }
    }
  }

  // A heap block that a variable's pointer was given the start of since the
  // block was made is typed by such a pointer (by the class of its object,
  // for a class with a vtable) and named by it; a pointer given that
  // address before held an older block's, and neither types nor names it.
  function checkBlockType(where, run, now, id, box) {
    const object = run.objects[id];
    const entered = enteredAt(run, id);
    const start = startOf(object);
    // Each pointer by its label and the type it gives the block; two may
    // share a label (this, in a constructor and in its base's).
    const fresh = [];
    const stale = [];
    let viewed = false;
    for (const other of now.live) {
      const holder = run.objects[other];
      const bytes = now.bytes.get(other);
      if (holder.kind === "block" || holder.type === undefined || !bytes) {
        continue;
      }
      viewed = viewed || viewPointersIn(run, holder.type, 0, []).some((offset) =>
        numberAt(run, bytes, offset, run.machine.pointer_bytes) === start);
      for (const offset of pointersIn(run, holder.type, 0, [], bytes.length)) {
        const pointer = { offset, type: pointerAt(run, holder.type, offset) };
        const described = run.types[pointer.type];
        const last = lastStore(now, other, pointer.offset, described.size);
        if (numberAt(run, bytes, pointer.offset, described.size) !== start || last < 0 ||
            described.target === undefined || run.types[described.target].size === 0) {
          continue;
        }
        const label = holder.name + pathAt(run, holder.type, pointer.offset, described.size, "");
        if (last < entered) {
          stale.push(label);
          continue;
        }
        const element = classIn(run, now, id, described.target);
        const count = Math.floor((now.sizes.get(id) || object.size) / run.types[element].size);
        fresh.push([label, count === 1 ? run.types[element].name : `${run.types[element].name} [${count}]`]);
      }
    }
    const parts = [...box.querySelectorAll(".part[data-path]")].map((part) => part.dataset.path);
    const namedBy = (label) => parts.some((path) => path.startsWith(`${label}[`) || path.startsWith(`${label}->`) ||
      path === `*${label}` || path.startsWith(`(*${label})`));
    const labels = fresh.map(([label]) => label);
    const types = fresh.map(([, typed]) => typed);
    for (const label of stale) {
      check(where, !namedBy(label) || labels.includes(label),
        `the block at ${object.address} is named by ${label}, given its address before the block was made`);
    }
    if (fresh.length > 0 && !viewed) {
      const shown = box.querySelector("dd.type").textContent;
      check(where, types.includes(shown),
        `the block at ${object.address} is drawn as ${shown}, not as ${[...new Set(types)].join(" or ")}`);
      check(where, parts.length === 0 || labels.some(namedBy),
        `the block at ${object.address} is not named by ${labels.join(" or ")}`);
    }
  }

  // The element of a box that shows the SIZE bytes at START: the box for
  // the whole object, else its smallest part that holds them all (the
  // outermost of parts alike), or the marker of the fold that hides them.
  function targetOf(box, start, size) {
    if (start === BigInt("0x" + box.dataset.address) && size >= Number(box.dataset.size)) {
      return box;
    }
    let best = box;
    let bestSize = Infinity;
    for (const part of box.querySelectorAll(".part[data-address], .fold-marker[data-address]")) {
      const from = BigInt("0x" + part.dataset.address);
      const length = Number(part.dataset.size);
      if (start >= from && start + BigInt(size) <= from + BigInt(length) && length < bestSize) {
        best = part;
        bestSize = length;
      }
    }
    return best;
  }

  // The pointers of the objects drawn that the checks can type (a block's
  // pointers have the type the page gives the block), each with the value
  // it holds, if it holds one.
  function typedPointers(run, now) {
    const found = [];
    const width = run.machine.pointer_bytes;
    for (const id of now.live) {
      const object = run.objects[id];
      const bytes = now.bytes.get(id);
      if (!bytes || object.kind === "block" || object.type === undefined) {
        continue;
      }
      for (const offset of pointersIn(run, object.type, 0, [], bytes.length, true)) {
        const type = pointerAt(run, object.type, offset);
        found.push({
          id,
          offset,
          type,
          address: startOf(object) + BigInt(offset),
          name: (object.name || object.label) + pathAt(run, object.type, offset, width, ""),
          stored: now.stored.get(id).subarray(offset, offset + width).some(Boolean),
          value: numberAt(run, bytes, offset, width),
        });
      }
    }
    return found;
  }

  // Whether an aim is in a block the trace types as a library's node or
  // control block (a list's, a tree's, a shared_ptr's), which its pointers
  // reach by a base class and the page names in the container's words.
  function inLibraryNode(run, aim) {
    const held = aim && aim.kind === "part" && run.objects[aim.id];
    return Boolean(held && held.kind === "block" && held.type !== undefined && run.types[held.type].node);
  }

  // Each pointer's sentence says what the page takes it to point at: the
  // function, by its name; the part its type says, which its arrow goes to;
  // or the place past an array's end, and what happens to lie there.
  function checkSentences(where, run, index, now, sentences) {
    const said = LANGUAGES[state.language];
    const boxOf = (id) => document.querySelector(own(`#regions .box[data-id="${id}"]`));
    for (const pointer of typedPointers(run, now)) {
      const item = sentences.get(pointer.address.toString(16));
      if (!item || !pointer.stored || pointer.value === 0n) {
        continue;
      }
      const text = item.textContent;
      const wants = (words) => check(where, text.includes(words), `${pointer.name}'s sentence ${show(text)} does not say ${show(words)}`);
      if (run.types[pointer.type].function) {
        const named = (run.functions || {})[pointer.value.toString(16)];
        if (named) {
          wants(said.function(pointer.name, named.name));
        }
        continue;
      }
      const aim = aimOf(run, now, index, pointer);
      const there = aim && (aim.kind === "part" ? aim : aim.there);
      const box = there && boxOf(there.id);
      const label = box && labelShown(targetOf(box, there.start, there.size));
      if (aim && aim.kind === "past") {
        wants(said.pastEnd(pointer.name, run.objects[aim.id].name));
        if (label) {
          wants(said.happens(label));
        }
      } else if (label && (inLibraryNode(run, aim) || aim.kind === "part" && now.freed.has(aim.id))) {
        // A library's node or control block is named in its own words
        // (checkRecordedBlocks), its pointers reaching it by a base class;
        // a freed block by the faults' notes.
        continue;
      } else if (label) {
        wants(said.arrow(pointer.name, label));
      }
    }
  }

  function checkArrows(where, run, index, now) {
    const arrows = [...document.querySelectorAll(own("#arrows .arrow"))];
    const width = run.machine.pointer_bytes;
    const from = new Set();
    const pointers = typedPointers(run, now).filter((pointer) => !run.types[pointer.type].function);
    const aims = new Map(pointers.map((pointer) =>
      [pointer.address.toString(16), pointer.stored ? aimOf(run, now, index, pointer) : null]));
    for (const arrow of arrows) {
      const pointer = BigInt("0x" + arrow.dataset.from);
      const value = BigInt("0x" + arrow.dataset.to);
      from.add(arrow.dataset.from);
      const source = holder(run, now, pointer);
      if (!source) {
        fault(where, `an arrow starts at ${arrow.dataset.from}, in no object drawn`);
        continue;
      }
      const held = numberAt(run, now.bytes.get(source.id), source.offset, width);
      check(where, held === value, `the arrow from ${arrow.dataset.from} goes to ${arrow.dataset.to}, ` +
        `but the pointer there holds ${held.toString(16)}`);
      const start = firstPoint(arrow.querySelector("path:not(.head)"));
      const startBox = document.elementFromPoint(start.x - 4, start.y);
      check(where, startBox && startBox.closest(".box") &&
        Number(startBox.closest(".box").dataset.id) === source.id,
        `the arrow from ${arrow.dataset.from} does not start at its pointer's box`);
      const valueShown = pointerValue(source.id, pointer, width);
      const shownRect = valueShown && valueShown.getBoundingClientRect();
      check(where, shownRect && start.x >= shownRect.left && start.x <= shownRect.right + 3 &&
        start.y >= shownRect.top && start.y <= shownRect.bottom,
      `the arrow from ${arrow.dataset.from} starts at (${start.x}, ${start.y}), not on its pointer's value`);
      let target = holder(run, now, value);
      let freed = [...now.freed.keys()].find((id) => {
        const object = run.objects[id];
        return value >= startOf(object) && value < startOf(object) + BigInt(object.size);
      });
      // A pointer given its address before the block there now was made
      // points into the block freed before it.
      if (target && run.objects[target.id].kind === "block" &&
          lastStore(now, source.id, source.offset, width) < enteredAt(run, target.id)) {
        const older = freedHolding(run, now, value, enteredAt(run, target.id));
        if (older !== undefined) {
          target = null;
          freed = older;
        }
      }
      const box = document.querySelector(own(`#regions .box[data-id="${target ? target.id : freed}"]`));
      if (!box) {
        fault(where, `the arrow from ${arrow.dataset.from} goes to ${arrow.dataset.to}, where no box is`);
        continue;
      }
      const tip = firstPoint(arrow.querySelector(".head"));
      const landed = document.elementFromPoint(tip.x, tip.y + 2);
      const aim = aims.get(arrow.dataset.from);
      if (aim) {
        // On the part the pointer's type says, and on none inside it.
        const wanted = aim.kind === "part" ? targetOf(box, aim.start, aim.size) : null;
        const on = landed && landed.closest(".part, .fold-marker, .box");
        // Into a freed block, drawn without its parts' values: on its box.
        const intoFreed = aim.kind === "part" && now.freed.has(aim.id);
        check(where, wanted && (on === wanted || (inLibraryNode(run, aim) || intoFreed) && on && on.closest(".box") === box),
          `the arrow from ${arrow.dataset.from} ends on ${on ? on.dataset.path || on.dataset.label || on.className : "nothing"}, ` +
            `not on ${wanted ? labelShown(wanted) || wanted.className : "nothing: its pointer is past an array's end"}`);
      } else {
        // A block's pointer, of the type the page gives the block: on a
        // part of the box that holds the address.
        const on = landed && box.contains(landed) ? landed.closest(".part[data-address], .fold-marker, .box") : null;
        const from = on ? BigInt("0x" + on.dataset.address) : 0n;
        check(where, on && value >= from && value < from + BigInt(on.dataset.size),
          `the arrow from ${arrow.dataset.from} ends on ${landed ? landed.className || landed.tagName : "nothing"}, ` +
            `not on a part of its box that holds ${arrow.dataset.to}`);
      }
    }
    window.scrollTo(0, 0);
    // Every pointer of a variable that holds the address of something drawn
    // has its arrow, but for one past an array's end; one that holds no
    // value yet has none.
    for (const pointer of pointers) {
      const shown = from.has(pointer.address.toString(16));
      const aim = aims.get(pointer.address.toString(16));
      if (!pointer.stored) {
        check(where, !shown, `${pointer.name} holds no address yet, but has an arrow`);
      } else if (aim && aim.kind === "past") {
        check(where, !shown, `${pointer.name} holds the address just past the end of ${run.objects[aim.id].name}, ` +
          "but has an arrow");
      } else if (aim) {
        check(where, shown, `${pointer.name} holds ${pointer.value.toString(16)}, with no arrow to it`);
      }
    }
  }

  // The element that shows the value of the pointer at AT in box ID: the
  // value of its own part, or of its box where it is the whole variable,
  // or the part or the fold that holds it where no value is written.
  function pointerValue(id, at, width) {
    const box = document.querySelector(own(`#regions .box[data-id="${id}"]`));
    if (!box) {
      return null;
    }
    if (BigInt("0x" + box.dataset.address) === at && Number(box.dataset.size) === width) {
      const value = box.querySelector(":scope > .facts dd.value");
      if (value && value.textContent !== "") {
        return value;
      }
    }
    const holding = [...box.querySelectorAll(".part[data-address], .fold-marker[data-address]")].filter((part) => {
      const from = BigInt("0x" + part.dataset.address);
      return at >= from && at + BigInt(width) <= from + BigInt(part.dataset.size);
    });
    const part = holding.sort((a, b) => Number(a.dataset.size) - Number(b.dataset.size))[0];
    if (!part) {
      return box;
    }
    const value = part.querySelector(":scope > .part-value");
    return value && value.textContent !== "" ? value : part;
  }

  // An arrow as drawn: its lane's x and its vertical span in the window,
  // read from its line, M x y H lane V y H x V y; its colour and its dash.
  function arrowShape(arrow) {
    const line = arrow.querySelector("path:not(.head)");
    const numbers = line.getAttribute("d").match(/-?[0-9.]+(?:e-?[0-9]+)?/g).map(Number);
    const matrix = line.getScreenCTM();
    const at = (x, y) => new window.DOMPoint(x, y).matrixTransform(matrix);
    const start = at(numbers[0], numbers[1]);
    const turn = at(numbers[2], numbers[3]);
    const style = window.getComputedStyle(line);
    return { from: arrow.dataset.from, lane: turn.x, top: Math.min(start.y, turn.y), bottom: Math.max(start.y, turn.y),
      colour: style.stroke, dash: style.strokeDasharray, arrow };
  }

  function channels(colour) {
    const [r, g, b] = colour.match(/[0-9.]+/g).map(Number);
    const linear = (c) => (c / 255 <= 0.03928 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  }

  function contrast(one, other) {
    const [a, b] = [channels(one), channels(other)].sort((x, y) => y - x);
    return (a + 0.05) / (b + 0.05);
  }

  // What the arrows' layout holds to, of any two arrows whose spans
  // overlap: never one lane; one whose span lies within the other's in the
  // nearer lane; in neighbouring lanes, another colour and another dash.
  // Past the first MOST_LANES - 1 lanes, the outermost takes every arrow
  // left, which may then share it.
  const MOST_LANES = 24;
  const ARROW_PAIRS = [
    ["share a lane", (a, b) => Math.abs(a.lane - b.lane) >= 1],
    ["nest the wrong way", (a, b) => !(a.top >= b.top && a.bottom <= b.bottom &&
      (a.top > b.top || a.bottom < b.bottom)) || a.lane < b.lane],
    ["look alike side by side", (a, b) => Math.abs(a.lane - b.lane) > 15 || (a.colour !== b.colour && a.dash !== b.dash)],
  ];

  // The lanes clear of every box and frame they pass; each arrow's colour
  // 3:1 against the page and the panel it is drawn on; and each pointer
  // lighting its arrows, and only those, under the mouse and with the
  // keyboard's focus, without moving a thing.
  function checkArrowLayout(where) {
    const shapes = [...document.querySelectorAll(own("#arrows .arrow"))].map(arrowShape);
    const lanes = [...new Set(shapes.map((shape) => Math.round(shape.lane)))].sort((a, b) => a - b);
    const shared = lanes.length >= MOST_LANES ? lanes[lanes.length - 1] : null;
    for (const [i, a] of shapes.entries()) {
      for (const b of shapes.slice(i + 1)) {
        if (a.bottom < b.top || b.bottom < a.top ||
          Math.round(a.lane) === shared && Math.round(b.lane) === shared) {
          continue;
        }
        for (const [name, holds] of ARROW_PAIRS) {
          check(where, holds(a, b) && holds(b, a), `the arrows from ${a.from} and ${b.from} ${name}`);
        }
      }
    }
    const edges = [...document.querySelectorAll(own("#regions .box, #regions .frame"))].map((made) => made.getBoundingClientRect());
    for (const shape of shapes) {
      const crossed = edges.find((edge) => edge.bottom > shape.top && edge.top < shape.bottom &&
        shape.lane >= edge.left - 3 && shape.lane <= edge.right + 3);
      check(where, !crossed, `the lane of the arrow from ${shape.from} runs along or through a box or a frame`);
    }
    const backgrounds = [document.body, ownElement("memory-panel")]
      .map((made) => window.getComputedStyle(made).backgroundColor);
    for (const shape of shapes) {
      for (const background of backgrounds) {
        check(where, contrast(shape.colour, background) >= 3,
          `the arrow from ${shape.from}, ${shape.colour}, is less than 3:1 against ${background}`);
      }
    }
    const before = document.activeElement;
    const regions = ownElement("regions");
    for (const shape of shapes) {
      const width = trace().machine.pointer_bytes;
      const box = [...regions.querySelectorAll(".box[data-address]")].find((made) => {
        const from = BigInt("0x" + made.dataset.address);
        const at = BigInt("0x" + shape.from);
        return at >= from && at < from + BigInt(made.dataset.size);
      });
      const value = box && pointerValue(Number(box.dataset.id), BigInt("0x" + shape.from), width);
      if (!value) {
        continue;
      }
      const holder = value.closest(".part[data-address], .fold-marker[data-address], .box");
      const place = JSON.stringify(box.getBoundingClientRect());
      const lit = () => shapes.filter((other) => other.arrow.classList.contains("lit")).map((other) => other.from);
      const thicker = () => parseFloat(window.getComputedStyle(shape.arrow.querySelector("path:not(.head)")).strokeWidth);
      const plain = thicker();
      const ways = [
        ["the mouse over", () => value.dispatchEvent(new window.PointerEvent("pointerover", { bubbles: true })),
          () => regions.dispatchEvent(new window.PointerEvent("pointerleave"))],
        ["the keyboard's focus on", () => holder.focus({ preventScroll: true }), () => holder.blur()],
      ];
      for (const [way, begin, finish] of ways) {
        begin();
        check(where, way !== "the keyboard's focus on" || document.activeElement === holder,
          `the pointer at ${shape.from} takes no keyboard focus`);
        const shown = lit();
        check(where, shown.includes(shape.from) && thicker() > plain,
          `with ${way} the pointer at ${shape.from}, its arrow is not lit`);
        const holderFrom = holder.dataset.address ? BigInt("0x" + holder.dataset.address) : null;
        const strays = shown.filter((from) => holderFrom === null || BigInt("0x" + from) < holderFrom ||
          BigInt("0x" + from) >= holderFrom + BigInt(holder.dataset.size || 0));
        check(where, strays.length === 0, `with ${way} the pointer at ${shape.from}, other arrows are lit: ${strays}`);
        check(where, JSON.stringify(box.getBoundingClientRect()) === place,
          `with ${way} the pointer at ${shape.from}, its box moves`);
        finish();
        check(where, lit().length === 0, `after ${way} the pointer at ${shape.from}, arrows stay lit`);
      }
    }
    if (before && before !== document.activeElement && before.focus) {
      before.focus({ preventScroll: true });
    }
  }

  // A variable whose declaration has not run, given a value by it: it does
  // not exist yet. Nothing is said of what its leftover bytes hold, no
  // arrow starts in them, no block is its; one of a class is not
  // constructed yet.
  function checkUnconstructed(where, run, now) {
    const said = LANGUAGES[state.language];
    const sentences = [...document.querySelectorAll(own("#pointers li[data-from]"))].map((item) => item.dataset.from);
    const arrows = [...document.querySelectorAll(own("#arrows .arrow"))].map((arrow) => arrow.dataset.from);
    const blockPaths = [...document.querySelectorAll(own("#regions .box[data-kind=block] .part[data-path]"))]
      .map((part) => part.dataset.path);
    for (const id of now.live) {
      const object = run.objects[id];
      const stored = now.stored.get(id);
      if (object.kind !== "local" || !object.given || now.declared.has(id) || !stored || stored.some(Boolean)) {
        continue;
      }
      const start = startOf(object);
      const end = start + BigInt(stored.length);
      const inside = (hex) => BigInt("0x" + hex) >= start && BigInt("0x" + hex) < end;
      check(where, !sentences.some(inside), `${object.name} is not constructed, but a sentence tells its bytes`);
      check(where, !arrows.some(inside), `${object.name} is not constructed, but an arrow starts in its bytes`);
      const owned = blockPaths.find((path) => [`${object.name}[`, `${object.name}.`, `${object.name}->`,
        `*${object.name}`, `(*${object.name})`].some((prefix) => path.startsWith(prefix)));
      check(where, owned === undefined, `${object.name} is not constructed, but a block is named ${owned}`);
      if (run.types[object.type].class) {
        const box = document.querySelector(own(`#regions .box[data-id="${id}"]`));
        const value = box && box.querySelector(".facts dd.value");
        check(where, value && value.textContent === said.unconstructed,
          `${object.name} is not constructed yet, but its value reads ${show(value && value.textContent)}`);
      }
    }
  }

  // The scalars within a type, each with its offset: a node's element, a
  // map's key and value.
  function scalarsIn(run, typeIndex, base, found) {
    const described = run.types[typeIndex];
    if (["int", "char", "bool", "enum"].includes(described.kind)) {
      found.push({ offset: base, described });
    } else if (described.kind === "struct" && !described.view) {
      for (const field of described.fields) {
        scalarsIn(run, field.type, base + field.offset, found);
      }
    }
    return found;
  }

  // The field of a type reached by NAMES, through its base classes.
  function fieldOf(run, typeIndex, names, base) {
    if (names.length === 0) {
      return { type: typeIndex, offset: base };
    }
    for (const field of run.types[typeIndex].fields || []) {
      if (field.name === names[0]) {
        return fieldOf(run, field.type, names.slice(1), base + field.offset);
      }
      if (field.base) {
        const found = fieldOf(run, field.type, names, base + field.offset);
        if (found) {
          return found;
        }
      }
    }
    return null;
  }

  // A heap block whose type the trace knows is drawn as that type, whole;
  // a node of a std::list or std::map, or a control block, with what it
  // holds (the element, the key and the value, the shared object) as the
  // numbers they are, in its heading and in its own part. Variables' types
  // are named as a learner writes them.
  function checkRecordedBlocks(where, run, now) {
    for (const id of now.live) {
      const object = run.objects[id];
      const box = document.querySelector(own(`#regions .box[data-id="${id}"]`));
      const shown = box && box.querySelector(".facts dd.type");
      if (!box || !shown) {
        continue;
      }
      if (object.kind !== "block") {
        const name = shown.textContent;
        check(where, !/std::__cxx11::|, std::allocator<|> >/.test(name),
          `${object.name}'s type is named ${show(name)}, not as a learner writes it`);
        continue;
      }
      if (object.type === undefined) {
        continue;
      }
      const described = run.types[object.type];
      const count = Math.floor(object.size / described.size);
      const wanted = count === 1 ? described.name : `${described.name} [${count}]`;
      check(where, shown.textContent === wanted, `the block at ${object.address} is drawn as ${show(shown.textContent)}, ` +
        `not ${show(wanted)}`);
      if (!described.node) {
        continue;
      }
      const storage = fieldOf(run, object.type, described.node === "control" ? ["_M_impl", "_M_storage"] : ["_M_storage"], 0);
      const bytes = now.bytes.get(id);
      const heading = box.querySelector(".name").textContent;
      for (const scalar of storage && bytes ? scalarsIn(run, storage.type, storage.offset, []) : []) {
        let number = numberAt(run, bytes, scalar.offset, scalar.described.size);
        if (scalar.described.signed && number >= 1n << BigInt(8 * scalar.described.size - 1)) {
          number -= 1n << BigInt(8 * scalar.described.size);
        }
        const text = String(number);
        check(where, new RegExp(`(^|[^0-9])${text}([^0-9]|$)`).test(heading),
          `the heading of the node at ${object.address} does not say it holds ${text}: ${show(heading)}`);
        const address = (startOf(object) + BigInt(scalar.offset)).toString(16);
        const part = box.querySelector(`.part.scalar[data-address="${address}"] .part-value`);
        check(where, part && part.textContent === text,
          `the node at ${object.address} shows ${show(part && part.textContent)} at ${address}, not ${text}`);
      }
    }
  }

  // A lambda's capture is drawn in its call's frame as another name for
  // its closure's member: the copy it holds, or the caller's variable;
  // never as a variable of its own.
  function checkCaptures(where, run, now) {
    const said = LANGUAGES[state.language];
    for (const id of now.live) {
      const object = run.objects[id];
      if (!object.capture) {
        continue;
      }
      const frame = document.querySelector(own(`#regions .frame[data-frame="${object.frame}"]`));
      if (!frame) {
        continue;
      }
      const line = [...frame.querySelectorAll(".reference")].find((item) => item.dataset.name === object.name);
      const box = [...frame.querySelectorAll(".box")].find((item) => item.dataset.name === object.name);
      check(where, !box, `the capture ${object.name} is drawn as a variable of its own`);
      const target = holder(run, now, BigInt("0x" + object.refers_to));
      const path = target && pathAt(run, run.objects[target.id].type, target.offset, run.types[object.type].size, "");
      const name = target && run.objects[target.id].name + (path || "");
      check(where, line && line.textContent.includes(said.captures[object.capture]) && name &&
        line.textContent.includes(name),
      `the capture ${object.name} reads ${show(line && line.textContent)}, not as captured by ${object.capture} ` +
        `in ${name}`);
    }
  }

  // The page as it is now must be step INDEX of its trace; on a page of
  // several machines, each run's own step of it in its column, a run that
  // has ended at its last.
  function step(index, how) {
    if (state.runs.length < 2) {
      runStep(index, how);
      return;
    }
    state.joint = index;
    // Each column in sight as the step left it, before any check scrolls.
    const each = (check) => state.runs.forEach((run, i) => {
      state.run = run;
      state.column = `-${i + 1}`;
      check(Math.min(index, run.steps.length - 1), `${run.machine.row}, ${how}`);
    });
    each((at, where) => checkInSight(`${state.language}, step ${at + 1} (${where})`));
    each((at, where) => runStep(at, where, false));
    state.run = state.runs[0];
    state.column = "";
    checkMachines(index, how);
    state.joint = null;
  }

  function runStep(index, how, inSight = true) {
    const where = `${state.language}, step ${index + 1} (${how})`;
    const run = trace();
    const change = run.steps[index];
    const now = replay(run, index);
    const shown = snapshot();
    state.asked.push(...named());
    const joint = state.joint === null ? index : state.joint;
    const counter = LANGUAGES[state.language].counter(joint + 1, total());
    check(where, shown.counter === counter, `the counter says ${show(shown.counter)}, not ${show(counter)}`);
    // The source marks the lines of every run drawn.
    const drawn = state.runs.map((each) => [each, Math.min(joint, each.steps.length - 1)]);
    for (const mark of ["next", "ran"]) {
      const lines = drawn.map(([each, at]) => (mark === "next" ? nextOf(each, at) : ranAt(each, at)));
      const wanted = [...new Set(lines.filter((line) => line !== null && line !== undefined))].sort((a, b) => a - b);
      check(where, sameList(shown[mark], wanted), `the line marked ${mark} is ${show(shown[mark])}, not ${show(wanted)}`);
    }
    if (inSight) {
      checkInSight(where);
    }
    checkTexts(where, run, now);
    const frames = shown.frames.map((frame) => frame.id);
    check(where, sameList(frames, now.stack), `the frames drawn are ${show(frames)}, not ${show(now.stack)}`);
    for (const frame of shown.frames) {
      check(where, frame.function === run.frames[frame.id], `frame ${frame.id} is named ${frame.function}`);
    }
    checkBoxes(where, run, index, now);
    // The arrows' checks scroll the panels to each point they look at:
    // the page is left as the step drew it, for the next action's checks.
    const scrolled = [...document.querySelectorAll(".right, .memory, #source")]
      .map((panel) => [panel, panel.scrollTop, panel.scrollLeft]);
    const windowAt = [window.scrollX, window.scrollY];
    checkArrows(where, run, index, now);
    checkArrowLayout(where);
    for (const [panel, top, left] of scrolled) {
      panel.scrollTop = top;
      panel.scrollLeft = left;
    }
    window.scrollTo(...windowAt);
    checkSentences(where, run, index, now, shown.sentences);
    checkUnconstructed(where, run, now);
    checkRecordedBlocks(where, run, now);
    checkCaptures(where, run, now);
    check(where, shown.output === now.output, `the output shows ${show(shown.output)}, not ${show(now.output)}`);
    check(where, shown.input === now.input, `the input shown is ${show(shown.input)}, not ${show(now.input)}`);
    const order = run.machine.byte_order + "-endian";
    check(where, shown.byteOrder.includes(order), `the byte order sentence does not say ${order}`);
    const windows = run.machine.system === "Windows";
    check(where, shown.wineNoteShown === windows, "the note on wine's timing is shown off a Windows row, or hidden on one");
    check(where, shown.announcement !== "" && shown.announced, "the step is not announced in a live region");
    for (const id of change.enter || []) {
      const object = run.objects[id];
      if (object.kind === "block" && object.owner === "program") {
        const said = LANGUAGES[state.language].made(object.by, object.size);
        check(where, shown.announcement.includes(said), `the step does not say ${show(said)}: ${show(shown.announcement)}`);
      }
    }
    for (const [frame, value] of change.returned || []) {
      const said = LANGUAGES[state.language].returned(run.frames[frame], value);
      check(where, shown.announcement.includes(said), `the step does not say ${show(said)}: ${show(shown.announcement)}`);
    }
    checkFaults(where, run, index);
    checkLeaks(where, run, index, now);
    if (index === run.steps.length - 1) {
      const ended = run.ended || {};
      const named = ended.signal || ended.exception;
      check(where, shown.ended !== "" && (!named || shown.ended.includes(ended.exception || ended.signal)),
        `the last step says ${show(shown.ended)} of how the program ended (${show(ended)})`);
      const at = ended.address_unknown ? LANGUAGES[state.language].noAddress : ended.address;
      check(where, at === undefined || shown.ended.includes(at),
        `the last step says ${show(shown.ended)}, not where the program faulted (${show(at)})`);
    }
  }

  // A page of several machines at its step JOINT: a column for each run,
  // headed by its machine, in the order memstep was given them; what
  // differs between the machines said once, and on each box of a type
  // whose size differs, with the size on each other machine; where the
  // runs part, said at that step and after, and nothing said before.
  function checkMachines(joint, how) {
    const where = `${state.language}, step ${joint + 1} (${how})`;
    const runs = state.runs;
    const rows = runs.map((run) => run.machine.row);
    runs.forEach((run, i) => {
      const heading = document.getElementById(`column-heading-${i + 1}`);
      check(where, heading && heading.textContent === run.machine.row,
        `column ${i + 1} is headed ${show(heading && heading.textContent)}, not ${run.machine.row}`);
    });
    const differences = document.getElementById("differences").textContent;
    const orders = new Set(runs.map((run) => run.machine.byte_order));
    check(where, orders.size === 1 || [...orders].every((order) => differences.includes(`${order}-endian`)),
      `${show(differences)} does not say the byte orders`);
    const pointers = new Set(runs.map((run) => run.machine.pointer_bytes));
    check(where, pointers.size === 1 || [...pointers].every((size) => differences.includes(`${size} bytes`)),
      `${show(differences)} does not say the pointers' sizes`);
    const sizes = runs.map((run) => new Map(run.types.map((described) => [described.name, described])));
    const sizeOn = (i, name) => {
      const described = sizes[i].get(name);
      return described && (described.kind === "pointer" ? runs[i].machine.pointer_bytes : described.size);
    };
    const differs = (name) => {
      const each = runs.map((_, i) => sizeOn(i, name));
      return each.every((size) => size !== undefined) && each.some((size) => size !== each[0]);
    };
    for (const [name, described] of sizes[0]) {
      if (described.kind !== "pointer" && differs(name)) {
        check(where, differences.includes(name), `${show(differences)} does not name ${name}`);
      }
    }
    runs.forEach((run, i) => {
      for (const box of document.querySelectorAll(`#regions-${i + 1} .box`)) {
        const type = box.querySelector(":scope > .facts dd.type");
        const name = type ? type.textContent : "";
        const elsewhere = box.querySelector(":scope > .facts dd.size-elsewhere");
        const label = `${run.machine.row}'s ${box.dataset.label || box.dataset.address}`;
        if (!differs(name)) {
          check(where, !elsewhere, `${label} says sizes elsewhere for its ${name}, the same on every machine`);
          continue;
        }
        check(where, elsewhere, `${label} does not say the size of its ${name} on the other machines`);
        runs.forEach((_, j) => {
          const said = `${sizeOn(j, name)} byte`;
          check(where, j === i || (elsewhere && elsewhere.textContent.includes(rows[j]) &&
            elsewhere.textContent.includes(said)), `${label} does not say ${name} is ${said}s on ${rows[j]}`);
        });
      }
    });
    let parting = null;
    for (let index = 0; index < total() && parting === null; index += 1) {
      const lines = runs.map((run) => (index < run.steps.length ? nextOf(run, index) : null));
      if (lines.some((line) => line !== lines[0])) {
        parting = index;
      }
    }
    const together = document.getElementById("announcement").textContent;
    if (parting === null || joint < parting) {
      check(where, together === "", `the runs have not parted, and the page says ${show(together)}`);
    } else {
      check(where, together !== "", "the runs have parted, and the page does not say so");
      // Each machine named, with the line it runs next where it goes on.
      const lines = runs.map((run) => (joint < run.steps.length ? nextOf(run, joint) : null));
      check(where, joint > parting || rows.every((row, i) => together.includes(row) &&
        (lines[i] === null || together.includes(String(lines[i])))),
        `where the runs part, ${show(together)} does not name each machine and the line it runs next`);
    }
  }

  // Each fault the trace names at a step is said there, in a note of its
  // kind, by the line that ran, what it wrote or read, and how much.
  function checkFaults(where, run, index) {
    const named = run.steps[index].faults || [];
    const shown = [...document.querySelectorAll(own("#notes li[data-fault]"))];
    check(where, shown.length === named.length, `${shown.length} faults are said, not ${named.length}`);
    const ran = ranAt(run, index);
    named.forEach((fault, i) => {
      const item = shown[i];
      if (!item) {
        return;
      }
      const text = item.textContent;
      const words = [String(ran)];
      if (fault.kind === "overflow") {
        words.push(String(fault.wrote[1]), String(fault.part[1]), fault.what || "", fault.by === "program" ? "" : fault.by);
      } else if (fault.kind === "freed") {
        words.push(`+${fault.offset}`, String(fault.size));
      } else {
        words.push(` ${fault.freed} `, ` ${fault.made} `);
      }
      // A name as a word of its own: delete is not delete[].
      const said = (word) => new RegExp(`(^|[\\s,;(])${word.replace(/[[\]]/g, "\\$&")}([\\s,;).:]|$)`).test(text);
      check(where, item.dataset.fault === fault.kind && item.classList.contains("fault") &&
        words.every((word) => text.includes(word.trim()) && (!word.startsWith(" ") || said(word.trim()))),
        `the ${fault.kind} fault is said as ${show(text)}`);
    });
  }

  // Once the program has ended by itself, each block of its own never
  // freed is marked so on its box, in words, with the type it was last
  // drawn with; no other box is.
  function checkLeaks(where, run, index, now) {
    const last = index === run.steps.length - 1;
    const ended = last && run.ended && run.ended.how === "exit";
    for (const box of document.querySelectorAll(own("#regions .box"))) {
      const id = Number(box.dataset.id);
      const object = run.objects[id];
      const leaked = ended && object.kind === "block" && object.owner === "program" && now.live.has(id);
      const mark = box.querySelector(".leak-mark");
      check(where, box.classList.contains("leaked") === leaked && Boolean(mark && mark.textContent.trim()) === leaked,
        `the box of ${object.name || object.address} is ${leaked ? "not " : ""}marked as never freed`);
      const shownType = box.querySelector(".facts dd.type");
      const typeText = shownType ? shownType.textContent : "—";
      // Each run's own, on a page of several machines.
      const key = `${state.column} ${id}`;
      if (!last) {
        if (!state.types.has(key)) {
          state.types.set(key, new Map());
        }
        state.types.get(key).set(index, typeText);
      } else if (leaked && state.types.has(key)) {
        const seen = state.types.get(key);
        const earlier = [...Array(index).keys()];
        const typed = earlier.filter((step) => seen.has(step) && seen.get(step) !== "—");
        if (earlier.every((step) => seen.has(step) || !replay(run, step).live.has(id)) && typed.length > 0) {
          const wanted = seen.get(typed[typed.length - 1]);
          check(where, typeText === wanted, `the block never freed at ${object.address} is of type ${typeText}, not ${wanted}`);
        }
      }
    }
  }

  // A long array's fold marker: a click shows the rest of its elements, and
  // Enter on the button that then has the focus folds them again.
  function markFold() {
    const marker = document.querySelector(own("#regions .fold-marker[aria-expanded=false]"));
    if (marker) {
      marker.id = "checks-fold";
      state.folded = { key: marker.dataset.unfold, cells: document.querySelectorAll(own("#regions .cell")).length };
    }
    return Boolean(marker);
  }

  function unfolded() {
    const where = `${state.language}, a long array`;
    const marker = document.querySelector(`[data-unfold="${CSS.escape(state.folded.key)}"]`);
    check(where, marker && marker.getAttribute("aria-expanded") === "true", "the click did not unfold it");
    check(where, document.activeElement === marker, "the unfolded array's button does not keep the focus");
    check(where, document.querySelectorAll(own("#regions .cell")).length > state.folded.cells,
      "unfolding it shows no more cells");
  }

  function foldedAgain() {
    const where = `${state.language}, a long array`;
    check(where, document.querySelectorAll(own("#regions .cell")).length === state.folded.cells,
      "Enter on its button does not fold it again");
  }

  // Every piece of text the page words itself, as opposed to what it shows
  // of the run (names, types, bytes, the source, the output), with what names it.
  function words() {
    const texts = document.querySelectorAll(
      "[data-text], #language, #counter, #announcement, .column-announcement, #differences:not([hidden]), " +
        ".byte-order, .pointers li, .notes li, .machine dt, .machine dd[data-fact=byte_order], " +
        ".machine dd[data-fact=runner], " +
        ".box dt, .gap, .fold-label, " +
        ".kind, .fold-marker, .bit-group > .part-name, .bit-group .shared, .no-memory .note",
    );
    // What the runs of a page of several machines do together, said only
    // once they part.
    return [...texts].map((text) => [text.id || text.dataset.text || text.tagName, text.textContent])
      .filter(([label, word]) => !(state.runs.length > 1 && label === "announcement" && word === ""));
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
        // The English for a null pointer aside ("p is null:", "a null pointer").
        word.trim() !== "" && !/undefined|\bnull\b(?!:| pointer)|NaN|\[object/.test(word),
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
      const counter = document.getElementById("counter").textContent;
      const first = LANGUAGES[wanted].counter(1, total());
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

  // Every input once, for real: Next and Previous, each arrow key, End and
  // Home, each followed by the check of the step it leads to.
  function inputs(actions, last) {
    const at = (index, how) => actions.push({ call: "step", args: [index, how] });
    at(0, "opened");
    const second = Math.min(2, last);
    actions.push({ click: "next" });
    at(Math.min(1, last), "Next");
    actions.push({ key: "ArrowRight" });
    at(second, "→");
    actions.push({ key: "ArrowLeft" });
    at(Math.min(1, last), "←");
    actions.push({ click: "previous" });
    at(0, "Previous");
    actions.push({ click: "previous" });
    at(0, "Previous at the start");
    actions.push({ key: "End" });
    at(last, "End");
    actions.push({ click: "next" });
    at(last, "Next at the end");
    actions.push({ key: "Home" });
    at(0, "Home");
  }

  // Every step, by the page's own buttons, from the one before it and then
  // from the one after it: the page drawn each way.
  function walk() {
    const last = total() - 1;
    for (let index = 1; index <= last; index += 1) {
      document.getElementById("next").click();
      step(index, "walked forward");
    }
    for (let index = last - 1; index >= 0; index -= 1) {
      document.getElementById("previous").click();
      step(index, "walked back");
    }
  }

  // A teacher's controls, from the first step: the slider goes to a step
  // and the address follows it; a changed address is shown; a click on a
  // line runs on to its next execution; with PLAY, play runs on at the pace
  // chosen and pause stops it. Back at the first step at the end.
  async function controls(play) {
    const run = trace();
    const where = `${state.language}, the controls`;
    const last = total() - 1;
    const counter = () => document.getElementById("counter").textContent;
    const said = LANGUAGES[state.language];
    const wait = (ms) => new Promise((resolve) => window.setTimeout(resolve, ms));
    const slider = document.getElementById("slider");
    slider.value = String(last + 1);
    slider.dispatchEvent(new window.Event("input", { bubbles: true }));
    check(where, counter() === said.counter(last + 1, last + 1), `the slider at its end shows ${show(counter())}`);
    // The address follows once the steps come to rest.
    await wait(500);
    // WebKit lets no page from the disk change its own address.
    const addressable = !navigator.vendor.startsWith("Apple");
    const first = () => document.dispatchEvent(new window.KeyboardEvent("keydown", { key: "Home" }));
    if (addressable) {
      check(where, window.location.hash === `#step=${last + 1}`, `at the last step the address says ${window.location.hash}`);
      window.location.hash = "#step=1";
      await wait(100);
      check(where, counter() === said.counter(1, last + 1), `the address #step=1 shows ${show(counter())}`);
    }
    first();
    const opening = run.steps[0].line;
    const later = run.steps.findIndex((change, index) => index > 0 && change.line !== null &&
      change.line !== undefined && change.line !== opening);
    if (later > 0) {
      // The first step after this one at which any run runs the line.
      const line = run.steps[later].line;
      const reached = Math.min(...state.runs.map((each) => each.steps.findIndex((change, index) => index > 0 &&
        change.line === line)).filter((index) => index > 0));
      document.querySelector(`#source .line[data-line="${line}"]`).click();
      check(where, counter() === said.counter(reached + 1, last + 1),
        `a click on line ${line} shows ${show(counter())}, not step ${reached + 1}`);
    }
    // Bytes: off hides every box's cells and padding, and is remembered
    // where the browser keeps it for a page on the disk; on shows them again.
    const bytes = document.getElementById("bytes");
    const cellsShown = () => [...document.querySelectorAll(".regions .cells")]
      .some((cells) => window.getComputedStyle(cells).display !== "none");
    const hadCells = cellsShown();
    bytes.click();
    check(where, bytes.getAttribute("aria-pressed") === "false" && !cellsShown(), "Bytes off leaves cells in sight");
    let kept = null;
    try {
      kept = window.localStorage.getItem("memstep.bytes");
    } catch {
      kept = "hidden";
    }
    check(where, kept === null || kept === "hidden", `Bytes off is remembered as ${show(kept)}`);
    bytes.click();
    check(where, bytes.getAttribute("aria-pressed") === "true" && cellsShown() === hadCells, "Bytes on hides the cells");
    if (play && last >= 3) {
      first();
      const pace = document.getElementById("pace");
      pace.value = "500";
      pace.dispatchEvent(new window.Event("change", { bubbles: true }));
      const button = document.getElementById("play");
      button.click();
      check(where, button.getAttribute("aria-pressed") === "true", "play is not pressed once clicked");
      for (let waited = 0; waited < 5000 && counter() === said.counter(1, last + 1); waited += 100) {
        await wait(100);
      }
      button.click();
      const reached = counter();
      check(where, reached !== said.counter(1, last + 1), "play never went on from the first step");
      await wait(1200);
      check(where, counter() === reached, "pause did not stop the steps");
    }
    first();
  }

  // The whole run for one opening of the page. LANGUAGE is the one the
  // browser was set to; SCHEMES the colour schemes axe-core is run in: a
  // driver that can switch them asks for both and gets a scheme action
  // before each, one that cannot names the one its browser was started in.
  async function plan(wanted, schemes, switchable) {
    const actions = [{ call: "opened", args: [wanted] }];
    state.runs = (await read()) || [];
    state.run = state.runs[0] || null;
    const run = trace();
    if (!run || !run.steps || run.steps.length === 0) {
      return actions;
    }
    const last = total() - 1;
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
    inputs(actions, last);
    actions.push({ call: "walk", args: [] });
    actions.push({ call: "controls", args: [wanted === "en"] });
    // A long array, where the first step has one, unfolded by a click and
    // folded again by Enter on the button that keeps the focus.
    if (document.querySelector(own("#regions .fold-marker[aria-expanded=false]"))) {
      actions.push({ call: "markFold", args: [] }, { click: "checks-fold" }, { call: "unfolded", args: [] },
        { key: "Enter" }, { call: "foldedAgain", args: [] });
    }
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

  window.memoryPageChecks = { plan, opened, step, walk, controls, language, focused, keyboard, axe, end, markFold,
    unfolded, foldedAgain };
  watch();
})();
