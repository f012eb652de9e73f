// Moving through the steps: the buttons, the keys and the address. Nothing
// here asks the network for anything: the page's Content-Security-Policy
// would refuse it.
"use strict";

// ---- Moving through the steps.

function go(to) {
  const last = trace.steps.length - 1;
  const wanted = Math.min(Math.max(to, 0), last);
  if (wanted !== step) {
    step = wanted;
    renderStep();
  }
  followAddress();
}

// The address names the step shown, for a link or a bookmark to it, where
// the engine lets a page from the disk change its address (WebKit refuses);
// once the steps come to rest, as a browser throttles a page that changes
// its address many times a second.
let addressTimer = null;
function followAddress() {
  window.clearTimeout(addressTimer);
  addressTimer = window.setTimeout(() => {
    const hash = `#step=${step + 1}`;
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

// On to the next step at which LINE runs, if it runs again.
function runTo(line) {
  const found = trace.steps.findIndex((change, index) => index > step && change.line === line);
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
  if (on && step < trace.steps.length - 1) {
    playing = window.setInterval(() => {
      go(step + 1);
      if (step === trace.steps.length - 1) {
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
      renderStep();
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
    step = Math.min(Math.max(namedStep(), 0), trace.steps.length - 1);
  }
  showBytes(bytesChosen());
  renderStep();
  play(false);
  window.addEventListener("hashchange", () => {
    if (namedStep() !== null) {
      go(namedStep());
    }
  });
  document.getElementById("previous").addEventListener("click", () => go(step - 1));
  document.getElementById("next").addEventListener("click", () => go(step + 1));
  document.getElementById("slider").addEventListener("input", (event) => go(Number(event.target.value) - 1));
  document.getElementById("play").addEventListener("click", () => play(playing === null));
  document.getElementById("bytes").addEventListener("click", () => {
    showBytes(document.body.classList.contains("no-bytes"));
    renderStep();
  });
  document.getElementById("pace").addEventListener("change", () => play(playing !== null));
  document.getElementById("source").addEventListener("click", (event) => {
    const line = event.target.closest(".line");
    if (line) {
      runTo(Number(line.dataset.line));
    }
  });
  // Folding a region or unfolding an array keeps the focus on its button,
  // drawn again.
  document.getElementById("regions").addEventListener("click", (event) => {
    const button = event.target.closest("button");
    if (!button) {
      return;
    }
    const key = button.dataset.fold || button.dataset.unfold;
    const set = button.dataset.fold ? folded : unfolded;
    if (set.has(key)) {
      set.delete(key);
    } else {
      set.add(key);
    }
    renderStep();
    const again = document.querySelector(`[data-fold="${CSS.escape(key)}"], [data-unfold="${CSS.escape(key)}"]`);
    if (again) {
      again.focus();
    }
  });
  document.addEventListener("keydown", (event) => {
    // In the source or the output, the keys scroll it, as in any text; the
    // slider and the pace take their own.
    const inText = event.target.closest && event.target.closest("#source, #output, input, select");
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || inText) {
      return;
    }
    // Space on a control presses it; elsewhere it plays or pauses.
    const onControl = event.target.closest && event.target.closest("button, input, select");
    const moves = {
      " ": onControl ? null : () => play(playing === null),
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
  window.addEventListener("resize", () => renderStep());
}

// page.py stores the run gzipped, in base64 (page.html itself holds JSON's
// null), with the format its description gives, which this page reads: a
// run of another format was written by another memstep, and drawing it by
// this page's rules would show what it never held. The page is busy until
// then, which tells the browser checks too when it is drawn.
let refused = null;
async function loadTrace() {
  const holder = document.getElementById("trace");
  if (holder.type !== "application/gzip") {
    return JSON.parse(holder.textContent);
  }
  const text = atob(holder.textContent);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) {
    packed[i] = text.charCodeAt(i);
  }
  const stream = new Response(packed).body.pipeThrough(new DecompressionStream("gzip"));
  const run = JSON.parse(await new Response(stream).text());
  const reads = Number(holder.dataset.format);
  if (run.format !== reads) {
    refused = [run.format, reads];
    return null;
  }
  return run;
}

loadTrace().then((run) => {
  useRun(run);
  start();
  document.body.removeAttribute("aria-busy");
});
