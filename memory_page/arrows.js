// The arrows from each pointer to what it points at, drawn over the memory
// once its boxes are in place.
"use strict";

// ---- The arrows.

const SVG = "http://www.w3.org/2000/svg";

// The element that shows the SIZE bytes at START of an object: the box for
// the whole object, else the smallest part of the box that holds them all
// (the outermost of parts alike), or its fold marker where folded away.
function shownAt(id, start, size) {
  const made = document.getElementById("object-" + id);
  if (!made || made.closest(".region-body[hidden]")) {
    return null;
  }
  if (start === startOf(id) && size >= Number(made.dataset.size)) {
    return made;
  }
  let best = made;
  let bestSize = Infinity;
  for (const part of made.querySelectorAll(".part, .fold-marker[data-address]")) {
    const from = address(part.dataset.address);
    const length = Number(part.dataset.size);
    if (start >= from && start + BigInt(size) <= from + BigInt(length) && length < bestSize) {
      best = part;
      bestSize = length;
    }
  }
  return best;
}

// Where the part a pointer is taken to point at lies: its first byte and
// its size (a byte of a block of no type).
function landing(target) {
  const part = target.part;
  const size = part.type !== null ? type(part.type).size : 1;
  return { start: startOf(target.info.id) + BigInt(part.start), size: Math.max(size, 1) };
}

// From the right edge of each pointer's box, level with the pointer's own
// cells, out to a lane of its own right of the boxes, and back to the part
// it points at: the tip lies inside that part.
function drawArrows(seen) {
  const svg = document.getElementById("arrows");
  svg.replaceChildren();
  if (!trace || !seen) {
    return;
  }
  const memory = document.getElementById("memory").getBoundingClientRect();
  const boxes = [...document.querySelectorAll("#regions .box")];
  if (boxes.length === 0) {
    return;
  }
  const right = Math.max(...boxes.map((made) => made.getBoundingClientRect().right)) - memory.left;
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
  arrows.forEach((arrow, lane) => {
    const fromBox = document.getElementById("object-" + arrow.from);
    const fromPart = shownAt(arrow.from, arrow.at, 1);
    const toPart = shownAt(arrow.to, arrow.lands.start, arrow.lands.size);
    if (!fromBox || !fromPart || !toPart) {
      return;
    }
    const start = fromBox.getBoundingClientRect();
    const level = fromPart.getBoundingClientRect();
    const end = toPart.getBoundingClientRect();
    const startX = start.right - memory.left;
    const startY = level.top + Math.min(level.height / 2, 14) - memory.top;
    // Into the part from above, through the gap over it, so that the
    // arrow crosses no other part of its row.
    const tipX = end.left + Math.min(end.width / 2, 16) - memory.left;
    const tipY = end.top + 5 - memory.top;
    const aboveY = end.top - 6 - memory.top;
    const laneX = right + 12 * ((lane % 16) + 1);
    const group = document.createElementNS(SVG, "g");
    group.setAttribute("class", arrow.freed ? "arrow dangling" : "arrow");
    group.dataset.from = hex(arrow.at);
    group.dataset.to = hex(arrow.value);
    const line = document.createElementNS(SVG, "path");
    line.setAttribute("d", `M ${startX} ${startY} H ${laneX} V ${aboveY} H ${tipX} V ${tipY - 9}`);
    // The head's first point is its tip.
    const head = document.createElementNS(SVG, "path");
    head.setAttribute("class", "head");
    head.setAttribute("d", `M ${tipX} ${tipY} l -6 -11 h 12 z`);
    group.append(line, head);
    svg.append(group);
  });
  svg.style.width = right + 12 * (Math.min(arrows.length, 16) + 2) + "px";
}

function stepBytes(id) {
  return stateAt(step).bytes.get(id);
}
