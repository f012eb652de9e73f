// The views of a step: the source with the line that runs next, the memory
// (every frame of the program's own functions, the heap blocks it
// allocated, its static storage and the string literals its pointers point
// at), each object a box of bytes at its real address, arrays by element and
// structs by field; what the pointers hold, in words; the faults named; and
// what the program wrote and read so far.
"use strict";

// The step shown.
let step = 0;
// The column the run is drawn in, as the end of its elements' ids: a page
// of one run draws into the page's own elements; a page of several
// machines has a column for each run (machines.js).
let column = "";

function part(name) {
  return document.getElementById(name + column);
}
// What the reader has unfolded (a region, a long array, the library's
// blocks), by a key that stays the same from step to step.
let unfolded = new Set();
let folded = new Set();
// What the other machines of the page make of this run's types: each
// type's sizes there, by its name, where they are not this run's.
let elsewhere = new Map();

// The runs of a page of several machines, each with its column, the step
// it shows and what the reader unfolded in it (machines.js); none on a
// page of one run.
const columns = [];

function takeUp(run) {
  resumeRun(run.held);
  ({ column, step, unfolded, folded, elsewhere, callLineCache } = run);
}

function putAside(run) {
  Object.assign(run, { held: heldRun(), column, step, unfolded, folded, elsewhere, callLineCache });
}

// DRAW for each run in turn, in its column; on a page of one run, once.
function eachRun(draw) {
  if (columns.length === 0) {
    draw();
    return;
  }
  for (const run of columns) {
    takeUp(run);
    draw(run);
    putAside(run);
  }
}

// An element with its class and text; textContent, so that no text of a
// learner's source or output is ever read as markup.
function element(tag, className, content) {
  const made = document.createElement(tag);
  if (className) {
    made.className = className;
  }
  if (content !== undefined) {
    made.textContent = content;
  }
  return made;
}

// ---- Drawing a step.

function renderStatic() {
  const said = words();
  document.documentElement.lang = language;
  for (const labelled of document.querySelectorAll("[data-text]")) {
    labelled.textContent = said[labelled.dataset.text];
  }
  const switcher = document.getElementById("language");
  switcher.textContent = said.switch_to;
  switcher.lang = said.switch_lang;
  const title = trace ? said.title(trace.program) : said.untitled;
  document.title = title;
  document.getElementById("title").textContent = title;
  if (trace) {
    eachRun(renderMachine);
  }
}

function renderSource() {
  const listing = document.getElementById("source");
  const lines = trace.source.split("\n");
  if (lines.length > 1 && lines[lines.length - 1] === "") {
    lines.pop();
  }
  const width = String(lines.length).length;
  const listed = element("code");
  lines.forEach((code, i) => {
    const line = element("span", "line");
    line.dataset.line = String(i + 1);
    line.style.setProperty("--number-width", width + "ch");
    line.append(
      element("span", "marker"),
      element("span", "number", String(i + 1).padStart(width, " ")),
      element("span", "code", code),
    );
    listed.append(line);
  });
  listing.replaceChildren(listed);
}

function renderMachine() {
  const said = words();
  const machine = trace.machine;
  const facts = [
    ["row", machine.row || said.none],
    ["architecture", machine.architecture || said.unknown],
    ["system", machine.system || said.unknown],
    ["pointer_bytes", said.bytes(machine.pointer_bytes)],
    ["byte_order", said[machine.byte_order + "_name"] || said.unknown],
    ["compiler", machine.compiler || said.unknown],
    ["runner", said[machine.runner] || machine.runner || said.unknown],
  ];
  const list = part("machine");
  list.replaceChildren();
  for (const [key, value] of facts) {
    const fact = element("dd", "", value);
    fact.dataset.fact = key;
    list.append(element("dt", "", said[key]), fact);
  }
  part("remake").textContent = trace.made_by || "";
  part("wine-note").hidden = machine.runner !== "wine" && machine.system !== "Windows";
  // Pages of earlier versions say nothing of a sandbox: they had none to say.
  part("sandbox-note").hidden = trace.sandbox !== false;
  // Pages of earlier versions say nothing of the reads.
  part("reads-note").hidden = trace.reads !== false;
}

function renderStep() {
  renderControls(step, trace.steps.length);
  renderLines([lineMarks()]);
  renderRun();
  keepLineInSight();
}

function renderControls(shown, count) {
  const said = words();
  document.getElementById("counter").textContent = said.counter(shown + 1, count);
  // aria-disabled rather than disabled: a disabled button would drop the
  // keyboard's focus at either end of the run.
  document.getElementById("previous").setAttribute("aria-disabled", String(shown === 0));
  document.getElementById("next").setAttribute("aria-disabled", String(shown === count - 1));
  const slider = document.getElementById("slider");
  slider.max = String(count);
  slider.value = String(shown + 1);
  slider.setAttribute("aria-valuetext", said.counter(shown + 1, count));
}

// The line the step runs next, and the one it ran.
function lineMarks() {
  return { at: nextLineOf(trace.steps[step]), ran: ranAt(step) };
}

// The lines of the source that the runs drawn run next and ran.
function renderLines(marks) {
  for (const line of document.querySelectorAll("#source .line")) {
    const number = Number(line.dataset.line);
    const isNext = marks.some((mark) => mark.at === number);
    const isRan = marks.some((mark) => mark.ran === number);
    line.classList.toggle("next", isNext);
    line.classList.toggle("ran", isRan);
    line.firstChild.textContent = (isRan ? "✓" : " ") + (isNext ? "▶" : " ");
  }
}

// The step of the run drawn: its memory, what its pointers hold, its
// output, the sentence that says what it did (after BEFORE's), and its
// arrows.
function renderRun(before = []) {
  const change = trace.steps[step];
  const state = stateAt(step);
  const seen = model(state, step);
  renderMemory(state, seen, change);
  renderSentences(state, seen, change);
  renderOutput();
  announce(state, change, trace.steps.length, before);
  drawArrows(seen);
  keepInSight();
}

// The first byte the step changed in sight in the memory, and the output's
// end in sight (and, below, the line that runs next in the source): each
// scrolled within its own panel, never the page, which on a wide screen
// holds still (page.css). On a narrow one the panels do not scroll.
function keepInSight() {
  const regions = part("regions");
  const changed = firstChanged(regions);
  // With the bytes hidden, the part that holds them; where nothing changed
  // (a call, a return), the frame that runs now.
  const shown = changed && document.body.classList.contains("no-bytes") ? changed.closest(".part, .box")
    : changed || regions.querySelector(".frame.current");
  if (shown && window.getComputedStyle(part("right")).overflowY === "auto") {
    scrollWithin(part("right"), shown);
  } else if (shown) {
    scrollPageTo(shown);
  }
  const output = part("output");
  output.scrollTop = output.scrollHeight;
}

// The first cell (or fold) in the memory that the step changed or stored:
// looked for in the boxes of the objects it touched alone, in the order
// they are drawn, not through every cell of a thousand boxes.
function firstChanged(regions) {
  for (const { made, touched } of (drawnBoxes.get(regions) || new Map()).values()) {
    const found = touched ? made.querySelector(".cell.changed, .cell.stored, .fold-marker.changed") : null;
    if (found) {
      return found;
    }
  }
  return null;
}

// In one column the page scrolls, under the controls and the source, which
// stay at the top: TARGET into the view left below them.
function scrollPageTo(target) {
  const controls = document.getElementById("controls");
  document.documentElement.style.setProperty("--controls-height", controls.offsetHeight + "px");
  const source = document.getElementById("source-panel");
  // Where the source ends in the window: below the controls once it stays
  // there, lower while the page is at its top.
  const top = Math.max(source.getBoundingClientRect().bottom, controls.offsetHeight + source.offsetHeight);
  const inner = target.getBoundingClientRect();
  const margin = 8;
  if (inner.top < top + margin) {
    window.scrollBy(0, inner.top - top - margin);
  } else if (inner.bottom > window.innerHeight - margin) {
    window.scrollBy(0, Math.min(inner.bottom - window.innerHeight + margin, inner.top - top - margin));
  }
}

