// Moving through the steps: the buttons, the keys and the address. Nothing
// here asks the network for anything: the page's Content-Security-Policy
// would refuse it.
"use strict";

// ---- Moving through the steps.

// The page's step: the run's, or on a page of several machines, the step
// at which each run shows its own.
let shown = 0;

function go(to) {
  const wanted = Math.min(Math.max(to, 0), stepCount() - 1);
  if (wanted !== shown) {
    shown = wanted;
    draw();
  }
  followAddress();
}

function draw() {
  if (columns.length > 0) {
    renderMachines(shown);
  } else {
    step = shown;
    renderStep();
  }
}

// The address names the step shown, for a link or a bookmark to it, where
// the engine lets a page from the disk change its address (WebKit refuses);
// once the steps come to rest, as a browser throttles a page that changes
// its address many times a second.
let addressTimer = null;
function followAddress() {
  window.clearTimeout(addressTimer);
  addressTimer = window.setTimeout(() => {
    const hash = `#step=${shown + 1}`;
    if (window.location.hash !== hash) {
      try {
        window.history.replaceState(null, "", hash);
      } catch {
        // The address stays as it was opened.
      }
    }
  }, 300);
}

// The step an address names (page.html#step=8), or null.
function namedStep() {
  const named = /^#step=([0-9]+)$/.exec(window.location.hash);
  return named ? Number(named[1]) - 1 : null;
}

// On to the next step at which LINE runs, if it runs again: in any of the
// runs, on a page of several machines.
function runTo(line) {
  const runs = columns.length > 0 ? columns.map((run) => run.held.trace) : [trace];
  const found = runs.reduce((first, run) => {
    const at = run.steps.findIndex((change, index) => index > shown && change.line === line);
    return at >= 0 && (first < 0 || at < first) ? at : first;
  }, -1);
  if (found < 0) {
    document.getElementById("announcement").textContent = words().not_again(line);
    return;
  }
  go(found);
}

// The bytes of each box, shown for the lesson on bytes or hidden for a
// beginner, as the reader last chose where the browser keeps it for a page
// on the disk (some refuse: then the choice lasts as long as the page).
const BYTES_KEY = "memstep.bytes";
function showBytes(on) {
  document.body.classList.toggle("no-bytes", !on);
  document.getElementById("bytes").setAttribute("aria-pressed", String(on));
  try {
    window.localStorage.setItem(BYTES_KEY, on ? "shown" : "hidden");
  } catch {
    // Not remembered.
  }
}

function bytesChosen() {
  try {
    return window.localStorage.getItem(BYTES_KEY) !== "hidden";
  } catch {
    return true;
  }
}

// Playing: a step at the pace chosen, until the last, or a pause.
let playing = null;
function play(on) {
  window.clearInterval(playing);
  playing = null;
  if (on && shown < stepCount() - 1) {
    playing = window.setInterval(() => {
      go(shown + 1);
      if (shown === stepCount() - 1) {
        play(false);
      }
    }, Number(document.getElementById("pace").value));
  }
  const button = document.getElementById("play");
  button.setAttribute("aria-pressed", String(playing !== null));
  button.textContent = playing !== null ? words().pause : words().play;
}

