// The MCP clients the end-to-end tests drive deskmcp with, each started with an explicit env
// (DISPLAY and the session bus), as a user's client configuration would give it.
import { Client as ClientV1 } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport as StdioV1 } from "@modelcontextprotocol/sdk/client/stdio.js";
import { Client as ClientV2 } from "@modelcontextprotocol/client";
import { StdioClientTransport as StdioV2 } from "@modelcontextprotocol/client/stdio";

export const DESKMCP = process.env.DESKMCP;
export const SERVER_ENV = {
  DISPLAY: process.env.E2E_DISPLAY,
  DBUS_SESSION_BUS_ADDRESS: process.env.E2E_DBUS_SESSION_BUS_ADDRESS,
  HOME: process.env.HOME ?? "/tmp",
  PATH: process.env.PATH,
};

// The modes: the 1.x SDK (handshake era), and the 2.x client in its three negotiation modes.
export const MODES = ["sdk1-legacy", "v2-legacy", "v2-auto", "v2-pinned-modern"];

export async function connect(mode) {
  const params = { command: DESKMCP, args: [], env: SERVER_ENV, stderr: "pipe" };
  const info = { name: `deskmcp-e2e-${mode}`, version: "1.0.0" };
  let client, transport;
  if (mode === "sdk1-legacy") {
    transport = new StdioV1(params);
    client = new ClientV1(info, { capabilities: {} });
  } else {
    transport = new StdioV2(params);
    const negotiation = { "v2-legacy": "legacy", "v2-auto": "auto", "v2-pinned-modern": { pin: "2026-07-28" } }[mode];
    client = new ClientV2(info, { capabilities: {}, versionNegotiation: { mode: negotiation } });
  }
  transport.stderr?.on("data", () => {});  // deskmcp logs there; keep the pipe drained
  await client.connect(transport);
  const v1 = mode === "sdk1-legacy";
  return {
    mode,
    client,
    transport,
    version: v1 ? null : client.getNegotiatedProtocolVersion(),
    call(name, args = {}, timeoutMs = 30000) {
      return v1
        ? client.callTool({ name, arguments: args }, undefined, { timeout: timeoutMs })
        : client.callTool({ name, arguments: args }, { timeout: timeoutMs });
    },
    listTools: () => client.listTools(),
    close: () => client.close(),
  };
}

export function textOf(result) {
  return result.content.filter((item) => item.type === "text").map((item) => item.text).join("\n");
}

export function imageOf(result) {
  return result.content.find((item) => item.type === "image");
}

// Width and height of a JPEG from its start-of-frame marker.
export function jpegSize(base64) {
  const bytes = Buffer.from(base64, "base64");
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8) throw new Error("not a JPEG");
  let at = 2;
  while (at < bytes.length) {
    if (bytes[at] !== 0xff) throw new Error("bad JPEG marker");
    const marker = bytes[at + 1];
    const length = bytes.readUInt16BE(at + 2);
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      return { height: bytes.readUInt16BE(at + 5), width: bytes.readUInt16BE(at + 7), bytes };
    }
    at += 2 + length;
  }
  throw new Error("no frame header");
}

// The frame a screenshot result describes.
export function frameOf(result) {
  const text = textOf(result);
  const match = text.match(/frame (f\d+): display (\d+), origin \((-?[\d.]+), (-?[\d.]+)\) and size ([\d.]+)x([\d.]+) in screen points; image (\d+)x(\d+) pixels/);
  if (!match) throw new Error(`no frame in: ${text}`);
  const [, id, display, ox, oy, w, h, iw, ih] = match;
  return { id, display: +display, originX: +ox, originY: +oy, width: +w, height: +h, imageWidth: +iw, imageHeight: +ih };
}