function keepLineInSight() {
  const next = document.querySelector("#source .line.next");
  if (next) {
    scrollWithin(document.getElementById("source"), next, true);
  }
}

// Scrolls CONTAINER alone as far as brings TARGET's top into its view,
// and its bottom too where both fit; with CENTRE, a target out of view to
// the middle, with the lines around it, where it fits (a long line wrapped
// in a narrow column may not: its top, then, where it starts).
function scrollWithin(container, target, centre = false) {
  const outer = container.getBoundingClientRect();
  const inner = target.getBoundingClientRect();
  const margin = 8;
  const out = inner.top < outer.top + margin || inner.bottom > outer.bottom - margin;
  const fits = inner.height <= outer.height - 2 * margin;
  if (centre && out && fits) {
    container.scrollTop += (inner.top + inner.bottom) / 2 - (outer.top + outer.bottom) / 2;
  } else if (inner.top < outer.top + margin) {
    container.scrollTop -= outer.top + margin - inner.top;
  } else if (inner.bottom > outer.bottom - margin) {
    container.scrollTop += Math.min(inner.bottom - outer.bottom + margin, inner.top - outer.top - margin);
  }
}

// Which bytes of an object the step changed, and which it stored again with
// the bytes they held.
function touched(change, id, size) {
  const changed = new Uint8Array(size);
  const stored = new Uint8Array(size);
  for (const [object, offset, text] of change.bytes || []) {
    if (object === id) {
      changed.fill(1, offset, Math.min(size, offset + text.length / 2));
    }
  }
  for (const [object, offset, length] of change.stored || []) {
    if (object === id) {
      stored.fill(1, offset, Math.min(size, offset + length));
    }
  }
  if ((change.enter || []).includes(id)) {
    changed.fill(0);
    stored.fill(0);
  }
  return { changed, stored };
}

// The regions in address order, higher addresses above: on Linux the stack
// lies above the heap, above the static storage and the literals; under
// wine the program's own image is highest.
//
// The memory drawn stays from step to step: a region, a frame and a box are
// the same elements as the step before where they are still drawn, and a
// box is built again only where what it shows changed (boxKey). A browser
// lays out again only what changed, where a list of a thousand nodes built
// whole at each step took half a second to lay out.
function renderMemory(state, seen, change) {
  const said = words();
  // The stack as long as a frame is drawn, even one with no variables.
  const regions = new Map(state.stack.length > 0 ? [["stack", []]] : []);
  for (const info of seen.drawn.values()) {
    const name = regionOf(info.object);
    if (!regions.has(name)) {
      regions.set(name, []);
    }
    regions.get(name).push(info);
  }
  const top = (infos) =>
    infos.reduce((found, info) => (info.object.address && startOf(info.id) > found ? startOf(info.id) : found), 0n);
  // The stack first, above main's arguments only where they lie above it.
  const first = BigInt(Number.MAX_SAFE_INTEGER);
  const stackTop = top(regions.get("stack") || []);
  const highest = ([name, infos]) =>
    (name === "stack" ? first : name === "arguments" && top(infos) > stackTop ? first + 1n : top(infos));
  const ordered = [...regions.entries()].sort((a, b) => {
    const difference = highest(b) - highest(a);
    return difference > 0n ? 1 : difference < 0n ? -1 : 0;
  });
  const area = part("regions");
  const boxes = { before: drawnBoxes.get(area) || new Map(), after: new Map() };
  const sections = [];
  for (const [name, infos] of ordered) {
    const region = childWhere(area, (old) => old.dataset.region === name) || element("section", "region");
    region.dataset.region = name;
    const key = "region:" + name;
    const open = !folded.has(key);
    const heading = element("h3", "region-heading");
    heading.id = "region-" + name + column;
    heading.append(foldButton(key, open, said.regions[name]));
    // On a page of several machines, named by its column's machine too.
    region.setAttribute("aria-labelledby", heading.id + (column ? " column-heading" + column : ""));
    const body = childWhere(region, (old) => old.classList.contains("region-body")) || element("div", "region-body");
    body.hidden = !open;
    const inBody = [];
    if (name === "stack") {
      renderFrames(body, inBody, state, infos, change, seen, boxes);
    } else {
      renderBoxes(inBody, state, infos.filter((info) => info.object.owner !== "library"), change, "h4", boxes);
      const library = infos.filter((info) => info.object.owner === "library");
      if (library.length > 0) {
        const size = library.reduce((sum, info) => sum + info.object.size, 0);
        inBody.push(element("p", "library", said.library_blocks(library.length, size)));
      }
    }
    patchChildren(body, inBody);
    patchChildren(region, [heading, body]);
    sections.push(region);
  }
  patchChildren(area, sections);
  drawnBoxes.set(area, boxes.after);
}

// The boxes drawn at the last step in each memory area, by object id: the
// key of what each showed (boxKey), its bytes, its element, its name and
// where that lies in it (namesIn). Held by the
// area, so that runs drawn in turn into areas of their own never mix.
const drawnBoxes = new WeakMap();

// PARENT's child element that TEST holds for, drawn at the last step.
function childWhere(parent, test) {
  for (const child of parent.children) {
    if (test(child)) {
      return child;
    }
  }
  return null;
}

// Makes PARENT's children WANTED, in order, moving none that stays: a node
// moved is laid out again, whole. A node just made takes the place of an
// old one alike (isEqualNode) only where that one is wanted no more.
function patchChildren(parent, wanted) {
  const keep = new Set(wanted);
  let old = parent.firstChild;
  const drop = () => {
    const next = old.nextSibling;
    old.remove();
    old = next;
  };
  for (const node of wanted) {
    const fresh = node.parentNode === null;
    while (old !== null && old !== node && !keep.has(old) && !(fresh && old.isEqualNode(node))) {
      drop();
    }
    if (old !== null && (old === node || !keep.has(old))) {
      old = old.nextSibling;
    } else {
      parent.insertBefore(node, old);
    }
  }
  while (old !== null) {
    drop();
  }
}

function foldButton(key, open, label) {
  const said = words();
  const button = element("button", "fold");
  button.type = "button";
  button.setAttribute("aria-expanded", String(open));
  button.dataset.fold = key;
  button.append(element("span", "fold-mark", open ? "▾" : "▸"), element("span", "fold-label", label));
  button.title = open ? said.fold_open : said.fold_closed;
  return button;
}

function byAddress(infos) {
  return infos.slice().sort((a, b) => {
    const difference = startOf(b.id) - startOf(a.id);
    return difference > 0n ? 1 : difference < 0n ? -1 : 0;
  });
}

function renderFrames(body, inBody, state, infos, change, seen, boxes) {
  const said = words();
  const byFrame = new Map(state.stack.map((frame) => [frame, []]));
  for (const info of infos) {
    if (byFrame.has(info.object.frame)) {
      byFrame.get(info.object.frame).push(info);
    }
  }
  const calls = callLines();
  // Outermost first: main's frame lies at the highest addresses.
  for (const frame of state.stack) {
    const group = childWhere(body, (old) => old.dataset.frame === String(frame)) || element("div", "frame");
    group.dataset.frame = String(frame);
    group.dataset.function = trace.frames[frame];
    group.classList.toggle("current", frame === state.stack[state.stack.length - 1]);
    const inFrame = [element("h4", "frame-name", said.frame(trace.frames[frame], calls.get(frame)))];
    const own = byFrame.get(frame);
    for (const info of own.filter((info) => info.object.kind === "reference")) {
      inFrame.push(referenceLine(state, seen, info));
    }
    renderBoxes(inFrame, state, own.filter((info) => info.object.kind !== "reference"), change, "h5", boxes);
    patchChildren(group, inFrame);
    inBody.push(group);
  }
  if (trace.steps[step].deeper || (state.index >= 0 && deeperAt(state.index))) {
    inBody.push(element("p", "deeper", said.deeper(trace.limits.depth)));
  }
}

