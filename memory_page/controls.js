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
    document.getElementById("announcement").textContent = words().no_trace;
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
  window.addEventListener("resize", () => renderStep());
}

useRun(JSON.parse(document.getElementById("trace").textContent));
start();
