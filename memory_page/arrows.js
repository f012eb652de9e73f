// The arrows from each pointer to what it points at, drawn over the memory
// once its boxes are in place.
"use strict";

// ---- The arrows.

const SVG = "http://www.w3.org/2000/svg";

// The element that shows the SIZE bytes at START of an object: the box for
// the whole object, else the smallest part of the box that holds them all
// (the outermost of parts alike), or its fold marker where folded away.
function shownAt(id, start, size) {
  const made = part("object-" + id);
  if (!made || made.closest(".region-body[hidden]")) {
    return null;
  }
  if (start === startOf(id) && size >= Number(made.dataset.size)) {
    return made;
  }
  return smallestHolding(made, start, size);
}

// The smallest part of a box, or fold marker, that holds the SIZE bytes at
// START; the box itself where none does.
function smallestHolding(made, start, size) {
  let best = made;
  let bestSize = Infinity;
  for (const { part, from, length } of partsHeld(made)) {
    if (start >= from && start + BigInt(size) <= from + BigInt(length) && length < bestSize) {
      best = part;
      bestSize = length;
    }
  }
  return best;
}

// A box's parts and fold markers, with the bytes each holds: found once a
// drawing of the arrows, which asks it of a box for each arrow from or to it.
let partsFound = new Map();
function partsHeld(made) {
  if (!partsFound.has(made)) {
    partsFound.set(made, [...made.querySelectorAll(".part[data-address], .fold-marker[data-address]")].map((part) =>
      ({ part, from: address(part.dataset.address), length: Number(part.dataset.size) })));
  }
  return partsFound.get(made);
}

// Where the part a pointer is taken to point at lies: its first byte and
// its size (a byte of a block of no type).
function landing(target) {
  const part = target.part;
  const size = part.type !== null ? type(part.type).size : 1;
  return { start: startOf(target.info.id) + BigInt(part.start), size: Math.max(size, 1) };
}

// How far apart the lanes lie, how far the first lies from the widest box
// or frame (clear of its border), and how many lanes there are before the
// outermost is shared: past that many, the page would grow wider than any
// screen.
const LANE_GAP = 10;
const LANE_CLEAR = 12;
const MOST_LANES = 24;
// The looks an arrow may take, a colour and a dash each (page.css), so that
// neighbours differ by more than their colour.
const ARROW_STYLES = 5;

// The element that shows the value of the pointer at AT in box ID, where
// its arrow starts: the value among its box's facts where the pointer is
// the whole variable, else its own part's value, or the part or the fold
// that holds it where no value is written there.
function pointerValueOf(id, at, width) {
  const made = part("object-" + id);
  if (!made || made.closest(".region-body[hidden]")) {
    return null;
  }
  if (at === startOf(id) && Number(made.dataset.size) === width) {
    const value = made.querySelector(":scope > .facts dd.value");
    if (value && value.textContent !== "") {
      return value;
    }
  }
  const best = smallestHolding(made, at, width);
  const value = best.querySelector(":scope > .part-value");
  return value && value.textContent !== "" ? value : best;
}

// Each arrow a lane by its vertical span, the shortest first, in the lane
// nearest the boxes that no arrow already there overlaps: an arrow whose
// span lies within another's is placed before it, in a nearer lane, so
// that nested arrows never cross. Each lane's look is another than its
// neighbours', so that two arrows side by side are told apart.
function placeLanes(drawn) {
  const byLength = [...drawn].sort((a, b) => (a.bottom - a.top) - (b.bottom - b.top) || a.top - b.top);
  const lanes = [];
  for (const arrow of byLength) {
    let lane = lanes.findIndex((placed) => placed.every((other) => other.bottom < arrow.top || other.top > arrow.bottom));
    if (lane === -1) {
      lane = Math.min(lanes.length, MOST_LANES - 1);
    }
    if (lane === lanes.length) {
      lanes.push([]);
    }
    lanes[lane].push(arrow);
    arrow.lane = lane;
  }
  for (const arrow of drawn) {
    arrow.look = arrow.lane % ARROW_STYLES;
  }
  return lanes.length;
}