function deeperAt(index) {
  return Boolean(trace.steps[index].deeper);
}

// The line each frame was called from: the line of its caller at the step
// it was called.
let callLineCache = null;
function callLines() {
  if (callLineCache === null) {
    callLineCache = new Map();
    trace.steps.forEach((change, index) => {
      if (isCall(index)) {
        const now = stacks[index];
        callLineCache.set(now[now.length - 1], trace.steps[index - 1].line);
      }
    });
  }
  return callLineCache;
}

function referenceLine(state, seen, info) {
  const said = words();
  const to = state.refers.get(info.id);
  let text = said.reference_unset(info.object.name);
  if (to) {
    const target = resolve(state, seen.drawn, { value: address(to), function: false, points: info.object.type });
    const name = target.kind === "object" ? target.name : to;
    const capture = { value: said.capture_value, reference: said.capture_reference }[info.object.capture];
    text = (capture || said.reference_of)(info.object.name, name);
  }
  const line = element("p", "reference", text);
  line.dataset.name = info.object.name;
  return line;
}

// The boxes of INFOS, and the gaps between a frame's, put at the end of
// the list INTO.
function renderBoxes(into, state, infos, change, level, boxes) {
  const said = words();
  // A variable with no place in memory first, then the others by address.
  for (const info of infos.filter((info) => info.object.address === undefined)) {
    into.push(drawBox(state, info, change, level, boxes));
  }
  let below = null;
  for (const info of byAddress(infos.filter((info) => info.object.address !== undefined))) {
    if (below !== null && regionOf(info.object) === "stack") {
      const gap = startOf(below.id) - (startOf(info.id) + BigInt(objectSize(state, info.id)));
      if (gap > 0n && gap < 4096n) {
        into.push(element("p", "gap", said.gap(Number(gap))));
      }
    }
    into.push(drawBox(state, info, change, level, boxes));
    below = info;
  }
}

// An object's box: the one drawn at the last step where it shows the same,
// with its names changed where only the pointer that names it did (*head
// is *head->next once a node is put before it), else a new one.
function drawBox(state, info, change, level, boxes) {
  const key = boxKey(state, info, change, level);
  const bytes = state.bytes.get(info.id) || null;
  const last = boxes.before.get(info.id);
  if (key !== null && last && last.key === key && sameBytes(last.bytes, bytes)) {
    if (last.label !== info.label) {
      nameIn(last.made, last.names, info.label);
    }
    boxes.after.set(info.id, { ...last, label: info.label, touched: key === null || touches(change, info.id) });
    return last.made;
  }
  // Built with a stand-in for its name, so as to find where the name lies.
  const fresh = box(state, info.label === null ? info : { ...info, label: NAME }, change, level);
  const names = info.label === null ? [] : namesIn(fresh);
  nameIn(fresh, names, info.label);
  const made = last ? morph(last.made, fresh) : fresh;
  boxes.after.set(info.id, { key, bytes: bytes && bytes.slice(), made, label: info.label, names,
    touched: key === null || touches(change, info.id) });
  return made;
}

// Whether the step changed or stored bytes of an object: only its box can
// hold a cell marked so.
function touches(change, id) {
  return (change.bytes || []).some(([object]) => object === id) || (change.stored || []).some(([object]) => object === id);
}

// What stands for a block's name (info.label) in a box built to be named
// again: characters of Unicode's private use, which no name holds.
const NAME = "\uE000\uE001\uE000";

// The texts and attributes of a box that hold the stand-in for its name,
// each with the way down to it from the box (the child at each level) and
// what it says around the name.
function namesIn(made) {
  const found = [];
  const walk = (node, way) => {
    if (node.nodeName === "#text") {
      if (node.data.includes(NAME)) {
        found.push({ way, attribute: null, text: node.data });
      }
      return;
    }
    for (const attribute of node.getAttributeNames()) {
      const value = node.getAttribute(attribute);
      if (value.includes(NAME)) {
        found.push({ way, attribute, text: value });
      }
    }
    node.childNodes.forEach((child, index) => walk(child, [...way, index]));
  };
  walk(made, []);
  return found;
}

// Gives a box, built as NAMES found (namesIn), the name LABEL, changing only
// the texts that differ.
function nameIn(made, names, label) {
  for (const { way, attribute, text } of names) {
    let node = made;
    for (const index of way) {
      node = node.childNodes[index];
    }
    const value = text.split(NAME).join(label);
    if (attribute === null) {
      editText(node, value);
    } else if (node.getAttribute(attribute) !== value) {
      node.setAttribute(attribute, value);
    }
  }
}

// Makes OLD what FRESH is, changing only what differs, and returns it: a
// box whose names or a few bytes changed keeps its elements, and the
// browser lays out again only the words that changed.
function morph(old, fresh) {
  // The browser's own comparison, quicker than a walk of ours, leaves out
  // the parts that are the same, a box's cells where only its name changed.
  if (old.isEqualNode(fresh)) {
    return old;
  }
  if (old.nodeName === "#text" && fresh.nodeName === "#text") {
    editText(old, fresh.data);
    return old;
  }
  if (old.nodeName !== fresh.nodeName) {
    old.replaceWith(fresh);
    return fresh;
  }
  for (const name of old.getAttributeNames()) {
    if (!fresh.hasAttribute(name)) {
      old.removeAttribute(name);
    }
  }
  for (const name of fresh.getAttributeNames()) {
    const value = fresh.getAttribute(name);
    if (old.getAttribute(name) !== value) {
      old.setAttribute(name, value);
    }
  }
  const before = old.childNodes;
  const after = [...fresh.childNodes];
  if (before.length !== after.length) {
    old.replaceChildren(...after);
    return old;
  }
  for (let i = 0; i < after.length; i++) {
    morph(before[i], after[i]);
  }
  return old;
}

// Makes a text node's text TEXT by changing only the characters that
// differ: the browser measures again only those, where a name deeper by
// one (head->next for head) in a long sentence took as long to lay out
// again as the sentence whole. Between the text both keep at either end,
// word by word where both have as many words.
function editText(node, text) {
  const old = node.data;
  if (old === text) {
    return;
  }
  const [start, end] = sameEnds(old, text);
  const before = old.slice(start, old.length - end).split(" ");
  const after = text.slice(start, text.length - end).split(" ");
  if (before.length !== after.length) {
    node.replaceData(start, old.length - end - start, text.slice(start, text.length - end));
    return;
  }
  // From the last word back, so that the offsets of those before hold.
  let at = old.length - end;
  for (let i = before.length - 1; i >= 0; i--) {
    at -= before[i].length;
    const [head, tail] = sameEnds(before[i], after[i]);
    if (head < before[i].length || head < after[i].length) {
      node.replaceData(at + head, before[i].length - head - tail, after[i].slice(head, after[i].length - tail));
    }
    at -= 1;
  }
}

// How many characters two texts share at their start, and then at their
// end, the two never overlapping.
function sameEnds(a, b) {
  const most = Math.min(a.length, b.length);
  let start = 0;
  while (start < most && a[start] === b[start]) {
    start++;
  }
  let end = 0;
  while (end < most - start && a[a.length - 1 - end] === b[b.length - 1 - end]) {
    end++;
  }
  return [start, end];
}

