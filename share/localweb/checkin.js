// Check-in desk: runner search ("?fs<field>=<text>") and update ("?sx=<id>&<column>=<value>…")
// through the web service's runner commands.
(function () {
  "use strict";
  const $ = (id) => document.getElementById(id);
  const fields = ["number", "firstname", "lastname", "chipnr", "class", "club", "country", "birthday"];
  const fromSearch = { number: "nr", firstname: "fn", lastname: "ln", chipnr: "cn", class: "cl", club: "cu",
                       country: "ca", birthday: "bd" };
  let current = null;
  let lastSearch = null;

  function message(el, text, kind) {
    el.textContent = text;
    el.className = "msg" + (kind ? " " + kind : "");
  }

  // keepId: after a save, the runner just saved stays in the editor (with what the search now says
  // of it), whatever else the search finds.
  async function search(field, value, keepId) {
    lastSearch = { field: field, value: value };
    const body = $("hits").tBodies[0];
    body.textContent = "";
    if (!value.trim()) { message($("searchMsg"), "Type a text to search for.", "err"); return; }
    let text, answer;
    try {
      answer = await fetch("/?fs" + field + "=" + encodeURIComponent(value.trim()), { cache: "no-store" });
      text = await answer.text();
    } catch (e) {
      message($("searchMsg"), "The web service does not answer.", "err");
      return;
    }
    let runners = null;
    if (answer.ok && !text.startsWith("Err")) {
      try { runners = JSON.parse(text); } catch (e) { runners = null; }
    }
    if (!Array.isArray(runners)) {
      const why = answer.ok ? "" : ": " + text.substring(0, 200) + " (HTTP " + answer.status + ")";
      message($("searchMsg"), "The search failed" + why + ".", "err");
      return;
    }
    message($("searchMsg"), runners.length === 0 ? "No runner found." : runners.length + " found.", "");
    for (const r of runners) {
      const tr = body.insertRow();
      tr.className = "pick";
      tr.dataset.id = r.id;
      const cells = [r.nr, r.fn + " " + r.ln, r.cl, r.cu, r.cn];
      cells.forEach((v, i) => {
        const td = tr.insertCell();
        td.textContent = v;
        if (i === 0) td.className = "num";
        if (i === 4) td.className = "wide";
      });
      tr.addEventListener("click", () => edit(r));
    }
    if (keepId !== undefined) {
      const saved = runners.find((r) => String(r.id) === String(keepId));
      if (saved) edit(saved);
    } else if (runners.length === 1) {
      edit(runners[0]);
    }
  }

  function edit(r) {
    current = r;
    $("editor").hidden = false;
    $("editTitle").textContent = r.fn + " " + r.ln;
    for (const f of fields) $("e_" + f).value = r[fromSearch[f]];
    $("paid").textContent = r.pm || "no";
    message($("editMsg"), "", "");
  }

  async function save() {
    if (!current) return;
    const parts = ["sx=" + encodeURIComponent(current.id)];
    for (const f of fields) parts.push(f + "=" + encodeURIComponent($("e_" + f).value.trim()));
    let text, answer;
    try {
      answer = await fetch("/ok.txt?" + parts.join("&"), { cache: "no-store" });
      text = await answer.text();
    } catch (e) {
      message($("editMsg"), "The web service does not answer.", "err");
      return;
    }
    if (text.startsWith("Err")) {
      message($("editMsg"), "Not saved:" + text.substring(3), "err");
      return;
    }
    // A refused request (too large, not found, server error) saved nothing either.
    if (!answer.ok) {
      message($("editMsg"), "Not saved: " + text.substring(0, 200) + " (HTTP " + answer.status + ")", "err");
      return;
    }
    $("editTitle").textContent = $("e_firstname").value.trim() + " " + $("e_lastname").value.trim();
    message($("editMsg"), "Saved.", "ok");
    if (lastSearch) await search(lastSearch.field, lastSearch.value, current.id);
    message($("editMsg"), "Saved.", "ok");
  }

  $("searchForm").addEventListener("submit", (e) => { e.preventDefault(); search($("field").value, $("value").value); });
  $("editForm").addEventListener("submit", (e) => { e.preventDefault(); save(); });
  $("cancelButton").addEventListener("click", () => { $("editor").hidden = true; current = null; });
  $("value").focus();
})();
