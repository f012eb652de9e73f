// Draws one recorded run of a lesson, a step at a time: the source with the
// line that runs next, main's locals as boxes of bytes at their addresses,
// an arrow from each pointer to what it points into, and the output so far.
// The run is the JSON of the element with id "trace"; memory_page/README.md
// says what it holds. Nothing here asks the network for anything: the page's
// Content-Security-Policy would refuse it.
"use strict";

// Every word the page shows, in each of its two languages. The keys of
// the plain strings are the data-text attributes of page.html.
const TEXT = {
  en: {
    switch_to: "Em português",
    switch_lang: "pt-BR",
    title: (program) => `${program}: memory step by step`,
    untitled: "Memory step by step",
    controls: "Steps",
    previous: "← Previous",
    next: "Next →",
    counter: (n, m) => `step ${n} of ${m}`,
    keys: "Keys: ← → Home End",
    source: "Source",
    legend_next: "runs next",
    legend_ran: "just ran",
    memory: "main's memory",
    memory_legend: "Higher addresses above. In each box, one cell per byte, lowest address first.",
    type: "type",
    size: "size",
    bytes: (n) => (n === 1 ? "1 byte" : `${n} bytes`),
    address: "address",
    value: "value",
    not_set: "not set yet",
    cells: (name) => `bytes of ${name}, lowest address first`,
    changed: "changed by the last step",
    gap: (n) => (n === 1 ? "1 byte that holds no local" : `${n} bytes that hold no local`),
    little: "This machine keeps the least significant byte first, at the lowest address (little-endian).",
    big: "This machine keeps the most significant byte first, at the lowest address (big-endian).",
    points_at: (p, t, address, width, order) =>
      `${p}'s ${width} cells are ${t}'s address, ${address}, in this machine's width ` +
      `(${width} bytes) and byte order: ${order} byte first. The arrow goes from ${p} to ${t}.`,
    points_into: (p, t, address, offset, width, order) =>
      `${p}'s ${width} cells are the address ${address}, ${offset} bytes into ${t}, in this ` +
      `machine's width (${width} bytes) and byte order: ${order} byte first. The arrow goes from ${p} to ${t}.`,
    points_elsewhere: (p, address) => `${p} holds the address ${address}, which is in none of main's locals.`,
    pointer_not_set: (p) => `${p} is not set yet, so it points nowhere.`,
    least: "least significant",
    most: "most significant",
    start: (line) => `Nothing has run yet; line ${line} runs next.`,
    ran: (line) => `Line ${line} ran.`,
    runs_next: (line) => `Line ${line} runs next.`,
    returned: (status) => `main has returned, and the program ended with status ${status}.`,
    changed_locals: (names) => `Bytes changed: ${names}.`,
    step: (n, m) => `Step ${n} of ${m}.`,
    output: "Output so far",
    output_empty: "Nothing written yet.",
    wine_note:
      "This run was under wine, so the output's timing is wine's: " +
      "a real Windows console may hold a pipe's output until the end.",
    machine: "The machine of this run",
    row: "row of the table of machines",
    architecture: "architecture",
    system: "system",
    pointer_bytes: "pointer width",
    byte_order: "byte order",
    compiler: "compiler",
    runner: "run by",
    none: "none",
    unknown: "unknown",
    little_name: "little-endian (least significant byte first)",
    big_name: "big-endian (most significant byte first)",
    native: "natively, on this machine",
    "qemu-user": "qemu-user, which emulates the machine",
    wine: "wine, which runs Windows programs",
    remake: "To make this page again:",
    no_trace: "This page holds no recorded run.",
  },
  "pt-BR": {
    switch_to: "In English",
    switch_lang: "en",
    title: (program) => `${program}: a memória passo a passo`,
    untitled: "A memória passo a passo",
    controls: "Passos",
    previous: "← Anterior",
    next: "Próximo →",
    counter: (n, m) => `passo ${n} de ${m}`,
    keys: "Teclas: ← → Home End",
    source: "Código-fonte",
    legend_next: "é executada a seguir",
    legend_ran: "acabou de ser executada",
    memory: "A memória de main",
    memory_legend:
      "Endereços mais altos acima. Em cada caixa, uma célula por byte, do endereço mais baixo ao mais alto.",
    type: "tipo",
    size: "tamanho",
    bytes: (n) => (n === 1 ? "1 byte" : `${n} bytes`),
    address: "endereço",
    value: "conteúdo",
    not_set: "ainda não definido",
    cells: (name) => `bytes de ${name}, do endereço mais baixo ao mais alto`,
    changed: "mudou no último passo",
    gap: (n) => (n === 1 ? "1 byte que não guarda variável local" : `${n} bytes que não guardam variável local`),
    little: "Esta máquina guarda primeiro o byte menos significativo, no endereço mais baixo (little-endian).",
    big: "Esta máquina guarda primeiro o byte mais significativo, no endereço mais baixo (big-endian).",
    points_at: (p, t, address, width, order) =>
      `As ${width} células de ${p} são o endereço de ${t}, ${address}, na largura (${width} bytes) ` +
      `e na ordem dos bytes desta máquina: o byte ${order} primeiro. A seta vai de ${p} a ${t}.`,
    points_into: (p, t, address, offset, width, order) =>
      `As ${width} células de ${p} são o endereço ${address}, ${offset} bytes dentro de ${t}, na largura ` +
      `(${width} bytes) e na ordem dos bytes desta máquina: o byte ${order} primeiro. A seta vai de ${p} a ${t}.`,
    points_elsewhere: (p, address) =>
      `${p} guarda o endereço ${address}, que não está em nenhuma variável local de main.`,
    pointer_not_set: (p) => `${p} ainda não foi definido, então não aponta para lugar nenhum.`,
    least: "menos significativo",
    most: "mais significativo",
    start: (line) => `Nada foi executado ainda; a linha ${line} é executada a seguir.`,
    ran: (line) => `A linha ${line} foi executada.`,
    runs_next: (line) => `A linha ${line} é executada a seguir.`,
    returned: (status) => `main retornou, e o programa terminou com status ${status}.`,
    changed_locals: (names) => `Bytes que mudaram: ${names}.`,
    step: (n, m) => `Passo ${n} de ${m}.`,
    output: "Saída até agora",
    output_empty: "Nada escrito ainda.",
    wine_note:
      "Esta execução foi no wine, então o momento em que a saída aparece é o do wine: " +
      "um console real do Windows pode segurar a saída de um pipe até o fim.",
    machine: "A máquina desta execução",
    row: "linha da tabela de máquinas",
    architecture: "arquitetura",
    system: "sistema",
    pointer_bytes: "largura do ponteiro",
    byte_order: "ordem dos bytes",
    compiler: "compilador",
    runner: "executado por",
    none: "nenhuma",
    unknown: "desconhecido",
    little_name: "little-endian (byte menos significativo primeiro)",
    big_name: "big-endian (byte mais significativo primeiro)",
    native: "diretamente, nesta máquina",
    "qemu-user": "qemu-user, que emula a máquina",
    wine: "wine, que executa programas do Windows",
    remake: "Para gerar esta página de novo:",
    no_trace: "Esta página não contém nenhuma execução gravada.",
  },
};