function start() {
  renderStatic();
  document.getElementById("language").addEventListener("click", () => {
    language = language === "en" ? "pt-BR" : "en";
    renderStatic();
    if (trace) {
      draw();
      play(playing !== null);
    }
  });
  if (!trace) {
    document.getElementById("announcement").textContent = refused ? words().other_format(...refused) : words().no_trace;
    document.getElementById("previous").setAttribute("aria-disabled", "true");
    document.getElementById("next").setAttribute("aria-disabled", "true");
    document.getElementById("play").setAttribute("aria-disabled", "true");
    document.getElementById("play").textContent = words().play;
    return;
  }
  renderSource();
  // A link may name the step to open at, as in page.html#step=8.
  if (namedStep() !== null) {
    shown = Math.min(Math.max(namedStep(), 0), stepCount() - 1);
  }
  showBytes(bytesChosen());
  draw();
  play(false);
  window.addEventListener("hashchange", () => {
    if (namedStep() !== null) {
      go(namedStep());
    }
  });
  document.getElementById("previous").addEventListener("click", () => go(shown - 1));
  document.getElementById("next").addEventListener("click", () => go(shown + 1));
  document.getElementById("slider").addEventListener("input", (event) => go(Number(event.target.value) - 1));
  document.getElementById("play").addEventListener("click", () => play(playing === null));
  document.getElementById("bytes").addEventListener("click", () => {
    showBytes(document.body.classList.contains("no-bytes"));
    draw();
  });
  document.getElementById("pace").addEventListener("change", () => play(playing !== null));
  document.getElementById("source").addEventListener("click", (event) => {
    const line = event.target.closest(".line");
    if (line) {
      runTo(Number(line.dataset.line));
    }
  });
  // Folding a region or unfolding an array keeps the focus on its button,
  // drawn again; on a page of several machines, in the button's column.
  for (const regions of document.querySelectorAll(".regions")) {
    regions.addEventListener("click", (event) => {
      const button = event.target.closest("button");
      if (!button) {
        return;
      }
      const run = columns.find((each) => regions.id === "regions" + each.column);
      if (run) {
        takeUp(run);
      }
      const key = button.dataset.fold || button.dataset.unfold;
      const set = button.dataset.fold ? folded : unfolded;
      if (set.has(key)) {
        set.delete(key);
      } else {
        set.add(key);
      }
      if (run) {
        putAside(run);
      }
      draw();
      const again = regions.querySelector(`[data-fold="${CSS.escape(key)}"], [data-unfold="${CSS.escape(key)}"]`);
      if (again) {
        again.focus();
      }
    });
  }
  document.addEventListener("keydown", (event) => {
    // In the source or the output, the keys scroll it, as in any text; the
    // slider and the pace take their own.
    const inText = event.target.closest && event.target.closest("#source, .output, input, select");
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || inText) {
      return;
    }
    // Space on a control presses it; elsewhere it plays or pauses.
    const onControl = event.target.closest && event.target.closest("button, input, select");
    const moves = {
      " ": onControl ? null : () => play(playing === null),
      ArrowLeft: () => go(shown - 1),
      ArrowRight: () => go(shown + 1),
      Home: () => go(0),
      End: () => go(stepCount() - 1),
    };
    if (moves[event.key]) {
      event.preventDefault();
      moves[event.key]();
    }
  });
  window.addEventListener("resize", () => draw());
}

// page.py stores the run gzipped, in base64 (page.html itself holds JSON's
// null), with the format its description gives, which this page reads: a
// run of another format was written by another memstep, and drawing it by
// this page's rules would show what it never held. A page of several
// machines holds a list of runs, one a machine. The page is busy until
// then, which tells the browser checks too when it is drawn.
let refused = null;
async function loadRuns() {
  const holder = document.getElementById("trace");
  if (holder.type !== "application/gzip") {
    return [JSON.parse(holder.textContent)];
  }
  const text = atob(holder.textContent);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) {
    packed[i] = text.charCodeAt(i);
  }
  const stream = new Response(packed).body.pipeThrough(new DecompressionStream("gzip"));
  const stored = JSON.parse(await new Response(stream).text());
  const runs = Array.isArray(stored) ? stored : [stored];
  const reads = Number(holder.dataset.format);
  const other = runs.find((run) => run.format !== reads);
  if (other) {
    refused = [other.format, reads];
    return [null];
  }
  return runs;
}

loadRuns().then((runs) => {
  if (runs.length > 1) {
    makeColumns(runs);
  } else {
    useRun(runs[0]);
  }
  start();
  document.body.removeAttribute("aria-busy");
});
