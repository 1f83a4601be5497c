// Browser test of the web service's pages in headless Chromium: the live results page shows a
// card readout sent through the data server's protocol, and the check-in desk finds and
// edits a runner and keeps showing the runner it saved.
// Usage: node live_test.mjs WEB_PORT DATA_PORT [SCREENSHOT_DIR]
// Exits 0 when every step passed; prints the failed step otherwise.
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const [webPort, dataPort, shotDir] = process.argv.slice(2);
const base = `http://127.0.0.1:${webPort}`;
const readout = "s 1001;-1;0;3650000;8;3;31;36100;32;36200;33;36300";

// Sends lines to the data server and resolves with the reply of the last one.
function station(lines) {
  return new Promise((resolve, reject) => {
    const socket = net.createConnection({ host: "127.0.0.1", port: Number(dataPort) });
    const replies = [];
    let buffer = "";
    const timer = setTimeout(() => { socket.destroy(); reject(new Error("data server does not answer")); }, 10000);
    socket.on("data", (chunk) => {
      buffer += chunk.toString("latin1");
      let nl;
      while ((nl = buffer.indexOf("\n")) >= 0) {
        replies.push(buffer.substring(0, nl).replace(/\r$/, ""));
        buffer = buffer.substring(nl + 1);
        // greeting + one reply per line sent
        if (replies.length === lines.length + 1) {
          clearTimeout(timer);
          socket.end();
          resolve(replies[replies.length - 1]);
        } else if (replies.length >= 1) {
          socket.write(lines[replies.length - 1] + "\r\n");
        }
      }
    });
    socket.on("error", reject);
  });
}

