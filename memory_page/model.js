// The model of a recorded run: the memory of any step, put back together
// from what each step changed; the types, which say what each byte of an
// object is and what a scalar's bytes hold; and what a step draws, each
// object named and typed, each pointer aimed. Functions of the run and a
// step alone: nothing here reads or changes the page, and
// tests/memory_page/page_model.mjs runs it without a browser.
//
// The run is the trace memstep recorded; memory_page/README.md says what it
// holds. Each object is described once, and each step says only what
// changed.
"use strict";

// The run drawn (null for a page that holds none), set by useRun.
let trace = null;

// Takes the run to draw, and what is gathered from it once.
function useRun(recorded) {
  trace = recorded;
  checkpoints = [];
  current = freshState();
  enteredCache = null;
  leakedLayoutCache = null;
  linked = new Set();
  gatherStacks();
  gatherOutput();
}

// A page of several machines holds a run of each, drawn in turn: what the
// model has gathered of one is put aside while another's step is drawn,
// and taken up again as it was.
function heldRun() {
  return { trace, checkpoints, current, stacks, segments, outputUpTo, enteredCache, leakedLayoutCache, linked };
}

function resumeRun(held) {
  ({ trace, checkpoints, current, stacks, segments, outputUpTo, enteredCache, leakedLayoutCache, linked } = held);
}

// Addresses may be 64-bit, past what a Number holds exactly.
function address(hex) {
  return BigInt("0x" + hex);
}

function hex(number) {
  return number.toString(16);
}

function bytesOf(hexText) {
  const bytes = new Uint8Array(hexText.length / 2);
  for (let i = 0; i < bytes.length; i++) {
    bytes[i] = parseInt(hexText.slice(2 * i, 2 * i + 2), 16);
  }
  return bytes;
}

function hexByte(byte) {
  return byte.toString(16).padStart(2, "0");
}

// ---- The memory at any step, put back together from what each step changed.

const CHECKPOINT = 256;

function freshState() {
  return {
    index: -1,
    live: new Set(),
    bytes: new Map(),
    stored: new Map(),
    declared: new Set(),
    freed: new Map(),
    left: new Map(),
    refers: new Map(),
    texts: new Map(),
    sizes: new Map(),
    dynamic: new Map(),
    stack: [],
  };
}

function copyState(state) {
  const copy = { ...state, live: new Set(state.live), declared: new Set(state.declared) };
  for (const key of ["freed", "left", "refers", "texts", "sizes", "dynamic"]) {
    copy[key] = new Map(state[key]);
  }
  copy.bytes = new Map([...state.bytes].map(([id, bytes]) => [id, bytes.slice()]));
  copy.stored = new Map([...state.stored].map(([id, bytes]) => [id, bytes.slice()]));
  copy.stack = state.stack.slice();
  return copy;
}

// Static storage, string literals, a function's parameters, main's
// arguments and a lambda's object (made before its call) hold a value from
// the start; anything else from the step at which the program stores into
// it.
function storedFromTheStart(object) {
  return ["static", "global", "literal", "parameter", "argument", "closure"].includes(object.kind);
}

// An object's size: its type's, but for a heap block's own.
function sizeOf(object) {
  return object.size !== undefined ? object.size : type(object.type).size;
}

// Where an object lies: the stack, the heap, static storage, read-only
// data, or among main's arguments, wherever the system put them.
function regionOf(object) {
  if (object.kind === "block") {
    return "heap";
  }
  if (object.kind === "argument") {
    return "arguments";
  }
  if (object.kind === "static" || object.kind === "global") {
    return "static";
  }
  return object.kind === "literal" ? "literal" : "stack";
}

// The frames drawn at each step, the innermost last.
let stacks = [];
function gatherStacks() {
  stacks = [];
  let now = [];
  for (const change of trace ? trace.steps : []) {
    if (change.stack) {
      now = change.stack;
    }
    stacks.push(now);
  }
}

// A step that calls a function: its innermost frame is new. Such a step
// has not run its caller's line yet.
function isCall(index) {
  const now = stacks[index];
  return index > 0 && now.length > 0 && !stacks[index - 1].includes(now[now.length - 1]);
}

// The frames that returned at a step, innermost first.
function returned(index) {
  return index === 0 ? [] : stacks[index - 1].filter((frame) => !stacks[index].includes(frame)).reverse();
}

// The line a step runs next: its line, or where it stopped midway.
function nextLineOf(change) {
  return change.line !== null && change.line !== undefined ? change.line : change.at;
}

// The line that ran at a step: the line the step before would run next,
// unless the step called a function or stopped midway.
function ranAt(index) {
  const change = trace.steps[index];
  if (index === 0 || change.at !== undefined || isCall(index)) {
    return undefined;
  }
  return trace.steps[index - 1].line;
}

// Each byte's last store, as the number of the step that made it (its index
// and 1): 0 for a byte the program has not stored into.
function markStored(state, id, offset, size, index) {
  const stored = state.stored.get(id);
  if (stored) {
    stored.fill(index + 1, offset, Math.min(offset + size, stored.length));
  }
}