function sameBytes(a, b) {
  if (a === null || b === null) {
    return a === b;
  }
  if (a.length !== b.length) {
    return false;
  }
  for (let i = 0; i < a.length; i++) {
    if (a[i] !== b[i]) {
      return false;
    }
  }
  return true;
}

// All that a box shows but its bytes, as one string: what box() and its
// helpers read of the run, the step and the page. Null where a box shows
// more than its own bytes (a std::string's text lies in its block), which
// is then built at every step.
function boxKey(state, info, change, level) {
  if (info.layout !== null && showsOthers(info.layout)) {
    return null;
  }
  const id = info.id;
  const marks = [];
  for (const [object, offset, text] of change.bytes || []) {
    if (object === id) {
      marks.push(`b${offset}+${text.length / 2}`);
    }
  }
  for (const [object, offset, length] of change.stored || []) {
    if (object === id) {
      marks.push(`s${offset}+${length}`);
    }
  }
  if ((change.enter || []).includes(id)) {
    marks.push("enter");
  }
  // Where the program stored: the runs of bytes that hold a value.
  const stored = [];
  const flags = state.stored.get(id);
  if (flags) {
    for (let i = 0; i < flags.length; i++) {
      if ((flags[i] !== 0) !== (i > 0 && flags[i - 1] !== 0)) {
        stored.push(i);
      }
    }
  }
  const opened = [...unfolded].filter((key) => key.startsWith(id + ":"));
  // Its name apart: a box that only that changed keeps its elements.
  const drawn = JSON.stringify({ ...info, object: undefined, label: info.label === null ? null : "" });
  return JSON.stringify([language, level, drawn, objectSize(state, id), state.texts.get(id), flags ? flags.length : -1,
    stored, state.declared.has(id), linked.has(id), marks, opened, isLeak(state, info)]);
}

// Whether a type holds a std::string, whose text a box shows from its block.
function showsOthers(typeIndex) {
  const described = type(typeIndex);
  if (described.view) {
    return described.view.kind === "string";
  }
  if (described.kind === "array") {
    return showsOthers(described.element);
  }
  return (described.fields || []).some((field) => showsOthers(field.type));
}

// The line whose run made each heap block: the line that ran in the step
// the block came in.
// The function that gives back a block of each maker.
const FREED_BY = { malloc: "free", calloc: "free", realloc: "free", new: "delete", "new[]": "delete[]" };

function blockLine(id) {
  const index = enteredAt(id);
  return index > 0 ? trace.steps[index - 1].line : trace.steps[index].line;
}

function titleOf(info, state) {
  const said = words();
  const object = info.object;
  if (object.kind === "block") {
    const block = said.block_title(objectSize(state, info.id), object.by, blockLine(info.id));
    return info.node ? said.node_title(nodeHeading(state, info), block) : block;
  }
  if (object.kind === "literal") {
    return said.literal_title(literalText(info));
  }
  if (object.kind === "argument") {
    return object.index === undefined ? said.arguments_title(type(object.type).count - 1)
      : said.argument_title(object.index, literalText(info));
  }
  return object.name;
}

function box(state, info, change, level) {
  const said = words();
  const object = info.object;
  const made = element("div", "box");
  made.id = "object-" + info.id + column;
  made.dataset.id = String(info.id);
  made.dataset.name = object.name || "";
  made.dataset.label = labelOf(info, "");
  made.dataset.kind = object.kind;
  const heading = element(level, "name", titleOf(info, state));
  if (said.kinds[object.kind]) {
    heading.append(" ", element("span", "kind", said.kinds[object.kind]));
  }
  made.append(heading);
  if (object.address === undefined) {
    made.classList.add("no-memory");
    const text = state.texts.get(info.id);
    // As it is at this step: the register that holds it changes, and where
    // gdb finds no value of it here, none can be read.
    made.append(element("p", "note", typeof text === "string" ? `${said.register}: ${text}` : said.optimized_out));
    return made;
  }
  made.dataset.address = object.address;
  made.dataset.size = String(objectSize(state, info.id));
  const facts = element("dl", "facts");
  const add = (label, value, className) => {
    const fact = element("div", "fact");
    fact.append(element("dt", "", said[label]), element("dd", className, value));
    facts.append(fact);
  };
  const layout = info.layout !== null ? type(info.layout) : null;
  add("type", layout ? layout.name : "—", "type");
  add("size", said.bytes(objectSize(state, info.id)), "size");
  if (layout && elsewhere.has(layout.name)) {
    add("size_elsewhere", said.sizes_on(elsewhere.get(layout.name)), "size-elsewhere");
  }
  // An address as the pointers that hold it show it: one notation.
  add("address", "0x" + object.address, "address");
  const bytes = state.bytes.get(info.id);
  if (info.freed !== undefined || !bytes) {
    made.classList.add("freed");
    made.append(facts, element("p", "note", said.freed(lineOfStep(info.freed))));
    return made;
  }
  const whole = holding(state, info.id, 0, bytes.length);
  // An object of a class that is not constructed yet says so, whatever
  // its parts.
  if (layout && (isScalar(layout) || layout.view || (whole === "before" && layout.class))) {
    // The value first and large, what a box is read for at a glance.
    add("value", valueText(state, info, layout, bytes, 0, whole), "value");
    facts.prepend(facts.lastChild);
    facts.firstChild.classList.add("value-fact");
  } else if (layout && layout.kind === "array" && type(layout.element).kind === "char" && whole === "value") {
    // A char array read as the text it holds, up to its first '\0'.
    add("value", charArrayText(bytes), "value text");
    facts.prepend(facts.lastChild);
    facts.firstChild.classList.add("value-fact");
  }
  made.append(facts);
  made.append(layoutOf(state, info, change, bytes));
  if (bytes.length < objectSize(state, info.id)) {
    made.append(element("p", "note kept", keptNote(info, layout, bytes.length, objectSize(state, info.id))));
  }
  const note = stateNote(state, info, bytes.length);
  if (note) {
    made.append(element("p", "note", note));
  }
  markLeak(made, heading, state, info);
  made.classList.toggle("not-set", whole !== "value");
  return made;
}

// A node or a control block named with what it holds, once it holds it:
// a node of l holding 3, the control block of p, which holds *p (5).
function nodeHeading(state, info) {
  const said = words();
  const node = info.node;
  const whole = said.node_of[node.kind](node.container);
  const bytes = state.bytes.get(info.id);
  const storage = fieldAt(info.layout, node.kind === "control" ? ["_M_impl", "_M_storage"] : ["_M_storage"]);
  if (!bytes || !storage) {
    return whole;
  }
  const text = (part) => {
    const described = part ? type(part.type) : null;
    if (!described || !(isScalar(described) || described.view) ||
      holding(state, info.id, part.offset, described.size) !== "value") {
      return null;
    }
    if (described.view && described.view.kind === "string") {
      return stringText(bytes, part.offset, described.view);
    }
    return valueText(state, info, described, bytes, part.offset, "value");
  };
  if (node.kind === "control") {
    const shared = text(storage);
    return shared === null ? whole : said.node_holds.shared(whole, "*" + node.container, shared);
  }
  if (node.of === "map") {
    const key = text(fieldAt(storage.type, ["first"], storage.offset));
    const value = text(fieldAt(storage.type, ["second"], storage.offset));
    return key === null || value === null ? whole : said.node_holds.pair(whole, key, value);
  }
  const element = text(storage);
  return element === null ? whole : said.node_holds.element(whole, element);
}

// The part of a type reached by the names of its fields, with where it
// starts; null where there is none.
function fieldAt(typeIndex, names, base = 0) {
  let found = { type: typeIndex, offset: base };
  for (const name of names) {
    const part = partsOf(type(found.type)).find((candidate) => candidate.name === "." + name);
    if (!part) {
      return null;
    }
    found = { type: part.type, offset: found.offset + part.offset };
  }
  return found;
}

