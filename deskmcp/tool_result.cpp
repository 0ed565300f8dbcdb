#include "deskmcp/tool_result.h"

namespace deskmcp {

Json ToolResult::toJson() const {
  Json result{{"content", content}};
  if (structured) result["structuredContent"] = *structured;
  if (isError) result["isError"] = true;
  return result;
}

ToolResult textResult(const std::string& text) {
  ToolResult result;
  result.content.push_back(Json{{"type", "text"}, {"text", text}});
  return result;
}

ToolResult errorResult(const std::string& text) {
  ToolResult result = textResult(text);
  result.isError = true;
  return result;
}

void addImage(ToolResult& result, const std::string& base64Jpeg) {
  result.content.push_back(Json{{"type", "image"}, {"data", base64Jpeg}, {"mimeType", "image/jpeg"}});
}

}  // namespace deskmcp
