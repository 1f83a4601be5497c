// Live results: the newest finishers and one class's results, kept up to date from the web
// service's result stream (/api/stream) and result lists (/api/results).
(function () {
  "use strict";
  const $ = (id) => document.getElementById(id);
  const kMaxNewest = 15;
  let race = 1;
  let shownClass = null;

  function cell(tr, text, cls) {
    const td = tr.insertCell();
    td.textContent = text;
    if (cls) td.className = cls;
    return td;
  }

  async function getJson(url) {
    const answer = await fetch(url, { cache: "no-store" });
    if (!answer.ok) throw new Error(url + ": " + answer.status);
    return answer.json();
  }

  async function loadEvent() {
    const ev = await getJson("/api/event");
    race = ev.race;
    if (ev.name) { $("eventName").textContent = ev.name; document.title = ev.name + " - live results"; }
    $("raceInfo").textContent = "Race " + ev.race + (ev.races > 1 ? " of " + ev.races : "");
  }

  async function loadClasses() {
    const classes = await getJson("/api/classes");
    const select = $("classSelect");
    select.textContent = "";
    for (const c of classes) {
      const o = document.createElement("option");
      o.value = c.name;
      o.textContent = c.name;
      select.appendChild(o);
    }
    const wanted = decodeURIComponent(location.hash.substring(1)) || localStorage.getItem("liveClass");
    if (wanted && classes.some((c) => c.name === wanted)) select.value = wanted;
    await showClass(select.value, null);
  }

  function resultsOf(name) {
    return getJson("/api/results?race=" + race + "&class=" + encodeURIComponent(name));
  }

  async function showClass(name, freshId, known) {
    shownClass = name;
    const body = $("results").tBodies[0];
    if (!name) { body.textContent = ""; return; }
    const list = known || await resultsOf(name);
    if (list.class !== shownClass) return;  // another class was chosen meanwhile
    body.textContent = "";
    for (const r of list.results) {
      const tr = body.insertRow();
      tr.dataset.nr = r.nr;
      if (r.id === freshId) tr.className = "fresh";
      cell(tr, r.place, "num");
      cell(tr, r.name);
      cell(tr, r.club, "wide");
      cell(tr, r.result, "num");
      cell(tr, r.behind, "num wide");
    }
    $("classInfo").textContent = list.results.length + (list.results.length === 1 ? " result" : " results");
  }

  // A result changes the places of the others in the class: the newest finishers of that
  // class show their places and results as they are now, not as they were at their readout.
  function refreshNewest(list) {
    const now = new Map(list.results.map((r) => [String(r.nr), r]));
    for (const tr of Array.from($("newest").tBodies[0].rows)) {
      if (tr.dataset["class"] !== list["class"]) continue;
      const r = now.get(tr.dataset.nr);
      tr.cells[0].textContent = r ? r.place : "";
      if (r) tr.cells[4].textContent = r.result;
    }
  }

  function addNewest(ev) {
    if (!ev.runner) return;
    $("newestEmpty").hidden = true;
    const body = $("newest").tBodies[0];
    for (const old of Array.from(body.rows)) if (old.dataset.nr === String(ev.nr)) old.remove();
    const tr = body.insertRow(0);
    tr.className = "fresh";
    tr.dataset.nr = ev.nr;
    tr.dataset["class"] = ev["class"];
    cell(tr, ev.runner.place, "num");
    cell(tr, ev.runner.name);
    cell(tr, ev["class"]);
    cell(tr, ev.runner.club, "wide");
    cell(tr, ev.runner.result, "num");
    while (body.rows.length > kMaxNewest) body.deleteRow(body.rows.length - 1);
  }

  function connect() {
    const stream = new EventSource("/api/stream?since=0");
    stream.onopen = () => $("conn").classList.add("on");
    stream.onerror = () => $("conn").classList.remove("on");
    stream.addEventListener("result", (m) => {
      const ev = JSON.parse(m.data);
      if (ev.kind === -2 || ev.kind === -1) addNewest(ev);
      const inNewest = Array.from($("newest").tBodies[0].rows).some((tr) => tr.dataset["class"] === ev["class"]);
      if (!ev["class"] || (ev["class"] !== shownClass && !inNewest)) return;
      resultsOf(ev["class"]).then((list) => {
        refreshNewest(list);
        if (list["class"] === shownClass) return showClass(shownClass, ev.runner ? ev.runner.id : null, list);
      }).catch(() => {});
    });
  }

  $("classSelect").addEventListener("change", (e) => {
    localStorage.setItem("liveClass", e.target.value);
    history.replaceState(null, "", "#" + encodeURIComponent(e.target.value));
    showClass(e.target.value, null).catch(() => {});
  });

  loadEvent().then(loadClasses).catch(() => {}).finally(connect);
})();