// The words on an object longer than the trace keeps: how much of it is drawn.
function keptNote(info, layout, kept, size) {
  const said = words();
  const what = info.object.kind === "block" ? "block" : layout && layout.kind === "array" ? "array" : "variable";
  const number = new Intl.NumberFormat(language);
  return said.kept_bytes(number.format(kept), number.format(size), what);
}

// The line a step ran: where something it did took place.
function lineOfStep(index) {
  return index > 0 ? trace.steps[index - 1].line : trace.steps[index].line;
}

// An object of one of C++'s classes, which exists once constructed.
function isClass(info) {
  return info.layout !== null && Boolean(type(info.layout).class);
}

function isScalar(described) {
  return !["array", "struct", "union", "bytes"].includes(described.kind);
}

function valueText(state, info, described, bytes, offset, holds) {
  const said = words();
  if (holds === "none") {
    return said.no_value;
  }
  if (holds === "unknown") {
    return said.unknown_value;
  }
  if (holds === "before") {
    return isClass(info) ? said.unconstructed : said.before_value;
  }
  if (described.view) {
    return viewSummary(described, bytes, offset);
  }
  return scalarText(described, bytes, offset);
}

function viewSummary(described, bytes, offset) {
  const said = words();
  const view = described.view;
  const width = trace.machine.pointer_bytes;
  if (view.kind === "vector") {
    const size = BigInt(type(view.element).size || 1);
    const start = unsignedOf(bytes, offset + view.start, width);
    const used = (unsignedOf(bytes, offset + view.finish, width) - start) / size;
    const room = (unsignedOf(bytes, offset + view.end, width) - start) / size;
    return said.vector(Number(used), Number(room));
  }
  return said.string(stringText(bytes, offset, view));
}

// A char array's text, as a C string, up to its first '\0'; one with none
// is said to run on.
function charArrayText(bytes) {
  const end = bytes.indexOf(0);
  let text = "";
  for (const byte of bytes.subarray(0, end < 0 ? Math.min(bytes.length, 200) : Math.min(end, 200))) {
    text += charText(byte).slice(1, -1).replace("\\'", "'").replace('"', '\\"');
  }
  return end < 0 ? `"${text}…" ${words().no_end}` : `"${text}"`;
}

// A std::string's text, from its own bytes or its block's.
function stringText(bytes, offset, view) {
  const length = Number(unsignedOf(bytes, offset + view.length, view.length_size));
  const pointer = unsignedOf(bytes, offset + view.pointer, trace.machine.pointer_bytes);
  const state = stateAt(step);
  for (const [id, held] of state.bytes) {
    const start = startOf(id);
    if (pointer >= start && pointer < start + BigInt(held.length)) {
      const from = Number(pointer - start);
      let text = "";
      for (const byte of held.subarray(from, Math.min(held.length, from + Math.min(length, 200)))) {
        text += charText(byte).slice(1, -1).replace("\\'", "'").replace('"', '\\"');
      }
      return `"${text}${length > 200 ? "…" : ""}"`;
    }
  }
  return "…";
}

// What each scalar of an object holds, its elements' and fields': a value,
// leftovers, or what the page cannot tell.
function leafHoldings(state, info) {
  const found = new Set();
  const limit = state.bytes.has(info.id) ? state.bytes.get(info.id).length : 0;
  const walk = (typeIndex, base) => {
    const described = type(typeIndex);
    if (found.size > 2) {
      return;
    }
    if (isScalar(described) || described.view || described.kind === "bytes") {
      found.add(holding(state, info.id, base, described.size));
    } else {
      for (const part of partsWithin(described, limit - base)) {
        walk(part.type, base + part.offset);
      }
      for (const group of described.kind === "array" ? [] : bitGroups(described)) {
        found.add(holding(state, info.id, base + group.offset, group.size));
      }
    }
  };
  if (info.layout !== null) {
    walk(info.layout, 0);
  }
  return found;
}

function stateNote(state, info, size) {
  const said = words();
  const holds = holding(state, info.id, 0, size);
  if (holds === "before") {
    return isClass(info) ? said.unconstructed_note(info.object.line) : said.before_note(info.object.line);
  }
  const leaves = leafHoldings(state, info);
  if (leaves.has("value") && leaves.size > 1) {
    return info.object.kind === "block" ? null : said.partly;
  }
  if (holds === "none") {
    return said.no_value_note;
  }
  if (holds === "unknown") {
    return said.unknown_note;
  }
  return null;
}

// The bytes of an object as cells: grouped by element and field where its
// type says what they are, each group named.
function layoutOf(state, info, change, bytes) {
  const { changed, stored } = touched(change, info.id, bytes.length);
  const area = element("div", "layout");
  const cells = (offset, size, leaf) => cellList(state, info, bytes, offset, size, changed, stored, leaf);
  if (info.layout === null) {
    area.append(cells(0, bytes.length, null));
    return area;
  }
  const described = type(info.layout);
  if (isScalar(described)) {
    area.append(cells(0, described.size, described));
  } else if (described.view) {
    area.append(...viewParts(state, info, described, 0, cells));
  } else {
    area.append(...parts(state, info, info.layout, "", 0, cells, bytes, { changed, stored }));
  }
  return area;
}

const FOLD_FROM = 12;
const SHOWN_FIRST = 6;
const SHOWN_LAST = 2;
// The most elements a fold keeps in sight for what the last step did to
// them; a marker that hides more of those is marked changed itself.
const SHOWN_CHANGED = 8;

// The elements of a folded array that stay in sight: the first ones, the
// last ones drawn, and those whose bytes the last step changed or stored.
// A run of one hidden element is shown rather than folded.
function shownElements(described, base, count, marks) {
  const size = type(described.element).size;
  const shown = new Set();
  for (let i = 0; i < Math.min(SHOWN_FIRST, count); i++) {
    shown.add(i);
  }
  for (let i = Math.max(count - SHOWN_LAST, 0); i < count; i++) {
    shown.add(i);
  }
  let touchedShown = 0;
  for (const flags of [marks.changed, marks.stored]) {
    let at = flags.indexOf(1, base);
    while (at >= 0 && at < base + count * size && touchedShown < SHOWN_CHANGED) {
      const index = Math.floor((at - base) / size);
      if (!shown.has(index)) {
        shown.add(index);
        touchedShown += 1;
      }
      at = flags.indexOf(1, base + (index + 1) * size);
    }
  }
  for (let i = 1; i < count - 1; i++) {
    if (!shown.has(i) && shown.has(i - 1) && shown.has(i + 1)) {
      shown.add(i);
    }
  }
  return shown;
}

// The marker that stands for a run of hidden elements: a click shows them
// all. It holds their addresses, for the arrows that point into them.
function foldMarker(info, path, base, hidden, marks) {
  const said = words();
  const first = hidden[0];
  const last = hidden[hidden.length - 1];
  const size = type(first.type).size;
  const start = base + first.offset;
  const end = base + last.offset + size;
  const marker = element("button", "fold-marker", said.more_elements(hidden.length,
    labelOf(info, path + first.name), labelOf(info, path + last.name)));
  marker.type = "button";
  marker.setAttribute("aria-expanded", "false");
  marker.dataset.unfold = `${info.id}:${path}`;
  marker.dataset.address = hex(startOf(info.id) + BigInt(start));
  marker.dataset.size = String(end - start);
  const touchedHere = (flags) => flags.subarray(start, end).some(Boolean);
  if (touchedHere(marks.changed) || touchedHere(marks.stored)) {
    marker.classList.add("changed");
    marker.append(element("span", "visually-hidden", ", " + said.changed));
  }
  return marker;
}

