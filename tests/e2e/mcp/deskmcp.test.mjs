// deskmcp driven by real MCP clients on a private desktop with gtk3-widget-factory. Started by
// tests/e2e/deskmcp_mcp_test.py, which sets up the desktop and passes its variables in.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn, spawnSync } from "node:child_process";
import { readFileSync, readdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, dirname } from "node:path";
import { fileURLToPath } from "node:url";

import { connect, MODES, DESKMCP, SERVER_ENV, textOf, imageOf, jpegSize, frameOf } from "./clients.mjs";

const HERE = dirname(fileURLToPath(import.meta.url));
const TYPED = "héllo wörld 👋 日本語";

function snapshotId(result) {
  const match = textOf(result).match(/^snapshot (s\d+)/);
  assert.ok(match, textOf(result));
  return match[1];
}

function findNode(tree, predicate) {
  for (const node of tree) {
    if (predicate(node)) return node;
    const found = findNode(node.children ?? [], predicate);
    if (found) return found;
  }
  return null;
}

async function snapshotJson(session) {
  const result = await session.call("snapshot", { format: "json", max_elements: 600, max_depth: 14 });
  assert.ok(!result.isError, textOf(result));
  return { id: result.structuredContent.snapshot, doc: result.structuredContent.document };
}

async function radioValue(session, name) {
  const { doc } = await snapshotJson(session);
  const node = findNode(doc.tree, (n) => n.role === "AXRadioButton" && n.name === name);
  assert.ok(node, `radio ${name}`);
  return node.value;
}

// The children of a process, by their parent pid.
function childrenOf(pid) {
  const found = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = +stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1];
      if (ppid === pid) found.push(+entry);
    } catch {}
  }
  return found;
}

for (const mode of MODES) {
  describe(`deskmcp with ${mode}`, () => {
    let session;
    before(async () => {
      session = await connect(mode);
    });
    after(async () => {
      await session?.close();
    });

    test("speaks the era the client chose", () => {
      if (mode === "v2-pinned-modern" || mode === "v2-auto") assert.equal(session.version, "2026-07-28");
      if (mode === "v2-legacy") assert.equal(session.version, "2025-11-25");
    });

    test("lists the tools", async () => {
      const { tools } = await session.listTools();
      assert.equal(tools[0].name, "screenshot");
      assert.equal(tools.length, 15);
    });

    test("screenshot within the profile and decodable", async () => {
      const result = await session.call("screenshot");
      assert.ok(!result.isError, textOf(result));
      const image = imageOf(result);
      assert.equal(image.mimeType, "image/jpeg");
      const size = jpegSize(image.data);
      assert.deepEqual([size.width, size.height], [1456, 819]);
      assert.ok(image.data.length <= 900000);
      assert.equal(size.bytes.at(-2), 0xff);
      assert.equal(size.bytes.at(-1), 0xd9);
      const frame = frameOf(result);
      assert.deepEqual([frame.width, frame.height, frame.imageWidth], [1920, 1080, 1456]);
    });

    test("click the Page 2 radio by element id, then by frame coordinates", async () => {
      let { id, doc } = await snapshotJson(session);
      const page2 = findNode(doc.tree, (n) => n.role === "AXRadioButton" && n.name === "Page 2");
      assert.ok(page2?.bbox, "Page 2 with a box");
      const clicked = await session.call("click", { element: `${id}:${page2.id}` });
      assert.ok(!clicked.isError, textOf(clicked));
      await session.call("wait", { seconds: 3, until: "settled" });
      assert.equal(await radioValue(session, "Page 2"), "1");

      // Back to Page 1 through a screenshot's pixels.
      ({ doc } = await snapshotJson(session));
      const page1 = findNode(doc.tree, (n) => n.role === "AXRadioButton" && n.name === "Page 1");
      const frame = frameOf(await session.call("screenshot"));
      const [x, y, w, h] = page1.bbox;
      const px = (x + w / 2 - frame.originX) * (frame.imageWidth / frame.width);
      const py = (y + h / 2 - frame.originY) * (frame.imageHeight / frame.height);
      const byPixels = await session.call("click", { x: px, y: py });
      assert.ok(!byPixels.isError, textOf(byPixels));
      await session.call("wait", { seconds: 3, until: "settled" });
      assert.equal(await radioValue(session, "Page 1"), "1");
    });

    test("type mixed text into an entry and read it back; ctrl+a", async () => {
      // The reader's half-second budget can end a walk before the field on a loaded machine.
      let id, entry, fields;
      for (let attempt = 0; attempt < 5 && !entry; attempt++) {
        const snapshot = await snapshotJson(session);
        id = snapshot.id;
        fields = [];
        findNode(snapshot.doc.tree, (n) => { if (n.role === "AXTextField") fields.push(n); return false; });
        entry = fields.find((n) => n.bbox && !n.value);
      }
      assert.ok(entry, `an empty text field among ${JSON.stringify(fields)}`);
      const typed = await session.call("type", { text: TYPED, element: `${id}:${entry.id}` });
      assert.ok(!typed.isError, textOf(typed));
      const after = await snapshotJson(session);
      const field = findNode(after.doc.tree, (n) => n.id === entry.id);
      assert.equal(field?.value, TYPED);
      const selectAll = await session.call("key", { keys: "ctrl+a" });
      assert.ok(!selectAll.isError, textOf(selectAll));
      assert.ok(!(await session.call("key", { keys: "BackSpace" })).isError);
      const cleared = await snapshotJson(session);
      assert.ok(!findNode(cleared.doc.tree, (n) => n.id === entry.id)?.value);
    });

    test("zoom within the limits", async () => {
      await session.call("screenshot");
      const result = await session.call("zoom", { x0: 300, y0: 10, x1: 700, y1: 200 });
      assert.ok(!result.isError, textOf(result));
      const frame = frameOf(result);
      const size = jpegSize(imageOf(result).data);
      assert.deepEqual([size.width, size.height], [frame.imageWidth, frame.imageHeight]);
      assert.ok(Math.max(size.width, size.height) <= 1568);
    });

    test("unknown tool is a protocol error, a bad argument a tool error", async () => {
      await assert.rejects(session.call("teleport"), (error) => error.code === -32602);
      const bad = await session.call("scroll", { x: 1, y: 1, direction: "sideways" });
      assert.equal(bad.isError, true);
      assert.match(textOf(bad), /direction must be one of/);
    });

    test("a call cancelled by a client timeout gets no answer, the next one does", async () => {
      const started = Date.now();
      await assert.rejects(session.call("wait", { seconds: 20 }, 400));
      const next = await session.call("wait", { seconds: 0 });
      assert.equal(textOf(next), "waited 0 ms.");
      assert.ok(Date.now() - started < 5000);
    });

    test("deskhand killed: the next call reports the restart, the one after works", async () => {
      assert.ok(!(await session.call("list_displays")).isError);
      const deskhand = childrenOf(session.transport.pid).filter((pid) =>
        readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("deskhand"));
      assert.equal(deskhand.length, 1);
      process.kill(deskhand[0], "SIGKILL");
      const reported = await session.call("list_displays");
      assert.equal(reported.isError, true);
      assert.equal(textOf(reported), "input daemon restarted; take a new screenshot");
      const works = await session.call("list_displays");
      assert.ok(!works.isError, textOf(works));
    });
  });
}