// From the right of each pointer's value, level with it, out to a lane
// right of the boxes and the frames, and back to the part it points at:
// the tip lies inside that part. Every position is read before anything
// is written, so that the browser lays the memory out once a step.
function drawArrows(seen) {
  const svg = part("arrows");
  listenForPointers();
  if (!trace || !seen) {
    svg.replaceChildren();
    return;
  }
  const arrows = [];
  for (const pointer of seen.pointers) {
    const target = pointer.target;
    if (pointer.holds !== "value" || !["object", "freed"].includes(target.kind)) {
      continue;
    }
    const lands = target.kind === "object" ? landing(target) : { start: pointer.value, size: 1 };
    arrows.push({ from: pointer.info.id, at: pointer.address, to: target.kind === "object" ? target.info.id : target.id,
      value: pointer.value, lands, freed: target.kind === "freed" });
  }
  for (const info of seen.drawn.values()) {
    const bytes = seen.drawn.get(info.id) && stepBytes(info.id);
    for (const view of bytes ? viewsIn(stateAt(step), info, bytes.length) : []) {
      const value = unsignedOf(bytes, view.offset, trace.machine.pointer_bytes);
      const target = value === 0n ? null
        : resolve(stateAt(step), seen.drawn, { value, function: false, points: view.element });
      if (target && target.kind === "object") {
        arrows.push({ from: info.id, at: startOf(info.id) + BigInt(view.offset), to: target.info.id, value,
          lands: landing(target) });
      }
    }
  }
  const width = trace.machine.pointer_bytes;
  partsFound = new Map();
  const found = [];
  for (const arrow of arrows) {
    const value = pointerValueOf(arrow.from, arrow.at, width);
    const toPart = shownAt(arrow.to, arrow.lands.start, arrow.lands.size);
    if (value && toPart) {
      found.push({ arrow, holder: value.closest(".part[data-address], .fold-marker[data-address], .box"), value,
        toPart });
    }
  }
  // The reads, all of them, and only then the writes.
  const memory = part("memory").getBoundingClientRect();
  const edges = boxesAndFrames(part("regions"));
  const right = edges.reduce((most, made) => Math.max(most, made.getBoundingClientRect().right), -Infinity) - memory.left;
  const drawn = found.map((one) => {
    const level = one.value.getBoundingClientRect();
    const end = one.toPart.getBoundingClientRect();
    const startY = level.top + Math.min(level.height / 2, 14) - memory.top;
    // Into the part from above, through the gap over it, so that the
    // arrow crosses no other part of its row.
    const aboveY = end.top - 6 - memory.top;
    return Object.assign(one, {
      startX: level.right + 1 - memory.left,
      startY,
      tipX: end.left + Math.min(end.width / 2, 16) - memory.left,
      tipY: end.top + 5 - memory.top,
      aboveY,
      top: Math.min(startY, aboveY),
      bottom: Math.max(startY, aboveY),
    });
  });
  const count = placeLanes(drawn);
  unmarkHolders(part("regions"), drawn);
  // The arrow of the same pointer to the same address as at the last step
  // stays, moved where the boxes moved, as the boxes do.
  const last = new Map([...svg.children].map((group) => [group.dataset.from + ">" + group.dataset.to, group]));
  const made = [];
  for (const one of drawn) {
    const laneX = right + LANE_CLEAR + LANE_GAP * one.lane;
    const from = hex(one.arrow.at);
    const to = hex(one.arrow.value);
    let group = last.get(from + ">" + to);
    last.delete(from + ">" + to);
    if (!group) {
      group = document.createElementNS(SVG, "g");
      group.dataset.from = from;
      group.dataset.to = to;
      // The head's first point is its tip.
      const head = document.createElementNS(SVG, "path");
      head.setAttribute("class", "head");
      group.append(document.createElementNS(SVG, "path"), head);
    }
    setOnce(group, "class", `arrow look-${one.look}` + (one.arrow.freed ? " dangling" : ""));
    setOnce(group.firstChild, "d", `M ${one.startX} ${one.startY} H ${laneX} V ${one.aboveY} H ${one.tipX} V ${one.tipY - 9}`);
    setOnce(group.lastChild, "d", `M ${one.tipX} ${one.tipY} l -6 -11 h 12 z`);
    made.push(group);
    // The pointer's box or part takes the keyboard's focus, which lights
    // its arrow as the mouse over it does.
    setOnce(one.holder, "tabindex", "0");
    one.holder.classList.add("pointer-holder");
    one.value.classList.add("pointer-value");
  }
  patchChildren(svg, made);
  svg.style.width = (drawn.length > 0 ? right + LANE_CLEAR + LANE_GAP * count : 0) + "px";
}