function apply(state, index) {
  const change = trace.steps[index];
  for (const id of change.enter || []) {
    const object = trace.objects[id];
    state.live.add(id);
    state.left.delete(id);
    if (object.bytes !== undefined) {
      const bytes = bytesOf(object.bytes);
      state.bytes.set(id, bytes);
      state.stored.set(id, new Int32Array(bytes.length).fill(storedFromTheStart(object) ? index + 1 : 0));
    }
    if (object.refers_to) {
      state.refers.set(id, object.refers_to);
    }
    if (object.text !== undefined) {
      state.texts.set(id, object.text);
    }
  }
  for (const id of change.leave || []) {
    state.live.delete(id);
    state.left.set(id, index);
  }
  for (const [id, size, text] of change.resized || []) {
    // realloc, in place: the block's new bytes, the old ones as they were.
    const stored = state.stored.get(id) || new Int32Array(0);
    state.sizes.set(id, size);
    state.bytes.set(id, bytesOf(text));
    const flags = new Int32Array(size);
    flags.set(stored.subarray(0, size));
    state.stored.set(id, flags);
  }
  for (const [from, to, size] of change.moved || []) {
    // realloc, to a new block: what was stored in the old one is stored in the copy.
    const stored = state.stored.get(to);
    if (stored && state.stored.has(from)) {
      stored.set(state.stored.get(from).subarray(0, Math.min(size, stored.length)));
    }
  }
  for (const [id, offset, text] of change.bytes || []) {
    const bytes = state.bytes.get(id);
    if (bytes) {
      bytes.set(bytesOf(text).subarray(0, bytes.length - offset), offset);
      markStored(state, id, offset, text.length / 2, index);
    }
  }
  for (const [id, offset, size] of change.stored || []) {
    markStored(state, id, offset, size, index);
  }
  for (const id of change.declared || []) {
    state.declared.add(id);
  }
  for (const id of change.freed || []) {
    state.freed.set(id, index);
    state.live.delete(id);
  }
  // A freed block that no pointer holds, or whose bytes are given out
  // again, is gone.
  for (const id of change.gone || []) {
    state.freed.delete(id);
  }
  for (const [id, to] of change.refers || []) {
    state.refers.set(id, to);
  }
  for (const [id, text] of change.texts || []) {
    state.texts.set(id, text);
  }
  for (const [id, typeIndex] of change.dynamic || []) {
    state.dynamic.set(id, typeIndex);
  }
  if (change.stack) {
    // A frame's variables go with it.
    for (const id of [...state.live]) {
      const object = trace.objects[id];
      if (object.frame !== undefined && regionOf(object) === "stack" && !change.stack.includes(object.frame)) {
        state.live.delete(id);
        state.left.set(id, index);
      }
    }
    state.stack = change.stack;
  }
  state.index = index;
}

let checkpoints = [];
let current = freshState();

function stateAt(index) {
  if (current.index > index || index - current.index > CHECKPOINT) {
    const base = checkpoints[Math.floor(index / CHECKPOINT)];
    current = base ? copyState(base) : freshState();
  }
  while (current.index < index) {
    apply(current, current.index + 1);
    if (current.index % CHECKPOINT === CHECKPOINT - 1 && !checkpoints[(current.index + 1) / CHECKPOINT]) {
      checkpoints[(current.index + 1) / CHECKPOINT] = copyState(current);
    }
  }
  return current;
}

// What the program wrote and read up to each step, as a terminal shows it:
// the length of all that came before, so that no step keeps a copy.
let segments = [];
let outputUpTo = [];
function gatherOutput() {
  segments = [];
  outputUpTo = [];
  let length = 0;
  for (const change of trace ? trace.steps : []) {
    for (const [kind, text] of change.output || []) {
      const last = segments[segments.length - 1];
      if (last && last.kind === kind) {
        last.text += text;
      } else {
        segments.push({ kind, text, start: length });
      }
      length += text.length;
    }
    outputUpTo.push(length);
  }
}

function outputAt(index) {
  const end = outputUpTo[index];
  const shown = [];
  for (const segment of segments) {
    if (segment.start >= end) {
      break;
    }
    shown.push({ kind: segment.kind, text: segment.text.slice(0, end - segment.start) });
  }
  return shown;
}

// ---- Types: what each byte of an object is, and what a scalar's bytes say.

// A type of the trace by its index, or one the page makes itself (a heap
// block typed by the pointer that holds its address).
function type(index) {
  return typeof index === "number" ? trace.types[index] : index;
}

function littleEndian() {
  return trace.machine.byte_order !== "big";
}

function unsignedOf(bytes, offset, size) {
  let value = 0n;
  for (let i = 0; i < size; i++) {
    const byte = bytes[littleEndian() ? offset + size - 1 - i : offset + i];
    value = (value << 8n) | BigInt(byte);
  }
  return value;
}

function signedOf(bytes, offset, size) {
  const value = unsignedOf(bytes, offset, size);
  const top = 1n << BigInt(8 * size - 1);
  return value >= top ? value - (top << 1n) : value;
}

const ESCAPES = { 0: "\\0", 7: "\\a", 8: "\\b", 9: "\\t", 10: "\\n", 11: "\\v", 12: "\\f", 13: "\\r",
  39: "\\'", 92: "\\\\" };

// How C writes a character: itself, an escape, or its number in octal.
function charText(byte) {
  if (ESCAPES[byte]) {
    return "'" + ESCAPES[byte] + "'";
  }
  if (byte >= 32 && byte < 127) {
    return "'" + String.fromCharCode(byte) + "'";
  }
  return "'\\" + byte.toString(8) + "'";
}