test("stdin closed: deskmcp exits 0 within 1 s", async () => {
  const child = spawn(DESKMCP, [], { env: SERVER_ENV, stdio: ["pipe", "pipe", "ignore"] });
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal, at: Date.now() })));
  child.stdin.write(JSON.stringify({ jsonrpc: "2.0", id: 1, method: "tools/call", params: { name: "list_displays", arguments: {} } }) + "\n");
  await new Promise((resolve) => child.stdout.once("data", resolve));
  const closedAt = Date.now();
  child.stdin.end();
  const { code, signal, at } = await exited;
  assert.equal(signal, null);
  assert.equal(code, 0);
  assert.ok(at - closedAt < 1000, `took ${at - closedAt} ms`);
});

for (const era of ["legacy", "modern"]) {
  test(`the Inspector CLI lists the tools in the ${era} era`, () => {
    const home = mkdtempSync(join(tmpdir(), "inspector-home-"));
    const launcher = join(HERE, "node_modules/@modelcontextprotocol/inspector/clients/launcher/build/index.js");
    const run = spawnSync(process.execPath,
      [launcher, "--cli", "--method", "tools/list", "--protocol-era", era, "--format", "json",
       "-e", `DISPLAY=${SERVER_ENV.DISPLAY}`, "-e", `DBUS_SESSION_BUS_ADDRESS=${SERVER_ENV.DBUS_SESSION_BUS_ADDRESS}`, DESKMCP],
      { env: { PATH: process.env.PATH, HOME: home, MCP_CATALOG_PATH: join(home, "mcp.json") }, encoding: "utf8", timeout: 60000 });
    assert.equal(run.status, 0, `${run.stdout}\n${run.stderr}`);
    assert.match(run.stdout, /"screenshot"/);
  });
}
