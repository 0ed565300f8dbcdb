#pragma once
// One handler per tool.

#include "deskmcp/arguments.h"
#include "deskmcp/tools.h"

namespace deskmcp {

ToolResult handleScreenshot(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleZoom(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleSnapshot(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleClick(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleDrag(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleMove(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleMouseDown(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleMouseUp(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleScroll(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleType(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleKey(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleHoldKey(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleWait(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleCursorPosition(ToolEnvironment&, Arguments&, const CancelSignal&);
ToolResult handleListDisplays(ToolEnvironment&, Arguments&, const CancelSignal&);

}  // namespace deskmcp