function floatOf(bytes, offset, size) {
  const view = new DataView(bytes.buffer, bytes.byteOffset + offset, size);
  return size === 4 ? view.getFloat32(0, littleEndian()) : view.getFloat64(0, littleEndian());
}

// A scalar's value as C would write it; null for what has no value of its
// own to write (an array, a struct).
function scalarText(described, bytes, offset) {
  const size = described.size;
  switch (described.kind) {
    case "int":
      return String(described.signed ? signedOf(bytes, offset, size) : unsignedOf(bytes, offset, size));
    case "char": {
      const number = described.signed ? signedOf(bytes, offset, 1) : unsignedOf(bytes, offset, 1);
      return `${number} ${charText(bytes[offset])}`;
    }
    case "bool": {
      const byte = bytes[offset];
      return byte === 0 ? "false" : byte === 1 ? "true" : String(byte);
    }
    case "float": {
      const number = floatOf(bytes, offset, size);
      return Number.isInteger(number) && Math.abs(number) < 1e16 ? number.toFixed(1) : String(number);
    }
    case "enum": {
      const number = String(described.signed ? signedOf(bytes, offset, size) : unsignedOf(bytes, offset, size));
      return described.values[number] || number;
    }
    case "pointer": {
      const value = unsignedOf(bytes, offset, size);
      return value === 0n ? words().null_value : "0x" + hex(value);
    }
    default:
      return null;
  }
}

// The parts of a type: each element of an array, each field of a struct
// (base classes' fields as the struct's own), with the name each adds to
// the path and where its bytes start.
function partsOf(described) {
  if (described.kind === "array") {
    return elements(described, 0, described.count);
  }
  if (described.kind === "struct" || described.kind === "union") {
    const parts = [];
    for (const field of described.fields) {
      if (field.base) {
        for (const inner of partsOf(type(field.type))) {
          parts.push({ ...inner, offset: field.offset + inner.offset });
        }
      } else if (field.bits === undefined && type(field.type).size > 0) {
        parts.push({ name: field.name ? "." + field.name : "", offset: field.offset, type: field.type });
      }
    }
    return parts;
  }
  return [];
}

// The elements FIRST up to END of an array type, as parts.
function elements(described, first, end) {
  const size = type(described.element).size;
  return Array.from({ length: Math.max(end - first, 0) }, (_, i) => ({
    name: `[${first + i}]`,
    index: first + i,
    offset: (first + i) * size,
    type: described.element,
  }));
}

// The parts of a type that start within its first LIMIT bytes: of an
// object longer than the trace keeps, those it has bytes of, and no list
// of the elements beyond.
function partsWithin(described, limit) {
  if (described.kind === "array") {
    return elements(described, 0, elementsWithin(described, limit));
  }
  return partsOf(described).filter((part) => part.offset < limit);
}

// How many of an array's elements start within its first LIMIT bytes.
function elementsWithin(described, limit) {
  const size = type(described.element).size;
  return size > 0 ? Math.min(described.count, Math.ceil(Math.max(limit, 0) / size)) : 0;
}

// The bit fields of a struct, its base classes' too: each with its bits,
// and the bytes that hold them, from its offset to the byte its last bit is
// in. They are no parts of their own: no address is a bit field's alone.
function bitFieldsOf(described) {
  const found = [];
  for (const field of described.fields || []) {
    if (field.base) {
      for (const inner of bitFieldsOf(type(field.type))) {
        found.push({ ...inner, offset: field.offset + inner.offset });
      }
    } else if (field.bits !== undefined) {
      found.push({ name: "." + field.name, offset: field.offset, type: field.type, bit: field.bit, bits: field.bits,
        size: Math.ceil((field.bit + field.bits) / 8) });
    }
  }
  return found;
}

// The bit fields that share bytes, each group with the bytes they share.
function bitGroups(described) {
  const groups = [];
  for (const field of bitFieldsOf(described).sort((a, b) => a.offset - b.offset)) {
    const last = groups[groups.length - 1];
    if (last && field.offset < last.offset + last.size) {
      last.fields.push(field);
      last.size = Math.max(last.size, field.offset + field.size - last.offset);
    } else {
      groups.push({ bitGroup: true, offset: field.offset, size: field.size, fields: [field] });
    }
  }
  return groups;
}

// A bit field's bits as a number: gdb counts them from the first of its
// bytes, from the least significant bit on a little-endian machine and from
// the most significant on a big-endian one. A signed field's top bit is its
// sign.
function bitFieldBits(field, bytes, base) {
  const held = unsignedOf(bytes, base + field.offset, field.size);
  const shift = littleEndian() ? field.bit : 8 * field.size - field.bit - field.bits;
  return (held >> BigInt(shift)) & ((1n << BigInt(field.bits)) - 1n);
}

function bitFieldText(field, bits) {
  const described = type(field.type);
  let value = bits;
  if (described.signed && bits >> BigInt(field.bits - 1)) {
    value -= 1n << BigInt(field.bits);
  }
  switch (described.kind) {
    case "bool":
      return value === 0n ? "false" : value === 1n ? "true" : String(value);
    case "enum":
      return described.values[String(value)] || String(value);
    case "char":
      return value >= 0n && value < 256n ? `${value} ${charText(Number(value))}` : String(value);
    default:
      return String(value);
  }
}