async function step(name, fn) {
  try {
    await fn();
    console.log("ok   " + name);
  } catch (e) {
    console.log("FAIL " + name + ": " + e.message);
    throw e;
  }
}

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "orv-chromium-"));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  userDataDir,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage"],
});
let failed = false;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  page.setDefaultTimeout(15000);
  // Clicks the button and expects the message the page then shows to start with start.
  const expectMessage = async (button, messageId, start) => {
    await page.$eval("#" + messageId, (e) => { e.textContent = ""; });
    await page.click(button);
    await page.waitForFunction((id) => document.getElementById(id).textContent !== "", {}, messageId);
    const shown = await page.$eval("#" + messageId, (e) => e.textContent);
    if (!shown.startsWith(start)) throw new Error("shown: " + shown);
  };

  await step("live page opens on class H21 and connects to the stream", async () => {
    await page.goto(base + "/live/#H21", { waitUntil: "load" });
    await page.waitForFunction(() => document.getElementById("classSelect").value === "H21");
    await page.waitForSelector("#conn.on");
  });

  await step("a card readout appears among the newest finishers and in the class", async () => {
    const reply = await station(["si", readout]);
    if (!reply.startsWith("S ")) throw new Error("readout answered " + reply);
    await page.waitForFunction(() => {
      const row = document.querySelector("#newest tbody tr");
      return row && row.textContent.includes("First1 Last1") && row.textContent.includes("00:08.20");
    });
    await page.waitForFunction(() => {
      const row = document.querySelector("#results tbody tr");
      return row && row.cells[0].textContent === "1." && row.cells[1].textContent === "First1 Last1";
    });
  });

  await step("a faster finisher moves the newest finishers' places on", async () => {
    const faster = "s 1005;-1;0;3640000;8;3;31;36100;32;36200;33;36300";
    const reply = await station(["si", faster]);
    if (!reply.startsWith("S ")) throw new Error("readout answered " + reply);
    await page.waitForFunction(() => {
      const rows = Array.from(document.querySelectorAll("#newest tbody tr"));
      const first = rows.find((r) => r.textContent.includes("First1 Last1"));
      const second = rows.find((r) => r.textContent.includes("First5 Last5"));
      return first && second && first.cells[0].textContent === "2." && second.cells[0].textContent === "1.";
    });
  });
  if (shotDir) await page.screenshot({ path: path.join(shotDir, "web_live.png") });

  await step("the check-in desk finds a runner and saves a change", async () => {
    await page.goto(base + "/", { waitUntil: "load" });
    await page.select("#field", "2");
    await page.type("#value", "last3");
    await page.click("#searchButton");
    await page.waitForSelector("#editor:not([hidden])");
    const club = await page.$eval("#e_club", (e) => e.value);
    if (club !== "Club") throw new Error("club shown as " + club);
    await page.$eval("#e_club", (e) => { e.value = ""; });
    await page.type("#e_club", "Tartu & Co \"Õ\"");
    await page.click("#saveButton");
    await page.waitForFunction(() => document.getElementById("editMsg").textContent === "Saved.");
    const stored = await page.evaluate(async () => (await (await fetch("/?fs1=3")).json())[0].cu);
    if (stored !== "Tartu & Co \"Õ\"") throw new Error("stored club " + stored);
  });

  await step("a refused change is shown as an error", async () => {
    await page.$eval("#e_number", (e) => { e.value = "12a"; });
    await page.click("#saveButton");
    await page.waitForFunction(() => document.getElementById("editMsg").textContent.startsWith("Not saved"));
  });

  if (shotDir) await page.screenshot({ path: path.join(shotDir, "web_checkin.png") });

  await step("a change the service cannot take is not shown as saved", async () => {
    await page.$eval("#e_number", (e) => { e.value = "3"; });
    await page.$eval("#e_club", (e) => { e.value = "x".repeat(70000); });
    await expectMessage("#saveButton", "editMsg", "Not saved");
    const stored = await page.evaluate(async () => (await (await fetch("/?fs1=3")).json())[0].cu);
    if (stored !== "Tartu & Co \"Õ\"") throw new Error("stored club " + stored.substring(0, 20));
  });

  await step("a search the service cannot take says so", async () => {
    await page.$eval("#value", (e) => { e.value = "x".repeat(70000); });
    await expectMessage("#searchButton", "searchMsg", "The search failed");
  });

  await step("after a save the desk keeps showing the runner just saved", async () => {
    await page.goto(base + "/", { waitUntil: "load" });
    await page.select("#field", "5");
    await page.type("#value", "D21");
    await page.click("#searchButton");
    await page.waitForFunction(() => document.getElementById("editTitle").textContent === "First2 Last2");
    await page.$eval("#e_class", (e) => { e.value = "M35"; });
    await expectMessage("#saveButton", "editMsg", "Saved.");
    // M35 now has two runners: runner 2 is picked among them and moved back to D21, which leaves
    // another runner as the only hit of the search.
    await page.$eval("#value", (e) => { e.value = "M35"; });
    await page.click("#searchButton");
    await page.waitForFunction(() => document.querySelectorAll("#hits tbody tr").length === 2);
    await page.evaluate(() => Array.from(document.querySelectorAll("#hits tbody tr"))
      .find((r) => r.cells[0].textContent === "2").click());
    await page.waitForFunction(() => document.getElementById("editTitle").textContent === "First2 Last2");
    await page.$eval("#e_class", (e) => { e.value = "D21"; });
    await page.$eval("#editMsg", (e) => { e.textContent = ""; });
    await page.click("#saveButton");
    await page.waitForFunction(() => document.querySelectorAll("#hits tbody tr").length === 1 &&
      document.getElementById("editMsg").textContent === "Saved.");
    const shown = await page.evaluate(() => ["editTitle", "e_number", "e_class"].map((id) => {
      const e = document.getElementById(id);
      return id === "editTitle" ? e.textContent : e.value;
    }));
    if (shown.join("|") !== "First2 Last2|2|D21") throw new Error("shown: " + shown.join(", "));
  });
} catch (e) {
  failed = true;
} finally {
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