// The parts of a type, those the trace kept bytes of, with a long array's
// folded away but for the elements in sight (shownElements).
function partsShown(info, typeIndex, path, base, bytes, marks) {
  const described = type(typeIndex);
  const limit = bytes.length - base;
  if (described.kind === "struct" || described.kind === "union") {
    return withPadding([...partsOf(described), ...bitGroups(described)], described.size).filter((part) => part.offset < limit);
  }
  const list = partsWithin(described, limit);
  if (described.kind !== "array" || list.length < FOLD_FROM || unfolded.has(`${info.id}:${path}`)) {
    return list;
  }
  const shown = shownElements(described, base, list.length, marks);
  const kept = [];
  let hidden = [];
  list.forEach((part, index) => {
    if (!shown.has(index)) {
      hidden.push(part);
      return;
    }
    if (hidden.length > 0) {
      kept.push({ fold: foldMarker(info, path, base, hidden, marks) });
      hidden = [];
    }
    kept.push(part);
  });
  return kept;
}

function parts(state, info, typeIndex, path, base, cells, bytes, marks) {
  const said = words();
  const described = type(typeIndex);
  const made = [];
  if (described.kind === "bytes") {
    return [cells(base, described.size, null)];
  }
  const key = `${info.id}:${path}`;
  const used = info.used !== null && info.used !== undefined && path === "" ? info.used : null;
  for (const part of partsShown(info, typeIndex, path, base, bytes, marks)) {
    if (part.fold) {
      made.push(part.fold);
      continue;
    }
    if (part.bitGroup) {
      made.push(bitGroup(state, info, part, path, base, cells, bytes));
      continue;
    }
    if (part.padding) {
      // Bytes of no field: the compiler's padding, which keeps the next
      // field at the address its type wants.
      const pad = element("div", "part padding");
      pad.dataset.address = hex(startOf(info.id) + BigInt(base + part.offset));
      pad.dataset.size = String(part.size);
      pad.append(element("span", "part-name", said.padding), cells(base + part.offset, part.size, null));
      made.push(pad);
      continue;
    }
    const inner = type(part.type);
    const group = element("div", isScalar(inner) ? "part scalar" : "part group");
    const label = labelOf(info, path + part.name);
    group.dataset.path = label;
    group.dataset.address = hex(startOf(info.id) + BigInt(base + part.offset));
    group.dataset.size = String(inner.size);
    group.append(element("span", "part-name", label));
    if (used !== null && described.kind === "array" && part.index >= used) {
      group.classList.add("unused");
      group.append(element("span", "part-value", said.not_in_use));
    }
    // A scalar that the end of the bytes kept cuts has no value to show.
    const whole = base + part.offset + inner.size <= bytes.length;
    if (isScalar(inner)) {
      const holds = holding(state, info.id, base + part.offset, inner.size);
      if (!group.classList.contains("unused") && whole) {
        group.append(element("span", "part-value", valueText(state, info, inner, bytes, base + part.offset, holds)));
      }
      group.append(cells(base + part.offset, inner.size, inner));
    } else if (inner.view && whole) {
      group.append(element("span", "part-value", valueText(state, info, inner, bytes, base + part.offset, "value")));
      group.append(...viewParts(state, info, inner, base + part.offset, cells));
    } else if (inner.view) {
      group.append(cells(base + part.offset, inner.size, null));
    } else {
      group.append(...parts(state, info, part.type, path + part.name, base + part.offset, cells, bytes, marks));
    }
    made.push(group);
  }
  if (described.kind === "array" && elementsWithin(described, bytes.length - base) >= FOLD_FROM && unfolded.has(key)) {
    const fewer = element("button", "fold-marker", said.fewer_elements);
    fewer.type = "button";
    fewer.setAttribute("aria-expanded", "true");
    fewer.dataset.unfold = key;
    made.push(fewer);
  }
  return made;
}

// Bit fields that share bytes: the bytes once, and each field by name with
// its value and its bits, for a store into one changes its bits alone.
function bitGroup(state, info, group, path, base, cells, bytes) {
  const said = words();
  const made = element("div", "part group bit-group");
  made.dataset.address = hex(startOf(info.id) + BigInt(base + group.offset));
  made.dataset.size = String(group.size);
  made.append(element("span", "part-name", said.bit_fields));
  const list = element("ul", "bit-fields");
  const names = [];
  for (const field of group.fields) {
    const label = labelOf(info, path + field.name);
    names.push(label);
    const bits = bitFieldBits(field, bytes, base);
    const holds = holding(state, info.id, base + field.offset, field.size);
    const row = element("li", "bit-field");
    row.dataset.path = label;
    row.append(element("span", "part-name", label),
      element("span", "part-value", holds === "value" ? bitFieldText(field, bits) : valueText(state, info, null, bytes,
        0, holds)),
      element("span", "bits", said.bits(field.bits, bits.toString(2).padStart(field.bits, "0"))));
    list.append(row);
  }
  const shared = names.length > 1 ? said.bits_shared(listed(names)) : said.bits_alone(names[0]);
  made.append(list, element("p", "shared", shared), cells(base + group.offset, group.size, null));
  return made;
}

// Names as a sentence lists them: a, b and c.
function listed(names) {
  return names.length < 2 ? names.join("") : `${names.slice(0, -1).join(", ")} ${words().and} ${names[names.length - 1]}`;
}

// A struct's fields with the bytes between them and after the last, which
// belong to none.
function withPadding(fields, size) {
  const list = [];
  let end = 0;
  for (const field of fields.slice().sort((a, b) => a.offset - b.offset)) {
    if (field.offset > end) {
      list.push({ padding: true, offset: end, size: field.offset - end });
    }
    list.push(field);
    end = Math.max(end, field.offset + (field.bitGroup ? field.size : type(field.type).size));
  }
  if (size > end) {
    list.push({ padding: true, offset: end, size: size - end });
  }
  return list;
}

// A std::vector's three pointers, or a std::string's pointer, length and
// own room, each a part of its own.
function viewParts(state, info, described, base, cells) {
  const said = words();
  const view = described.view;
  const width = trace.machine.pointer_bytes;
  const pieces = view.kind === "vector"
    ? [[view.start, width], [view.finish, width], [view.end, width]].map(([offset, size], i) => [said.vector_parts[i], offset, size])
    : [[said.string_parts[0], view.pointer, width], [said.string_parts[1], view.length, view.length_size]];
  if (view.kind === "string" && view.buffer !== undefined) {
    pieces.push([said.string_parts[2], view.buffer, view.buffer_size]);
  }
  return pieces.map(([name, offset, size]) => {
    const group = element("div", "part scalar view-part");
    group.dataset.path = labelOf(info, "") + " · " + name;
    group.dataset.address = hex(startOf(info.id) + BigInt(base + offset));
    group.dataset.size = String(size);
    group.append(element("span", "part-name", name));
    const char = view.kind === "string" && offset === view.buffer ? type(view.element) : null;
    group.append(cells(base + offset, size, char));
    return group;
  });
}