// The part of a type, one level down, that holds OFFSET: an element, a
// field; null for a scalar.
function partHolding(typeIndex, offset) {
  const described = type(typeIndex);
  if (described.kind === "array") {
    const size = type(described.element).size;
    const index = Math.floor(offset / size);
    return size > 0 && index < described.count
      ? { name: `[${index}]`, offset: index * size, type: described.element } : null;
  }
  return partsOf(described).find((part) => offset >= part.offset && offset < part.offset + type(part.type).size) ||
    null;
}

// The innermost part of an object's type that holds OFFSET: its path (v[2],
// pt.y, m[1][2]), its type, where it starts, and how far into it OFFSET is.
function partAt(typeIndex, offset, path = "", start = 0) {
  const part = partHolding(typeIndex, offset);
  if (part) {
    return partAt(part.type, offset - part.offset, path + part.name, start + part.offset);
  }
  return { path, type: typeIndex, start, within: offset };
}

// Whether two types lay out their bytes alike: a const struct node and a
// struct node, a typedef and what it names.
function sameType(a, b, depth = 0) {
  const x = type(a);
  const y = type(b);
  if (a === b) {
    return true;
  }
  if (x.kind !== y.kind || x.size !== y.size) {
    return false;
  }
  if (x.kind === "array") {
    return x.count === y.count && sameType(x.element, y.element, depth + 1);
  }
  if (x.kind === "struct" || x.kind === "union") {
    return x.fields.length === y.fields.length && x.fields.every((field, i) => {
      const other = y.fields[i];
      return field.name === other.name && field.offset === other.offset &&
        (depth > 4 || sameType(field.type, other.type, depth + 1));
    });
  }
  return true;
}

// Whether a class has BASE as a base class at its start: a pointer to the
// base holds the address of the whole object (a list's node, reached by a
// pointer to the node's base), where that object is one of its own.
function derivesFrom(typeIndex, base, depth = 0) {
  const described = type(typeIndex);
  return depth < 8 && (described.kind === "struct" || described.kind === "union") &&
    described.fields.some((field) => field.base && field.offset === 0 &&
      (sameType(field.type, base) || derivesFrom(field.type, base, depth + 1)));
}

// What a pointer to POINTS that holds the address OFFSET bytes into an
// object points at, as its type says: the outermost part that starts there
// and is of that type (a pointer to a struct points at the whole struct,
// not at its first field; a pointer to a row of a 2-D array at the row);
// else the innermost part that holds it. TYPED tells which.
function typedPart(info, offset, points) {
  if (info.layout === null) {
    return { path: "", type: null, start: 0, within: offset, typed: false };
  }
  let at = { name: "", offset: 0, type: info.layout };
  let path = "";
  let start = 0;
  while (at && points !== undefined) {
    path += at.name;
    start += at.offset;
    if (start === offset && (sameType(at.type, points) || path === "" && derivesFrom(at.type, points))) {
      return { path, type: at.type, start, within: 0, typed: true };
    }
    at = partHolding(at.type, offset - start);
  }
  return { ...partAt(info.layout, offset), typed: false };
}

// Every pointer among a type's bytes up to END, with its path.
function pointersIn(typeIndex, path, base, found, end) {
  const described = type(typeIndex);
  if (described.kind === "pointer") {
    if (base + described.size <= end) {
      found.push({ path, offset: base, type: typeIndex });
    }
  } else if (!described.view) {
    for (const part of partsWithin(described, end - base)) {
      pointersIn(part.type, path + part.name, base + part.offset, found, end);
    }
  }
  return found;
}

// ---- What a step draws: the objects, how each is named and typed, and
// where each pointer points.

function objectSize(state, id) {
  return state.sizes.has(id) ? state.sizes.get(id) : sizeOf(trace.objects[id]);
}

// Read once of each object: the page asks it of every object drawn, for
// every pointer, at every step.
const starts = new WeakMap();
function startOf(id) {
  const object = trace.objects[id];
  if (!starts.has(object)) {
    starts.set(object, address(object.address));
  }
  return starts.get(object);
}

function isProgramBlock(object) {
  return object.kind === "block" && object.owner === "program";
}

// The nodes and control blocks of the step drawn that a container which
// exists reaches: the library built each whole before it linked it, though
// its own stores of the bytes already there leave no trace.
let linked = new Set();

// What a byte range of an object holds: a value the program stored ("value"),
// the bytes left there before ("none"), or what the page cannot tell
// ("unknown"); "before" for a variable whose declaration has not run yet.
function holding(state, id, start, size) {
  const object = trace.objects[id];
  if (linked.has(id)) {
    return "value";
  }
  const stored = state.stored.get(id);
  if (stored && stored.subarray(start, start + size).some(Boolean)) {
    return "value";
  }
  if (storedFromTheStart(object)) {
    return "value";
  }
  if (object.kind === "local" && object.given && !state.declared.has(id)) {
    return "before";
  }
  return trace.watches && !object.unwatched ? "none" : "unknown";
}

