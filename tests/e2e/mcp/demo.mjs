// The demo's MCP part: a real MCP client (the 2.x SDK, stateless era when the server offers it)
// starts deskmcp with DISPLAY and the session bus in its env, as a client configuration would,
// and drives the widget factory: a snapshot, a click on the "Page 2" radio by element id, a
// screenshot, and a new snapshot that shows the radio selected.
//   node demo.mjs DESKMCP DISPLAY DBUS_SESSION_BUS_ADDRESS
import { Client } from "@modelcontextprotocol/client";
import { StdioClientTransport } from "@modelcontextprotocol/client/stdio";

const [deskmcp, display, bus] = process.argv.slice(2);
const transport = new StdioClientTransport({
  command: deskmcp,
  args: [],
  env: { DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: bus, HOME: process.env.HOME ?? "/tmp", PATH: process.env.PATH },
  stderr: "ignore",
});
const client = new Client({ name: "deskmcp-demo", version: "1.0.0" }, { versionNegotiation: { mode: "auto" } });
await client.connect(transport);
console.log(`  connected to ${client.getServerVersion()?.name} ${client.getServerVersion()?.version}, protocol ${client.getNegotiatedProtocolVersion()}`);

const text = (result) => result.content.filter((c) => c.type === "text").map((c) => c.text).join("\n");
async function call(name, args = {}) {
  const result = await client.callTool({ name, arguments: args });
  const shown = text(result).split("\n").slice(0, 2).join(" | ");
  const image = result.content.find((c) => c.type === "image");
  console.log(`  ${name} ${JSON.stringify(args)}\n    ${result.isError ? "ERROR " : ""}${shown}${image ? ` [+ ${image.data.length} bytes of base64 JPEG]` : ""}`);
  return result;
}

const radio = (snapshot) => text(snapshot).match(/\[([\d.]+)\] AXRadioButton "Page 2"[^\n]*/);
let snapshot = await call("snapshot", { max_elements: 60 });
const id = text(snapshot).match(/^snapshot (s\d+)/)[1];
const page2 = radio(snapshot);
console.log(`    ${page2[0].trim()}`);
await call("click", { element: `${id}:${page2[1]}` });
await call("wait", { seconds: 2, until: "settled" });
await call("screenshot");
snapshot = await call("snapshot", { max_elements: 60 });
console.log(`    ${radio(snapshot)[0].trim()}`);
const selected = /val="1"/.test(radio(snapshot)[0]);
await call("key", { keys: "alt+Left" });  // harmless; shows the key-string mapping
const back = await call("snapshot", { max_elements: 60 });
const page1 = text(back).match(/\[([\d.]+)\] AXRadioButton "Page 1"/);
await call("click", { element: `${text(back).match(/^snapshot (s\d+)/)[1]}:${page1[1]}` });
await client.close();
process.exit(selected ? 0 : 1);