// An attribute written only where it changes: a write of the same value
// still has the browser look at the element again.
function setOnce(element, name, value) {
  if (element.getAttribute(name) !== value) {
    element.setAttribute(name, value);
  }
}

// Every box and frame of the memory: the regions hold them, and the stack's
// frames its boxes; found by walking down those alone, where a selector
// would look through every cell of every box.
function boxesAndFrames(regions) {
  const found = [];
  for (const region of regions.children) {
    for (const body of region.children) {
      for (const made of body.children) {
        if (made.classList.contains("frame")) {
          found.push(made, ...[...made.children].filter((inner) => inner.classList.contains("box")));
        } else if (made.classList.contains("box")) {
          found.push(made);
        }
      }
    }
  }
  return found;
}

// A box stays from step to step where it shows the same (renderMemory):
// what held an arrow's pointer at the last step and holds none now is
// marked no more, and no value stays lit, as in a box built anew. What was
// marked is kept by the memory's element, as its boxes are.
const markedIn = new WeakMap();
function unmarkHolders(regions, drawn) {
  const holders = new Set(drawn.map((one) => one.holder));
  const values = new Set(drawn.map((one) => one.value));
  const last = markedIn.get(regions) || { holders: new Set(), values: new Set() };
  for (const old of last.holders) {
    if (!holders.has(old)) {
      old.classList.remove("pointer-holder");
      old.removeAttribute("tabindex");
    }
  }
  for (const old of last.values) {
    old.classList.remove("lit");
    if (!values.has(old)) {
      old.classList.remove("pointer-value");
    }
  }
  markedIn.set(regions, { holders, values });
}

// The arrows that start in ELEMENT's bytes, and the pointers' values they
// start at, lit together while the mouse is over it or it has the focus;
// a class each, and nothing that moves. MEMORY is the memory ELEMENT lies
// in: a column's own, on a page of several machines.
function light(memory, element) {
  for (const lit of memory.querySelectorAll(".arrows .arrow.lit, .regions .pointer-value.lit")) {
    lit.classList.remove("lit");
  }
  const svg = memory.querySelector(".arrows");
  const inside = element && memory.contains(element) ? element : null;
  const holder = inside && inside.closest(".regions .part[data-address], .regions .fold-marker[data-address], .regions .box[data-address]");
  if (!holder) {
    svg.classList.remove("lighting");
    return;
  }
  const from = address(holder.dataset.address);
  const to = from + BigInt(holder.dataset.size);
  let any = false;
  for (const arrow of svg.querySelectorAll(".arrow")) {
    const at = address(arrow.dataset.from);
    if (at >= from && at < to) {
      arrow.classList.add("lit");
      any = true;
    }
  }
  for (const value of holder.querySelectorAll(".pointer-value")) {
    value.classList.add("lit");
  }
  if (holder.classList.contains("pointer-value")) {
    holder.classList.add("lit");
  }
  svg.classList.toggle("lighting", any);
}

// Once for each memory drawn: its boxes stay its own from step to step.
const listened = new WeakSet();
function listenForPointers() {
  const memory = part("memory");
  if (listened.has(memory)) {
    return;
  }
  listened.add(memory);
  const regions = part("regions");
  regions.addEventListener("pointerover", (event) => light(memory, event.target));
  regions.addEventListener("pointerleave", () => light(memory, document.activeElement));
  regions.addEventListener("focusin", (event) => light(memory, event.target));
  regions.addEventListener("focusout", (event) => light(memory, event.relatedTarget));
}

function stepBytes(id) {
  return stateAt(step).bytes.get(id);
}
