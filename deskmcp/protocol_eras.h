#pragma once
// The two eras of the protocol: the initialize handshake (2025-11-25, 2025-06-18) and the
// stateless era (2026-07-28), where every request names its version in `_meta`.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "deskmcp/json_rpc.h"

namespace deskmcp {

inline const std::vector<std::string> HANDSHAKE_VERSIONS = {"2025-11-25", "2025-06-18"};
inline const std::vector<std::string> STATELESS_VERSIONS = {"2026-07-28"};
inline constexpr std::string_view PROTOCOL_VERSION_KEY = "io.modelcontextprotocol/protocolVersion";
inline constexpr std::string_view CLIENT_CAPABILITIES_KEY = "io.modelcontextprotocol/clientCapabilities";
inline constexpr std::string_view SERVER_INFO_KEY = "io.modelcontextprotocol/serverInfo";

// Every version this server speaks, newest first: what discovery and -32022 list.
std::vector<std::string> supportedVersions();

// The version an initialize answers: the client's when supported, else the newest.
std::string handshakeVersion(const Json& initializeParams);

// How one request is served: in the stateless era (its `_meta` names a version) or in the
// handshake era. A stateless request whose version is unsupported or whose required `_meta`
// members are missing gives the error response to send instead.
struct RequestEra {
  bool stateless = false;
};
std::variant<RequestEra, Json> requestEra(const Json& id, const Json& params);

}  // namespace deskmcp