function cellList(state, info, bytes, offset, size, changed, stored, leaf) {
  const said = words();
  const list = element("ol", "cells");
  list.setAttribute("aria-label", said.cells(labelOf(info, "")));
  const start = startOf(info.id);
  const isChar = leaf !== null && leaf.kind === "char";
  const terminator = isChar && info.layout !== null && type(info.layout).kind === "array" ? bytes.indexOf(0) : -1;
  // A store writes a whole scalar: where the type says what the bytes are,
  // they hold a value together; a block's bytes without a type, each alone.
  const whole = leaf !== null ? holding(state, info.id, offset, size) : null;
  for (let i = offset; i < Math.min(offset + size, bytes.length); i++) {
    const cell = element("li", "cell");
    cell.dataset.address = hex(start + BigInt(i));
    const holds = whole !== null ? whole : holding(state, info.id, i, 1);
    cell.classList.toggle("changed", changed[i] === 1);
    cell.classList.toggle("stored", changed[i] !== 1 && stored[i] === 1);
    cell.classList.toggle("leftover", holds !== "value");
    cell.append(element("span", "byte", hexByte(bytes[i])));
    if (isChar) {
      cell.append(element("span", "char", charText(bytes[i]).slice(1, -1)));
    }
    cell.append(element("span", "offset", "+" + i));
    const hiddenWords = [];
    if (changed[i] === 1) {
      hiddenWords.push(said.changed);
    } else if (stored[i] === 1) {
      hiddenWords.push(said.stored_same);
    }
    if (holds !== "value") {
      hiddenWords.push(said.leftover);
    }
    if (i === terminator) {
      cell.classList.add("terminator");
      hiddenWords.push(said.terminator);
    }
    if (hiddenWords.length > 0) {
      cell.append(element("span", "visually-hidden", " " + hiddenWords.join(", ")));
    }
    list.append(cell);
  }
  return list;
}

// ---- What the pointers hold, in words, and what else the step shows.

function pointerSentence(state, pointer) {
  const said = words();
  const name = pointer.name;
  const target = pointer.target;
  const shown = hex(pointer.value);
  if (pointer.holds === "none") {
    return said.pointer_leftover(name);
  }
  if (pointer.holds === "unknown") {
    return said.pointer_unknown(name, shown);
  }
  switch (target.kind) {
    case "null":
      return said.pointer_null(name);
    case "code":
      return target.named ? said.pointer_function(name, target.named.name, target.named.in) : said.pointer_code(name);
    case "object": {
      if (target.pastEnd) {
        return said.pointer_past_end_other(name, target.name, labelOf(target.pastEnd, ""));
      }
      if (target.part.within > 0) {
        return said.pointer_into(name, target.part.within, target.name, shown);
      }
      const order = trace.machine.byte_order === "big" ? said.most : said.least;
      const whole = target.part.path === "" && Boolean(target.info.object.name);
      return said.pointer_to(name, target.name, shown, pointer.size, order, whole);
    }
    case "past-end": {
      const count = type(target.info.layout).count;
      return target.there ? said.pointer_past_end_there(name, labelOf(target.info, ""), count, target.there.name)
        : said.pointer_past_end(name, labelOf(target.info, ""), count);
    }
    case "freed":
      return said.pointer_freed(name, lineOfStep(target.at));
    case "returned":
      return said.pointer_returned(name, trace.objects[target.id].name,
        trace.frames[trace.objects[target.id].frame]);
    case "out-of-scope":
      return said.pointer_out_of_scope(name, trace.objects[target.id].name);
    case "library":
      return said.pointer_library(name);
    default:
      return said.pointer_elsewhere(name, shown);
  }
}

function renderSentences(state, seen, change) {
  const said = words();
  const machine = trace.machine;
  const order = machine.byte_order === "big" ? said.most : said.least;
  part("byte-order").textContent =
    (said[machine.byte_order] || "") + " " + said.width(machine.pointer_bytes, order);
  const list = part("pointers");
  // A sentence the same as at the last step stays: all of them laid out
  // anew at every step took longer than the boxes that changed.
  const items = [];
  for (const pointer of seen.pointers) {
    if (pointer.holds === "before") {
      continue;
    }
    const item = element("li", "", pointerSentence(state, pointer));
    item.dataset.from = hex(pointer.address);
    item.dataset.name = pointer.name;
    item.classList.toggle("fault", ["freed", "returned", "past-end", "out-of-scope"].includes(pointer.target.kind));
    items.push(item);
  }
  for (const info of seen.drawn.values()) {
    const bytes = state.bytes.get(info.id);
    for (const view of bytes ? viewsIn(state, info, bytes.length) : []) {
      const item = element("li", "", viewSentence(state, info, view, bytes));
      item.dataset.from = hex(startOf(info.id) + BigInt(view.offset));
      item.dataset.name = view.label;
      items.push(item);
    }
  }
  // One that says more or less the same of the same pointer, as one deeper
  // by one does, is changed where it differs (editText).
  const last = new Map([...list.children].map((item) => [item.dataset.from, item]));
  patchChildren(list, items.map((item) => {
    const old = last.get(item.dataset.from);
    last.delete(item.dataset.from);
    return old ? morph(old, item) : item;
  }));
  const notes = part("notes");
  notes.replaceChildren();
  const ran = lineOfStep(step);
  for (const [id, offset] of change.unset_reads || []) {
    const info = seen.drawn.get(id);
    const name = info ? labelOf(info, info.layout !== null ? partAt(info.layout, offset).path : "") : "?";
    notes.append(element("li", "fault", said.unset_read(ran, name)));
  }
  for (const fault of change.faults || []) {
    const item = element("li", "fault", faultSentence(state, seen, fault, ran));
    item.dataset.fault = fault.kind;
    notes.append(item);
  }
  if (step === trace.steps.length - 1) {
    const leaks = [...seen.drawn.values()].filter((info) => isProgramBlock(info.object) && info.freed === undefined &&
      state.live.has(info.id));
    if (leaks.length > 0 && trace.ended && trace.ended.how === "exit") {
      notes.append(element("li", "fault", said.leaks(leaks.map((info) => titleOf(info, state)).join("; "))));
    }
    notes.append(element("li", "ended", endSentence()));
  }
  notes.hidden = notes.children.length === 0;
}

function viewSentence(state, info, view, bytes) {
  const said = words();
  const described = type(partAt(info.layout, view.offset).type);
  void described;
  const width = trace.machine.pointer_bytes;
  const pointer = unsignedOf(bytes, view.offset, width);
  const seenType = findViewType(info.layout, view.offset);
  if (seenType && seenType.view.kind === "vector") {
    const base = view.offset - seenType.view.start;
    const size = BigInt(type(seenType.view.element).size || 1);
    const used = Number((unsignedOf(bytes, base + seenType.view.finish, width) - pointer) / size);
    const room = Number((unsignedOf(bytes, base + seenType.view.end, width) - pointer) / size);
    return pointer === 0n ? said.vector_empty(view.label) : said.vector_holds(view.label, used, room);
  }
  const base = view.offset - seenType.view.pointer;
  const own = pointer >= startOf(info.id) && pointer < startOf(info.id) + BigInt(objectSize(state, info.id));
  return said.string_holds(view.label, stringText(bytes, base, seenType.view), own);
}

// The std::vector or std::string type whose pointer lies at OFFSET.
function findViewType(typeIndex, offset) {
  const described = type(typeIndex);
  if (described.view) {
    const at = described.view.kind === "vector" ? described.view.start : described.view.pointer;
    return at === offset ? described : null;
  }
  if (described.kind === "array") {
    const size = type(described.element).size;
    return size > 0 ? findViewType(described.element, offset % size) : null;
  }
  for (const part of partsOf(described)) {
    const size = type(part.type).size;
    if (offset >= part.offset && offset < part.offset + size) {
      return findViewType(part.type, offset - part.offset);
    }
  }
  return null;
}