// Every object of the step, as the page draws it: its layout (the type of
// its bytes), its label, and the pointers among its bytes.
function model(state, index) {
  const drawn = new Map();
  linked = new Set();
  for (const id of state.live) {
    const object = trace.objects[id];
    drawn.set(id, {
      id,
      object,
      layout: object.type !== undefined ? object.type : null,
      label: object.name || object.label || null,
      single: false,
      used: null,
      node: null,
    });
    if (object.kind === "block" && object.type !== undefined) {
      recordedLayout(state, drawn.get(id));
    }
  }
  typeBlocks(state, drawn);
  keepLeakedTypes(state, drawn, index);
  const pointers = [];
  for (const info of drawn.values()) {
    for (const pointer of pointersOf(state, info)) {
      pointers.push(pointer);
    }
  }
  for (const pointer of pointers) {
    pointer.target = resolve(state, drawn, pointer);
  }
  // A freed block is drawn on the step that freed it, and while a pointer
  // still holds an address in it.
  for (const [id, at] of state.freed) {
    const held = pointers.some((pointer) => pointer.holds === "value" && pointer.target.kind === "freed" &&
      pointer.target.id === id);
    if (at === index || held) {
      drawn.set(id, { id, object: trace.objects[id], layout: null, label: null, single: false, freed: at });
    }
  }
  return { drawn, pointers };
}

// A heap block whose type the recording knows (the C++ library's allocator
// made it for that type, or a control block's virtual table told it) holds
// as many of them as fit.
function recordedLayout(state, info) {
  const element = type(info.object.type);
  const count = Math.floor(objectSize(state, info.id) / (element.size || 1));
  info.single = count === 1;
  info.layout = info.single ? info.object.type : { kind: "array", element: info.object.type, count,
    size: count * element.size, name: `${element.name} [${count}]` };
}

// A heap block is typed by the first pointer that holds its start and says
// what it points at (int *h: an int; int *a = malloc(4 * sizeof *a): four),
// unless the recording knows its type, and named by it: h[1], head->next.
// A std::vector's or a std::string's block is theirs: v[1], s[0]; a node of
// a std::list or std::map, or a shared_ptr's control block, is its
// container's.
function typeBlocks(state, drawn) {
  const untyped = new Map();
  for (const info of drawn.values()) {
    if (isProgramBlock(info.object)) {
      untyped.set(startOf(info.id), info);
    }
  }
  let named = [...drawn.values()].filter((info) => info.layout !== null && !isProgramBlock(info.object));
  for (let round = 0; round < 64 && named.length > 0 && untyped.size > 0; round++) {
    const next = [];
    const claim = (block, from, offset, label, layout, single) => {
      const node = nodeOf(block, from, offset);
      // A node is its container's: an iterator that points at it first
      // leaves it to the container's own pointers.
      if (node === null && block.object.type !== undefined && type(block.layout).node !== undefined) {
        return;
      }
      if (block.object.type === undefined) {
        block.layout = layout;
        block.single = single;
      }
      block.node = node;
      block.label = block.node ? block.node.container : label;
      if (block.node) {
        linked.add(block.id);
      }
      untyped.delete(startOf(block.id));
      next.push(block);
    };
    for (const info of named) {
      const bytes = state.bytes.get(info.id);
      if (!bytes) {
        continue;
      }
      for (const found of viewsIn(state, info, bytes.length)) {
        const block = untyped.get(unsignedOf(bytes, found.offset, trace.machine.pointer_bytes));
        if (block && !heldBefore(state, info.id, found.offset, trace.machine.pointer_bytes, block.id)) {
          const size = type(found.element).size;
          const count = Math.floor(objectSize(state, block.id) / size);
          if (size > 0 && count > 0) {
            claim(block, info, found.offset, found.label, { kind: "array", element: found.element, count,
              size: count * size, name: `${type(found.element).name} [${count}]` }, false);
            block.used = found.used(bytes);
          }
        }
      }
      for (const pointer of pointersIn(info.layout, "", 0, [], bytes.length)) {
        const target = type(pointer.type).target;
        if (target === undefined || type(target).size === 0) {
          continue;
        }
        if (holding(state, info.id, pointer.offset, type(pointer.type).size) !== "value") {
          continue;
        }
        const block = untyped.get(unsignedOf(bytes, pointer.offset, type(pointer.type).size));
        if (!block || heldBefore(state, info.id, pointer.offset, type(pointer.type).size, block.id)) {
          continue;
        }
        const element = classIn(state, block.id, target);
        const size = type(element).size;
        const count = Math.floor(objectSize(state, block.id) / size);
        if (count === 0 && block.object.type === undefined) {
          continue;
        }
        claim(block, info, pointer.offset, pointedLabel(info, pointer), count === 1 ? element : { kind: "array",
          element, count, size: count * size, name: `${type(element).name} [${count}]` }, count === 1);
      }
    }
    named = next;
  }
}

// The container whose part of an object holds OFFSET (a std::list, a
// std::map, a shared_ptr): its name and kind; null where there is none.
function containerAt(info, offset) {
  let found = null;
  const walk = (typeIndex, path, base) => {
    const described = type(typeIndex);
    if (described.container) {
      found = { name: labelOf(info, path), kind: described.container };
    }
    for (const part of partsOf(described)) {
      const size = type(part.type).size;
      if (offset >= base + part.offset && offset < base + part.offset + size) {
        walk(part.type, path + part.name, base + part.offset);
        return;
      }
    }
  };
  walk(info.layout, "", 0);
  return found;
}