const trace = JSON.parse(document.getElementById("trace").textContent);
let language = navigatorLanguage();
let step = 0;

function navigatorLanguage() {
  const preferred = (navigator.languages && navigator.languages[0]) || navigator.language || "en";
  return preferred.toLowerCase().startsWith("pt") ? "pt-BR" : "en";
}

function text() {
  return TEXT[language];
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

function byteList(hex) {
  const bytes = [];
  for (let i = 0; i < hex.length; i += 2) {
    bytes.push(hex.slice(i, i + 2));
  }
  return bytes;
}

// Addresses may be 64-bit, past what a Number holds exactly.
function address(hex) {
  return BigInt("0x" + hex);
}

// The local whose bytes hold the address, and how far into it.
function localHolding(locals, hex) {
  const wanted = address(hex);
  for (const local of locals) {
    const start = address(local.address);
    if (wanted >= start && wanted < start + BigInt(local.size)) {
      return { local, offset: Number(wanted - start) };
    }
  }
  return null;
}

function pointsSomewhere(local) {
  return local.set && local.points_to !== null && local.points_to !== undefined;
}

// Which of a local's bytes the last step changed: those that differ from
// the step before, or all of them on the step that ran its declaration.
function changedBytes(local, index) {
  const bytes = byteList(local.bytes);
  if (index === 0) {
    return bytes.map(() => false);
  }
  const before = trace.steps[index - 1].locals.find(
    (other) => other.name === local.name && other.address === local.address,
  );
  if (!before || (local.set && !before.set)) {
    return bytes.map(() => local.set);
  }
  const earlier = byteList(before.bytes);
  return bytes.map((byte, i) => byte !== earlier[i]);
}

function renderStatic() {
  const words = text();
  document.documentElement.lang = language;
  for (const labelled of document.querySelectorAll("[data-text]")) {
    labelled.textContent = words[labelled.dataset.text];
  }
  const switcher = document.getElementById("language");
  switcher.textContent = words.switch_to;
  switcher.lang = words.switch_lang;
  const title = trace ? words.title(trace.program) : words.untitled;
  document.title = title;
  document.getElementById("title").textContent = title;
  if (trace) {
    renderMachine();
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
  const words = text();
  const machine = trace.machine;
  const facts = [
    ["row", machine.row || words.none],
    ["architecture", machine.architecture || words.unknown],
    ["system", machine.system || words.unknown],
    ["pointer_bytes", words.bytes(machine.pointer_bytes)],
    ["byte_order", words[machine.byte_order + "_name"] || words.unknown],
    ["compiler", machine.compiler || words.unknown],
    ["runner", words[machine.runner] || machine.runner || words.unknown],
  ];
  const list = document.getElementById("machine");
  list.replaceChildren();
  for (const [key, value] of facts) {
    const term = element("dt", "", words[key]);
    const fact = element("dd", "", value);
    fact.dataset.fact = key;
    list.append(term, fact);
  }
  document.getElementById("remake").textContent = trace.remake || "";
  document.getElementById("wine-note").hidden = machine.runner !== "wine" && machine.system !== "Windows";
}

function renderStep() {
  const words = text();
  const current = trace.steps[step];
  const count = trace.steps.length;
  document.getElementById("counter").textContent = words.counter(step + 1, count);
  // aria-disabled rather than disabled: a disabled button would drop the
  // keyboard's focus at either end of the run.
  document.getElementById("previous").setAttribute("aria-disabled", String(step === 0));
  document.getElementById("next").setAttribute("aria-disabled", String(step === count - 1));

  for (const line of document.querySelectorAll("#source .line")) {
    const number = Number(line.dataset.line);
    const isNext = number === current.next_line;
    const isRan = number === current.ran_line;
    line.classList.toggle("next", isNext);
    line.classList.toggle("ran", isRan);
    line.firstChild.textContent = (isRan ? "✓" : " ") + (isNext ? "▶" : " ");
  }

  renderBoxes(current);
  renderPointers(current);

  const output = document.getElementById("output");
  output.textContent = current.output;
  document.getElementById("output-empty").hidden = current.output !== "";

  announce(current, count);
  drawArrows();
}

function renderBoxes(current) {
  const words = text();
  const boxes = document.getElementById("boxes");
  boxes.replaceChildren();
  const byAddress = current.locals
    .map((local, index) => ({ local, index }))
    .sort((a, b) => {
      const difference = address(b.local.address) - address(a.local.address);
      return difference > 0n ? 1 : difference < 0n ? -1 : 0;
    });
  let below = null;
  for (const { local, index } of byAddress) {
    if (below !== null) {
      const gap = address(below.address) - (address(local.address) + BigInt(local.size));
      if (gap > 0n) {
        boxes.append(element("p", "gap", words.gap(Number(gap))));
      }
    }
    boxes.append(box(local, changedBytes(local, step), index));
    below = local;
  }
}

function box(local, changed, index) {
  const words = text();
  const made = element("div", "box");
  made.id = "box-" + index;
  made.dataset.name = local.name;
  made.dataset.address = local.address;
  made.dataset.size = String(local.size);
  made.classList.toggle("not-set", !local.set);

  made.append(element("h3", "name", local.name));
  const facts = element("dl", "facts");
  const shown = [
    ["type", local.type, "type"],
    ["size", words.bytes(local.size), "size"],
    ["address", local.address, "address"],
    ["value", local.set ? local.value : words.not_set, "value"],
  ];
  for (const [label, value, className] of shown) {
    facts.append(element("dt", "", words[label]), element("dd", className, value));
  }
  made.append(facts);

  const cells = element("ol", "cells");
  cells.setAttribute("aria-label", words.cells(local.name));
  const start = address(local.address);
  byteList(local.bytes).forEach((byte, i) => {
    const cell = element("li", "cell");
    cell.dataset.address = (start + BigInt(i)).toString(16);
    cell.classList.toggle("changed", changed[i]);
    cell.append(element("span", "byte", local.set ? byte : "??"), element("span", "offset", "+" + i));
    if (changed[i]) {
      cell.append(element("span", "visually-hidden", " " + words.changed));
    }
    cells.append(cell);
  });
  made.append(cells);
  return made;
}

function renderPointers(current) {
  const words = text();
  const machine = trace.machine;
  document.getElementById("byte-order").textContent = words[machine.byte_order] || "";
  const order = machine.byte_order === "big" ? words.most : words.least;
  const list = document.getElementById("pointers");
  list.replaceChildren();
  for (const local of current.locals) {
    if (local.points_to === null || local.points_to === undefined) {
      continue;
    }
    let sentence;
    if (!local.set) {
      sentence = words.pointer_not_set(local.name);
    } else {
      const target = localHolding(current.locals, local.points_to);
      if (target === null) {
        sentence = words.points_elsewhere(local.name, local.points_to);
      } else if (target.offset === 0) {
        sentence = words.points_at(local.name, target.local.name, local.points_to, local.size, order);
      } else {
        sentence = words.points_into(
          local.name,
          target.local.name,
          local.points_to,
          target.offset,
          local.size,
          order,
        );
      }
    }
    const item = element("li", "", sentence);
    item.dataset.name = local.name;
    list.append(item);
  }
}

function announce(current, count) {
  const words = text();
  const parts = [words.step(step + 1, count)];
  if (current.ran_line === null) {
    parts.push(words.start(current.next_line));
  } else {
    parts.push(words.ran(current.ran_line));
    if (current.next_line !== null) {
      parts.push(words.runs_next(current.next_line));
    }
  }
  if (current.next_line === null) {
    parts.push(words.returned(trace.exit_status));
  }
  const changed = current.locals.filter((local) => changedBytes(local, step).some(Boolean));
  if (changed.length > 0) {
    parts.push(words.changed_locals(changed.map((local) => local.name).join(", ")));
  }
  document.getElementById("announcement").textContent = parts.join(" ");
}

const SVG = "http://www.w3.org/2000/svg";

// From the right edge of each set pointer's box, level with its name, out
// to a lane of its own right of the boxes, and back into the box that holds
// the address, level with the cell it points at: the tip lies inside that
// box. Leaving by the name and arriving by the cells, an arrow into a
// pointer never meets the one that leaves it.
function drawArrows() {
  const svg = document.getElementById("arrows");
  svg.replaceChildren();
  if (!trace) {
    return;
  }
  const memory = document.getElementById("memory").getBoundingClientRect();
  const current = trace.steps[step];
  const boxes = [...document.querySelectorAll("#boxes .box")];
  const right = Math.max(...boxes.map((made) => made.getBoundingClientRect().right)) - memory.left;
  let lane = 0;
  current.locals.forEach((local, index) => {
    if (!pointsSomewhere(local)) {
      return;
    }
    const target = localHolding(current.locals, local.points_to);
    if (target === null) {
      return;
    }
    const from = document.getElementById("box-" + index);
    const to = document.getElementById("box-" + current.locals.indexOf(target.local));
    const start = edge(from, from.querySelector(".name"), memory);
    const end = edge(to, to.querySelectorAll(".cell")[target.offset], memory);
    lane += 1;
    const laneX = right + 14 * lane;
    const tipX = end.x - 6;
    const group = document.createElementNS(SVG, "g");
    group.setAttribute("class", "arrow");
    group.dataset.from = local.address;
    const line = document.createElementNS(SVG, "path");
    line.setAttribute("d", `M ${start.x} ${start.y} H ${laneX} V ${end.y} H ${tipX + 10}`);
    // The head's first point is its tip.
    const head = document.createElementNS(SVG, "path");
    head.setAttribute("class", "head");
    head.setAttribute("d", `M ${tipX} ${end.y} l 11 -6 v 12 z`);
    group.append(line, head);
    svg.append(group);
  });
}

// A point on a box's right edge, level with the middle of one of its parts.
function edge(box, part, memory) {
  const outline = box.getBoundingClientRect();
  const level = part.getBoundingClientRect();
  return { x: outline.right - memory.left, y: level.top + level.height / 2 - memory.top };
}

function go(to) {
  const last = trace.steps.length - 1;
  const wanted = Math.min(Math.max(to, 0), last);
  if (wanted !== step) {
    step = wanted;
    renderStep();
  }
}

function start() {
  renderStatic();
  document.getElementById("language").addEventListener("click", () => {
    language = language === "en" ? "pt-BR" : "en";
    renderStatic();
    if (trace) {
      renderStep();
    }
  });
  if (!trace) {
    document.getElementById("announcement").textContent = text().no_trace;
    document.getElementById("previous").setAttribute("aria-disabled", "true");
    document.getElementById("next").setAttribute("aria-disabled", "true");
    return;
  }
  renderSource();
  // A link may name the step to open at, as in page.html#step=8.
  const named = /^#step=([0-9]+)$/.exec(window.location.hash);
  if (named) {
    step = Math.min(Math.max(Number(named[1]) - 1, 0), trace.steps.length - 1);
  }
  renderStep();
  document.getElementById("previous").addEventListener("click", () => go(step - 1));
  document.getElementById("next").addEventListener("click", () => go(step + 1));
  document.addEventListener("keydown", (event) => {
    // In the source or the output, the keys scroll it, as in any text.
    const inText = event.target.closest && event.target.closest("#source, #output");
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || inText) {
      return;
    }
    const moves = {
      ArrowLeft: () => go(step - 1),
      ArrowRight: () => go(step + 1),
      Home: () => go(0),
      End: () => go(trace.steps.length - 1),
    };
    if (moves[event.key]) {
      event.preventDefault();
      moves[event.key]();
    }
  });
  window.addEventListener("resize", drawArrows);
}

start();
