#include <array>

#include "deskmcp/arguments.h"
#include "deskmcp/tool_handlers.h"
#include "deskmcp/tools.h"

namespace deskmcp {
namespace {

constexpr std::array<ToolSpec, 15> TOOLS{{
    {"screenshot", "Take a screenshot",
     "Captures one display as a JPEG fitted to the client's image limits and mints a frame. Action coordinates "
     "(click, drag, scroll, move...) are pixels of the latest frame, so take a new screenshot after the screen "
     "changes.",
     R"J({"type":"object","properties":{"display_id":{"type":"integer","minimum":0,"description":"display to capture (see list_displays); default: the first"}},"additionalProperties":false})J",
     true, false, false, handleScreenshot},
    {"zoom", "Zoom into part of a screenshot",
     "Captures the area between two corners, given in pixels of the latest frame (or of frame), at up to full screen "
     "resolution, and mints a new frame for it: later coordinates are pixels of the zoomed image.",
     R"J({"type":"object","properties":{"x0":{"type":"number","description":"left edge in frame pixels"},"y0":{"type":"number","description":"top edge in frame pixels"},"x1":{"type":"number","description":"right edge in frame pixels"},"y1":{"type":"number","description":"bottom edge in frame pixels"},"frame":{"type":"string","description":"id of the frame the corners belong to; default: the latest"}},"required":["x0","y0","x1","y1"],"additionalProperties":false})J",
     true, false, false, handleZoom},
    {"snapshot", "Read the interface's elements",
     "Reads the accessibility tree of the frontmost application (or of pid): roles, names, states, values and boxes. "
     "Mints a snapshot id; act on an element with element \"<snapshot id>:<element id>\" (the id in brackets).",
     R"J({"type":"object","properties":{"format":{"type":"string","enum":["text","json"],"default":"text","description":"text: indented lines; json: uiprobe's JSON document, also as structured content"},"max_elements":{"type":"integer","minimum":1,"maximum":2000,"default":150,"description":"most elements to keep (focused and interactive ones first)"},"max_depth":{"type":"integer","minimum":0,"maximum":64,"default":6,"description":"deepest level read; windows are level 0"},"pid":{"type":"integer","minimum":1,"description":"process id of the application to read; default: the frontmost"}},"additionalProperties":false})J",
     true, false, false, handleSnapshot},
    {"click", "Click",
     "Clicks at x,y (pixels of the latest screenshot) or at the centre of an element from a snapshot (re-read first: a "
     "changed element is refused with \"stale element: take a new snapshot\").",
     R"J({"type":"object","properties":{"x":{"type":"number","description":"x of the click in pixels of the latest screenshot (or of frame)"},"y":{"type":"number","description":"y of the click in pixels of the latest screenshot (or of frame)"},"element":{"type":"string","description":"element to click, as <snapshot id>:<element id>, e.g. s1:0.0.2"},"button":{"type":"string","enum":["left","right","middle"],"default":"left"},"count":{"type":"integer","minimum":1,"maximum":3,"default":1,"description":"1 single, 2 double, 3 triple click (left button only)"},"modifiers":{"type":"string","description":"modifier keys held during the action, joined with +, e.g. ctrl+shift (ctrl, alt, shift, super)"},"frame":{"type":"string","description":"id of an earlier frame (screenshot or zoom) the pixels belong to; default: the latest"},"space":{"type":"string","enum":["frame","screen"],"default":"frame","description":"screen: x and y are raw screen points instead of frame pixels"}},"additionalProperties":false})J", false,
     true, false, handleClick},
    {"drag", "Drag",
     "Presses the left button at x,y, moves to to_x,to_y and releases it there (pixels of the latest screenshot).",
     R"J({"type":"object","properties":{"x":{"type":"number","description":"x of the start in pixels of the latest screenshot (or of frame)"},"y":{"type":"number","description":"y of the start in pixels of the latest screenshot (or of frame)"},"to_x":{"type":"number","description":"x of the end in frame pixels"},"to_y":{"type":"number","description":"y of the end in frame pixels"},"modifiers":{"type":"string","description":"modifier keys held during the action, joined with +, e.g. ctrl+shift (ctrl, alt, shift, super)"},"frame":{"type":"string","description":"id of an earlier frame (screenshot or zoom) the pixels belong to; default: the latest"},"space":{"type":"string","enum":["frame","screen"],"default":"frame","description":"screen: x and y are raw screen points instead of frame pixels"}},"required":["x","y","to_x","to_y"],"additionalProperties":false})J",
     false, true, false, handleDrag},
    {"move", "Move the pointer", "Moves the pointer to x,y (pixels of the latest screenshot), for hover effects.",
     R"J({"type":"object","properties":{"x":{"type":"number","description":"x of the pointer in pixels of the latest screenshot (or of frame)"},"y":{"type":"number","description":"y of the pointer in pixels of the latest screenshot (or of frame)"},"frame":{"type":"string","description":"id of an earlier frame (screenshot or zoom) the pixels belong to; default: the latest"},"space":{"type":"string","enum":["frame","screen"],"default":"frame","description":"screen: x and y are raw screen points instead of frame pixels"}},"required":["x","y"],"additionalProperties":false})J",
     false, false, true, handleMove},
    {"mouse_down", "Press the mouse button",
     "Moves to x,y (pixels of the latest screenshot) and presses the left button without releasing it; end with "
     "mouse_up.",
     R"J({"type":"object","properties":{"x":{"type":"number","description":"x of the press in pixels of the latest screenshot (or of frame)"},"y":{"type":"number","description":"y of the press in pixels of the latest screenshot (or of frame)"},"button":{"type":"string","enum":["left"],"default":"left","description":"only the left button can be held"},"frame":{"type":"string","description":"id of an earlier frame (screenshot or zoom) the pixels belong to; default: the latest"},"space":{"type":"string","enum":["frame","screen"],"default":"frame","description":"screen: x and y are raw screen points instead of frame pixels"}},"required":["x","y"],"additionalProperties":false})J",
     false, true, false, handleMouseDown},
    {"mouse_up", "Release the mouse button",
     "Releases the left button at x,y (pixels of the latest screenshot), or where the pointer is when x and y are left "
     "out.",
     R"J({"type":"object","properties":{"x":{"type":"number","description":"x of the release in pixels of the latest screenshot (or of frame)"},"y":{"type":"number","description":"y of the release in pixels of the latest screenshot (or of frame)"},"button":{"type":"string","enum":["left"],"default":"left","description":"only the left button can be held"},"frame":{"type":"string","description":"id of an earlier frame (screenshot or zoom) the pixels belong to; default: the latest"},"space":{"type":"string","enum":["frame","screen"],"default":"frame","description":"screen: x and y are raw screen points instead of frame pixels"}},"additionalProperties":false})J",
     false, true, false, handleMouseUp},
    {"scroll", "Scroll",
     "Moves the pointer to x,y (pixels of the latest screenshot) and turns the wheel by amount lines.",
     R"J({"type":"object","properties":{"x":{"type":"number","description":"x of the pointer in pixels of the latest screenshot (or of frame)"},"y":{"type":"number","description":"y of the pointer in pixels of the latest screenshot (or of frame)"},"direction":{"type":"string","enum":["up","down","left","right"]},"amount":{"type":"integer","minimum":1,"maximum":100,"default":3,"description":"lines to scroll"},"modifiers":{"type":"string","description":"modifier keys held during the action, joined with +, e.g. ctrl+shift (ctrl, alt, shift, super)"},"frame":{"type":"string","description":"id of an earlier frame (screenshot or zoom) the pixels belong to; default: the latest"},"space":{"type":"string","enum":["frame","screen"],"default":"frame","description":"screen: x and y are raw screen points instead of frame pixels"}},"required":["x","y","direction"],"additionalProperties":false})J",
     false, false, false, handleScroll},
    {"type", "Type text", "Types text (any Unicode) into the focused field; with element, clicks that element first.",
     R"J({"type":"object","properties":{"text":{"type":"string","description":"the text to type"},"element":{"type":"string","description":"element to click first, as <snapshot id>:<element id>"}},"required":["text"],"additionalProperties":false})J",
     false, true, false, handleType},
    {"key", "Press a key",
     "Presses a key or chord such as Return, Escape, ctrl+s, alt+Tab, ctrl+shift+t, super (xdotool-style names), "
     "repeat times.",
     R"J({"type":"object","properties":{"keys":{"type":"string","description":"a key or chord joined with +, e.g. ctrl+a, Return, Page_Down, F5"},"repeat":{"type":"integer","minimum":1,"maximum":100,"default":1}},"required":["keys"],"additionalProperties":false})J",
     false, true, false, handleKey},
    {"hold_key", "Hold a key",
     "Holds a named key (arrows, Page_Up, Return...; not modifiers or characters) down for seconds, then releases it.",
     R"J({"type":"object","properties":{"keys":{"type":"string","description":"the key to hold, e.g. Right or Down"},"seconds":{"type":"number","minimum":0,"maximum":300}},"required":["keys","seconds"],"additionalProperties":false})J",
     false, true, false, handleHoldKey},
    {"wait", "Wait",
     "Waits seconds, or until the screen stops changing (until settled: successive small screenshots are equal), "
     "optionally ending with a screenshot.",
     R"J({"type":"object","properties":{"seconds":{"type":"number","minimum":0,"maximum":60,"description":"how long to wait; with until settled, the longest wait"},"until":{"type":"string","enum":["time","settled"],"default":"time"},"screenshot":{"type":"boolean","default":false,"description":"take a screenshot at the end"}},"required":["seconds"],"additionalProperties":false})J",
     true, false, true, handleWait},
    {"cursor_position", "Where the pointer is",
     "Tells where the pointer is, in pixels of the latest screenshot and in screen points.",
     R"J({"type":"object","properties":{},"additionalProperties":false})J", true, false, true, handleCursorPosition},
    {"list_displays", "List the displays", "Lists the displays: id, size and origin in screen points.",
     R"J({"type":"object","properties":{},"additionalProperties":false})J", true, false, true, handleListDisplays},
}};

const std::string NO_DISPLAY =
    "No display: this server was started without DISPLAY (or WAYLAND_DISPLAY), as MCP clients pass only a few "
    "variables. Add an \"env\" entry to this server's configuration in the client, with \"DISPLAY\" (e.g. \":0\") and "
    "\"DBUS_SESSION_BUS_ADDRESS\" (e.g. \"unix:path=/run/user/1000/bus\"), and \"WAYLAND_DISPLAY\" on Wayland.";

}  // namespace

std::span<const ToolSpec> toolTable() { return TOOLS; }

const ToolSpec* findTool(std::string_view name) {
  for (const ToolSpec& tool : TOOLS) {
    if (tool.name == name) return &tool;
  }
  return nullptr;
}

Json toolListing(const ToolSpec& tool) {
  return Json{{"name", tool.name},
              {"title", tool.title},
              {"description", tool.description},
              {"inputSchema", Json::parse(tool.inputSchema)},
              {"annotations",
               {{"title", tool.title},
                {"readOnlyHint", tool.readOnly},
                {"destructiveHint", tool.destructive},
                {"idempotentHint", tool.idempotent},
                {"openWorldHint", false}}}};
}

ToolResult callTool(const ToolSpec& tool, ToolEnvironment& environment, const Json& arguments,
                    const CancelSignal& cancel) {
  if (!environment.displayAvailable) return errorResult(NO_DISPLAY);
  Arguments args(arguments);
  args.allowOnly(Json::parse(tool.inputSchema));
  if (args.problem()) return errorResult(*args.problem());
  return tool.handler(environment, args, cancel);
}

}  // namespace deskmcp