// A node or a control block is its container's, whoever points at it: the
// container's own bytes, or another of its nodes.
function nodeOf(block, from, offset) {
  if (!block.single || type(block.layout).node === undefined) {
    return null;
  }
  const container = from.node ? { name: from.node.container, kind: from.node.of } : containerAt(from, offset);
  if (!container) {
    return null;
  }
  return { kind: type(block.layout).node, container: container.name, of: container.kind };
}

// What a pointer names: its path, but for the pointer that a shared_ptr
// shares, which is the shared_ptr's own (*p), from it or its control block.
function pointedLabel(info, pointer) {
  if (pointer.path.endsWith("._M_ptr")) {
    if (info.node && info.node.kind === "control") {
      return info.node.container;
    }
    const container = containerAt(info, pointer.offset);
    if (container && container.kind === "shared") {
      return container.name;
    }
  }
  return labelOf(info, pointer.path);
}

// The step at which each object came into memory.
let enteredCache = null;
function enteredAt(id) {
  if (enteredCache === null) {
    enteredCache = new Map();
    trace.steps.forEach((change, index) => {
      for (const entered of change.enter || []) {
        enteredCache.set(entered, index);
      }
    });
  }
  return enteredCache.get(id);
}

// The step of the last store into some bytes of an object; -1 for none.
function lastStore(state, id, offset, size) {
  const stored = state.stored.get(id);
  let last = 0;
  for (const at of stored ? stored.subarray(offset, offset + size) : []) {
    last = Math.max(last, at);
  }
  return last - 1;
}

// Whether a pointer was given the address it holds before BLOCK was made
// there: it held the address of a block freed since, whose place the new
// one took. It says nothing of the new block, which is what the program
// stores into and points at now.
function heldBefore(state, id, offset, size, block) {
  return trace.objects[block].kind === "block" && lastStore(state, id, offset, size) < enteredAt(block);
}

// What a pointer to TARGET finds in a block: for a class with a vtable,
// the class of the block's own object, as the vtable its first bytes point
// at says, once its constructor has stored that address, and where it is
// TARGET or a class derived from it (Shape *s = new Square(2): a Square).
function classIn(state, block, target) {
  const own = state.dynamic.get(block);
  if (own === undefined || !type(target).polymorphic ||
      holding(state, block, 0, trace.machine.pointer_bytes) !== "value") {
    return target;
  }
  return sameType(own, target) || derivesFrom(own, target) ? own : target;
}

// The std::vector and std::string among an object's parts, within its
// first LIMIT bytes: where each keeps the address of its block, what the
// block holds, and how much of it is in use. Only one that exists: an object
// not constructed yet owns no block, and its leftover bytes say nothing.
function viewsIn(state, info, limit) {
  const found = [];
  const walk = (typeIndex, path, base) => {
    const described = type(typeIndex);
    const seen = described.view;
    if (seen && base + described.size > limit) {
      return;
    }
    if (seen && seen.kind === "vector") {
      const width = trace.machine.pointer_bytes;
      const size = type(seen.element).size;
      found.push({
        offset: base + seen.start,
        element: seen.element,
        label: labelOf(info, path),
        used: (bytes) =>
          Number((unsignedOf(bytes, base + seen.finish, width) - unsignedOf(bytes, base + seen.start, width)) /
            BigInt(size || 1)),
      });
    } else if (seen && seen.kind === "string") {
      found.push({
        offset: base + seen.pointer,
        element: seen.element,
        label: labelOf(info, path),
        used: (bytes) => Number(unsignedOf(bytes, base + seen.length, seen.length_size)) + 1,
      });
    } else if (!seen) {
      for (const part of partsWithin(described, limit - base)) {
        if (["struct", "union", "array"].includes(type(part.type).kind)) {
          walk(part.type, path + part.name, base + part.offset);
        }
      }
    }
  };
  if (info.layout !== null) {
    walk(info.layout, "", 0);
  }
  return found.filter((view) => view.element !== null && view.element !== undefined &&
    holding(state, info.id, view.offset, trace.machine.pointer_bytes) === "value");
}

// How the page names a part of an object: v[2], pt.y, h[1], head->next.
function labelOf(info, path) {
  if (info.object.kind === "literal") {
    return literalText(info) + path;
  }
  if (info.node) {
    return nodeLabel(info, path);
  }
  if (info.label === null) {
    return words().a_block(info.object.size) + path;
  }
  if (info.object.kind === "block" && info.single) {
    if (path === "") {
      return "*" + info.label;
    }
    return path.startsWith(".") ? `${info.label}->${path.slice(1)}` : `(*${info.label})${path}`;
  }
  return info.label + path;
}

// A node's parts, in the words of its container: a list's or a set's
// element, a map's key and value, the shared object of a control block (*p).
function nodeLabel(info, path) {
  const said = words();
  const node = info.node;
  const whole = said.node_of[node.kind](node.container);
  if (path === "") {
    return whole;
  }
  const storage = node.kind === "control" ? "._M_impl._M_storage" : "._M_storage";
  if (!path.startsWith(storage)) {
    return `${whole}: ${path.slice(1)}`;
  }
  const rest = path.slice(storage.length);
  if (node.kind === "control") {
    return `${whole}: *${node.container}${rest}`;
  }
  if (node.of === "map" && /^\.(first|second)\b/.test(rest)) {
    const key = rest.startsWith(".first");
    return `${whole}: ${key ? said.node_parts.key : said.node_parts.value}${rest.slice(key ? 6 : 7)}`;
  }
  return `${whole}: ${said.node_parts.element}${rest}`;
}

