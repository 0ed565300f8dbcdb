#pragma once
// What a tool answers: content items (always at least one text item, since some clients show
// nothing else), optional structured content, and whether it is an error the model can act on.

#include <optional>
#include <string>

#include "deskmcp/json_rpc.h"

namespace deskmcp {

struct ToolResult {
  Json content = Json::array();
  std::optional<Json> structured;
  bool isError = false;

  Json toJson() const;
};

ToolResult textResult(const std::string& text);
ToolResult errorResult(const std::string& text);
void addImage(ToolResult& result, const std::string& base64Jpeg);

}  // namespace deskmcp
