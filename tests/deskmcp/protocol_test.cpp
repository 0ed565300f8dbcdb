// The JSON-RPC core in both protocol eras: handshake, stateless requests, discovery, errors.
#include <gtest/gtest.h>

#include "server_harness.h"

namespace deskmcp {
namespace {

using testing::RunningServer;

const Json MODERN_META{{"io.modelcontextprotocol/protocolVersion", "2026-07-28"},
                       {"io.modelcontextprotocol/clientCapabilities", Json::object()}};

TEST(Protocol, InitializeEchoesASupportedVersionElseTheNewest) {
  RunningServer server(testing::fakeConfig());
  for (const auto& [asked, answered] : std::vector<std::pair<std::string, std::string>>{{"2025-06-18", "2025-06-18"},
                                                                                        {"2025-11-25", "2025-11-25"},
                                                                                        {"2024-11-05", "2025-11-25"},
                                                                                        {"2026-07-28", "2025-11-25"}}) {
    const Json answer = server.request(asked, "initialize",
                                       {{"protocolVersion", asked},
                                        {"capabilities", Json::object()},
                                        {"clientInfo", {{"name", "t"}, {"version", "1"}}}});
    EXPECT_EQ(answer["result"]["protocolVersion"], answered) << asked;
    EXPECT_EQ(answer["result"]["serverInfo"]["name"], "deskmcp");
    EXPECT_TRUE(answer["result"]["capabilities"].contains("tools"));
    EXPECT_FALSE(answer["result"].contains("resultType"));
  }
  server.send(Json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
  EXPECT_EQ(server.request(7, "ping")["result"], Json::object());
}

TEST(Protocol, ToolsListInBothEras) {
  RunningServer server(testing::fakeConfig());
  const Json legacy = server.request(1, "tools/list")["result"];
  const Json modern = server.request(2, "tools/list", {{"_meta", MODERN_META}})["result"];
  std::vector<std::string> names;
  for (const Json& tool : legacy["tools"]) {
    names.push_back(tool["name"]);
    EXPECT_TRUE(tool.contains("title") && tool.contains("description")) << tool["name"];
    EXPECT_EQ(tool["inputSchema"]["type"], "object");
    EXPECT_EQ(tool["annotations"]["openWorldHint"], false);
    for (const auto& [name, schema] : tool["inputSchema"]["properties"].items()) {
      const std::string type = schema.value("type", "");
      EXPECT_TRUE(type == "number" || type == "integer" || type == "string" || type == "boolean")
          << tool["name"] << "." << name;
      EXPECT_FALSE(schema.contains("anyOf") || schema.contains("oneOf")) << name;
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"screenshot", "zoom", "snapshot", "click", "drag", "move", "mouse_down",
                                             "mouse_up", "scroll", "type", "key", "hold_key", "wait", "cursor_position",
                                             "list_displays"}));
  EXPECT_FALSE(legacy.contains("resultType") || legacy.contains("ttlMs") || legacy.contains("cacheScope"));
  EXPECT_EQ(modern["tools"], legacy["tools"]);
  EXPECT_EQ(modern["resultType"], "complete");
  EXPECT_GT(modern["ttlMs"].get<int64_t>(), 0);
  EXPECT_EQ(modern["cacheScope"], "public");
  EXPECT_EQ(modern["_meta"]["io.modelcontextprotocol/serverInfo"]["name"], "deskmcp");
}

TEST(Protocol, DiscoverAndVersionErrors) {
  RunningServer server(testing::fakeConfig());
  const Json discover = server.request("d", "server/discover", {{"_meta", MODERN_META}})["result"];
  EXPECT_EQ(discover["supportedVersions"], (Json{"2026-07-28", "2025-11-25", "2025-06-18"}));
  EXPECT_EQ(discover["resultType"], "complete");
  EXPECT_TRUE(discover["capabilities"].contains("tools"));
  EXPECT_TRUE(discover.contains("ttlMs") && discover.contains("cacheScope"));

  Json meta = MODERN_META;
  meta["io.modelcontextprotocol/protocolVersion"] = "2099-01-01";
  const Json unsupported = server.request("u", "tools/list", {{"_meta", meta}});
  EXPECT_EQ(unsupported["error"]["code"], -32022);
  EXPECT_EQ(unsupported["error"]["data"]["requested"], "2099-01-01");
  EXPECT_EQ(unsupported["error"]["data"]["supported"], discover["supportedVersions"]);
  // A handshake version is no per-request version.
  meta["io.modelcontextprotocol/protocolVersion"] = "2025-11-25";
  EXPECT_EQ(server.request("h", "server/discover", {{"_meta", meta}})["error"]["code"], -32022);

  Json noCapabilities{{"io.modelcontextprotocol/protocolVersion", "2026-07-28"}};
  EXPECT_EQ(server.request("c", "tools/list", {{"_meta", noCapabilities}})["error"]["code"], -32602);
  EXPECT_EQ(server.request("n", "server/discover")["error"]["code"], -32602);
}

TEST(Protocol, MalformedMessagesAndUnknownNames) {
  RunningServer server(testing::fakeConfig());
  server.sendRaw("{not json\n");
  server.sendRaw("[1,2]\n");
  server.sendRaw("\n   \n");  // blank lines are skipped
  EXPECT_EQ(server.request(1, "no/such/method")["error"]["code"], -32601);
  EXPECT_EQ(server.request(2, "tools/call", {{"name", "teleport"}, {"arguments", Json::object()}})["error"]["code"],
            -32602);
  EXPECT_EQ(server.request(3, "tools/call", {{"arguments", Json::object()}})["error"]["code"], -32602);
  EXPECT_EQ(server.request(4, "tools/call", {{"name", "wait"}, {"arguments", "x"}})["error"]["code"], -32602);
  const auto lines = server.sink.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(Json::parse(lines[0])["error"]["code"], -32700);
  EXPECT_EQ(Json::parse(lines[1])["error"]["code"], -32600);
  EXPECT_TRUE(Json::parse(lines[0])["id"].is_null());
}

TEST(Protocol, BadArgumentValuesAreToolErrorsWithASentence) {
  RunningServer server(testing::fakeConfig());
  for (const Json& arguments : {Json{{"seconds", 61}}, Json{{"seconds", "soon"}},
                                Json{{"seconds", 1}, {"until", "later"}}, Json{{"seconds", 1}, {"sleep", true}}}) {
    const Json result = server.call("wait", arguments);
    EXPECT_TRUE(testing::isError(result)) << arguments;
    EXPECT_FALSE(testing::resultText(result).empty()) << arguments;
  }
  EXPECT_NE(
      testing::resultText(server.call("wait", {{"seconds", 1}, {"sleep", true}})).find("unknown argument \"sleep\""),
      std::string::npos);
  // Numbers sent as text are numbers.
  EXPECT_FALSE(testing::isError(server.call("wait", {{"seconds", "0.01"}})));
}

TEST(Protocol, StatelessToolResultsCarryTheirType) {
  RunningServer server(testing::fakeConfig());
  const Json answer =
      server.request(5, "tools/call", {{"name", "wait"}, {"arguments", {{"seconds", 0}}}, {"_meta", MODERN_META}});
  EXPECT_EQ(answer["result"]["resultType"], "complete");
  EXPECT_EQ(testing::resultText(answer["result"]), "waited 0 ms.");
}

TEST(Protocol, ToolsSubset) {
  ServerConfig config = testing::fakeConfig();
  config.tools = {"wait", "screenshot"};
  RunningServer server(config);
  const Json tools = server.request(1, "tools/list")["result"]["tools"];
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0]["name"], "screenshot");  // table order, not flag order
  EXPECT_EQ(server.request(2, "tools/call", {{"name", "click"}, {"arguments", {{"x", 1}, {"y", 1}}}})["error"]["code"],
            -32602);
}

TEST(Protocol, NoDisplayNamesTheEnvEntries) {
  ServerConfig config = testing::fakeConfig();
  config.displayAvailable = false;
  RunningServer server(config);
  const Json result = server.call("screenshot");
  EXPECT_TRUE(testing::isError(result));
  const std::string text = testing::resultText(result);
  EXPECT_NE(text.find("DISPLAY"), std::string::npos);
  EXPECT_NE(text.find("DBUS_SESSION_BUS_ADDRESS"), std::string::npos);
  EXPECT_NE(text.find("env"), std::string::npos);
}

TEST(Protocol, EndOfInputEndsWithStatusZero) {
  RunningServer server(testing::fakeConfig());
  EXPECT_EQ(server.finish(), 0);
}

}  // namespace
}  // namespace deskmcp