function literalText(info) {
  const bytes = bytesOf(info.object.bytes);
  let text = "";
  for (const byte of bytes.subarray(0, bytes.length - 1)) {
    text += charText(byte).slice(1, -1).replace('\\\'', "'").replace('"', '\\"');
  }
  return `"${text}"`;
}

// The pointers among an object's bytes, with the address each holds.
function pointersOf(state, info) {
  const bytes = state.bytes.get(info.id);
  if (!bytes || info.layout === null) {
    return [];
  }
  const found = [];
  const walk = (typeIndex, path, base) => {
    const described = type(typeIndex);
    if (described.kind === "pointer") {
      if (base + described.size <= bytes.length) {
        found.push({ info, path, offset: base, size: described.size, function: Boolean(described.function),
          points: described.target });
      }
      return;
    }
    if (described.view) {
      return;
    }
    for (const part of partsWithin(described, bytes.length - base)) {
      walk(part.type, path + part.name, base + part.offset);
    }
  };
  walk(info.layout, "", 0);
  for (const pointer of found) {
    pointer.value = unsignedOf(bytes, pointer.offset, pointer.size);
    pointer.holds = holding(state, info.id, pointer.offset, pointer.size);
    pointer.name = labelOf(info, pointer.path);
    pointer.address = startOf(info.id) + BigInt(pointer.offset);
  }
  return found;
}

// What an address is, for a pointer that holds it: a function, a part of an
// object drawn (the one the pointer's type says, and how far into it), just
// past the end of an array, in a freed block, in an object that is gone (a
// frame that returned), or none of these.
function resolve(state, drawn, pointer) {
  const value = pointer.value;
  if (value === 0n) {
    return { kind: "null" };
  }
  if (pointer.function) {
    return { kind: "code", named: (trace.functions || {})[hex(value)] };
  }
  let pastEnd = null;
  let inside = null;
  // Of the objects around the address, the last drawn, as a walk of all
  // of them in turn would find.
  for (const { end, info, order } of around(state, drawn, value)) {
    if (value < end && (inside === null || order > inside.order)) {
      inside = { info, order };
    } else if (value === end && info.layout !== null && type(info.layout).kind === "array" &&
        (pastEnd === null || order > pastEnd.order)) {
      pastEnd = { info, order };
    }
  }
  inside = inside && inside.info;
  pastEnd = pastEnd && pastEnd.info;
  if (inside && pointer.info && heldBefore(state, pointer.info.id, pointer.offset, pointer.size, inside.id)) {
    const older = freedBefore(state, value, enteredAt(inside.id));
    if (older) {
      return older;
    }
  }
  if (inside) {
    // The texts of literals and of main's arguments lie one after another:
    // the end of one is only where the next begins.
    if (pastEnd && ["literal", "argument"].includes(pastEnd.object.kind)) {
      pastEnd = null;
    }
    const part = typedPart(inside, Number(value - startOf(inside.id)), pointer.points);
    const there = { kind: "object", info: inside, part, name: labelOf(inside, part.path), pastEnd };
    if (pastEnd && pastEndWins(state, pointer, pastEnd, inside, part)) {
      return { kind: "past-end", info: pastEnd, there };
    }
    return there;
  }
  if (pastEnd) {
    return { kind: "past-end", info: pastEnd };
  }
  for (const [id, at] of state.freed) {
    const start = startOf(id);
    if (value >= start && value < start + BigInt(objectSize(state, id))) {
      return { kind: "freed", id, at };
    }
  }
  for (const [id] of state.left) {
    const object = trace.objects[id];
    if (object.address === undefined || regionOf(object) !== "stack") {
      continue;
    }
    const start = startOf(id);
    if (value >= start && value < start + BigInt(sizeOf(object))) {
      const gone = !state.stack.includes(object.frame);
      return { kind: gone ? "returned" : "out-of-scope", id };
    }
  }
  for (const info of drawn.values()) {
    if (info.object.owner === "library") {
      const start = startOf(info.id);
      if (value >= start && value < start + BigInt(info.object.size)) {
        return { kind: "library", info };
      }
    }
  }
  return { kind: "elsewhere" };
}

// The objects drawn that a pointer can point into, by address: where each
// starts and ends, in order of their starts, and the furthest end of any up
// to each. Made once for the objects of a step, and kept with them: every
// pointer of the step looks in them, where a walk of them all for each of a
// thousand pointers took longer than the rest of a step.
const addressIndex = new WeakMap();
function addressesOf(state, drawn) {
  const kept = addressIndex.get(drawn);
  if (kept && kept.count === drawn.size) {
    return kept;
  }
  const objects = [];
  let order = 0;
  for (const info of drawn.values()) {
    order += 1;
    if (info.freed !== undefined || info.object.owner === "library" || info.object.address === undefined) {
      continue;
    }
    const start = startOf(info.id);
    objects.push({ start, end: start + BigInt(objectSize(state, info.id)), info, order });
  }
  objects.sort((a, b) => (a.start < b.start ? -1 : a.start > b.start ? 1 : a.order - b.order));
  const furthest = [];
  for (const object of objects) {
    const before = furthest.length > 0 ? furthest[furthest.length - 1] : -1n;
    furthest.push(object.end > before ? object.end : before);
  }
  const made = { count: drawn.size, objects, furthest };
  addressIndex.set(drawn, made);
  return made;
}

