// The memory page's words and its model of a run, without a browser: the
// two languages' tables hold the same keys and each sentence the same
// arguments, every label page.html names is a word of both, and the model
// puts small runs back together as the page must draw them.
//
//   node page_model.mjs MEMORY_PAGE_FOLDER
//
// Exit 0 when every check holds; one line per fault on stderr and 1
// otherwise.
import fs from "node:fs";
import path from "node:path";
import vm from "node:vm";

const folder = process.argv[2];
let faults = 0;
function fault(text) {
  console.error(text);
  faults += 1;
}

// The model's files, as the page joins them, in a context of their own
// with a browser's language and nothing of a page.
function loaded(run) {
  const context = vm.createContext({ navigator: { languages: ["en"] }, BigInt, Map, Set, JSON });
  for (const name of ["words.js", "model.js"]) {
    vm.runInContext(fs.readFileSync(path.join(folder, name), "utf8"), context, { filename: name });
  }
  if (run !== undefined) {
    context.run = run;
    vm.runInContext("useRun(run)", context);
  }
  return context;
}

// Both tables, key by key: the same keys, the same kind of value, the same
// number of arguments to each sentence, the same length of each list.
function compare(english, portuguese, where) {
  for (const key of new Set([...Object.keys(english), ...Object.keys(portuguese)])) {
    const a = english[key];
    const b = portuguese[key];
    const at = `${where}.${key}`;
    if (a === undefined || b === undefined) {
      fault(`${at} is only in ${a === undefined ? "pt-BR" : "en"}`);
    } else if (typeof a !== typeof b || Array.isArray(a) !== Array.isArray(b)) {
      fault(`${at} is a ${typeof a} in en and a ${typeof b} in pt-BR`);
    } else if (typeof a === "function" && a.length !== b.length) {
      fault(`${at} takes ${a.length} arguments in en and ${b.length} in pt-BR`);
    } else if (Array.isArray(a) && a.length !== b.length) {
      fault(`${at} lists ${a.length} in en and ${b.length} in pt-BR`);
    } else if (typeof a === "object" && a !== null) {
      compare(a, b, at);
    }
  }
}

const words = vm.runInContext("TEXT", loaded());
compare(words.en, words["pt-BR"], "TEXT");
const html = fs.readFileSync(path.join(folder, "page.html"), "utf8");
for (const [, name] of html.matchAll(/data-text="([a-z_]+)"/g)) {
  for (const language of ["en", "pt-BR"]) {
    if (typeof words[language][name] !== "string") {
      fault(`page.html's label ${name} is no word of ${language}`);
    }
  }
}
for (const [, label] of html.matchAll(/data-text="[a-z_]+">([^<]+)</g)) {
  fault(`page.html holds the words ${JSON.stringify(label)}, a second copy of a word of words.js`);
}

// Small runs: an int, a struct of an int and a pointer, a pointer to the
// struct, a block moved by realloc; on a little-endian machine of 8-byte
// pointers.
const INT = 0;
const NODE = 1;
const NODE_POINTER = 2;
const INT_POINTER = 3;
function run(objects, steps) {
  return {
    program: "small.c",
    source: "int main(void)\n{\n  return 0;\n}\n",
    machine: { pointer_bytes: 8, byte_order: "little", system: "Linux" },
    types: [
      { name: "int", kind: "int", size: 4, signed: true },
      { name: "struct node", kind: "struct", size: 16, fields: [
        { name: "key", offset: 0, type: INT }, { name: "next", offset: 8, type: NODE_POINTER }] },
      { name: "struct node *", kind: "pointer", size: 8, target: NODE },
      { name: "int *", kind: "pointer", size: 8, target: INT },
    ],
    frames: [{ function: "main" }],
    objects,
    steps,
    ended: { how: "exit", status: 0 },
  };
}
const local = (name, typeIndex, address, bytes) => ({ kind: "local", name, type: typeIndex, address, bytes, frame: 0 });
const block = (address, size, bytes) => ({ kind: "block", address, size, bytes, owner: "program", by: "malloc" });
// A number's bytes, least significant first.
const le = (number, size) => {
  let text = "";
  for (let i = 0; i < size; i++) {
    text += Math.floor(number / 256 ** i % 256).toString(16).padStart(2, "0");
  }
  return text;
};