function endSentence() {
  const said = words();
  const ended = trace.ended || {};
  const line = ended.line;
  let at = ended.address !== undefined ? said.at_address(ended.address) : "";
  if (ended.address_unknown) {
    at = said.at_no_address;
  }
  switch (ended.how) {
    case "exit":
      return said.ended_exit(ended.status);
    case "signal":
      return said.ended_signal(ended.signal, (said.meanings[ended.signal] || said.meanings.other) + at, line);
    case "exception":
      return said.ended_exception(ended.exception || ended.signal,
        (said.meanings[ended.exception] || said.meanings.other) + at, line);
    case "exec":
      return said.ended_exec(line, ended.program);
    case "lost":
      return said.ended_lost(line);
    case "limit":
      switch (ended.limit) {
        case "steps":
          return said.limit_steps(trace.limits.steps);
        case "line":
          return said.limit_line(line, trace.limits.line_seconds);
        case "processes":
          return said.limit_processes(line, ended.processes);
        case "interrupted":
          return said.limit_interrupted(line);
        case "memory":
          return said.limit_memory(line, ended.memory);
        case "page":
          return said.limit_page(ended.bytes / 1e6);
        default:
          return said.limit_total(trace.limits.total_seconds);
      }
    default:
      return "";
  }
}

function renderOutput() {
  const said = words();
  const output = part("output");
  output.replaceChildren();
  const shown = outputAt(step);
  for (const segment of shown) {
    output.append(segment.kind === "in" ? element("span", "input", segment.text) : segment.text);
  }
  part("output-empty").hidden = shown.length > 0;
  part("output-cut").hidden = !(trace.output_cut && step === trace.steps.length - 1);
  void said;
}

function announce(state, change, count, before) {
  const said = words();
  const parts = [...before, said.step(step + 1, count)];
  const ran = ranAt(step);
  if (step === 0) {
    parts.push(said.start(change.line));
  } else if (ran !== undefined && ran !== null) {
    parts.push(said.ran(ran));
  }
  const values = new Map(change.returned || []);
  const left = returned(step);
  for (const frame of left) {
    parts.push(values.has(frame) ? said.returned(trace.frames[frame], values.get(frame)) : said.returns(trace.frames[frame]));
  }
  // A callback that returned to the library and was called again within
  // the step keeps its frame's place: it returned all the same.
  for (const [frame, value] of values) {
    if (!left.includes(frame)) {
      parts.push(said.returned(trace.frames[frame], value));
    }
  }
  if (isCall(step)) {
    const now = stacks[step];
    parts.push(said.called(trace.frames[now[now.length - 1]]));
  }
  if (change.line !== null && change.line !== undefined && step > 0) {
    parts.push(said.runs_next(change.line));
  }
  // What the heap's functions did: each block the program's own allocation
  // made, and each it gave back, by its maker's pair.
  for (const id of change.enter || []) {
    const object = trace.objects[id];
    if (isProgramBlock(object)) {
      parts.push(said.made_block(object.by || "malloc", object.size));
    }
  }
  const moved = new Set((change.moved || []).map(([from]) => from));
  for (const id of change.freed || []) {
    const object = trace.objects[id];
    if (isProgramBlock(object)) {
      parts.push(moved.has(id) ? said.moved_block(blockLine(id)) :
        said.freed_block(FREED_BY[object.by] || "free", blockLine(id)));
    }
  }
  const changed = [...new Set((change.bytes || []).map(([id]) => id))]
    .filter((id) => state.live.has(id))
    .map((id) => titleOf({ id, object: trace.objects[id] }, state));
  if (changed.length > 0) {
    parts.push(said.changed_objects(changed.join(", ")));
  }
  if (step === count - 1) {
    parts.push(endSentence());
  }
  part("announcement").textContent = parts.join(" ");
}

// ---- The faults the recording named, and the blocks never freed.

function faultSentence(state, seen, fault, ran) {
  switch (fault.kind) {
    case "overflow":
      return overflowSentence(state, seen, fault, ran);
    case "freed":
      return freedSentence(state, fault, ran);
    case "mismatch":
      return mismatchSentence(state, fault, ran);
    default:
      return "";
  }
}

// The name of the part of an object that starts at OFFSET and has SIZE
// bytes, as the page draws it: p->name, pair.a, or the object itself.
function partName(seen, id, offset, size) {
  const info = seen.drawn.get(id);
  if (!info) {
    return titleOf({ id, object: trace.objects[id] }, stateAt(step));
  }
  return labelOf(info, info.layout === null ? "" : partsCovering(info.layout, offset, size));
}

// The path of the innermost part of a type that holds [OFFSET, OFFSET + SIZE).
function partsCovering(typeIndex, offset, size, path = "") {
  const described = type(typeIndex);
  for (const part of partsOf(described)) {
    const length = type(part.type).size;
    if (offset >= part.offset && offset + size <= part.offset + length) {
      return partsCovering(part.type, offset - part.offset, size, path + part.name);
    }
  }
  return path;
}

// What a store past an end wrote into: each part of each neighbour, with
// its value before and now where a whole scalar was written.
function intoPieces(state, seen, fault) {
  const said = words();
  const pieces = [];
  for (const [id, at, size, before] of fault.into) {
    if (id === null) {
      pieces.push(said.into_nothing(size));
      continue;
    }
    const info = seen.drawn.get(id);
    const bytes = state.bytes.get(id);
    const old = bytesOf(before || "");
    let offset = at;
    while (offset < at + size) {
      const part = info && info.layout !== null ? partAt(info.layout, offset) : null;
      const scalar = part && isScalar(type(part.type)) ? type(part.type) : null;
      const end = scalar ? Math.min(part.start + scalar.size, at + size) : at + size;
      const name = info ? labelOf(info, part ? part.path : "") : partName(seen, id, offset, end - offset);
      if (scalar && part.start === offset && end === offset + scalar.size && bytes && old.length >= end - at) {
        const was = scalarText(scalar, old.subarray(offset - at, end - at), 0);
        pieces.push(said.into_value(name, was, scalarText(scalar, bytes, offset)));
      } else {
        pieces.push(said.into_bytes(name, end - offset));
      }
      offset = end;
    }
  }
  if (pieces.length < 2) {
    return pieces.join("");
  }
  return pieces.slice(0, -1).join(", ") + " " + said.and + " " + pieces[pieces.length - 1];
}

function overflowSentence(state, seen, fault, ran) {
  const said = words();
  const [partOffset, room] = fault.part;
  const [offset, size] = fault.wrote;
  const what = fault.what || partName(seen, fault.object, partOffset, room);
  const past = offset + size > partOffset + room;
  const beyond = past ? offset + size - Math.max(offset, partOffset + room) : Math.min(partOffset, offset + size) - offset;
  const at = offset === partOffset ? what : `${what} +${offset - partOffset}`;
  const who = fault.by === "program" ? said.by_program : said.by_function(fault.by);
  return said.overflow(ran, who, size, at, beyond, past, what, room, intoPieces(state, seen, fault));
}

function freedSentence(state, fault, ran) {
  const said = words();
  const block = titleOf({ id: fault.block, object: trace.objects[fault.block] }, state);
  const freedOn = state.freed.has(fault.block) ? lineOfStep(state.freed.get(fault.block)) : ran;
  const sentence = fault.access === "read" ? said.freed_read : said.freed_write;
  return sentence(ran, fault.size, fault.offset, block, freedOn);
}

function mismatchSentence(state, fault, ran) {
  const said = words();
  const block = titleOf({ id: fault.block, object: trace.objects[fault.block] }, state);
  const pairs = { malloc: "free", calloc: "free", realloc: "free", new: "delete", "new[]": "delete[]" };
  return said.mismatch(ran, block, fault.freed, fault.made, pairs[fault.made] || "free");
}

// A block of the program's own that is still there when the program has
// ended by itself: never freed.
function isLeak(state, info) {
  return step === trace.steps.length - 1 && Boolean(trace.ended) && trace.ended.how === "exit" &&
    isProgramBlock(info.object) && info.freed === undefined && state.live.has(info.id);
}

function markLeak(made, heading, state, info) {
  if (!isLeak(state, info)) {
    return;
  }
  const said = words();
  made.classList.add("leaked");
  heading.append(" ", element("span", "leak-mark", said.leak_mark));
  made.append(element("p", "note leak-note", said.leak_note));
}

