// Several machines side by side: a page that memstep wrote for two rows of
// its table or more holds a run of each, which it steps together, each in
// a column of its own with its own addresses and bytes. The runs take the
// same steps while they run the same lines; where they part, each goes on
// alone, a step of its own at each step of the page.
"use strict";

// The step a run shows at the page's step SHOWN: a run that has ended stays
// at its last.
function stepOf(run, shown) {
  return Math.min(shown, run.held.trace.steps.length - 1);
}

function stepCount() {
  return columns.length === 0 ? trace.steps.length : Math.max(...columns.map((run) => run.held.trace.steps.length));
}

// The line a run's step runs next, or null once the run has ended.
function nextLine(run, index) {
  const steps = run.held.trace.steps;
  return index < steps.length ? nextLineOf(steps[index]) : null;
}

// The page's first step at which the runs do not all run the same line
// next (one of them may have ended), or null where they never part.
function partingStep() {
  for (let index = 0; index < stepCount(); index += 1) {
    const lines = columns.map((run) => nextLine(run, index));
    if (lines.some((line) => line !== lines[0])) {
      return index;
    }
  }
  return null;
}

// What the page's machines differ in (differences()), and the step at
// which their runs part (partingStep()): found once, as the columns are made.
let differing = [];
let parting = null;

// What differs between the machines, beside the addresses: the byte order,
// a pointer's size and the size of every type of the program that is not
// the same on all (long on Windows, a struct of pointers), each as a list
// of [row, what] in the order of the columns.
function differences(traces) {
  const rows = traces.map((run) => run.machine.row);
  const found = [];
  const differ = (values) => values.some((value) => value !== values[0]);
  const orders = traces.map((run) => run.machine.byte_order);
  if (differ(orders)) {
    found.push({ kind: "order", values: rows.map((row, i) => [row, orders[i]]) });
  }
  const pointers = traces.map((run) => run.machine.pointer_bytes);
  if (differ(pointers)) {
    found.push({ kind: "pointer", values: rows.map((row, i) => [row, pointers[i]]) });
  }
  // A type by its name, as each run describes it; a pointer's is said once
  // for all, above.
  const sizes = traces.map((run) => new Map(run.types.filter((described) => described.kind !== "pointer")
    .map((described) => [described.name, described.size])));
  for (const name of sizes[0].keys()) {
    const each = sizes.map((known) => known.get(name));
    if (each.every((size) => size !== undefined) && differ(each)) {
      found.push({ kind: "type", name, values: rows.map((row, i) => [row, each[i]]) });
    }
  }
  return found;
}

// Said once for each value, with the machines that have it: 8 bytes on
// amd64 and s390x, 4 on win32.
function differencesText() {
  const said = words();
  if (differing.length === 0) {
    return said.no_differences;
  }
  const grouped = (values) => {
    const rows = new Map();
    for (const [row, value] of values) {
      rows.set(value, [...(rows.get(value) || []), row]);
    }
    return [...rows.entries()].map(([value, named]) => [value, listed(named)]);
  };
  return said.differences(differing.map((difference) => {
    if (difference.kind === "order") {
      return said.differs_order(grouped(difference.values));
    }
    return difference.kind === "pointer"
      ? said.differs_pointer(grouped(difference.values))
      : said.differs_type(difference.name, grouped(difference.values));
  }));
}

// Each run's sizes elsewhere, by type name: what the boxes of its types
// say beside their own size. A pointer's own size is the pointer types'.
function sizesElsewhere(found, traces, index) {
  const sizes = new Map();
  const others = (values) => values.filter((_, i) => i !== index);
  for (const difference of found) {
    if (difference.kind === "type") {
      sizes.set(difference.name, others(difference.values));
    }
  }
  const pointers = found.find((difference) => difference.kind === "pointer");
  if (pointers) {
    for (const described of traces[index].types) {
      if (described.kind === "pointer") {
        sizes.set(described.name, others(pointers.values));
      }
    }
  }
  return sizes;
}

// A copy of page.html's panel ELEMENT for column NUMBER: every id in it
// ends in the column's number, and so does every reference to one.
function columnCopy(original, number) {
  const copy = original.cloneNode(true);
  const suffix = "-" + number;
  for (const named of [copy, ...copy.querySelectorAll("[id]")]) {
    if (named.id) {
      named.id += suffix;
    }
  }
  for (const attribute of ["aria-labelledby", "for"]) {
    for (const referring of [copy, ...copy.querySelectorAll(`[${attribute}]`)]) {
      if (referring.hasAttribute(attribute)) {
        const ids = referring.getAttribute(attribute).split(" ").map((id) => id + suffix);
        // Each panel named by its column's machine too: the memory of amd64.
        if (attribute === "aria-labelledby" && referring.matches("section")) {
          ids.push("column-heading" + suffix);
        }
        referring.setAttribute(attribute, ids.join(" "));
      }
    }
  }
  return copy;
}

// The page's columns, one a run, in the order memstep was given the rows:
// each its machine's name, what its step did, its output, its memory and
// its machine; the source stays one, on the left.
function makeColumns(traces) {
  const main = document.querySelector("main");
  const output = document.getElementById("output-panel");
  const right = document.getElementById("right");
  differing = differences(traces);
  traces.forEach((recorded, index) => {
    const number = index + 1;
    const made = element("section", "machine-column");
    made.id = "column-" + number;
    const heading = element("h2", "column-heading", recorded.machine.row);
    heading.id = "column-heading-" + number;
    made.setAttribute("aria-labelledby", heading.id);
    const said = element("p", "column-announcement");
    said.id = "announcement-" + number;
    said.setAttribute("aria-live", "polite");
    // On a short screen it may scroll, and the keyboard with it.
    said.tabIndex = 0;
    made.append(heading, said, columnCopy(output, number), columnCopy(right, number));
    main.append(made);
    useRun(recorded);
    columns.push({
      held: heldRun(),
      column: "-" + number,
      step: 0,
      unfolded: new Set(),
      folded: new Set(),
      elsewhere: sizesElsewhere(differing, traces, index),
      callLineCache: null,
    });
  });
  output.remove();
  right.remove();
  main.style.setProperty("--runs", String(traces.length));
  document.body.classList.add("machines");
  const whatDiffers = document.getElementById("differences");
  whatDiffers.hidden = false;
  main.prepend(whatDiffers);
  parting = partingStep();
  takeUp(columns[0]);
}

// The page's step SHOWN: each run's own step in its column, the lines they
// run next in the source, and where they part.
function renderMachines(shown) {
  const said = words();
  renderControls(shown, stepCount());
  const marks = [];
  eachRun((run) => {
    step = stepOf(run, shown);
    marks.push(lineMarks());
    renderRun(shown > step ? [said.run_over(step + 1)] : []);
  });
  takeUp(columns[0]);
  renderLines(marks);
  keepLineInSight();
  document.getElementById("differences").textContent = differencesText();
  let together = "";
  if (parting !== null && shown === parting) {
    together = said.parting(columns.map((run) => [run.held.trace.machine.row, nextLine(run, shown)]));
  } else if (parting !== null && shown > parting) {
    together = said.parted(parting + 1);
  }
  document.getElementById("announcement").textContent = together;
}