const CASES = [
  {
    name: "a variable holds a value from the step that stored into it, the same bytes too",
    run: run([local("x", INT, "1000", "00000000")], [
      { line: 2, stack: [0], enter: [0] },
      { line: 3, stored: [[0, 0, 4]] },
      { line: 4, bytes: [[0, 0, le(42, 4)]] },
    ]),
    expect: (m) => [
      ["before the store", m.holding(m.stateAt(0), 0, 0, 4) !== "value"],
      ["at the store of the same bytes", m.holding(m.stateAt(1), 0, 0, 4) === "value"],
      ["its bytes after", m.stateAt(2).bytes.get(0)[0] === 42],
    ],
  },
  {
    name: "realloc's copy holds what was stored in the old block",
    run: run([block("2000", 8, "0000000000000000"), block("3000", 16, "00".repeat(16))], [
      { line: 2, stack: [0], enter: [0] },
      { line: 3, stored: [[0, 0, 4]] },
      { line: 4, enter: [1], moved: [[0, 1, 8]], freed: [0] },
    ]),
    expect: (m) => [
      ["the copied bytes", m.holding(m.stateAt(2), 1, 0, 4) === "value"],
      ["the bytes past the copy", m.holding(m.stateAt(2), 1, 8, 4) !== "value"],
      ["the old block freed", m.stateAt(2).freed.has(0)],
    ],
  },
  {
    name: "a pointer to a struct points at the whole struct, not at its first field",
    run: run([local("n", NODE, "1000", "00".repeat(16)), local("p", NODE_POINTER, "1010", le(0x1000, 8))], [
      { line: 2, stack: [0], enter: [0, 1] },
      { line: 3, stored: [[1, 0, 8], [0, 0, 16]] },
    ]),
    expect: (m) => {
      const { pointers } = m.model(m.stateAt(1), 1);
      const p = pointers.find((pointer) => pointer.info.id === 1);
      return [
        ["p aimed at n", p && p.target.kind === "object" && p.target.info.id === 0],
        ["at the whole of n", p && p.target.part && p.target.part.path === ""],
      ];
    },
  },
  {
    name: "a pointer one past an array's end is past it, not at what lies there",
    run: run([
      { kind: "local", name: "a", type: 4, address: "1000", bytes: "00".repeat(16), frame: 0 },
      local("x", INT, "1010", "00000000"),
      local("e", INT_POINTER, "1018", le(0x1010, 8)),
    ], [
      { line: 2, stack: [0], enter: [0, 1, 2] },
      { line: 3, stored: [[0, 0, 16], [1, 0, 4], [2, 0, 8]] },
    ]),
    types: [{ name: "int [4]", kind: "array", size: 16, element: INT, count: 4 }],
    expect: (m) => {
      const { pointers } = m.model(m.stateAt(1), 1);
      const e = pointers.find((pointer) => pointer.info.id === 2);
      return [["e past a's end", e && e.target.kind === "past-end" && e.target.info.id === 0]];
    },
  },
];

for (const test of CASES) {
  test.run.types.push(...(test.types || []));
  const context = loaded(test.run);
  const functions = vm.runInContext("({ stateAt, holding, model })", context);
  for (const [what, holds] of test.expect(functions)) {
    if (!holds) {
      fault(`${test.name}: not so ${what}`);
    }
  }
}

// A page of several machines draws one run, then another, then the first
// again: each taken up as it was put aside, its memory and its output its
// own.
{
  const machine = (value, said) => run([local("x", INT, "1000", "00000000")], [
    { line: 2, stack: [0], enter: [0] },
    { line: 3, bytes: [[0, 0, le(value, 4)]], output: [["out", said]] },
  ]);
  const context = loaded();
  context.runs = [machine(7, "seven\n"), machine(9, "nine\n")];
  const shown = vm.runInContext(`
    const held = runs.map((each) => { useRun(each); stateAt(1); return heldRun(); });
    held.map((each) => {
      resumeRun(each);
      return [stateAt(1).bytes.get(0)[0], outputAt(1).map((part) => part.text).join("")];
    });`, context);
  const wanted = [[7, "seven\n"], [9, "nine\n"]];
  if (JSON.stringify(shown) !== JSON.stringify(wanted)) {
    fault(`two runs taken up in turn show ${JSON.stringify(shown)}, not ${JSON.stringify(wanted)}`);
  }
}

process.exit(faults === 0 ? 0 : 1);
