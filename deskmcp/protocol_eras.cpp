#include "deskmcp/protocol_eras.h"

#include <algorithm>

namespace deskmcp {

std::vector<std::string> supportedVersions() {
  std::vector<std::string> versions = STATELESS_VERSIONS;
  versions.insert(versions.end(), HANDSHAKE_VERSIONS.begin(), HANDSHAKE_VERSIONS.end());
  return versions;
}

std::string handshakeVersion(const Json& initializeParams) {
  if (initializeParams.is_object()) {
    const auto asked = initializeParams.find("protocolVersion");
    if (asked != initializeParams.end() && asked->is_string() &&
        std::ranges::find(HANDSHAKE_VERSIONS, asked->get<std::string>()) != HANDSHAKE_VERSIONS.end()) {
      return asked->get<std::string>();
    }
  }
  return HANDSHAKE_VERSIONS.front();
}

std::variant<RequestEra, Json> requestEra(const Json& id, const Json& params) {
  if (!params.is_object()) return RequestEra{};
  const auto meta = params.find("_meta");
  if (meta == params.end() || !meta->is_object()) return RequestEra{};
  const auto version = meta->find(PROTOCOL_VERSION_KEY);
  const bool hasCapabilities = meta->contains(CLIENT_CAPABILITIES_KEY);
  if (version == meta->end()) {
    if (!hasCapabilities) return RequestEra{};  // a handshake-era request with its own _meta
    return errorResponse(id, rpc::INVALID_PARAMS, "Invalid params: _meta lacks " + std::string(PROTOCOL_VERSION_KEY));
  }
  const std::string requested = version->is_string() ? version->get<std::string>() : version->dump();
  if (!version->is_string() || std::ranges::find(STATELESS_VERSIONS, requested) == STATELESS_VERSIONS.end()) {
    return errorResponse(id, rpc::UNSUPPORTED_PROTOCOL_VERSION, "Unsupported protocol version",
                         Json{{"supported", supportedVersions()}, {"requested", requested}});
  }
  if (!hasCapabilities || !(*meta)[std::string(CLIENT_CAPABILITIES_KEY)].is_object()) {
    return errorResponse(id, rpc::INVALID_PARAMS,
                         "Invalid params: _meta lacks " + std::string(CLIENT_CAPABILITIES_KEY));
  }
  return RequestEra{true};
}

}  // namespace deskmcp