// The objects drawn that start at VALUE or below and end at it or above.
function around(state, drawn, value) {
  const { objects, furthest } = addressesOf(state, drawn);
  // The last that starts at VALUE or below...
  let low = 0;
  let high = objects.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (objects[middle].start <= value) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // ...and back from it while any before it reaches so far.
  const found = [];
  for (let i = low - 1; i >= 0 && furthest[i] >= value; i--) {
    if (objects[i].end >= value) {
      found.push(objects[i]);
    }
  }
  return found;
}

// Whether a pointer that holds the address just past the end of the array
// PASTEND, where another object (INSIDE) happens to start, is taken to
// point past that end rather than at PART of the other: by its type, where
// only one of the two is of the type it points at; else by the line that
// gave it its value, where that names one of the two and not the other
// (int *end = a + 4; int *q = &x;); else past the end, where arithmetic on
// the array leads: the other object lies there only by the layout's chance.
function pastEndWins(state, pointer, pastEnd, inside, part) {
  const fitsEnd = pointer.points === undefined || elementTypes(pastEnd.layout).some((element) =>
    sameType(element, pointer.points));
  const fitsThere = pointer.points === undefined || part.typed;
  if (fitsEnd !== fitsThere) {
    return fitsEnd;
  }
  const named = namesOn(pointer.info ? givenOn(state.index, pointer.info.id, pointer.offset, pointer.size) : null);
  const array = rootName(pastEnd);
  const other = rootName(inside);
  if (named.has(other) && !named.has(array)) {
    return false;
  }
  return true;
}

// The element types an array is made of, outermost first: int [2][3] is
// made of int [3] and of int.
function elementTypes(typeIndex) {
  const found = [];
  for (let at = type(typeIndex); at.kind === "array"; at = type(at.element)) {
    found.push(at.element);
  }
  return found;
}

// The block freed last, before step BEFORE, that held an address.
function freedBefore(state, value, before) {
  let found = null;
  for (const [id, at] of state.freed) {
    const start = startOf(id);
    if (at <= before && value >= start && value < start + BigInt(objectSize(state, id)) &&
        (found === null || at > found.at)) {
      found = { kind: "freed", id, at };
    }
  }
  return found;
}

// The variable an object is named by: its own name, or the first name of a
// block's label (head->next: head); null for a block no pointer names.
function rootName(info) {
  const found = /[A-Za-z_]\w*/.exec(info.label || "");
  return found ? found[0] : null;
}

// The line that gave an object's bytes at OFFSET their value by step INDEX:
// the line that ran before the last step that stored into them, or before
// the one that brought the object in.
function givenOn(index, id, offset, size) {
  const touches = (pieces, length) => (pieces || []).some((piece) => piece[0] === id &&
    piece[1] < offset + size && offset < piece[1] + length(piece));
  for (let at = index; at > 0; at--) {
    const change = trace.steps[at];
    if (touches(change.bytes, (piece) => piece[2].length / 2) || touches(change.stored, (piece) => piece[2]) ||
        (change.enter || []).includes(id)) {
      return trace.steps[at - 1].line;
    }
  }
  return null;
}

// The names a line of the source uses, its comments, strings and the
// members after . and -> aside.
function namesOn(line) {
  const names = new Set();
  const lines = trace.source.split("\n");
  if (!line || line > lines.length) {
    return names;
  }
  const code = lines[line - 1].replace(/\/\*.*?\*\/|\/\/.*$/g, " ").replace(/"(\\.|[^"\\])*"|'(\\.|[^'\\])*'/g, " ");
  for (const found of code.matchAll(/(\.|->)?\s*([A-Za-z_]\w*)/g)) {
    if (!found[1]) {
      names.add(found[2]);
    }
  }
  return names;
}

// The type each block never freed had when a pointer last said what it
// holds: once the program has ended, no pointer is left to say it.
let leakedLayoutCache = null;
function leakedLayouts() {
  if (leakedLayoutCache === null) {
    leakedLayoutCache = new Map();
    const replayed = freshState();
    for (let index = 0; index < trace.steps.length - 1; index++) {
      apply(replayed, index);
      const drawn = new Map();
      for (const id of replayed.live) {
        const object = trace.objects[id];
        drawn.set(id, { id, object, layout: object.type !== undefined ? object.type : null, label: object.name || null,
          single: false, used: null });
      }
      typeBlocks(replayed, drawn);
      for (const info of drawn.values()) {
        if (isProgramBlock(info.object) && info.layout !== null) {
          leakedLayoutCache.set(info.id, { layout: info.layout, label: info.label, single: info.single, used: info.used });
        }
      }
    }
  }
  return leakedLayoutCache;
}

function keepLeakedTypes(state, drawn, index) {
  if (index !== trace.steps.length - 1 || !trace.ended || trace.ended.how !== "exit") {
    return;
  }
  for (const info of drawn.values()) {
    if (isProgramBlock(info.object) && info.layout === null && leakedLayouts().has(info.id)) {
      Object.assign(info, leakedLayouts().get(info.id));
    }
  }
}
